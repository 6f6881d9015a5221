// The hand tool on a shown view: dragging pans, a quick release glides on in
// shrinking steps on the view's clock, a slow one does not.

#include "view/InputTestSupport.h"

#include "tools/HandToolData.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPixmap>

#include <cmath>

using namespace inputtest;

namespace {

// Puts the hand tool on a shown view at a chosen zoom and counts the view's moves. The clock runs
// only when a test advances it, so whether a release is quick or slow depends on the
// ViewClock::advance call made before it.
struct Hand : ShownView
{
    HandToolData* hand = new HandToolData(&view);
    int viewMoves = 0;
    QMetaObject::Connection counting;

    explicit Hand(double zoom = 1)
    {
        view.setViewTransform(QTransform::fromScale(zoom, zoom));
        view.setTool(vAbstractTool(hand));
        // Connected last, so that setting the zoom and the tool is not counted in viewMoves.
        counting = QObject::connect(&view, &vGLWidget::viewPointChanged, [this] { ++viewMoves; });
    }
    // The lambda writes to viewMoves through this, and the view outlives this class's own members,
    // so the connection has to go before they do.
    ~Hand() { QObject::disconnect(counting); }

    // Presses at `from` and drags through `to` in two moves, so that the
    // second leaves the dead zone; the last shift is the second move's.
    void dragTo(const QPointF& from, const QPointF& via, const QPointF& to)
    {
        press(from);
        move(via);
        move(to);
    }
    // The translation part of the view transform, in pixels whatever the zoom.
    QPointF offset() const { return QPointF(view.viewTransform().dx(), view.viewTransform().dy()); }
};

// The glide of a first step `shift` (scene units) at scale s: the number of
// steps and the pixels the content travels, step by step as the rule says.
std::pair<int, QPointF> expectedGlide(QPointF shift, double s)
{
    // The limit is tested on |x| + |y| in scene units, while a step's travel in pixels is the
    // shift times the root of s. A last move of (-12, 8) pixels at scale 4 is a shift of (-3, 2):
    // the first step travels (-6, 4) pixels, and 42 steps pass before the sum of 5 falls below
    // 0.1. A zero shift gives no steps.
    int steps = 0;
    QPointF travelled;
    while (std::fabs(shift.x()) + std::fabs(shift.y()) >= 0.1) {
        travelled += shift / std::sqrt(s) * s;
        shift /= 1.1;
        ++steps;
    }
    return {steps, travelled};
}

QImage cursorImage(const QCursor& cursor)
{
    // QImage compares unequal when the formats differ, so both sides of a comparison are brought
    // to ARGB32.
    return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(HandTool, DraggingKeepsTheGrabbedPointUnderThePointer)
{
    REQUIRE_DISPLAY();
    for (double zoom : {1.0, 2.5, 0.4}) {
        Hand h(zoom);
        // Taken in scene units before the drag: at zoom 2.5 with no offset, pixel (100, 100) is
        // scene point (40, 40), which must later map back to wherever the pointer is.
        const QPointF grabbed = h.view.mapToGl(QPoint(100, 100));
        h.dragTo(QPointF(100, 100), QPointF(150, 100), QPointF(130, 170));
        const QPointF shown = h.view.viewTransform().map(grabbed);
        EXPECT_NEAR(shown.x(), 130, 1e-9) << zoom;
        EXPECT_NEAR(shown.y(), 170, 1e-9) << zoom;
        // A further move in the same drag, back past the starting point, shows that the shifts add
        // up without drift.
        h.move(QPointF(90, 40));
        const QPointF later = h.view.viewTransform().map(grabbed);
        EXPECT_NEAR(later.x(), 90, 1e-9) << zoom;
        EXPECT_NEAR(later.y(), 40, 1e-9) << zoom;
        EXPECT_DOUBLE_EQ(h.view.scale(), zoom);
        // Longer than the 200 within which a release counts as quick, so no glide starts.
        ViewClock::advance(300);
        h.release(QPointF(90, 40));
    }
}

TEST(HandTool, AQuickReleaseGlidesInShrinkingStepsUntilTheyFallBelowATenth)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        double zoom;
        QPointF lastMove;  // pixels
    };
    const Case cases[] = {{1, QPointF(10, 0)}, {4, QPointF(-12, 8)}, {0.5, QPointF(0, 3)}};
    for (const Case& c : cases) {
        Hand h(c.zoom);
        const QPointF start(200, 150);
        // These moves only get the drag going; the glide must take its first step from the move to
        // `end` alone.
        h.dragTo(start, start + QPointF(10, 0), start + QPointF(20, 0));
        const QPointF end = start + QPointF(20, 0) + c.lastMove;
        h.move(end);
        // The longest pause that still glides; the next test uses 201 for the shortest that does
        // not.
        ViewClock::advance(200);
        const QPointF before = h.offset();
        // Cleared before the release, so that a move made by the release itself would be counted
        // too.
        h.viewMoves = 0;
        h.release(end);
        EXPECT_TRUE(h.hand->isGliding());

        // The last move is given in pixels and the rule wants scene units, hence the division by
        // the zoom.
        const auto expected = expectedGlide(c.lastMove / c.zoom, c.zoom);
        ViewClock::advance(10000);
        EXPECT_FALSE(h.hand->isGliding());
        EXPECT_EQ(h.viewMoves, expected.first) << c.zoom;
        const QPointF travelled = h.offset() - before;
        EXPECT_NEAR(travelled.x(), expected.second.x(), 1e-9) << c.zoom;
        EXPECT_NEAR(travelled.y(), expected.second.y(), 1e-9) << c.zoom;
    }
    // The case the rule is known by: ten units at scale 1 take 49 steps.
    EXPECT_EQ(expectedGlide(QPointF(10, 0), 1).first, 49);
}

