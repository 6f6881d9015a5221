// The allocation arrowhead on a real view: hovered and dragged with QTest
// events, judged by the curve's allocation parameter, the undo history, the
// render flags of the form's templates and the arrowhead's pixels.

#include "view/InputTestSupport.h"

#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/vAllocationControl.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include <cmath>

using namespace inputtest;

namespace {

// A form over (20, 20)-(180, 100) with a blending free-curve template of two
// straight template curves across it, at v = 0.25 and v = 0.75 from u = 0.1 to
// u = 0.9; the first carries an allocation control. In the scene the first
// curve runs along y = 40 from x = 36 to x = 164.
struct AllocationScene
{
    explicit AllocationScene(double zoom) : canvas(zoom)
    {
        first->setAllocationT(0.5);
        freeTemplate.addTemplateCurve(first);
        freeTemplate.addTemplateCurve(second);
        freeTemplate.setTypeConvolution(ConvolutionBlend);
        mesh->addTemplate(freeTemplate);
        TGraphicsGroup(canvas.root)->addChild(mesh);
        canvas.view.updateModel();
        canvas.view.setTool(AbstractToolData::SelectionTool);

        control.setCurve(first, mesh.meshToTemplTx().inverted());
        canvas.view.appendControl(control);
        canvas.view.updateModel();
        emit vEnvironment::instance()->updateWorkspace();
        QObject::connect(vEnvironment::instance(), &vEnvironment::startRender, &context, [this] { ++renders; });
    }

    // As the renderer leaves them after a render.
    void clearRenderFlags()
    {
        StrokesTemplateData* t = freeTemplate.data();
        t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
        renders = 0;
    }

    // The scene point at parameter s (0..1) of the first curve.
    static QPointF along(double s) { return QPointF(36 + 128 * s, 40); }

    QUndoStack* history() const { return canvas.view.undoStack(); }
    double zoom() const { return canvas.view.scale(); }

    CanvasView canvas;
    TFreeMesh mesh{QRectF(20, 20, 160, 80)};
    TFreeCurveStrokesTemplate freeTemplate;
    vCurve first = vCurve(QPointF(0.1, 0.25), QPointF(0.9, 0.25));
    vCurve second = vCurve(QPointF(0.1, 0.75), QPointF(0.9, 0.75));
    vAllocationControl control{&canvas.view};
    QObject context;
    int renders = 0;
};

} // namespace

TEST(vAllocationControl, SitsOnTheCurveAtItsParameterAndPointsAlongIt)
{
    AllocationScene s(2.0);
    REQUIRE_CANVAS_VIEW(s.canvas);
    EXPECT_NEAR(s.control->allocationPoint().x(), 100, 1e-6);
    EXPECT_NEAR(s.control->allocationPoint().y(), 40, 1e-6);
    EXPECT_NEAR(s.control->direction().x(), 1, 1e-6);
    EXPECT_NEAR(s.control->direction().y(), 0, 1e-6);

    // The arrowhead, white inside a red outline, lies on the curve's point:
    // its tip 6 pixels ahead, its base 3 pixels behind and 12 pixels wide.
    const QImage image = s.canvas.grab();
    const QPoint p = s.canvas.pixel(QPointF(100, 40));
    const QColor inside = image.pixelColor(p + QPoint(1, 0));
    EXPECT_GT(inside.red(), 200);
    EXPECT_GT(inside.green(), 200);
    EXPECT_GT(inside.blue(), 200);
    bool red = false;
    for (int dy = -7; dy <= 7; ++dy) {
        const QColor c = image.pixelColor(p + QPoint(-3, dy));
        red = red || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
    }
    EXPECT_TRUE(red);
}

