// The curve and node commands on curves of a document: node lists after
// each edit against the node lists built by hand, and the saved document
// after undo against the one before.

#include "UndoTestSupport.h"

#include "commands/commAddNode.h"
#include "commands/commBreakCurve.h"
#include "commands/commChangeCurve.h"
#include "commands/commCloseCurve.h"
#include "commands/commDivideSeg.h"
#include "commands/commMergeCurve.h"
#include "commands/commOpenCurve.h"
#include "commands/commSmoothNode.h"
#include "geometry/vSegment.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QUndoStack>

using namespace undotest;

namespace {

struct CurveScene
{
    SampleDocument sample;
    vGLWidget view;
    TFreeMesh form{QRectF(0, 0, 200, 100)};
    TFreeCurveStrokesTemplate freeTemplate;
    CurveScene()
    {
        form->addTemplate(freeTemplate);
        sample.model->addChild(form);
        view.installDocument(sample.document);
    }
    QString saved() const { return savedXml(sample.document); }
    QUndoStack* history() { return view.undoStack(); }
};

QVector<QPointF> positions(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& node : curve->nodes())
        out << node.position;
    return out;
}

QVector<int> kinds(const vCurve& curve)
{
    QVector<int> out;
    for (const vNode& node : curve->nodes())
        out << node.kind();
    return out;
}

vCurve cubicPair()
{
    // Two cubic pieces joined at (10, 0).
    QVector<vNode> nodes{{0, 0, vNode::Corner},  {3, 5, vNode::Control},  {7, 5, vNode::Control},
                         {10, 0, vNode::Corner}, {13, -5, vNode::Control}, {17, -5, vNode::Control},
                         {20, 0, vNode::Corner}};
    vCurve c(nodes, false);
    c->updateCurve();
    return c;
}

} // namespace

// A straight piece gets two handles on its thirds and no node; a cubic piece
// is split at t by a smooth node on the curve's own point; an index past the
// end divides the last piece. Undo gives the saved document back.
TEST(commDivideSeg, StraightPiecesGetHandlesCubicPiecesASmoothNode)
{
    CurveScene s;
    vCurve line = polyline({{0, 0}, {30, 0}, {30, 30}});
    s.freeTemplate.addTemplateCurve(line);
    const QString before = s.saved();
    s.view.execute(new commDivideSeg(QStringLiteral("Add node"), line, 0, 0.5, &s.view), false);
    EXPECT_EQ(positions(line), (QVector<QPointF>{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}}));
    EXPECT_EQ(kinds(line), (QVector<int>{1, 4, 4, 1, 1}));
    EXPECT_EQ(s.history()->text(0), QStringLiteral("add node"));
    s.view.undo();
    EXPECT_EQ(s.saved(), before);

    vCurve cubic = cubicPair();
    s.freeTemplate.addTemplateCurve(cubic);
    const vSegment last = cubic.getSegments().last();
    const QPointF middle = last.point(0.25);
    s.view.execute(new commDivideSeg(QStringLiteral("Add node"), cubic, 7, 0.25, &s.view), false);
    const QVector<vSegment> pieces = cubic.getSegments();
    ASSERT_EQ(pieces.size(), 3);
    const vNode& added = cubic->nodes().at(pieces.at(2).startIndex);
    EXPECT_NEAR(added.position.x(), middle.x(), 1e-9);
    EXPECT_NEAR(added.position.y(), middle.y(), 1e-9);
    EXPECT_TRUE(added.state & vNode::Smooth);
    // The halves trace the old piece: its point at t = 0.75 is the second
    // half's at 2/3.
    const QPointF q = last.point(0.75);
    EXPECT_NEAR(pieces.at(2).point(2.0 / 3.0).x(), q.x(), 1e-9);
    EXPECT_NEAR(pieces.at(2).point(2.0 / 3.0).y(), q.y(), 1e-9);
}

// Adding exactly on the first node of an open curve closes it; on a closed
// curve, or with the closing turned off, the node goes in where it is asked.
TEST(commAddNode, ANodeOnTheFirstNodeClosesAnOpenCurve)
{
    CurveScene s;
    struct Case
    {
        bool closed;
        bool closeOnFirst;
        bool expectClosed;
        int index;
        int expectCount;
    };
    const Case cases[] = {{false, true, true, 3, 3}, {true, true, true, 1, 4}, {false, false, false, 3, 4}};
    for (const Case& c : cases) {
        vCurve curve = polyline({{0, 0}, {10, 0}, {10, 10}}, c.closed);
        s.sample.first->addChild(curve);
        auto* add = new commAddNode(QStringLiteral("Add node"), curve, c.index, vNode(0, 0, vNode::Corner), &s.view);
        add->setCloseOnFirstNode(c.closeOnFirst);
        s.view.execute(add, false);
        EXPECT_EQ(curve->isClosed(), c.expectClosed);
        EXPECT_EQ(curve->nodesCount(), c.expectCount);
        s.view.undo();
        EXPECT_EQ(curve->isClosed(), c.closed);
        EXPECT_EQ(curve->nodesCount(), 3);
    }
}

