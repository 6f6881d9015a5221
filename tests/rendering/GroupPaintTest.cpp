// A strokes group painted with a QPainter: the widths the picture gives, the
// same page through PDF and SVG, only what is visible, sampling that follows
// the resolution, and a document left as it was.
#include "PaintTestSupport.h"

#include "geometry/vCurveCalculator.h"
#include "model/vEnvironment.h"
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace painttest;

namespace {

const double Dpi = 300.0;

using Output = PageOutput<TStrokesGroup>;
const QVector<Output> Outputs = pageOutputs<TStrokesGroup>(Dpi);

} // namespace

TEST(GroupPaintTest, PictureHalvesGiveTheComputedWidths)
{
    Scene scene;
    const double interval = 2 * Mm;
    const TLinearStrokesTemplate lines = scene.addLines(interval, 0.0);
    scene.build();
    ASSERT_GT(lines->getChildsCount(), 15);
    const QImage page = renderImage(scene.group, Dpi);

    // Horizontal lines one interval apart: over a whole number of intervals
    // a band of width w covers w / interval of the area, whatever the phase.
    const double height = 12 * interval;
    const QRectF left(8, 10, 30, height), right(62, 10, 30, height);
    EXPECT_NEAR(inkFraction(page, left, Dpi), strokeWidth(lines.data(), 128) / interval, 0.01);
    EXPECT_NEAR(inkFraction(page, right, Dpi), strokeWidth(lines.data(), 255) / interval, 0.01);
    // Nothing beyond the form.
    QImage wide(page.width() + 40, page.height(), QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::white);
    {
        QPainter p(&wide);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixelsPerPoint(Dpi), pixelsPerPoint(Dpi));
        scene.group->renderTo(&p, nullptr);
    }
    EXPECT_EQ(inkFraction(wide, QRectF(Side + 1, 0, 8, Side), Dpi), 0.0);
}

TEST(GroupPaintTest, PdfAndSvgMatchThePngCoverage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Scene scene;
    scene.addLines(2 * Mm, 0.0);
    scene.addLines(3 * Mm, 60.0);
    scene.build();
    const QImage png = Outputs.first().make(scene.group, dir);
    ASSERT_FALSE(png.isNull());
    const double coverage = inkFraction(png);
    ASSERT_GT(coverage, 0.2);
    for (const Output& out : Outputs) {
        if (!out.tool)
            continue;
        SCOPED_TRACE(out.name);
        QUILLION_REQUIRE(!testsupport::findProgram(out.tool).isEmpty(), out.tool);
        const QImage page = out.make(scene.group, dir);
        ASSERT_FALSE(page.isNull());
        ASSERT_EQ(page.size(), png.size());
        EXPECT_NEAR(inkFraction(page) / coverage, 1.0, 0.02);
        EXPECT_GT(binaryIoU(page, png), 0.95);
    }
}

TEST(GroupPaintTest, OutputsDrawOnlyWhatIsVisible)
{
    // One straight piece from x = 10 to 90: parameter p lies at x = 10 + 80 p.
    const QVector<double> broken{0.0, 0.3, 0.6, 1.0};
    const QVector<double> none;
    TStrokesGroup group;
    group->addTemplate(templateOf({straightStroke({10, 20}, {90, 20}, 4.0, &broken),
                                   straightStroke({10, 40}, {90, 40}, 4.0, &none),
                                   straightStroke({10, 60}, {90, 60}, 4.0, nullptr)}));
    // A loop without widths, half of it visible: its visible pieces are
    // lines, it is not filled.
    vCurve loop(QVector<QPointF>{{30, 45}, {70, 45}, {70, 55}, {30, 55}}, true, QColor(0, 0, 0, 0), Qt::black);
    loop->setAuxValues(6, {0.0, 2.0});
    group->addTemplate(templateOf({loop}));
    const TLinearStrokesTemplate hidden = templateOf({straightStroke({10, 80}, {90, 80}, 4.0, nullptr)});
    hidden->setVisible(false);
    group->addTemplate(hidden);

    struct Band
    {
        QRectF area;
        bool inked;
    };
    const Band bands[] = {{{12, 19, 10, 2}, true},   {{36, 19, 20, 2}, false}, {{60, 19, 28, 2}, true},
                          {{12, 39, 76, 2}, false},  {{12, 59, 76, 2}, true},  {{12, 79, 76, 2}, false},
                          {{33, 47, 34, 6}, false}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Output& out : Outputs) {
        SCOPED_TRACE(out.name);
        if (out.tool)
            QUILLION_REQUIRE(!testsupport::findProgram(out.tool).isEmpty(), out.tool);
        const QImage page = out.make(group, dir);
        ASSERT_FALSE(page.isNull());
        for (const Band& b : bands) {
            SCOPED_TRACE(b.area.top());
            if (b.inked)
                EXPECT_GT(inkFraction(page, b.area, Dpi), 0.97);
            else
                EXPECT_LT(inkFraction(page, b.area, Dpi), 0.01);
        }
    }
}

