/*
 * Drives the transform control by calling its hover and drag handlers with made-up mouse events,
 * with no window shown. A Scene holds a small document in a view; objects are selected and fetched
 * into the control's frame, and a drag then leaves a pending transform that shows on the objects
 * while their geometry waits. Applying it bakes it into the geometry as one undo step, and
 * cancelling puts the objects back. The order matters throughout: select, fetch, hover to choose a
 * handle, then press. The remaining tests cover hit zones, cursors, repaints, and the fate of a
 * pending change when the control or its objects go away.
 */
#include "commands/UndoTestSupport.h"

#include "model/TLrSection.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "view/vGLWidget.h"
#include "view/vTransformControl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QUndoStack>

#include <cmath>
#include <cstring>
#include <memory>

using namespace undotest;

namespace {

// One kind of event, a move with the left button held, serves for hover, press, drag and release,
// because the tests call the matching handler themselves and nothing dispatches on the type.
std::unique_ptr<QGraphicsSceneMouseEvent> event(const QPointF& p, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    auto e = std::make_unique<QGraphicsSceneMouseEvent>(QEvent::GraphicsSceneMouseMove);
    e->setScenePos(p);
    e->setModifiers(m);
    e->setButtons(Qt::LeftButton);
    return e;
}

// Press where the pointer hovers, drag through the points, release.
void dragFrom(TransformControlData* c, const QPointF& from, const QList<QPointF>& path,
              Qt::KeyboardModifiers m = Qt::NoModifier)
{
    // The hover decides which handle is under the pointer, and the press then takes hold of that
    // one. Its modifiers are the same as the drag's, since they can change what a handle does.
    c->canAcceptHover(event(from, m).get());
    // A failed ASSERT returns from this helper only; the calling test carries on with no drag
    // done.
    ASSERT_TRUE(c->canAcceptDrag(event(from, m).get()));
    c->beginDrag(event(from, m).get());
    for (const QPointF& p : path)
        c->drag(event(p, m).get());
    // The release repeats the last point, so it adds no movement. With an empty path it falls on
    // the press point, which makes the whole call a plain click.
    c->endDrag(event(path.isEmpty() ? from : path.last(), m).get());
}

// Node positions in the curve's own coordinates, without its transform. This is how the tests tell
// a live change, which sits in the transform, from an applied one, which moves the nodes.
QVector<QPointF> positions(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& node : curve->nodes())
        out << node.position;
    return out;
}

// Stricter than comparing with a tolerance or with ==: even 0.0 and -0.0 differ here. The nine
// elements are copied out first because a QTransform also caches the kind of matrix it is, and
// that may differ between equal matrices.
bool sameBits(const QTransform& a, const QTransform& b)
{
    const double x[9] = {a.m11(), a.m12(), a.m13(), a.m21(), a.m22(), a.m23(), a.m31(), a.m32(), a.m33()};
    const double y[9] = {b.m11(), b.m12(), b.m13(), b.m21(), b.m22(), b.m23(), b.m31(), b.m32(), b.m33()};
    return std::memcmp(x, y, sizeof x) == 0;
}

// The sizes are compared first, so memcmp never reads past the shorter vector.
bool sameBits(const QVector<QPointF>& a, const QVector<QPointF>& b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), sizeof(QPointF) * a.size()) == 0;
}

// A page with a layer of two curves: "Curve A" spans (0, 0)-(20, 10),
// "Curve B" (30, 0)-(40, 20).
struct Scene
{
    vDocument document{QSizeF(100, 100), 72};
    TLrSection model{QStringLiteral("model")};
    TLayer layer;
    vCurve a = polyline({{0, 0}, {10, 10}, {20, 0}, {5, 3}});
    vCurve b = polyline({{30, 0}, {40, 20}, {35, 5}});
    vGLWidget view;
    // Left unset until the constructor body, since it needs the view with its document. Being the
    // last member, its handle is released before the view goes.
    vTransformControl control;

    Scene()
    {
        a->setCaption(QStringLiteral("Curve A"));
        b->setCaption(QStringLiteral("Curve B"));
        layer->addChild(a);
        layer->addChild(b);
        model->addChild(layer);
        // The document's model is replaced by one the tests can reach, so they can add sections,
        // meshes and forms beside the layer.
        document.setModel(model);
        view.installDocument(document);
        // The control is not appended to the view's controls, so the view sends it nothing by
        // itself: tests call its handlers, and controlActivated() and controlDeactivated() where
        // they matter, by hand.
        control = vTransformControl(&view);
    }

    TransformControlData* c() const { return control.data(); }

    // fetchSelection() reads the view's selection, so that must be set first. The control is shown
    // only if a frame came out of it, and the result tells the test which it was.
    bool frame(const QList<TGraphicsBase>& objects)
    {
        view.setSelection(objects, false);
        const bool framed = control.fetchSelection();
        c()->setVisible(framed);
        return framed;
    }
};

} // namespace

