// Zoom and scroll maths of the view, without an OpenGL context.

#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QWheelEvent>

#include <cmath>

using namespace viewtest;

namespace {

// Looks at all nine elements, because one NaN or infinity is enough to spoil whatever is mapped
// through the transform.
bool finiteTransform(const QTransform& t)
{
    for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
        if (!std::isfinite(v))
            return false;
    return true;
}

// Sends one event without modifiers, so the view scrolls. The same point serves as local and
// global position, and the angle may be along either axis.
void wheel(vGLWidget& view, const QPoint& angle, const QPointF& at = QPointF(100, 100))
{
    QWheelEvent event(at, at, QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &event);
}

// The order of the members matters: CurrentView takes the address of the view, so it must be
// constructed after the view and destroyed before it. It is already in place when the document is
// installed.
struct ZoomView
{
    explicit ZoomView(double dpi) : current(&view)
    {
        view.resize(600, 400);
        view.installDocument(vDocument(QSizeF(100, 100), dpi));
    }
    vGLWidget view;
    CurrentView current;
};

} // namespace

TEST(ViewZoom, StepsStopAtTheLimitsOfTheDocumentResolution)
{
    struct Case
    {
        double dpi;
        double lowest;
        double highest;
    };
    // The lowest scale shows a document pixel as a screen pixel, but never
    // less than a hundredth; the highest is a thousand screen pixels a document pixel.
    const Case cases[] = {{300, 72.0 / 300, 1000 * 300 / 72.0}, {36, 2, 1000 * 0.5}, {14400, 0.01, 1000 * 200.0}};
    for (const Case& c : cases) {
        ZoomView v(c.dpi);
        int steps = 0;
        double expected = 1;
        // Counts the full steps that stay above the limit. At 36 dpi there are none, and the first
        // zoomOut has to raise the scale from 1 to 2.
        while (expected * 0.96 > c.lowest) {
            expected *= 0.96;
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            v.view.zoomOut();
        if (steps > 0) {
            EXPECT_NEAR(v.view.scale(), expected, 1e-12) << c.dpi;
        }
        v.view.zoomOut();
        EXPECT_DOUBLE_EQ(v.view.scale(), c.lowest) << c.dpi;
        for (int i = 0; i < 5; ++i)
            v.view.zoomOut();
        EXPECT_DOUBLE_EQ(v.view.scale(), c.lowest) << c.dpi;
        // The widest range, from 0.01 to 200000, takes about 429 steps of 1.04, so 600 are enough
        // to hit the upper limit in every case.
        for (int i = 0; i < 600; ++i)
            v.view.zoomIn();
        EXPECT_DOUBLE_EQ(v.view.scale(), c.highest) << c.dpi;
    }
}

TEST(ViewZoom, ThirtyFiveStepsOutAtThreeHundredDpiReachTheLimit)
{
    ZoomView v(300);
    // 0.96 to the power of 34 is about 0.2496, still above 72 / 300. The next full step would give
    // about 0.2396, so it is cut to 0.24.
    for (int i = 0; i < 34; ++i)
        v.view.zoomOut();
    EXPECT_GT(v.view.scale(), 0.24);
    v.view.zoomOut();
    EXPECT_DOUBLE_EQ(v.view.scale(), 0.24);
}

TEST(ViewZoom, ThePointUnderTheCursorStaysPut)
{
    ZoomView v(300);
    // Starting from an uneven scale and offset keeps errors from hiding behind a scale of 1 or an
    // origin at 0.
    v.view.setViewTransform(QTransform::fromScale(1.7, 1.7) * QTransform::fromTranslate(-35.5, 12.25));
    // The fixed seed repeats the same points and directions in every run, so a failure can be
    // reproduced.
    QRandomGenerator rng(20240611);
    SignalCount moved(&v.view, &vGLWidget::viewPointChanged);
    for (int i = 0; i < 200; ++i) {
        const QPointF p(rng.bounded(2000.0) - 1000, rng.bounded(2000.0) - 1000);
        const double step = rng.bounded(2) ? 120 : -120;
        const QPointF before = v.view.viewTransform().map(p);
        const double scaleBefore = v.view.scale();
        // The point is in scene coordinates, and many of the points lie far outside the widget.
        // Its mapped position must be the same before and after the step.
        v.view.zoomIncreaseTo(step, p);
        const QPointF after = v.view.viewTransform().map(p);
        EXPECT_NEAR(after.x(), before.x(), 1e-9);
        EXPECT_NEAR(after.y(), before.y(), 1e-9);
        // A uniform scale and a translation, nothing else.
        const QTransform t = v.view.viewTransform();
        EXPECT_EQ(t.m11(), t.m22());
        EXPECT_EQ(t.m12(), 0.0);
        EXPECT_EQ(t.m21(), 0.0);
        // Close to the limits a step may be cut short, so the exact factor is checked only between
        // them. From 4000 a step in gives 4160, still below the upper limit of about 4166.7.
        if (scaleBefore > 0.25 && scaleBefore < 4000) {
            EXPECT_NEAR(v.view.scale() / scaleBefore, step > 0 ? 1.04 : 0.96, 1e-12);
        }
    }
    EXPECT_EQ(moved.count(), 200);
    // Only the sign of the step counts.
    const double s = v.view.scale();
    v.view.zoomIncreaseTo(1000, QPointF());
    const double big = v.view.scale() / s;
    v.view.zoomIncreaseTo(0.001, QPointF());
    // Steps of 1000 and 0.001 scale by the same factor, so both together give 1.04 squared.
    EXPECT_NEAR(v.view.scale() / s, big * big, 1e-12);
    EXPECT_NEAR(big, 1.04, 1e-12);

    double x = -1, y = -1, zoom = -1;
    // viewPoint gives the origin and a scale of 1 whatever transform is in force here. The
    // starting values of -1 show that it writes all three.
    v.view.viewPoint(x, y, zoom);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(zoom, 1.0);
}

TEST(ViewZoom, ZoomToARectangleShowsItWithATenthAsMargin)
{
    ZoomView v(300);
    SignalCount moved(&v.view, &vGLWidget::viewPointChanged);
    const QRectF rect(50, 30, 200, 100);
    v.view.zoomToRect(rect);
    // The larger side plus a tenth of it on each side fills the shorter
    // widget side.
    const double expectedScale = 400 / (200 * 1.2);
    // The larger side of 200 becomes 240 with its margins, and 400 / 240 is about 1.667.
    EXPECT_NEAR(v.view.scale(), expectedScale, 1e-12);
    const QTransform t = v.view.viewTransform();
    EXPECT_NEAR(t.map(rect.center()).x(), 300, 1e-9);
    EXPECT_NEAR(t.map(rect.center()).y(), 200, 1e-9);
    // The edge with its margin lies 120 units left of the centre, which is 200 pixels at this
    // scale, so it shows at 300 - 200 = 100.
    EXPECT_NEAR(t.map(QPointF(rect.left() - 20, 0)).x(), 100, 1e-9);
    EXPECT_NEAR(t.map(QPointF(rect.right() + 20, 0)).x(), 500, 1e-9);
    EXPECT_EQ(moved.count(), 1);

    // The rectangle is given in the model's coordinates.
    v.view.document().model()->setTransform(QTransform::fromTranslate(1000, 500));
    v.view.zoomToRect(rect);
    EXPECT_NEAR(v.view.viewTransform().map(rect.center() + QPointF(1000, 500)).x(), 300, 1e-9);

    // Dragged the other way it is the same rectangle.
    v.view.document().model()->setTransform(QTransform());
    v.view.zoomToRect(QRectF(rect.bottomRight(), rect.topLeft()));
    EXPECT_NEAR(v.view.scale(), expectedScale, 1e-12);
}

TEST(ViewZoom, ARectangleWithoutExtentLeavesTheViewAlone)
{
    ZoomView v(300);
    const QTransform before = QTransform::fromScale(2.5, 2.5) * QTransform::fromTranslate(40, -7);
    v.view.setViewTransform(before);
    SignalCount moved(&v.view, &vGLWidget::viewPointChanged);
    const double nan = std::nan("");
    // A point, an empty rectangle, a NaN coordinate and an infinite width give no usable scale.
    // Each must leave the transform untouched and send no signal.
    for (const QRectF& rect : {QRectF(5, 5, 0, 0), QRectF(), QRectF(nan, 0, 10, 10), QRectF(0, 0, INFINITY, 10)}) {
        v.view.zoomToRect(rect);
        EXPECT_EQ(v.view.viewTransform(), before);
    }
    EXPECT_EQ(moved.count(), 0);
    // A line still has a longer side and is shown.
    v.view.zoomToRect(QRectF(0, 0, 100, 0));
    EXPECT_NEAR(v.view.scale(), 400 / 120.0, 1e-12);
    // A view without extent cannot show anything.
    v.view.setViewTransform(before);
    // The transform is put back first, because the line before has zoomed. With both widget sides
    // at 0 the computed scale would be 0.
    v.view.resize(0, 0);
    v.view.zoomToRect(QRectF(0, 0, 100, 50));
    EXPECT_EQ(v.view.viewTransform(), before);
}

TEST(ViewZoom, ResolutionAndScaleThatCannotBoundGiveFiniteViews)
{
    // A document at 0 dpi.
    ZoomView v(0);
    for (int i = 0; i < 40; ++i)
        v.view.zoomOut();
    EXPECT_TRUE(std::isfinite(v.view.scale()));
    EXPECT_GT(v.view.scale(), 0);
    EXPECT_TRUE(finiteTransform(v.view.viewTransform()));
    for (int i = 0; i < 400; ++i)
        v.view.zoomIn();
    EXPECT_TRUE(finiteTransform(v.view.viewTransform()));
    EXPECT_GT(v.view.scale(), 0);

    // A view transform whose scale is 0, negative or not a number.
    const double nan = std::nan("");
    // The last transform has a valid scale and a NaN only in its translation, so checking the
    // scale alone would let it through.
    for (const QTransform& broken : {QTransform::fromScale(0, 0), QTransform::fromScale(-2, -2),
                                     QTransform(nan, 0, 0, nan, 0, 0), QTransform::fromTranslate(nan, 3)}) {
        v.view.setViewTransform(broken);
        v.view.zoomIncreaseTo(120, QPointF(10, 10));
        EXPECT_TRUE(finiteTransform(v.view.viewTransform()));
        EXPECT_GT(v.view.scale(), 0);

        // The zoom above has already replaced the broken transform, so it is set again for zoomIn
        // to meet it too.
        v.view.setViewTransform(broken);
        v.view.zoomIn();
        EXPECT_TRUE(finiteTransform(v.view.viewTransform()));

        v.view.setViewTransform(QTransform::fromScale(0, 0));
        wheel(v.view, QPoint(0, 120));
        EXPECT_FALSE(std::isnan(v.view.viewTransform().dy()));
    }
}

TEST(ViewZoom, TheWheelScrollsTwelvePixelsANotchAlongItsAxis)
{
    ZoomView v(300);
    for (double zoom : {1.0, 3.0, 0.3}) {
        v.view.setViewTransform(QTransform::fromScale(zoom, zoom) * QTransform::fromTranslate(7, 9));
        SignalCount moved(&v.view, &vGLWidget::viewPointChanged);
        const QPointF p(13, 17);
        const QPointF before = v.view.viewTransform().map(p);
        // A notch is an angle of 120 and moves the view by a tenth of that, 12 widget pixels,
        // whatever the zoom.
        wheel(v.view, QPoint(0, 120));
        QPointF after = v.view.viewTransform().map(p);
        EXPECT_NEAR(after.x() - before.x(), 0, 1e-9) << zoom;
        EXPECT_NEAR(after.y() - before.y(), 12, 1e-9) << zoom;
        wheel(v.view, QPoint(-120, 0));
        const QPointF left = v.view.viewTransform().map(p);
        EXPECT_NEAR(left.x() - after.x(), -12, 1e-9) << zoom;
        EXPECT_NEAR(left.y() - after.y(), 0, 1e-9) << zoom;
        EXPECT_EQ(moved.count(), 2);
        EXPECT_DOUBLE_EQ(v.view.scale(), zoom);
    }
}

TEST(ViewZoom, SceneRectIsTheWidgetSeenThroughTheInverse)
{
    ZoomView v(300);
    v.view.setViewTransform(QTransform::fromScale(2, 2) * QTransform::fromTranslate(100, 50));
    // The widget corner (0, 0) maps back to ((0 - 100) / 2, (0 - 50) / 2), and the 600 by 400
    // pixels cover 300 by 200 units at scale 2.
    const QRectF r = v.view.sceneRect();
    EXPECT_NEAR(r.left(), -50, 1e-9);
    EXPECT_NEAR(r.top(), -25, 1e-9);
    EXPECT_NEAR(r.width(), 300, 1e-9);
    EXPECT_NEAR(r.height(), 200, 1e-9);
    // The zoom buttons work about its centre.
    const QPointF centre = r.center();
    const QPointF shown = v.view.viewTransform().map(centre);
    v.view.zoomIn();
    EXPECT_NEAR(v.view.viewTransform().map(centre).x(), shown.x(), 1e-9);
    EXPECT_NEAR(v.view.viewTransform().map(centre).y(), shown.y(), 1e-9);
}

TEST(ViewZoom, WithoutAContextFittingDoesNothingAndNothingBreaks)
{
    ZoomView v(300);
    v.view.setViewTransform(QTransform::fromTranslate(3, 4));
    // Without a context zoomToFit leaves the transform alone, whereas zoomToSelected below still
    // works once something is selected.
    v.view.zoomToFit();
    EXPECT_EQ(v.view.viewTransform(), QTransform::fromTranslate(3, 4));
    const TGraphicsBase box = paintedBox(QRectF(10, 10, 30, 30));
    v.view.document().model()->addChild(box);
    v.view.zoomToSelected();
    EXPECT_EQ(v.view.viewTransform(), QTransform::fromTranslate(3, 4));
    box->setSelected(true);
    // The centre of the box, (25, 25), has to land at 300, half the width of the widget.
    v.view.zoomToSelected();
    EXPECT_NEAR(v.view.viewTransform().map(QPointF(25, 25)).x(), 300, 1e-9);
    // These calls have no expected result; they only have to return without a context.
    v.view.update();
    v.view.repaint();
    v.view.undo();
    v.view.redo();
}
