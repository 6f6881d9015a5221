/*
 * Shows and edits the settings of a selected strokes template or of one wrinkle curve of a free
 * mesh, on a stack of three pages: empty, template and form. Signals of the vEnvironment hub pick
 * the page and fill its widgets; edits travel back through the two accept methods, which write
 * only values that differ and then ask for a redraw. _current_object and _current_curve hold what
 * is being edited, so they must be set before an edit can land. The _shown_ members keep what the
 * boxes displayed, so that a rounded or clamped display is not mistaken for an edit.
 */
#include "legacy/AAdvancedPropertiesForm.h"

#include "model/vEnvironment.h"
#include "templates/WrinkleRec.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const unsigned int FreeMeshType = 0x1004101u;
const unsigned int CurveControlType = 0x1001004u;
// The template style in which edge_global and edged_strokes count. In any other style
// _accept_templates_changes resets both to false.
const int LineMode = 1;
// Index 0 is side A and index 1 side B, the same order as the _wrinkle_ and _shown_ arrays and the
// names in _build_form.
const unsigned int RecordIds[2] = {WrinkleRec::SideAProperty, WrinkleRec::SideBProperty};

// Null for an empty handle, another object type or a data object of another class, so callers need
// just this one test. The null check has to come first because the type is read through the
// handle.
StrokesTemplateData* templateData(const TGraphicsBase& object)
{
    if (object.isNull() || !StrokesTemplateData::isTemplateType(object->objectType()))
        return nullptr;
    return dynamic_cast<StrokesTemplateData*>(object.data());
}

FreeMeshData* meshData(const TGraphicsBase& object)
{
    if (object.isNull() || object->objectType() != FreeMeshType)
        return nullptr;
    return dynamic_cast<FreeMeshData*>(object.data());
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The box clamps what it is given: a stored length of 150 shows as 100%. That is why
// _update_template_controls reads the value back from the box instead of remembering the stored
// one.
QSpinBox* percentBox(QWidget* parent, const char* name, int value)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 100);
    box->setSuffix(QStringLiteral("%"));
    box->setValue(value);
    return box;
}

// Without shiftRange the Qt default range of 0 to 99.99 stays, so an indent cannot be entered as
// negative while a shift can. Both kinds keep the default two decimals, so a stored 1.234 is
// displayed as 1.23.
QDoubleSpinBox* millimetreBox(QWidget* parent, const QString& name, bool shiftRange)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    if (shiftRange)
        box->setRange(-100, 100);
    box->setSuffix(QStringLiteral("mm"));
    return box;
}

// The record is kept on the curve as text, one property per side. The result is a copy: a change
// reaches the curve only when it is written back with setPropertyVariant.
WrinkleRec recordOf(const TGraphicsBase& curve, unsigned int id)
{
    WrinkleRec record;
    record.readData(curve->getPropertyVariant(id, QVariant()).toString());
    return record;
}

} // namespace

AAdvancedPropertiesForm::AAdvancedPropertiesForm(QWidget* parent) : QWidget(parent)
{
    _build_form();
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::selectionChanged, this, &AAdvancedPropertiesForm::_selection_changed);
    connect(hub, &vEnvironment::curveSelected, this, &AAdvancedPropertiesForm::_curve_selected);
    // clicked comes from the user alone, not from setChecked, so filling these boxes does not call
    // the slot.
    for (QCheckBox* box : {_cross_edges_enbl, _is_local, _crossed_strokes_enbl, _wrinkles_enbl})
        connect(box, &QCheckBox::clicked, this, &AAdvancedPropertiesForm::_tmpl_check_box_changed);
    // currentIndexChanged also fires when the code sets the index, which is why
    // _update_template_controls has to block _accept_templates_changes while it fills the page.
    connect(_crossed_direction, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AAdvancedPropertiesForm::_tmpl_int_value_changed);
    // editingFinished comes on Enter or when the focus leaves, not for each typed digit, so a
    // half-typed number is not written. It can also come with the value unchanged, so the accept
    // methods compare before they write.
    connect(_length_black, &QSpinBox::editingFinished, this, &AAdvancedPropertiesForm::_accept_templates_changes);
    connect(_length_white, &QSpinBox::editingFinished, this, &AAdvancedPropertiesForm::_accept_templates_changes);
    for (int side = 0; side < 2; ++side) {
        connect(_wrinkle_shift[side], &QDoubleSpinBox::editingFinished, this,
                &AAdvancedPropertiesForm::_accept_form_changes);
        connect(_wrinkle_smooth[side], &QDoubleSpinBox::editingFinished, this,
                &AAdvancedPropertiesForm::_accept_form_changes);
    }
    // Connects on_strokesMask_clicked and on_formMask_clicked through the object names
    // "strokesMask" and "formMask". It has to run after _build_form, and renaming a box or its
    // slot alone drops the connection with no compile error.
    QMetaObject::connectSlotsByName(this);
}

