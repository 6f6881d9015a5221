// A free mesh painted with a QPainter: the widths the picture gives, the
// same page through PDF, SVG and EPS, only what is visible, caps where the
// settings ask, thin strokes where they lie, sampling that follows the
// output's resolution, one template by index, and a document left as it was.
#include "MeshPaintTestSupport.h"

#include "geometry/vCurveCalculator.h"
#include "geometry/vShape.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"

#include <gtest/gtest.h>


#include <functional>

using namespace meshtest;

namespace {

const double Dpi = 300.0;

QImage throughEps(const TFreeMesh& mesh, const QTemporaryDir& dir)
{
    return ghostscriptPage(epsFile(mesh, epsParams(QRectF(0, 0, Side, Side))), dir, Dpi);
}

using Output = PageOutput<TFreeMesh>;
const QVector<Output> Outputs = pageOutputs<TFreeMesh>(Dpi) << Output{"eps", throughEps, "gs"};

// The template colour of a template with colour mode 2.
void setColour(const TLinearStrokesTemplate& t, QRgb colour)
{
    t->color_mode = 2;
    t->color_argb = colour;
}

// A solid template of one of the kinds the mesh draws filled.
class HalftoneLikeData : public StrokesTemplateData
{
public:
    explicit HalftoneLikeData(unsigned int type) : type(type) { style = 2; }
    unsigned int objectType() const override { return type; }
    GraphicsData* createData() const override { return new HalftoneLikeData(type); }
    unsigned int type;
};

// A kind that wants round ends whatever its cap settings say.
class RoundEndsData : public StrokesTemplateData
{
public:
    GraphicsData* createData() const override { return new RoundEndsData; }
    bool alwaysRoundCups() const override { return true; }
};

} // namespace

TEST(MeshPaintTest, PictureHalvesGiveTheComputedWidths)
{
    MeshScene scene;
    const double interval = 2 * Mm;
    const TLinearStrokesTemplate lines = scene.addLines(interval, 0.0);
    scene.build();
    ASSERT_GT(lines->getChildsCount(), 15);
    const QImage page = renderImage(scene.mesh, Dpi);

    // Horizontal lines one interval apart: over a whole number of intervals
    // a band of width w covers w / interval of the area, whatever the phase.
    const double height = 12 * interval;
    const QRectF left(8, 10, 30, height), right(62, 10, 30, height);
    EXPECT_NEAR(inkFraction(page, left, Dpi), strokeWidth(lines.data(), 128) / interval, 0.01);
    EXPECT_NEAR(inkFraction(page, right, Dpi), strokeWidth(lines.data(), 255) / interval, 0.01);
}

TEST(MeshPaintTest, PdfSvgAndEpsMatchThePngCoverage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MeshScene scene;
    scene.addLines(2 * Mm, 0.0);
    scene.addLines(3 * Mm, 60.0);
    scene.build();
    const QImage png = Outputs.first().make(scene.mesh, dir);
    ASSERT_FALSE(png.isNull());
    const double coverage = inkFraction(png);
    ASSERT_GT(coverage, 0.2);
    for (const Output& out : Outputs) {
        if (!out.tool)
            continue;
        SCOPED_TRACE(out.name);
        QUILLION_REQUIRE(!testsupport::findProgram(out.tool).isEmpty(), out.tool);
        const QImage page = out.make(scene.mesh, dir);
        ASSERT_FALSE(page.isNull());
        ASSERT_EQ(page.size(), png.size());
        EXPECT_NEAR(inkFraction(page) / coverage, 1.0, 0.02);
        const bool eps = QByteArray(out.name) == "eps";
        EXPECT_GE(binaryIoU(page, eps ? renderImageAsGhostscriptPlacesIt(scene.mesh, Dpi) : png), 0.95);
    }
}

