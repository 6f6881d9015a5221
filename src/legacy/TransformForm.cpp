/*
 * Builds a strip of controls for anchors, coordinates, alignment and units, and greys them out to
 * suit the selection. The constructor makes the actions first, then the controls group by group
 * from left to right, and last connects the on_... handlers by object name. _selection_changed()
 * asks the current view for its selection and enables controls by the number of objects in it.
 * Ticking relative coordinates zeroes the two position fields; the other handlers are empty.
 */
#include "legacy/TransformForm.h"

#include "model/FontSubstitutions.h"
#include "model/TGraphicsGroup.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Set on the form, this sheet reaches all its children. The QFrame rule also applies to the
// labels, since QLabel derives from QFrame. A disabled combo box swaps its arrow for an empty
// picture and turns white, so that it reads like plain text. The text passes through fromLatin1(),
// so it must stay within Latin-1.
const char* const StyleSheet = R"(
QLabel { font: 7pt "Arial"; }
QDoubleSpinBox, QSpinBox {
    font: 7pt "Arial";
    padding-right: 0px;
    background: rgb(242, 242, 242);
}
QDoubleSpinBox:disabled, QSpinBox:disabled { color: gray; }
QDoubleSpinBox::up-button, QSpinBox::up-button {
    subcontrol-origin: border;
    subcontrol-position: top right;
    width: 14px;
    background: rgb(242, 242, 242);
}
QDoubleSpinBox::down-button, QSpinBox::down-button {
    subcontrol-origin: border;
    subcontrol-position: bottom right;
    width: 14px;
    background: rgb(242, 242, 242);
}
QDoubleSpinBox::up-arrow, QSpinBox::up-arrow { image: url(:/images/arrow_up.png); }
QDoubleSpinBox::down-arrow, QSpinBox::down-arrow { image: url(:/images/arrow_down.png); }
QDoubleSpinBox::up-button:pressed, QSpinBox::up-button:pressed,
QDoubleSpinBox::down-button:pressed, QSpinBox::down-button:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(91, 91, 91, 255), stop:1 rgba(213, 213, 213, 255));
    border: 1px solid gray;
}
QFrame { border-bottom-left-radius: 8px; border-bottom-right-radius: 8px; }
QComboBox {
    background: rgb(242, 242, 242);
    selection-background-color: rgb(242, 242, 242);
    selection-color: black;
    border: 1px solid;
    border-radius: 2px;
    font: 7pt "Arial";
}
QComboBox:disabled { color: black; background: white; }
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: top right;
    height: 16px;
    border-left-width: 0px;
}
QComboBox::drop-down:disabled { background: transparent; }
QComboBox::drop-down:on {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(91, 91, 91, 255), stop:1 rgba(213, 213, 213, 255));
    border: 1px solid gray;
}
QComboBox::down-arrow { image: url(:/images/arrow_down.png); }
QComboBox::down-arrow:disabled { image: url(:/images/empty.png); }
QComboBox::down-arrow:on { top: 1px; left: 1px; }
QCheckBox { spacing: 5px; font: 7pt "Arial"; }
QCheckBox::indicator { width: 13px; height: 13px; }
QCheckBox::indicator:unchecked { image: url(:/images/resources/checkbox_unchecked.png); }
QCheckBox::indicator:unchecked:hover { image: url(:/images/resources/checkbox_unchecked_hover.png); }
QCheckBox::indicator:unchecked:pressed { image: url(:/images/resources/checkbox_unchecked_pressed.png); }
QCheckBox::indicator:checked { image: url(:/images/resources/checkbox_checked.png); }
QCheckBox::indicator:checked:hover { image: url(:/images/resources/checkbox_checked_hover.png); }
QCheckBox::indicator:checked:pressed { image: url(:/images/resources/checkbox_checked_pressed.png); }
)";

} // namespace