TEST(vTransformControl, ApplyingAScaleGivesOneNamedUndoEntryAndUndoRestores)
{
    Scene s;
    ASSERT_TRUE(s.frame({s.a}));
    const QVector<QPointF> original = positions(s.a);
    // Bottom-right corner from (20, 10) to (30, 20): 1.5 across, 2 down,
    // about the top-left corner.
    dragFrom(s.c(), QPointF(20, 10), {QPointF(25, 15), QPointF(30, 20)});
    ASSERT_TRUE(s.control.hasChanges());
    // type() names the most complex operation in the matrix, so TxScale also rules out any
    // rotation, shear or perspective slipping in.
    EXPECT_EQ(s.c()->pendingTransform().type(), QTransform::TxScale);
    // Live: the geometry waits, the transform shows the change.
    EXPECT_TRUE(sameBits(positions(s.a), original));

    emit vEnvironment::instance()->applyChanges();
    ASSERT_EQ(s.view.undoStack()->count(), 1);
    EXPECT_EQ(s.view.undoStack()->text(0), QStringLiteral("scale 'curve a'"));
    EXPECT_FALSE(s.control.hasChanges());
    EXPECT_TRUE(s.c()->isVisible());
    // Applying moves the change from the transform into the nodes: (10, 10) becomes (15, 20) and
    // the transform is the identity again.
    EXPECT_TRUE(s.a->transform().isIdentity());
    const QVector<QPointF> scaled = positions(s.a);
    for (int i = 0; i < original.size(); ++i) {
        EXPECT_NEAR(scaled[i].x(), original[i].x() * 1.5, 1e-9);
        EXPECT_NEAR(scaled[i].y(), original[i].y() * 2.0, 1e-9);
    }
    // The control frames what it transformed anew.
    EXPECT_EQ(s.c()->frame()._bottom_right, QPointF(30, 20));

    // Undo and redo are held to a tolerance of 1e-9, whereas cancelling has to restore the exact
    // bits.
    s.view.undo();
    const QVector<QPointF> undone = positions(s.a);
    for (int i = 0; i < original.size(); ++i) {
        EXPECT_NEAR(undone[i].x(), original[i].x(), 1e-9);
        EXPECT_NEAR(undone[i].y(), original[i].y(), 1e-9);
    }
    s.view.redo();
    const QVector<QPointF> redone = positions(s.a);
    for (int i = 0; i < original.size(); ++i) {
        EXPECT_NEAR(redone[i].x(), scaled[i].x(), 1e-9);
        EXPECT_NEAR(redone[i].y(), scaled[i].y(), 1e-9);
    }
}

TEST(vTransformControl, UndoTextsNameTheKindOfTransform)
{
    struct Case {
        const char* name;
        // True frames both curves, and the undo text then says "objects". A single object is named
        // by its caption, quoted and in lower case.
        bool both;
        // Press point and drag end, with the modifiers of the drag.
        QPointF from;
        QPointF to;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    };
    // Curve A alone is framed by (0, 0)-(20, 10), pivot (10, 5); both curves
    // by (0, 0)-(40, 20).
    const Case cases[] = {
        {"move", true, QPointF(15, 12), QPointF(18, 14), Qt::NoModifier, "transform objects"},
        {"scale", false, QPointF(20, 5), QPointF(26, 5), Qt::NoModifier, "scale 'curve a'"},
        {"quarter turn", false, QPointF(10, -10), QPointF(25, 5), Qt::NoModifier, "rotate 'curve a'"},
        {"perspective", false, QPointF(20, 10), QPointF(24, 13), Qt::ControlModifier, "projection 'curve a'"},
        {"skew", false, QPointF(10, 0), QPointF(14, -2), Qt::ControlModifier | Qt::ShiftModifier,
         "shear 'curve a'"},
    };
    // The press point and the modifiers select the kind. (15, 12) is inside the frame and clear of
    // the pivot (20, 10), so it moves. (20, 5) is the middle of the right side and scales by 1.3.
    // From (10, -10) to (25, 5) the pointer goes from 15 above the pivot to 15 right of it, a
    // quarter turn. Ctrl on a corner gives a perspective, and Ctrl with Shift on the top middle a
    // skew.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so the undo stack starts empty and a count of one belongs to
        // this drag.
        Scene s;
        ASSERT_TRUE(s.frame(c.both ? QList<TGraphicsBase>{s.a, s.b} : QList<TGraphicsBase>{s.a}));
        dragFrom(s.c(), c.from, {c.to}, c.modifiers);
        s.control.applyTransform();
        ASSERT_EQ(s.view.undoStack()->count(), 1);
        EXPECT_EQ(s.view.undoStack()->text(0), QString::fromUtf8(c.text));
    }
}

