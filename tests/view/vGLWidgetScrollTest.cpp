// Scrolling by pixels, fitting the document bounds, the square helpers, and
// zooming with Alt held over the wheel.

#include "InputTestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace inputtest;

namespace {

// Each event carries the Alt modifier, even in the steps that expect plain scrolling. Whether the
// view zooms or scrolls therefore depends on the key events it received before. The delta is a
// vertical angle delta, and the pixel delta stays empty.
void wheel(vGLWidget& view, int delta, const QPointF& at)
{
    QWheelEvent event(at, view.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::AltModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &event);
}

} // namespace

TEST(ViewScroll, PixelScrollsMoveAlongTheLargerOffsetOnly)
{
    vGLWidget view;
    view.resize(300, 200);
    struct Case
    {
        QPointF delta;
        QPointF moved;
    };
    // The offsets are compared by magnitude, so (-4, 9) moves along y, and the tie (5, -5) goes to
    // y as well.
    const Case cases[] = {{QPointF(30, 10), QPointF(30, 0)},
                          {QPointF(-4, 9), QPointF(0, 9)},
                          {QPointF(5, -5), QPointF(0, -5)},
                          {QPointF(0, 0), QPointF(0, 0)}};
    for (double zoom : {1.0, 2.0, 0.25}) {
        for (const Case& c : cases) {
            // The scale applies first and the translation after it. At zoom 2 the point (40, 70)
            // shows at (91, 137), and a delta of 30 must move it by 30 widget pixels, not 60.
            view.setViewTransform(QTransform::fromScale(zoom, zoom) * QTransform::fromTranslate(11, -3));
            // The counter is made after setViewTransform, so it sees the scroll alone. The zero
            // offset also has to give one signal.
            viewtest::SignalCount moved(&view, &vGLWidget::viewPointChanged);
            const QPointF p(40, 70);
            const QPointF before = view.viewTransform().map(p);
            view._gl_scroll(c.delta);
            const QPointF after = view.viewTransform().map(p);
            EXPECT_NEAR(after.x() - before.x(), c.moved.x(), 1e-9) << zoom;
            EXPECT_NEAR(after.y() - before.y(), c.moved.y(), 1e-9) << zoom;
            EXPECT_DOUBLE_EQ(view.scale(), zoom);
            EXPECT_EQ(moved.count(), 1);
        }
    }
    // A view that lost its scale stays as it is.
    view.setViewTransform(QTransform::fromScale(0, 0));
    view._gl_scroll(QPointF(10, 0));
    EXPECT_EQ(view.viewTransform(), QTransform::fromScale(0, 0));
}

TEST(ViewScroll, SquaresAndScalesOfRectangles)
{
    struct Case
    {
        QRectF rect;
        double inner;
        double outer;
    };
    // The first rectangle has its centre at (30, 25), so its inner square starts at (25, 20) with
    // side 10 and its outer one at (10, 5) with side 40.
    const Case cases[] = {{QRectF(10, 20, 40, 10), 10, 40}, {QRectF(-5, -5, 6, 30), 6, 30}, {QRectF(0, 0, 7, 7), 7, 7}};
    for (const Case& c : cases) {
        const QRectF inner = getInnerQuad(c.rect);
        const QRectF outer = getOuterQuad(c.rect);
        EXPECT_EQ(inner.size(), QSizeF(c.inner, c.inner));
        EXPECT_EQ(outer.size(), QSizeF(c.outer, c.outer));
        EXPECT_EQ(inner.center(), c.rect.center());
        EXPECT_EQ(outer.center(), c.rect.center());
    }

    vGLWidget view;
    // The larger side of the second rectangle is divided by the smaller side of the first. A
    // second rectangle without extent gives 1, not 0.
    EXPECT_DOUBLE_EQ(view._get_scale(QRectF(0, 0, 40, 10), QRectF(0, 0, 30, 60)), 60.0 / 10);
    EXPECT_DOUBLE_EQ(view._get_scale(QRectF(0, 0, 4, 8), QRectF(0, 0, 0, 0)), 1.0);
    // A first rectangle without a smaller side has nothing to divide by.
    EXPECT_DOUBLE_EQ(view._get_scale(QRectF(0, 0, 40, 0), QRectF(0, 0, 30, 60)), 1.0);
    EXPECT_DOUBLE_EQ(view._get_scale(QRectF(), QRectF(0, 0, 30, 60)), 1.0);
}

