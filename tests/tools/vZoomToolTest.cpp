// The zoom tool on a shown view: a click zooms one step about the clicked
// point, Alt alone zooms out, a drag frames its rectangle.

#include "view/InputTestSupport.h"

#include "tools/vZoomTool.h"
#include "view/vSelectionFrame.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>

#include <algorithm>

using namespace inputtest;

namespace {

// The base is built before the members, so `view` exists when `tool` takes its address. The two
// factors apply left to right: a scene point p shows at 1.5 * p + (-20, 35), so the shift is in
// widget pixels.
struct Zoom : ShownView
{
    vZoomTool tool{&view};

    Zoom()
    {
        view.installDocument(vDocument(QSizeF(100, 100), 300));
        view.setViewTransform(QTransform::fromScale(1.5, 1.5) * QTransform::fromTranslate(-20, 35));
        view.setTool(tool);
    }
};

} // namespace

TEST(ZoomTool, AClickZoomsOneStepAboutTheClickedPoint)
{
    // The macro skips by returning from the function it stands in, so it has to be in the test
    // body itself and before the first view is made.
    REQUIRE_DISPLAY();
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        double factor;
    };
    // Alt alone zooms out; Alt with another modifier zooms in.
    const Case cases[] = {{Qt::NoModifier, 1.04},
                          {Qt::AltModifier, 0.96},
                          {Qt::ShiftModifier | Qt::AltModifier, 1.04},
                          {Qt::ControlModifier, 1.04}};
    for (const Case& c : cases) {
        // A new view for each case keeps the factors from multiplying up: each click starts at
        // scale 1.5 and ends at 1.56 or 1.44.
        Zoom z;
        const QPoint clicked(123, 87);
        // Taken before the click, which changes the transform. Pixel (123, 87) is scene point (143
        // / 1.5, 52 / 1.5), and the new transform must put that same point back under the pointer.
        const QPointF scene = z.view.mapToGl(clicked);
        const double before = z.view.scale();
        QTest::mouseClick(&z.view, Qt::LeftButton, c.modifiers, clicked);
        EXPECT_NEAR(z.view.scale(), before * c.factor, 1e-12) << int(c.modifiers);
        const QPointF shown = z.view.viewTransform().map(scene);
        EXPECT_NEAR(shown.x(), clicked.x(), 1e-9);
        EXPECT_NEAR(shown.y(), clicked.y(), 1e-9);
    }
}

TEST(ZoomTool, ADragFramesItsRectangleWhicheverWayItGoes)
{
    REQUIRE_DISPLAY();
    const QPoint a(60, 50);
    const QPoint b(260, 150);
    QTransform results[2];
    for (int way = 0; way < 2; ++way) {
        Zoom z;
        const QPointF sceneA = z.view.mapToGl(a);
        const QPointF sceneB = z.view.mapToGl(b);
        const QPoint from = way == 0 ? a : b;
        const QPoint to = way == 0 ? b : a;
        z.press(from);
        // This short move takes the pointer out of the dead zone and the next one sets the far
        // corner; the rectangle still has to start at the press, not here.
        z.move(from + QPoint(5, 5));
        z.move(to);
        const QRectF frame = z.tool.data()->frameRect();
        // The frame keeps its direction: the 200 pixels between the points are 133.33 scene units,
        // so the width is +133.33 from a to b and -133.33 from b to a.
        EXPECT_NEAR(frame.width(), (way == 0 ? 1 : -1) * (sceneB.x() - sceneA.x()), 1e-9);
        // The rubber band is on the canvas, as a rectangle from the press to the pointer.
        TGraphicsBase band;
        ASSERT_TRUE(z.view.getControl(0x1001002u, band));
        EXPECT_EQ(band.data(), z.tool.data()->selectionFrame().data());
        EXPECT_EQ(vSelectionFrame(band).mode(), vSelectionFrame::Rectangle);
        const QRectF dragged = vSelectionFrame(band).frameRect();
        const QPointF sceneFrom = way == 0 ? sceneA : sceneB, sceneTo = way == 0 ? sceneB : sceneA;
        EXPECT_NEAR(dragged.left(), sceneFrom.x(), 1e-9);
        EXPECT_NEAR(dragged.top(), sceneFrom.y(), 1e-9);
        EXPECT_NEAR(dragged.right(), sceneTo.x(), 1e-9);
        EXPECT_NEAR(dragged.bottom(), sceneTo.y(), 1e-9);
        z.release(to);
        EXPECT_FALSE(z.view.hasControl(0x1001002u));
        results[way] = z.view.viewTransform();

        // The frame's larger side and a tenth of it on each side fill the
        // view's shorter side, centred.
        const QRectF rect = QRectF(sceneA, sceneB).normalized();
        // Worked through: the rectangle is 133.33 by 66.67 scene units, so the scale is 300 /
        // (133.33 * 1.2) = 1.875.
        const double expected = std::min(400.0, 300.0) / (std::max(rect.width(), rect.height()) * 1.2);
        EXPECT_NEAR(z.view.scale(), expected, 1e-9);
        const QPointF centre = z.view.viewTransform().map(rect.center());
        EXPECT_NEAR(centre.x(), 200, 1e-9);
        EXPECT_NEAR(centre.y(), 150, 1e-9);
    }
    EXPECT_TRUE(qFuzzyCompare(results[0].m11(), results[1].m11()));
    EXPECT_NEAR(results[0].dx(), results[1].dx(), 1e-9);
    EXPECT_NEAR(results[0].dy(), results[1].dy(), 1e-9);
}

TEST(ZoomTool, ASmallFrameZoomsBeyondTheLimitOfClicks)
{
    REQUIRE_DISPLAY();
    Zoom z;
    // Enough steps to come to rest at the limit, whose scale is then read back rather than written
    // here as a number.
    for (int i = 0; i < 1000; ++i)
        z.view.zoomIncreaseTo(1000, QPointF());
    const double clickLimit = z.view.scale();
    // A flat drag, 5 pixels wide and without height, so the width alone sets the zoom. At scale s
    // the framing rule gives 300 / (5 / s * 1.2) = 50 * s, far above the limit.
    z.press(QPoint(200, 150));
    z.move(QPoint(203, 150));
    z.move(QPoint(205, 150));
    z.release(QPoint(205, 150));
    EXPECT_GT(z.view.scale(), clickLimit);
}

TEST(ZoomTool, ShowsItsCursorAndGivesTheSavedOneBack)
{
    REQUIRE_DISPLAY();
    // A plain shown view, because `Zoom` sets its tool while being built and the cross cursor has
    // to be in place before that.
    ShownView s;
    const QCursor before(Qt::CrossCursor);
    s.view.setCursor(before);
    const vZoomTool tool(&s.view);
    s.view.setTool(tool);
    const QImage picture = QPixmap(QStringLiteral(":/images/resources/cursor_zoom.png")).toImage();
    // Without this a missing resource could leave two null images to compare, and those are equal.
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(s.view.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              picture.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(s.view.cursor().hotSpot(), QPoint(0, 0));
    // Has to be registered before the view asks for the tool by number. A recording tool sets no
    // cursor, so the cross seen afterwards is the one the zoom tool gave back.
    MakerScope selection(AbstractToolData::SelectionTool, &makeRecording<AbstractToolData::SelectionTool>);
    s.view.setTool(AbstractToolData::SelectionTool);
    EXPECT_EQ(s.view.cursor().shape(), Qt::CrossCursor);
}
