// The Peano template: the space-filling curve against a Hilbert generator
// written here, the template's line over its form, the depth setting, and
// keeping the depth and the shaping in project files.

#include "templates/advanced/TPeano.h"
#include "templates/advanced/TPeanoStrokesTemplate.h"

#include "KindTestSupport.h"

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "support/ObjStreamBuilder.h"

#include <QDomDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kindtest::RectForm;

const unsigned int PropDepth = 0x11000039u;

TPeanoStrokesTemplate newTemplate()
{
    return kindtest::make<TPeanoStrokesTemplate>();
}

// The classic Hilbert order on an n x n grid (n a power of two): cell d of
// the walk, starting at (0, 0) and ending at (n - 1, 0).
QPoint hilbertCell(int n, int d)
{
    int x = 0;
    int y = 0;
    for (int s = 1, t = d; s < n; s *= 2, t /= 4) {
        const int rx = 1 & (t / 2);
        const int ry = 1 & (t ^ rx);
        if (ry == 0) {
            if (rx == 1) {
                x = s - 1 - x;
                y = s - 1 - y;
            }
            std::swap(x, y);
        }
        x += s * rx;
        y += s * ry;
    }
    return QPoint(x, y);
}

struct DepthCase
{
    int level;
    int nodes;
};

class PeanoCurve : public ::testing::TestWithParam<DepthCase>
{
};

// After k = level - 2 subdivisions of the unit square the curve runs over a
// lattice of 2^(k+1) points a side, spaced 2^-k, from -(1 - 2^-k)/2 on.
TEST_P(PeanoCurve, VisitsEveryLatticePointOnceInHilbertOrder)
{
    const DepthCase c = GetParam();
    const int k = c.level - 2;
    const vCurve spline = TPeano(QRectF(0, 0, 1, 1), k).getSpline();
    ASSERT_EQ(spline->nodesCount(), c.nodes);
    EXPECT_FALSE(spline->isClosed());

    const int side = 1 << (k + 1);
    ASSERT_EQ(side * side, c.nodes);
    const double spacing = std::ldexp(1.0, -k);
    const double origin = -(1.0 - spacing) / 2.0;
    QSet<int> visited;
    for (int i = 0; i < spline->nodesCount(); ++i) {
        const vNode& node = spline->nodes().at(i);
        EXPECT_EQ(node.kind(), vNode::SplineNode);
        const double fx = (node.position.x() - origin) / spacing;
        const double fy = (node.position.y() - origin) / spacing;
        const int x = int(std::lround(fx));
        const int y = int(std::lround(fy));
        ASSERT_NEAR(fx, x, 1e-9) << "node " << i << " lies off the lattice";
        ASSERT_NEAR(fy, y, 1e-9) << "node " << i << " lies off the lattice";
        ASSERT_TRUE(x >= 0 && x < side && y >= 0 && y < side) << "node " << i;
        EXPECT_FALSE(visited.contains(y * side + x)) << "lattice point visited twice at node " << i;
        visited.insert(y * side + x);
        // The walk runs along x first: the classic order with its axes swapped.
        const QPoint expected = hilbertCell(side, i);
        EXPECT_EQ(QPoint(x, y), QPoint(expected.y(), expected.x())) << "node " << i;
    }
    EXPECT_EQ(visited.size(), side * side);
}

INSTANTIATE_TEST_SUITE_P(Depths, PeanoCurve,
                         ::testing::Values(DepthCase{2, 4}, DepthCase{3, 16}, DepthCase{4, 64},
                                           DepthCase{6, 1024}, DepthCase{7, 4096}));

