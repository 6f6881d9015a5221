#pragma once

#include "geometry/vCurve.h"
#include "legacy/vPathComponent.h"

#include <QWidget>

class QGraphicsScene;
class QGraphicsView;
class QSpinBox;
class vGLWidget;

// Shows one path component's shape and edits its repeat count; takes the
// shape offered by the curves gallery into the component.
class PathComponentProps : public QWidget
{
    Q_OBJECT

public:
    // Above this the view is not grown, whatever the panel's width.
    static constexpr int MaxViewHeight = 200;

    explicit PathComponentProps(QWidget* parent = nullptr);
    ~PathComponentProps() override;

    void setComponent(const vPathComponent& component, vGLWidget* view);

    const vPathComponent& component() const { return _component; }
    QGraphicsView* componentView() const { return _view_widget; }
    QGraphicsScene* scene() const { return _scene; }
    QSpinBox* countEdit() const { return _count; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The view's picture area takes its new size only after the layout and
    // the view have run: the shape is fitted again once it has it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_countEdit_editingFinished();
    void _update_component_view(const vCurve& curve);
    void _basic_component_changed(const vCurve& curve);

private:
    void _build_form();
    void _fit_view();
    void _model_changed();

    vGLWidget* _view = nullptr;
    vPathComponent _component;
    QGraphicsScene* _scene = nullptr;
    QGraphicsView* _view_widget = nullptr;
    QSpinBox* _count = nullptr;
};