AAdvancedPropertiesForm::~AAdvancedPropertiesForm() = default;

// Runs before any signal is connected, so the initial values set here trigger no slot. The pages
// are used by index, so they must be added in the order of EmptyPage, TemplatePage and FormPage.
// Each page is created without a parent and becomes owned by the stack in addWidget.
void AAdvancedPropertiesForm::_build_form()
{
    setObjectName(QStringLiteral("AdvancedPropertiesForm"));
    resize(335, 458);
    setWindowTitle(tr("Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_6"));
    grid->setContentsMargins(0, 0, 0, 0);
    _stacked = new QStackedWidget(this);
    _stacked->setObjectName(QStringLiteral("stackedWidget"));
    grid->addWidget(_stacked, 0, 0);

    auto* pageEmpty = new QWidget;
    pageEmpty->setObjectName(QStringLiteral("pageEmpty"));
    auto* emptyLayout = new QVBoxLayout(pageEmpty);
    emptyLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    emptyLayout->setContentsMargins(2, 2, 2, 2);
    auto* label = new QLabel(tr("No selected objects"), pageEmpty);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    emptyLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    emptyLayout->addWidget(label);
    emptyLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    _stacked->addWidget(pageEmpty);

    auto* pageTemplate = new QWidget;
    pageTemplate->setObjectName(QStringLiteral("pageTemplate"));
    auto* templateLayout = new QVBoxLayout(pageTemplate);
    templateLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    templateLayout->setContentsMargins(2, 2, 2, 2);
    auto* edges = new QGroupBox(tr("Cross Edges"), pageTemplate);
    edges->setObjectName(QStringLiteral("groupBox_4"));
    auto* edgesLayout = new QHBoxLayout(edges);
    _cross_edges_enbl = checkBox(edges, "crossEdgesEnbl", tr("Enabled"));
    _is_local = checkBox(edges, "isLocal", tr("Local"));
    edgesLayout->addWidget(_cross_edges_enbl);
    edgesLayout->addWidget(_is_local);
    templateLayout->addWidget(edges);
    auto* crossed = new QGroupBox(tr("Crossed Ziduviv"), pageTemplate);
    crossed->setObjectName(QStringLiteral("groupBox_2"));
    crossed->setMinimumHeight(100);
    auto* crossedLayout = new QFormLayout(crossed);
    _crossed_strokes_enbl = checkBox(crossed, "crossedStrokesEnbl", tr("Enabled"));
    crossedLayout->addRow(_crossed_strokes_enbl);
    _crossed_direction = new QComboBox(crossed);
    _crossed_direction->setObjectName(QStringLiteral("crossedDirecrion"));
    // The item index is the number stored in crossed_dir, so reordering these items would change
    // the meaning of saved templates.
    _crossed_direction->addItems({tr("Auto"), tr("Horizontal"), tr("CW"), tr("CCW")});
    crossedLayout->addRow(tr("Direction:"), _crossed_direction);
    _length_black = percentBox(crossed, "lengthBlack", 40);
    crossedLayout->addRow(tr("Length black:"), _length_black);
    _length_white = percentBox(crossed, "lengthWhite", 20);
    crossedLayout->addRow(tr("Length white:"), _length_white);
    templateLayout->addWidget(crossed);
    auto* wrinkles = new QGroupBox(tr("Wrinkles"), pageTemplate);
    wrinkles->setObjectName(QStringLiteral("groupBox_3"));
    auto* wrinklesLayout = new QHBoxLayout(wrinkles);
    _wrinkles_enbl = checkBox(wrinkles, "wrinklesEnbl", tr("Enabled"));
    wrinklesLayout->addWidget(_wrinkles_enbl);
    templateLayout->addWidget(wrinkles);
    auto* vectorMask = new QGroupBox(tr("Vector mask"), pageTemplate);
    vectorMask->setObjectName(QStringLiteral("groupBox_6"));
    auto* vectorMaskLayout = new QHBoxLayout(vectorMask);
    _strokes_mask = checkBox(vectorMask, "strokesMask", tr("Ziduviv mask"));
    vectorMaskLayout->addWidget(_strokes_mask);
    templateLayout->addWidget(vectorMask);
    _stacked->addWidget(pageTemplate);

    auto* pageForm = new QWidget;
    pageForm->setObjectName(QStringLiteral("pageForm"));
    auto* formLayout = new QVBoxLayout(pageForm);
    formLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    auto* records = new QGroupBox(tr("Wrinkles"), pageForm);
    records->setObjectName(QStringLiteral("groupBox"));
    auto* recordsLayout = new QGridLayout(records);
    recordsLayout->setObjectName(QStringLiteral("gridLayout_4"));
    recordsLayout->setVerticalSpacing(2);
    recordsLayout->addWidget(new QLabel(tr("Shift:"), records), 0, 0);
    recordsLayout->addWidget(new QLabel(tr("Indent"), records), 1, 0);
    const char* sides[2] = {"A", "B"};
    for (int side = 0; side < 2; ++side) {
        _wrinkle_shift[side] =
            millimetreBox(records, QStringLiteral("wrinkleShift%1").arg(QLatin1String(sides[side])), true);
        _wrinkle_smooth[side] =
            millimetreBox(records, QStringLiteral("wrinkleSmooth%1").arg(QLatin1String(sides[side])), false);
        recordsLayout->addWidget(_wrinkle_shift[side], 0, side + 1);
        recordsLayout->addWidget(_wrinkle_smooth[side], 1, side + 1);
    }
    formLayout->addWidget(records);
    auto* depth = new QGroupBox(tr("3D"), pageForm);
    depth->setObjectName(QStringLiteral("groupBox_5"));
    auto* depthLayout = new QFormLayout(depth);
    _mode = new QSlider(Qt::Horizontal, depth);
    _mode->setObjectName(QStringLiteral("mode"));
    _mode->setRange(0, 5);
    _mode->setMaximumWidth(80);
    _mode->setToolTip(tr("Z Order"));
    depthLayout->addRow(tr("Z order:"), _mode);
    _quality = new QComboBox(depth);
    _quality->setObjectName(QStringLiteral("quality"));
    _quality->addItems({tr("Normal"), tr("Medium"), tr("High"), tr("Highest")});
    depthLayout->addRow(tr("Density:"), _quality);
    _enabled_3d = checkBox(depth, "checkBox", tr("Enabled"));
    depthLayout->addRow(_enabled_3d);
    formLayout->addWidget(depth);
    auto* formMask = new QGroupBox(tr("Vector mask"), pageForm);
    formMask->setObjectName(QStringLiteral("groupBox_7"));
    auto* formMaskLayout = new QHBoxLayout(formMask);
    _form_mask = checkBox(formMask, "formMask", tr("Form mask"));
    formMaskLayout->addWidget(_form_mask);
    formLayout->addWidget(formMask);
    _stacked->addWidget(pageForm);
    // The template page stays in front until the first selection signal; with _current_object
    // still empty, edits made there write nothing.
    _stacked->setCurrentIndex(TemplatePage);
}

