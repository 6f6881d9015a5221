/*
 * Shows the pencil's smoothing and colour and passes edits on to it. init stores the view and
 * fills the controls; from then on each edit looks the pencil up again through _pencil, and is
 * dropped while another tool is current. Setting a control from code can fire the same signals as
 * a user's edit, so _showing is raised around such calls to keep the slots quiet. A selected
 * template is a second source of smoothing, which _template_selected sends to the pencil itself.
 */
#include "legacy/PenToolWidget.h"

#include "dialogs/QtColorPicker.h"
#include "model/FontSubstitutions.h"
#include "model/vEnvironment.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "tools/PencilToolData.h"
#include "view/vGLWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

const unsigned int FreeCurveTemplateType = 0x100110au;

} // namespace

PenToolWidget::PenToolWidget(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PenToolWidget"));
    resize(180, 30);
    setMaximumWidth(180);
    setWindowTitle(tr("Form"));

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    _label = new QLabel(tr("SMOOTHING:"), this);
    _label->setObjectName(QStringLiteral("label_2"));
    _label->setTextFormat(Qt::PlainText);
    _label->setFont(FontSubstitutions::font(QStringLiteral("Proxima Nova"), 9));
    layout->addWidget(_label);

    _averange = new QSpinBox(this);
    _averange->setObjectName(QStringLiteral("averange"));
    _averange->setRange(0, 100);
    _averange->setFont(FontSubstitutions::font(QStringLiteral("Proxima Nova"), 10));
    layout->addWidget(_averange);

    _color_picker = new QtColorPicker(this, 16, true);
    _color_picker->setObjectName(QStringLiteral("colorPicker"));
    _color_picker->setText(QStringLiteral("..."));
    _color_picker->setMinimumHeight(26);
    _color_picker->setMaximumSize(20, 20);
    _color_picker->setIconSize(QSize(20, 20));
    layout->addWidget(_color_picker);

    // Connects on_averange_valueChanged through the object name "averange", so the name must be
    // set earlier and the spelling must match in both places.
    QMetaObject::connectSlotsByName(this);

    _color_picker->setPhotoshopColors();
    connect(_color_picker, &QtColorPicker::colorChanged, this, &PenToolWidget::_color_picker_changed);
    connect(vEnvironment::instance(), &vEnvironment::templateSelected, this, &PenToolWidget::_template_selected);
}

PenToolWidget::~PenToolWidget() = default;

// Looked up for each use and not stored, because the view can change its tool between two events.
// The cast must agree with the reported kind, or the result is null.
PencilToolData* PenToolWidget::_pencil() const
{
    if (!_view)
        return nullptr;
    const vAbstractTool tool = _view->tool();
    if (tool.isNull() || tool->objectType() != AbstractToolData::PencilTool)
        return nullptr;
    return dynamic_cast<PencilToolData*>(tool.tool());
}

// The view is kept even when its tool is not the pencil, so later edits can still reach one. Tool
// changes are not followed: the controls show another pencil's values only after init is called
// again.
void PenToolWidget::init(vGLWidget* view)
{
    _view = view;
    PencilToolData* pencil = _pencil();
    if (!pencil)
        return;
    // Showing the pencil's settings gives it nothing back: a level beyond
    // the box's range stays the pencil's own.
    _showing = true;
    _color_picker->setCurrentColor(pencil->color());
    _averange->setValue(pencil->averaging());
    _showing = false;
}

void PenToolWidget::_color_picker_changed(const QColor& color)
{
    if (_showing)
        return;
    if (PencilToolData* pencil = _pencil())
        pencil->setColor(color);
}

void PenToolWidget::on_averange_valueChanged(int value)
{
    if (_showing)
        return;
    if (PencilToolData* pencil = _pencil())
        pencil->setAveranging(value);
}

void PenToolWidget::_template_selected(const TGraphicsBase& object)
{
    if (!_view || object.isNull() || object->objectType() != FreeCurveTemplateType ||
        !dynamic_cast<FreeStrokesTemplateData*>(object.data()))
        return;
    const double width = TFreeStrokesTemplate(object).averanging();
    // A level that is not finite changes nothing; converting a NaN to int would be undefined.
    if (!std::isfinite(width))
        return;
    // Clamped as a double, before the cast, so a huge level cannot overflow int. With the range 0
    // to 100, 37.9 gives 37, 250.7 gives 100 and -3.2 gives 0.
    const double level = std::min(std::max(std::trunc(width), double(_averange->minimum())),
                                  double(_averange->maximum()));
    _showing = true;
    _averange->setValue(int(level));
    _showing = false;
    // The current pencil draws on with the template's smoothing, also when
    // the box already showed it.
    PencilToolData* pencil = _pencil();
    // The slot was silenced while the box was set, so the level has to be sent from here. The
    // value comes from the box and is thus within its range.
    if (pencil && pencil->averaging() != _averange->value())
        pencil->setAveranging(_averange->value());
}
