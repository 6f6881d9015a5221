// The curve-edit control on a real view under the test X server: a form
// with a free-curve template, a vector mask and a wrinkle, curves opened for
// editing, QTest pointer events in device pixels, judged by the hover state,
// the curves' nodes, the undo rows by name, the saved project before and
// after undo and the pixels the view shows.

#include "view/InputTestSupport.h"

#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/vCurveControl.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include <cmath>
#include <functional>

using namespace inputtest;

namespace {

const unsigned int CurveControlType = 0x1001004u;

QVector<QPointF> positions(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& node : curve->nodes())
        out << node.position;
    return out;
}

vCurve polyline(const QVector<QPointF>& points, bool closed = false)
{
    vCurve c(points, closed);
    c->updateCurve();
    return c;
}

// A form over the left of the view with a free-curve template, opened
// curves owned by the form, the selection tool in charge.
struct EditScene
{
    explicit EditScene(double zoom = 1.0) : canvas(zoom)
    {
        form->addTemplate(freeTemplate);
        TGraphicsGroup(canvas.root)->addChild(form);
        canvas.view.updateModel();
        canvas.view.setTool(AbstractToolData::SelectionTool);
        // Shown once before anything is saved: a paint brings the page's
        // picture in line with the source display switches of the process.
        if (canvas.ready())
            canvas.grab();
    }
    ~EditScene() { canvas.view.clearControls(CurveControlType); }

    double zoom() const { return canvas.view.scale(); }
    // The form's unit square to the scene.
    QTransform affine() const
    {
        QTransform t;
        EXPECT_TRUE(form.getAffineTransform(t));
        return t;
    }
    vCurveControl open(const vCurve& curve, const QTransform& tx = QTransform())
    {
        vCurveControl control(&canvas.view);
        control.setCurve(curve, tx);
        control->setOwner(form);
        canvas.view.appendControl(control);
        return control;
    }
    vCurve maskCurve(const QVector<QPointF>& points, bool closed = false)
    {
        const vCurve c = polyline(points, closed);
        form->appendVectorMask(TGraphicsBase(c));
        return c;
    }
    vCurve templateCurve(const QVector<QPointF>& scenePoints)
    {
        QVector<QPointF> unit;
        for (const QPointF& p : scenePoints)
            unit << affine().inverted().map(p);
        const vCurve c = polyline(unit);
        freeTemplate.addTemplateCurve(c);
        return c;
    }

    // Pointer events at device pixels.
    void moveTo(const QPoint& pixel)
    {
        QTest::mouseMove(canvas.view.windowHandle(), pixel);
        QCoreApplication::processEvents();
    }
    void hoverAt(const QPoint& pixel)
    {
        // A move elsewhere first: the window system drops a move that does
        // not move.
        moveTo(pixel + QPoint(97, 61));
        moveTo(pixel);
    }
    void dragPixels(const QList<QPoint>& pixels, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        hoverAt(pixels.first());
        QTest::mousePress(canvas.view.windowHandle(), Qt::LeftButton, mods, pixels.first());
        for (int i = 1; i < pixels.size(); ++i)
            QTest::mouseEvent(QTest::MouseMove, canvas.view.windowHandle(), Qt::NoButton, mods, pixels.at(i));
        QTest::mouseRelease(canvas.view.windowHandle(), Qt::LeftButton, mods, pixels.last());
        QCoreApplication::processEvents();
    }
    QPoint pixel(const QPointF& scene) const { return canvas.pixel(scene); }
    QPointF scene(const QPoint& pixel) const { return canvas.view.viewTransform().inverted().map(QPointF(pixel)); }

    QByteArray saved() const
    {
        QByteArray bytes;
        if (!vProjectHandler::projectFileBytes(canvas.document, QColor(Qt::white), bytes))
            return QByteArray();
        return testsupport::canonicalXml(bytes);
    }
    QUndoStack* history() { return canvas.view.undoStack(); }
    QStringList rows()
    {
        QStringList out;
        for (int i = 0; i < history()->count(); ++i)
            out << history()->text(i);
        return out;
    }

    CanvasView canvas;
    TFreeMesh form{QRectF(0, 0, 400, 240)};
    TFreeCurveStrokesTemplate freeTemplate;
};

#define REQUIRE_XMLLINT()                                                                          \
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint")

} // namespace

