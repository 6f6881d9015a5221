// The mask step's reads with the summary of the mask's alpha against the same
// step reading every node's pixels, on a mask of hidden, shown and mixed
// squares and strokes of every slant, bend and offset across them.
#include "templates/StrokeMaskReader.h"

#include "geometry/AlphaTiles.h"
#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTransform>

#include <cmath>
#include <random>

namespace {

// 300 x 200 pixels: a shown block, a hidden block, a band of random alpha,
// a soft ramp, and specks of hidden and shown pixels in the blocks.
QImage patchworkMask()
{
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(1973);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int alpha;
            if (x < 110)
                alpha = y < 120 ? 255 : 0;
            else if (x < 140)
                alpha = byte(rng);
            else if (x < 190)
                alpha = std::min(255, (x - 140) * 5);
            else
                alpha = y < 90 ? 0 : 255;
            image.setPixel(x, y, qPremultiply(qRgba(alpha, alpha, alpha, alpha)));
        }
    }
    for (int i = 0; i < 12; ++i) {
        image.setPixel(20 + 7 * i, 30 + 5 * i, qRgba(0, 0, 0, 0));
        image.setPixel(200 + 7 * i, 20 + 5 * i, qPremultiply(qRgba(255, 255, 255, 200)));
    }
    return image;
}

// A stroke through the given points (a smooth spline when `bent`), visible
// whole, with one width node per `spacing` of its parameter's pieces and
// widths that vary; offset nodes lie off the stroke by up to `offset`.
vCurve stroke(const QVector<QPointF>& points, bool bent, int widthNodes, double offset, unsigned seed)
{
    QVector<vNode> nodes;
    for (const QPointF& p : points)
        nodes << vNode(p.x(), p.y(), bent ? vNode::SplineNode : vNode::Corner);
    vCurve curve(nodes, false);
    curve->updateCurve();
    curve->setAuxValues(0, vIntervals{0.0, double(points.size() - 1)});
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> width(0.5, 3.0);
    std::uniform_real_distribution<double> shift(-offset, offset);
    QVector<vNode> widths;
    for (int i = 0; i < widthNodes; ++i)
        widths << vNode(offset > 0.0 ? shift(rng) : 0.0, width(rng), vNode::Corner);
    curve->setThicknesFunc(vCurve(widths, false));
    return curve;
}

QVector<double> widthsOf(const vCurve& curve)
{
    const vCurve f(TGraphicsBase(curve->thicknessFunc()));
    QVector<double> out;
    for (int i = 0; i < f->nodesCount(); ++i)
        out << f->nodeAt(i).position.y();
    return out;
}

struct Case
{
    const char* name;
    QVector<QPointF> points;
    bool bent;
    int widthNodes;
    double offset;
};

// Points in the stroke's own coordinates, a third of the pixels' scale.
const QTransform ToPixels = QTransform::fromScale(3.0, 3.0) * QTransform::fromTranslate(-4.5, 2.25);