TEST(MeshPaintTest, OutputsDrawOnlyWhatIsVisible)
{
    // Straight strokes 4 wide from x = 10 to 90: parameter p lies at
    // x = 10 + 80 p. Round caps reach 2 beyond every visible end.
    const QVector<double> broken{0.0, 0.3, 0.6, 1.0};
    const QVector<double> none;
    TLinearStrokesTemplate shown = templateOf({straightStroke({10, 20}, {90, 20}, 4.0, &broken),
                                               straightStroke({10, 40}, {90, 40}, 4.0, &none),
                                               straightStroke({10, 60}, {90, 60}, 4.0, nullptr)});
    // A loop without widths, half of it visible: its visible pieces are
    // lines, it is not filled.
    vCurve loop(QVector<QPointF>{{30, 45}, {70, 45}, {70, 55}, {30, 55}}, true, QColor(0, 0, 0, 0), Qt::black);
    loop->setAuxValues(6, {0.0, 2.0});
    const TLinearStrokesTemplate loops = templateOf({loop});
    const TLinearStrokesTemplate hidden = templateOf({straightStroke({10, 80}, {90, 80}, 4.0, nullptr)});
    hidden->setVisible(false);
    const TFreeMesh mesh = meshOf({shown, loops, hidden});

    struct Band
    {
        QRectF area;
        bool inked;
    };
    const Band bands[] = {{{12, 19, 10, 2}, true},  {{38, 19, 16, 2}, false}, {{60, 19, 28, 2}, true},
                          {{2, 39, 96, 2}, false},  {{12, 59, 76, 2}, true},  {{2, 79, 96, 2}, false},
                          {{33, 47, 34, 6}, false}, {{33, 44.5, 34, 1}, true}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Output& out : Outputs) {
        SCOPED_TRACE(out.name);
        if (out.tool)
            QUILLION_REQUIRE(!testsupport::findProgram(out.tool).isEmpty(), out.tool);
        const QImage page = out.make(mesh, dir);
        ASSERT_FALSE(page.isNull());
        for (const Band& b : bands) {
            SCOPED_TRACE(testing::Message() << b.area.left() << "," << b.area.top());
            if (b.inked)
                EXPECT_GT(inkFraction(page, b.area, Dpi), 0.9);
            else
                EXPECT_LT(inkFraction(page, b.area, Dpi), 0.01);
        }
    }
}

TEST(MeshPaintTest, CapsFollowTheCupSettings)
{
    // A stroke of five pieces from x = 10 to 90 (16 a piece), 6 wide, seen
    // along [0, 2] and [3, 5]: x 10..42 and 58..90. A cap reaches 3 beyond.
    struct Case
    {
        int front, back, dashes;
        bool always;
        bool atStart, inner, atEnd;
    };
    const Case cases[] = {{1, 1, 0, false, true, false, true},  {0, 0, 1, false, false, true, false},
                          {1, 0, 1, false, true, true, false},  {2, 1, 1, false, true, true, true},
                          {0, 0, 0, true, true, false, true}};
    const QVector<double> visible{0.0, 2.0, 3.0, 5.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.front << c.back << c.dashes << c.always);
        TStrokesTemplate t(c.always ? new RoundEndsData : new StrokesTemplateData);
        t->add(piecewiseStroke({10, 50}, {90, 50}, 5, 6.0, &visible));
        t->curve_cup_front = c.front;
        t->curve_cup_back = c.back;
        t->dashes_cup = c.dashes;
        TFreeMesh mesh(QRectF(0, 0, Side, Side));
        mesh->addTemplate(t);
        for (bool vector : {false, true}) {
            SCOPED_TRACE(vector ? "vector" : "raster");
            RenderParameters params;
            params.vectorOutput = vector;
            const QImage page = renderImage(mesh, Dpi, &params);
            const auto inked = [&](double x) { return inkFraction(page, QRectF(x, 49.5, 1, 1), Dpi) > 0.5; };
            EXPECT_EQ(inked(8.0), c.atStart);
            EXPECT_EQ(inked(43.0), c.inner);
            EXPECT_EQ(inked(56.0), c.inner);
            EXPECT_EQ(inked(91.0), c.atEnd);
            EXPECT_TRUE(inked(20.0));
            EXPECT_FALSE(inked(50.0));
        }
    }
}

TEST(MeshPaintTest, ThinStrokesAreDrawnWhereTheyLieInTheTemplateColour)
{
    // The form maps the unit square onto the mesh's 100 by 100 square:
    // mapped once more, a stroke at y = 30 would land at y = 3000.
    const QVector<double> visible{0.0, 0.5};
    vCurve thin(QPointF(10, 30), QPointF(90, 30), Qt::black, Qt::black);
    thin->setAuxValues(6, visible);
    TLinearStrokesTemplate t = templateOf({thin});
    setColour(t, qRgb(255, 0, 0));
    const TFreeMesh mesh = meshOf({t});
    const QImage page = renderImage(mesh, Dpi);
    EXPECT_GT(inkFraction(page, QRectF(12, 29.5, 26, 1), Dpi), 0.2);
    EXPECT_EQ(inkFraction(page, QRectF(52, 25, 40, 10), Dpi), 0.0);
    const QPointF centre = QPointF(25, 30) * pixelsPerPoint(Dpi);
    EXPECT_EQ(QColor(page.pixel(centre.toPoint())), QColor(Qt::red));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QUILLION_REQUIRE(!testsupport::findProgram("gs").isEmpty(), "gs");
    const QImage eps = throughEps(mesh, dir);
    ASSERT_FALSE(eps.isNull());
    EXPECT_GT(inkFraction(eps, QRectF(12, 29.5, 26, 1), Dpi), 0.2);
    EXPECT_EQ(inkFraction(eps, QRectF(52, 25, 40, 10), Dpi), 0.0);
}

