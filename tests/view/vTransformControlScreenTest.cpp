// The transform control on screen: a real view window under the test X
// server, pointer events through the view's own filter, the framebuffer read
// back and judged by where the frame and its handle pictures land.

#include "commands/UndoTestSupport.h"

#include "model/TempSettings.h"
#include "support/RequiredTool.h"
#include "tools/vAbstractTool.h"
#include "view/ViewClock.h"
#include "view/vGLWidget.h"
#include "view/vTransformControl.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QUndoStack>
#include <QWindow>

#include <cmath>

using namespace undotest;

namespace {

// A view in a window of its own, showing a page whose only object is a
// white box of (20, 20)-(120, 70) under a transform control, with a tool
// that counts as the selection tool.
struct ShownControl
{
    TempSettings settings;
    viewtest::ManualClock clock;
    vGLWidget view;
    vDocument document{QSizeF(100, 60), 72};
    TLayer layer;
    vCurve box = vCurve(QPolygonF(QRectF(20, 20, 100, 50)), true, Qt::white);
    vAbstractTool tool;
    vTransformControl control;

    explicit ShownControl(double zoom)
    {
        box->setCaption(QStringLiteral("Box"));
        layer->addChild(box);
        document.model()->addChild(layer);
        view.resize(400, 250);
        viewtest::showOnScreen(view);
        view.installDocument(document);
        view.setViewTransform(QTransform::fromScale(zoom, zoom));
        tool = vAbstractTool(new AbstractToolData(&view));
        tool.tool()->setProperty("tool_type", 1);
        view.setTool(tool);
        view.setSelection({box}, false);
        control = vTransformControl(&view);
        control->setVisible(control.fetchSelection());
        view.appendControl(control);
    }
    ~ShownControl() { view.clearControls(); }

    bool ready() const { return viewtest::isOnScreen(view); }
    QImage grab() { return viewtest::grabFramebuffer(view); }

    // A pointer event at a scene point, sent to the view the way the window
    // system would.
    void mouse(QEvent::Type type, const QPointF& scene, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local = view.viewTransform().map(scene);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, view.mapToGlobal(local.toPoint()), button, buttons, modifiers);
        QCoreApplication::sendEvent(&view, &e);
    }
};

// Every opaque pixel of the handle picture lies on screen where the handle
// is, the picture centred on the handle's position.
void expectHandleAt(const QImage& screen, const QImage& picture, const QPoint& centre, const char* what)
{
    int opaque = 0;
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const QColor expected = p.pixelColor(x, y);
            if (expected.alpha() < 255)
                continue;
            ++opaque;
            const QColor got = screen.pixelColor(centre.x() - 5 + x, centre.y() - 5 + y);
            EXPECT_NEAR(got.red(), expected.red(), 40) << what << " pixel " << x << "," << y;
            EXPECT_NEAR(got.green(), expected.green(), 40) << what << " pixel " << x << "," << y;
            EXPECT_NEAR(got.blue(), expected.blue(), 40) << what << " pixel " << x << "," << y;
        }
    }
    EXPECT_GT(opaque, 10) << what;
}

bool reddish(const QColor& c)
{
    return c.red() > 200 && c.green() < 150 && c.blue() < 150;
}

} // namespace

#define REQUIRE_GL(shown)                                                                          \
    QUILLION_REQUIRE(viewtest::openGlAvailable(), "an OpenGL context on an X display");           \
    ASSERT_TRUE((shown).ready()) << "the view's window never got its context"