// Closing drops a last node within 0.01 of the first and keeps one 0.01 or
// more away; opening makes the node the start.
TEST(commCloseCurve, ALastNodeOnTheFirstIsDropped)
{
    CurveScene s;
    const double offsets[] = {0.0099, 0.01};
    for (double d : offsets) {
        vCurve curve = polyline({{0, 0}, {10, 0}, {10, 10}, {d, 0}});
        s.sample.first->addChild(curve);
        const QString before = s.saved();
        s.view.execute(new commCloseCurve(QStringLiteral("Close curve"), curve, &s.view), false);
        EXPECT_TRUE(curve->isClosed());
        EXPECT_EQ(curve->nodesCount(), d < 0.01 ? 3 : 4) << d;
        s.view.undo();
        EXPECT_EQ(s.saved(), before);
    }
    vCurve loop = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    s.sample.first->addChild(loop);
    s.view.execute(new commOpenCurve(QStringLiteral("Open curve"), loop, 2, &s.view), false);
    EXPECT_FALSE(loop->isClosed());
    EXPECT_EQ(positions(loop), (QVector<QPointF>{{10, 10}, {0, 10}, {0, 0}, {10, 0}}));
}

// Smoothing puts the handles beside a corner node on one line; undo brings
// the corner back.
TEST(commSmoothNode, SmoothingAlignsTheHandles)
{
    CurveScene s;
    vCurve curve = cubicPair();
    s.sample.first->addChild(curve);
    const QString before = s.saved();
    s.view.execute(new commSmoothNode(QStringLiteral("Smooth node"), curve, 3, true, &s.view), true);
    const QPointF m = curve->nodes().at(3).position;
    const QPointF a = curve->nodes().at(2).position - m;
    const QPointF b = curve->nodes().at(4).position - m;
    EXPECT_NEAR(a.x() * b.y() - a.y() * b.x(), 0.0, 1e-9);
    EXPECT_TRUE(curve->nodes().at(3).state & vNode::Smooth);
    s.view.undo();
    EXPECT_EQ(s.saved(), before);
}

// Breaking at node k leaves 0..k and k..end; undo takes the second curve out
// and redo puts the same object in again.
TEST(commBreakCurve, BreakingSplitsAtTheNodeAndRedoReusesTheSecondCurve)
{
    CurveScene s;
    vEnvironment::setCurrentGLWidget(&s.view);
    vCurve curve = polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
    s.freeTemplate.addTemplateCurve(curve);
    const QString before = s.saved();
    s.view.execute(new commBreakCurve(QStringLiteral("Break curve"), curve, 2, &s.view), true);
    const QList<TGraphicsBase> curves = s.freeTemplate.templateCurves()->children();
    ASSERT_EQ(curves.size(), 2);
    const vCurve second(curves.at(1));
    EXPECT_EQ(positions(curve), (QVector<QPointF>{{0, 0}, {10, 0}, {20, 0}}));
    EXPECT_EQ(positions(second), (QVector<QPointF>{{20, 0}, {30, 0}, {40, 0}}));
    EXPECT_EQ(s.view.controls(0x1001004).size(), 2);
    s.view.undo();
    EXPECT_EQ(s.saved(), before);
    EXPECT_EQ(s.view.controls(0x1001004).size(), 1);
    s.view.redo();
    EXPECT_EQ(s.freeTemplate.templateCurves()->children().at(1), second);
    vEnvironment::setCurrentGLWidget(nullptr);
}

