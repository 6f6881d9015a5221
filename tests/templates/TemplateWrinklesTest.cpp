// The wrinkle step: strokes are cut where they cross a wrinkle and the cut
// ends are pulled along it.
#include "templates/TStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/WrinkleRec.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

// The smooth and shift of a record are multiplied by this to become curve coordinates, so a smooth
// of 10 reaches 28.3 along a stroke.
const double Mm = 2.83;

struct Record
{
    double smooth;
    double shift;
};

// A vertical wrinkle at x from y = 0 to y = 100; without records its
// properties stay empty.
vCurve wrinkleAt(double x, const Record* a = nullptr, const Record* b = nullptr)
{
    vCurve w(QPointF(x, 0), QPointF(x, 100));
    auto store = [&w](unsigned int id, const Record* r) {
        if (!r)
            return;
        WrinkleRec rec;
        rec.smooth = r->smooth;
        rec.shift = r->shift;
        QString text;
        rec.writeData(text);
        w->setPropertyVariant(id, text);
    };
    store(WrinkleRec::SideAProperty, a);
    store(WrinkleRec::SideBProperty, b);
    return w;
}

// A horizontal stroke through the given node x positions.
vCurve strokeThrough(const QVector<double>& xs, double y)
{
    QVector<QPointF> points;
    for (double x : xs)
        points << QPointF(x, y);
    vCurve c(points, false);
    c->updateCurve();
    return c;
}

// Both ends are kept exactly and the whole numbers strictly between them are filled in, so no
// position comes twice: 0.5 to 3 gives 0.5, 1, 2, 3. Equal ends would yield two nodes at one
// place.
QVector<double> unitSteps(double from, double to)
{
    QVector<double> xs{from};
    for (double x = std::floor(from) + 1; x < to; x += 1)
        xs << x;
    xs << to;
    return xs;
}

// ---- the fold worked out on a straight horizontal polyline cut by vertical wrinkles

// Piece parameter reached by walking `length` along the nodes from the start.
double forwardParam(const QVector<double>& xs, double length)
{
    // A parameter j + f lies the fraction f along the piece after node j. Nodes may be unevenly
    // spaced, so the length is used up piece by piece; one that runs past the end gives the last
    // node's index.
    for (int j = 0; j + 1 < xs.size(); ++j) {
        const double piece = xs.at(j + 1) - xs.at(j);
        if (length <= piece)
            return j + length / piece;
        length -= piece;
    }
    return xs.size() - 1;
}

// Walks from the last node towards the first, but the result still counts from the start. With
// nodes 0, 1 .. 50, 50.4 and a length of 14.15, the last piece takes 0.4, thirteen whole ones take
// 13, and the remaining 0.75 gives 37 - 0.75 = 36.25.
double backwardParam(const QVector<double>& xs, double length)
{
    for (int j = xs.size() - 1; j > 0; --j) {
        const double piece = xs.at(j) - xs.at(j - 1);
        if (length <= piece)
            return j - length / piece;
        length -= piece;
    }
    return 0.0;
}

// One end of a cut piece. An end of the original stroke, where no wrinkle cuts, has on false and
// is not moved.
struct Side
{
    bool on = false;
    Record record{0, 0};
    double fade = 0.0;
};