TEST(TransformControlOnScreen, HandlesAreDrawnWhereTheFrameHasThem)
{
    const QImage square(QStringLiteral(":/images/resources/size_square.png"));
    const QImage circle(QStringLiteral(":/images/resources/size_circle.png"));
    const QImage center(QStringLiteral(":/images/resources/size_center.png"));
    const QImage squareHot(QStringLiteral(":/images/resources/size_square_h.png"));
    ASSERT_FALSE(square.isNull() || circle.isNull() || center.isNull() || squareHot.isNull());
    struct Handle {
        TransformFrameControl code;
        const QImage* picture;
    };
    const Handle handles[] = {
        {TopLeft, &square},      {TopRight, &square},    {BottomLeft, &square}, {BottomRight, &square},
        {TopMiddle, &circle},    {BottomMiddle, &circle}, {MiddleLeft, &circle}, {MiddleRight, &circle},
        {Center, &center},
    };
    for (double zoom : {1.0, 2.0}) {
        ShownControl shown(zoom);
        REQUIRE_GL(shown);
        const QImage image = shown.grab();
        for (const Handle& h : handles) {
            const QPointF onScreen = shown.view.viewTransform().map(shown.control->controlPos(h.code));
            expectHandleAt(image, *h.picture, onScreen.toPoint(),
                           QStringLiteral("zoom %1 handle %2").arg(zoom).arg(h.code).toUtf8().constData());
        }
        // The dotted red frame runs along the sides between the handles.
        int red = 0;
        const QTransform& t = shown.view.viewTransform();
        for (double x = 30; x <= 60; x += 0.5) {
            const QPoint p = t.map(QPointF(x, 20)).toPoint();
            for (int dy = -1; dy <= 1; ++dy)
                red += reddish(image.pixelColor(p.x(), p.y() + dy)) ? 1 : 0;
        }
        EXPECT_GT(red, 10) << "zoom " << zoom;
        EXPECT_FALSE(reddish(image.pixelColor(t.map(QPointF(45, 45)).toPoint())));

        // The pointer over a corner lights that handle up.
        shown.mouse(QEvent::MouseMove, QPointF(120, 70), Qt::NoButton);
        ASSERT_EQ(shown.control->control(), unsigned(BottomRight));
        const QImage hot = shown.grab();
        expectHandleAt(hot, squareHot, t.map(QPointF(120, 70)).toPoint(), "hovered corner");
        expectHandleAt(hot, square, t.map(QPointF(20, 20)).toPoint(), "other corner");
    }
}

TEST(TransformControlOnScreen, APointerDragThroughTheViewScalesWithOneUndoStep)
{
    ShownControl shown(2.0);
    REQUIRE_GL(shown);
    const QVector<QPointF> before = [&] {
        QVector<QPointF> out;
        for (const vNode& n : shown.box->nodes())
            out << n.position;
        return out;
    }();
    // Hover the bottom-right corner, press, pass the 2-pixel dead zone, drag
    // the corner 50 points right and 25 down, release.
    shown.mouse(QEvent::MouseMove, QPointF(120, 70), Qt::NoButton);
    EXPECT_TRUE(shown.view.cursor() == TransformControlData::_cursors_scale[3]);
    shown.mouse(QEvent::MouseButtonPress, QPointF(120, 70), Qt::LeftButton);
    shown.mouse(QEvent::MouseMove, QPointF(120.5, 70), Qt::LeftButton);
    shown.mouse(QEvent::MouseMove, QPointF(140, 80), Qt::LeftButton);
    shown.mouse(QEvent::MouseMove, QPointF(170, 95), Qt::LeftButton);
    shown.mouse(QEvent::MouseButtonRelease, QPointF(170, 95), Qt::NoButton);
    ASSERT_TRUE(shown.control.hasChanges());
    EXPECT_EQ(shown.control->frame()._bottom_right, QPointF(170, 95));

    emit vEnvironment::instance()->applyChanges();
    ASSERT_EQ(shown.view.undoStack()->count(), 1);
    EXPECT_EQ(shown.view.undoStack()->text(0), QStringLiteral("scale 'box'"));
    // Scaled by 1.5 about the frame's top-left corner (20, 20).
    const QVector<vNode> nodes = shown.box->nodes();
    ASSERT_EQ(nodes.size(), before.size());
    for (int i = 0; i < nodes.size(); ++i) {
        EXPECT_NEAR(nodes[i].position.x(), 20 + (before[i].x() - 20) * 1.5, 1e-9);
        EXPECT_NEAR(nodes[i].position.y(), 20 + (before[i].y() - 20) * 1.5, 1e-9);
    }
    shown.view.undo();
    for (int i = 0; i < nodes.size(); ++i) {
        EXPECT_NEAR(shown.box->nodes()[i].position.x(), before[i].x(), 1e-9);
        EXPECT_NEAR(shown.box->nodes()[i].position.y(), before[i].y(), 1e-9);
    }
}
