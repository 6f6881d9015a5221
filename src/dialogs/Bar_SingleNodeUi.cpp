/*
 * Builds the controls of a one-row tool bar and stores pointers to them in the members of
 * Ui::Bar_SingleNode. setupUi() works from left to right: it creates each section, adds it to the
 * outer horizontal layout, then lets retranslateUi() set the texts and finally connects slots by
 * object name. Small helpers and local tables keep repeated buttons uniform. Looks come from one
 * style sheet on the form, which the sheets set on single widgets override. Qt parents own the
 * widgets, so nothing here is deleted by hand.
 */
#include "dialogs/Bar_SingleNodeUi.h"

#include "dialogs/YCenterSelector.h"
#include "dialogs/YSelector.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QWidget>

namespace {

// Both folder strings end in a slash because icon() joins folder and file name as they are.
const char Soda[] = ":/qml/resources/qml/images/soda/";
const char Own[] = ":/images/resources/";

// One picture serves for the various modes and states; Qt derives the disabled look from it. A
// name that matches no resource raises no error, the button just shows no picture.
QIcon icon(const char* folder, const char* name)
{
    return QIcon(QString::fromLatin1(folder) + QString::fromLatin1(name));
}

// Adds just the margin; background, border and the disabled look of the field still come from
// LightStyle.
const char FieldStyle[] = "margin-top:1px;";
// Limited to :!disabled because a widget's own sheet beats the form's: without the limit this
// colour would also replace the grey that LightStyle gives a disabled YSelector.
const char SelectorStyle[] = "YSelector:!disabled{color: #646464;}";
// Carries no state selector, so it also overrides the pressed and checked backgrounds of
// LightStyle. A button with this sheet must show its state through its icon.
const char PlainButtonStyle[] = "QToolButton { background: transparent; border: 1px solid transparent; }";
// Leaves the pressed state out, so the light grey of LightStyle still shows while the button is
// held down.
const char AlignButtonStyle[] = "QToolButton:!pressed { background: none; border: 1px solid transparent; }";
// The :checked rule is more specific and wins for the background, a vertical gradient, while the
// transparent border of the first rule stays in force.
const char CheckedGradientStyle[] =
    "QToolButton { background: transparent; border: 1px solid transparent; }\n"
    "QToolButton:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2d3139, stop:1 #33343e); }";
// LightStyle has no QPushButton rule, so the checked look of the node buttons has to be given
// here.
const char NodeButtonStyle[] =
    "QPushButton { margin-top: 1px; background: none; border: 1px solid transparent; }\n"
    "QPushButton:checked { background: lightgrey; border: 1px solid lightgrey; }";
// Set on the form and inherited by its descendants. Among rules of equal weight the later one
// wins, so order matters: a tool button that is both checked and disabled takes the :disabled
// look, and so does a line edit that is both read-only and disabled.
const char LightStyle[] =
    "QWidget { font-size: 11px; }\n"
    "QToolButton { background: white; border-radius: 3px; border: 1px solid white; }\n"
    "QToolButton:pressed { background: lightgrey; border: 1px solid lightgrey; }\n"
    "QToolButton:checked { background: lightgrey; border: 1px solid lightgrey; color: white; }\n"
    "QToolButton:disabled { color: #b0b0b0; background: transparent; border: 1px solid #d0d0d0; }\n"
    "QLineEdit { padding: 0 0 0 1; background: white; border: 1px solid white; }\n"
    "QLineEdit:read-only { background: transparent; border: 1px solid transparent; }\n"
    "QLineEdit:disabled { color: #b0b0b0; background: transparent; border: 1px solid #d0d0d0; }\n"
    "QLabel { background: transparent; color: #646464; }\n"
    "QLabel:disabled { color: #b0b0b0; }\n"
    "YSelector { background: transparent; color: black; }\n"
    "YSelector:disabled { color: #b0b0b0; }";

// Gives the button the object name that connectSlotsByName() and style selectors can find it by.
// The parent owns the button; size, icon and style are left to the caller.
QToolButton* toolButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Right alignment puts the letter next to the field that follows it. The text stays empty until
// retranslateUi() runs.
QLabel* axisLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedHeight(16);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Height and style are the same for each field made here, just the width varies. The start text
// comes from retranslateUi().
QLineEdit* field(QWidget* parent, const char* name, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedSize(width, 20);
    edit->setStyleSheet(QString::fromLatin1(FieldStyle));
    return edit;
}

// The caller must hand the item to a layout, which then owns and deletes it, since a spacer has no
// parent widget.
QSpacerItem* fixedSpacer(int width)
{
    return new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

} // namespace

namespace Ui {

// Expects a form that has no layout yet, and is meant to run once per form: a second run would
// create a second set of children and overwrite the member pointers. The sections appear on screen
// in the order they are added below.
void Bar_SingleNode::setupUi(QWidget* form)
{
    // A name given by the caller is kept; the default fills in for an empty one.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("Bar_SingleNode"));
    // This is a starting size; the form stays resizable, and the expanding spacers take up or give
    // back width.
    form->resize(1457, 34);
    form->setStyleSheet(QString::fromLatin1(LightStyle));
    horizontalLayout = new QHBoxLayout(form);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    // The position controls sit in a container of their own, so hiding or disabling widgetPosition
    // affects them together.
    widgetPosition = new QWidget(form);
    widgetPosition->setObjectName(QStringLiteral("widgetPosition"));
    // Margin 4, fixed widgets 28 + 18 + 30 + 30 and five gaps of 8 make 150, which leaves 40 of
    // the 190 pixels for the two axis labels.
    widgetPosition->setMaximumWidth(190);
    horizontalLayout_5 = new QHBoxLayout(widgetPosition);
    horizontalLayout_5->setSpacing(8);
    horizontalLayout_5->setContentsMargins(4, 0, 0, 0);
    selectorCenter = new YCenterSelector(widgetPosition);
    selectorCenter->setObjectName(QStringLiteral("selectorCenter"));
    selectorCenter->setFixedSize(28, 28);
    horizontalLayout_5->addWidget(selectorCenter);
    buttonOffset = toolButton(widgetPosition, "buttonOffset");
    buttonOffset->setFixedSize(18, 18);
    buttonOffset->setCheckable(true);
    {
        QIcon offset;
        // Unchecked shows the absolute picture and checked the relative one. With PlainButtonStyle
        // removing the checked background, the picture is the sign of the mode, so the disabled
        // mode has its own pair as well.
        offset.addFile(QString::fromLatin1(Soda) + QStringLiteral("absolute_pos.png"), QSize(), QIcon::Normal, QIcon::Off);
        offset.addFile(QString::fromLatin1(Soda) + QStringLiteral("relative_pos.png"), QSize(), QIcon::Normal, QIcon::On);
        offset.addFile(QString::fromLatin1(Soda) + QStringLiteral("absolute_pos_d.png"), QSize(), QIcon::Disabled,
                       QIcon::Off);
        offset.addFile(QString::fromLatin1(Soda) + QStringLiteral("relative_pos_d.png"), QSize(), QIcon::Disabled,
                       QIcon::On);
        buttonOffset->setIcon(offset);
    }
    buttonOffset->setStyleSheet(QString::fromLatin1(PlainButtonStyle));
    horizontalLayout_5->addWidget(buttonOffset);
    labelX = axisLabel(widgetPosition, "labelX");
    horizontalLayout_5->addWidget(labelX);
    editX = field(widgetPosition, "editX", 30);
    horizontalLayout_5->addWidget(editX);
    labelY = axisLabel(widgetPosition, "labelY");
    horizontalLayout_5->addWidget(labelY);
    editY = field(widgetPosition, "editY", 30);
    horizontalLayout_5->addWidget(editY);
    horizontalLayout->addWidget(widgetPosition);

    widgetSize = new QWidget(form);
    widgetSize->setObjectName(QStringLiteral("widgetSize"));
    // Margins 12 + 8, fixed widgets 40 + 18 + 40 and six gaps of 4 make 142, which leaves 58
    // pixels for the two labels and the two unit selectors.
    widgetSize->setMaximumWidth(200);
    horizontalLayout_4 = new QHBoxLayout(widgetSize);
    horizontalLayout_4->setSpacing(4);
    horizontalLayout_4->setContentsMargins(12, 0, 8, 0);
    labelW = axisLabel(widgetSize, "labelW");
    horizontalLayout_4->addWidget(labelW);
    editW = field(widgetSize, "editW", 40);
    horizontalLayout_4->addWidget(editW);
    unitsW = new YSelector(widgetSize);
    unitsW->setObjectName(QStringLiteral("unitsW"));
    unitsW->setMaximumSize(222, 16);
    unitsW->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    unitsW->setStyleSheet(QString::fromLatin1(SelectorStyle));
    horizontalLayout_4->addWidget(unitsW);
    buttonLink = toolButton(widgetSize, "buttonLink");
    buttonLink->setFixedSize(18, 18);
    buttonLink->setCheckable(true);
    {
        QIcon link;
        // Pictures are given for the normal mode alone; Qt greys them itself when the button is
        // disabled.
        link.addFile(QString::fromLatin1(Own) + QStringLiteral("unlinked.png"), QSize(), QIcon::Normal, QIcon::Off);
        link.addFile(QString::fromLatin1(Own) + QStringLiteral("linked.png"), QSize(), QIcon::Normal, QIcon::On);
        buttonLink->setIcon(link);
    }
    buttonLink->setStyleSheet(QStringLiteral("QToolButton { background: none; border: 1px solid transparent; }"));
    horizontalLayout_4->addWidget(buttonLink);
    labelH = axisLabel(widgetSize, "labelH");
    horizontalLayout_4->addWidget(labelH);
    editH = field(widgetSize, "editH", 40);
    horizontalLayout_4->addWidget(editH);
    unitsH = new YSelector(widgetSize);
    unitsH->setObjectName(QStringLiteral("unitsH"));
    unitsH->setMaximumSize(20, 17);
    unitsH->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    unitsH->setStyleSheet(QString::fromLatin1(SelectorStyle));
    horizontalLayout_4->addWidget(unitsH);
    horizontalLayout->addWidget(widgetSize);

    widgetAlign = new QWidget(form);
    widgetAlign->setObjectName(QStringLiteral("widgetAlign"));
    horizontalLayout_2 = new QHBoxLayout(widgetAlign);
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(4, 0, 0, 0);
    // Row order is screen order. Each row holds the address of a member pointer so that the loop
    // can store the new button in it; a row of nulls stands for a gap. Eight buttons of 24, the
    // gap of 6 and the left margin of 4 make the section 202 pixels wide.
    const struct
    {
        QToolButton** button;
        const char* name;
        const char* picture;
    } aligns[] = {
        {&buttonMirrorV, "buttonMirrorV", "reflection_v.png"},
        {&buttonMirrorH, "buttonMirrorH", "reflection_h.png"},
        {nullptr, nullptr, nullptr},
        {&buttonAlignLeft, "buttonAlignLeft", "align_left.png"},
        {&buttonAlignH, "buttonAlignH", "align_h_center.png"},
        {&buttonAlignRight, "buttonAlignRight", "align_right.png"},
        {&buttonAlignTop, "buttonAlignTop", "align_top.png"},
        {&buttonAlignV, "buttonAlignV", "align_v_center.png"},
        {&buttonAlignBottom, "buttonAlignBottom", "align_bottom.png"},
    };
    for (const auto& made : aligns) {
        // Must come first in the loop: a gap row has no name, picture or member to write to.
        if (!made.button) {
            horizontalLayout_2->addItem(fixedSpacer(6));
            continue;
        }
        QToolButton* button = toolButton(widgetAlign, made.name);
        button->setFixedSize(24, 22);
        button->setIcon(icon(Soda, made.picture));
        button->setStyleSheet(QString::fromLatin1(AlignButtonStyle));
        horizontalLayout_2->addWidget(button);
        *made.button = button;
    }
    horizontalLayout->addWidget(widgetAlign);
    // Belongs to the outer layout, so the gap remains even when widgetAlign is hidden.
    horizontalLayout->addItem(fixedSpacer(6));

    widgetNodes = new QWidget(form);
    widgetNodes->setObjectName(QStringLiteral("widgetNodes"));
    horizontalLayout_9 = new QHBoxLayout(widgetNodes);
    horizontalLayout_9->setSpacing(0);
    horizontalLayout_9->setContentsMargins(12, 0, 12, 0);
    // Opening and closing are one-shot clicks, while the smooth pair is checkable and can display
    // the state of a node. Nothing here makes that pair exclusive: checking one button leaves the
    // other as it is.
    const struct
    {
        QPushButton** button;
        const char* name;
        const char* picture;
        bool checkable;
    } nodes[] = {
        {&openButton, "openButton", "open_node.png", false},
        {&closeButton, "closeButton", "close_node.png", false},
        {&nodeSmooth, "nodeSmooth", "smooth_node.png", true},
        {&nodeUnsmooth, "nodeUnsmooth", "unsmooth_node.png", true},
    };
    for (const auto& made : nodes) {
        auto* button = new QPushButton(widgetNodes);
        button->setObjectName(QString::fromLatin1(made.name));
        button->setFlat(true);
        button->setIcon(icon(Own, made.picture));
        button->setIconSize(QSize(16, 16));
        button->setCheckable(made.checkable);
        button->setStyleSheet(QString::fromLatin1(NodeButtonStyle));
        // The minimum size goes to the checkable pair; the open and close buttons keep the size
        // that their icon and style ask for.
        if (made.checkable)
            button->setMinimumSize(26, 24);
        horizontalLayout_9->addWidget(button);
        *made.button = button;
    }
    openButton->setBaseSize(24, 24);
    horizontalLayout->addWidget(widgetNodes);

    // Made without a parent and adopted by addLayout() below. A layout cannot be hidden like a
    // widget, so the row buttons, children of the form, have to be shown or hidden one by one.
    horizontalLayout_11 = new QHBoxLayout();
    horizontalLayout_11->setObjectName(QStringLiteral("horizontalLayout_11"));
    // A margin of -1 leaves that side at the layout's default. Spacing is not set either, so the 2
    // pixels of horizontalLayout are inherited.
    horizontalLayout_11->setContentsMargins(0, -1, 12, -1);
    const struct
    {
        QToolButton** button;
        const char* name;
        const char* picture;
    } rows[] = {
        {&insertRowAbove, "insertRowAbove", "insert_row_above.png"},
        {&insertRowBelow, "insertRowBelow", "insert_row_below.png"},
        {&insertRowLeft, "insertRowLeft", "insert_row_left.png"},
        {&insertRowRight, "insertRowRight", "insert_row_right.png"},
    };
    for (const auto& made : rows) {
        // These buttons are not made checkable, so the transparent part of CheckedGradientStyle is
        // what applies to them.
        QToolButton* button = toolButton(form, made.name);
        button->setMinimumSize(26, 24);
        button->setIcon(icon(Soda, made.picture));
        button->setStyleSheet(QString::fromLatin1(CheckedGradientStyle));
        horizontalLayout_11->addWidget(button);
        *made.button = button;
    }
    horizontalLayout->addLayout(horizontalLayout_11);

    widgetCrossStrokes = new QWidget(form);
    widgetCrossStrokes->setObjectName(QStringLiteral("widgetCrossStrokes"));
    // The three buttons take at most 78 of these 250 pixels, so widgetStrokedParams gets about 172
    // in practice, less than its own limit of 200.
    widgetCrossStrokes->setMaximumWidth(250);
    horizontalLayout_6 = new QHBoxLayout(widgetCrossStrokes);
    horizontalLayout_6->setSpacing(0);
    horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
    buttonCrossStrokes = toolButton(widgetCrossStrokes, "buttonCrossStrokes");
    buttonCrossStrokes->setMinimumSize(24, 24);
    buttonCrossStrokes->setMaximumSize(26, 24);
    buttonCrossStrokes->setCheckable(true);
    // The one button that starts checked. It is set before connectSlotsByName() runs, so a slot
    // connected by name is not called for this initial change.
    buttonCrossStrokes->setChecked(true);
    buttonCrossStrokes->setIcon(icon(Soda, "cross_strokes.png"));
    buttonCrossStrokes->setIconSize(QSize(16, 16));
    buttonLocalStrokes = toolButton(widgetCrossStrokes, "buttonLocalStrokes");
    buttonLocalStrokes->setFixedSize(26, 24);
    buttonLocalStrokes->setCheckable(true);
    buttonLocalStrokes->setIcon(icon(Soda, "crossed_strokes_global.png"));
    buttonCrossedStrokes = toolButton(widgetCrossStrokes, "buttonCrossedStrokes");
    buttonCrossedStrokes->setFixedSize(26, 24);
    buttonCrossedStrokes->setCheckable(true);
    buttonCrossedStrokes->setIcon(icon(Soda, "crossed_strokes.png"));
    buttonCrossedStrokes->setIconSize(QSize(16, 16));
    // The loop fixes the order on screen as well as the shared style.
    for (QToolButton* button : {buttonCrossStrokes, buttonLocalStrokes, buttonCrossedStrokes}) {
        button->setStyleSheet(QString::fromLatin1(CheckedGradientStyle));
        horizontalLayout_6->addWidget(button);
    }
    // Nested inside widgetCrossStrokes, so the stroke settings can be hidden on their own while
    // the three buttons stay, and disappear with them when the outer container is hidden.
    widgetStrokedParams = new QWidget(widgetCrossStrokes);
    widgetStrokedParams->setObjectName(QStringLiteral("widgetStrokedParams"));
    widgetStrokedParams->setMinimumWidth(88);
    widgetStrokedParams->setMaximumWidth(200);
    horizontalLayout_7 = new QHBoxLayout(widgetStrokedParams);
    horizontalLayout_7->setSpacing(4);
    horizontalLayout_7->setContentsMargins(4, 0, 4, 0);
    crossDir = new YSelector(widgetStrokedParams);
    crossDir->setObjectName(QStringLiteral("crossDir"));
    crossDir->setStyleSheet(QString::fromLatin1(SelectorStyle));
    horizontalLayout_7->addWidget(crossDir);
    label = new QLabel(widgetStrokedParams);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout_7->addWidget(label);
    editS = field(widgetStrokedParams, "editS", 30);
    horizontalLayout_7->addWidget(editS);
    label_2 = new QLabel(widgetStrokedParams);
    label_2->setObjectName(QStringLiteral("label_2"));
    horizontalLayout_7->addWidget(label_2);
    // Not made with field(), because here the height is capped at 20 instead of fixed, so the
    // layout may make it lower.
    editB = new QLineEdit(widgetStrokedParams);
    editB->setObjectName(QStringLiteral("editB"));
    editB->setFixedWidth(30);
    editB->setMaximumHeight(20);
    editB->setStyleSheet(QString::fromLatin1(FieldStyle));
    horizontalLayout_7->addWidget(editB);
    label_3 = new QLabel(widgetStrokedParams);
    label_3->setObjectName(QStringLiteral("label_3"));
    horizontalLayout_7->addWidget(label_3);
    // Takes the spare width of the section, which keeps the controls before it packed to the left.
    horizontalLayout_7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_6->addWidget(widgetStrokedParams);
    horizontalLayout->addWidget(widgetCrossStrokes);

    // Receives no children here. Widgets added to horizontalLayout_3 appear between the cutting
    // stroke section and the 3D button.
    widgetLeft = new QWidget(form);
    widgetLeft->setObjectName(QStringLiteral("widgetLeft"));
    horizontalLayout_3 = new QHBoxLayout(widgetLeft);
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 2, 0);
    horizontalLayout->addWidget(widgetLeft);

