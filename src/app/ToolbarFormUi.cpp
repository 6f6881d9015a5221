/*
 * Builds the tool bar's widget tree in code. setupUi makes the children of the row in the order
 * they appear, from left to right, then retranslateUi gives them their texts. The icon buttons
 * come from makeButton, reached through two local lambdas that differ in resource folder and in
 * how they choose the layout. The object names set along the way matter, since setupUi ends by
 * connecting slots through them.
 */
#include "app/ToolbarFormUi.h"

#include "dialogs/PreviewCurrentStrokesForm.h"
#include "dialogs/TransformBar.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Set on the form and passed down to its children. Among rules of equal weight the last one wins,
// so a checked button keeps its checked look under the pointer, and :pressed:hover is needed
// because :hover alone would override :pressed.
const char* const kStyleSheet =
    "QFrame {\n"
    "\tbackground-color: #444751;\n"
    "\tborder: none;\n"
    "}\n"
    "QTabWidget::pane {\n"
    "\tborder-top: 2px solid #44474e;\n"
    "\tposition: absolute;\n"
    "\ttop: -22;\n"
    "}\n"
    "QWidget {\n"
    "\tbackground-color: #444751;\n"
    "}\n"
    "QToolButton {\n"
    "\tcolor: #dcdfe9;\n"
    "\tborder: 2px solid #444751;\n"
    "\tborder-radius: 6px;\n"
    "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #444751, stop: 1 #444751);\n"
    "}\n"
    "QToolButton:pressed {\n"
    "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #2e3039, stop: 1 #2e3039);\n"
    "}\n"
    "QToolButton:pressed:hover {\n"
    "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #101010, stop: 1 #1a1e26);\n"
    "}\n"
    "QToolButton:hover {\n"
    "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #2d3139, stop: 1 #383c44);\n"
    "}\n"
    "QToolButton:checked {\n"
    "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #0f111a, stop: 1 #33343e);\n"
    "}\n";

// One button of the row: its icon (with the picture for the disabled mode
// when one is given), icon size, least size and whether it can be checked.
QToolButton* makeButton(QWidget* parent, const char* name, const char* icon, const char* disabledIcon, int iconSide,
                        int minimumSide, bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // Zero means no minimum, leaving the size to the icon and the style; 47 gives at least 47 by
    // 47.
    if (minimumSide > 0)
        button->setMinimumSize(QSize(minimumSide, minimumSide));
    QIcon pictures;
    pictures.addFile(QString::fromLatin1(icon), QSize(), QIcon::Normal, QIcon::Off);
    // Without a picture of its own, the disabled mode is drawn by Qt as a greyed version of the
    // normal one.
    if (disabledIcon)
        pictures.addFile(QString::fromLatin1(disabledIcon), QSize(), QIcon::Disabled, QIcon::Off);
    button->setIcon(pictures);
    button->setIconSize(QSize(iconSide, iconSide));
    button->setCheckable(checkable);
    return button;
}

QWidget* makeGap(QWidget* parent, const char* name, int width)
{
    auto* gap = new QWidget(parent);
    gap->setObjectName(QString::fromLatin1(name));
    gap->setMinimumSize(QSize(width, 0));
    return gap;
}

// Takes a share of the row's spare width; 40 is its preferred width, not a limit. The layout it is
// added to becomes its owner.
QSpacerItem* expandingSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// The row starts without a parent, and addLayout later hands it to the main row. It can be filled
// before that because its buttons are already children of widget_5. A margin of -1 is left for Qt
// to choose.
QHBoxLayout* nestedRow(const char* name)
{
    auto* row = new QHBoxLayout();
    row->setObjectName(QString::fromLatin1(name));
    row->setSpacing(0);
    row->setContentsMargins(0, -1, -1, -1);
    return row;
}

} // namespace

