/*
 * Runs commChangeTransform and commApplyTransform on small curves and compares node positions with
 * values worked out independently of QTransform's own mapping. The cases place objects with a live
 * transform first, push the command, and then expect the transform to have moved into the nodes,
 * with undo applying the inverse. Transforms that cannot be inverted take another path, which
 * depends on whether the earlier transforms were handed to the command. A signal counter shows how
 * many renders the runs ask for.
 */
#include "UndoTestSupport.h"

#include "commands/CommandIds.h"
#include "commands/commApplyTransform.h"
#include "commands/commChangeTransform.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include <cmath>

using namespace undotest;

namespace {

// x' = (m11 x + m21 y + dx) / w, written out rather than asking QTransform.
QPointF mapped(const QTransform& t, const QPointF& p)
{
    // For translate, scale, rotate and shear w is 1 and the division changes nothing; for the
    // projection it varies from point to point, so it cannot be left out.
    const double w = t.m13() * p.x() + t.m23() * p.y() + t.m33();
    return QPointF((t.m11() * p.x() + t.m21() * p.y() + t.m31()) / w,
                   (t.m12() * p.x() + t.m22() * p.y() + t.m32()) / w);
}

QVector<QPointF> positions(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& node : curve->nodes())
        out << node.position;
    return out;
}

void expectPositions(const vCurve& curve, const QVector<QPointF>& expected, double tolerance, const char* what)
{
    const QVector<QPointF> actual = positions(curve);
    // An ASSERT leaves only this helper, not the calling test. It is needed before the loop, which
    // indexes both lists with one counter.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (int i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), tolerance) << what << " node " << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), tolerance) << what << " node " << i;
    }
}

QVector<QPointF> mappedAll(const QTransform& t, const QVector<QPointF>& points)
{
    QVector<QPointF> out;
    for (const QPointF& p : points)
        out << mapped(t, p);
    return out;
}

// Counts startRender signals from its construction on. The lambda writes through this, so the
// connection is tied to the context member: when the counter is destroyed, Qt drops the connection
// and no later signal reaches a dead object.
struct Counter
{
    QObject context;
    int startRender = 0;
    Counter()
    {
        QObject::connect(vEnvironment::instance(), &vEnvironment::startRender, &context, [this] { ++startRender; });
    }
};

} // namespace

TEST(commChangeTransform, BakesWhatTheCreatorDidAndUndoesByTheInverse)
{
    struct Case {
        const char* name;
        QTransform t;
    };
    QTransform projective;
    // quadToQuad reports failure when no projection joins the two shapes, and the projection case
    // would then test nothing useful.
    ASSERT_TRUE(QTransform::quadToQuad(QPolygonF({{0, 0}, {20, 0}, {20, 10}, {0, 10}}),
                                       QPolygonF({{-3, 1}, {25, -2}, {18, 14}, {2, 9}}), projective));
    const Case cases[] = {
        {"translate", QTransform::fromTranslate(7.5, -3.25)},
        {"scale", QTransform::fromScale(1.7, 0.4)},
        {"rotate", QTransform().rotate(37)},
        {"shear", QTransform().shear(0.3, -0.2)},
        {"projection", projective},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vGLWidget view;
        const vCurve curve = polyline({{0, 0}, {10, 5}, {20, 0}, {13.3, 9.1}});
        // A layer with a curve of its own checks that groups pass the
        // transform down to their children.
        TLayer layer;
        const vCurve inner = polyline({{1, 1}, {5, 9}, {9, 1}}, true);
        layer->addChild(inner);
        const QVector<QPointF> original = positions(curve);
        const QVector<QPointF> innerOriginal = positions(inner);
        // An earlier placement that the command must keep under T.
        const QTransform earlier = QTransform::fromTranslate(2, 1);
        // Qt applies the left factor first, so the earlier placement comes before the case's
        // transform. For translate, node (10, 5) goes to (12, 6) and then to (19.5, 2.75).
        curve->setTransform(earlier * c.t);
        layer->setTransform(c.t);

        Counter hub;
        // Both objects already carry the transform when the command is built. The first run bakes
        // it into the nodes and resets the objects' transforms to identity, so the picture stays
        // where it was.
        view.execute(new commChangeTransform(QStringLiteral("Scale 'A'"), {curve, layer}, c.t, &view, true), false);
        ASSERT_EQ(view.undoStack()->count(), 1);
        EXPECT_EQ(view.undoStack()->text(0), QStringLiteral("scale 'a'"));
        EXPECT_EQ(view.undoStack()->command(0)->id(), int(CommandIds::ChangeTransform));
        EXPECT_EQ(hub.startRender, 1);

        // The curve had an earlier placement and the layer did not, so their expected positions
        // need different matrices.
        const QVector<QPointF> after = mappedAll(earlier * c.t, original);
        const QVector<QPointF> innerAfter = mappedAll(c.t, innerOriginal);
        expectPositions(curve, after, 1e-9, "pushed");
        expectPositions(inner, innerAfter, 1e-9, "pushed inner");
        EXPECT_TRUE(curve->transform().isIdentity());
        EXPECT_TRUE(layer->transform().isIdentity());

        view.undo();
        // Undo takes away the command's transform alone. The earlier placement stays baked into
        // the nodes, so (10, 5) comes back as (12, 6) and not as (10, 5), and the object's
        // transform remains identity.
        expectPositions(curve, mappedAll(earlier, original), 1e-9, "undone");
        expectPositions(inner, innerOriginal, 1e-9, "undone inner");
        EXPECT_TRUE(curve->transform().isIdentity());
        view.redo();
        expectPositions(curve, after, 1e-9, "redone");
        expectPositions(inner, innerAfter, 1e-9, "redone inner");
        // One render each for the push, the undo and the redo, although two objects changed in
        // each run.
        EXPECT_EQ(hub.startRender, 3);
    }
}

