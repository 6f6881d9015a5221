/*
 * Shows the settings of a hidden layer in three tool box pages and carries them in two directions.
 * In the wizard there is no view, and fillData() copies the boxes into a project record. After
 * init() has given a view, _selection_changed() loads the boxes from the layer that
 * _get_selected_object() finds, and a finished edit goes through _update_values(), which writes
 * back the fields that differ and then asks for a redraw. The comparison uses the value as the box
 * would show it, so loading a layer and leaving a box does not alter the layer.
 */
#include "legacy/HiddenParamsForm.h"

#include "geometry/LengthUnits.h"
#include "legacy/ZevuroDiziziProjectData.h"
#include "model/vEnvironment.h"
#include "rendering/vHiddenLayer.h"
#include "view/vGLWidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An object must report this type before it is wrapped in a vHiddenLayer; _get_selected_object()
// makes the test for both loading and writing.
const unsigned int HiddenLayerType = 0x1000187u;
// The interval is shown in millimetres and kept in points.
const double PointsPerMm = LengthUnits::ParameterPointsPerMillimetre;

// The numbers run low, high, step, decimals, start value. Decimals and range are set before the
// value because setValue() rounds and clamps to whatever is in force when it is called. The name
// has to match the on_..._editingFinished() slot of the box.
QDoubleSpinBox* doubleBox(QWidget* parent, const char* name, double low, double high, double step, int decimals,
                          double value, const QString& suffix)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(80);
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

// The range comes before the value here too: a new QSpinBox runs from 0 to 99, so the threshold's
// start value of 128 would be cut to 99 if it were set first.
QSpinBox* intBox(QWidget* parent, const char* name, int low, int high, int step, int value, const QString& suffix)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Giving the parent to the constructor also installs the layout on it, so the parent must not have
// a layout yet.
QFormLayout* formLayout(QWidget* parent, const char* name)
{
    auto* form = new QFormLayout(parent);
    form->setObjectName(QLatin1String(name));
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(6);
    form->setContentsMargins(6, 6, 6, 6);
    return form;
}

// What the box would show for the value: clamped to its range and rounded to
// its decimals. A layer value that shows as the box's value is left alone
// when the layer is written, so that an edit elsewhere does not round it.
double shown(const QDoubleSpinBox* box, double value)
{
    // A NaN would make the comparison in differs() false whatever the box holds, and the layer
    // would look unchanged for good. With the minimum returned instead, a box standing above its
    // minimum counts as different and its value gets written.
    if (!std::isfinite(value))
        return box->minimum();
    // With three decimals the scale is 1000: 0.70556 becomes 705.56, rounds to 706 and gives
    // 0.706. Clamping comes last, so 12.5 in a box that ends at 10 gives 10.
    const double scale = std::pow(10.0, box->decimals());
    return qBound(box->minimum(), std::round(value * scale) / scale, box->maximum());
}

// The tolerance is a quarter of the last decimal, above floating-point noise and below the
// smallest possible edit. With three decimals it is 0.00025: a box at 0.706 matches a layer value
// of 0.70556, while a box at 0.707 is 0.001 away and differs.
bool differs(const QDoubleSpinBox* box, double layerValue)
{
    return std::abs(box->value() - shown(box, layerValue)) > 0.25 * std::pow(10.0, -box->decimals());
}

// Whole numbers need clamping but no rounding. A layer value of 120 matches a box that ends at 99
// and shows 99, so the layer keeps its 120 until the user picks another number.
bool differs(const QSpinBox* box, int layerValue)
{
    return box->value() != qBound(box->minimum(), layerValue, box->maximum());
}

} // namespace

