/*
 * Runs a panel whose state hangs on one value, the picked wrinkle curve. The hub's curveSelected
 * signal may set it, selectionChanged clears it, and both then go through _apply_visibility, which
 * shows or hides the curve view and switches the settings on or off. The embedded view is set up
 * once by init with a preview curve of its own, separate from the picked one.
 */
#include "legacy/WrincklesWidget.h"

#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "tools/CurveControlNotifier.h"
#include "tools/SelectionToolData.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Compared for equality, not as a bit mask, so an owner with additional bits set is not accepted.
const unsigned int FreeMeshType = 0x1004101u;

} // namespace

// The order matters: children get their object names before connectSlotsByName looks them up, and
// the curve view exists before init uses it. The closing _apply_visibility starts the panel in its
// unpicked state, with the view hidden and the settings disabled.
WrincklesWidget::WrincklesWidget(QWidget* parent) : QWidget(parent), _preview_curve(0), _picked_curve(TGraphicsBase()), _mesh(vxGraphics())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("WrincklesWidget"));
    resize(305, 462);
    setWindowTitle(tr("Form"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setContentsMargins(-1, 0, -1, -1);
    _side_box = new QComboBox(this);
    _side_box->setObjectName(QStringLiteral("sideBox"));
    _side_box->addItems({tr("Left"), tr("Right")});
    _side_box->setStyleSheet(QString());
    _side_box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    _side_box->setFrame(false);
    _switch_on = new QCheckBox(tr("On"), this);
    _switch_on->setObjectName(QStringLiteral("switchOn"));
    _switch_on->setMaximumWidth(40);
    top->addWidget(_side_box);
    top->addWidget(_switch_on);
    outer->addLayout(top);

    _gl_widget = new vGLWidget(this, 0);
    _gl_widget->setObjectName(QStringLiteral("gl_widget"));
    // Only a starting height; resizeEvent replaces it with the view's width.
    _gl_widget->setFixedHeight(281);
    outer->addWidget(_gl_widget);

    auto* form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    form->setVerticalSpacing(0);
    // A margin of -1 counts as unset and leaves the layout's default in place; only the top is
    // fixed, at 12.
    form->setContentsMargins(-1, 12, -1, -1);
    _bend_label = new QLabel(tr("Bend:"), this);
    _bend_label->setObjectName(QStringLiteral("bendLabel"));
    _bend_slider = new QSlider(Qt::Horizontal, this);
    _bend_slider->setObjectName(QStringLiteral("bendSlider"));
    _bend_slider->setRange(-100, 100);
    _tail_label = new QLabel(tr("Tail:"), this);
    _tail_label->setObjectName(QStringLiteral("tailLabel"));
    _tail_slider = new QSlider(Qt::Horizontal, this);
    _tail_slider->setObjectName(QStringLiteral("tailSlider"));
    _tail_slider->setRange(0, 200);
    form->addRow(_bend_label, _bend_slider);
    form->addRow(_tail_label, _tail_slider);
    outer->addLayout(form);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Pairs slots with children by name, so on_bendSlider_sliderMoved depends on the object name
    // "bendSlider". Renaming one without the other still compiles but loses the connection.
    QMetaObject::connectSlotsByName(this);
    init();
    connect(vEnvironment::instance(), &vEnvironment::curveSelected, this, &WrincklesWidget::_curve_selected);
    connect(vEnvironment::instance(), &vEnvironment::selectionChanged, this, &WrincklesWidget::_selection_changed);
    _apply_visibility();
}

WrincklesWidget::~WrincklesWidget() = default;

// The constructor calls this once. Each call appends another control and connects its notifier, so
// it is not a way to reset the view.
void WrincklesWidget::init()
{
    _gl_widget->updateModel();
    TLrSection section;
    section->addChild(_preview_curve);
    _gl_widget->document().setModel(section);
    _gl_widget->setWidgetFlag(vGLWidget::FitDocument, true);
    _gl_widget->setAdjustFit(0.1);
    vCurveControl control(_gl_widget);
    control.setCurve(_preview_curve, QTransform());
    _gl_widget->appendControl(control);
    connect(control.notifier(), &CurveControlNotifier::curveChanged, this, &WrincklesWidget::_curve_changed);
    _gl_widget->setTool(vAbstractTool(new SelectionToolData(_gl_widget)));
    _gl_widget->background->color = Qt::white;
    _side_box->view()->setMinimumHeight(50);
}

// Accepts a curve only if its owner is a free mesh that lists it among its wrinkles. Other objects
// leave the earlier pick untouched; clearing it is the job of _selection_changed.
void WrincklesWidget::_curve_selected(const TGraphicsBase& object)
{
    if (object.isNull() || object->owner().isNull() || object->owner()->objectType() != FreeMeshType)
        return;
    // The type code alone does not prove the class, so the cast is checked before the wrinkles are
    // read.
    auto* mesh = dynamic_cast<FreeMeshData*>(object->owner().data());
    if (!mesh)
        return;
    _mesh = TFreeMesh(object->owner());
    for (const TGraphicsBase& wrinkle : mesh->wrinkles()) {
        // Compares the objects behind the handles, so a different curve with the same shape does
        // not match.
        if (wrinkle.data() == object.data()) {
            _picked_curve = vCurve(object);
            _apply_visibility();
            return;
        }
    }
}

// Only the curve is cleared; mesh() keeps returning the mesh last stored.
void WrincklesWidget::_selection_changed()
{
    _picked_curve = vCurve(TGraphicsBase());
    _apply_visibility();
}

void WrincklesWidget::_apply_visibility()
{
    const bool picked = !_picked_curve.isNull();
    _gl_widget->setVisible(picked);
    // The casts give the list a single element type, which a braced list in a range-for needs.
    for (QWidget* w : {static_cast<QWidget*>(_side_box), static_cast<QWidget*>(_switch_on),
                       static_cast<QWidget*>(_tail_slider), static_cast<QWidget*>(_bend_slider),
                       static_cast<QWidget*>(_tail_label), static_cast<QWidget*>(_bend_label)})
        w->setEnabled(picked);
}

void WrincklesWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Makes the view square: at a width of 283 its height is fixed at 283 too.
    _gl_widget->setFixedHeight(_gl_widget->width());
}

// The settings have no meaning for the document yet; they are kept inert.
void WrincklesWidget::on_sideBox_currentIndexChanged(int) {}
void WrincklesWidget::on_switchOn_clicked(bool) {}
void WrincklesWidget::on_tailSlider_sliderMoved(int) {}
void WrincklesWidget::on_bendSlider_sliderMoved(int) {}
// Connected explicitly in init to the control's notifier, so this one does not depend on its name.
void WrincklesWidget::_curve_changed(const TGraphicsBase&) {}
