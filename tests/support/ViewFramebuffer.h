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
#include <QString>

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

// What the view shows after the events pending now, kept as NAME.png in
// QUILLION_SCREENSHOT_DIR when that is set, for a look at a failed run.
inline QImage keptViewFramebuffer(vGLWidget& view, const QString& name)
{
    QCoreApplication::processEvents();
    const QImage shown = viewFramebuffer(view);
    const QString keep = qEnvironmentVariable("QUILLION_SCREENSHOT_DIR");
    if (!keep.isEmpty())
        shown.save(keep + QLatin1Char('/') + name + QStringLiteral(".png"));
    return shown;
}

} // namespace testsupport
