/*
 * Shows the edge settings of the first selected object when it is a strokes template, and writes
 * the user's changes straight into it. A selection change runs _validate_controls, which picks the
 * template and loads the controls. Each slot then compares the control with the template, stores a
 * difference along with the flag for what must be recomputed, and ends in _finish, which reloads
 * the controls and asks for a redraw. Slots do nothing while _template is null.
 */
#include "legacy/EdgesTmplForm.h"

#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The template style in which the edged_strokes, edged_dashes and edge_global boxes show their
// stored flags; in any other style they show unticked.
const int LineMode = 1;

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(parent);
    // The name ties the box to its slot: edgeButton is found by on_edgeButton_clicked, so renaming
    // one without the other loses the connection.
    box->setObjectName(QString::fromLatin1(name));
    box->setText(text);
    return box;
}

} // namespace

EdgesTmplForm::EdgesTmplForm(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("EdgesTmplForm"));
    resize(168, 179);
    setMinimumSize(50, 115);
    setWindowTitle(tr("Form"));

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(2);
    outer->setContentsMargins(6, 6, 6, 6);
    auto* columnLayout = new QVBoxLayout;
    columnLayout->setObjectName(QStringLiteral("verticalLayout"));
    columnLayout->setContentsMargins(0, -1, -1, -1);

    auto* edgeRow = new QHBoxLayout;
    edgeRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    edgeRow->setContentsMargins(-1, 0, -1, -1);
    _edge_button = checkBox(this, "edgeButton", tr("Edge"));
    _edge_global = checkBox(this, "edgeGlobal", tr("Global"));
    edgeRow->addWidget(_edge_button);
    edgeRow->addWidget(_edge_global);
    columnLayout->addLayout(edgeRow);
    _edged_strokes = checkBox(this, "edgedStrokes", tr("Edged Ziduviv"));
    columnLayout->addWidget(_edged_strokes);
    _edged_dashes = checkBox(this, "edgedDashes", tr("Edged Dashes"));
    columnLayout->addWidget(_edged_dashes);

    auto* multiplierRow = new QHBoxLayout;
    multiplierRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    multiplierRow->setContentsMargins(-1, 0, -1, -1);
    _label = new QLabel(tr("Multiplier:"), this);
    _label->setObjectName(QStringLiteral("label"));
    _multiplier_spin = new QDoubleSpinBox(this);
    _multiplier_spin->setObjectName(QStringLiteral("multiplierSpin"));
    _multiplier_spin->setDecimals(1);
    _multiplier_spin->setRange(0.1, 10.0);
    _multiplier_spin->setSingleStep(0.1);
    _multiplier_spin->setValue(1.0);
    multiplierRow->addWidget(_label);
    multiplierRow->addWidget(_multiplier_spin);
    columnLayout->addLayout(multiplierRow);

    auto* orientationRow = new QHBoxLayout;
    orientationRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    orientationRow->setSpacing(0);
    orientationRow->setContentsMargins(12, -1, -1, -1);
    _edge_orientation = new QComboBox(this);
    _edge_orientation->setObjectName(QStringLiteral("edgeOrientation"));
    // The position in this list is the number stored in dashes_orientation (TL is 0, BR 1, H 2),
    // so reordering the items would change what existing templates mean.
    _edge_orientation->addItems({tr("TL"), tr("BR"), tr("H")});
    _edge_orientation->setStyleSheet(QStringLiteral("combobox-popup: 5;"));
    _edge_orientation->setMaxVisibleItems(10);
    _edge_orientation->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    orientationRow->addWidget(_edge_orientation);
    orientationRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    columnLayout->addLayout(orientationRow);
    columnLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addLayout(columnLayout);

    // Comes after the controls are named and filled: addItems and setValue above change the
    // current index and value, and those changes must not reach the slots.
    QMetaObject::connectSlotsByName(this);
    connect(vEnvironment::instance(), &vEnvironment::selectionChanged, this, &EdgesTmplForm::_validate_controls);
}

EdgesTmplForm::~EdgesTmplForm() = default;

QList<QWidget*> EdgesTmplForm::_controls() const
{
    return {_edge_button, _edged_strokes, _edge_orientation, _edged_dashes, _edge_global, _multiplier_spin};
}

bool EdgesTmplForm::_line_mode() const
{
    return !_template.isNull() && _template->style == LineMode;
}