TEST(commChangeTransform, OneObjectBehavesAsAListOfOne)
{
    // Chained QTransform calls put the newest step first, so points are scaled and then rotated:
    // (4, 1) becomes (8, 3) before the turn by 20 degrees.
    const QTransform t = QTransform().rotate(20).scale(2, 3);
    const vCurve single = polyline({{0, 0}, {4, 1}, {2, 6}});
    const vCurve listed = polyline({{0, 0}, {4, 1}, {2, 6}});
    vGLWidget view;
    single->setTransform(t);
    listed->setTransform(t);
    view.execute(new commChangeTransform(QStringLiteral("a"), TGraphicsBase(single), t, &view, false), false);
    view.execute(new commChangeTransform(QStringLiteral("b"), QList<TGraphicsBase>{listed}, t, &view, false), false);
    // Compared exactly, without a tolerance, because both constructors have to lead to the same
    // arithmetic.
    EXPECT_EQ(positions(single), positions(listed));
    view.undo();
    view.undo();
    EXPECT_EQ(positions(single), positions(listed));
}

TEST(commChangeTransform, TransformWithoutInverseIsUndoneFromTheTransformsBefore)
{
    // Scaling to no width flattens the geometry; inverting it is impossible.
    const QTransform flat = QTransform::fromScale(0, 1);
    const QTransform before = QTransform().translate(4, 2).rotate(10);
    vGLWidget view;
    const vCurve curve = polyline({{0, 0}, {10, 5}, {20, 0}});
    const QVector<QPointF> original = positions(curve);
    curve->setTransform(before * flat);
    auto* command = new commChangeTransform(QStringLiteral("scale 'c'"), {curve}, flat, &view, true);
    // Gives the command the placement to return to, one entry for its one object. It has to be set
    // before the run: with it, the run leaves the nodes unbaked and keeps the flat transform on
    // the curve, so undo needs no inverse.
    command->setTransformsBefore({before});
    view.execute(command, false);
    // Shown flat, but nothing is lost from the geometry.
    EXPECT_EQ(positions(curve), original);
    EXPECT_EQ(curve->transform(), before * flat);

    view.undo();
    EXPECT_EQ(positions(curve), original);
    EXPECT_EQ(curve->transform(), before);
    view.redo();
    EXPECT_EQ(positions(curve), original);
    EXPECT_EQ(curve->transform(), before * flat);
    view.undo();
    EXPECT_EQ(curve->transform(), before);
}