TEST(StrokeMaskReader, SummarisedReadsGiveTheWidthsAndStretchesOfPlainReads)
{
    const QImage mask = patchworkMask();
    const AlphaTiles tiles(mask);
    const QVector<Case> cases = {
        {"level across every block", {{2, 10}, {40, 10}, {70, 10}, {101, 10}}, false, 900, 0.0},
        {"level through the lower blocks", {{0, 50}, {50, 50}, {101, 50}}, false, 700, 0.0},
        {"slanted", {{1, 1}, {60, 40}, {100, 65}}, false, 640, 0.0},
        {"bent", {{1, 30}, {30, 5}, {55, 60}, {80, 20}, {101, 45}}, true, 1200, 0.0},
        {"bent with offsets", {{3, 20}, {35, 42}, {62, 8}, {99, 33}}, true, 1000, 2.5},
        {"steep", {{30, -5}, {32, 30}, {35, 70}}, false, 500, 0.0},
        {"partly beyond the picture", {{-30, 25}, {20, 25}, {130, 30}}, false, 900, 1.0},
        {"wholly beyond the picture", {{-60, -40}, {-10, -40}}, false, 300, 0.0},
        // Stretches over uniform squares whose offset nodes reach squares
        // of the other kind, a square and a half away.
        {"shown line, nodes offset into hidden", {{2, 32.6}, {101, 32.6}}, false, 900, 8.0},
        {"hidden line, nodes offset into shown", {{66, 22.58}, {101, 22.58}}, false, 400, 8.0},
        {"few nodes", {{5, 12}, {95, 12}}, false, 7, 0.0},
        {"one piece, many nodes", {{5, 34}, {36, 34}}, false, 2000, 0.0},
    };
    int stretches = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vCurve plainStroke = stroke(c.points, c.bent, c.widthNodes, c.offset, 5);
        const vCurve fastStroke = stroke(c.points, c.bent, c.widthNodes, c.offset, 5);
        ASSERT_EQ(widthsOf(plainStroke), widthsOf(fastStroke));

        vIntervals plainShown;
        vIntervals fastShown;
        StrokeMaskReader(mask, ToPixels, nullptr).mask(plainStroke, plainShown);
        StrokeMaskReader(mask, ToPixels, &tiles).mask(fastStroke, fastShown);

        const QVector<double> plain = widthsOf(plainStroke);
        const QVector<double> fast = widthsOf(fastStroke);
        ASSERT_EQ(plain.size(), fast.size());
        for (int i = 0; i < plain.size(); ++i) {
            // A read of four opaque taps gives 1 give or take the last bit
            // of the interpolation, which shown squares skip: the widths
            // agree to that bit.
            ASSERT_NEAR(fast.at(i), plain.at(i), 4e-16 * std::abs(plain.at(i))) << "node " << i;
        }
        ASSERT_EQ(fastShown.count(), plainShown.count());
        for (int i = 0; i < plainShown.count(); ++i) {
            EXPECT_NEAR(fastShown.at(i), plainShown.at(i), 1e-12) << "end " << i;
        }
        stretches += plainShown.count() / 2;
    }
    // The cases show and hide: both kinds of run were met.
    EXPECT_GE(stretches, 12);
}

// A summary that says nothing (all mixed, as for a picture of another
// format) leaves the reads as they are, bit for bit.
TEST(StrokeMaskReader, MixedSummaryReadsEveryNode)
{
    const QImage mask = patchworkMask();
    const AlphaTiles none(mask.convertToFormat(QImage::Format_RGB32));
    const vCurve a = stroke({{1, 30}, {30, 5}, {55, 60}, {101, 45}}, true, 900, 1.5, 9);
    const vCurve b = stroke({{1, 30}, {30, 5}, {55, 60}, {101, 45}}, true, 900, 1.5, 9);
    vIntervals shownA;
    vIntervals shownB;
    StrokeMaskReader(mask, ToPixels, nullptr).mask(a, shownA);
    StrokeMaskReader(mask, ToPixels, &none).mask(b, shownB);
    EXPECT_EQ(widthsOf(a), widthsOf(b));
    EXPECT_EQ(shownA, shownB);
}

// Hidden and shown widths, each against the alpha under the node read
// straight from the picture: the whole check does not lean on the reader.
TEST(StrokeMaskReader, WidthsFollowTheAlphaUnderEachNode)
{
    const QImage mask = patchworkMask();
    const AlphaTiles tiles(mask);
    const int k = 400;
    const vCurve s = stroke({{2, 10}, {101, 10}}, false, k, 0.0, 3);
    const QVector<double> before = widthsOf(s);
    vIntervals shown;
    StrokeMaskReader(mask, ToPixels, &tiles).mask(s, shown);
    const QVector<double> after = widthsOf(s);
    for (int i = 0; i < k; ++i) {
        const QPointF q = ToPixels.map(QPointF(2 + 99.0 * i / (k - 1), 10));
        const int x = int(q.x());
        const int y = int(q.y());
        if (x < 2 || x > 296)
            continue;
        // Well inside a block every tap has the block's alpha.
        bool same = true;
        const int a = qAlpha(mask.pixel(x, y));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                same = same && qAlpha(mask.pixel(x + dx, y + dy)) == a;
        if (!same)
            continue;
        if (a == 255) {
            EXPECT_NEAR(after.at(i), before.at(i), 1e-15) << i;
        } else if (a == 0) {
            EXPECT_EQ(after.at(i), before.at(i)) << i; // hidden nodes keep their width, outside the stretches
            const double h = double(i) / (k - 1);
            for (int j = 0; j + 1 < shown.count(); j += 2)
                EXPECT_FALSE(h > shown.at(j) + 1e-9 && h < shown.at(j + 1) - 1e-9) << i;
        } else {
            EXPECT_NEAR(after.at(i), before.at(i) * a / 255.0, 1e-12) << i;
        }
    }
}

} // namespace