// One table of pointer offsets at zoom 1 and 4: a node 7.9 device pixels
// away along an axis is hit and 8.1 is not; of two nodes at equal distance
// the later one wins; the line is hit at 2.9 pixels and missed at 3.1.
TEST(CurveControlHitTest, NodeAndLineToleranceInDevicePixelsAtEveryZoom)
{
    struct Case
    {
        QPointF offset; // from the node (or the line) to the pointer, device pixels
        bool onLine;    // the offset is measured from the line's middle, not a node
        bool hit;
    };
    const Case cases[] = {
        {{7.9, 0}, false, true},  {{8.1, 0}, false, false}, {{0, 7.9}, false, true},
        {{0, -8.1}, false, false}, {{-7.9, 0}, false, true}, {{0, 2.9}, true, true},
        {{0, -3.1}, true, false}, {{0, -2.9}, true, true},  {{0, 3.1}, true, false},
    };
    for (double zoom : {1.0, 4.0}) {
        EditScene s(zoom);
        REQUIRE_CANVAS_VIEW(s.canvas);
        const QPoint pointer(230, 150);
        for (const Case& c : cases) {
            // The node, or the line's middle, lies at the pointer less the
            // offset, in device pixels; the other nodes are far away.
            const QPointF at = s.scene(pointer) - c.offset / zoom;
            const double far = 60 / zoom;
            const vCurve curve = c.onLine ? s.maskCurve({at - QPointF(far, 0), at + QPointF(far, 0)})
                                          : s.maskCurve({at - QPointF(far, far), at, at + QPointF(far, far)});
            const vCurveControl control = s.open(curve);
            s.canvas.grab(); // the line's tolerance is measured at the last paint
            s.hoverAt(pointer);
            if (c.onLine)
                EXPECT_EQ(control.hasHoveredCurve(), c.hit) << zoom << " " << c.offset.x() << "," << c.offset.y();
            else
                EXPECT_EQ(control->hoveredNodeIx(), c.hit ? 1 : -1)
                    << zoom << " " << c.offset.x() << "," << c.offset.y();
            s.canvas.view.clearControls(CurveControlType);
        }

        // Two nodes 5 pixels to either side: the later one is hovered.
        const QPointF mid = s.scene(pointer);
        const vCurve pair = s.maskCurve({mid - QPointF(5 / zoom, 0), mid + QPointF(5 / zoom, 0)});
        const vCurveControl control = s.open(pair);
        s.hoverAt(pointer);
        EXPECT_EQ(control->hoveredNodeIx(), 1) << zoom;
        EXPECT_TRUE(control.isHoveredNode());
    }
}

// Frame and polygon selection pick the nodes inside, keep earlier ones only
// when asked, and leave the current node as it was when none is inside.
TEST(CurveControlSelection, FrameAndPolygonPickTheNodesInside)
{
    EditScene s;
    REQUIRE_CANVAS_VIEW(s.canvas);
    const vCurve curve = s.maskCurve({{10, 10}, {50, 10}, {90, 10}, {90, 50}});
    const vCurveControl control = s.open(curve);
    const auto selected = [&] {
        QVector<int> out;
        for (int i = 0; i < curve->nodesCount(); ++i)
            if (curve->nodes().at(i).state & CurveControlData::SelectedBit)
                out << i;
        return out;
    };
    control.selectByFrame(QRectF(0, 0, 60, 20), false);
    EXPECT_EQ(selected(), (QVector<int>{0, 1}));
    EXPECT_EQ(control->currentNodeIx(), 1);
    control.selectByFrame(QRectF(200, 200, 5, 5), false);
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(control->currentNodeIx(), 1);
    control.selectByPolygon(QPolygonF({{80, 0}, {100, 0}, {100, 60}, {80, 60}}), false);
    EXPECT_EQ(selected(), (QVector<int>{2, 3}));
    control.selectByFrame(QRectF(0, 0, 20, 20), true);
    EXPECT_EQ(selected(), (QVector<int>{0, 2, 3}));
    EXPECT_EQ(control->currentNodeIx(), 0);
    EXPECT_TRUE(control.hasSelectedNodeOn());
    // Only the two ends of the open curve: none counts.
    control.selectByPolygon(QPolygonF({{0, 0}, {20, 0}, {20, 20}, {0, 20}}), false);
    control.selectByFrame(QRectF(80, 40, 20, 20), true);
    EXPECT_FALSE(control.hasSelectedNodeOn());
    EXPECT_EQ(control.selectedNodeIx(), 0);
    control.unselectNodes();
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(control->currentNodeIx(), -1);
}