TEST(vTransformControl, AClickWithoutADragPushesNothing)
{
    Scene s;
    ASSERT_TRUE(s.frame({s.a}));
    // The whole saved document is compared, so geometry rewritten without an undo step would show
    // as well.
    const QString before = savedXml(s.document);
    // Inside the frame, clear of the handles: the move area.
    dragFrom(s.c(), QPointF(15, 5), {});
    emit vEnvironment::instance()->applyChanges();
    EXPECT_EQ(s.view.undoStack()->count(), 0);
    EXPECT_EQ(savedXml(s.document), before);
}

TEST(vTransformControl, CancelPutsEveryObjectBackBitForBit)
{
    Scene s;
    // Values such as 0.1 and 7.3 degrees have no exact binary form. Backing the change out with an
    // inverse matrix would leave rounding in the last bits, so only putting back kept copies can
    // pass the comparison below.
    s.a->setTransform(QTransform().translate(0.1, 0.3).rotate(7.3));
    s.b->setTransform(QTransform::fromScale(1.1, 0.7));
    ASSERT_TRUE(s.frame({s.a, s.b}));
    const QVector<QPointF> nodesA = positions(s.a);
    const QVector<QPointF> nodesB = positions(s.b);
    const QTransform txA = s.a->transform();
    const QTransform txB = s.b->transform();
    const QRectF r = s.c()->fetchedRect();

    // Two drags pile up in one pending change: a perspective, from Ctrl on a corner, and then a
    // plain scale from the opposite corner. A single cancel must take back both.
    dragFrom(s.c(), r.bottomRight(), {r.bottomRight() + QPointF(7.7, 3.1)}, Qt::ControlModifier);
    dragFrom(s.c(), r.topLeft(), {r.topLeft() + QPointF(-1.3, 2.9)});
    ASSERT_TRUE(s.control.hasChanges());
    EXPECT_FALSE(sameBits(s.a->transform(), txA));

    emit vEnvironment::instance()->cancelChanges();
    EXPECT_FALSE(s.control.hasChanges());
    EXPECT_TRUE(sameBits(s.a->transform(), txA));
    EXPECT_TRUE(sameBits(s.b->transform(), txB));
    EXPECT_TRUE(sameBits(positions(s.a), nodesA));
    EXPECT_TRUE(sameBits(positions(s.b), nodesB));
    EXPECT_EQ(s.view.undoStack()->count(), 0);
    // Framed anew around the objects as they are.
    EXPECT_EQ(s.c()->frame().quad(), s.c()->iniFrame().quad());
}

TEST(vTransformControl, CancelWithNothingLeftToFrameDropsThePendingTransform)
{
    // Framed as a list (the way a source picture is), then the selection is
    // empty when the change is cancelled.
    Scene s;
    s.view.setSelection({}, false);
    ASSERT_TRUE(s.control.fetchSelection({s.a}));
    s.c()->setVisible(true);
    dragFrom(s.c(), QPointF(20, 10), {QPointF(30, 20)});
    ASSERT_TRUE(s.control.hasChanges());
    // Cancelling frames the selection anew, and here there is none. The pending change has to be
    // dropped all the same, or the apply below would still find something to push.
    s.control.cancelTransform();
    EXPECT_TRUE(s.a->transform().isIdentity());
    EXPECT_FALSE(s.control.hasChanges());
    // Nothing is left to push on a later apply.
    s.control.applyTransform();
    EXPECT_EQ(s.view.undoStack()->count(), 0);
}

TEST(vTransformControl, RotationIgnoresAHairAndStepsBy15DegreesWithMeta)
{
    struct Case {
        double degrees;
        Qt::KeyboardModifiers modifiers;
        double expected;
    };
    // Without Meta, 1 degree is swallowed while 1.8 is kept in full, so the dead zone is not
    // subtracted from larger angles. With Meta the nearest multiple of 15 wins: 20 is 5 away from
    // 15, 23 is 7 away from 30 but 8 from 15, and -8 is 7 away from -15 but 8 from 0.
    const Case cases[] = {
        {1.0, Qt::NoModifier, 0.0},
        {1.8, Qt::NoModifier, 1.8},
        {20.0, Qt::NoModifier, 20.0},
        {20.0, Qt::MetaModifier, 15.0},
        {23.0, Qt::MetaModifier, 30.0},
        {-8.0, Qt::MetaModifier, -15.0},
    };
    for (const Case& c : cases) {
        Scene s;
        ASSERT_TRUE(s.frame({s.a}));
        const QPointF pivot(10, 5);
        // Pressed 20 units right of the frame's right side, on the pivot's level.
        const QPointF from = pivot + QPointF(30, 0);
        const double a = c.degrees * M_PI / 180;
        // Stays on the circle of the press point, 30 units from the pivot. Scene y points down, so
        // positive degrees turn clockwise on screen.
        const QPointF to = pivot + 30 * QPointF(std::cos(a), std::sin(a));
        dragFrom(s.c(), from, {to}, c.modifiers);
        const QTransform t = s.c()->pendingTransform();
        // In a pure rotation m11 is the cosine and m12 the sine, so atan2 gives the angle back
        // with its sign.
        EXPECT_NEAR(std::atan2(t.m12(), t.m11()) * 180 / M_PI, c.expected, 1e-6) << c.degrees;
        // Turned about the pivot.
        EXPECT_NEAR(t.map(pivot).x(), pivot.x(), 1e-9);
        EXPECT_NEAR(t.map(pivot).y(), pivot.y(), 1e-9);
    }
}