// Builds the pages with their start values, then connects the signals. The view stays null until
// init(), and until then both the selection slot and the edit slots find no layer and do nothing
// to one.
HiddenParamsForm::HiddenParamsForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HiddenParamsForm"));
    setWindowTitle(tr("Form"));
    resize(301, 380);

    auto* root = new QVBoxLayout(this);
    root->setObjectName(QStringLiteral("verticalLayout"));
    root->setSpacing(0);
    root->setContentsMargins(0, 0, 0, 0);
    _tool_box = new QToolBox(this);
    _tool_box->setObjectName(QStringLiteral("toolBox"));
    root->addWidget(_tool_box);

    // Secret grid.
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* secret = new QWidget(page);
    secret->setObjectName(QStringLiteral("widget"));
    pageLayout->addWidget(secret);
    QFormLayout* form = formLayout(secret, "formLayout");
    const QString mm = QStringLiteral("mm");
    const QString degrees = QStringLiteral("°");
    const QString px = QStringLiteral("px");
    _interval = doubleBox(secret, "intervalEdit", 0.001, 10, 0.1, 3, 1, mm);
    _angle = doubleBox(secret, "angleEdit", -180, 180, 10, 2, 90, degrees);
    _thickness = doubleBox(secret, "thicknessEdit", 0.001, 99.99, 0.1, 3, 1, mm);
    _smooth_thickness = intBox(secret, "smoothThicknessEdit", 1, 99, 1, 5, px);
    _smooth_thickness->setMinimumWidth(80);
    _convex = doubleBox(secret, "convexEdit", 0.001, 99.99, 0.01, 3, 0.1, mm);
    _smoothness = intBox(secret, "smoothnessEdit", 0, 99, 1, 10, px);
    _blur = intBox(secret, "blurEdit", 0, 99, 1, 0, px);
    form->setWidget(0, QFormLayout::LabelRole, label(secret, "label", tr("Interval:")));
    form->setWidget(0, QFormLayout::FieldRole, _interval);
    form->setWidget(1, QFormLayout::LabelRole, label(secret, "label_5", tr("Angle:")));
    form->setWidget(1, QFormLayout::FieldRole, _angle);
    form->setWidget(2, QFormLayout::LabelRole, label(secret, "label_2", tr("Thickness:")));
    form->setWidget(2, QFormLayout::FieldRole, _thickness);
    form->setWidget(3, QFormLayout::LabelRole, label(secret, "label_12", tr("Blunt peaks:")));
    form->setWidget(3, QFormLayout::FieldRole, _smooth_thickness);
    form->setWidget(4, QFormLayout::LabelRole, label(secret, "label_3", tr("Convex:")));
    form->setWidget(4, QFormLayout::FieldRole, _convex);
    form->setWidget(6, QFormLayout::LabelRole, label(secret, "label_4", tr("Smoothness:")));
    form->setWidget(6, QFormLayout::FieldRole, _smoothness);
    form->setWidget(7, QFormLayout::LabelRole, label(secret, "label_7", tr("Blur:")));
    form->setWidget(7, QFormLayout::FieldRole, _blur);
    form->setItem(8, QFormLayout::FieldRole, new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The page was created without a parent; addItem() puts it inside the tool box, which then
    // owns it.
    _tool_box->addItem(page, tr("Secret Grid"));

    // External grid.
    auto* page2 = new QWidget();
    page2->setObjectName(QStringLiteral("page_2"));
    QFormLayout* extForm = formLayout(page2, "formLayout_3");
    _ext_on = new QCheckBox(tr("On"), page2);
    _ext_on->setObjectName(QStringLiteral("extSwitchedOn"));
    _ext_angle = doubleBox(page2, "extAngleEdit", -180, 180, 10, 2, 45, degrees);
    _ext_thickness = doubleBox(page2, "extThicknessEdit", 0.001, 10, 0.1, 3, 1, QString());
    _ext_threshold = intBox(page2, "extTreshold", 0, 255, 10, 128, QString());
    _ext_trembling = doubleBox(page2, "extTremblingEdit", 0, 99.99, 0.1, 2, 0, QString());
    extForm->setWidget(0, QFormLayout::FieldRole, _ext_on);
    extForm->setWidget(1, QFormLayout::LabelRole, label(page2, "label_9", tr("Angle:")));
    extForm->setWidget(1, QFormLayout::FieldRole, _ext_angle);
    extForm->setWidget(2, QFormLayout::LabelRole, label(page2, "label_10", tr("Thickness:")));
    extForm->setWidget(2, QFormLayout::FieldRole, _ext_thickness);
    extForm->setWidget(3, QFormLayout::LabelRole, label(page2, "label_11", tr("Threshold:")));
    extForm->setWidget(3, QFormLayout::FieldRole, _ext_threshold);
    extForm->setWidget(4, QFormLayout::LabelRole, label(page2, "label_8", tr("Trembling:")));
    extForm->setWidget(4, QFormLayout::FieldRole, _ext_trembling);
    _tool_box->addItem(page2, tr("External Grid"));

    // Validation grid.
    auto* page3 = new QWidget();
    page3->setObjectName(QStringLiteral("page_3"));
    auto* page3Layout = new QVBoxLayout(page3);
    page3Layout->setObjectName(QStringLiteral("verticalLayout_3"));
    page3Layout->setContentsMargins(0, 0, 0, 0);
    auto* validation = new QWidget(page3);
    validation->setObjectName(QStringLiteral("widget_2"));
    page3Layout->addWidget(validation);
    QFormLayout* validationForm = formLayout(validation, "formLayout_2");
    // Replaces the policy set by formLayout(), so the field on this page may widen with the panel
    // while those on the other pages keep their size hint.
    validationForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    _validation_thickness = doubleBox(validation, "thicknessValidationEdit", 0.001, 99.99, 0.1, 3, 0.5, mm);
    validationForm->setWidget(0, QFormLayout::LabelRole, label(validation, "label_6", tr("Thickness:")));
    validationForm->setWidget(0, QFormLayout::FieldRole, _validation_thickness);
    _tool_box->addItem(page3, tr("Validation Grid"));

    _tool_box->setCurrentIndex(0);
    // The pages have to be in the tool box by now: the search by name covers descendants of this
    // form, and a page still without a parent would leave its boxes unconnected.
    QMetaObject::connectSlotsByName(this);
    connect(vEnvironment::instance(), &vEnvironment::selectionChanged, this, &HiddenParamsForm::_selection_changed);
}

