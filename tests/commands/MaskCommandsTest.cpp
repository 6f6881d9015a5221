// Vector-mask edits of forms against areas in closed form, measured by
// winding-number sampling of the mask curves; the outline built from
// template curves; removing a mask curve; the raster edit of a form's mask.

#include "UndoTestSupport.h"

#include "commands/MaskPicture.h"
#include "commands/commCreateVectorMask.h"
#include "commands/commEditMask.h"
#include "commands/commEditVectorMask.h"
#include "commands/commRemoveCurveFromVectorMask.h"
#include "support/CurveOracles.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QUndoStack>

#include <cmath>

using namespace undotest;

namespace {

// The mask's area: a point is inside when an odd number of mask curves wind
// around it (outer curves fill, curves inside them cut holes).
double maskArea(const QList<TGraphicsBase>& curves, const QRectF& window, double step = 0.5)
{
    QList<QPolygonF> polygons;
    for (const TGraphicsBase& c : curves) {
        for (const QPolygonF& p : vCurve(c).getPath().toSubpathPolygons())
            polygons << p;
    }
    long inside = 0;
    for (double y = window.top() + step / 2; y < window.bottom(); y += step) {
        for (double x = window.left() + step / 2; x < window.right(); x += step) {
            int around = 0;
            for (const QPolygonF& p : qAsConst(polygons))
                around += oracle::winding(p, QPointF(x, y)) != 0;
            inside += around % 2;
        }
    }
    return inside * step * step;
}

vCurve rectangle(const QRectF& r)
{
    return vCurve(QPolygonF(r), true);
}

vCurve circle(const QPointF& c, double r)
{
    return vCurve::createCircle(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
}

struct MaskScene
{
    SampleDocument sample;
    vGLWidget view;
    TFreeMesh form{QRectF(0, 0, 200, 150)};
    MaskScene()
    {
        sample.model->addChild(form);
        view.installDocument(sample.document);
    }
};

const QRectF Window(-20, -20, 260, 200);

} // namespace

// Add, cut, new shape, clear and wrinkle on a rectangle and a circle: each
// area against its closed form, undo and redo by the same measure.
TEST(commEditVectorMask, ModesGiveTheAreasOfTheirSetOperations)
{
    const QRectF a(20, 20, 100, 80);
    const double rect = a.width() * a.height();
    // The first circle's centre lies on the rectangle's right edge, so half
    // of it is inside; the second lies apart from the rectangle.
    const vCurve across = circle(QPointF(120, 60), 30);
    const double half = M_PI * 30 * 30 / 2;
    const vCurve apart = circle(QPointF(175, 60), 20);
    struct Case {
        MaskMode mode;
        vCurve curve;
        double expected;
        int wrinkles;
    };
    const Case cases[] = {
        {MaskAdd, across, rect + half, 0},
        {MaskCut, across, rect - half, 0},
        {MaskNewShape, apart, rect + M_PI * 20 * 20, 0},
        {MaskRemove, across, 0, 0},
        {MaskWrinkle, across, rect, 1},
        {MaskLine, across, rect, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        MaskScene s;
        s.form->appendVectorMask(rectangle(a));
        const double before = maskArea(s.form->vectorMask(), Window);
        ASSERT_NEAR(before, rect, 0.005 * rect);

        s.view.execute(new commEditVectorMask(QStringLiteral("mask"), c.curve->clone(), c.mode,
                                              TLrSection(s.sample.model), s.form, &s.view),
                       true);
        const double after = maskArea(s.form->vectorMask(), Window);
        EXPECT_NEAR(after, c.expected, std::max(0.005 * c.expected, 1.0));
        EXPECT_EQ(s.form->wrinkles().size(), c.wrinkles);
        EXPECT_EQ(s.view.selection(false)->children(), QList<TGraphicsBase>{s.form});

        s.view.undo();
        EXPECT_NEAR(maskArea(s.form->vectorMask(), Window), before, 0.005 * before);
        EXPECT_TRUE(s.form->wrinkles().isEmpty());
        s.view.redo();
        EXPECT_NEAR(maskArea(s.form->vectorMask(), Window), after, std::max(0.005 * after, 1.0));
    }
}

// A new shape without a form makes one 10 larger than the curve on every
// side, "create layer"; a counter-clockwise curve is stored clockwise; undo
// takes the form out, redo brings back the same form with its mask.
TEST(commEditVectorMask, ANewShapeWithoutAFormMakesOne)
{
    MaskScene s;
    // A polygon, whose area is exact in closed form.
    const vCurve ring = polyline({{30, 20}, {110, 20}, {130, 50}, {110, 80}, {30, 80}}, true);
    if (ring->clockWise() == 1)
        ring->reverse();
    ASSERT_EQ(ring->clockWise(), -1);
    const int children = s.sample.model->getChildsCount();
    auto* command = new commEditVectorMask(QStringLiteral("create layer"), ring, MaskNewShape,
                                           TLrSection(s.sample.model), TFreeMesh(vxGraphics()), &s.view);
    s.view.execute(command, true);
    ASSERT_EQ(s.sample.model->getChildsCount(), children + 1);
    const TFreeMesh made(s.sample.model->childAt(children));
    EXPECT_EQ(made, command->form());
    EXPECT_EQ(s.view.undoStack()->text(0), QStringLiteral("create layer"));
    const QRectF bounds = ring->boundingRect();
    const QRectF formBounds = made->boundingRect();
    EXPECT_NEAR(formBounds.left(), bounds.left() - 10, 1e-6);
    EXPECT_NEAR(formBounds.top(), bounds.top() - 10, 1e-6);
    EXPECT_NEAR(formBounds.width(), bounds.width() + 20, 1e-6);
    EXPECT_NEAR(formBounds.height(), bounds.height() + 20, 1e-6);
    ASSERT_EQ(made->vectorMask().size(), 1);
    EXPECT_EQ(vCurve(made->vectorMask().first())->clockWise(), 1);
    const double area = 80 * 60 + 20 * 60 / 2.0;
    EXPECT_NEAR(maskArea(made->vectorMask(), Window), area, 0.005 * area);

    s.view.undo();
    EXPECT_EQ(s.sample.model->getChildsCount(), children);
    s.view.redo();
    ASSERT_EQ(s.sample.model->getChildsCount(), children + 1);
    EXPECT_EQ(TGraphicsBase(s.sample.model->childAt(children)), TGraphicsBase(made));
    EXPECT_NEAR(maskArea(made->vectorMask(), Window), area, 0.005 * area);
}

namespace {

// A form holding a free-curve template of the given horizontal lines (in
// the template's own coordinates), selected.
TFreeCurveStrokesTemplate addLines(MaskScene& s, const QList<double>& ys)
{
    TFreeCurveStrokesTemplate lines;
    for (double y : ys)
        lines.addTemplateCurve(polyline({{0.1, y}, {0.5, y}, {0.9, y}}));
    s.form->addTemplate(lines);
    s.view.setSelection({s.form}, false);
    return lines;
}

} // namespace

// Three curves give one closed outline: the first forward, the end of the
// second, the third backward, the start of the second.
TEST(commCreateVectorMask, ThreeCurvesGiveTheOutlineAroundThem)
{
    MaskScene s;
    addLines(s, {0.2, 0.5, 0.8});
    const QList<TGraphicsBase> former = {rectangle(QRectF(1, 1, 5, 5))};
    s.form->appendVectorMask(former);
    s.view.execute(new commCreateVectorMask(QStringLiteral("Create Vector Mask"), {s.form}, &s.view), true);
    ASSERT_EQ(s.view.undoStack()->count(), 1);

    const QTransform toForm = s.form.meshToTemplTx().inverted();
    QPolygonF expected;
    expected << toForm.map(QPointF(0.1, 0.2)) << toForm.map(QPointF(0.9, 0.2)) << toForm.map(QPointF(0.9, 0.5))
             << toForm.map(QPointF(0.9, 0.8)) << toForm.map(QPointF(0.1, 0.8)) << toForm.map(QPointF(0.1, 0.5));
    // The outline is the rectangle of the three lines' ends.
    const double area = expected.boundingRect().width() * expected.boundingRect().height();
    EXPECT_NEAR(maskArea(s.form->vectorMask(), Window), area, 0.005 * area);
    ASSERT_EQ(s.form->vectorMask().size(), 1);

    s.view.undo();
    EXPECT_EQ(s.form->vectorMask(), former);
}

// A template of one curve stops the command before any mask is cleared, and
// the history keeps no entry.
TEST(commCreateVectorMask, TooFewCurvesLeaveEveryMaskAndNoEntry)
{
    MaskScene s;
    addLines(s, {0.5});
    const QList<TGraphicsBase> former = {rectangle(QRectF(1, 1, 5, 5))};
    s.form->appendVectorMask(former);
    s.view.execute(new commCreateVectorMask(QStringLiteral("Create Vector Mask"), {s.form}, &s.view), true);
    EXPECT_EQ(s.form->vectorMask(), former);
    EXPECT_EQ(s.view.undoStack()->count(), 0);
}

// Removing a mask curve and undoing puts it back at its index.
TEST(commRemoveCurveFromVectorMask, UndoPutsTheCurveBackAtItsIndex)
{
    MaskScene s;
    const QList<TGraphicsBase> curves = {rectangle(QRectF(0, 0, 10, 10)), rectangle(QRectF(20, 0, 10, 10)),
                                         rectangle(QRectF(40, 0, 10, 10))};
    s.form->appendVectorMask(curves);
    s.view.execute(new commRemoveCurveFromVectorMask(QStringLiteral("remove vector mask"), vCurve(curves.at(1)),
                                                     s.form, &s.view),
                   true);
    EXPECT_EQ(s.form->vectorMask(), (QList<TGraphicsBase>{curves.at(0), curves.at(2)}));
    s.view.undo();
    EXPECT_EQ(s.form->vectorMask(), curves);
    s.view.redo();
    EXPECT_EQ(s.form->vectorMask(), (QList<TGraphicsBase>{curves.at(0), curves.at(2)}));
}

// The raster edit reaches the form's own mask picture: black where added,
// white where cut, all white first in mode 4; undo gives the pixels back.
TEST(commEditMask, EditsPaintTheFormsMaskPicture)
{
    MaskScene s;
    TLinearStrokesTemplate strokes;
    s.form->addTemplate(strokes);
    const QSize size(200, 150);
    const QRectF picture(0, 0, 200, 150);
    auto black = [&] {
        const QImage image = MaskPicture::render(s.form->maskObjects()->children(), size);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    auto edit = [&](const QRectF& r, MaskMode mode, QRgb colour) {
        QPainterPath path;
        path.addRect(r);
        s.view.execute(new commEditMask(TLrSection(s.sample.model), s.form, TGraphicsBase(), path, QPen(Qt::NoPen),
                                        QBrush(QColor::fromRgba(colour)), picture, QTransform(), mode, true, &s.view),
                       true);
    };
    edit(QRectF(10, 10, 100, 50), MaskAdd, 0xff000000u);
    EXPECT_EQ(black(), 100 * 50);
    EXPECT_TRUE(s.form->isMaskEnabled());
    edit(QRectF(60, 10, 100, 50), MaskAdd, 0xff000000u);
    EXPECT_EQ(black(), 150 * 50);
    const QImage added = MaskPicture::render(s.form->maskObjects()->children(), size);
    edit(QRectF(30, 20, 20, 20), MaskCut, 0xffffffffu);
    EXPECT_EQ(black(), 150 * 50 - 400);
    edit(QRectF(0, 0, 10, 10), MaskRemove, 0xffffffffu);
    EXPECT_EQ(black(), 0);
    EXPECT_EQ(s.view.undoStack()->text(3), QStringLiteral("edit mask"));

    s.view.undo();
    EXPECT_EQ(black(), 150 * 50 - 400);
    s.view.undo();
    EXPECT_EQ(MaskPicture::render(s.form->maskObjects()->children(), size), added);
    s.view.undo();
    s.view.undo();
    EXPECT_EQ(black(), 0);
    EXPECT_FALSE(s.form->isMaskEnabled());
    s.view.redo();
    EXPECT_EQ(black(), 100 * 50);
}
