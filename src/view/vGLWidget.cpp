#include "view/vGLWidget.h"

vGLWidget::vGLWidget(QWidget* parent) : QOpenGLWidget(parent) {}

vGLWidget::~vGLWidget() = default;
