// The selection control: its frame around one object or a group, the edge
// under the pointer, the stretch of a dragged edge, and how the view makes
// and feeds it.

#include "ViewTestSupport.h"
#include "model/TempSettings.h"

#include "geometry/vCurve.h"
#include "tools/vCursors.h"
#include "view/vSelectionControl.h"

#include <gtest/gtest.h>

#include <QGraphicsSceneMouseEvent>
#include <QUndoStack>

#include <memory>

using namespace viewtest;

namespace {

// Members are built in the order they stand and destroyed in reverse, so the settings exist before
// the view is made and outlast it.
struct ControlFixture : ::testing::Test
{
    ControlFixture()
    {
        view.installDocument(document);
        // At this zoom one screen pixel is half a scene unit, which is what turns the five-pixel
        // reach of an edge into 2.5 units in the hover test.
        view.setViewTransform(QTransform::fromScale(2, 2));
        // Only a is displaced, so the frame test can tell an object's own coordinates from scene
        // ones: a's bounds start at (0, 0) but lie at (10, 5) in the scene.
        a->setTransform(QTransform::fromTranslate(10, 5));
        document.model()->addChild(a);
        document.model()->addChild(b);
    }
    // Gives null unless exactly one control of this type is in the view, so a second one fails a
    // test just as a missing one does. The raw pointer carries no ownership.
    SelectionControlData* made() const
    {
        const QList<TGraphicsBase> list = view.controls(0x1001001u);
        return list.size() == 1 ? vSelectionControl(list.first()).data() : nullptr;
    }

    TempSettings settings;
    vGLWidget view;
    vDocument document{QSizeF(200, 100), 72};
    vCurve a = vCurve(QPolygonF(QRectF(0, 0, 20, 10)), true);
    vCurve b = vCurve(QPolygonF(QRectF(50, 40, 10, 30)), true);
};

std::unique_ptr<QGraphicsSceneMouseEvent> at(const QPointF& scene)
{
    auto e = std::make_unique<QGraphicsSceneMouseEvent>(QEvent::GraphicsSceneMouseMove);
    e->setScenePos(scene);
    return e;
}

} // namespace

TEST_F(ControlFixture, TheFrameIsTheObjectsBoundsOrTheUnionOfTheGroup)
{
    vSelectionControl control(&view);
    EXPECT_EQ(control->objectType(), 0x1001001u);
    EXPECT_EQ(control->frameColor, QColor(0xa0, 0xa0, 0xa4));
    // For one object the frame stays in that object's coordinates and the control takes over its
    // transform. For a group, flagged by true further down, the frame is in scene coordinates.
    control.setSelection(a, false);
    control->updateGeometry();
    EXPECT_EQ(control->frameRect, QRectF(0, 0, 20, 10));
    EXPECT_EQ(control->transform(), QTransform::fromTranslate(10, 5));
    EXPECT_EQ(control->boundingRect(), QRectF(0, 0, 20, 10));

    view.setSelection({a, b}, false);
    control.setSelection(view.selection(false), true);
    control->updateGeometry();
    // a lies at (10, 5)-(30, 15) in the scene and b at (50, 40)-(60, 70), so the union runs from
    // (10, 5) to (60, 70).
    EXPECT_EQ(control->frameRect, QRectF(10, 5, 20, 10) | QRectF(50, 40, 10, 30));
    EXPECT_EQ(control.selection(), view.selection(false));
}