TEST(PeanoCurveObject, BoundsCoverTheLatticeAndDepthIsBounded)
{
    TPeano peano(QRectF(0, 0, 1, 1), 2);
    const double overhang = (1.0 - 0.25) / 2.0;
    const QRectF bounds = peano->boundingRect();
    EXPECT_NEAR(bounds.left(), -overhang, 1e-12);
    EXPECT_NEAR(bounds.top(), -overhang, 1e-12);
    EXPECT_NEAR(bounds.right(), 1.0 + overhang, 1e-12);
    EXPECT_NEAR(bounds.bottom(), 1.0 + overhang, 1e-12);

    // A negative depth leaves the one cell; an absurd one stops at the deepest.
    EXPECT_EQ(TPeano(QRectF(0, 0, 1, 1), -5).getSpline()->nodesCount(), 4);
    EXPECT_EQ(TPeano(QRectF(0, 0, 1, 1), 1000).getSpline()->nodesCount(), 4 << (2 * PeanoData::MaxLevel));

    // The copy a factory makes holds the root cell alone.
    std::unique_ptr<GraphicsData> copy(peano->createData());
    auto* root = dynamic_cast<PeanoData*>(copy.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getSpline()->nodesCount(), 4);
    EXPECT_EQ(root->caption(), QStringLiteral("Peano"));
}

// The template's line at level 3 over a 100 x 60 form: 16 spline nodes
// from the top-left to the bottom-left of their lattice, the line filling
// the form shrunk by 0.05 on every side.
TEST(PeanoTemplate, LineSpansTheShrunkFormRectangle)
{
    RectForm rect(100, 60);
    const TPeanoStrokesTemplate t = newTemplate();
    t->setPropertyDouble(PropDepth, 3);
    RenderStrokesData ctx;
    ctx.formCalculator = &rect.form;
    t->source_curves = TGraphicsGroup();
    t->createStrokes(&ctx);
    EXPECT_FALSE(t->needSources);
    const QVector<vCurve> lines = kindtest::sceneCurves(t.data(), 100, 60);
    ASSERT_EQ(lines.size(), 1);
    const vCurve& line = lines.first();
    ASSERT_EQ(line->nodesCount(), 16);

    double left = 1e9, top = 1e9, bottom = -1e9;
    for (const vNode& node : line->nodes()) {
        left = std::min(left, node.position.x());
        top = std::min(top, node.position.y());
        bottom = std::max(bottom, node.position.y());
    }
    const double tolerance = 1e-9;
    EXPECT_NEAR(line->nodes().first().position.x(), left, tolerance);
    EXPECT_NEAR(line->nodes().first().position.y(), top, tolerance);
    EXPECT_NEAR(line->nodes().last().position.x(), left, tolerance);
    EXPECT_NEAR(line->nodes().last().position.y(), bottom, tolerance);

    const QRectF box = line->boundingRect();
    EXPECT_NEAR(box.left(), 0.05, 1e-9);
    EXPECT_NEAR(box.top(), 0.05, 1e-9);
    EXPECT_NEAR(box.right(), 99.95, 1e-9);
    EXPECT_NEAR(box.bottom(), 59.95, 1e-9);

    // Bent through the form the line covers the same rectangle.
    kindtest::buildSources(t, rect.form);
    ASSERT_EQ(t->source_curves->getChildsCount(), 1);
    const QRectF mapped = vCurve(t->source_curves->childAt(0))->boundingRect();
    EXPECT_NEAR(mapped.left(), 0.05, 0.01);
    EXPECT_NEAR(mapped.top(), 0.05, 0.01);
    EXPECT_NEAR(mapped.right(), 99.95, 0.01);
    EXPECT_NEAR(mapped.bottom(), 59.95, 0.01);
}

struct LevelCase
{
    double set;
    int stored;
    bool flags;
};

class PeanoDepth : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(PeanoDepth, SetterTruncatesBoundsAndFlagsRealChanges)
{
    const LevelCase c = GetParam();
    const TPeanoStrokesTemplate t = newTemplate();
    t->needSources = false;
    t->setPropertyDouble(PropDepth, c.set);
    EXPECT_EQ(t->level, c.stored);
    EXPECT_EQ(t->getPropertyDouble(PropDepth, -1), double(c.stored));
    EXPECT_EQ(t->needSources, c.flags);
}

