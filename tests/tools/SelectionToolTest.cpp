// The selection tool on a real view: pointer and key events through the
// view's own routing, the document and the undo stack checked after each
// gesture.

#include "view/InputTestSupport.h"

#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/SelectionToolData.h"
#include "tools/vCurveControl.h"
#include "view/vSelectionFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <limits>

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

// ------------------------------------------------- curves of a selected form

namespace {

const unsigned int CurveEditType = 0x1001004u;
const unsigned int FreeMeshCode = 0x1004101u;
const unsigned int FreeCurveTemplateCode = 0x100110au;

double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = len2 > 0 ? ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / len2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    const QPointF q = a + t * ab - p;
    return std::hypot(q.x(), q.y());
}

// The nearest distance from the point to any straight piece between
// successive points of any of the lines.
double distanceToLines(const QPointF& p, const QList<QVector<QPointF>>& lines)
{
    double best = std::numeric_limits<double>::infinity();
    for (const QVector<QPointF>& line : lines) {
        for (int i = 0; i < line.size(); ++i)
            best = std::min(best, segmentDistance(p, line.at(i), line.at(i + 1 < line.size() ? i + 1 : i)));
    }
    return best;
}

QList<vCurveControl> openEditors(vGLWidget& view)
{
    QList<vCurveControl> out;
    for (const TGraphicsBase& control : view.controls(CurveEditType))
        out << vCurveControl(control);
    return out;
}

QVector<int> pickedNodes(const vCurve& curve)
{
    QVector<int> out;
    for (int i = 0; i < curve->nodesCount(); ++i)
        if (curve->nodes().at(i).state & CurveControlData::SelectedBit)
            out << i;
    return out;
}

// A form from (20, 20) to (320, 220) at zoom 1 holding a free-curve
// template with one curve, a vector-mask curve and a wrinkle, all straight
// and level half a point off the pixel grid; the selection tool current.
struct FormCurvesScene : ::testing::Test
{
    FormCurvesScene()
    {
        form->addTemplate(freeTemplate);
        form->addTemplate(lines);
        QTransform toUnit;
        if (form.getAffineTransform(toUnit))
            toUnit = toUnit.inverted();
        templateCurve = level(140.5, toUnit);
        freeTemplate.addTemplateCurve(templateCurve);
        mask = level(60.5, QTransform());
        form->appendVectorMask(TGraphicsBase(mask));
        wrinkle = level(100.5, QTransform());
        form->appendWrinkle(wrinkle);
        TGraphicsGroup(canvas.root)->addChild(form);
        canvas.view.updateModel();
        canvas.view.setTool(AbstractToolData::SelectionTool);
    }
    ~FormCurvesScene() override { canvas.view.clearControls(CurveEditType); }

    static vCurve level(double y, const QTransform& map)
    {
        QVector<QPointF> points;
        for (double x : {60.0, 110.0, 160.0, 210.0, 260.0})
            points << map.map(QPointF(x, y));
        vCurve c(points, false);
        c->updateCurve();
        return c;
    }
    QList<TGraphicsBase> selected() { return canvas.view.selection(false)->children(); }
    void selectForm() { canvas.view.setSelection(QList<TGraphicsBase>{form}, true); }
    void moveAndClick(const QPointF& scene, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        canvas.move(scene + QPointF(37, 23));
        canvas.move(scene);
        canvas.click(scene, mods);
        QCoreApplication::processEvents();
    }
    void dragThrough(const QList<QPointF>& scene, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        canvas.move(scene.first() + QPointF(37, 23));
        canvas.move(scene.first());
        canvas.dragAlong(scene, mods);
        QCoreApplication::processEvents();
    }

    CanvasView canvas{1.0};
    TFreeMesh form{QRectF(20, 20, 300, 200)};
    TFreeCurveStrokesTemplate freeTemplate;
    TLinearStrokesTemplate lines;
    vCurve templateCurve{static_cast<CurveData*>(nullptr)};
    vCurve mask{static_cast<CurveData*>(nullptr)};
    vCurve wrinkle{static_cast<CurveData*>(nullptr)};
};

} // namespace