// Loads the controls from the current selection, or disables and hides them when its first object
// is no strokes template. Signals stay blocked throughout, because setCurrentIndex would otherwise
// enter the orientation slot as if the user had chosen, and that slot calls back here through
// _finish. An orientation outside the list is only shown clamped, 7 as item 2 and -3 as item 0;
// the template keeps its number.
void EdgesTmplForm::_validate_controls()
{
    _template = TStrokesTemplate();
    const QList<QWidget*> controls = _controls();
    for (QWidget* w : controls)
        w->blockSignals(true);

    vGLWidget* view = vEnvironment::glWidget();
    TGraphicsBase first;
    if (view) {
        const QList<TGraphicsBase> selected = view->selection(false)->children();
        if (!selected.isEmpty())
            first = selected.first();
    }
    // The null test must come first, as the type is read through the handle; the cast then
    // confirms that the object really is of the class used below.
    if (!first.isNull() && StrokesTemplateData::isTemplateType(first->objectType()) &&
        dynamic_cast<StrokesTemplateData*>(first.data())) {
        _template = TStrokesTemplate(first);
        StrokesTemplateData* t = _template.data();
        const bool line = t->style == LineMode;
        for (QWidget* w : controls)
            w->setEnabled(true);
        // Has to follow the loop that enables everything: the orientation can be chosen only in
        // line mode with edged strokes on.
        _edge_orientation->setEnabled(line && t->edged_strokes);
        _edge_button->setChecked(t->is_edge);
        _edged_strokes->setChecked(line && t->edged_strokes);
        _edged_dashes->setChecked(line && t->edged_dashes);
        _edge_global->setChecked(line && t->edge_global);
        // An orientation read from a file may name no item: show the nearest.
        _edge_orientation->setCurrentIndex(std::min(std::max(int(t->dashes_orientation), 0),
                                                    _edge_orientation->count() - 1));
        _multiplier_spin->setValue(t->edge_mul);
        // Read back from the box, which rounds to one decimal and clamps to 0.1 to 10: a stored
        // 1.26 shows as 1.3, and 1.3 is what a later edit is compared with.
        _shown_multiplier = _multiplier_spin->value();
        for (QWidget* w : controls)
            w->show();
    } else {
        for (QWidget* w : controls) {
            w->setEnabled(false);
            w->hide();
        }
    }
    for (QWidget* w : controls)
        w->blockSignals(false);
}

// Common end of the slots. The document is marked changed only if something was written, but the
// reload and redraw follow in either case. The reload also puts back a box whose click was not
// accepted, such as edged strokes ticked outside line mode. It replaces _template, so callers must
// not use their pointer to it afterwards.
void EdgesTmplForm::_finish(bool written)
{
    if (written)
        emit vEnvironment::instance()->setHasChanges();
    _validate_controls();
    emit vEnvironment::instance()->updateWorkspace();
    emit vEnvironment::instance()->startRender();
}

void EdgesTmplForm::on_edgeButton_clicked(bool checked)
{
    if (_template.isNull())
        return;
    StrokesTemplateData* t = _template.data();
    const bool written = t->is_edge != checked;
    if (written) {
        t->is_edge = checked;
        t->setNeedRender(RenderAll);
        t->doChanged_s();
    }
    _finish(written);
}

void EdgesTmplForm::on_edgedStrokes_clicked(bool checked)
{
    if (_template.isNull())
        return;
    StrokesTemplateData* t = _template.data();
    bool written = false;
    // Outside line mode the flag is cleared whatever the click asked for, and this counts as a
    // write only if it was set before.
    if (!_line_mode()) {
        written = t->edged_strokes;
        t->edged_strokes = false;
    } else if (t->edged_strokes != checked) {
        t->edged_strokes = checked;
        t->setNeedRender(RenderAll);
        t->doChanged_s();
        written = true;
    }
    _finish(written);
}

void EdgesTmplForm::on_edgedDashes_clicked(bool checked)
{
    if (_template.isNull())
        return;
    StrokesTemplateData* t = _template.data();
    const bool written = t->edged_dashes != checked;
    if (written) {
        t->edged_dashes = checked;
        // Asks for continuity to be redone, where the two slots above call setNeedRender instead.
        t->needContinuity = true;
        t->doChanged_s();
    }
    _finish(written);
}

void EdgesTmplForm::on_edgeGlobal_clicked(bool checked)
{
    if (_template.isNull())
        return;
    StrokesTemplateData* t = _template.data();
    bool written = false;
    // Same rule as for edged strokes: outside line mode the flag can only end up false, and a flag
    // that was already false leaves the document unmarked.
    if (!_line_mode()) {
        written = t->edge_global;
        t->edge_global = false;
    } else if (t->edge_global != checked) {
        t->edge_global = checked;
        t->needContinuity = true;
        t->doChanged_s();
        written = true;
    }
    _finish(written);
}

void EdgesTmplForm::on_edgeOrientation_currentIndexChanged(int)
{
    if (_template.isNull())
        return;
    StrokesTemplateData* t = _template.data();
    const int index = _edge_orientation->currentIndex();
    // The index is -1 when the combo box has no current item, which must not be stored as an
    // orientation.
    const bool written = index >= 0 && t->dashes_orientation != index;
    if (written) {
        t->dashes_orientation = index;
        t->needSources = true;
        t->doChanged_s();
    }
    _finish(written);
}

void EdgesTmplForm::on_multiplierSpin_editingFinished()
{
    if (_template.isNull())
        return;
    StrokesTemplateData* t = _template.data();
    const double value = _multiplier_spin->value();
    // editingFinished also comes when the box merely loses focus. Comparing with the shown number
    // keeps a stored 1.26, displayed as 1.3, from being overwritten by its rounded form; the
    // second test skips a value the template already has.
    const bool written = value != _shown_multiplier && value != t->edge_mul;
    if (written) {
        t->edge_mul = value;
        t->needContinuity = true;
    }
    _finish(written);
}