TEST(commChangeTransform, TransformWithoutInverseAndNoStateBeforeLeavesTheObjects)
{
    // With no transforms handed over, the run bakes the flat scale into the nodes: (10, 5) becomes
    // (10, 0), and the 5 can no longer be worked out.
    const QTransform flat = QTransform::fromScale(1, 0);
    vGLWidget view;
    const vCurve curve = polyline({{0, 0}, {10, 5}, {20, 0}});
    curve->setTransform(flat);
    view.execute(new commChangeTransform(QStringLiteral("scale"), {curve}, flat, &view, true), false);
    const QVector<QPointF> flattened = positions(curve);
    for (const QPointF& p : flattened)
        EXPECT_EQ(p.y(), 0.0);
    view.undo();
    EXPECT_EQ(positions(curve), flattened);
    // Undo has no inverse to apply. The curve must stay as it is, and its transform must not pick
    // up infinities or NaN from a zero determinant.
    for (double v : {curve->transform().m11(), curve->transform().m22(), curve->transform().m31()})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(commChangeTransform, DependentTemplatesAreRebuiltAfterEveryRun)
{
    SampleDocument sample;
    vGLWidget view;
    view.installDocument(sample.document);
    const QTransform t = QTransform::fromTranslate(5, 0);
    const vCurve curve = polyline({{0, 0}, {1, 1}});
    curve->setTransform(t);
    auto* command = new commChangeTransform(QStringLiteral("transform"), {curve}, t, &view, true);
    // The list mixes the template that has to be rebuilt with a null handle and a layer, so the
    // command has to cope with entries that are not templates.
    command->dependent << sample.strokes << TGraphicsBase() << sample.first;
    for (int run = 0; run < 3; ++run) {
        StrokesTemplateData* d = sample.strokes.data();
        // Cleared before each run, so flags found set afterwards come from that run and not from
        // an earlier one: run 0 is the push, 1 the undo, 2 the redo.
        d->needSources = d->needBasrelief = d->needContinuity = d->needThickness = d->needColors = false;
        if (run == 0)
            view.execute(command, false);
        else if (run == 1)
            view.undo();
        else
            view.redo();
        EXPECT_TRUE(d->needSources && d->needColors) << run;
    }
}

TEST(commChangeTransform, ChildOfACompoundRunsWithItsParent)
{
    vGLWidget view;
    const QTransform t = QTransform::fromScale(2, 2);
    const vCurve a = polyline({{1, 1}, {2, 3}});
    const vCurve b = polyline({{4, 1}, {2, 0}});
    a->setTransform(t);
    b->setTransform(t);
    // Qt runs a parent's children in order on redo and in reverse on undo, and the parent owns
    // them. They are therefore created with new, never pushed on their own and never deleted here.
    auto* parent = new QUndoCommand(QStringLiteral("Scale objects"));
    new commChangeTransform(QString(), {a}, t, &view, true, parent);
    new commChangeTransform(QString(), {b}, t, &view, true, parent);
    view.execute(parent, true);
    ASSERT_EQ(view.undoStack()->count(), 1);
    EXPECT_EQ(view.undoStack()->text(0), QStringLiteral("scale objects"));
    // Doubling whole numbers is exact in floating point, so this needs no tolerance: (2, 3)
    // becomes (4, 6).
    EXPECT_EQ(positions(a), (QVector<QPointF>{{2, 2}, {4, 6}}));
    view.undo();
    expectPositions(a, {{1, 1}, {2, 3}}, 1e-12, "a undone");
    expectPositions(b, {{4, 1}, {2, 0}}, 1e-12, "b undone");
}

TEST(commApplyTransform, FirstRunKeepsTheBakedStateLaterRunsBakeAgain)
{
    vGLWidget view;
    const QTransform t = QTransform().rotate(30).translate(3, 4);
    const vCurve curve = polyline({{0, 0}, {10, 5}, {20, 0}});
    const QVector<QPointF> original = positions(curve);
    // The transform is baked by hand before the command exists. The command's first run must
    // therefore leave the nodes alone, or they would be mapped twice.
    curve->applyTransform(t);
    const QVector<QPointF> baked = positions(curve);
    Counter hub;
    view.execute(new commApplyTransform(QStringLiteral("Apply"), {curve}, t, &view), false);
    // -1 is the id QUndoCommand has by default, and Qt never tries to merge commands that carry
    // it.
    EXPECT_EQ(view.undoStack()->command(0)->id(), -1);
    EXPECT_EQ(positions(curve), baked);
    view.undo();
    expectPositions(curve, original, 1e-9, "undone");
    view.redo();
    expectPositions(curve, baked, 1e-9, "redone");
    // Baking asks for no render, but undo and redo draw the changed strokes
    // anew, once each.
    EXPECT_EQ(hub.startRender, 2);
}