HiddenParamsForm::~HiddenParamsForm() = default;

// Sets the boxes that have a default in the environment's record. Smoothness and the external grid
// are not touched and keep what they held, at first the constructor's values. The view is held by
// a QPointer, which turns null if the view is destroyed.
void HiddenParamsForm::init(vGLWidget* view)
{
    _view = view;
    _tool_box->setCurrentIndex(0);
    const ZevuroDiziziProjectData& d = vEnvironment::instance()->_hidden_image_defaults;
    _interval->setValue(d.interval / PointsPerMm);
    _angle->setValue(d.angle);
    _thickness->setValue(d.secretThickness);
    _convex->setValue(d.convexity);
    _validation_thickness->setValue(d.validationThickness);
    // The environment keeps its blunt-peaks default (10) as the smoothness of
    // its record.
    _smooth_thickness->setValue(d.smoothness);
    _blur->setValue(d.blur);
}

// Fills the grid fields and leaves the record's hiddenImage to the caller. The external grid's
// values are stored even when its check box is off.
void HiddenParamsForm::fillData(ZevuroDiziziProjectData* data) const
{
    if (!data)
        return;
    // The reverse of the division in init() and _selection_changed(). The other fields go into the
    // record as the boxes show them.
    data->interval = _interval->value() * PointsPerMm;
    data->secretThickness = _thickness->value();
    data->angle = _angle->value();
    data->convexity = _convex->value();
    data->externalTrembling = _ext_trembling->value();
    data->smoothness = _smoothness->value();
    data->blur = _blur->value();
    // Blunt peaks have a field of their own here, unlike in the defaults read by init(), where
    // they sit in smoothness.
    data->thicknessSmoothing = _smooth_thickness->value();
    data->externalOn = _ext_on->isChecked();
    data->externalAngle = _ext_angle->value();
    data->externalThickness = _ext_thickness->value();
    data->externalThreshold = _ext_threshold->value();
    data->validationThickness = _validation_thickness->value();
}