INSTANTIATE_TEST_SUITE_P(Levels, PeanoDepth,
                         ::testing::Values(LevelCase{6.0, 6, false}, LevelCase{6.7, 6, true},
                                           LevelCase{8.0, 8, true}, LevelCase{1.0, 2, true},
                                           LevelCase{-3.0, 2, true}, LevelCase{1e9, 10, true},
                                           LevelCase{std::numeric_limits<double>::quiet_NaN(), 6, false}));

// A level set on the data directly (an old file, a plug-in) is held in range
// when the curve is built, and the build leaves the setting as it was.
TEST(PeanoTemplate, BuildHoldsOutOfRangeLevelsWithoutRewritingThem)
{
    for (int level : {0, 1, 11, 40}) {
        const TPeanoStrokesTemplate t = newTemplate();
        t->level = level;
        RenderStrokesData ctx;
        t->source_curves = TGraphicsGroup();
        t->createStrokes(&ctx);
        EXPECT_EQ(t->level, level);
        ASSERT_EQ(t->source_curves->getChildsCount(), 1);
        const int used = PeanoStrokesTemplateData::boundedLevel(level);
        EXPECT_EQ(vCurve(t->source_curves->childAt(0))->nodesCount(), 1 << (2 * (used - 1))) << level;
    }
}

TEST(PeanoTemplate, CloneListsNoDepth)
{
    const TPeanoStrokesTemplate t = newTemplate();
    const QList<unsigned int> list = t->getPropertiesList();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.last(), PropDepth);
    EXPECT_EQ(list.count(PropDepth), 1);

    const TPeanoStrokesTemplate clone(t->cloneStrokes());
    ASSERT_FALSE(clone.isNull());
    EXPECT_FALSE(clone->getPropertiesList().contains(PropDepth));
}

vCurve waveFunction()
{
    return vCurve(QVector<QPointF>{QPointF(0, 0), QPointF(1, 1), QPointF(2, -1), QPointF(3, 0)}, false);
}

TGraphicsBase reread(const TGraphicsBase& object)
{
    QDomDocument doc;
    StorageData written;
    QDomElement element = object->createDomElement(TObjects::typeToStr(object->objectType()), doc, &written);
    StorageData storage;
    return TGraphicsBase(vEnvironment::readObject(element, &storage));
}

TEST(PeanoTemplate, LevelAndShapingSurviveSaving)
{
    const TPeanoStrokesTemplate t = newTemplate();
    t->setPropertyDouble(PropDepth, 8);
    t->shaping = true;
    t->shapingCurve = waveFunction();
    t->shapingAmplitude = 2.5;
    t->shapingCount = 3;

    const TPeanoStrokesTemplate back(reread(t));
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back->objectType(), 0x1001108u);
    EXPECT_EQ(back->level, 8);
    EXPECT_TRUE(back->shaping);
    EXPECT_DOUBLE_EQ(back->shapingAmplitude, 2.5);
    EXPECT_EQ(back->shapingCount, 3);
    ASSERT_FALSE(back->shapingCurve.isNull());
    ASSERT_EQ(back->shapingCurve->nodesCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back->shapingCurve->nodes().at(i).position, waveFunction()->nodes().at(i).position);

    // An element written before the level was kept reads as a new template.
    QDomDocument doc;
    StorageData written;
    QDomElement element = newTemplate()->createDomElement(QStringLiteral("PeanoStrokesTmpl"), doc, &written);
    for (const char* name : {"level", "shaping", "shaping_amplitude", "shaping_count"})
        element.removeAttribute(QLatin1String(name));
    StorageData storage;
    const TPeanoStrokesTemplate old(TGraphicsBase(vEnvironment::readObject(element, &storage)));
    ASSERT_FALSE(old.isNull());
    EXPECT_EQ(old->level, 6);
    EXPECT_FALSE(old->shaping);
    EXPECT_EQ(old->shapingCount, 16);
}

