// The selection tool on a real view: pointer and key events through the
// view's own routing, the document and the undo stack checked after each
// gesture.

#include "view/InputTestSupport.h"

#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "rendering/TStrokesGroup.h"
#include "tools/SelectionToolData.h"
#include "view/vSelectionFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QUndoStack>

using namespace inputtest;

namespace {

QRectF sceneBounds(const TGraphicsBase& object)
{
    return object->transformTo(TGraphicsBase()).mapRect(object->boundingRect());
}

vCurve box(const QRectF& rect, const QString& caption)
{
    vCurve curve(QPolygonF(rect), true, Qt::black);
    curve->setCaption(caption);
    return curve;
}

// Three boxes side by side on the page, a selection tool current. At zoom 2
// every pixel is half a point, so the moves below are exact in points.
struct SelectionScene : ::testing::Test
{
    SelectionScene()
    {
        for (const TGraphicsBase& b : {a, b, c})
            shown.root->addChild(b);
        shown.view.updateModel();
        // The view makes the tool by its number, as the main window asks for it.
        shown.view.setTool(AbstractToolData::SelectionTool);
        tool = currentSelectionTool();
    }
    void SetUp() override { ASSERT_NE(tool, nullptr) << "the view made no selection tool for its number"; }

    SelectionToolData* currentSelectionTool() { return dynamic_cast<SelectionToolData*>(shown.view.tool().data()); }
    QList<TGraphicsBase> selected() { return shown.view.fetchSelection() ? shown.view.selection(false)->children()
                                                                        : QList<TGraphicsBase>(); }
    void click(const QPointF& scene, Qt::KeyboardModifiers mods = Qt::NoModifier) { shown.click(scene, mods); }
    // Escape pressed and released on the view; true when the tool took it
    // (the view announces only an Escape that no tool took).
    bool escape()
    {
        QSignalSpy announced(&shown.view, &vGLWidget::pressedEsc);
        shown.keyClick(Qt::Key_Escape);
        return announced.isEmpty();
    }
    QUndoStack* undo() { return shown.view.undoStack(); }

    CanvasView shown{2.0};
    vCurve a = box(QRectF(20, 20, 40, 30), QStringLiteral("Alpha"));
    vCurve b = box(QRectF(80, 20, 40, 30), QStringLiteral("Beta"));
    vCurve c = box(QRectF(140, 20, 40, 30), QString());
    SelectionToolData* tool = nullptr;
};

// A bare overlay control of a type code.
class TypedControl : public GraphicsBaseData
{
public:
    explicit TypedControl(unsigned int type) : _type(type) {}
    unsigned int objectType() const override { return _type; }

private:
    unsigned int _type;
};

TGraphicsBase viewtestControl(unsigned int type)
{
    return TGraphicsBase(new TypedControl(type));
}

} // namespace

TEST_F(SelectionScene, DraggingAnUnselectedObjectMovesItAloneAsOneUndoStep)
{
    REQUIRE_CANVAS_VIEW(shown);
    const QRectF before = sceneBounds(a), otherBefore = sceneBounds(b);
    // From a point on the box's edge, past the dead zone, then along.
    shown.dragAlong({QPointF(20, 30), QPointF(23, 30), QPointF(30, 34), QPointF(35.5, 40)});

    EXPECT_EQ(sceneBounds(a), before.translated(15.5, 10));
    EXPECT_EQ(sceneBounds(b), otherBefore);
    EXPECT_TRUE(selected().isEmpty());
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("translate 'alpha'"));

    shown.view.undo();
    EXPECT_EQ(sceneBounds(a), before);
    shown.view.redo();
    EXPECT_EQ(sceneBounds(a), before.translated(15.5, 10));
}

TEST_F(SelectionScene, DraggingASelectedObjectMovesTheWholeSelection)
{
    REQUIRE_CANVAS_VIEW(shown);
    shown.view.setSelection({a, b}, false);
    const QRectF beforeA = sceneBounds(a), beforeB = sceneBounds(b), beforeC = sceneBounds(c);
    shown.dragAlong({QPointF(80, 30), QPointF(82, 30), QPointF(90, 50)});

    EXPECT_EQ(sceneBounds(a), beforeA.translated(10, 20));
    EXPECT_EQ(sceneBounds(b), beforeB.translated(10, 20));
    EXPECT_EQ(sceneBounds(c), beforeC);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("translate selected"));
    shown.view.undo();
    EXPECT_EQ(sceneBounds(a), beforeA);
    EXPECT_EQ(sceneBounds(b), beforeB);
}

