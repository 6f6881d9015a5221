/*
 * Builds the widgets of the layers form and gives them their captions. setupUi creates the tree,
 * the tool buttons and the slider as children of the given form, so Qt deletes them with it, and
 * keeps the pointers in the members. It then calls retranslateUi, which writes through those
 * pointers and so needs setupUi to have filled them. After that, retranslateUi can be called again
 * on its own, for example when the language changes.
 */
#include "legacy/vLayersFormUi.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The form becomes the button's parent and owns it. The object name matters because
// connectSlotsByName finds the button by it.
QToolButton* toolButton(QWidget* form, const char* name, const char* icon, bool enabled)
{
    auto* button = new QToolButton(form);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setEnabled(enabled);
    return button;
}

} // namespace

void Ui::vLayersForm::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("vLayersForm"));
    form->resize(327, 327);
    form->setContextMenuPolicy(Qt::DefaultContextMenu);

    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(2, 2, 2, 2);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    {
        // Only the bottom margin is set to zero; the other three are read first and written back
        // unchanged.
        int left = -1, top = -1, right = -1, bottom = -1;
        horizontalLayout_2->getContentsMargins(&left, &top, &right, &bottom);
        horizontalLayout_2->setContentsMargins(left, top, right, 0);
    }
    treeView = new QTreeView(form);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setFocusPolicy(Qt::TabFocus);
    treeView->setContextMenuPolicy(Qt::DefaultContextMenu);
    treeView->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    treeView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    treeView->setDragEnabled(true);
    // InternalMove accepts only drags that start in this same tree, so rows can be moved about but
    // not dropped in from elsewhere.
    treeView->setDragDropMode(QAbstractItemView::InternalMove);
    treeView->setDefaultDropAction(Qt::MoveAction);
    treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    treeView->setIconSize(QSize(30, 30));
    // A negative delay turns off the opening of closed branches while a drag hovers over them.
    treeView->setAutoExpandDelay(-1);
    treeView->setRootIsDecorated(true);
    treeView->setAnimated(true);
    treeView->header()->setVisible(false);
    // The flag columns are narrower than the style's least section, and
    // keep their width however wide the panel is.
    treeView->header()->setMinimumSectionSize(20);
    treeView->header()->setStretchLastSection(false);
    horizontalLayout_2->addWidget(treeView);
    verticalLayout->addLayout(horizontalLayout_2);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    // The two creating buttons work from the start; the other five begin disabled, and setupUi
    // does not enable them.
    createSection = toolButton(form, "createSection", ":/images/resources/newspaper_plus.png", true);
    createTemplate = toolButton(form, "createTemplate", ":/images/resources/layer_shade.png", true);
    removeObject = toolButton(form, "removeObject", ":/images/resources/cross.png", false);
    sendToBack = toolButton(form, "sendToBack", ":/images/resources/arrange_back.png", false);
    oneDown = toolButton(form, "oneDown", ":/images/resources/arrange_prev.png", false);
    oneUp = toolButton(form, "oneUp", ":/images/resources/arrange_next.png", false);
    sendToFront = toolButton(form, "sendToFront", ":/images/resources/arrange_front.png", false);
    for (QToolButton* button : {createSection, createTemplate, removeObject, sendToBack, oneDown, oneUp, sendToFront})
        horizontalLayout->addWidget(button);
    // The expanding spacer takes the spare width, which keeps the buttons at the left and the
    // slider at the right.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    iconSize = new QSlider(form);
    iconSize->setObjectName(QStringLiteral("iconSize"));
    iconSize->setOrientation(Qt::Horizontal);
    iconSize->setRange(20, 100);
    // Matches the tree's starting icon size of 30 by 30, so change the two together.
    iconSize->setValue(30);
    // Only the width is limited: 16777215 is Qt's largest widget size, which leaves the height
    // free.
    iconSize->setMaximumSize(QSize(100, 16777215));
    horizontalLayout->addWidget(iconSize);
    verticalLayout->addLayout(horizontalLayout);

    // These two calls come last: the captions need the buttons to exist, and connectSlotsByName
    // matches slots of the form to children that are already there and named.
    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui::vLayersForm::retranslateUi(QWidget* form)
{
    const char* context = "vLayersForm";
    form->setWindowTitle(QCoreApplication::translate(context, "Layers"));
    // QT_TRANSLATE_NOOP only marks a string for the translation tools and leaves it as it is; the
    // lookup happens in the loop below. Its context has to equal the one above, or no translation
    // is found.
    const struct {
        QToolButton* button;
        const char* tip;
        const char* text;
    } captions[] = {
        {createSection, QT_TRANSLATE_NOOP("vLayersForm", "Create Section"), QT_TRANSLATE_NOOP("vLayersForm", "Create Section")},
        {createTemplate, QT_TRANSLATE_NOOP("vLayersForm", "Add Template"), QT_TRANSLATE_NOOP("vLayersForm", "Add Template")},
        {removeObject, QT_TRANSLATE_NOOP("vLayersForm", "Remove"), QT_TRANSLATE_NOOP("vLayersForm", "Remove")},
        {sendToBack, QT_TRANSLATE_NOOP("vLayersForm", "Send to Back"), QT_TRANSLATE_NOOP("vLayersForm", "Send to back")},
        {oneDown, QT_TRANSLATE_NOOP("vLayersForm", "Under"), QT_TRANSLATE_NOOP("vLayersForm", "Down")},
        {oneUp, QT_TRANSLATE_NOOP("vLayersForm", "Above"), QT_TRANSLATE_NOOP("vLayersForm", "Up")},
        {sendToFront, QT_TRANSLATE_NOOP("vLayersForm", "Send to Front"), QT_TRANSLATE_NOOP("vLayersForm", "Send to Front")},
    };
    for (const auto& caption : captions) {
        caption.button->setToolTip(QCoreApplication::translate(context, caption.tip));
        caption.button->setText(QCoreApplication::translate(context, caption.text));
    }
}
