#pragma once

#include <QOpenGLWidget>

// The document view.
class vGLWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit vGLWidget(QWidget* parent = nullptr);
    ~vGLWidget() override;
};