TEST_F(SelectionScene, AnObjectThatMayNotBeEditedIsPassedOverAndTheRestStillMove)
{
    REQUIRE_CANVAS_VIEW(shown);
    a->setEditable(false);
    shown.view.setSelection({a, b, c}, false);
    const QRectF beforeA = sceneBounds(a), beforeB = sceneBounds(b), beforeC = sceneBounds(c);
    shown.dragAlong({QPointF(80, 30), QPointF(82, 30), QPointF(80, 40)});

    EXPECT_EQ(sceneBounds(a), beforeA);
    EXPECT_EQ(sceneBounds(b), beforeB.translated(0, 10));
    EXPECT_EQ(sceneBounds(c), beforeC.translated(0, 10));
}

TEST_F(SelectionScene, WhatAMoveTakesAndWhatItsUndoStepIsCalled)
{
    // The candidates of a move: objects that may not move, repeats and the
    // owners of other candidates are left out; the text names a single
    // object by its caption.
    REQUIRE_CANVAS_VIEW(shown);
    TStrokesGroup fixed;
    fixed.setMoveEnabled(false);
    shown.root->addChild(fixed);
    tool->_append_selection({b, fixed, b, shown.root, c});
    EXPECT_EQ(tool->movedObjects()->children(), QList<TGraphicsBase>({b, c}));

    struct Case {
        QList<TGraphicsBase> moved;
        QString text;
    };
    for (const Case& k : {Case{{b}, "translate 'beta'"}, Case{{c}, "translate selected"},
                          Case{{a, b}, "translate selected"}}) {
        undo()->clear();
        shown.view.setSelection(k.moved, false);
        const QPointF start = sceneBounds(k.moved.first()).topLeft();
        shown.dragAlong({start, start + QPointF(3, 0), start + QPointF(5, 5)});
        ASSERT_EQ(undo()->count(), 1);
        EXPECT_EQ(undo()->text(0), k.text);
    }
}

TEST_F(SelectionScene, AClickSelectsShiftAddsAndEmptyCanvasClears)
{
    REQUIRE_CANVAS_VIEW(shown);
    click(QPointF(20, 30));
    EXPECT_EQ(selected(), QList<TGraphicsBase>({a}));
    click(QPointF(80, 30));
    EXPECT_EQ(selected(), QList<TGraphicsBase>({b}));
    click(QPointF(20, 30), Qt::ShiftModifier);
    EXPECT_EQ(selected(), QList<TGraphicsBase>({a, b}));
    // Shift never takes an object out of the selection.
    click(QPointF(80, 30), Qt::ShiftModifier);
    EXPECT_EQ(selected(), QList<TGraphicsBase>({a, b}));
    click(QPointF(100, 110));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(undo()->count(), 0);
}

TEST_F(SelectionScene, ARubberBandSelectsWhatItTouchesEitherWay)
{
    REQUIRE_CANVAS_VIEW(shown);
    // Bottom right to top left over the right half of a only.
    shown.press(QPointF(50, 60));
    shown.move(QPointF(48, 60));
    shown.move(QPointF(40, 45));
    ASSERT_TRUE(shown.view.hasControl(0x1001002u));
    TGraphicsBase frame;
    shown.view.getControl(0x1001002u, frame);
    EXPECT_EQ(vSelectionFrame(frame).mode(), vSelectionFrame::Rectangle);
    EXPECT_EQ(vSelectionFrame(frame).frameRect().normalized(), QRectF(QPointF(40, 45), QPointF(50, 60)));
    shown.move(QPointF(45, 5));
    shown.release(QPointF(45, 5));
    EXPECT_FALSE(shown.view.hasControl(0x1001002u));
    EXPECT_EQ(selected(), QList<TGraphicsBase>({a}));

    // Top left to bottom right over b, with Shift: a stays selected.
    shown.dragAlong({QPointF(70, 5), QPointF(72, 5), QPointF(90, 60)}, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QList<TGraphicsBase>({a, b}));
    EXPECT_EQ(undo()->count(), 0);
}