int AAdvancedPropertiesForm::currentPage() const
{
    return _stacked->currentIndex();
}

// Compares data pointers, not contents: several handles may name one curve, and a curve with equal
// values is still a different one. The owner must be a free mesh that lists the curve among its
// wrinkles; a null curve or a curve without an owner gives false.
bool AAdvancedPropertiesForm::isMeshWrinkle(const TGraphicsBase& curve)
{
    if (curve.isNull() || curve->owner().isNull())
        return false;
    FreeMeshData* mesh = meshData(curve->owner());
    if (!mesh)
        return false;
    for (const TGraphicsBase& wrinkle : mesh->wrinkles()) {
        if (wrinkle.data() == curve.data())
            return true;
    }
    return false;
}

void AAdvancedPropertiesForm::_selection_changed()
{
    // Dropped first, so that a curve of the former selection cannot be edited once it is no longer
    // active.
    _current_curve = TGraphicsBase();
    vGLWidget* view = vEnvironment::glWidget();
    if (!view) {
        _show_empty_page();
        return;
    }
    TGraphicsBase control;
    // The curve under the active curve control is taken only if it is a mesh wrinkle. This comes
    // before the page is shown because _update_form_controls reads _current_curve to fill and
    // enable its boxes.
    if (view->getControl(CurveControlType, control)) {
        const vCurve curve = vCurveControl(control).curve();
        if (isMeshWrinkle(curve))
            _current_curve = curve;
    }
    const QList<TGraphicsBase> selected = view->selection(false)->children();
    // With several objects selected the first alone decides the page; an object that is neither
    // template nor mesh gives the empty page.
    const TGraphicsBase first = selected.isEmpty() ? TGraphicsBase() : selected.first();
    if (templateData(first))
        _show_template_page(first);
    else if (meshData(first))
        _show_form_page(first);
    else
        _show_empty_page();
}