// The piece's nodes moved as the fold moves them: the cut end by the whole
// shift along the wrinkle, the nodes within the smooth length by the sixth
// power of their remaining share, smooth length capped at half the piece.
QVector<QPointF> folded(const QVector<double>& xs, double y, const Side& start, const Side& end)
{
    QVector<QPointF> nodes;
    for (double x : xs)
        nodes << QPointF(x, y);
    // The highest parameter of the piece, equal to its number of segments; xs must hold at least
    // two nodes.
    const double p = xs.size() - 1;
    // The weight is 1 at the cut end and 0 at node count; halfway it has already dropped to 1/64.
    // A count of 0 would divide by zero, so there the end node alone gets the full weight.
    auto weight = [](int j, int count) { return count == 0 ? (j == 0 ? 1.0 : 0.0) : std::pow(1.0 - double(j) / count, 6); };
    // The node at or before z, held to p - 1 so that z = p still names the start of the last
    // segment.
    auto nodeOf = [p](double z) { return int(std::min(std::floor(z), p - 1)); };
    if (start.on && (start.record.smooth != 0 || start.record.shift != 0)) {
        double z = forwardParam(xs, start.record.smooth * Mm);
        double d = start.record.shift;
        // Capping the reach also scales the shift down by the same ratio. Between cuts at 50.4 and
        // 52.4 the nodes are 50.4, 51, 52, 52.4, so p = 3; a smooth of 10 overruns the piece and
        // gives z = 3, which becomes 1.5 and halves the shift.
        if (z > p / 2) {
            d *= (p / 2) / z;
            z = p / 2;
        }
        const int k = nodeOf(z);
        for (int j = 0; j <= k; ++j)
            nodes[j].ry() += d * start.fade * Mm * weight(j, k);
    }
    if (end.on && (end.record.smooth != 0 || end.record.shift != 0)) {
        double z = backwardParam(xs, end.record.smooth * Mm);
        double d = end.record.shift;
        if (z < p / 2) {
            d *= (p / 2) / (p - z);
            z = p / 2;
        }
        // Counted from the far end, weight 0 falls one node before nodeOf(z), so this fold reaches
        // one node further than the one at the start.
        const int c = nodes.size() - nodeOf(z);
        // The index test is needed when nodeOf(z) is 0. For the two nodes 0 and 50.4, c is 2: the
        // cut end gets weight 1, the first node 1/64, and j = 2 would index -1.
        for (int j = 0; j <= c && nodes.size() - 1 - j >= 0; ++j)
            nodes[nodes.size() - 1 - j].ry() += d * end.fade * Mm * weight(j, c);
    }
    return nodes;
}

// Each projection is clamped to its segment, and a segment of no length counts as a point. A line
// of fewer than two points yields 1e300, which fails the tolerance checks.
double distanceToPolyline(const QPointF& q, const QVector<QPointF>& line)
{
    double best = 1e300;
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line.at(i), b = line.at(i + 1);
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        const double t = len2 > 0 ? std::min(1.0, std::max(0.0, QPointF::dotProduct(q - a, ab) / len2)) : 0.0;
        best = std::min(best, QLineF(q, a + t * ab).length());
    }
    return best;
}

// Full at the middle of the wrinkle and zero at its ends, for the 0 to 100 span that wrinkleAt
// builds: y = 50.3 gives 0.994 and y = 25.3 gives 0.506.
double fadeOf(double y)
{
    return 1.0 - std::abs(0.5 - y / 100.0) / 0.5;
}

// Checked before the distances, since a NaN position would slip through std::min there and be
// reported as a distance of 1e300.
bool finiteNodes(const vCurve& c)
{
    for (const vNode& n : c->nodes())
        if (!std::isfinite(n.position.x()) || !std::isfinite(n.position.y()))
            return false;
    return true;
}

// The list is taken by value and handed back after renderWrinkles has worked on it, so the
// caller's own list keeps its entries.
QList<TGraphicsBase> runWrinkles(const QList<TGraphicsBase>& wrinkles, QList<TGraphicsBase> strokes)
{
    CurrentDocumentScope none{TGraphicsBase()};
    TLinearStrokesTemplate t;
    RenderStrokesData ctx;
    ctx.wrinkles = wrinkles;
    t->renderWrinkles(&ctx, strokes);
    return strokes;
}

} // namespace