// Looks at the first selected object, then falls back to the model's first child, so the panel
// still serves a hidden layer in that place when nothing, or something else, is selected. On
// false, out is left as it was.
bool HiddenParamsForm::_get_selected_object(TGraphicsBase& out) const
{
    if (!_view)
        return false;
    const TGraphicsGroup selection = _view->selection(false);
    if (!selection.isNull() && !selection->children().isEmpty()) {
        const TGraphicsBase first = selection->children().first();
        if (!first.isNull() && first->objectType() == HiddenLayerType) {
            out = first;
            return true;
        }
    }
    const TGraphicsBase model = _view->model();
    // The count is tested before childAt(0), so an empty model ends the search without asking for
    // a child.
    if (model.isNull() || model->getChildsCount() <= 0)
        return false;
    const TGraphicsBase first = model->childAt(0);
    if (first.isNull() || first->objectType() != HiddenLayerType)
        return false;
    out = first;
    return true;
}

// Loads the boxes from the layer. When there is none they keep their last values. Setting a value
// from code does not emit editingFinished(), so loading does not run _update_values() halfway
// through with some boxes still showing the previous layer.
void HiddenParamsForm::_selection_changed()
{
    TGraphicsBase object;
    if (!_get_selected_object(object))
        return;
    const vHiddenLayer layer(object);
    // Every field the layer has, smoothness and blur too: a later edit writes
    // back only what differs from what was loaded.
    _interval->setValue(layer.interval() / PointsPerMm);
    _angle->setValue(layer.angle());
    _thickness->setValue(layer.thickness());
    _convex->setValue(layer.convex());
    _validation_thickness->setValue(layer.validationThickness());
    _smooth_thickness->setValue(layer.thicknessSmooth());
    _smoothness->setValue(layer.smoothness());
    _blur->setValue(layer.blur());
    // setChecked() does not emit clicked(), so the slot of the check box stays quiet here and the
    // dependent boxes have to be enabled by the call at the end.
    _ext_on->setChecked(layer.extIsSwitchedOn());
    _ext_angle->setValue(layer.extAngle());
    _ext_thickness->setValue(layer.extThickness());
    _ext_threshold->setValue(layer.extThreshold());
    _ext_trembling->setValue(layer.extTrembling());
    _set_enbl_ext_controls(layer.extIsSwitchedOn());
}