    // A child of the form, not of widget3d, so the button remains reachable while widget3d is
    // hidden.
    button3d = toolButton(form, "button3d");
    button3d->setMinimumSize(26, 24);
    button3d->setCheckable(true);
    button3d->setIcon(icon(Soda, "button_3d.png"));
    button3d->setStyleSheet(QString::fromLatin1(CheckedGradientStyle));
    horizontalLayout->addWidget(button3d);

    widget3d = new QWidget(form);
    widget3d->setObjectName(QStringLiteral("widget3d"));
    widget3d->setMinimumWidth(50);
    horizontalLayout_8 = new QHBoxLayout(widget3d);
    horizontalLayout_8->setSpacing(6);
    horizontalLayout_8->setContentsMargins(6, 0, 0, 0);
    // Gets no sheet of its own, so unlike the other selectors it shows the black text of
    // LightStyle.
    quality = new YSelector(widget3d);
    quality->setObjectName(QStringLiteral("quality"));
    horizontalLayout_8->addWidget(quality);
    zOrder = new QSlider(widget3d);
    zOrder->setObjectName(QStringLiteral("zOrder"));
    zOrder->setMaximumWidth(40);
    zOrder->setOrientation(Qt::Horizontal);
    // Six positions, 0 to 5; QSlider clamps a value outside this range to the nearest end.
    zOrder->setRange(0, 5);
    horizontalLayout_8->addWidget(zOrder);
    horizontalLayout->addWidget(widget3d);