TEST(TemplateWrinkles, CutEndsAreDisplacedAlongTheWrinkleAsTheFoldGives)
{
    const Record defaults{10, 1};
    const Record zero{0, 0};
    const struct
    {
        const char* name;
        QVector<double> stroke;
        double y;
        QVector<double> cutsAt;
        // When false, the wrinkle is built without records, and a and b serve only as the values
        // its empty properties must act like.
        bool ownRecords;
        Record a, b;
    } cases[] = {
        {"empty properties act as smooth 10 shift 1", unitSteps(0, 100), 50.3, {50.4}, false, defaults, defaults},
        {"own records on both sides", unitSteps(0, 100), 50.3, {50.4}, true, {5, 2}, {3, -1}},
        {"an end of the wrinkle fades the shift", unitSteps(0, 100), 25.3, {50.4}, true, {5, 1}, {5, 1}},
        {"smooth 0 moves the cut ends only", unitSteps(0, 100), 50.3, {50.4}, true, {0, 1}, {0, 1}},
        {"smooth and shift 0 leave the ends in place", unitSteps(0, 100), 50.3, {50.4}, true, zero, zero},
        {"a cut inside the stroke's first piece", {0, 100}, 50.3, {50.4}, true, {10, 1}, {10, 1}},
        {"close crossings cap the smooth length and the shift", unitSteps(0, 100), 50.3, {50.4, 52.4}, true,
         defaults, defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<TGraphicsBase> wrinkles;
        for (double x : c.cutsAt)
            wrinkles << (c.ownRecords ? wrinkleAt(x, &c.a, &c.b) : wrinkleAt(x));
        const vCurve stroke = strokeThrough(c.stroke, c.y);
        // A recognisable code, checked again on each piece to show that cutting carries it over.
        stroke->setStrokeCode(77);
        const QList<TGraphicsBase> out = runWrinkles(wrinkles, {stroke});
        ASSERT_EQ(out.size(), c.cutsAt.size() + 1);

        const double fade = fadeOf(c.y);
        for (int i = 0; i < out.size(); ++i) {
            SCOPED_TRACE(i);
            const double from = i == 0 ? c.stroke.first() : c.cutsAt.at(i - 1);
            const double to = i == c.cutsAt.size() ? c.stroke.last() : c.cutsAt.at(i);
            QVector<double> xs{from};
            // Only nodes clearly inside the piece are taken; the margin keeps a node that
            // coincides with a cut from appearing twice.
            for (double x : c.stroke)
                if (x > from + 1e-9 && x < to - 1e-9)
                    xs << x;
            xs << to;
            Side start, end;
            start.on = i > 0;
            // A piece that starts on a wrinkle takes side A and one that ends on it takes side B,
            // so of the two pieces at a cut, the left one follows B and the right one A.
            start.record = c.a;
            start.fade = fade;
            end.on = i < c.cutsAt.size();
            end.record = c.b;
            end.fade = fade;
            const QVector<QPointF> want = folded(xs, c.y, start, end);

            const vCurve piece(out.at(i));
            ASSERT_EQ(piece->objectType(), 0x1002400u);
            EXPECT_EQ(piece->strokeCode(), 77);
            ASSERT_TRUE(finiteNodes(piece));
            // Resampled evenly: ten nodes to each piece of the cut.
            ASSERT_EQ(piece->nodesCount(), 10 * (xs.size() - 1) + 1);
            const QPointF first = piece->nodes().first().position;
            const QPointF last = piece->nodes().last().position;
            // Arc lengths are walked to within 0.01.
            EXPECT_NEAR(first.x(), want.first().x(), 0.015);
            EXPECT_NEAR(first.y(), want.first().y(), 0.015);
            EXPECT_NEAR(last.x(), want.last().x(), 0.015);
            EXPECT_NEAR(last.y(), want.last().y(), 0.015);
            // The resampled nodes do not fall on those of want, so they are measured against its
            // segments. Nearness alone would accept a piece that is too short; the end checks
            // above rule that out.
            for (const vNode& n : piece->nodes())
                ASSERT_LT(distanceToPolyline(n.position, want), 0.015) << n.position.x() << "," << n.position.y();
        }
    }
}

TEST(TemplateWrinkles, BothSidesOfAFoldTravelTheSameWay)
{
    const Record r{5, 1};
    const QList<TGraphicsBase> out = runWrinkles({wrinkleAt(50.4, &r, &r)}, {strokeThrough(unitSteps(0, 100), 50.3)});
    ASSERT_EQ(out.size(), 2);
    const QPointF endOfFirst = vCurve(out.at(0))->nodes().last().position;
    const QPointF startOfSecond = vCurve(out.at(1))->nodes().first().position;
    // A smooth of 5 stays under the half-piece cap on both sides, so the whole shift arrives:
    // 0.994 * 2.83, about 2.81, with the same sign at both ends.
    EXPECT_NEAR(endOfFirst.y() - 50.3, fadeOf(50.3) * Mm, 0.015);
    EXPECT_NEAR(startOfSecond.y() - 50.3, fadeOf(50.3) * Mm, 0.015);
    EXPECT_NEAR(endOfFirst.x(), 50.4, 1e-6);
    EXPECT_NEAR(startOfSecond.x(), 50.4, 1e-6);
}

TEST(TemplateWrinkles, StrokesThatCrossNoWrinkleStayAsTheyAre)
{
    const vCurve stroke = strokeThrough(unitSteps(0, 40), 50.3);
    const vCurve other = strokeThrough(unitSteps(60, 100), 20.0);
    // One stroke stops at x = 40 and the other starts at 60, so neither reaches the wrinkle at
    // 50.4; both must come back equal and in their old order.
    const QList<TGraphicsBase> out = runWrinkles({wrinkleAt(50.4)}, {stroke, other});
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out.at(0), TGraphicsBase(stroke));
    EXPECT_EQ(out.at(1), TGraphicsBase(other));

    // No wrinkle curves at all: the list is left as it is.
    EXPECT_EQ(runWrinkles({}, {stroke}), QList<TGraphicsBase>{stroke});
}