void AAdvancedPropertiesForm::_curve_selected(const TGraphicsBase& curve)
{
    // Any other curve leaves the page and the current objects as they are.
    if (!isMeshWrinkle(curve))
        return;
    _current_object = curve->owner();
    _current_curve = curve;
    _show_form_page(_current_object);
}

void AAdvancedPropertiesForm::_show_empty_page()
{
    _stacked->setCurrentIndex(EmptyPage);
}

// The widgets are filled before the page is brought forward, so values of the previous template do
// not appear.
void AAdvancedPropertiesForm::_show_template_page(const TGraphicsBase& object)
{
    _update_template_controls(TStrokesTemplate(object));
    _stacked->setCurrentIndex(TemplatePage);
}

void AAdvancedPropertiesForm::_show_form_page(const TGraphicsBase& object)
{
    _update_form_controls(TFreeMesh(object));
    _stacked->setCurrentIndex(FormPage);
}

// Fills the template page and takes a new baseline in the _shown_ members. While it runs,
// _updating is set and _current_object is empty; otherwise the signal of the direction box would
// write the lengths of the former template, still in their boxes, into the new one.
void AAdvancedPropertiesForm::_update_template_controls(const TStrokesTemplate& strokesTemplate)
{
    StrokesTemplateData* t = templateData(strokesTemplate);
    if (!t)
        return;
    _updating = true;
    _current_object = TGraphicsBase();
    const bool line = t->style == LineMode;
    _cross_edges_enbl->setChecked(t->is_edge);
    // Local is the inverse of edge_global, but edge_global counts in line mode only: with edges
    // on, another style always shows Local ticked, and with edges off it shows unticked and
    // disabled.
    _is_local->setChecked(t->is_edge && !(line && t->edge_global));
    _is_local->setEnabled(t->is_edge);
    const bool crossed = line && t->edged_strokes;
    _crossed_strokes_enbl->setChecked(crossed);
    _crossed_direction->setEnabled(crossed);
    _length_black->setEnabled(crossed);
    _length_white->setEnabled(crossed);
    // A direction read from a file may name no item: the nearest one shows.
    _crossed_direction->setCurrentIndex(
        std::min(std::max(int(t->crossed_dir), 0), _crossed_direction->count() - 1));
    _length_black->setValue(int(t->length_black));
    _length_white->setValue(int(t->length_white));
    _wrinkles_enbl->setChecked(t->wrinkles_enbl);
    // Read back from the widgets after clamping. A stored direction of 7 shows as item 3 and is
    // remembered as 3, so an accept that finds item 3 leaves the 7 alone.
    _shown_direction = _crossed_direction->currentIndex();
    _shown_black = _length_black->value();
    _shown_white = _length_white->value();
    _current_object = strokesTemplate;
    _updating = false;
    // This box reports through clicked, which setChecked does not emit, so it can be set after the
    // guard is lifted.
    _strokes_mask->setChecked(strokesTemplate->dynamicProperty("__strokes_mask").toBool());
}

