/*
 * Shows the parameters of one template as rows of editors and writes edits to the templates in
 * objects(), with undo. updateControls rebuilds the rows, asking _get_template_control for an
 * editor by property id. Number, check box and choice editors signal back to the changed slots,
 * which store an undo step first, then write the value, then refresh the rows if storing the step
 * had rebuilt them. _value_sources lists the editors of the current rows, so late signals of
 * replaced ones are dropped, and _generation tells a slot that a rebuild took place. The side
 * button converts the templates to another kind through TemplatesList.
 */
#include "legacy/TemplatesParamsWidget.h"

#include "geometry/LengthUnits.h"
#include "commands/commChangeTypeTemplates.h"
#include "commands/vProperties.h"
#include "legacy/BoolControl.h"
#include "legacy/ComboPropertyPerformer.h"
#include "legacy/DoubleSpinControl.h"
#include "legacy/EditorButton.h"
#include "legacy/HalftoneItemsList.h"
#include "legacy/PropertiesControlNotifier.h"
#include "legacy/TemplatesList.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "plugins/TCustomTemplate.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Template parameters carry this bit; the group ids do not.
constexpr uint ParameterBit = 0x1000000u;

// These ids all contain ParameterBit, without which updateControls would skip them. A new one also
// needs a case in _get_template_control, or it gets no row.
constexpr uint PropInterval = 0x11000001u;
constexpr uint PropAngle = 0x11000002u;
constexpr uint PropMiddle = 0x11000003u;
constexpr uint PropDispersion = 0x11000004u;
constexpr uint PropAmplitudeStart = 0x11000005u;
constexpr uint PropAmplitudeEnd = 0x11000006u;
constexpr uint PropPeriod = 0x11000007u;
constexpr uint PropPhase = 0x11000008u;
constexpr uint PropX = 0x11000009u;
constexpr uint PropY = 0x1100000au;
constexpr uint PropRadius = 0x1100000bu;
constexpr uint PropAuto = 0x1100000cu;
constexpr uint PropRandom = 0x1100000du;
constexpr uint PropDetailing = 0x1100000eu;
constexpr uint PropSmoothness = 0x1100000fu;
constexpr uint PropMinSize = 0x11000010u;
constexpr uint PropAveraging = 0x11000018u;
constexpr uint PropCellSize = 0x11000019u;
constexpr uint PropRotation = 0x1100001au;
constexpr uint PropParity = 0x1100001bu;
constexpr uint PropTypeRotation = 0x1100001cu;
constexpr uint PropTypeMorphing = 0x1100001du;
constexpr uint PropItems = 0x1100001eu;
constexpr uint PropDepth = 0x11000039u;
constexpr uint PropCellWidth = 0x11000051u;
constexpr uint PropCellHeight = 0x11000052u;
constexpr uint PropTypeConvolution = 0x11000053u;
constexpr uint PropTypeOutlines = 0x11000057u;
constexpr uint PropEditorWidget = 0x11000301u;

// The smallest value the rows show at their decimals: 3 for the interval,
// 2 for the cells. Nothing smaller is a line spacing or a cell.
constexpr double LeastInterval = 0.001;
constexpr double LeastCell = 0.01;
constexpr double GreatestCell = 10.0;
// No interval setting is taken beyond this many millimetres.
constexpr double GreatestInterval = 1000.0;
constexpr double PointsPerMillimetre = LengthUnits::ParameterPointsPerMillimetre;

const QString Millimetres = QStringLiteral("mm");
const QString Percent = QStringLiteral("%");
const QString Nodes = QStringLiteral("nodes");
// Built from its code point, so the sign does not depend on the encoding of the source.
const QString Degrees = QString(QChar(0x00b0));

// Null for an empty object, for a type that is no template, and for data of another class. The
// callers take null as nothing to read or write, so mixed selections pass through them.
StrokesTemplateData* templateOf(const TGraphicsBase& object)
{
    if (object.isNull() || !StrokesTemplateData::isTemplateType(object->objectType()))
        return nullptr;
    return dynamic_cast<StrokesTemplateData*>(object.data());
}