TEST(MeshPaintTest, RasterSamplingFollowsTheOutputResolution)
{
    // A width that alternates between 0.5 and 3 every half point along one
    // straight piece of 80 points. Sampling once per point reads one phase
    // only; finer output must show the alternation, whose mean width is 1.75
    // and whose peaks reach 3, whatever the resolution of the document.
    QVector<QPointF> widths;
    for (int i = 0; i <= 160; ++i)
        widths.append(QPointF(0.0, i % 2 ? 3.0 : 0.5));
    vCurve stroke(QPointF(10, 50), QPointF(90, 50), QColor(0, 0, 0, 0), Qt::black);
    stroke.setThicknesFunc(vCurve(widths, false));
    TLinearStrokesTemplate t = templateOf({stroke});
    t->curve_cup_front = 0;
    t->curve_cup_back = 0;
    const TFreeMesh mesh = meshOf({t});
    const vDocument fine(QSizeF(10, 10), 2400.0);
    CurrentDocumentScope scope(fine);
    for (double dpi : {300.0, 600.0}) {
        SCOPED_TRACE(dpi);
        const QImage page = renderImage(mesh, dpi);
        const double area = inkFraction(page) * Side * Side;
        EXPECT_NEAR(area, 80 * 1.75, 80 * 1.75 * 0.08);
        // The width column by column, in points.
        const double k = pixelsPerPoint(dpi);
        double widest = 0.0, narrowest = HUGE_VAL;
        for (int x = int(12 * k); x < int(88 * k); ++x) {
            double ink = 0.0;
            for (int y = int(47 * k); y < int(53 * k); ++y)
                ink += darknessOf(page.pixel(x, y));
            widest = std::max(widest, ink / k);
            narrowest = std::min(narrowest, ink / k);
        }
        // Samples a device pixel apart cut a peak by at most half a pixel's
        // rise of the width: 2.5 points a half point.
        EXPECT_GT(widest, 3.0 - 5.0 / k);
        EXPECT_LT(narrowest, 0.5 + 5.0 / k);
    }
}

TEST(MeshPaintTest, ALongStrokeShowsNoGapWhereItsPolygonIsSplit)
{
    // At 80 pixels a point an 80-point stroke takes about 6400 samples a
    // side: more points than one polygon holds.
    const TFreeMesh mesh = meshOf({templateOf({straightStroke({10, 5}, {90, 5}, 4.0, nullptr)})});
    const double scale = 80.0;
    QImage page(int(Side * scale), int(10 * scale), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        mesh->renderTo(&p, nullptr);
    }
    const QList<Drawn> drawn = record(mesh, scale);
    EXPECT_GE(drawn.size(), 2);
    const int y = int(5 * scale);
    double lightest = 1.0;
    for (int x = int(11 * scale); x < int(89 * scale); ++x)
        lightest = std::min(lightest, darknessOf(page.pixel(x, y)));
    EXPECT_GT(lightest, 0.9);
}