TEST(vTransformControl, ASourcePictureCanOnlyBeMovedAndScaled)
{
    Scene s;
    TLrSection section(QStringLiteral("with picture"));
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    section->setSourcePict(TPict(image, 1.0, 1.0));
    section->addChild(polyline({{0, 0}, {20, 10}}));
    s.model->addChild(section);
    ASSERT_TRUE(s.frame({section}));
    EXPECT_FALSE(s.c()->rotateAllowed());
    EXPECT_FALSE(s.c()->projectAllowed());
    const QRectF r = s.c()->fetchedRect();

    // This point is about 28 units diagonally off the corner, within the outer band where an
    // object that may be rotated gives RotateArea.
    s.c()->canAcceptHover(event(r.topRight() + QPointF(20, -20)).get());
    EXPECT_NE(s.c()->control(), unsigned(RotateArea));
    EXPECT_FALSE(s.c()->isHovered());

    // Ctrl on a corner gives other objects a perspective. Where that is not allowed the drag falls
    // back to scaling, hence TxScale and not TxProject.
    dragFrom(s.c(), r.bottomRight(), {r.bottomRight() + QPointF(5, 3)}, Qt::ControlModifier);
    EXPECT_EQ(s.c()->pendingTransform().type(), QTransform::TxScale);
}

TEST(vTransformControl, FramingNeedsAnArea)
{
    Scene s;
    const vCurve vertical = polyline({{5, 0}, {5, 10}});
    s.layer->addChild(vertical);
    // The line's bounds are 10 high but have no width, so there is no area to frame. The last
    // check shows that a control which has refused twice still frames the next proper selection.
    EXPECT_FALSE(s.frame({vertical}));
    EXPECT_FALSE(s.frame({}));
    EXPECT_TRUE(s.frame({s.a}));
}

TEST(vTransformControl, SelectedTemplatesFrameTheirStrokesGroupOnce)
{
    Scene s;
    TFreeMesh form(QRectF(0, 0, 40, 20));
    TLinearStrokesTemplate first;
    TLinearStrokesTemplate second;
    form->addTemplate(first);
    form->addTemplate(second);
    s.model->addChild(form);
    ASSERT_TRUE(s.frame({first, second}));
    // Both templates belong to the same form, and the form is what gets framed, so the second one
    // must not add it again.
    ASSERT_EQ(s.c()->framedGroup()->getChildsCount(), 1);
    EXPECT_EQ(s.c()->framedGroup()->childAt(0), TGraphicsBase(form));
}

TEST(vTransformControl, RemovalWithoutAChangeLeavesTheDocumentAlone)
{
    Scene s;
    // A placement that baking would push into the geometry.
    s.layer->setTransform(QTransform::fromTranslate(3, 4));
    ASSERT_TRUE(s.frame({s.a}));
    s.c()->controlActivated();
    // Saved after framing and activation, so a difference could only come from the deactivation.
    const QString before = savedXml(s.document);
    s.c()->controlDeactivated();
    EXPECT_EQ(savedXml(s.document), before);
    EXPECT_EQ(s.view.undoStack()->count(), 0);
}

TEST(vTransformControl, RemovalKeepsAPendingChangeAsAnUndoStep)
{
    Scene s;
    ASSERT_TRUE(s.frame({s.a}));
    s.c()->controlActivated();
    const QVector<QPointF> original = positions(s.a);
    dragFrom(s.c(), QPointF(15, 5), {QPointF(18, 10)});
    s.c()->controlDeactivated();
    // The step is pushed once the event that removed the control is done.
    EXPECT_EQ(s.view.undoStack()->count(), 0);
    // No event loop runs in the test, so the queued step is carried out here by hand.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(s.view.undoStack()->count(), 1);
    EXPECT_EQ(s.view.undoStack()->text(0), QStringLiteral("transform 'curve a'"));
    const QVector<QPointF> moved = positions(s.a);
    for (int i = 0; i < original.size(); ++i) {
        EXPECT_NEAR(moved[i].x(), original[i].x() + 3, 1e-9);
        EXPECT_NEAR(moved[i].y(), original[i].y() + 5, 1e-9);
    }
    s.view.undo();
    const QVector<QPointF> back = positions(s.a);
    for (int i = 0; i < original.size(); ++i) {
        EXPECT_NEAR(back[i].x(), original[i].x(), 1e-9);
        EXPECT_NEAR(back[i].y(), original[i].y(), 1e-9);
    }
}