TransformForm::TransformForm(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TransformForm"));
    resize(632, 58);
    setMaximumHeight(100);
    setWindowTitle(tr("Form"));
    FontSubstitutions::install();
    setStyleSheet(QString::fromLatin1(StyleSheet));

    const QString base = QStringLiteral(":/images/resources/");
    // The actions come before the buttons because each button below takes one as its default
    // action. Their object names are part of the wiring: "actionAlign_Left" is what binds
    // on_actionAlign_Left_triggered().
    _align_left = _action("actionAlign_Left", tr("Align Left"), base + QStringLiteral("shape_align_left.png"));
    _align_right = _action("actionAlign_Right", tr("Align Right"), base + QStringLiteral("shape_align_right.png"));
    _align_top = _action("actionAlign_Top", tr("Align Top"), base + QStringLiteral("shape_align_top.png"));
    _align_bottom = _action("actionAlign_Bottom", tr("Align Bottom"), base + QStringLiteral("shape_align_bottom.png"));
    _align_vertical =
        _action("actionAlign_Vertical", tr("Align Vertical"), base + QStringLiteral("shape_align_center.png"));
    _align_horizontal =
        _action("actionAlign_Horizontal", tr("Align Horizontal"), base + QStringLiteral("shape_align_middle.png"));
    // This action and the next share their texts with the pair above but are separate:
    // _selection_changed() enables them only from two selected objects up, the others from one.
    _align_horizontal_2 = _action("actionAlign_Horizontal_2", tr("Align Horizontal"),
                                  base + QStringLiteral("shape_align_horizontal.png"));
    _align_vertical_2 =
        _action("actionAlign_Vertical_2", tr("Align Vertical"), base + QStringLiteral("shape_align_vertical.png"));

    const QFont small = FontSubstitutions::font(QStringLiteral("Arial"), 7);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(2, 2, 2, 2);

    auto* anchors = new QGridLayout;
    anchors->setObjectName(QStringLiteral("gridLayout_5"));
    anchors->setHorizontalSpacing(2);
    anchors->setVerticalSpacing(0);
    anchors->setContentsMargins(2, -1, 2, -1);
    auto* axisLabel = new QLabel(tr("Null axis:"), this);
    axisLabel->setObjectName(QStringLiteral("axisLabel"));
    axisLabel->setFont(small);
    _null_axis = _anchor_box("nullAxis");
    _null_axis->setFrame(true);
    auto* anchorLabel = new QLabel(tr("Anchor:"), this);
    anchorLabel->setObjectName(QStringLiteral("label"));
    anchorLabel->setFont(small);
    _anchor = _anchor_box("anchor");
    _anchor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Rows 0, 1 and 3 hold nothing and, with no vertical spacing, take no height, so the two boxes
    // stand directly one above the other.
    anchors->addWidget(axisLabel, 2, 0);
    anchors->addWidget(_null_axis, 2, 1);
    anchors->addWidget(anchorLabel, 4, 0);
    anchors->addWidget(_anchor, 4, 1);
    layout->addLayout(anchors);

    // An empty widget that keeps at least 54 pixels free between the anchor boxes and the position
    // fields.
    auto* gap = new QWidget(this);
    gap->setObjectName(QStringLiteral("widget"));
    gap->setMinimumWidth(54);
    layout->addWidget(gap);

    auto* position = new QGridLayout;
    position->setObjectName(QStringLiteral("gridLayout_3"));
    position->setSpacing(0);
    auto* labelX = new QLabel(tr("X[mm]:"), this);
    labelX->setObjectName(QStringLiteral("labelX"));
    labelX->setFont(small);
    auto* labelY = new QLabel(tr("Y[mm]:"), this);
    labelY->setObjectName(QStringLiteral("labelY"));
    labelY->setFont(small);
    _edit_selected_x = _position_box("editSelectedX");
    // A QDoubleSpinBox starts with the range 0 to 99.99, which would cut off negative and larger
    // coordinates, so both position fields get a wider one.
    _edit_selected_x->setRange(-10000, 10000);
    _edit_selected_y = _position_box("editSelectedY");
    _edit_selected_y->setRange(-10000, 10000);
    position->addWidget(labelX, 0, 0);
    position->addWidget(_edit_selected_x, 0, 1);
    position->addWidget(labelY, 1, 0);
    position->addWidget(_edit_selected_y, 1, 1);
    layout->addLayout(position);

    auto* deltas = new QGridLayout;
    deltas->setObjectName(QStringLiteral("gridLayout_4"));
    deltas->setSpacing(0);
    // Unlike the position fields, the two delta fields keep the spin box's own range of 0 to
    // 99.99.
    _edit_delta_h = _position_box("editDeltaH");
    _edit_delta_v = _position_box("editDeltaV");
    deltas->addWidget(_edit_delta_h, 0, 0);
    deltas->addWidget(_edit_delta_v, 1, 0);
    layout->addLayout(deltas);

    auto* buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout"));
    buttons->setSpacing(0);
    // Column 0 holds the two actions that need at least two objects; the other three columns hold
    // the six that need only one.
    buttons->addWidget(_button("toolButton_AlignHorizontalLine", _align_horizontal_2), 0, 0);
    buttons->addWidget(_button("toolButton_AlignLeft", _align_left), 0, 1);
    buttons->addWidget(_button("toolButton_AlignRight", _align_right), 0, 2);
    buttons->addWidget(_button("toolButton_AlignVertical", _align_vertical), 0, 3);
    buttons->addWidget(_button("toolButton_AlignVerticalLine", _align_vertical_2), 1, 0);
    buttons->addWidget(_button("toolButton_AlignBottom", _align_bottom), 1, 1);
    buttons->addWidget(_button("toolButton_AlignTop", _align_top), 1, 2);
    buttons->addWidget(_button("toolButton_AlignHorizontal", _align_horizontal), 1, 3);
    layout->addLayout(buttons);

    auto* units = new QVBoxLayout;
    units->setObjectName(QStringLiteral("verticalLayout_5"));
    units->setSpacing(2);
    _metrics = new QComboBox(this);
    _metrics->setObjectName(QStringLiteral("metricsCombo"));
    // The metricsCombo handlers receive the entry's index, so the order of this list matters to
    // them: 0 is millimeters and 3 is inches.
    _metrics->addItems({tr("Millimeters"), tr("Microns"), tr("Pixels"), tr("Inches")});
    _metrics->setMaximumWidth(100);
    // With an icon size of zero the entries reserve no room for a picture; the anchor boxes do the
    // same.
    _metrics->setIconSize(QSize(0, 0));
    _metrics->setFont(small);
    _relative_coordinates = new QCheckBox(tr("Relative coordinates"), this);
    _relative_coordinates->setObjectName(QStringLiteral("relativeCoordinates"));
    _relative_coordinates->setFont(small);
    _relative_workspace = new QCheckBox(tr("Relative workspace"), this);
    _relative_workspace->setObjectName(QStringLiteral("checkRelativeWorkspace"));
    _relative_workspace->setFont(small);
    units->addWidget(_metrics);
    units->addWidget(_relative_coordinates);
    units->addWidget(_relative_workspace);
    layout->addLayout(units);
    // Takes up the spare width at the right end, so that the groups stay together on the left when
    // the form grows. The layout owns the spacer.
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Has to come last: it finds only children that already exist and have their names. It also
    // means that filling the combo boxes above, which moves their index from -1 to 0, does not
    // call the currentIndexChanged handlers. A renamed child loses its handler without a compile
    // error.
    QMetaObject::connectSlotsByName(this);
}

