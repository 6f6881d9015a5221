#pragma once

// A view in a window of its own under the test X server, driven by QTest
// pointer and key events through the window system's road into the view's
// filter; the framebuffer can be read back.

#include "model/TempSettings.h"
#include "model/TLayer.h"
#include "model/vEnvironment.h"
#include "support/RequiredTool.h"
#include "tools/vAbstractTool.h"
#include "view/ViewClock.h"
#include "view/vGLWidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QTest>
#include <QWindow>

namespace canvastest {

inline bool openGlAvailable()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QOpenGLContext context;
    return context.create();
}

struct ShownView
{
    TempSettings settings;
    struct Clock
    {
        Clock() { ViewClock::setManual(true); }
        ~Clock() { ViewClock::setManual(false); }
    } clock;
    vGLWidget view;
    vDocument document{QSizeF(200, 120), 72};
    // The model root: a layer section, which hit tests see through.
    TGraphicsBase root = document.model();
    vGLWidget* previousCurrent = vEnvironment::glWidget();

    // The view shows the page at `zoom` pixels per point from the origin.
    explicit ShownView(double zoom)
    {
        view.resize(500, 300);
        view.show();
        QElapsedTimer waited;
        waited.start();
        while (!ready() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        view.installDocument(document);
        view.setViewTransform(QTransform::fromScale(zoom, zoom));
        vEnvironment::setCurrentGLWidget(&view);
        view.activateWindow();
        view.setFocus();
        QCoreApplication::processEvents();
    }
    ~ShownView()
    {
        view.clearControls();
        vEnvironment::setCurrentGLWidget(previousCurrent);
    }

    bool ready() const { return view.context() && view.windowHandle() && view.windowHandle()->isExposed(); }

    QPoint pixel(const QPointF& scene) const { return view.viewTransform().map(scene).toPoint(); }

    void press(const QPointF& scene, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(view.windowHandle(), Qt::LeftButton, mods, pixel(scene));
    }
    void move(const QPointF& scene, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseEvent(QTest::MouseMove, view.windowHandle(), Qt::NoButton, mods, pixel(scene));
    }
    void release(const QPointF& scene, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(view.windowHandle(), Qt::LeftButton, mods, pixel(scene));
    }
    // A press, a first move that only leaves the dead zone, the moves given
    // and a release at the last of them.
    void dragAlong(const QList<QPointF>& scenePoints, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(scenePoints.first(), mods);
        for (int i = 1; i < scenePoints.size(); ++i)
            move(scenePoints.at(i), mods);
        release(scenePoints.last(), mods);
    }

    QImage grab()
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
        return image.mirrored().convertToFormat(QImage::Format_ARGB32);
    }
};

} // namespace canvastest

#define REQUIRE_SHOWN_VIEW(shown)                                                                  \
    QUILLION_REQUIRE(canvastest::openGlAvailable(), "an OpenGL context on an X display");          \
    ASSERT_TRUE((shown).ready()) << "the view's window never got its context"
