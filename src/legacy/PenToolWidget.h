#pragma once

#include "model/TGraphicsBase.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QSpinBox;
class QtColorPicker;
class PencilToolData;
class vGLWidget;

// The option row of the pencil: its smoothing level and its colour. It keeps
// no tool: each change goes to the pencil when the pencil is the view's
// current tool at that moment. Selecting a free-curve template takes its
// smoothing over.
class PenToolWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PenToolWidget(QWidget* parent = nullptr);
    ~PenToolWidget() override;

    void init(vGLWidget* view);

private slots:
    void _color_picker_changed(const QColor& color);
    void _template_selected(const TGraphicsBase& object);
    void on_averange_valueChanged(int value);

private:
    // The view's current tool when it is the pencil; null before init, after
    // the view is gone and with any other tool.
    PencilToolData* _pencil() const;

    QPointer<vGLWidget> _view;
    bool _showing = false;

    QLabel* _label = nullptr;
    QSpinBox* _averange = nullptr;
    QtColorPicker* _color_picker = nullptr;
};