double storedNumber(const QSettings& settings, const QString& key, double fallback)
{
    bool ok = false;
    // A missing key or a text that is no number leaves ok false; a stored infinity or NaN converts
    // but is turned down by the finite test.
    const double value = settings.value(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

QFont arial(int points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    return font;
}

} // namespace

TemplatesParamsWidget::TemplatesParamsWidget(QWidget* parent) : QFrame(parent), PropertiesBasics(this)
{
    _build_form();
}

TemplatesParamsWidget::~TemplatesParamsWidget() = default;

void TemplatesParamsWidget::_build_form()
{
    setObjectName(QStringLiteral("TemplatesParamsWidget"));
    resize(414, 138);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(0, 0);
    setBaseSize(0, 150);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setWindowTitle(tr("Frame"));
    // The selector goes by the object name set above; a bare QFrame rule would also put the border
    // around the labels, which are frames too.
    setStyleSheet(QStringLiteral("QFrame#TemplatesParamsWidget { border: 1px solid lightgray; border-radius: 4px; }"));

    horizontalLayout_2 = new QHBoxLayout(this);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(6, 6, 6, 6);
    // This spacer and its twin after the form share the spare width, which keeps the rows centred.
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    formLayout = new QFormLayout();
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    formLayout->setRowWrapPolicy(QFormLayout::DontWrapRows);
    formLayout->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalLayout_2->addLayout(formLayout);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setStyleSheet(QString());
    verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    templateTypeButton = new QPushButton(widget);
    templateTypeButton->setObjectName(QStringLiteral("templateTypeButton"));
    templateTypeButton->setFixedSize(35, 35);
    templateTypeButton->setIconSize(QSize(35, 35));
    templateTypeButton->setText(QString());
    verticalLayout->addWidget(templateTypeButton);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout_2->addWidget(widget);

    // Finds on_templateTypeButton_clicked through the button's object name, so it must come after
    // the button is made and named.
    QMetaObject::connectSlotsByName(this);
}

// ------------------------------------------------------------------- rows

void TemplatesParamsWidget::updateControls(const TGraphicsBase& object)
{
    // An object that is no template still clears the panel: the button loses its icon and no rows
    // are added.
    StrokesTemplateData* t = templateOf(object);
    templateTypeButton->setIcon(t ? QIcon(t->templatePixmat()) : QIcon());
    _clear_rows();
    // _refresh_if_rebuilt passes _shown itself as the argument, so _clear_rows must leave _shown
    // alone or the rebuild would lose its object.
    _shown = object;
    // Counted up with each rebuild so that a slot can compare the number before and after storing
    // its undo step.
    ++_generation;
    int height = 0;
    const QList<unsigned int> ids = t ? t->getPropertiesList() : QList<unsigned int>();
    for (const unsigned int id : ids) {
        if (!(id & ParameterBit))
            continue;
        QWidget* row = _get_template_control(object, id, this);
        // A parameter without an editor here gets no label either.
        if (!row)
            continue;
        row->setMinimumWidth(80);
        QString text = vProperties::caption(id);
        if (!text.isEmpty())
            text += QStringLiteral(": ");
        auto* label = new QLabel(text, this);
        label->setFont(arial(9));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(80);
        formLayout->addRow(label, row);
        height += row->height() + 2;
    }
    // The same sum becomes minimum and maximum, fixing the height to the rows. Two choice boxes of
    // 22 pixels give 2 * (22 + 2) = 48, which is raised to 50.
    height = std::max(height, 50);
    setMinimumHeight(height);
    setMaximumHeight(height);
    updateGeometry();
}

void TemplatesParamsWidget::valuesChanged() {}

void TemplatesParamsWidget::_clear_rows()
{
    // The running edit ends with its rows. A new editor might be given the address of a deleted
    // one and would then pass for the source of the old edit.
    _edit_source = nullptr;
    _edit_command = nullptr;
    // The old editors live on until the event loop deletes them; once out of this set, whatever
    // they still signal is ignored by the changed slots.
    _value_sources.clear();
    while (formLayout->count() > 0) {
        QLayoutItem* item = formLayout->takeAt(0);
        if (QWidget* row = item->widget()) {
            // The rebuild may run inside a signal of this very row (an edit
            // whose history step refreshes the panel): it goes once that is over.
            row->hide();
            row->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting it leaves the widget alone, which
        // is why the widget is scheduled separately.
        delete item;
    }
}

// Maps a property id to its editor. The numbers passed for a number field are step, minimum,
// maximum and decimals, in that order. Null means no row: an unknown id, or an editor that does
// not suit the object.
QWidget* TemplatesParamsWidget::_get_template_control(const TGraphicsBase& object, uint prop_id, QWidget*)
{
    switch (prop_id) {
    case PropInterval: {
        double minimum = 0.0;
        double maximum = 0.0;
        intervalRange(minimum, maximum);
        return _create_double_control(prop_id, object, 0.1, minimum, maximum, 3, Millimetres);
    }
    case PropAngle: return _create_double_control(prop_id, object, 5, -180, 180, 0, Degrees);
    case PropMiddle: return _create_double_control(prop_id, object, 10, 0, 100, 0, Percent);
    case PropDispersion: return _create_double_control(prop_id, object, 0.1, 0, 10, 3, Millimetres);
    case PropAmplitudeStart:
    case PropAmplitudeEnd: return _create_double_control(prop_id, object, 1, -100, 100, 1, Millimetres);
    case PropPeriod: return _create_double_control(prop_id, object, 1, 0.5, 100, 1, QString());
    case PropPhase: return _create_double_control(prop_id, object, 5, -180, 180, 1, Degrees);
    case PropX:
    case PropY: return _create_double_control(prop_id, object, 10, -1000, 1000, 2, Millimetres);
    case PropRadius: return _create_double_control(prop_id, object, 5, 0, 1000, 0, Millimetres);
    case PropAuto:
    case PropRandom: return _create_bool_control(prop_id, object);
    case PropDetailing: return _create_double_control(prop_id, object, 10, 10, 100, 0, Percent);
    case PropSmoothness:
    case PropAveraging: return _create_double_control(prop_id, object, 1, 0, 100, 0, Nodes);
    case PropMinSize: return _create_double_control(prop_id, object, 1, 0, 100, 2, Millimetres);
    case PropCellSize:
    case PropCellWidth:
    case PropCellHeight:
        return _create_double_control(prop_id, object, 0.1, cellMinimum(object), GreatestCell, 2, Millimetres);
    case PropRotation: return _create_double_control(prop_id, object, 5, -360, 360, 0, Degrees);
    case PropParity: return _create_parity_pos(prop_id, object);
    case PropTypeRotation: return _create_type_rotation(prop_id, object);
    case PropTypeMorphing: return _create_type_morphing(prop_id, object);
    case PropItems: return _create_items_list(prop_id, object);
    case PropDepth: return _create_double_control(prop_id, object, 1, 3, 10, 0, QString());
    case PropTypeConvolution: return _create_type_convolution(prop_id, object);
    case PropTypeOutlines: return _create_type_outlines(prop_id, object);
    case PropEditorWidget: return _create_editor_widget_button(prop_id, object);
    default: return nullptr;
    }
}

void TemplatesParamsWidget::intervalRange(double& minimum, double& maximum)
{
    const QSettings settings(QStringLiteral("quillion_config"));
    // With nothing stored the lower end is 0.0, which is raised to 0.001.
    minimum = std::clamp(storedNumber(settings, QStringLiteral("intervalMin"), 0.0), LeastInterval, GreatestInterval);
    // Clamping from the minimum up keeps the range in order: a stored minimum of 5 with a maximum
    // of 2 gives 5 to 5. The minimum is already held at 1000 or less, as std::clamp needs its
    // bounds in order.
    maximum = std::clamp(storedNumber(settings, QStringLiteral("intervalMax"), 2.0), minimum, GreatestInterval);
}

double TemplatesParamsWidget::cellMinimum(const TGraphicsBase& object)
{
    const TGraphicsBase mesh = object.isNull() ? TGraphicsBase() : object->owner();
    // Only an owner of this one type raises the limit; a template without an owner, or with
    // another kind of owner, gets the plain least cell.
    if (mesh.isNull() || mesh->objectType() != 0x1004101u)
        return LeastCell;
    const QRectF r = mesh->transform().mapRect(mesh->boundingRect());
    // The limit grows with the area of the mesh in square millimetres, so larger meshes cannot be
    // given the finest cells. A mesh of 500 x 400 mm gives 200000 / 100000 = 2.0, and one below
    // 1000 square millimetres stays at 0.01.
    const double least = (r.width() / PointsPerMillimetre) * (r.height() / PointsPerMillimetre) / 100000.0;
    // A mesh large enough would raise the least cell past the greatest one.
    return std::isfinite(least) ? std::clamp(least, LeastCell, GreatestCell) : LeastCell;
}

QWidget* TemplatesParamsWidget::_create_double_control(uint prop_id, const TGraphicsBase& object, double step,
                                                       double minimum, double maximum, int decimals,
                                                       const QString& units)
{
    StrokesTemplateData* t = templateOf(object);
    const double value = t ? t->getPropertyDouble(prop_id, 0.0) : 0.0;
    vEnvironment::setPropertyDouble(prop_id, value);
    auto* control = new DoubleSpinControl(prop_id, value, step, minimum, maximum, decimals, units, this);
    // Without this entry the changed slot would drop the signals of the control.
    _value_sources.insert(control);
    // Connected after the control has received its starting value, so filling a row does not reach
    // the slot and store an undo step.
    connect(control, &DoubleSpinControl::valueChanged, this, &TemplatesParamsWidget::_double_property_changed);
    connect(control, &DoubleSpinControl::editingStarted, this, &TemplatesParamsWidget::_editing_started);
    connect(control, &DoubleSpinControl::editingFinished, this, &TemplatesParamsWidget::_editing_finished);
    return control;
}

QWidget* TemplatesParamsWidget::_create_bool_control(uint prop_id, const TGraphicsBase& object)
{
    StrokesTemplateData* t = templateOf(object);
    const bool value = t ? t->getPropertyBool(prop_id, false) : false;
    // The flag is kept in the environment as 0 or 1, the same form _bool_property_changed writes.
    vEnvironment::setPropertyUInt(prop_id, value ? 1u : 0u);
    auto* control = new BoolControl(prop_id, value, this);
    _value_sources.insert(control);
    connect(control, &BoolControl::valueChanged, this, &TemplatesParamsWidget::_bool_property_changed);
    connect(control, &BoolControl::editingStarted, this, &TemplatesParamsWidget::_editing_started);
    connect(control, &BoolControl::editingFinished, this, &TemplatesParamsWidget::_editing_finished);
    return control;
}

QWidget* TemplatesParamsWidget::_create_choice(uint prop_id, const TGraphicsBase& object, const QStringList& items)
{
    // Made without a parent; it gets one when updateControls adds the row to the form.
    auto* box = new QComboBox;
    box->setFont(arial(8));
    box->addItems(items);
    box->setFixedSize(80, 22);
    StrokesTemplateData* t = templateOf(object);
    // The stored number is the position in the list. Reordering the texts in a _create function,
    // or inserting one before the end, would change what saved numbers mean.
    box->setCurrentIndex(t ? t->getPropertyInt(prop_id, 0) : 0);
    return box;
}

namespace {

} // namespace

ComboPropertyPerformer* TemplatesParamsWidget::_perform_on(QWidget* box, uint prop_id, const TGraphicsBase& object)
{
    // The cast is unchecked, so the box must be a QComboBox, as those from _create_choice are.
    auto* performer = new ComboPropertyPerformer(static_cast<QComboBox*>(box), prop_id, object);
    // The performer, not the box, is the sender the int slot sees, so it is the one to register.
    _value_sources.insert(performer);
    connect(performer, &ComboPropertyPerformer::valueChanged, this, &TemplatesParamsWidget::_int_property_changed);
    connect(performer, &ComboPropertyPerformer::editingFinished, this, &TemplatesParamsWidget::_editing_finished);
    return performer;
}

QWidget* TemplatesParamsWidget::_create_parity_pos(uint prop_id, const TGraphicsBase& object)
{
    // Stored as 0 to 3 in this order.
    QWidget* box = _create_choice(prop_id, object, {tr("All"), tr("Odd"), tr("Even"), tr("Auto")});
    _perform_on(box, prop_id, object);
    return box;
}

QWidget* TemplatesParamsWidget::_create_type_rotation(uint prop_id, const TGraphicsBase& object)
{
    QWidget* box = _create_choice(prop_id, object, {tr("No"), tr("By step"), tr("By color")});
    _perform_on(box, prop_id, object);
    return box;
}

QWidget* TemplatesParamsWidget::_create_type_morphing(uint prop_id, const TGraphicsBase& object)
{
    QWidget* box = _create_choice(prop_id, object, {tr("Sharp"), tr("Smooth")});
    StrokesTemplateData* t = templateOf(object);
    // While the template does not report its items as alike, the box is locked on Sharp. This
    // changes only what is shown: the performer is attached afterwards, so the forced index does
    // not come through it as an edit, and the template keeps its stored number.
    if (!t || !t->getPropertyBool(ComboPropertyPerformer::ItemsAlikeProperty, false)) {
        static_cast<QComboBox*>(box)->setCurrentIndex(0);
        box->setEnabled(false);
    }
    ComboPropertyPerformer* performer = _perform_on(box, prop_id, object);
    connect(vEnvironment::instance(), &vEnvironment::halftoneItemsChanged, performer,
            &ComboPropertyPerformer::halftoneItemsChanged);
    return box;
}

QWidget* TemplatesParamsWidget::_create_items_list(uint, const TGraphicsBase& object)
{
    // The code is the one TemplatesList offers as Halftone; other templates get no item list even
    // if they name the property.
    if (object.isNull() || object->objectType() != 0x1001106u)
        return nullptr;
    // The list is not connected to the changed slots of this panel and so is not entered in
    // _value_sources.
    return new HalftoneItemsList(THalftoneStrokesTemplate(object));
}

QWidget* TemplatesParamsWidget::_create_type_convolution(uint prop_id, const TGraphicsBase& object)
{
    QWidget* box =
        _create_choice(prop_id, object, {tr("Hand"), tr("Blend"), tr("Norm"), tr("Quad"), tr("Hex"), tr("Circle")});
    box->setEnabled(true);
    _perform_on(box, prop_id, object);
    return box;
}

QWidget* TemplatesParamsWidget::_create_type_outlines(uint prop_id, const TGraphicsBase& object)
{
    QWidget* box = _create_choice(prop_id, object, {tr("Single"), tr("Trace")});
    box->setEnabled(true);
    _perform_on(box, prop_id, object);
    return box;
}

QWidget* TemplatesParamsWidget::_create_editor_widget_button(uint, const TGraphicsBase& object)
{
    // Checked before the object is wrapped as a custom template, so the button is not made for
    // something that is no template.
    if (!templateOf(object))
        return nullptr;
    auto* button = new EditorButton(QStringLiteral("Edit11"), TCustomTemplate(object));
    button->setMaximumHeight(28);
    return button;
}

// ------------------------------------------------------------------ edits

void TemplatesParamsWidget::_store_undo_for(QObject* source, uint prop_id)
{
    vGLWidget* view = vEnvironment::glWidget();
    QUndoStack* stack = view ? view->undoStack() : nullptr;
    // Changes from one editor share an undo step as long as that step is still the last one done.
    // A field stepped from 1.0 to 1.3 in three changes stores one step; the other two return here.
    // After an undo or a foreign command the top differs, and a new step is stored.
    if (stack && source && source == _edit_source && _edit_command) {
        const int top = stack->index() - 1;
        // The remembered command is only compared, not dereferenced, because the stack may have
        // deleted it since.
        if (top >= 0 && stack->command(top) == _edit_command)
            return;
    }
    storeUndo(tr("Edit %1").arg(vProperties::caption(prop_id)), UndoCode);
    // Set after storeUndo: a rebuild caused by the new step runs _clear_rows, which would wipe
    // both fields.
    _edit_source = source;
    _edit_command = nullptr;
    // The step just stored is now the top of the stack. Without a view there is no stack and the
    // field stays null, so the next change calls storeUndo again.
    if (stack && stack->index() > 0)
        _edit_command = stack->command(stack->index() - 1);
}

void TemplatesParamsWidget::_refresh_if_rebuilt(int generation)
{
    // A rebuild during the undo step read the values before the new one was written, so its rows
    // show the old value; building them again from _shown brings them up to date.
    if (generation != _generation)
        updateControls(_shown);
}

void TemplatesParamsWidget::_double_property_changed(uint prop_id, double value)
{
    if (!_value_sources.contains(sender()))
        return;
    // Has to be read before the undo step is stored, as that call may rebuild the rows.
    const int generation = _generation;
    // Comes before the loop so that the step is stored while the templates still hold their old
    // values.
    _store_undo_for(sender(), prop_id);
    // The value goes to the whole selection, not only to the template the rows were built from.
    for (const TGraphicsBase& object : objects()) {
        if (StrokesTemplateData* t = templateOf(object))
            t->setPropertyDouble(prop_id, value);
    }
    vEnvironment::setPropertyDouble(prop_id, value);
    _refresh_if_rebuilt(generation);
}

void TemplatesParamsWidget::_bool_property_changed(uint prop_id, bool value)
{
    if (!_value_sources.contains(sender()))
        return;
    // A click is a whole edit of its own.
    const int generation = _generation;
    _edit_source = nullptr;
    // A null source does not match a running edit, so a step is stored for each click.
    _store_undo_for(nullptr, prop_id);
    for (const TGraphicsBase& object : objects()) {
        if (StrokesTemplateData* t = templateOf(object))
            t->setPropertyBool(prop_id, value);
    }
    vEnvironment::setPropertyUInt(prop_id, value ? 1u : 0u);
    _refresh_if_rebuilt(generation);
}

void TemplatesParamsWidget::_int_property_changed(uint prop_id, int value)
{
    if (!_value_sources.contains(sender()))
        return;
    const int generation = _generation;
    // Picking from a list counts as a complete edit too, and it also ends a run begun in a number
    // field.
    _edit_source = nullptr;
    _store_undo_for(nullptr, prop_id);
    for (const TGraphicsBase& object : objects()) {
        if (StrokesTemplateData* t = templateOf(object))
            t->setPropertyInt(prop_id, value);
    }
    _refresh_if_rebuilt(generation);
}

void TemplatesParamsWidget::_editing_started(QWidget* control)
{
    emit notifier()->editingStarted(control);
}

void TemplatesParamsWidget::_editing_finished(uint, QWidget* control)
{
    // Ends the run, so the next change in the same field starts a new undo step. The end of some
    // other editor leaves a running edit as it is.
    if (_edit_source == sender())
        _edit_source = nullptr;
    emit notifier()->editingFinished(control);
}

// ------------------------------------------------------------ kind change

void TemplatesParamsWidget::on_templateTypeButton_clicked()
{
    // The popup's corner is asked for at the top left of the button; popupGeometry may shift it to
    // stay on the screen.
    TemplatesList* list = TemplatesList::showPopup(templateTypeButton->mapToGlobal(QPoint(0, 0)));
    if (!list)
        return;
    connect(list, &TemplatesList::templateSelected, this, &TemplatesParamsWidget::_template_selected);
    // Keeps the window around the list, which is the object that closes and deletes itself.
    _templates_popup = list->window();
}

void TemplatesParamsWidget::_template_selected(uint type)
{
    vGLWidget* view = vEnvironment::glWidget();
    // Without a view there is no history to take the change back from.
    if (!view)
        return;
    auto* command = new commChangeTypeTemplates(tr("change templates"), objects(), type, view);
    // The same kind, or one the factory cannot make: there is nothing to convert.
    if (command->changesNothing()) {
        // The command was not handed to the view, so it has to be deleted here.
        delete command;
        return;
    }
    view->execute(command, false);
    // The panels rebuild on these, this one among them: nothing of it is
    // touched afterwards.
    emit vEnvironment::instance()->modelChanged();
    // Goes through the shared environment again and uses no member of this panel, which the signal
    // before may have rebuilt.
    emit vEnvironment::instance()->selectionChanged();
}