TEST(GroupPaintTest, BuiltBreaksStayOutOfTheImage)
{
    // Continuity keeps the lines where the picture is light: each line
    // breaks off over the grey half.
    Scene scene;
    const TLinearStrokesTemplate lines = scene.addLines(3 * Mm, 0.0);
    lines->downlimit = 100;
    scene.build();
    const QImage page = renderImage(scene.group, Dpi);
    int broken = 0;
    for (const TGraphicsBase& item : lines->children()) {
        const vCurve stroke(item);
        const QVector<double> visible = stroke->allAuxValues().value(6);
        ASSERT_FALSE(visible.isEmpty());
        vCurveCalculator calc(stroke);
        const double n = calc.count();
        // Away from the ends of every hidden stretch the page is white.
        QVector<double> bounds = visible;
        bounds.prepend(0.0);
        bounds.append(n);
        for (int i = 0; i + 1 < bounds.size(); i += 2) {
            const double from = bounds.at(i), to = bounds.at(i + 1);
            if (to - from < 0.1 * n)
                continue;
            ++broken;
            for (double t = from + 0.04 * n; t < to - 0.04 * n; t += 0.01 * n) {
                const QPointF p = calc.getFuncXY(t) * pixelsPerPoint(Dpi);
                EXPECT_EQ(qGray(page.pixel(p.toPoint())), 255) << t;
            }
        }
    }
    EXPECT_GT(broken, 5);
    EXPECT_EQ(inkFraction(page, QRectF(8, 10, 30, 80), Dpi), 0.0);
    EXPECT_NEAR(inkFraction(page, QRectF(62, 10, 30, 8 * 3 * Mm), Dpi), strokeWidth(lines.data(), 255) / (3 * Mm), 0.005);
}

TEST(GroupPaintTest, RasterSamplingFollowsTheResolution)
{
    // A width that alternates between 0.5 and 3 every half point along one
    // straight piece of 80 points. Sampling once per point reads one phase
    // only; finer output must show the alternation, whose mean width is 1.75.
    QVector<QPointF> widths;
    for (int i = 0; i <= 160; ++i)
        widths.append(QPointF(0.0, i % 2 ? 3.0 : 0.5));
    vCurve stroke(QPointF(10, 50), QPointF(90, 50), QColor(0, 0, 0, 0), Qt::black);
    stroke.setThicknesFunc(vCurve(widths, false));
    TStrokesGroup group;
    group->addTemplate(templateOf({stroke}));
    for (double dpi : {300.0, 600.0}) {
        SCOPED_TRACE(dpi);
        const QImage page = renderImage(group, dpi);
        const double area = inkFraction(page) * Side * Side;
        EXPECT_NEAR(area, 80 * 1.75, 80 * 1.75 * 0.08);
    }
}

TEST(GroupPaintTest, PaintingLeavesTheDocumentAsItWas)
{
    Scene scene;
    const TLinearStrokesTemplate lines = scene.addLines(2 * Mm, 30.0);
    scene.build();
    // A closed loop seen whole whose width differs at its seam, and a
    // template placed by a transform that the next build pushes down.
    QVector<QPointF> widths{{0, 1}, {0, 2}, {0, 3}, {0, 4}};
    vCurve loop = vCurve::createCircle(QRectF(30, 30, 40, 40));
    loop.setBrushColor(Qt::black);
    loop.setThicknesFunc(vCurve(widths, false));
    const TLinearStrokesTemplate placed = templateOf({loop});
    placed->setTransform(QTransform::fromTranslate(5, 0));
    scene.group->addTemplate(placed);
    const QString before = savedForm(scene.group);
    const QTransform placement = placed->transform();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Output& out : Outputs) {
        if (!out.tool || !testsupport::findProgram(out.tool).isEmpty())
            out.make(scene.group, dir);
    }
    RenderParameters preview;
    preview.detail = 0.25;
    renderImage(scene.group, 72.0, &preview);
    scene.group->updatePreviewIcon();

    EXPECT_EQ(savedForm(scene.group), before);
    EXPECT_EQ(placed->transform(), placement);
    EXPECT_EQ(vCurve(loop.thicknessFunc())->nodes().last().position, QPointF(0, 4));
    EXPECT_EQ(loop.brushColor(), QColor(Qt::black));
}