// The four orientations of a merge, each node list against one joined by
// hand; undo puts the second curve back at its former place.
TEST(commMergeCurve, OrientationsAndUndoToTheFormerIndex)
{
    struct Case
    {
        bool reverseFirst;
        bool keepSecond;
        QVector<QPointF> joined;
    };
    // First runs (0,0)->(10,0); second runs (10,0)->(10,10) or back.
    const Case cases[] = {
        {false, false, {{0, 0}, {10, 0}, {10, 10}}},   // second reversed: it ran (10,10)->(10,0)
        {false, true, {{0, 0}, {10, 0}, {10, 10}}},    // second as it runs (10,0)->(10,10)
        {true, true, {{10, 0}, {0, 0}, {0, 10}}},      // first reversed, second (0,0)->(0,10)
        {true, false, {{10, 0}, {0, 0}, {0, 10}}},     // both turned: second ran (0,10)->(0,0)
    };
    for (const Case& c : cases) {
        CurveScene s;
        const vCurve first = polyline({{0, 0}, {10, 0}});
        vCurve second;
        if (!c.reverseFirst)
            second = c.keepSecond ? polyline({{10, 0}, {10, 10}}) : polyline({{10, 10}, {10, 0}});
        else
            second = c.keepSecond ? polyline({{0, 0}, {0, 10}}) : polyline({{0, 10}, {0, 0}});
        const vCurve after = polyline({{50, 50}, {60, 60}});
        s.freeTemplate.addTemplateCurve(second);
        s.freeTemplate.addTemplateCurve(first);
        s.freeTemplate.addTemplateCurve(after);
        const QString before = s.saved();
        s.view.execute(new commMergeCurve(QStringLiteral("Merge curves"), first, second, s.form, QTransform(),
                                          c.reverseFirst, c.keepSecond, &s.view),
                       false);
        EXPECT_EQ(positions(first), c.joined);
        EXPECT_EQ(s.freeTemplate.templateCurves()->children(), (QList<TGraphicsBase>{first, after}));
        s.view.undo();
        EXPECT_EQ(s.freeTemplate.templateCurves()->children(), (QList<TGraphicsBase>{second, first, after}));
        EXPECT_EQ(s.saved(), before);
        EXPECT_EQ(s.view.controls(0x1001004).size(), 2);
    }
}

// Mask and wrinkle curves are no children of their form: the merged-away
// curve leaves the form's own list and comes back to its index on undo.
TEST(commMergeCurve, AMaskOrWrinkleCurveLeavesItsFormsListAndComesBackToItsIndex)
{
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        CurveScene s;
        const vCurve first = polyline({{0, 0}, {10, 0}});
        const vCurve second = polyline({{10, 0}, {10, 10}});
        const vCurve other = polyline({{50, 50}, {60, 60}, {50, 70}});
        QList<TGraphicsBase>& list = kind == 1 ? s.form->vectorMask() : s.form->wrinkleList();
        list = QList<TGraphicsBase>{other, second, first};
        for (const TGraphicsBase& c : list)
            c->setOwner(s.form);
        s.view.execute(new commMergeCurve(QStringLiteral("Merge curves"), first, second, s.form, QTransform(),
                                          false, true, &s.view),
                       false);
        EXPECT_EQ(list, (QList<TGraphicsBase>{other, first}));
        EXPECT_EQ(positions(first), (QVector<QPointF>{{0, 0}, {10, 0}, {10, 10}}));
        s.view.undo();
        EXPECT_EQ(list, (QList<TGraphicsBase>{other, second, first}));
        EXPECT_EQ(positions(second), (QVector<QPointF>{{10, 0}, {10, 10}}));
        s.view.redo();
        EXPECT_EQ(list, (QList<TGraphicsBase>{other, first}));
    }
}

// The push of a change made beforehand changes nothing; undo and redo give
// back each state exactly, for one curve and for a list.
TEST(commChangeCurve, PushKeepsTheChangeUndoAndRedoSwapTheStates)
{
    CurveScene s;
    vCurve a = cubicPair();
    vCurve b = polyline({{0, 50}, {20, 50}});
    s.freeTemplate.addTemplateCurve(a);
    s.form->appendVectorMask({b});
    const QString before = s.saved();
    vCurveControl control(&s.view);
    const QTransform placed = QTransform::fromTranslate(3, 4);
    control.setCurve(a, placed);
    s.view.appendControl(control);

    auto* change = new commChangeCurve(QStringLiteral("Move curves"), QList<vCurve>{b, a}, &s.view);
    a->applyTransform(QTransform::fromTranslate(5, 0));
    b->applyTransform(QTransform::fromTranslate(0, 5));
    const QVector<QPointF> movedA = positions(a);
    const QVector<QPointF> movedB = positions(b);
    s.view.execute(change, false);
    EXPECT_EQ(positions(a), movedA);
    const QString moved = s.saved();
    EXPECT_NE(moved, before);
    s.view.undo();
    EXPECT_EQ(s.saved(), before);
    EXPECT_EQ(control.curve(), a);
    EXPECT_EQ(control.curveTx(), placed);
    s.view.redo();
    EXPECT_EQ(positions(b), movedB);
    EXPECT_EQ(s.saved(), moved);
    // Redo leaves the control where the curve is drawn.
    EXPECT_EQ(control.curveTx(), placed);
    s.view.clearControls();
}