TEST(vTransformControl, ASelectionChangeAppliesThePendingChange)
{
    Scene s;
    ASSERT_TRUE(s.frame({s.a}));
    dragFrom(s.c(), QPointF(15, 5), {QPointF(16, 5)});
    // The pending change has to be applied while the control still holds the old objects. The undo
    // text naming curve a shows it did not go to b, the new selection.
    s.view.setSelection({s.b}, true);
    ASSERT_EQ(s.view.undoStack()->count(), 1);
    EXPECT_EQ(s.view.undoStack()->text(0), QStringLiteral("transform 'curve a'"));
    // Now framing the new selection.
    EXPECT_EQ(s.c()->framedGroup()->childAt(0), TGraphicsBase(s.b));
    EXPECT_TRUE(s.c()->isVisible());
}

namespace {

// A frame of (0, 0)-(w, h) with its pivot in the middle, framed around a
// rectangle curve of that size.
struct FramedRect : Scene
{
    // The inherited curves a and b remain in the layer but are not selected, so the frame is that
    // of this rectangle alone.
    vCurve rect;
    explicit FramedRect(const QRectF& r = QRectF(0, 0, 100, 50))
        : rect(polyline({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, true))
    {
        layer->addChild(rect);
        frame({rect});
    }
};

} // namespace

TEST(vTransformControl, HitZonesInScreenPixelsAtZoomOneAndTwo)
{
    struct Case {
        QPointF at;     // a point of the frame, in the scene
        QPointF pixels; // the pointer's offset from it on screen
        unsigned int control;
    };
    // Frame (0, 0)-(100, 50), pivot (50, 25): handle squares 8 pixels wide
    // (border inside), side lines within 4, the pivot's square, the inside,
    // and a 30-pixel band outside.
    const Case cases[] = {
        {QPointF(0, 0), QPointF(2, 2), TopLeft},
        {QPointF(0, 0), QPointF(4, -4), TopLeft},
        {QPointF(100, 50), QPointF(4, 4), BottomRight},
        {QPointF(50, 0), QPointF(0, -3), TopMiddle},
        {QPointF(0, 25), QPointF(-3, 0), MiddleLeft},
        {QPointF(0, 0), QPointF(4.5, 0), TopEdge},
        {QPointF(75, 0), QPointF(0, -3), TopEdge},
        {QPointF(75, 50), QPointF(0, 3.9), BottomEdge},
        {QPointF(0, 40), QPointF(-3.5, 0), LeftEdge},
        {QPointF(100, 12), QPointF(2, 0), RightEdge},
        {QPointF(50, 25), QPointF(4, 4), Center},
        {QPointF(50, 25), QPointF(4.5, 0), MoveArea},
        {QPointF(75, 0), QPointF(0, -5), RotateArea},
        {QPointF(75, 0), QPointF(0, -30), RotateArea},
        {QPointF(75, 0), QPointF(0, -31), NoControl},
        {QPointF(0, 0), QPointF(-21, -21), RotateArea},
        {QPointF(0, 0), QPointF(-22, -22), NoControl},
    };
    // Handles win over the side lines they sit on: at the top-left corner 4 pixels along still
    // gives the square, 4.5 gives the edge. The outer band is measured as true distance at the
    // corners: (-21, -21) is 29.7 pixels away and counts, (-22, -22) is 31.1 and does not.
    for (double zoom : {1.0, 2.0}) {
        FramedRect s;
        // The zoom changes after the rectangle was framed, so the zones have to follow the view's
        // scale at the time of the hover, not the one at framing.
        s.view.setViewTransform(QTransform::fromScale(zoom, zoom));
        ASSERT_EQ(s.view.scale(), zoom);
        for (const Case& c : cases) {
            // Dividing by the zoom keeps the distance on screen the same: 4 pixels are 4 scene
            // units at zoom 1 and 2 at zoom 2, so one table serves both.
            const QPointF p = c.at + c.pixels / zoom;
            const bool hovered = s.c()->canAcceptHover(event(p).get());
            EXPECT_EQ(s.c()->control(), c.control) << "zoom " << zoom << " at " << p.x() << "," << p.y();
            EXPECT_EQ(hovered, c.control != NoControl) << "zoom " << zoom << " at " << p.x() << "," << p.y();
        }
    }
    // At zoom 2 the corner squares are 4 scene units wide.
    FramedRect s;
    s.view.setViewTransform(QTransform::fromScale(2, 2));
    // An offset of 2 is exactly 4 pixels, on the border of the square and still inside it. The 2.1
    // that follows is 4.2 pixels, past the square and both side lines, so the inside of the frame
    // takes over.
    s.c()->canAcceptHover(event(QPointF(2, 2)).get());
    EXPECT_EQ(s.c()->control(), unsigned(TopLeft));
    s.c()->canAcceptHover(event(QPointF(2.1, 2.1)).get());
    EXPECT_EQ(s.c()->control(), unsigned(MoveArea));
    // Without rotation the outer band is nothing.
    TLrSection section(QStringLiteral("with picture"));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    section->setSourcePict(TPict(image, 1.0, 1.0));
    section->addChild(polyline({{0, 0}, {100, 50}}));
    s.model->addChild(section);
    ASSERT_TRUE(s.frame({section}));
    ASSERT_FALSE(s.c()->rotateAllowed());
    const QRectF r = s.c()->fetchedRect();
    // Five pixels above the top side at zoom 2, the same place that gives RotateArea in the table
    // above.
    s.c()->canAcceptHover(event(QPointF(r.center().x(), r.top() - 5.0 / 2)).get());
    EXPECT_EQ(s.c()->control(), unsigned(NoControl));
}

TEST(vTransformControl, ScaleCursorsFollowTheFrameSides)
{
    using C = TransformControlData;
    struct Case {
        QRectF rect;
        QPointF p;
        int direction;
    };
    // Directions count 0 for vertical, 1 for 45 degrees, 2 for horizontal and 3 for 135. A corner
    // of a very long frame takes the arrow across its long side: 100 by 20 has the ratio 5 and
    // turns vertical, while 100 by 22 has about 4.5 and stays diagonal.
    const Case cases[] = {
        {QRectF(0, 0, 100, 50), QPointF(50, 0), 0},   // top middle: vertical arrow
        {QRectF(0, 0, 100, 50), QPointF(75, 50), 0},  // bottom line
        {QRectF(0, 0, 100, 50), QPointF(0, 25), 2},   // left middle: horizontal
        {QRectF(0, 0, 100, 50), QPointF(100, 10), 2}, // right line
        {QRectF(0, 0, 100, 50), QPointF(0, 0), 3},    // top-left: 135
        {QRectF(0, 0, 100, 50), QPointF(100, 50), 3}, // bottom-right: 135
        {QRectF(0, 0, 100, 50), QPointF(100, 0), 1},  // top-right: 45
        {QRectF(0, 0, 100, 50), QPointF(0, 50), 1},   // bottom-left: 45
        {QRectF(0, 0, 100, 20), QPointF(0, 0), 0},    // five times as wide as high
        {QRectF(0, 0, 100, 20), QPointF(100, 0), 0},
        {QRectF(0, 0, 20, 100), QPointF(0, 0), 2},    // five times as high as wide
        {QRectF(0, 0, 100, 22), QPointF(0, 0), 3},    // a little less than 4.9
    };
    for (const Case& c : cases) {
        FramedRect s(c.rect);
        // The cursors are static and shared by the controls. If they were not loaded, the
        // comparison below would be between blank ones.
        ASSERT_TRUE(C::_cursors_loaded);
        ASSERT_TRUE(s.c()->canAcceptHover(event(c.p).get()));
        EXPECT_EQ(s.c()->scaleDirection(), c.direction) << c.p.x() << "," << c.p.y();
        EXPECT_TRUE(s.view.cursor() == C::_cursors_scale[c.direction]) << c.p.x() << "," << c.p.y();
    }
    // After a quarter turn the top side shows the horizontal arrow.
    FramedRect s;
    // From 45 units above the pivot (50, 25) to 30 units right of it. Only the angle counts for a
    // turn, so the unequal distances do no harm.
    dragFrom(s.c(), QPointF(50, -20), {QPointF(80, 25)});
    ASSERT_NEAR(std::atan2(s.c()->pendingTransform().m12(), s.c()->pendingTransform().m11()), M_PI / 2, 1e-9);
    // The handle has turned with the frame, from (50, 0) to (75, 25), so its place is asked for
    // instead of written down.
    s.c()->canAcceptHover(event(s.c()->controlPos(TopMiddle)).get());
    ASSERT_EQ(s.c()->control(), unsigned(TopMiddle));
    EXPECT_EQ(s.c()->scaleDirection(), 2);
}

TEST(vTransformControl, RotationShearMoveAndDefaultCursors)
{
    using C = TransformControlData;
    FramedRect s;
    // Set before the activation, because that is when the control notes the cursor it will later
    // give back.
    s.view.setCursor(Qt::CrossCursor);
    s.c()->controlActivated();
    // Straight above the pivot (50, 25), and 23 degrees up from its right.
    s.c()->canAcceptHover(event(QPointF(50, -20)).get());
    EXPECT_TRUE(s.view.cursor() == C::_cursors_rotate[2]);
    // Each rotation cursor covers 45 degrees centred on its direction, so index 1 begins at 22.5
    // and 23 is just inside. The sine is subtracted because scene y points down.
    const double a = 23 * M_PI / 180;
    s.c()->canAcceptHover(event(QPointF(50 + 70 * std::cos(a), 25 - 70 * std::sin(a))).get());
    ASSERT_EQ(s.c()->control(), unsigned(RotateArea));
    EXPECT_TRUE(s.view.cursor() == C::_cursors_rotate[1]);
    // Just below the right side's end: 0 degrees up to 22.5 shows index 0,
    // and a little under it, index 7 wraps past 8 back to 0.
    s.c()->canAcceptHover(event(QPointF(120, 26)).get());
    EXPECT_TRUE(s.view.cursor() == C::_cursors_rotate[0]);
    s.c()->canAcceptHover(event(QPointF(60, 20)).get());
    EXPECT_TRUE(s.view.cursor() == C::_cursor_move);
    s.c()->canAcceptHover(event(QPointF(50, 25)).get());
    EXPECT_TRUE(s.view.cursor() == QCursor());
    // This is on the top line, where a scale arrow would show; with Ctrl held the same line
    // shears.
    s.c()->canAcceptHover(event(QPointF(75, 1), Qt::ControlModifier).get());
    EXPECT_TRUE(s.view.cursor() == C::_cursor_shear);
    // Into empty space: the view gets back the cursor it had at activation.
    s.c()->canAcceptHover(event(QPointF(300, 300)).get());
    EXPECT_EQ(s.view.cursor().shape(), Qt::CrossCursor);
    for (const QCursor& cursor : C::_cursors_rotate)
        EXPECT_FALSE(cursor.pixmap().isNull());
    EXPECT_FALSE(C::_cursor_shear.pixmap().isNull());
}

TEST(vTransformControl, HoverChangesRepaintAndLeavingClearsTheHandle)
{
    FramedRect s;
    int repaints = 0;
    QObject context;
    // The environment outlives the test, and the lambda refers to a local counter. Tying the
    // connection to context ends it when the test returns, before the counter goes.
    QObject::connect(vEnvironment::instance(), &vEnvironment::updateWorkspace, &context, [&] { ++repaints; });
    s.c()->canAcceptHover(event(QPointF(0, 0)).get());
    // Still inside the top-left square. A repaint is asked for when the handle under the pointer
    // changes, not on every move, so the count stays at one.
    s.c()->canAcceptHover(event(QPointF(1, 1)).get());
    EXPECT_EQ(repaints, 1);
    s.c()->canAcceptHover(event(QPointF(60, 20)).get());
    EXPECT_EQ(repaints, 2);
    s.c()->hoverLeave(event(QPointF(0, 0)).get());
    EXPECT_FALSE(s.c()->isHovered());
    EXPECT_EQ(s.c()->control(), unsigned(NoControl));
    EXPECT_EQ(repaints, 3);
}

TEST(vTransformControl, APendingChangeOfObjectsThatLeftTheDocumentIsDropped)
{
    // The view may remove the control from inside an undo that also takes
    // the framed objects out of the document: no step may be pushed then.
    for (bool replaceDocument : {false, true}) {
        Scene s;
        ASSERT_TRUE(s.frame({s.a}));
        const QTransform before = s.a->transform();
        dragFrom(s.c(), QPointF(15, 5), {QPointF(18, 10)});
        s.c()->controlDeactivated();
        // Both ways of losing the objects happen between the deactivation, which only queues the
        // step, and its delivery: either the view gets another document or the layer leaves the
        // model.
        if (replaceDocument)
            s.view.installDocument(vDocument(QSizeF(50, 50), 72));
        else
            s.model->removeChild(s.layer);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(s.view.undoStack()->count(), 0) << replaceDocument;
        // Dropping the change also takes the live transform back, so the detached curve is left as
        // it was before the drag.
        EXPECT_TRUE(sameBits(s.a->transform(), before)) << replaceDocument;
    }
}

TEST(vTransformControl, AnUnboundedMeshWithDrawingsFramesItsMaskAndTheDrawingsLines)
{
    // A mesh whose outline is the picture's rectangle is unbounded.
    struct Case {
        // Adds a template that is not a free-curve drawing. The mesh itself then has to be framed
        // too, after the drawing's lines.
        bool otherKind;
        bool mask;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        Scene s;
        TLrSection section(QStringLiteral("picture"));
        // The picture has the same 100 by 50 size as the mesh below, which is what makes that mesh
        // unbounded.
        QImage image(100, 50, QImage::Format_ARGB32);
        image.fill(Qt::gray);
        section->setSourcePict(TPict(image, 1.0, 1.0));
        TFreeMesh mesh(QRectF(0, 0, 100, 50));
        section->addChild(mesh);
        s.model->addChild(section);
        TFreeCurveStrokesTemplate drawing;
        mesh->addTemplate(drawing);
        drawing->source_curves->addChild(polyline({{10, 10}, {30, 20}}));
        if (c.otherKind)
            mesh->addTemplate(TLinearStrokesTemplate());
        const vCurve maskCurve = polyline({{5, 5}, {60, 5}, {60, 40}}, true);
        if (c.mask)
            mesh->appendVectorMask(maskCurve);
        ASSERT_TRUE(mesh.isUnbounded());
        ASSERT_TRUE(mesh.hasFreeCurves());

        ASSERT_TRUE(s.frame({mesh})) << c.otherKind << c.mask;
        QList<TGraphicsBase> expected;
        if (c.mask)
            expected << maskCurve;
        expected << drawing->source_curves;
        if (c.otherKind)
            expected << mesh;
        // The lists are compared in order: the mask's curve, the drawing's lines, then the mesh if
        // it is needed.
        EXPECT_EQ(s.c()->framedGroup()->children(), expected) << c.otherKind << c.mask;
        EXPECT_EQ(s.c()->freeTemplates(), QList<TGraphicsBase>{drawing});

        // Moving the mask's curves asks for the mask to be rasterised anew.
        mesh->setMaskRect(QRectF(1, 1, 5, 5));
        const QRectF r = s.c()->fetchedRect();
        dragFrom(s.c(), r.bottomRight(), {r.bottomRight() + QPointF(4, 4)});
        ASSERT_TRUE(s.control.hasChanges());
        // An empty rectangle is the request to rasterise. The value set before the drag acts as a
        // marker: without a mask in the frame it must survive unchanged.
        EXPECT_EQ(mesh->maskRect(), c.mask ? QRectF() : QRectF(1, 1, 5, 5));
    }
}

TEST(vTransformControl, ADrawingFollowsTheFrameThroughItsLinesAndIsRebuiltOnApply)
{
    Scene s;
    TFreeMesh mesh(QRectF(0, 0, 100, 50));
    s.model->addChild(mesh);
    TFreeCurveStrokesTemplate drawing;
    mesh->addTemplate(drawing);
    drawing->setCaption(QStringLiteral("Drawing"));
    drawing->source_curves->addChild(polyline({{10, 10}, {30, 20}}));
    // The drawing's own template curves, from which its lines are made again.
    const vCurve templateCurve = polyline({{10, 10}, {30, 20}});
    drawing->templateCurves()->addChild(templateCurve);
    // The curve has no transform yet, so its own bounds can be compared with the mapped bounds
    // taken later.
    const QRectF curveBefore = templateCurve->boundingRect();
    ASSERT_TRUE(s.frame({drawing}));
    EXPECT_EQ(s.c()->freeTemplates(), QList<TGraphicsBase>{drawing});
    ASSERT_EQ(s.c()->framedGroup()->children(), QList<TGraphicsBase>{drawing->source_curves});

    // The drawing's lines follow the frame live.
    dragFrom(s.c(), QPointF(30, 20), {QPointF(50, 30)});
    ASSERT_TRUE(s.control.hasChanges());
    EXPECT_FALSE(drawing->source_curves->transform().isIdentity());

    // Cleared by hand so that finding it true afterwards can only be the work of the apply.
    drawing->needSources = false;
    s.control.applyTransform();
    ASSERT_EQ(s.view.undoStack()->count(), 1);
    // Named after the one framed object: the drawing's group of lines.
    EXPECT_EQ(s.view.undoStack()->text(0), QStringLiteral("scale '%1'").arg(drawing->source_curves->caption()));
    // The lines are made again from the drawing's curves.
    EXPECT_TRUE(drawing->source_curves->transform().isIdentity());
    EXPECT_TRUE(drawing->needSources);
    EXPECT_FALSE(s.control.hasChanges());
    // The template curve moved with the frame, and undo puts it back.
    const QRectF curveAfter = templateCurve->transform().mapRect(templateCurve->boundingRect());
    EXPECT_GT(curveAfter.width(), curveBefore.width() + 1);
    s.view.undoStack()->undo();
    EXPECT_NEAR(templateCurve->transform().mapRect(templateCurve->boundingRect()).left(), curveBefore.left(), 1e-9);
    EXPECT_NEAR(templateCurve->transform().mapRect(templateCurve->boundingRect()).width(), curveBefore.width(), 1e-9);
}