TEST(GroupPaintTest, DetailCullsTinyStrokesAndOtherModesDrawNothing)
{
    // The long stroke is horizontal: its box has no height, yet it is no
    // tiny stroke and stays.
    struct Case
    {
        double detail;
        int style;
        bool inked;
    };
    for (const Case& c : {Case{1.0, 1, true}, Case{0.1, 1, false}, Case{1.0, 3, false}}) {
        SCOPED_TRACE(testing::Message() << c.detail << " " << c.style);
        // 0.3 by 0.3 points: at 72 dpi less than 2 square pixels.
        TStrokesGroup group;
        group->addTemplate(templateOf({straightStroke({50, 50}, {50.3, 50}, 0.3, nullptr)}, c.style));
        group->addTemplate(templateOf({straightStroke({10, 20}, {90, 20}, 4.0, nullptr)}));
        RenderParameters params;
        params.detail = c.detail;
        const QImage page = renderImage(group, 72.0, &params);
        EXPECT_EQ(inkFraction(page, QRectF(49, 49, 2, 2), 72.0) > 0.0, c.inked);
        EXPECT_GT(inkFraction(page, QRectF(12, 19, 76, 2), 72.0), 0.9);
    }
}

TEST(GroupPaintTest, SolidTemplatesCutHolesWithStrokesOfNegativeArea)
{
    // Outer square counter-clockwise in a y-up frame (positive area), inner
    // one the other way round.
    const vCurve outer(QVector<QPointF>{{20, 20}, {80, 20}, {80, 80}, {20, 80}}, true, QColor(0, 0, 0, 0), Qt::black);
    const vCurve inner(QVector<QPointF>{{40, 60}, {60, 60}, {60, 40}, {40, 40}}, true, QColor(0, 0, 0, 0), Qt::black);
    ASSERT_GT(outer->getSquare(), 0.0);
    ASSERT_LT(inner->getSquare(), 0.0);
    TStrokesGroup group;
    group->addTemplate(templateOf({outer, inner}, 2));
    const QImage page = renderImage(group, 150.0);
    EXPECT_GT(inkFraction(page, QRectF(22, 22, 16, 56), 150.0), 0.99);
    EXPECT_LT(inkFraction(page, QRectF(42, 42, 16, 16), 150.0), 0.01);
    EXPECT_LT(inkFraction(page, QRectF(0, 0, 18, 100), 150.0), 0.01);
}

TEST(GroupPaintTest, ProgressComesBeforeEveryTemplateAndCancelStopsTheTemplateBeingDrawn)
{
    // Three templates of two strokes each, at y = 10 + 30 i and 20 + 30 i.
    TStrokesGroup group;
    for (int i = 0; i < 3; ++i) {
        const double y = 10.0 + 30 * i;
        group->addTemplate(templateOf({straightStroke({10, y}, {90, y}, 4.0, nullptr),
                                       straightStroke({10, y + 10}, {90, y + 10}, 4.0, nullptr)}));
    }
    vEnvironment* hub = vEnvironment::instance();
    ASSERT_NE(hub, nullptr);
    int reports = 0;
    const QMetaObject::Connection relay =
        QObject::connect(hub, &vEnvironment::renderingProgress, [&](const QString& title, int percent) {
            EXPECT_EQ(title, QStringLiteral("Export"));
            EXPECT_EQ(percent, 99);
            // The user cancels while the second template is about to be drawn.
            if (++reports == 2)
                vEnvironment::_cancel_render = true;
        });
    hub->_rendering_begin(QStringLiteral("Export"));
    vEnvironment::_cancel_render = true;
    RenderParameters params;
    params.progressTitle = QStringLiteral("Export");
    const QImage page = renderImage(group, 72.0, &params);
    hub->_rendering_finished(true);
    QObject::disconnect(relay);
    vEnvironment::_cancel_render = false;

    EXPECT_EQ(reports, 3);
    // A raised flag is cleared at the start; after the cancel each template
    // stops after the stroke it was drawing.
    const bool drawn[] = {true, true, true, false, true, false};
    for (int k = 0; k < 6; ++k) {
        const double y = 10.0 + 30 * (k / 2) + 10 * (k % 2);
        EXPECT_EQ(inkFraction(page, QRectF(12, y - 1, 76, 2), 72.0) > 0.5, drawn[k]) << k;
    }
}