// Callers make their changes and set their render marks before this, since it starts the render.
void AAdvancedPropertiesForm::_announce()
{
    emit vEnvironment::instance()->updateWorkspace();
    emit vEnvironment::instance()->startRender();
}

// Reads the whole page whichever widget changed and writes the fields that differ. written
// collects whether anything did, and only then is the document marked as changed; the source
// refresh and the redraw are requested in either case.
void AAdvancedPropertiesForm::_accept_templates_changes()
{
    StrokesTemplateData* t = templateData(_current_object);
    if (!t || _updating)
        return;
    // _update_template_controls empties _current_object while it works, so the template is held in
    // a handle of its own until the refresh at the end.
    const TGraphicsBase object = _current_object;
    const bool line = t->style == LineMode;
    bool written = false;
    if (t->is_edge != _cross_edges_enbl->isChecked()) {
        t->is_edge = _cross_edges_enbl->isChecked();
        t->setNeedRender(RenderAll);
        t->doChanged_s();
        written = true;
    }
    if (line) {
        const bool global = !_is_local->isChecked();
        if (t->edge_global != global) {
            t->edge_global = global;
            // Switching between local and global asks for needContinuity, where the edge, crossed
            // stroke, direction and length changes ask for RenderAll.
            t->needContinuity = true;
            t->doChanged_s();
            written = true;
        }
        const bool crossed = _crossed_strokes_enbl->isChecked();
        if (t->edged_strokes != crossed) {
            t->edged_strokes = crossed;
            t->setNeedRender(RenderAll);
            t->doChanged_s();
            written = true;
        }
    } else {
        // The old flags have to be looked at before they are cleared, or the reset would not count
        // as a change.
        written = written || t->edge_global || t->edged_strokes;
        t->edge_global = false;
        t->edged_strokes = false;
    }
    const int direction = _crossed_direction->currentIndex();
    // Two tests: the user must have moved away from the displayed item, and the choice must differ
    // from the stored one. An index of -1, no item, is never stored.
    if (direction >= 0 && direction != _shown_direction && t->crossed_dir != direction) {
        t->crossed_dir = direction;
        t->setNeedRender(RenderAll);
        t->doChanged_s();
        written = true;
    }
    const int black = _length_black->value();
    if (black != _shown_black && t->length_black != black) {
        t->length_black = black;
        t->setNeedRender(RenderAll);
        t->doChanged_s();
        written = true;
    }
    const int white = _length_white->value();
    if (white != _shown_white && t->length_white != white) {
        t->length_white = white;
        t->setNeedRender(RenderAll);
        t->doChanged_s();
        written = true;
    }
    // Compared before the assignment on the next line, which would make both sides equal.
    written = written || t->wrinkles_enbl != _wrinkles_enbl->isChecked();
    t->wrinkles_enbl = _wrinkles_enbl->isChecked();
    t->needSources = true;
    t->doChanged_s();
    if (written)
        emit vEnvironment::instance()->setHasChanges();
    // Brings the enabled states in line with the new flags, for example unlocking the direction
    // and lengths once crossed strokes are on, and renews the _shown_ values for the next
    // comparison.
    _update_template_controls(TStrokesTemplate(object));
    _announce();
}