TEST(MeshPaintTest, TemplateIndexPicksOneTemplate)
{
    struct Case
    {
        int index;
        bool first, second, flagCleared;
    };
    const Case cases[] = {{-5, true, true, true}, {0, true, false, true}, {1, false, true, true},
                          {2, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const TFreeMesh mesh = meshOf({templateOf({straightStroke({10, 20}, {90, 20}, 4.0, nullptr)}),
                                       templateOf({straightStroke({10, 60}, {90, 60}, 4.0, nullptr)})});
        RenderParameters params;
        params.templateIndex = c.index;
        vEnvironment::_cancel_render = true;
        const QImage page = renderImage(mesh, 72.0, &params);
        EXPECT_EQ(vEnvironment::_cancel_render.load(), !c.flagCleared);
        vEnvironment::_cancel_render = false;
        EXPECT_EQ(inkFraction(page, QRectF(12, 19, 76, 2), 72.0) > 0.5, c.first);
        EXPECT_EQ(inkFraction(page, QRectF(12, 59, 76, 2), 72.0) > 0.5, c.second);
    }
    // No template at all: index 0 draws nothing and clears the flag.
    const TFreeMesh empty(QRectF(0, 0, Side, Side));
    RenderParameters params;
    params.templateIndex = 0;
    vEnvironment::_cancel_render = true;
    EXPECT_EQ(inkFraction(renderImage(empty, 72.0, &params)), 0.0);
    EXPECT_FALSE(vEnvironment::_cancel_render.load());
}

TEST(MeshPaintTest, SolidTemplatesOfTheShapeKindsAreFilled)
{
    // A shape in its own blue brush and a curve in the template colour; the
    // same items in a solid template of another kind draw nothing.
    for (unsigned int type : {0x1001106u, 0x1001109u, 0x1001113u, 0x1001101u}) {
        SCOPED_TRACE(type);
        TStrokesTemplate t(new HalftoneLikeData(type));
        t->color_mode = 2;
        t->color_argb = qRgb(255, 0, 0);
        const vCurve square = vCurve::createRect(QRectF(10, 10, 30, 30));
        t->add(vShape(square, QPen(Qt::NoPen), QBrush(Qt::blue), 1.0));
        t->add(vCurve::createRect(QRectF(60, 60, 30, 30)));
        TFreeMesh mesh(QRectF(0, 0, Side, Side));
        mesh->addTemplate(t);
        const QImage page = renderImage(mesh, 72.0);
        const bool drawn = type != 0x1001101u;
        EXPECT_EQ(QColor(page.pixel(25, 25)), drawn ? QColor(Qt::blue) : QColor(Qt::white));
        EXPECT_EQ(QColor(page.pixel(75, 75)), drawn ? QColor(Qt::red) : QColor(Qt::white));
        EXPECT_EQ(QColor(page.pixel(50, 50)), QColor(Qt::white));
    }
}

TEST(MeshPaintTest, ExportLeavesTheDocumentAsItWas)
{
    MeshScene scene;
    scene.addLines(2 * Mm, 30.0);
    scene.build();
    // A loop seen whole whose width differs at its seam, a stroke without
    // widths, and a template of one width, whose export sets widths, pens
    // and caps on the strokes it writes.
    QVector<QPointF> widths{{0, 1}, {0, 2}, {0, 3}, {0, 4}};
    vCurve loop = vCurve::createCircle(QRectF(30, 30, 40, 40));
    loop.setBrushColor(Qt::black);
    loop.setThicknesFunc(vCurve(widths, false));
    vCurve thin(QPointF(10, 90), QPointF(90, 90), Qt::black, Qt::black);
    scene.mesh->addTemplate(templateOf({loop, thin}));
    TLinearStrokesTemplate simple = templateOf({straightStroke({10, 10}, {50, 10}, 1.0, nullptr),
                                               straightStroke({50, 10}, {90, 10}, 1.0, nullptr)});
    simple->multiplier = simple->base_width;
    scene.mesh->addTemplate(simple);
    const QString before = savedForm(scene.mesh);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Output& out : Outputs) {
        if (!out.tool || !testsupport::findProgram(out.tool).isEmpty())
            out.make(scene.mesh, dir);
    }
    for (int mode : {0, 1, 2}) {
        for (bool optimization : {false, true}) {
            ExportParams params = epsParams(QRectF(0, 0, Side, Side), mode);
            params.optimization = optimization;
            epsBody(scene.mesh, params);
        }
    }
    RenderParameters preview;
    preview.detail = 0.25;
    renderImage(scene.mesh, 72.0, &preview);

    EXPECT_EQ(savedForm(scene.mesh), before);
    EXPECT_EQ(vCurve(loop.thicknessFunc())->nodes().last().position, QPointF(0, 4));
    for (const TGraphicsBase& item : simple->children()) {
        const vCurve stroke(item);
        EXPECT_EQ(stroke->thickness(), 0.0);
        EXPECT_FALSE(stroke->roundCups());
        EXPECT_EQ(stroke->penColor(), QColor(0, 0, 0, 0));
        EXPECT_EQ(stroke->brushColor(), QColor(Qt::black));
    }
}