TEST_F(SelectionScene, WithAltTheBandIsALasso)
{
    REQUIRE_CANVAS_VIEW(shown);
    shown.view.setSelection({a}, false);
    // A thin lasso inside the gap between a and b touches neither; one that
    // reaches into c touches c alone.
    const QList<QPointF> gap = {QPointF(65, 10), QPointF(67, 10), QPointF(75, 10), QPointF(75, 70), QPointF(65, 70)};
    shown.dragAlong(gap, Qt::AltModifier);
    EXPECT_TRUE(selected().isEmpty());

    // The lasso starts where the drag does, past the dead zone.
    shown.press(QPointF(160, 80), Qt::AltModifier);
    shown.move(QPointF(161, 80), Qt::AltModifier);
    shown.move(QPointF(150, 45), Qt::AltModifier);
    TGraphicsBase frame;
    ASSERT_TRUE(shown.view.getControl(0x1001002u, frame));
    EXPECT_EQ(vSelectionFrame(frame).mode(), vSelectionFrame::Polygon);
    EXPECT_EQ(vSelectionFrame(frame).polygon(), QPolygonF({QPointF(150, 45)}));
    shown.move(QPointF(170, 45), Qt::AltModifier);
    shown.move(QPointF(160, 35), Qt::AltModifier);
    shown.release(QPointF(160, 35), Qt::AltModifier);
    EXPECT_EQ(selected(), QList<TGraphicsBase>({c}));
}

TEST_F(SelectionScene, EscapeCancelsTheBandAndNothingChanges)
{
    REQUIRE_CANVAS_VIEW(shown);
    shown.view.setSelection({b}, false);
    shown.press(QPointF(10, 10), Qt::ShiftModifier);
    shown.move(QPointF(12, 10), Qt::ShiftModifier);
    shown.move(QPointF(190, 100), Qt::ShiftModifier);
    ASSERT_TRUE(shown.view.hasControl(0x1001002u));
    EXPECT_TRUE(escape());
    EXPECT_FALSE(shown.view.hasControl(0x1001002u));
    shown.move(QPointF(195, 105), Qt::ShiftModifier);
    shown.release(QPointF(195, 105), Qt::ShiftModifier);
    EXPECT_EQ(selected(), QList<TGraphicsBase>({b}));
    EXPECT_FALSE(shown.view.hasControl(0x1001002u));
    EXPECT_EQ(undo()->count(), 0);
    // With no band running Escape is not the tool's: the view takes it and
    // lets go of the selection.
    EXPECT_FALSE(escape());
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(undo()->count(), 0);
}

TEST_F(SelectionScene, EscapeDoesNotStopAMove)
{
    REQUIRE_CANVAS_VIEW(shown);
    const QRectF before = sceneBounds(b);
    shown.press(QPointF(80, 30));
    shown.move(QPointF(82, 30));
    shown.move(QPointF(85, 30));
    EXPECT_FALSE(escape());
    shown.move(QPointF(90, 30));
    shown.release(QPointF(90, 30));
    EXPECT_EQ(sceneBounds(b), before.translated(10, 0));
    EXPECT_EQ(undo()->count(), 1);
}

TEST_F(SelectionScene, DraggingInsideASelectedSectionMovesItsStrokesGroups)
{
    REQUIRE_CANVAS_VIEW(shown);
    TLrSection section;
    const vCurve inside = box(QRectF(20, 70, 30, 20), QStringLiteral("In"));
    TStrokesGroup first, second;
    section->addChild(inside);
    section->addChild(first);
    section->addChild(second);
    shown.root->addChild(section);
    shown.view.updateModel();
    shown.view.setSelection({section}, false);
    const QRectF before = sceneBounds(inside);

    // The section's strokes groups move; the section is not moved twice
    // through them, and what was grabbed is not a strokes group.
    shown.dragAlong({QPointF(20, 80), QPointF(22, 80), QPointF(25, 85)});
    EXPECT_EQ(tool->movedObjects()->children(), QList<TGraphicsBase>({first, second}));
    EXPECT_EQ(sceneBounds(inside), before);
    EXPECT_EQ(undo()->count(), 1);
}