TransformForm::~TransformForm() = default;

// The form is the action's parent: it deletes the action, and connectSlotsByName() finds the
// action among its children.
QAction* TransformForm::_action(const char* name, const QString& text, const QString& icon)
{
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->setText(text);
    QIcon picture;
    picture.addFile(icon, QSize(), QIcon::Normal, QIcon::Off);
    action->setIcon(picture);
    return action;
}

QToolButton* TransformForm::_button(const char* name, QAction* action)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setMaximumSize(22, 22);
    button->setText(QStringLiteral("..."));
    // From here on the button shows the action's icon and text in place of the dots and follows
    // its enabled state. That is why _selection_changed() switches only the actions and never
    // touches a button.
    button->setDefaultAction(action);
    return button;
}

QComboBox* TransformForm::_anchor_box(const char* name)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // The entries run row by row through a three by three grid, so the index is 3 * row + column:
    // "Center Right" is 3 * 1 + 2 = 5. Reordering them would change what an index means.
    box->addItems({tr("Top Left"), tr("Top Center"), tr("Top Right"), tr("Center Left"), tr("Center Center"),
                   tr("Center Right"), tr("Bottom Left"), tr("Bottom Center"), tr("Bottom Right")});
    box->setMinimumSize(0, 0);
    box->setMaximumWidth(100);
    box->setIconSize(QSize(0, 0));
    box->setFont(FontSubstitutions::font(QStringLiteral("Arial"), 7));
    return box;
}

