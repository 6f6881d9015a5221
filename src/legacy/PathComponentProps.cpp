/*
 * Shows a component's curve in a graphics scene and writes two kinds of change back to it: the
 * count typed by the user and a curve announced by the environment. Both handlers do nothing until
 * setComponent has supplied a component. Each change goes into the component first, and then
 * _model_changed updates the view and signals the workspace. The scene is rebuilt for each curve
 * shown and scaled to the view again when sizes change.
 */
#include "legacy/PathComponentProps.h"

#include "legacy/vCurveItem.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QPen>
#include <QEvent>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

PathComponentProps::PathComponentProps(QWidget* parent) : QWidget(parent)
{
    // The scene has to exist before _build_form, which hands it to the graphics view.
    _scene = new QGraphicsScene(this);
    _build_form();
    connect(vEnvironment::instance(), &vEnvironment::basicComponentChanged, this,
            &PathComponentProps::_basic_component_changed);
    // This matches child object names to the on_... slots, so it must follow _build_form. Renaming
    // countEdit would cut off on_countEdit_editingFinished without a compile error.
    QMetaObject::connectSlotsByName(this);
}

PathComponentProps::~PathComponentProps() = default;

void PathComponentProps::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PathComponentProps"));
    resize(247, 308);
    setWindowTitle(QCoreApplication::translate("PathComponentProps", "Form"));

    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    auto* verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    _view_widget = new QGraphicsView(this);
    _view_widget->setObjectName(QStringLiteral("componentView"));
    _view_widget->setMinimumSize(0, 0);
    _view_widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view_widget->setScene(_scene);
    _view_widget->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // Qt 5.15 draws high-quality antialiasing as plain antialiasing; the old
    // hint is only a deprecated name for it.
    _view_widget->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    verticalLayout->addWidget(_view_widget);
    _view_widget->viewport()->installEventFilter(this);

    auto* horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout_2);

    _count = new QSpinBox(this);
    _count->setObjectName(QStringLiteral("countEdit"));
    _count->setRange(0, PathRecData::MaxCount);
    verticalLayout->addWidget(_count);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    horizontalLayout->addLayout(verticalLayout);
}

// The view is kept but not owned, and it may be null; _model_changed then skips it.
void PathComponentProps::setComponent(const vPathComponent& component, vGLWidget* view)
{
    _view = view;
    _component = component;
    if (_component.isNull()) {
        _update_component_view(vCurve(TGraphicsBase()));
        // The count edit keeps its last number here, and editing it has no effect while the
        // component is null.
        return;
    }
    // Setting the value from code does not emit editingFinished, so showing a count never writes
    // it back.
    _count->setValue(_component->count());
    _update_component_view(_component->curve());
}

void PathComponentProps::_update_component_view(const vCurve& curve)
{
    // Clearing deletes the previous item, which the scene owns; no pointer to it may be kept
    // elsewhere.
    _scene->clear();
    if (!curve.isNull())
        _scene->addItem(new vCurveItem(curve, nullptr, QPen(QColor(Qt::black))));
    _view_widget->updateGeometry();
    _fit_view();
}

void PathComponentProps::_fit_view()
{
    // The items are measured afresh because a scene's automatic rectangle grows but never shrinks:
    // a small curve shown after a large one would stay tiny. With no items the view keeps its
    // present scale.
    const QRectF items = _scene->itemsBoundingRect();
    if (!items.isEmpty())
        _view_widget->fitInView(items, Qt::KeepAspectRatio);
}

void PathComponentProps::_model_changed()
{
    if (_view)
        _view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

// Qt sends this on Return and on loss of focus, so the model is updated even when the number is
// unchanged.
void PathComponentProps::on_countEdit_editingFinished()
{
    if (_component.isNull())
        return;
    // The record marks its path for a rebuild, so the canvas shows the new count.
    _component->setCount(_count->value());
    _model_changed();
}

void PathComponentProps::_basic_component_changed(const vCurve& curve)
{
    if (_component.isNull() || curve.isNull())
        return;
    // The alignment below is done on a clone, not on the curve that was offered.
    const vCurve copy = curve->clone();
    const vCurve& old = _component->curve();
    if (!old.isNull()) {
        old->updateCurve();
        copy->updateCurve();
        // The new shape is centred on the box of the old one, so it takes over its place; without
        // an old curve it stays where it is.
        copy.align(old->boundingRect(), Qt::AlignCenter);
    }
    copy->updateCurve();
    _component->setCurve(copy);
    _model_changed();
    _update_component_view(copy);
}

void PathComponentProps::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view is as high as it is wide, up to the limit: a width of 150 gives 150, a width of 247
    // gives 200. Equal minimum and maximum heights keep the layout from choosing another.
    const int height = std::min(_view_widget->width(), MaxViewHeight);
    _view_widget->setMinimumHeight(height);
    _view_widget->setMaximumHeight(height);
    _fit_view();
}

bool PathComponentProps::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _view_widget->viewport() && event->type() == QEvent::Resize)
        _fit_view();
    // The base class does not swallow the event, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