TEST(TemplateWrinkles, LinesOfATemplateAreFoldedThroughTheDriver)
{
    FormCalculator form;
    const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)}, true);
    ASSERT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
    form._init_transform();
    RenderStrokesData ctx;
    ctx.formCalculator = &form;
    ctx.stepMask = 63;
    QImage grey(100, 100, QImage::Format_ARGB32);
    grey.fill(qRgb(128, 128, 128));
    ctx.sourcePict = TPict(grey, 1.0, 1.0);
    const Record r{5, 1};
    vCurve wrinkle(QPointF(50.3, 5), QPointF(50.3, 95));
    {
        QString text;
        WrinkleRec rec;
        rec.smooth = r.smooth;
        rec.shift = r.shift;
        rec.writeData(text);
        wrinkle->setPropertyVariant(WrinkleRec::SideAProperty, text);
        wrinkle->setPropertyVariant(WrinkleRec::SideBProperty, text);
    }
    ctx.wrinkles = {wrinkle};
    TLinearStrokesTemplate t;
    {
        CurrentDocumentScope none{TGraphicsBase()};
        t = TLinearStrokesTemplate();
    }
    t->interval = 10 * Mm;
    t->setNeedRender(RenderAll);
    t.buildStrokes(&ctx);

    // Lines at y = 28.3 k; the wrinkle crosses those strictly between its ends.
    QList<double> crossed;
    for (int k = 0; k * 10 * Mm <= 100; ++k)
        if (k * 10 * Mm > 5 && k * 10 * Mm < 95)
            crossed << k * 10 * Mm;
    const int lines = int(std::floor(100 / (10 * Mm))) + 1;
    // Each crossed line adds one child by being cut in two: 4 lines and 3 crossings give 7.
    ASSERT_EQ(t->getChildsCount(), lines + crossed.size());

    for (double y : crossed) {
        SCOPED_TRACE(y);
        // The fade is measured over this wrinkle's own span, 5 to 95, so fadeOf does not apply. At
        // y = 28.3 the factor is about 0.518 and the shift about 1.47.
        const double shift = r.shift * (1.0 - std::abs(0.5 - (y - 5) / 90) / 0.5) * Mm;
        int ends = 0;
        for (const TGraphicsBase& item : t->children()) {
            const vCurve s(item);
            for (const QPointF& p : {s->nodes().first().position, s->nodes().last().position})
                if (std::abs(p.x() - 50.3) < 1e-3 && std::abs(p.y() - (y + shift)) < 1e-2)
                    ++ends;
        }
        // One end from each half of the cut line. Neighbouring lines lie far beyond the tolerance,
        // so their ends cannot be counted here.
        EXPECT_EQ(ends, 2);
    }
}
