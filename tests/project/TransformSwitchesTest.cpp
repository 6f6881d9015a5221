// The Transform and Frame Control switches of the controller: which frame or
// outline editor they put on the view, what they frame, and that a transform
// of template curves under edit is applied as one undo step that undoes to
// the file before.

#include "ProjectTestSupport.h"

#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/vCurveControl.h"
#include "view/vTransformControl.h"

#include <QGraphicsSceneMouseEvent>
#include <QUndoStack>

#include <memory>

using namespace projecttest;

namespace {

const unsigned int FrameType = AbstractToolData::TransformControl;
const unsigned int CurveControlType = AbstractToolData::CurveEditControl;
const unsigned int SceneCopyProperty = 9991;

std::unique_ptr<QGraphicsSceneMouseEvent> event(const QPointF& p)
{
    auto e = std::make_unique<QGraphicsSceneMouseEvent>(QEvent::GraphicsSceneMouseMove);
    e->setScenePos(p);
    e->setButtons(Qt::LeftButton);
    return e;
}

// A page with a layer holding a curve, and a form over (20, 20)-(180, 100)
// holding a free-curve template of two template curves.
class TransformSwitches : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        vDocument document(QSizeF(80, 50), 72);
        model->addChild(layer);
        layer->addChild(curve);
        drawing.addTemplateCurve(first);
        drawing.addTemplateCurve(second);
        mesh->addTemplate(drawing);
        model->addChild(mesh);
        document.setModel(model);
        view->installDocument(document);
        view->updateModel();
    }

    // Opens the template curves for editing, as the curve commands show them.
    void editTemplateCurves()
    {
        QTransform placement;
        ASSERT_TRUE(mesh.getAffineTransform(placement));
        for (const vCurve& c : {first, second}) {
            const vCurveControl control(view.get());
            control.setCurve(c, placement);
            control->setOwner(mesh);
            view->appendControl(control);
        }
        view->updateModel();
    }

    // Where the form puts a template-space point: x = 20 + 160 u, y = 20 + 80 v.
    static QPointF scene(const QPointF& unit) { return QPointF(20 + 160 * unit.x(), 20 + 80 * unit.y()); }

    vTransformControl frame() const
    {
        TGraphicsBase found;
        view->getControl(FrameType, found);
        return vTransformControl(found);
    }

    TLrSection model{QStringLiteral("model")};
    TLayer layer;
    vCurve curve = vCurve(QPointF(5, 5), QPointF(15, 12));
    TFreeMesh mesh{QRectF(20, 20, 160, 80)};
    TFreeCurveStrokesTemplate drawing;
    vCurve first = vCurve(QPointF(0.25, 0.25), QPointF(0.75, 0.25));
    vCurve second = vCurve(QPointF(0.25, 0.75), QPointF(0.75, 0.5));
};

} // namespace

TEST_F(TransformSwitches, OnTwiceGivesOneFrameAroundTheSelection)
{
    view->setSelection({curve}, true);
    view->setProperty("mouse_dlt", QPointF(4, 4));
    controller->actionTransform(true);
    controller->actionTransform(true);
    ASSERT_EQ(view->controls(FrameType).size(), 1);
    EXPECT_EQ(frame()->framedGroup()->children(), QList<TGraphicsBase>({curve}));
    EXPECT_EQ(view->tool()->objectType(), unsigned(AbstractToolData::SelectionTool));
    EXPECT_EQ(view->property("mouse_dlt").toPointF(), QPointF(0, 0));

    // Off takes the frame off the view.
    controller->actionTransform(false);
    EXPECT_FALSE(view->hasControl(FrameType));
}

TEST_F(TransformSwitches, NothingOrTheModelSelectedGivesNoFrame)
{
    controller->actionTransform(true);
    EXPECT_FALSE(view->hasControl(FrameType));
    view->setSelection({model}, true);
    controller->actionTransform(true);
    EXPECT_FALSE(view->hasControl(FrameType));
}