// A click within 2 points of a curve of the selected form opens it in the
// node editor: a template curve (which also makes its template the
// selection), a mask curve, a wrinkle, the form's left edge. A click 2.5
// points off, or any click on a locked form, selects as usual.
TEST_F(FormCurvesScene, AClickNearACurveOfTheSelectedFormOpensIt)
{
    REQUIRE_CANVAS_VIEW(canvas);
    struct Case
    {
        const char* what;
        QPointF at;
        std::function<bool(const vCurve&)> opened; // null: no editor
        bool templateSelected;
    };
    const auto is = [](const vCurve& expected) {
        return [expected](const vCurve& c) { return c == expected; };
    };
    const auto leftEdge = [this](const vCurve& c) {
        if (!form.colsEdges().contains(c))
            return false;
        for (const vNode& node : c->nodes())
            if (std::abs(node.position.x() - 20.0) > 1e-9)
                return false;
        return true;
    };
    const QList<Case> cases = {
        {"template curve", QPointF(130, 142), is(templateCurve), true},
        {"mask curve", QPointF(130, 59), is(mask), false},
        {"wrinkle", QPointF(180, 102), is(wrinkle), false},
        {"left edge", QPointF(21, 180), leftEdge, false},
        {"off the mask curve", QPointF(130, 63), nullptr, false},
        {"off everything", QPointF(130, 180), nullptr, false},
    };
    for (bool locked : {false, true}) {
        form->setLocked(locked);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (locked ? ", locked" : ""));
            canvas.view.clearControls(CurveEditType);
            selectForm();
            moveAndClick(c.at);
            const QList<vCurveControl> editors = openEditors(canvas.view);
            if (!c.opened || locked) {
                EXPECT_TRUE(editors.isEmpty());
                continue;
            }
            ASSERT_EQ(editors.size(), 1);
            EXPECT_TRUE(c.opened(editors.first().curve()));
            EXPECT_EQ(editors.first()->owner(), TGraphicsBase(form));
            if (c.templateSelected) {
                EXPECT_EQ(selected(), QList<TGraphicsBase>{freeTemplate});
            } else {
                EXPECT_EQ(selected(), QList<TGraphicsBase>{form});
            }
        }
    }
}

// With the node editor open a band picks the nodes inside it and an Alt
// lasso those inside the lasso, Shift adding to what was picked; a plain
// click first drops the picked nodes and the next one closes the editor.
TEST_F(FormCurvesScene, WithTheEditorOpenABandOrALassoPicksNodes)
{
    REQUIRE_CANVAS_VIEW(canvas);
    selectForm();
    moveAndClick(QPointF(130, 59));
    ASSERT_EQ(openEditors(canvas.view).size(), 1);
    ASSERT_EQ(openEditors(canvas.view).first().curve(), mask);
    const QList<TGraphicsBase> before = selected();

    // From empty canvas below the curve up over the middle three nodes.
    dragThrough({QPointF(90, 80), QPointF(100, 70), QPointF(150, 55), QPointF(230, 45)});
    EXPECT_EQ(pickedNodes(mask), (QVector<int>{1, 2, 3}));
    EXPECT_EQ(selected(), before) << "the band picked objects";
    EXPECT_EQ(openEditors(canvas.view).size(), 1);

    // A lasso round the first node alone, then with Shift round the last.
    dragThrough({QPointF(50, 75), QPointF(45, 70), QPointF(45, 50), QPointF(75, 50), QPointF(75, 75)},
                Qt::AltModifier);
    EXPECT_EQ(pickedNodes(mask), (QVector<int>{0}));
    dragThrough({QPointF(250, 75), QPointF(245, 70), QPointF(245, 50), QPointF(275, 50), QPointF(275, 75)},
                Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(pickedNodes(mask), (QVector<int>{0, 4}));

    moveAndClick(QPointF(130, 180));
    EXPECT_TRUE(pickedNodes(mask).isEmpty());
    EXPECT_EQ(openEditors(canvas.view).size(), 1);
    moveAndClick(QPointF(130, 180));
    EXPECT_TRUE(openEditors(canvas.view).isEmpty());
}

// A selected form keeps a click that falls on its drawn strokes even where
// another form lies over it; where it shows no stroke the form on top is
// taken.
TEST(SelectionToolHits, ASelectedFormKeepsTheClickOnItsDrawnStrokes)
{
    CanvasView canvas{1.0};
    REQUIRE_CANVAS_VIEW(canvas);
    canvas.view.setTool(AbstractToolData::SelectionTool);
    TFreeMesh below(QRectF(20, 20, 200, 150));
    below->addTemplate(TLinearStrokesTemplate());
    TFreeMesh above(QRectF(100, 20, 200, 150));
    above->addTemplate(TLinearStrokesTemplate());
    TGraphicsGroup(canvas.root)->addChild(below);
    TGraphicsGroup(canvas.root)->addChild(above);
    // The drawn strokes of the lower form as its preview shows them: ink on
    // the right half, from scene x 120 on.
    QImage preview(40, 30, QImage::Format_ARGB32);
    preview.fill(QColor(255, 255, 255, 0));
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            preview.setPixel(x, y, qRgb(0, 0, 0));
    below->setPreview(TPict(preview, 1.0, 1.0));
    canvas.view.updateModel();

    struct Case
    {
        QPointF at;
        TFreeMesh expected;
    };
    for (const Case& c : {Case{QPointF(150, 90), below}, Case{QPointF(110, 90), above}}) {
        SCOPED_TRACE(c.at.x());
        canvas.view.setSelection(QList<TGraphicsBase>{below}, true);
        canvas.move(c.at + QPointF(31, 17));
        canvas.move(c.at);
        canvas.click(c.at);
        QCoreApplication::processEvents();
        EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{c.expected});
    }
    // Hidden, the lower form's strokes no longer take the click.
    below->setVisible(false);
    canvas.view.setSelection(QList<TGraphicsBase>{below}, true);
    canvas.click(QPointF(150, 90));
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{above});
}