// Dragging the arrowhead along the curve moves the allocation point as one
// undo step and renders the form again; a pointer farther than 10 pixels from
// the curve moves nothing; a press beside the arrowhead does not grab it.
TEST(vAllocationControl, DragsAlongTheCurveAsOneUndoStep)
{
    struct Case {
        const char* name;
        double zoom;
        // Where the press lies, in pixels from the allocation point.
        QPointF press;
        // The last pointer position, in pixels from the curve's end.
        QPointF offPixels;
        // The parameter at the end, or < 0 for unchanged.
        double expected;
    };
    const Case cases[] = {
        {"to the end at zoom 1", 1.0, QPointF(1, 1), QPointF(0, 0), 1.0},
        {"to the end at zoom 2", 2.0, QPointF(1, -2), QPointF(0, 0), 1.0},
        {"past the end, 8.9 px off", 2.0, QPointF(1, 1), QPointF(4, 8), 1.0},
        {"11 px off the line", 1.0, QPointF(1, 1), QPointF(-20, 11), -1},
        {"11 px off the line at zoom 2", 2.0, QPointF(1, 1), QPointF(-20, 11), -1},
        {"pressed 8 px beside the arrowhead", 1.0, QPointF(-8, 0), QPointF(0, 0), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllocationScene s(c.zoom);
        REQUIRE_CANVAS_VIEW(s.canvas);
        s.clearRenderFlags();
        const QPointF start = AllocationScene::along(0.5);
        const QPointF end = AllocationScene::along(1.0) + c.offPixels / c.zoom;
        // The pointer comes to the press point first, as a hand brings it there.
        s.canvas.move(start + c.press / c.zoom);
        EXPECT_EQ(s.control->isHovered(), std::abs(c.press.x()) <= 5 && std::abs(c.press.y()) <= 5);
        s.canvas.press(start + c.press / c.zoom);
        // The view takes the first step out of the press's dead zone as no drag.
        s.canvas.move(start + (c.press + QPointF(1, 0)) / c.zoom);
        // Off the curve every step stays off it.
        s.canvas.move(c.expected < 0 ? end : AllocationScene::along(0.75));
        s.canvas.move(end);
        s.canvas.release(end);

        if (c.expected < 0) {
            EXPECT_EQ(s.first->allocationT(), 0.5);
            for (int i = 0; i < s.history()->count(); ++i)
                EXPECT_NE(s.history()->text(i), QStringLiteral("move allocation point"));
            EXPECT_FALSE(s.freeTemplate.needRenderTraectory());
            continue;
        }
        EXPECT_NEAR(s.first->allocationT(), c.expected, 1e-3);
        ASSERT_EQ(s.history()->count(), 1);
        EXPECT_EQ(s.history()->text(0), QStringLiteral("move allocation point"));
        EXPECT_TRUE(s.freeTemplate.needRenderTraectory());
        EXPECT_GT(s.renders, 0);

        s.clearRenderFlags();
        s.canvas.view.undo();
        EXPECT_EQ(s.first->allocationT(), 0.5);
        EXPECT_TRUE(s.freeTemplate.needRenderTraectory());
        EXPECT_GT(s.renders, 0);
        s.canvas.view.redo();
        EXPECT_NEAR(s.first->allocationT(), c.expected, 1e-3);
    }
}

// A drag that leaves the pointer off the curve at the release keeps the
// last point on the curve it reached.
TEST(vAllocationControl, ADragEndingOffTheCurveKeepsTheLastPointOnIt)
{
    AllocationScene s(1.0);
    REQUIRE_CANVAS_VIEW(s.canvas);
    const QPointF start = AllocationScene::along(0.5);
    s.canvas.move(start + QPointF(2, 2));
    s.canvas.press(start);
    s.canvas.move(start + QPointF(1, 0));
    s.canvas.move(AllocationScene::along(0.6));
    s.canvas.move(AllocationScene::along(0.25));
    s.canvas.move(AllocationScene::along(0.25) + QPointF(0, 40));
    s.canvas.release(AllocationScene::along(0.25) + QPointF(0, 40));
    EXPECT_NEAR(s.first->allocationT(), 0.25, 1e-3);
    EXPECT_EQ(s.history()->count(), 1);
    s.canvas.view.undo();
    EXPECT_EQ(s.first->allocationT(), 0.5);
}