    maskByForm = toolButton(form, "maskByForm");
    maskByForm->setMinimumSize(26, 24);
    maskByForm->setCheckable(true);
    maskByForm->setIcon(icon(Soda, "mask_by_form.png"));
    maskByForm->setIconSize(QSize(16, 16));
    maskByForm->setStyleSheet(QString::fromLatin1(CheckedGradientStyle));
    horizontalLayout->addWidget(maskByForm);
    horizontalLayout->addItem(fixedSpacer(20));

    buttonPenContinue = toolButton(form, "buttonPenContinue");
    buttonPenContinue->setFixedSize(26, 24);
    buttonPenContinue->setCheckable(true);
    buttonPenContinue->setIcon(icon(Soda, "pen_continue.png"));
    buttonPenContinue->setIconSize(QSize(16, 16));
    buttonPenContinue->setStyleSheet(QString::fromLatin1(CheckedGradientStyle));
    horizontalLayout->addWidget(buttonPenContinue);
    // Expands to fill the free width and so pushes the panel and plugin buttons to the right end
    // of the bar.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    horizontalLayout_10 = new QHBoxLayout();
    horizontalLayout_10->setObjectName(QStringLiteral("horizontalLayout_10"));
    horizontalLayout_10->setContentsMargins(0, -1, -1, -1);
    // Same scheme as the align table: the null row becomes a 5 pixel gap, here between the four
    // panel buttons and the four plugin buttons. Each button is checkable, so it can mirror
    // whether its panel or plugin is open.
    const struct
    {
        QToolButton** button;
        const char* name;
        const char* picture;
    } panels[] = {
        {&panelLayers, "panelLayers", "layers_panel.png"},
        {&panelProperties, "panelProperties", "properties_panel.png"},
        {&panelHistory, "panelHistory", "history_panel.png"},
        {&panelPreview, "panelPreview", "preview_panel.png"},
        {nullptr, nullptr, nullptr},
        {&guillochePlugin, "guillochePlugin", "guilloche_plugin.png"},
        {&textPlugin, "textPlugin", "text_plugin.png"},
        {&formulaPlugin, "formulaPlugin", "formula_plugin.png"},
        {&rosettePlugin, "rosettePlugin", "rosette_plugin.png"},
    };
    for (const auto& made : panels) {
        if (!made.button) {
            horizontalLayout_10->addItem(fixedSpacer(5));
            continue;
        }
        QToolButton* button = toolButton(form, made.name);
        button->setMinimumSize(26, 24);
        button->setCheckable(true);
        button->setIcon(icon(Soda, made.picture));
        button->setStyleSheet(QString::fromLatin1(CheckedGradientStyle));
        horizontalLayout_10->addWidget(button);
        *made.button = button;
    }
    horizontalLayout->addLayout(horizontalLayout_10);