// Works from _current_curve and not from its argument, so callers set that first. Without a curve
// the boxes are disabled and keep their last numbers.
void AAdvancedPropertiesForm::_update_form_controls(const TFreeMesh&)
{
    _updating = true;
    const bool curve = !_current_curve.isNull();
    for (int side = 0; side < 2; ++side) {
        _wrinkle_shift[side]->setEnabled(curve);
        _wrinkle_smooth[side]->setEnabled(curve);
        if (!curve)
            continue;
        const WrinkleRec record = recordOf(_current_curve, RecordIds[side]);
        _wrinkle_shift[side]->setValue(record.shift);
        _wrinkle_smooth[side]->setValue(record.smooth);
        // Taken from the box, not from the record, so both sides of the later comparison are
        // rounded alike and can be compared exactly: a stored 1.234 gives 1.23 here and 1.23 again
        // on accept, which counts as no edit.
        _shown_shift[side] = _wrinkle_shift[side]->value();
        _shown_smooth[side] = _wrinkle_smooth[side]->value();
    }
    _updating = false;
}

// Each side is compared and written on its own, so an edit on side A does not rewrite the record
// of side B.
void AAdvancedPropertiesForm::_accept_form_changes()
{
    if (!_current_curve.isNull()) {
        bool written = false;
        for (int side = 0; side < 2; ++side) {
            const double shift = _wrinkle_shift[side]->value();
            const double smooth = _wrinkle_smooth[side]->value();
            const bool newShift = shift != _shown_shift[side];
            const bool newSmooth = smooth != _shown_smooth[side];
            if (!newShift && !newSmooth)
                continue;
            // A value the box rounded on showing stays as stored.
            WrinkleRec record = recordOf(_current_curve, RecordIds[side]);
            // The record was read afresh and takes just the edited field, so the other one keeps
            // its full stored precision.
            if (newShift)
                record.shift = shift;
            if (newSmooth)
                record.smooth = smooth;
            // Tested on the record, not on the boxes: with the shift set to 0 and a stored smooth
            // of 0.004, displayed as 0.00, the record stays active. It turns inactive only when
            // both are exactly zero.
            record.active = record.shift != 0.0 || record.smooth != 0.0;
            QString text;
            record.writeData(text);
            _current_curve->setPropertyVariant(RecordIds[side], text);
            // The page is not refilled after an accept, so the baseline moves here. Otherwise a
            // value changed from 1 to 2 and back to 1 would look unedited, and the 2 would stay
            // stored.
            _shown_shift[side] = shift;
            _shown_smooth[side] = smooth;
            written = true;
        }
        if (written) {
            // The wrinkle is drawn as part of its mesh, so the render mark goes to the owner and
            // not to the curve.
            if (FreeMeshData* mesh = meshData(_current_curve->owner()))
                mesh->setNeedRender(RenderAll);
            emit vEnvironment::instance()->setHasChanges();
        }
    }
    _announce();
}

// The state passed in is not needed, as the accept method reads every box itself.
void AAdvancedPropertiesForm::_tmpl_check_box_changed(bool)
{
    _accept_templates_changes();
}

void AAdvancedPropertiesForm::_tmpl_int_value_changed(int)
{
    _accept_templates_changes();
}

void AAdvancedPropertiesForm::_tmpl_double_value_changed(double)
{
    _accept_templates_changes();
}

// Written directly rather than through _accept_templates_changes, because the mask is a dynamic
// property and not a field. The key must match the one _update_template_controls reads.
void AAdvancedPropertiesForm::on_strokesMask_clicked(bool checked)
{
    StrokesTemplateData* t = templateData(_current_object);
    if (!t)
        return;
    t->setDynamicProperty("__strokes_mask", checked);
    t->setNeedRender(RenderAll);
    emit vEnvironment::instance()->setHasChanges();
    _announce();
}

// Does for a mesh what on_strokesMask_clicked does for a template, under a key of its own. If
// _current_object is no mesh, nothing is written and no redraw is asked for.
void AAdvancedPropertiesForm::on_formMask_clicked(bool checked)
{
    FreeMeshData* mesh = meshData(_current_object);
    if (!mesh)
        return;
    mesh->setDynamicProperty("__form_mask", checked);
    mesh->setNeedRender(RenderAll);
    emit vEnvironment::instance()->setHasChanges();
    _announce();
}