TEST(HandTool, ASlowReleaseANewDragAndAToolChangeStopTheGlide)
{
    REQUIRE_DISPLAY();
    {
        Hand h;
        h.dragTo(QPointF(100, 100), QPointF(110, 100), QPointF(120, 100));
        ViewClock::advance(201);
        h.viewMoves = 0;
        h.release(QPointF(120, 100));
        ViewClock::advance(1000);
        EXPECT_EQ(h.viewMoves, 0);
    }
    {
        Hand h;
        h.dragTo(QPointF(100, 100), QPointF(110, 100), QPointF(120, 100));
        h.release(QPointF(120, 100));
        ViewClock::advance(5);
        ASSERT_TRUE(h.hand->isGliding());
        // The next drag takes over at once; its own quick release glides anew.
        h.press(QPointF(50, 50));
        h.move(QPointF(50, 60));
        h.move(QPointF(50, 61));
        // Checked only after the moves, so the test does not settle whether the press or the drag
        // ends the glide.
        EXPECT_FALSE(h.hand->isGliding());
        const QPointF held = h.offset();
        ViewClock::advance(1000);
        EXPECT_EQ(h.offset(), held);
        // With the 1000 before, the pointer has rested for 1300, so this release is a slow one.
        ViewClock::advance(300);
        h.release(QPointF(50, 61));
        EXPECT_FALSE(h.hand->isGliding());
    }
    {
        Hand h;
        h.dragTo(QPointF(100, 100), QPointF(110, 100), QPointF(120, 100));
        h.release(QPointF(120, 100));
        ASSERT_TRUE(h.hand->isGliding());
        // Must be in place before setTool asks for the selection tool, and lasts to the end of the
        // block.
        MakerScope selection(AbstractToolData::SelectionTool, &makeRecording<AbstractToolData::SelectionTool>);
        h.view.setTool(AbstractToolData::SelectionTool);
        EXPECT_FALSE(h.hand->isGliding());
        const QPointF held = h.offset();
        ViewClock::advance(1000);
        EXPECT_EQ(h.offset(), held);
    }
}

TEST(HandTool, ShowsAnOpenHandAndAClosedOneWhileDragging)
{
    REQUIRE_DISPLAY();
    Hand h;
    const QImage open = QPixmap(QStringLiteral(":/cursors/resources/cursors/open_hand_cursor.png")).toImage();
    const QImage closed = QPixmap(QStringLiteral(":/cursors/resources/cursors/closed_hand_cursor.png")).toImage();
    ASSERT_FALSE(open.isNull());
    ASSERT_FALSE(closed.isNull());
    // Were the two pictures alike, the cursor checks below could not tell an open hand from a
    // closed one.
    ASSERT_NE(open, closed);
    EXPECT_EQ(cursorImage(h.view.cursor()), open.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(h.view.cursor().hotSpot(), QPoint(open.width() / 2, open.height() / 2));
    h.dragTo(QPointF(100, 100), QPointF(110, 100), QPointF(120, 100));
    EXPECT_EQ(cursorImage(h.view.cursor()), closed.convertToFormat(QImage::Format_ARGB32));
    h.release(QPointF(120, 100));
    // The hand opens at the release itself, although a release this quick also starts a glide.
    EXPECT_EQ(cursorImage(h.view.cursor()), open.convertToFormat(QImage::Format_ARGB32));
}

TEST(HandTool, AViewThatLostItsScaleStopsTheGlide)
{
    REQUIRE_DISPLAY();
    Hand h;
    h.dragTo(QPointF(100, 100), QPointF(110, 100), QPointF(120, 100));
    h.release(QPointF(120, 100));
    ASSERT_TRUE(h.hand->isGliding());
    // At scale 0 the glide's division by the root of the scale has no finite result, so the tool
    // has to stop instead of taking another step.
    const QTransform lost = QTransform::fromScale(0, 0);
    h.view.setViewTransform(lost);
    ViewClock::advance(1000);
    EXPECT_FALSE(h.hand->isGliding());
    // Compared whole, so even one step taken after the scale was lost would show.
    EXPECT_EQ(h.view.viewTransform(), lost);
}
