#pragma once

// What the view shows: it draws in its paint event straight into its
// framebuffer, which a widget grab of the window does not see, so it is
// painted once more and read back.

#include "view/vGLWidget.h"

#include <QCoreApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>

namespace testsupport {

inline QImage viewFramebuffer(vGLWidget& view, QImage::Format format = QImage::Format_RGB32)
{
    QPaintEvent paint(view.rect());
    QCoreApplication::sendEvent(&view, &paint);
    view.makeCurrent();
    QOpenGLFunctions* gl = view.context()->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, view.defaultFramebufferObject());
    const int ratio = view.devicePixelRatio();
    QImage image(view.width() * ratio, view.height() * ratio, QImage::Format_RGBA8888);
    gl->glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    view.doneCurrent();
    image = image.mirrored().convertToFormat(format);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace testsupport