namespace {

// The strokes a render gives the free-curve template of a form: the
// template's items, which for this kind lie in scene coordinates.
QList<QVector<QPointF>> renderedStrokes(const TFreeMesh& form, const TFreeCurveStrokesTemplate& drawn)
{
    RenderStrokesData ctx;
    ctx.stepMask = 63;
    form->buildStrokes(&ctx);
    QList<QVector<QPointF>> out;
    for (int i = 0; i < drawn->itemsCount(); ++i) {
        QTransform unused;
        const vCurve stroke(drawn->itemAt(i, unused));
        if (stroke.isNull())
            continue;
        QVector<QPointF> line;
        for (const vNode& node : stroke->nodes())
            line << node.position;
        out << line;
    }
    return out;
}

bool changedAround(const QImage& a, const QImage& b, const QPoint& at, int reach)
{
    for (int y = at.y() - reach; y <= at.y() + reach; ++y)
        for (int x = at.x() - reach; x <= at.x() + reach; ++x)
            if (a.valid(x, y) && b.valid(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return true;
    return false;
}

} // namespace

// As a person meets it: five clicks and Escape with the pencil draw a
// curve; with the selection tool a click elsewhere on the form selects it
// and a click on the curve shows its nodes; a dragged node takes the
// rendered strokes with it; a band over three of the five nodes picks those
// three; undo puts the dragged node back.
TEST(SelectionToolCurves, APencilCurveOpensAgainForEditing)
{
    CanvasView canvas{2.0};
    REQUIRE_CANVAS_VIEW(canvas);
    const QString continueKey = QStringLiteral("continue_drawing");
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config")).setValue(continueKey, true);
    canvas.view.setTool(AbstractToolData::PencilTool);
    canvas.grab();
    const QList<QPointF> clicked = {{50, 50}, {80, 60}, {110, 50}, {140, 60}, {170, 50}};
    for (const QPointF& p : clicked) {
        canvas.move(p + QPointF(3, 7));
        canvas.move(p);
        canvas.click(p);
        QCoreApplication::processEvents();
    }
    canvas.keyClick(Qt::Key_Escape);
    QCoreApplication::processEvents();

    TFreeMesh form{vxGraphics()};
    for (const TGraphicsBase& child : TGraphicsGroup(canvas.root)->children())
        if (!child.isNull() && child->objectType() == FreeMeshCode)
            form = TFreeMesh(child);
    ASSERT_FALSE(form.isNull()) << "the pencil made no form";
    TFreeCurveStrokesTemplate drawn;
    for (const TGraphicsBase& child : TGraphicsGroup(form)->children())
        if (!child.isNull() && child->objectType() == FreeCurveTemplateCode)
            drawn = TFreeCurveStrokesTemplate(child);
    ASSERT_FALSE(drawn.isNull());
    ASSERT_EQ(drawn.templateCurves()->getChildsCount(), 1);
    const vCurve curve(drawn.templateCurves()->childAt(0));
    ASSERT_EQ(curve->nodesCount(), 5);
    const QTransform toScene = form.meshToTemplTx().inverted();
    const auto sceneNode = [&](int i) { return toScene.map(curve->nodes().at(i).position); };
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(sceneNode(i).x(), clicked.at(i).x(), 1e-6);
        EXPECT_NEAR(sceneNode(i).y(), clicked.at(i).y(), 1e-6);
    }
    canvas.view.setTool(AbstractToolData::SelectionTool);
    canvas.view.clearControls(CurveEditType);
    const int drawingSteps = canvas.view.undoStack()->count();

    // Elsewhere on the form: the form is selected, no editor.
    const QPointF elsewhere(100, 100);
    canvas.move(elsewhere + QPointF(5, 5));
    canvas.move(elsewhere);
    canvas.click(elsewhere);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{form});
    EXPECT_TRUE(openEditors(canvas.view).isEmpty());
    const QImage closed = canvas.grab();