// Expects a form without a layout and runs once for it: a second call would make the widgets
// again, and Qt would refuse the second top-level layout.
void Ui::ToolbarForm::setupUi(QFrame* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ToolbarForm"));
    // Only a starting size. With both rows shown the contents need 2 + 50 + 32 + 1 = 85 pixels of
    // height: top margin, tool row, transform bar and bottom margin, with no spacing.
    form->resize(1585, 93);
    form->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum));
    form->setMinimumSize(QSize(0, 50));
    // 16777215 is Qt's largest widget size, so this sets no upper limit.
    form->setMaximumSize(QSize(16777215, 16777215));
    form->setWindowOpacity(1.0);
    form->setAutoFillBackground(false);
    form->setStyleSheet(QString::fromLatin1(kStyleSheet));

    verticalLayout_2 = new QVBoxLayout(form);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 2, 6, 1);

    widget_5 = new QWidget(form);
    widget_5->setObjectName(QStringLiteral("widget_5"));
    widget_5->setMinimumSize(QSize(200, 50));
    widget_5->setMaximumSize(QSize(16777215, 50));
    horizontalLayout_4 = new QHBoxLayout(widget_5);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(4, 0, 0, 0);

    const char* soda = ":/soda/resources/soda/";
    auto sodaIcon = [soda](const char* file) { return QByteArray(soda) + file; };
    // The paths live as long as the call that takes them.
    QByteArray paths[2];
    // Appends to the end of the row, so the order of the calls below is the order on screen.
    // makeButton turns the paths into QStrings before it returns, so the next call may overwrite
    // both buffers.
    auto button = [&](const char* name, const char* icon, const char* disabled, int side, int minimum,
                      bool checkable) {
        paths[0] = sodaIcon(icon);
        paths[1] = disabled ? sodaIcon(disabled) : QByteArray();
        QToolButton* made = makeButton(widget_5, name, paths[0].constData(), disabled ? paths[1].constData() : nullptr,
                                       side, minimum, checkable);
        horizontalLayout_4->addWidget(made);
        return made;
    };

    toolButton = button("toolButton", "cursor.png", nullptr, 40, 0, true);
    // The form opens with this tool chosen. No exclusive group is set up here, so checking another
    // button does not by itself release this one.
    toolButton->setChecked(true);
    penButton = button("penButton", "pen.png", nullptr, 40, 0, true);
    vectorMaskButton = button("vectorMaskButton", "vector_mask_tool.png", nullptr, 40, 47, true);
    lassoMaskButton = button("lassoMaskButton", "lasso.png", nullptr, 40, 0, true);
    paintMaskButton = button("paintMaskButton", "mask.png", nullptr, 40, 0, true);
    emptyRectButton = button("emptyRectButton", "empty_rect.png", nullptr, 32, 47, true);
    squareButton = button("squareButton", "VectorMaskRect.png", nullptr, 32, 47, true);
    circleButton = button("circleButton", "VectorMaskCircle.png", nullptr, 32, 47, true);
    shapeButton = button("shapeButton", "VectorMaskFree.png", nullptr, 32, 47, true);
    addFormButton = button("addFormButton", "form.png", nullptr, 40, 0, true);

    // Left empty here, with its layout ready for whoever fills it; the minimum width of 20 keeps
    // its place in the row.
    toolWidget = new QWidget(widget_5);
    toolWidget->setObjectName(QStringLiteral("toolWidget"));
    toolWidget->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred));
    toolWidget->setMinimumSize(QSize(20, 0));
    horizontalLayout_2 = new QHBoxLayout(toolWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_4->addWidget(toolWidget);

    rulerButton = button("rulerButton", "ruler.png", nullptr, 40, 0, true);
    widget = makeGap(widget_5, "widget", 10);
    horizontalLayout_4->addWidget(widget);
    transformButtom = button("transformButtom", "transform_frame.png", "transform_frame_dsbl.png", 40, 0, true);
    transformCurveButton = button("transformCurveButton", "transform_curve.png", "transform_curve_dsbl.png", 40, 0, true);
    widget_3 = makeGap(widget_5, "widget_3", 10);
    horizontalLayout_4->addWidget(widget_3);
    wizardButton = button("wizardButton", "wizard.png", nullptr, 40, 0, false);
    zoomIn = button("zoomIn", "zoom_in.png", nullptr, 40, 0, false);
    zoomOut = button("zoomOut", "zoom_out.png", nullptr, 40, 0, false);
    zoomSelected = button("zoomSelected", "zoom_selected.png", nullptr, 40, 0, false);
    zoomToOne = button("zoomToOne", "zoom_one.png", nullptr, 40, 0, false);

    horizontalSpacer = expandingSpacer();
    horizontalLayout_4->addItem(horizontalSpacer);

    const char* qml = ":/qml/resources/qml/images/soda/";
    // Reuses the same two buffers, but the caller names the target layout and the initial enabled
    // state, and the icon side is fixed at 40. The parent stays widget_5 even for a button in a
    // nested row.
    auto qmlButton = [&](QHBoxLayout* row, const char* name, const char* icon, const char* disabled, int minimum,
                         bool checkable, bool enabled) {
        paths[0] = QByteArray(qml) + icon;
        paths[1] = disabled ? QByteArray(qml) + disabled : QByteArray();
        QToolButton* made = makeButton(widget_5, name, paths[0].constData(), disabled ? paths[1].constData() : nullptr,
                                       40, minimum, checkable);
        made->setEnabled(enabled);
        row->addWidget(made);
        return made;
    };

    horizontalLayout_3 = nestedRow("horizontalLayout_3");
    // The same picture serves both modes, so the icon does not turn grey when the button is
    // disabled.
    autoGo = qmlButton(horizontalLayout_3, "autoGo", "auto_render.png", "auto_render.png", 0, true, true);
    // Starts disabled, as do goAll, undo and redo, until other code enables them.
    go = qmlButton(horizontalLayout_3, "go", "render.png", "render_dsbl.png", 0, false, false);
    goAll = qmlButton(horizontalLayout_3, "goAll", "render_all.png", "render_all_dsbl.png", 0, false, false);
    horizontalLayout_4->addLayout(horizontalLayout_3);

    horizontalSpacer_2 = expandingSpacer();
    horizontalLayout_4->addItem(horizontalSpacer_2);

    horizontalLayout = nestedRow("horizontalLayout");
    undo = qmlButton(horizontalLayout, "undo", "edit_undo.png", "edit_undo_d.png", 0, false, false);
    redo = qmlButton(horizontalLayout, "redo", "edit_redo.png", "edit_redo_d.png", 0, false, false);
    horizontalLayout_4->addLayout(horizontalLayout);

    horizontalSpacer_3 = expandingSpacer();
    horizontalLayout_4->addItem(horizontalSpacer_3);

    horizontalSlider = new QSlider(widget_5);
    horizontalSlider->setObjectName(QStringLiteral("horizontalSlider"));
    horizontalSlider->setOrientation(Qt::Horizontal);
    // The range must come before the value: under Qt's default range of 0 to 99, 336 would be cut
    // to 99 and then raised only to 300 by the new range.
    horizontalSlider->setRange(300, 360);
    horizontalSlider->setValue(336);
    horizontalLayout_4->addWidget(horizontalSlider);

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(20, -1, -1, -1);
    widget_4 = new PreviewCurrentStrokesForm(widget_5);
    widget_4->setObjectName(QStringLiteral("widget_4"));
    widget_4->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum));
    widget_4->setFixedSize(QSize(40, 40));
    verticalLayout->addWidget(widget_4);
    horizontalLayout_4->addLayout(verticalLayout);

    horizontalSpacer_4 = expandingSpacer();
    horizontalLayout_4->addItem(horizontalSpacer_4);

    viewSelection = qmlButton(horizontalLayout_4, "viewSelection", "view_selection.png", nullptr, 40, true, true);
    viewBounds = qmlButton(horizontalLayout_4, "viewBounds", "view_bounds.png", nullptr, 40, true, true);
    // Fixed at 10 wide, unlike the other spacers, so it splits the view buttons into two pairs
    // without taking spare width.
    horizontalSpacer_5 = new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout_4->addItem(horizontalSpacer_5);
    viewStrokes = qmlButton(horizontalLayout_4, "viewStrokes", "view_strokes.png", nullptr, 40, true, true);
    viewSource = qmlButton(horizontalLayout_4, "viewSource", "view_source.png", "view_source.png", 40, true, true);

    verticalLayout_2->addWidget(widget_5);

    // A child of the form, not of widget_5, so it sits below the row as the second item of the
    // vertical layout.
    transformBar = new TransformBar(form);
    transformBar->setObjectName(QStringLiteral("transformBar"));
    transformBar->setMinimumSize(QSize(0, 32));
    transformBar->setMaximumSize(QSize(16777215, 32));
    verticalLayout_2->addWidget(transformBar);

    // Needs the buttons in place, because it dereferences them.
    retranslateUi(form);
    // Comes last because it finds the children by object name and connects their signals to the
    // form's slots called on_name_signal. Renaming an object drops its connection. Signals sent
    // earlier, by setChecked and setValue above, do not reach those slots.
    QMetaObject::connectSlotsByName(form);
}

// Can run again after a change of language, but not before setupUi, while the pointers are still
// null.
void Ui::ToolbarForm::retranslateUi(QFrame* form)
{
    form->setWindowTitle(QString());
    const QString dots = QStringLiteral("...");
    for (QToolButton* button :
         {toolButton, penButton, vectorMaskButton, lassoMaskButton, paintMaskButton, emptyRectButton, squareButton,
          circleButton, shapeButton, addFormButton, rulerButton, transformButtom, transformCurveButton, wizardButton,
          zoomIn, zoomOut, zoomSelected, zoomToOne, autoGo, go, goAll, undo, redo, viewSelection, viewBounds,
          viewStrokes, viewSource})
        button->setText(dots);
    // The context name is part of the translation lookup; without a matching translation the
    // English text is used.
    vectorMaskButton->setToolTip(QCoreApplication::translate("ToolbarForm", "Vector mask"));
}