// A rubber band drawn with the selection tool over part of an edited curve
// marks the nodes it caught as a click marks a single chosen node, and only
// those: the pixel at the centre of each marker tells.
TEST(CurveControlSelection, NodesCaughtByTheBandAreDrawnAsChosen)
{
    EditScene s;
    REQUIRE_CANVAS_VIEW(s.canvas);
    const QVector<QPointF> at{{60, 120}, {140, 120}, {220, 120}, {300, 120}};
    const vCurve curve = s.maskCurve(at);
    s.open(curve);
    const auto centre = [&](const QImage& image, int i) {
        const QPoint p = s.pixel(at.at(i));
        return image.pixel(p.x(), p.y());
    };

    // One node chosen by a click: how a chosen marker looks.
    s.hoverAt(s.pixel(at.at(3)));
    QTest::mouseClick(s.canvas.view.windowHandle(), Qt::LeftButton, Qt::NoModifier, s.pixel(at.at(3)));
    QCoreApplication::processEvents();
    QImage image = s.canvas.grab();
    const QRgb chosen = centre(image, 3);
    const QRgb plain = centre(image, 1);
    ASSERT_NE(chosen, plain);

    // A click on empty canvas drops the choice; the band then catches the
    // first two nodes.
    s.hoverAt(s.pixel(QPointF(180, 200)));
    QTest::mouseClick(s.canvas.view.windowHandle(), Qt::LeftButton, Qt::NoModifier, s.pixel(QPointF(180, 200)));
    QCoreApplication::processEvents();
    QList<QPoint> band;
    for (int k = 0; k <= 8; ++k)
        band << s.pixel(QPointF(30, 60) + QPointF(150, 100) * k / 8.0);
    s.dragPixels(band);
    s.hoverAt(s.pixel(QPointF(250, 220)));
    image = s.canvas.grab();
    for (int i = 0; i < at.size(); ++i) {
        const bool caught = i < 2;
        EXPECT_EQ(centre(image, i) == chosen, caught) << "node " << i;
        EXPECT_EQ(bool(curve->nodes().at(i).state & CurveControlData::SelectedBit), caught) << "node " << i;
    }
}

// A node drag is one "move nodes" row and ends the node at the pointer; a
// release within 0.8 pixels of the start puts it back exactly; undo gives the
// saved project back.
TEST(CurveControlDrag, AMaskNodeFollowsThePointerAndSnapsBackNearItsStart)
{
    EditScene s(2.0);
    REQUIRE_CANVAS_VIEW(s.canvas);
    REQUIRE_XMLLINT();
    const QPointF start(60.15, 50.2);
    const vCurve curve = s.maskCurve({{20, 50}, start, {110, 80}});
    s.open(curve);
    const QByteArray before = s.saved();
    ASSERT_FALSE(before.isEmpty());

    const QPoint grab = s.pixel(start);
    const QPoint target(grab + QPoint(40, 25));
    s.dragPixels({grab, grab + QPoint(10, 10), target});
    EXPECT_EQ(s.rows(), QStringList{QStringLiteral("move nodes")});
    const QPointF end = s.scene(target);
    EXPECT_NEAR(curve->nodes().at(1).position.x(), end.x(), 1e-6);
    EXPECT_NEAR(curve->nodes().at(1).position.y(), end.y(), 1e-6);
    s.canvas.view.undo();
    EXPECT_EQ(s.saved(), before);

    // Back within 0.8 pixels of where it was grabbed: exactly the start.
    s.dragPixels({grab, grab + QPoint(30, 0), grab});
    EXPECT_EQ(curve->nodes().at(1).position, start);
}