    // On the curve, half way between the first two nodes.
    const QPointF onCurve = (clicked.at(0) + clicked.at(1)) / 2;
    canvas.move(onCurve + QPointF(5, 5));
    canvas.move(onCurve);
    canvas.click(onCurve);
    QCoreApplication::processEvents();
    ASSERT_EQ(openEditors(canvas.view).size(), 1);
    EXPECT_EQ(openEditors(canvas.view).first().curve(), curve);
    EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{drawn});
    const QImage opened = canvas.grab();
    for (const QPointF& p : clicked)
        EXPECT_TRUE(changedAround(closed, opened, canvas.pixel(p), 3)) << "no node shown at " << p.x();

    // The middle node dragged down by 20 points.
    const QList<QVector<QPointF>> strokesBefore = renderedStrokes(form, drawn);
    ASSERT_FALSE(strokesBefore.isEmpty()) << "the form rendered no strokes";
    const QPointF from = clicked.at(2);
    const QPointF to = from + QPointF(0, 20);
    EXPECT_LT(distanceToLines(from, strokesBefore), 1.0);
    canvas.move(from + QPointF(5, 5));
    canvas.move(from);
    canvas.dragAlong({from, from + QPointF(0, 4), from + QPointF(0, 12), to});
    QCoreApplication::processEvents();
    EXPECT_NEAR(sceneNode(2).x(), to.x(), 1e-6);
    EXPECT_NEAR(sceneNode(2).y(), to.y(), 1e-6);
    ASSERT_EQ(canvas.view.undoStack()->count(), drawingSteps + 1);
    const QList<QVector<QPointF>> strokesAfter = renderedStrokes(form, drawn);
    EXPECT_LT(distanceToLines(to, strokesAfter), 1.0) << "the strokes did not follow the node";
    EXPECT_GT(distanceToLines(from, strokesAfter), 10.0) << "the strokes stayed where the node was";

    // A band from empty canvas over the second, third and fourth nodes.
    ASSERT_EQ(openEditors(canvas.view).size(), 1);
    const QPointF corner(70, 95);
    canvas.move(corner + QPointF(5, 5));
    canvas.move(corner);
    canvas.dragAlong({corner, corner + QPointF(5, -5), QPointF(120, 60), QPointF(150, 40)});
    QCoreApplication::processEvents();
    EXPECT_EQ(pickedNodes(curve), (QVector<int>{1, 2, 3}));
    EXPECT_EQ(canvas.view.undoStack()->count(), drawingSteps + 1) << "picking nodes is no undo step";

    canvas.view.undo();
    EXPECT_NEAR(sceneNode(2).x(), from.x(), 1e-6);
    EXPECT_NEAR(sceneNode(2).y(), from.y(), 1e-6);
    canvas.view.clearControls(CurveEditType);
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config")).setValue(continueKey, false);
}