    // Has to follow the creation of the widgets, because it uses the member pointers without
    // testing them.
    retranslateUi(form);
    // Comes last because it searches the existing children: a slot of the form called
    // on_openButton_clicked() is connected to the child named "openButton". Renaming an object
    // breaks such a connection with at most a run-time warning.
    QMetaObject::connectSlotsByName(form);
}

// Can be called again after a language change, once setupUi() has run. It also writes the start
// values of the edit fields and selectors, so a later call replaces what they show, 400 in editX
// for instance, and the caller must fill in the current values again.
void Bar_SingleNode::retranslateUi(QWidget* form)
{
    // The context and the source text together form the lookup key. Changing a string below loses
    // its translation until the catalogues are updated; without a match the source text itself is
    // shown.
    const auto tr = [](const char* text) { return QCoreApplication::translate("Bar_SingleNode", text); };
    form->setWindowTitle(tr("Form"));
    selectorCenter->setToolTip(tr("Origin"));
    buttonOffset->setToolTip(tr("Relative or absolute"));
    labelX->setText(tr("X:"));
    editX->setText(tr("400"));
    labelY->setText(tr("Y:"));
    editY->setText(tr("-564"));
    labelW->setText(tr("W:"));
    editW->setText(tr("100"));
    unitsW->setText(tr("mm"));
    buttonLink->setToolTip(tr("Link"));
    // Not visible while the button has an icon, as a QToolButton shows the icon alone by default.
    buttonLink->setText(tr("..."));
    labelH->setText(tr("H:"));
    editH->setText(tr("100"));
    unitsH->setText(tr("mm"));
    buttonMirrorV->setToolTip(tr("Flip vertically"));
    buttonMirrorH->setToolTip(tr("Flip horizontally"));
    buttonAlignLeft->setToolTip(tr("Align horizontally"));
    buttonAlignH->setToolTip(tr("Align horizontally"));
    buttonAlignRight->setToolTip(tr("Align horizontally"));
    // The three vertical aligns move objects up and down.
    buttonAlignTop->setToolTip(tr("Align vertically"));
    buttonAlignV->setToolTip(tr("Align vertically"));
    buttonAlignBottom->setToolTip(tr("Align vertically"));
    openButton->setToolTip(tr("Open curve"));
    closeButton->setToolTip(tr("Close curve"));
    nodeSmooth->setToolTip(tr("Smooth node"));
    nodeUnsmooth->setToolTip(tr("Unsmooth node"));
    buttonCrossStrokes->setToolTip(tr("Cutting strokes"));
    buttonLocalStrokes->setToolTip(tr("Local cutting strokes (only in the form)"));
    buttonLocalStrokes->setText(tr("..."));
    buttonCrossedStrokes->setToolTip(tr("Crossed strokes"));
    crossDir->setText(tr("auto"));
    crossDir->setToolTip(tr("Crossed strokes direction"));
    // The three plain labels surround the two fields, so the row reads "W: [editS] %  B: [editB]
    // %"; a translation has to keep the percent sign and the next letter together in label_2.
    label->setText(tr("W:"));
    editS->setToolTip(tr("Lenght of stroke on the white"));
    label_2->setText(tr("%  B:"));
    editB->setToolTip(tr("Lenght of stroke on the black"));
    label_3->setText(tr("%"));
    button3d->setToolTip(tr("3D"));
    quality->setText(tr("norm"));
    quality->setToolTip(tr("Quality"));
    zOrder->setToolTip(tr("Z order"));
    maskByForm->setToolTip(tr("Mask by Form"));
    buttonPenContinue->setToolTip(tr("Continue drawing"));
    panelLayers->setToolTip(tr("Layers"));
    panelProperties->setToolTip(tr("Properties"));
    panelHistory->setToolTip(tr("History"));
    panelPreview->setToolTip(tr("Preview"));
    guillochePlugin->setToolTip(tr("Revivivazo"));
    textPlugin->setToolTip(tr("Text"));
    formulaPlugin->setToolTip(tr("Sprirograph"));
    rosettePlugin->setToolTip(tr("Rosette"));
}

} // namespace Ui