TEST(ViewScroll, FittingTheDocumentBoundsFramesThem)
{
    vGLWidget view;
    view.resize(300, 200);
    view.installDocument(vDocument(QSizeF(100, 50), 72));
    // The box reaches well past the 100 by 50 page and starts at negative coordinates, so fitting
    // the page alone would fail the checks below.
    view.document().model()->addChild(viewtest::paintedBox(QRectF(-100, -40, 500, 100)));
    view.updateModel();
    const QRectF bounds = view.documentBounds();
    ASSERT_FALSE(bounds.isEmpty());
    view._zoom_to_fit();
    // 200 is the shorter widget side, and 1.2 leaves a tenth of the larger bounds side free at
    // each end. A larger side of 500 would give 200 / 600.
    EXPECT_NEAR(view.scale(), 200 / (std::max(bounds.width(), bounds.height()) * 1.2), 1e-12);
    EXPECT_NEAR(view.viewTransform().map(bounds.center()).x(), 150, 1e-9);
    EXPECT_NEAR(view.viewTransform().map(bounds.center()).y(), 100, 1e-9);

    // Nothing calls these; they change nothing.
    const QTransform t = view.viewTransform();
    view.validateViewPoint(true, true);
    view.zoomTranslateRect(QRectF(0, 0, 10, 10));
    EXPECT_EQ(view.viewTransform(), t);
}

TEST(ViewScroll, WithAltHeldTheWheelZoomsAndKeepsItsDirectionForAMoment)
{
    REQUIRE_DISPLAY();
    ShownView s;
    s.view.installDocument(vDocument(QSizeF(100, 100), 300));
    const QPointF at(120, 90);

    // Without Alt the wheel scrolls.
    wheel(s.view, 120, at);
    EXPECT_DOUBLE_EQ(s.view.scale(), 1.0);
    EXPECT_DOUBLE_EQ(s.view.viewTransform().dy(), 12.0);
    // This scene point is read after the scroll has moved the view. Every zoom step below must
    // keep it under the cursor.
    const QPointF scene = s.view.mapToGl(at.toPoint());

    QTest::keyPress(&s.view, Qt::Key_Alt);
    struct Step
    {
        qint64 after;  // ms since the previous event
        int delta;
        double factor;
    };
    // Within 100 ms of a full step the direction of that step holds; the
    // events in between do not restart the interval.
    const Step steps[] = {{0, 120, 1.04}, {50, -120, 1.04}, {40, -120, 1.04}, {20, -120, 0.96},
                          {99, 120, 0.96}, {1, 120, 1.04}};
    for (const Step& step : steps) {
        // The clock is moved by hand, so the boundary between 99 and 100 ms does not depend on how
        // fast the test runs.
        ViewClock::advance(step.after);
        const double before = s.view.scale();
        wheel(s.view, step.delta, at);
        EXPECT_NEAR(s.view.scale() / before, step.factor, 1e-12) << step.after << " " << step.delta;
        const QPointF shown = s.view.viewTransform().map(scene);
        EXPECT_NEAR(shown.x(), at.x(), 1e-9);
        EXPECT_NEAR(shown.y(), at.y(), 1e-9);
    }
    QTest::keyRelease(&s.view, Qt::Key_Alt);

    // After the key release the same event scrolls by 12 pixels again and leaves the scale alone.
    const double zoom = s.view.scale();
    const QPointF before = s.view.viewTransform().map(scene);
    wheel(s.view, 120, at);
    EXPECT_DOUBLE_EQ(s.view.scale(), zoom);
    EXPECT_NEAR(s.view.viewTransform().map(scene).y() - before.y(), 12, 1e-9);
}