// Serves all the edit slots: whichever box was edited, each field is compared with the layer and
// written if it differs. A new field needs a block here as well as a line in _selection_changed();
// otherwise its box would still hold another layer's value and be written into this one.
void HiddenParamsForm::_update_values()
{
    TGraphicsBase object;
    if (!_get_selected_object(object))
        return;
    const vHiddenLayer layer(object);
    // A value the box shows unchanged is not written: the millimetre box
    // holds three decimals, and writing its value back would move an
    // interval of 2 points to 2.00081.
    bool changed = false;
    // Compared in millimetres, the unit the box rounds in, and converted to points just for the
    // write.
    if (differs(_interval, layer.interval() / PointsPerMm)) {
        layer.setInterval(_interval->value() * PointsPerMm);
        changed = true;
    }
    if (differs(_angle, layer.angle())) {
        layer.setAngle(_angle->value());
        changed = true;
    }
    if (differs(_thickness, layer.thickness())) {
        layer.setThickness(_thickness->value());
        changed = true;
    }
    if (differs(_smooth_thickness, layer.thicknessSmooth())) {
        layer.setThicknessSmooth(_smooth_thickness->value());
        changed = true;
    }
    if (differs(_convex, layer.convex())) {
        layer.setConvex(_convex->value());
        changed = true;
    }
    if (differs(_validation_thickness, layer.validationThickness())) {
        layer.setValidationThickness(_validation_thickness->value());
        changed = true;
    }
    if (differs(_smoothness, layer.smoothness())) {
        layer.setSmoothness(_smoothness->value());
        changed = true;
    }
    if (differs(_blur, layer.blur())) {
        layer.setBlur(_blur->value());
        changed = true;
    }
    // A check box has no rounding or range, so the two states are compared directly.
    if (_ext_on->isChecked() != layer.extIsSwitchedOn()) {
        layer.setExtSwitchedOn(_ext_on->isChecked());
        changed = true;
    }
    if (differs(_ext_angle, layer.extAngle())) {
        layer.setExtAngle(_ext_angle->value());
        changed = true;
    }
    if (differs(_ext_thickness, layer.extThickness())) {
        layer.setExtThickness(_ext_thickness->value());
        changed = true;
    }
    if (differs(_ext_threshold, layer.extThreshold())) {
        layer.setExtThreshold(_ext_threshold->value());
        changed = true;
    }
    if (differs(_ext_trembling, layer.extTrembling())) {
        layer.setExtTrembling(_ext_trembling->value());
        changed = true;
    }
    // editingFinished() also comes when a box merely loses focus. Leaving here keeps tabbing
    // through the panel from starting a render each time.
    if (!changed)
        return;
    if (_view)
        _view->updateModel();
    // Sent once, after all the fields are written and the view's model is updated, so an edit that
    // changes several fields asks for one render.
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->startRender();
}

// Greys out the boxes without changing their values, which are still compared and written while
// disabled. The check box itself is left out, so the grid can be switched on again.
void HiddenParamsForm::_set_enbl_ext_controls(bool enabled)
{
    _ext_angle->setEnabled(enabled);
    _ext_thickness->setEnabled(enabled);
    _ext_threshold->setEnabled(enabled);
    _ext_trembling->setEnabled(enabled);
}

// These slots are connected by name alone: the middle part must equal the object name given in the
// constructor. The signal comes on Enter or loss of focus, not at each keystroke.
void HiddenParamsForm::on_intervalEdit_editingFinished() { _update_values(); }
void HiddenParamsForm::on_angleEdit_editingFinished() { _update_values(); }
void HiddenParamsForm::on_thicknessEdit_editingFinished() { _update_values(); }
void HiddenParamsForm::on_convexEdit_editingFinished() { _update_values(); }
void HiddenParamsForm::on_thicknessValidationEdit_editingFinished() { _update_values(); }
void HiddenParamsForm::on_smoothnessEdit_editingFinished() { _update_values(); }
void HiddenParamsForm::on_blurEdit_editingFinished() { _update_values(); }
void HiddenParamsForm::on_smoothThicknessEdit_editingFinished() { _update_values(); }
void HiddenParamsForm::on_extAngleEdit_editingFinished() { _update_values(); }
void HiddenParamsForm::on_extThicknessEdit_editingFinished() { _update_values(); }
// The object name is spelled the same way in the constructor; changing the spelling in one place
// would cut the connection.
void HiddenParamsForm::on_extTreshold_editingFinished() { _update_values(); }
void HiddenParamsForm::on_extTremblingEdit_editingFinished() { _update_values(); }

// clicked() comes from the user, not from setChecked(), and the box already has its new state when
// it arrives, so _update_values() can read it. The dependent boxes follow the switch even when no
// layer was found.
void HiddenParamsForm::on_extSwitchedOn_clicked(bool checked)
{
    _update_values();
    _set_enbl_ext_controls(checked);
}