TEST_F(SelectionScene, AClickOnEmptyCanvasFirstCancelsARunningTransform)
{
    REQUIRE_CANVAS_VIEW(shown);
    // Cancelling is for the view that has the keyboard.
    ASSERT_TRUE(shown.focus());

    // With a curve first in the selection, the transform keeps the click.
    shown.view.setSelection({a}, false);
    shown.view.appendControl(viewtestControl(0x1001003u));
    click(QPointF(100, 110));
    EXPECT_TRUE(shown.view.hasControl(0x1001003u));
    EXPECT_EQ(selected(), QList<TGraphicsBase>({a}));

    const TGraphicsGroup group;
    shown.root->addChild(group);
    shown.view.setSelection({group}, false);
    shown.view.appendControl(viewtestControl(0x1001003u));
    click(QPointF(100, 110));
    EXPECT_FALSE(shown.view.hasControl(0x1001003u));
    EXPECT_EQ(selected(), QList<TGraphicsBase>({group}));
    click(QPointF(100, 110));
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(SelectionScene, AltAtThePressShowsTheCloneCursorUntilAKeyIsReleased)
{
    REQUIRE_CANVAS_VIEW(shown);
    const QRectF before = sceneBounds(b);
    const QImage normal = tool->toolCursor().pixmap().toImage();
    shown.press(QPointF(80, 30), Qt::AltModifier);
    shown.move(QPointF(82, 30), Qt::AltModifier);
    shown.move(QPointF(84, 30), Qt::AltModifier);
    EXPECT_TRUE(tool->cloneCursorShown());
    EXPECT_NE(shown.view.cursor().pixmap().toImage(), normal);
    shown.release(QPointF(84, 30), Qt::AltModifier);
    // The objects move; no copy is made.
    EXPECT_EQ(sceneBounds(b), before.translated(4, 0));
    EXPECT_EQ(shown.root->getChildsCount(), 3);
    EXPECT_FALSE(tool->cloneCursorShown());
    EXPECT_EQ(shown.view.cursor().pixmap().toImage(), normal);
}

TEST_F(SelectionScene, SpaceAndZLendTheHandAndZoomAndGiveTheSelectionToolBack)
{
    REQUIRE_CANVAS_VIEW(shown);
    ASSERT_TRUE(shown.view.hasFocus());
    const QRectF beforeA = sceneBounds(a);

    // Held Space: a drag over an object pans the view instead of moving it.
    shown.keyPress(Qt::Key_Space);
    EXPECT_EQ(shown.view.tool()->objectType(), unsigned(AbstractToolData::HandTool));
    EXPECT_EQ(currentSelectionTool(), nullptr);
    const QTransform panFrom = shown.view.viewTransform();
    shown.dragAlong({QPointF(30, 30), QPointF(32, 30), QPointF(40, 35)});
    EXPECT_EQ(sceneBounds(a), beforeA);
    EXPECT_NE(shown.view.viewTransform(), panFrom);
    shown.keyRelease(Qt::Key_Space);
    ASSERT_NE(currentSelectionTool(), nullptr);
    EXPECT_EQ(shown.view.tool()->objectType(), unsigned(AbstractToolData::SelectionTool));

    // Held Z: a click zooms in one step about the point instead of selecting.
    shown.keyPress(Qt::Key_Z);
    EXPECT_EQ(shown.view.tool()->objectType(), unsigned(AbstractToolData::ZoomTool));
    const double scale = shown.view.scale();
    shown.click(QPointF(20, 30));
    EXPECT_NEAR(shown.view.scale(), scale * 1.04, 1e-9);
    EXPECT_TRUE(selected().isEmpty());
    shown.keyRelease(Qt::Key_Z);
    tool = currentSelectionTool();
    ASSERT_NE(tool, nullptr);

    // The tool given back selects and moves as ever, with one undo step
    // (back at zoom 2, where the moves are exact in points).
    shown.view.setViewTransform(QTransform::fromScale(2, 2));
    const QRectF beforeB = sceneBounds(b);
    click(QPointF(80, 30));
    EXPECT_EQ(selected(), QList<TGraphicsBase>({b}));
    shown.dragAlong({QPointF(80, 30), QPointF(82, 30), QPointF(90, 30)});
    EXPECT_EQ(sceneBounds(b), beforeB.translated(10, 0));
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("translate 'beta'"));
    shown.view.undo();
    EXPECT_EQ(sceneBounds(b), beforeB);
}

TEST_F(SelectionScene, TabStepsTheSelectionBackAmongItsSiblingsAndShiftTabOn)
{
    REQUIRE_CANVAS_VIEW(shown);
    QList<TGraphicsBase> siblings;
    for (int i = 0; i < shown.root->getChildsCount(); ++i)
        siblings << shown.root->childAt(i);
    const int n = siblings.size();
    ASSERT_GE(n, 3);
    click(QPointF(20, 30));
    ASSERT_EQ(selected(), QList<TGraphicsBase>({a}));
    int at = siblings.indexOf(a);
    // Tab goes one sibling back, Shift+Tab one on, both wrapping round.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int step;
    } presses[] = {{Qt::Key_Tab, Qt::NoModifier, -1},
                   {Qt::Key_Tab, Qt::NoModifier, -1},
                   {Qt::Key_Backtab, Qt::ShiftModifier, 1},
                   {Qt::Key_Backtab, Qt::ShiftModifier, 1},
                   {Qt::Key_Backtab, Qt::ShiftModifier, 1}};
    for (const auto& p : presses) {
        shown.keyClick(p.key, p.mods);
        at = (at + p.step + n) % n;
        EXPECT_EQ(selected(), QList<TGraphicsBase>({siblings.at(at)})) << at;
    }
    EXPECT_EQ(undo()->count(), 0);
}