// With template curves under edit the frame takes copies of them in the
// scene, linked from each curve; moving the frame and switching it off is
// one undo step that moves the curves in template space and takes the frame
// away, and undo takes them back.
TEST_F(TransformSwitches, TemplateCurvesUnderEditAreFramedAsSceneCopiesAndAppliedAsOneStep)
{
    view->setSelection({drawing}, true);
    editTemplateCurves();

    controller->actionTransform(true);
    ASSERT_EQ(view->controls(FrameType).size(), 1);
    EXPECT_TRUE(view->controls(CurveControlType).isEmpty());
    const vTransformControl f = frame();
    EXPECT_EQ(f->freeTemplates(), QList<TGraphicsBase>({drawing}));
    QList<TGraphicsBase> copies;
    for (const vCurve& c : {first, second}) {
        vxGraphics linked;
        ASSERT_TRUE(c->getPropertyObject(SceneCopyProperty, linked));
        const vCurve copy(linked);
        copies << copy;
        ASSERT_EQ(copy->nodesCount(), c->nodesCount());
        for (int i = 0; i < c->nodesCount(); ++i) {
            const QPointF expected = scene(c->nodes().at(i).position);
            EXPECT_NEAR(copy->nodes().at(i).position.x(), expected.x(), 1e-9);
            EXPECT_NEAR(copy->nodes().at(i).position.y(), expected.y(), 1e-9);
        }
    }
    EXPECT_EQ(f->framedGroup()->children(), copies);

    // Move the frame 16 points to the right by its inside (away from the
    // pivot in its middle), then switch off.
    const QPointF inside = f->frame()._top_left * 0.75 + f->frame()._bottom_right * 0.25;
    TransformControlData* d = f.data();
    d->canAcceptHover(event(inside).get());
    ASSERT_TRUE(d->canAcceptDrag(event(inside).get()));
    d->beginDrag(event(inside).get());
    d->drag(event(inside + QPointF(8, 0)).get());
    d->drag(event(inside + QPointF(16, 0)).get());
    d->endDrag(event(inside + QPointF(16, 0)).get());
    const QVector<vNode> firstBefore = first->nodes();
    ASSERT_TRUE(f.hasChanges());
    controller->actionTransform(false);

    ASSERT_EQ(view->undoStack()->count(), 1);
    EXPECT_FALSE(view->hasControl(FrameType));
    // 16 points are a tenth of the form's width.
    ASSERT_EQ(first->nodes().size(), firstBefore.size());
    for (int i = 0; i < firstBefore.size(); ++i) {
        EXPECT_NEAR(first->nodes().at(i).position.x(), firstBefore.at(i).position.x() + 0.1, 1e-9);
        EXPECT_NEAR(first->nodes().at(i).position.y(), firstBefore.at(i).position.y(), 1e-9);
    }

    // Undo takes the curves back (the step bakes the move into the nodes and
    // undoes it by the inverse, so to within rounding).
    view->undo();
    for (int i = 0; i < firstBefore.size(); ++i) {
        EXPECT_NEAR(first->nodes().at(i).position.x(), firstBefore.at(i).position.x(), 1e-12);
        EXPECT_NEAR(first->nodes().at(i).position.y(), firstBefore.at(i).position.y(), 1e-12);
    }
}

TEST_F(TransformSwitches, ACurveControlOnAGridEdgeFramesTheEdgeItself)
{
    // Turned, so that the straight top edge has an area to frame.
    mesh->applyTransform(QTransform().rotate(10));
    view->setSelection({mesh}, true);
    const vCurve edge = mesh.rowsEdges().first();
    const vCurveControl control(view.get());
    control.setCurve(edge, QTransform());
    view->appendControl(control);

    controller->actionTransform(true);
    ASSERT_EQ(view->controls(FrameType).size(), 1);
    EXPECT_EQ(frame()->framedGroup()->children(), QList<TGraphicsBase>({edge}));
    EXPECT_TRUE(view->controls(CurveControlType).isEmpty());
}

TEST_F(TransformSwitches, CurvesOfTwoOwnersGetNoFrame)
{
    view->setSelection({drawing}, true);
    editTemplateCurves();
    const vCurveControl other(view.get());
    other.setCurve(curve, QTransform());
    view->appendControl(other);
    controller->actionTransform(true);
    EXPECT_FALSE(view->hasControl(FrameType));
}

// Frame Control opens the outline of the selected form, or of the form of
// the selected template; anything else, or two objects, opens nothing.
TEST_F(TransformSwitches, FrameControlOpensTheOutlineOfTheFormOfTheSelection)
{
    struct Case {
        const char* name;
        QList<TGraphicsBase> selection;
        bool opens;
    };
    const Case cases[] = {
        {"a template of the form", {drawing}, true},
        {"the form", {mesh}, true},
        {"a plain curve", {curve}, false},
        {"two objects", {drawing, curve}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->clearControls();
        view->setSelection(c.selection, true);
        view->setProperty("mouse_dlt", QPointF(3, 3));
        controller->actionFrameTransform(true);
        const QList<TGraphicsBase> controls = view->controls(CurveControlType);
        if (!c.opens) {
            EXPECT_TRUE(controls.isEmpty());
            continue;
        }
        ASSERT_EQ(controls.size(), 1);
        EXPECT_FALSE(view->hasControl(FrameType));
        const vCurveControl control(controls.first());
        EXPECT_EQ(control->owner(), TGraphicsBase(mesh));
        EXPECT_TRUE(control.curveTx().isIdentity());
        // The outline: the form's four corners, in order round it.
        QList<QPointF> corners;
        for (const vNode& n : control.curve()->nodes()) {
            if (corners.isEmpty() || corners.last() != n.position)
                corners << n.position;
        }
        if (corners.size() > 1 && corners.first() == corners.last())
            corners.removeLast();
        EXPECT_EQ(corners, QList<QPointF>({QPointF(20, 20), QPointF(180, 20), QPointF(180, 100), QPointF(20, 100)}));
        EXPECT_EQ(view->property("mouse_dlt").toPointF(), QPointF(0, 0));
        EXPECT_EQ(view->tool()->objectType(), unsigned(AbstractToolData::SelectionTool));
    }
}