// With the shaping on, a copy of the shaping function is laid between every
// count-th pair of the curve's nodes.
TEST(PeanoTemplate, ShapingReplacesTheLineByFunctionCopies)
{
    for (int count : {1, 5, 16}) {
        const TPeanoStrokesTemplate t = newTemplate();
        t->level = 3;
        t->shaping = true;
        t->shapingCurve = waveFunction();
        t->shapingCount = count;
        RenderStrokesData ctx;
        t->source_curves = TGraphicsGroup();
        t->createStrokes(&ctx);
        ASSERT_EQ(t->source_curves->getChildsCount(), 1);
        const int pairs = 15;
        const int copies = (pairs + count - 1) / count;
        EXPECT_EQ(vCurve(t->source_curves->childAt(0))->nodesCount(), copies * 4) << count;
    }
}

} // namespace

// ------------------------------------------------------------ old stream

namespace {

// A Peano template record as the old writer laid it out: the template's
// common part, then the kind's own part ending in the three extended
// numbers, the shaping amplitude the second.
QByteArray oldPeanoRecord(const QByteArray& amplitude)
{
    testsupport::StreamBuilder s = kindtest::oldTemplateRecord("TPianoStrokesTemplate", 7, "old peano");
    // The kind's own part: level, shaping, no shaping curve, two flags, the
    // count, five dropped integers, then the spare, the amplitude and one dropped.
    s.i32(4).boolean(true).u8(0).boolean(false).boolean(false).i32(9);
    for (int i = 0; i < 5; ++i)
        s.i32(i);
    s.ext(0.5).raw(amplitude).ext(7.0);
    return s.build();
}

} // namespace

// The shaping amplitude is a finite number however it was stored: the old
// stream applies the rule of the XML reader (what is no finite number is 1),
// or a template read from it would save "inf" and read back otherwise.
TEST(PeanoTemplate, AnOldStreamAmplitudeThatIsNoFiniteNumberIsOne)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        QByteArray bytes;
        double expected;
    } cases[] = {
        {"2.5", testsupport::extendedBytes(2.5), 2.5},
        {"+inf", testsupport::extendedRaw(false, 0x7FFF, 0x8000000000000000ull), 1.0},
        {"-inf", testsupport::extendedRaw(true, 0x7FFF, 0x8000000000000000ull), 1.0},
        {"nan", testsupport::extendedRaw(false, 0x7FFF, 0xC000000000000000ull), 1.0},
        // Finite as an extended number, past the range of a double.
        {"2^16000", testsupport::extendedRaw(false, 16383 + 16000, 0x8000000000000000ull), 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TGraphicsPersistent root;
        {
            CurrentDocumentScope none{TGraphicsBase()};
            ASSERT_TRUE(testsupport::readRoot(oldPeanoRecord(c.bytes), root));
        }
        ASSERT_FALSE(root.isNull());
        ASSERT_EQ(root->objectType(), 0x1001108u);
        const TPeanoStrokesTemplate peano{TGraphicsBase(root)};
        EXPECT_EQ(peano->level, 4);
        EXPECT_TRUE(peano->shaping);
        EXPECT_EQ(peano->shapingCount, 9);
        EXPECT_EQ(peano->spare, 0.5);
        EXPECT_EQ(peano->shapingAmplitude, c.expected);
        EXPECT_NE(peano->shapingAmplitude, infinity);

        // Saved and read again, it is the same template.
        QDomDocument doc;
        StorageData storage;
        const QDomElement element = peano->createDomElement(QStringLiteral("Root"), doc, &storage);
        EXPECT_EQ(element.attribute(QStringLiteral("shaping_amplitude")).toDouble(), c.expected);
    }
}