// Dragging the last node within 4 pixels of the first closes the curve in
// the same row; undo gives the project back.
TEST(CurveControlDrag, TheLastNodeOntoTheFirstClosesTheCurve)
{
    EditScene s;
    REQUIRE_CANVAS_VIEW(s.canvas);
    REQUIRE_XMLLINT();
    const vCurve curve = s.maskCurve({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    s.open(curve);
    const QByteArray before = s.saved();
    s.dragPixels({s.pixel(QPointF(100, 200)), QPoint(110, 150), QPoint(102, 103)});
    EXPECT_EQ(s.rows(), QStringList{QStringLiteral("move nodes")});
    EXPECT_TRUE(curve->isClosed());
    EXPECT_EQ(positions(curve), (QVector<QPointF>{{100, 100}, {200, 100}, {200, 200}}));
    s.canvas.view.undo();
    EXPECT_FALSE(curve->isClosed());
    EXPECT_EQ(s.saved(), before);
}

// An end node dragged onto an end of another open curve: "move nodes" and
// "merge curves", n1 + n2 - 1 nodes oriented by which ends met, and two
// undos give the project back with the second curve at its former place.
TEST(CurveControlDrag, AnEndDraggedOntoAnotherCurvesEndMergesThem)
{
    struct Case
    {
        bool dragFirst;
        bool ontoLast;
    };
    const Case cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        EditScene s;
        REQUIRE_CANVAS_VIEW(s.canvas);
        REQUIRE_XMLLINT();
        const QVector<QPointF> second = {{100, 150}, {150, 170}, {200, 150}};
        const QVector<QPointF> first = {{100, 60}, {150, 40}, {200, 60}};
        const vCurve b = s.templateCurve(second);
        const vCurve a = s.templateCurve(first);
        s.open(a, s.affine());
        s.open(b, s.affine());
        const QByteArray before = s.saved();
        const QPointF from = c.dragFirst ? first.first() : first.last();
        const QPointF onto = c.ontoLast ? second.last() : second.first();
        s.dragPixels({s.pixel(from), s.pixel((from + onto) / 2), s.pixel(onto)});
        EXPECT_EQ(s.rows(), (QStringList{QStringLiteral("move nodes"), QStringLiteral("merge curves")}));

        // The joined polyline by hand: the dragged end last, the met end first.
        QVector<QPointF> head = first;
        (c.dragFirst ? head.first() : head.last()) = onto;
        if (c.dragFirst)
            std::reverse(head.begin(), head.end());
        QVector<QPointF> tail = second;
        if (c.ontoLast)
            std::reverse(tail.begin(), tail.end());
        QVector<QPointF> joined = head + tail.mid(1);
        const QVector<QPointF> got = positions(a);
        ASSERT_EQ(got.size(), first.size() + second.size() - 1);
        for (int i = 0; i < got.size(); ++i) {
            const QPointF p = s.affine().map(got.at(i));
            EXPECT_NEAR(p.x(), joined.at(i).x(), 1e-6) << i;
            EXPECT_NEAR(p.y(), joined.at(i).y(), 1e-6) << i;
        }
        EXPECT_EQ(s.freeTemplate.templateCurves()->children(), QList<TGraphicsBase>{a});
        s.canvas.view.undo();
        s.canvas.view.undo();
        EXPECT_EQ(s.freeTemplate.templateCurves()->children(), (QList<TGraphicsBase>{b, a}));
        EXPECT_EQ(s.saved(), before);
    }
}

// A node drag records every curve it moves: selected nodes of another
// opened curve of the same owner move with it and come back on undo.
TEST(CurveControlDrag, UndoBringsBackEveryCurveTheDragMoved)
{
    EditScene s;
    REQUIRE_CANVAS_VIEW(s.canvas);
    const vCurve a = s.maskCurve({{50, 50}, {100, 50}, {150, 50}});
    const vCurve b = s.maskCurve({{50, 150}, {100, 150}, {150, 150}});
    s.open(a);
    const vCurveControl other = s.open(b);
    other.selectByFrame(QRectF(90, 140, 20, 20), false);
    const QVector<QPointF> was = positions(b);
    s.dragPixels({s.pixel(QPointF(100, 50)), QPoint(110, 60), QPoint(120, 70)});
    EXPECT_EQ(b->nodes().at(1).position, QPointF(120, 170));
    EXPECT_EQ(a->nodes().at(1).position, QPointF(120, 70));
    s.canvas.view.undo();
    EXPECT_EQ(positions(b), was);
    EXPECT_EQ(a->nodes().at(1).position, QPointF(100, 50));
}

// Clicking the add marker in the middle of a straight piece adds two
// handles and no node; double clicks on a corner between cubic pieces
// smooth and unsmooth it.
TEST(CurveControlClick, AddMarkersAndDoubleClicks)
{
    EditScene s;
    REQUIRE_CANVAS_VIEW(s.canvas);
    const vCurve curve = s.maskCurve({{100, 100}, {200, 100}, {300, 150}});
    s.open(curve);
    s.hoverAt(s.pixel(QPointF(150, 100)));
    QTest::mouseClick(s.canvas.view.windowHandle(), Qt::LeftButton, Qt::NoModifier, s.pixel(QPointF(150, 100)));
    EXPECT_EQ(s.rows(), QStringList{QStringLiteral("add node")});
    ASSERT_EQ(curve->nodesCount(), 5);
    EXPECT_EQ(curve->nodes().at(1).kind(), int(vNode::Control));
    EXPECT_EQ(curve->nodes().at(2).kind(), int(vNode::Control));
    EXPECT_NEAR(curve->nodes().at(1).position.x(), 100 + 100.0 / 3, 1e-9);

    // The second piece becomes cubic by the same marker, then node 3 lies
    // between two cubic pieces.
    const QPointF second = (QPointF(200, 100) + QPointF(300, 150)) / 2;
    s.hoverAt(s.pixel(second));
    QTest::mouseClick(s.canvas.view.windowHandle(), Qt::LeftButton, Qt::NoModifier, s.pixel(second));
    ASSERT_EQ(curve->nodesCount(), 7);
    const QPoint corner = s.pixel(QPointF(200, 100));
    for (const QString& expected : {QStringLiteral("smooth node"), QStringLiteral("unsmooth node")}) {
        s.hoverAt(corner);
        QTest::mouseClick(s.canvas.view.windowHandle(), Qt::LeftButton, Qt::NoModifier, corner);
        s.canvas.shown.mouse(QEvent::MouseButtonDblClick, QPointF(corner));
        s.canvas.shown.mouse(QEvent::MouseButtonRelease, QPointF(corner));
        EXPECT_EQ(s.history()->text(s.history()->count() - 1), expected);
        EXPECT_EQ(bool(curve->nodes().at(3).state & vNode::Smooth), expected == QStringLiteral("smooth node"));
    }
}

// The red outline and the node markers show where the curve and its nodes
// are on screen; the outline widens to 7 pixels while the line is hovered.
TEST(CurveControlPaint, OutlineAndMarkersWhereTheMappingPutsThem)
{
    EditScene s;
    REQUIRE_CANVAS_VIEW(s.canvas);
    const vCurve curve = s.maskCurve({{100, 200}, {200, 200}, {300, 200}});
    s.open(curve);
    s.hoverAt(QPoint(450, 50));
    const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 170 && qBlue(p) < 170; };
    const auto width = [&](const QImage& image, int x, int y) {
        int n = 0;
        for (int dy = -10; dy <= 10; ++dy)
            n += red(image.pixel(x, y + dy));
        return n;
    };
    const QPoint on = s.pixel(QPointF(125, 200));
    QImage image = s.canvas.grab();
    EXPECT_NEAR(width(image, on.x(), on.y()), 4, 1);
    // The middle node's marker: a square of half-size 4 around the node.
    const QPoint node = s.pixel(QPointF(200, 200));
    bool top = false;
    for (int dy = -1; dy <= 1; ++dy)
        top = top || red(image.pixel(node.x(), node.y() - 4 + dy));
    EXPECT_TRUE(top);
    EXPECT_FALSE(red(image.pixel(node.x(), node.y() - 9)));
    EXPECT_FALSE(red(image.pixel(node.x() + 9, node.y() - 9)));

    s.hoverAt(s.pixel(QPointF(175, 201)));
    image = s.canvas.grab();
    EXPECT_NEAR(width(image, on.x(), on.y()), 7, 1);
}