QDoubleSpinBox* TransformForm::_position_box(const char* name)
{
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // Four decimals let a field hold steps of 0.0001; the constructor sets the wider range
    // afterwards where one is needed.
    box->setDecimals(4);
    box->setMaximumWidth(60);
    box->setFont(FontSubstitutions::font(QStringLiteral("Arial"), 7));
    return box;
}

void TransformForm::_selection_changed()
{
    // With no view (none yet, or it is gone) there is no selection to follow.
    vGLWidget* view = vEnvironment::glWidget();
    // The controls then keep the state they had, which is enabled if this method has not yet got
    // past this point.
    if (!view)
        return;
    const TGraphicsGroup selection = view->selection(false);
    // The null test has to come before the call through the group; a null selection counts as
    // empty and so disables everything switched below.
    const int count = selection.isNull() ? 0 : selection->getChildsCount();
    // One object enables the position fields and six of the alignments; the remaining two
    // alignments and the delta fields need a second object. With a count of 1 those four stay
    // grey, with 2 everything is enabled.
    const bool one = count >= 1;
    const bool two = count >= 2;
    _edit_selected_x->setEnabled(one);
    _edit_selected_y->setEnabled(one);
    for (QAction* action : {_align_top, _align_bottom, _align_left, _align_right, _align_horizontal, _align_vertical})
        action->setEnabled(one);
    _align_horizontal_2->setEnabled(two);
    _align_vertical_2->setEnabled(two);
    _edit_delta_h->setEnabled(two);
    _edit_delta_v->setEnabled(two);
}

void TransformForm::on_relativeCoordinates_clicked(bool)
{
    // Unticking the box leaves the fields as they are. clicked() comes only from the user, so
    // setting the box from code does not pass through here.
    if (!_relative_coordinates->isChecked())
        return;
    // setValue() does not emit editingFinished(), so the editSelectedX and editSelectedY handlers
    // are not called by this reset.
    _edit_selected_x->setValue(0);
    _edit_selected_y->setValue(0);
}

// The panel positions nothing yet: these handlers leave the document as it is.
void TransformForm::on_actionAlign_Left_triggered() {}
void TransformForm::on_actionAlign_Right_triggered() {}
void TransformForm::on_actionAlign_Top_triggered() {}
void TransformForm::on_actionAlign_Bottom_triggered() {}
void TransformForm::on_actionAlign_Vertical_triggered() {}
void TransformForm::on_actionAlign_Horizontal_triggered() {}
void TransformForm::on_actionAlign_Horizontal_2_triggered() {}
void TransformForm::on_actionAlign_Vertical_2_triggered() {}
void TransformForm::on_editDeltaH_editingFinished() {}
void TransformForm::on_editDeltaV_editingFinished() {}
void TransformForm::on_editSelectedX_editingFinished() {}
void TransformForm::on_editSelectedY_editingFinished() {}
void TransformForm::on_anchor_currentIndexChanged(int) {}
void TransformForm::on_nullAxis_currentIndexChanged(int) {}
void TransformForm::on_checkRelativeWorkspace_toggled(bool) {}
// One click on this button reaches three handlers: this one, the triggered one below and
// on_actionAlign_Horizontal_2_triggered(), since the button triggers its default action. Work put
// into more than one of them would run more than once per click.
void TransformForm::on_toolButton_AlignHorizontalLine_clicked() {}
void TransformForm::on_toolButton_AlignHorizontalLine_triggered(QAction*) {}
// activated() comes only from a choice by the user, even of the entry already shown;
// currentIndexChanged() below comes only when the index changes, but also when code changes it.
void TransformForm::on_metricsCombo_activated(int) {}
void TransformForm::on_metricsCombo_currentIndexChanged(int) {}
void TransformForm::on_toolButton_AlignLeft_clicked() {}
void TransformForm::_reference_point_changed() {}
void TransformForm::_project_changed() {}
void TransformForm::checkEditControls(const vDocument&) {}
void TransformForm::applyPosition() {}

QPointF TransformForm::getEditPosition() const
{
    return QPointF(0, 0);
}

QPointF TransformForm::getSignEditPosition() const
{
    return QPointF(0, 0);
}