TEST_F(ControlFixture, TheEdgeUnderThePointerWithinFiveScreenPixels)
{
    vSelectionControl control(&view);
    control.setSelection(b, false);
    control->updateGeometry();
    // At zoom 2 five pixels are 2.5 points; b spans (50, 40)-(60, 70).
    struct Case {
        QPointF scene;
        bool taken;
        int edge;
    };
    // Near a corner the sides win over top and bottom: (51, 41) is one unit from both and gives
    // Left. The reach also extends past the ends of a side, so (50, 38), two units above b, is
    // still Left. The misses at 47.4 and 37.4 lie just beyond the limits 47.5 and 37.5.
    const Case cases[] = {
        {{51, 55}, true, SelectionControlData::Left},   {{58, 55}, true, SelectionControlData::Right},
        {{55, 41}, true, SelectionControlData::Top},    {{55, 72}, true, SelectionControlData::Bottom},
        {{51, 41}, true, SelectionControlData::Left},   {{59, 69}, true, SelectionControlData::Right},
        {{55, 55}, false, 0},                           {{47.4, 55}, false, 0},
        {{50, 37.4}, false, 0},                         {{50, 38}, true, SelectionControlData::Left},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so an edge found by the case before cannot pass for this one's
        // result.
        control->edge = 0;
        const auto e = at(c.scene);
        EXPECT_EQ(control->canAcceptHover(e.get()), c.taken) << c.scene.x() << "," << c.scene.y();
        EXPECT_EQ(control->edge, c.edge) << c.scene.x() << "," << c.scene.y();
        if (!c.taken)
            continue;
        // The edge cursors come from the handle cursor set: 2 for the sides, 1 for top and bottom.
        const bool side = c.edge == SelectionControlData::Left || c.edge == SelectionControlData::Right;
        EXPECT_EQ(control->edgeCursor.shape(), vCursors::instance().cursor(side ? 2 : 1).shape());
    }
}

TEST_F(ControlFixture, DraggingAnEdgeStretchesAndPastTheOtherSideMirrors)
{
    vSelectionControl control(&view);
    control.setSelection(b, false);
    control->updateGeometry();
    // The hover lies exactly on the right side and chooses the edge that the drag will move, so it
    // has to come before the press.
    const auto hover = at(QPointF(60, 55));
    ASSERT_TRUE(control->canAcceptHover(hover.get()));
    control->hoverEnter(hover.get());
    ASSERT_TRUE(control->canAcceptDrag(hover.get()));
    control->beginDrag(hover.get());
    // The right edge dragged to x = 30, past the left edge at 50: the width
    // becomes -20 and b is mirrored about x = 50 and stretched twice in x.
    const auto e = at(QPointF(30, 55));
    control->drag(e.get());
    control->endDrag(e.get());
    // x' = 50 + (x - 50) * (30 - 50) / (60 - 50), y unchanged.
    const QTransform t = b->transform();
    // One point on the fixed side, one on the dragged side and one between: x = 50 stays, 60 goes
    // to 30 and 55 to 40.
    for (const QPointF& p : {QPointF(50, 40), QPointF(60, 40), QPointF(55, 70)}) {
        const QPointF mapped = t.map(p);
        EXPECT_NEAR(mapped.x(), 50 + (p.x() - 50) * -2.0, 1e-9);
        EXPECT_NEAR(mapped.y(), p.y(), 1e-9);
    }
    // The stretch goes straight into b's transform; this control pushes no undo step for it.
    EXPECT_EQ(view.undoStack()->count(), 0);

    control->hoverLeave(e.get());
    EXPECT_FALSE(control->canAcceptDrag(e.get()));
}

TEST_F(ControlFixture, TheViewMakesTheControlOnceAndFeedsItTheSelection)
{
    view._update_selection_ctrl();
    EXPECT_TRUE(view.controls(0).isEmpty());

    view.setSelection({a}, false);
    view._update_selection_ctrl();
    // The pointer is kept so that the checks below can show later updates feed this same control
    // instead of making another.
    SelectionControlData* control = made();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->selection, TGraphicsBase(a));
    EXPECT_FALSE(control->group);

    view.setSelection({a, b}, false);
    view._update_selection_ctrl();
    EXPECT_EQ(made(), control);
    EXPECT_EQ(control->selection, view.selection(false));
    EXPECT_TRUE(control->group);

    // A transform control in the list leaves the selection control alone.
    view.appendControl(viewtest::control(0x1001003u));
    view.setSelection({b}, false);
    view._update_selection_ctrl();
    EXPECT_EQ(control->selection, view.selection(false));

    // With nothing selected the update takes the control out of the view, so the kept pointer is
    // not used from here on.
    view.unselectAll(false);
    view._update_selection_ctrl();
    EXPECT_TRUE(view.controls(0).isEmpty());
}