namespace {

// The selected bit of the given nodes set, the last one made the current
// node, as a frame around each would.
void pick(const vCurveControl& control, const QList<int>& indices)
{
    control.unselectNodes();
    const vCurve curve = control.curve();
    for (int i : indices) {
        const QPointF p = control.curveTx().map(curve->nodes().at(i).position);
        control.selectByFrame(QRectF(p - QPointF(0.01, 0.01), QSizeF(0.02, 0.02)), true);
    }
}

vCurve nodesCurve(const QVector<vNode>& nodes, bool closed = false)
{
    vCurve c(nodes, closed);
    c->updateCurve();
    return c;
}

// Handles sit in pairs between two on-curve nodes, nowhere else.
bool wellFormed(const vCurve& curve)
{
    const QVector<vNode>& n = curve->nodes();
    const int count = n.size();
    for (int i = 0; i < count; ++i) {
        if (n.at(i).kind() != vNode::Control)
            continue;
        const bool pairNext = i + 1 < count || curve->isClosed();
        const vNode& next = n.at((i + 1) % count);
        const vNode& prev = n.at((i - 1 + count) % count);
        if (i == 0 && !curve->isClosed())
            return false;
        if (next.kind() == vNode::Control) {
            const vNode& after = n.at((i + 2) % count);
            if (!prev.isOnCurve() || !after.isOnCurve() || !pairNext)
                return false;
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// One table of node removals: which nodes go with the current one and
// whether the joined piece is straight or cubic; each is one row "remove
// node" and undo gives the project back.
TEST(CurveControlRemoval, SelectedNodesGoWithTheirHandles)
{
    const int C = vNode::Corner, H = vNode::Control;
    struct Case
    {
        const char* what;
        QVector<vNode> nodes;
        bool closed;
        QList<int> selected;
        QVector<int> kept; // indices of the old nodes that stay, in order
    };
    const QVector<vNode> twoCubics = {{100, 100, C}, {120, 60, H}, {160, 60, H}, {180, 100, C},
                                      {200, 140, H}, {240, 140, H}, {260, 100, C}};
    const Case cases[] = {
        {"corner between two cubics keeps a handle of each", twoCubics, false, {3}, {0, 1, 5, 6}},
        {"corner between a line and a cubic leaves a line",
         {{100, 100, C}, {180, 100, C}, {200, 140, H}, {240, 140, H}, {260, 100, C}}, false, {1}, {0, 4}},
        {"one handle takes its partner", twoCubics, false, {2}, {0, 3, 4, 5, 6}},
        {"the first node of an open curve takes both handles of its piece", twoCubics, false, {0}, {3, 4, 5, 6}},
        {"a closed curve keeping two handles stays", twoCubics, true, {6}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EditScene s;
        REQUIRE_CANVAS_VIEW(s.canvas);
        REQUIRE_XMLLINT();
        const vCurve curve = nodesCurve(c.nodes, c.closed);
        s.form->appendVectorMask(TGraphicsBase(curve));
        const vCurveControl control = s.open(curve);
        const QByteArray before = s.saved();
        pick(control, c.selected);
        ASSERT_TRUE(control.removeSelectedNodes()) << c.what;
        EXPECT_EQ(s.rows(), QStringList{QStringLiteral("remove node")}) << c.what;
        QVector<QPointF> expected;
        for (int i : c.kept)
            expected << c.nodes.at(i).position;
        EXPECT_EQ(positions(curve), expected) << c.what;
        EXPECT_TRUE(wellFormed(curve)) << c.what;
        EXPECT_EQ(curve->isClosed(), c.closed) << c.what;
        s.canvas.view.undo();
        EXPECT_EQ(s.saved(), before) << c.what;
    }
}

// Curves too short to keep leave through their owner's command; a junction
// node removes nothing.
TEST(CurveControlRemoval, TooShortCurvesLeaveAndJunctionsStay)
{
    EditScene s;
    REQUIRE_CANVAS_VIEW(s.canvas);
    REQUIRE_XMLLINT();
    const vCurve pair = s.maskCurve({{20, 20}, {80, 20}});
    const vCurve keep = s.maskCurve({{20, 60}, {80, 60}, {80, 90}});
    const vCurveControl control = s.open(pair);
    const QByteArray before = s.saved();
    pick(control, {1});
    ASSERT_TRUE(control.removeSelectedNodes());
    EXPECT_EQ(s.rows(), QStringList{QStringLiteral("remove node")});
    EXPECT_EQ(s.form->vectorMask(), QList<TGraphicsBase>{keep});
    s.canvas.view.undo();
    EXPECT_EQ(s.form->vectorMask(), (QList<TGraphicsBase>{pair, keep}));
    EXPECT_EQ(s.saved(), before);

    // Every node of a closed curve: the curve goes.
    s.canvas.view.clearControls(CurveControlType);
    const vCurve loop = s.maskCurve({{120, 20}, {180, 20}, {180, 80}, {120, 80}}, true);
    const vCurveControl loopControl = s.open(loop);
    pick(loopControl, {0, 1, 2, 3});
    ASSERT_TRUE(loopControl.removeSelectedNodes());
    EXPECT_FALSE(s.form->vectorMask().contains(loop));

    // A junction as the current node: nothing happens.
    s.canvas.view.clearControls(CurveControlType);
    vCurve junction = s.maskCurve({{20, 150}, {80, 150}, {140, 150}});
    junction->nodesRef()[1].state |= CurveControlData::JunctionBit;
    const vCurveControl junctionControl = s.open(junction);
    pick(junctionControl, {0, 1});
    const int rows = s.history()->count();
    EXPECT_FALSE(junctionControl.removeSelectedNodes());
    EXPECT_EQ(junction->nodesCount(), 3);
    EXPECT_EQ(s.history()->count(), rows);
}

// A curve closed by dragging its end onto its start is removed from as the
// closed curve it is now: the pieces stay paired.
TEST(CurveControlRemoval, ACurveClosedByADragIsTreatedAsClosed)
{
    EditScene s;
    REQUIRE_CANVAS_VIEW(s.canvas);
    const int C = vNode::Corner, H = vNode::Control;
    const vCurve curve = nodesCurve({{100, 100, C}, {130, 60, H}, {170, 60, H}, {200, 100, C}, {230, 140, H},
                                     {270, 140, H}, {300, 100, C}, {270, 200, H}, {130, 200, H}, {100, 102.5, C}});
    s.form->appendVectorMask(TGraphicsBase(curve));
    const vCurveControl control = s.open(curve);
    s.dragPixels({s.pixel(QPointF(100, 102.5)), QPoint(120, 130), s.pixel(QPointF(100, 100))});
    ASSERT_TRUE(curve->isClosed());
    ASSERT_EQ(curve->nodesCount(), 9);
    pick(control, {0});
    ASSERT_TRUE(control.removeSelectedNodes());
    EXPECT_TRUE(curve->isClosed());
    EXPECT_TRUE(wellFormed(curve));
    QVector<int> kinds;
    for (const vNode& node : curve->nodes())
        kinds << node.kind();
    EXPECT_EQ(kinds, (QVector<int>{C, H, H, C, H, H}));
}

// With no node selected the edited curves leave by their owner's command;
// undo puts each back at its index. Curves that live nowhere push nothing.
TEST(CurveControlRemoval, WholeCurvesLeaveByTheirOwnersCommand)
{
    // Each maker puts three curves where its kind lives and hands back the
    // middle one, so that the index shows.
    using Maker = std::function<vCurve(EditScene&)>;
    using Lister = std::function<QList<TGraphicsBase>(EditScene&)>;
    struct Case
    {
        const char* row;
        Maker make;
        Lister list;
        bool inTemplate;
        bool sameObject; // undo brings back the object itself, not a copy read back
    };
    const auto three = [](const std::function<void(const vCurve&)>& add) {
        QList<vCurve> made;
        for (int i = 0; i < 3; ++i) {
            made << polyline({{40.0 + 50 * i, 40}, {80.0 + 50 * i, 90}});
            add(made.last());
        }
        return made.at(1);
    };
    const Case cases[] = {
        {"remove curve",
         [&](EditScene& s) {
             return three([&](const vCurve& c) {
                 c->applyTransform(s.affine().inverted());
                 s.freeTemplate.addTemplateCurve(c);
             });
         },
         [](EditScene& s) { return s.freeTemplate.templateCurves()->children(); }, true, true},
        {"remove vector mask",
         [&](EditScene& s) { return three([&](const vCurve& c) { s.form->appendVectorMask(TGraphicsBase(c)); }); },
         [](EditScene& s) { return s.form->vectorMask(); }, false, true},
        {"remove wrinkles", [&](EditScene& s) { return three([&](const vCurve& c) { s.form->appendWrinkle(c); }); },
         [](EditScene& s) { return s.form->wrinkles(); }, false, true},
        {"remove edge",
         [](EditScene& s) {
             s.form->insertUnder(0);
             return s.form.rowsEdges().at(1);
         },
         [](EditScene& s) {
             QList<TGraphicsBase> out;
             for (const vCurve& c : s.form.rowsEdges())
                 out << c;
             return out;
         },
         false, false},
    };
    for (const Case& c : cases) {
        EditScene s;
        REQUIRE_CANVAS_VIEW(s.canvas);
        REQUIRE_XMLLINT();
        const vCurve removed = c.make(s);
        const QList<TGraphicsBase> was = c.list(s);
        const int index = was.indexOf(removed);
        ASSERT_GE(index, 0) << c.row;
        const vCurveControl control = s.open(removed, c.inTemplate ? s.affine() : QTransform());
        const QByteArray before = s.saved();
        EXPECT_TRUE(control.removeCurve()) << c.row;
        EXPECT_EQ(s.rows(), QStringList{QLatin1String(c.row)});
        EXPECT_EQ(c.list(s).size(), was.size() - 1) << c.row;
        EXPECT_FALSE(c.list(s).contains(removed)) << c.row;
        s.canvas.view.undo();
        if (c.sameObject) {
            EXPECT_EQ(c.list(s), was) << c.row;
        }
        EXPECT_TRUE(s.saved() == before) << c.row;
    }

    // Two controls give one "remove curves"; curves that live nowhere give
    // no row at all.
    EditScene s;
    REQUIRE_CANVAS_VIEW(s.canvas);
    const vCurve a = s.maskCurve({{40, 40}, {120, 80}});
    const vCurve b = s.maskCurve({{40, 140}, {120, 180}});
    s.open(a);
    const vCurveControl second = s.open(b);
    EXPECT_TRUE(second.removeCurve());
    EXPECT_EQ(s.rows(), QStringList{QStringLiteral("remove curves")});
    EXPECT_TRUE(s.form->vectorMask().isEmpty());
    s.canvas.view.undo();
    EXPECT_EQ(s.form->vectorMask(), (QList<TGraphicsBase>{a, b}));

    s.canvas.view.clearControls(CurveControlType);
    s.open(polyline({{10, 10}, {20, 20}}));
    const vCurveControl loose = s.open(polyline({{30, 10}, {40, 20}}));
    const int rows = s.history()->count();
    EXPECT_FALSE(loose.removeCurve());
    EXPECT_EQ(s.history()->count(), rows);
}

// Alt on a template curve's line clones it: "clone curve" then "move
// curve", the clone moved by the drag and the source where it was; with
// Ctrl as well the clone is a parallel copy at the snapped drag distance.
TEST(CurveControlClone, AltClonesAndCtrlMakesAParallelCopy)
{
    for (bool parallel : {false, true}) {
        EditScene s;
        REQUIRE_CANVAS_VIEW(s.canvas);
        const vCurve source = s.templateCurve({{100, 100}, {200, 110}, {300, 100}});
        const QVector<QPointF> was = positions(source);
        s.open(source, s.affine());
        const QPoint press = s.pixel(QPointF(150, 105));
        const QPoint end = press + QPoint(3, 37);
        const Qt::KeyboardModifiers mods = parallel ? Qt::AltModifier | Qt::ControlModifier : Qt::AltModifier;
        s.dragPixels({press, press + QPoint(1, 12), end}, mods);
        EXPECT_EQ(s.rows(), (QStringList{QStringLiteral("clone curve"), QStringLiteral("move curve")}));
        const QList<TGraphicsBase> curves = s.freeTemplate.templateCurves()->children();
        ASSERT_EQ(curves.size(), 2);
        EXPECT_EQ(positions(source), was);
        const vCurve clone(curves.at(1));
        ASSERT_EQ(clone->nodesCount(), source->nodesCount());
        const QTransform toUnit = s.affine().inverted();
        const QPointF p0 = s.scene(press);
        const QPointF p1 = s.scene(end);
        if (!parallel) {
            const QPointF shift = toUnit.map(p1) - toUnit.map(p0);
            for (int i = 0; i < was.size(); ++i) {
                EXPECT_NEAR(clone->nodes().at(i).position.x(), was.at(i).x() + shift.x(), 1e-9) << i;
                EXPECT_NEAR(clone->nodes().at(i).position.y(), was.at(i).y() + shift.y(), 1e-9) << i;
            }
        } else {
            // The drag distance snapped to the template's interval step.
            const double step = s.freeTemplate->getPropertyDouble(0x11000001u, 1.0) * 2.83;
            const double d = QLineF(p0, p1).length();
            const QPointF snapped = p0 + (p1 - p0) * (std::round(d / step) * step / d);
            const double distance = QLineF(toUnit.map(p0), toUnit.map(snapped)).length();
            for (int i = 0; i < was.size(); ++i)
                EXPECT_NEAR(QLineF(clone->nodes().at(i).position, was.at(i)).length(), distance, 1e-6) << i;
        }
        s.canvas.view.undo();
        s.canvas.view.undo();
        EXPECT_EQ(s.freeTemplate.templateCurves()->children(), QList<TGraphicsBase>{source});
    }
}
