// Differential test against the packaged reference clipper, which runs in a
// process of its own (its symbols carry the same names as ours).
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/ClipperUtils.h"

#include "ClipperTestUtil.h"
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>

using namespace ClipperLib;
using namespace clippertest;

namespace {

#ifdef QUILLION_REFERENCE_CLIPPER_TOOL

void writePaths(std::ostream& out, const Paths& paths)
{
    out << paths.size() << '\n';
    for (const Path& p : paths) {
        out << p.size();
        for (const IntPoint& pt : p)
            out << ' ' << pt.X << ' ' << pt.Y;
        out << '\n';
    }
}

bool readPaths(std::istream& in, Paths& paths)
{
    size_t count = 0;
    if (!(in >> count))
        return false;
    paths.assign(count, Path());
    for (Path& p : paths) {
        size_t n = 0;
        if (!(in >> n))
            return false;
        p.resize(n);
        for (IntPoint& pt : p)
            if (!(in >> pt.X >> pt.Y))
                return false;
    }
    return true;
}

// A ring up to rotation: the rotation that is lexicographically smallest.
std::vector<std::pair<cInt, cInt>> canonicalRing(const Path& p)
{
    std::vector<std::pair<cInt, cInt>> pts;
    for (const IntPoint& pt : p)
        pts.push_back({pt.X, pt.Y});
    std::vector<std::pair<cInt, cInt>> best = pts;
    for (size_t r = 1; r < pts.size(); ++r) {
        std::vector<std::pair<cInt, cInt>> rotated(pts.begin() + r, pts.end());
        rotated.insert(rotated.end(), pts.begin(), pts.begin() + r);
        best = std::min(best, rotated);
    }
    return best;
}

std::vector<std::vector<std::pair<cInt, cInt>>> canonical(const Paths& ps)
{
    std::vector<std::vector<std::pair<cInt, cInt>>> rings;
    for (const Path& p : ps)
        rings.push_back(canonicalRing(p));
    std::sort(rings.begin(), rings.end());
    return rings;
}

struct Case {
    Paths subj;
    Paths clip;
    // General position: crossings are met by both clippers in the same way,
    // so even the rounded vertices must agree.
    bool general;
};

// A random polygon whose every edge also carries its exact midpoint, a
// collinear vertex both clippers drop.
Path withMidpoints(const Path& p)
{
    Path out;
    for (size_t i = 0; i < p.size(); ++i) {
        const IntPoint& a = p[i];
        const IntPoint& b = p[(i + 1) % p.size()];
        out.push_back(a);
        out.push_back(IntPoint((a.X + b.X) / 2, (a.Y + b.Y) / 2));
    }
    return out;
}

std::vector<Case> makeCases()
{
    std::mt19937_64 rng(1103515245);
    std::vector<Case> cases;
    for (int i = 0; i < 320; ++i) {
        Case c;
        c.general = false;
        switch (i % 5) {
        case 0: // self-intersecting, general position
            c.subj = {randomPolygon(rng, 5 + i % 11, -1000, 1000)};
            c.clip = {randomPolygon(rng, 4 + i % 9, -1000, 1000)};
            c.general = true;
            break;
        case 1: { // self-intersecting with collinear vertices on every edge
            Path a = randomPolygon(rng, 4 + i % 6, -500, 500), b = randomPolygon(rng, 4 + i % 5, -500, 500);
            for (Path* p : {&a, &b})
                for (IntPoint& pt : *p)
                    pt = IntPoint(pt.X * 2, pt.Y * 2);
            c.subj = {withMidpoints(a)};
            c.clip = {withMidpoints(b)};
            c.general = true;
            break;
        }
        case 2: // a coarse grid: collinear and overlapping edges, shared vertices
            c.subj = {randomPolygon(rng, 5 + i % 7, 0, 8), randomPolygon(rng, 4, 0, 8)};
            c.clip = {randomPolygon(rng, 5 + i % 5, 0, 8)};
            break;
        case 3: { // rectangles sharing sides and corners
            std::uniform_int_distribution<cInt> d(0, 6);
            for (int k = 0; k < 4; ++k) {
                const cInt l = d(rng) * 10, t = d(rng) * 10;
                c.subj.push_back(rect(l, t, l + 10 * (1 + d(rng) % 3), t + 10 * (1 + d(rng) % 3)));
                const cInt l2 = d(rng) * 10, t2 = d(rng) * 10;
                c.clip.push_back(rect(l2, t2, l2 + 10 * (1 + d(rng) % 3), t2 + 10 * (1 + d(rng) % 3)));
            }
            break;
        }
        default: // many vertices in a small range
            c.subj = {randomPolygon(rng, 20, 0, 50)};
            c.clip = {randomPolygon(rng, 15, 0, 50), randomPolygon(rng, 6, 0, 50)};
            break;
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

// An input vertex, or a point within rounding of two input edges.
bool onInputBoundary(const Case& c, const IntPoint& pt)
{
    int near = 0;
    for (const Paths* ps : {&c.subj, &c.clip})
        for (const Path& p : *ps)
            for (size_t i = 0; i < p.size(); ++i) {
                if (p[i] == pt)
                    return true;
                if (segDistance(double(pt.X), double(pt.Y), p[i], p[(i + 1) % p.size()]) <= 1.0)
                    ++near;
            }
    return near >= 2;
}

// Both results cover the same region, sampled away from every input edge
// (crossings are rounded to the integer grid, so only there may they differ).
void expectSameRegion(const Case& c, const Paths& ref, const Paths& ours, std::mt19937_64& rng,
                      const std::string& what)
{
    cInt lo = 0, hi = 0;
    for (const Paths* ps : {&c.subj, &c.clip})
        for (const Path& p : *ps)
            for (const IntPoint& pt : p) {
                lo = std::min({lo, pt.X, pt.Y});
                hi = std::max({hi, pt.X, pt.Y});
            }
    std::uniform_real_distribution<double> coord{double(lo), double(hi)};
    for (int k = 0; k < 60; ++k) {
        const double x = coord(rng), y = coord(rng);
        if (distanceToPaths(c.subj, x, y) < 1.5 || distanceToPaths(c.clip, x, y) < 1.5)
            continue;
        ASSERT_EQ(windingNumber(ref, x, y), windingNumber(ours, x, y)) << what << " at " << x << "," << y;
    }
}

TEST(ClipperReference, SameResultsAsTheReferenceClipper)
{
    const std::vector<Case> cases = makeCases();
    const PolyFillType fills[] = {pftEvenOdd, pftNonZero, pftPositive, pftNegative};

    std::ostringstream input;
    for (const Case& c : cases)
        for (int op = 0; op < 4; ++op)
            for (PolyFillType f : fills) {
                input << "clip " << op << ' ' << f << ' ' << f << '\n';
                writePaths(input, c.subj);
                writePaths(input, c.clip);
            }

    QProcess tool;
    tool.start(QString::fromUtf8(QUILLION_REFERENCE_CLIPPER_TOOL), QStringList());
    ASSERT_TRUE(tool.waitForStarted(10000)) << "cannot start the reference clipper tool";
    const std::string in = input.str();
    tool.write(in.data(), qint64(in.size()));
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(0, tool.exitCode());
    std::istringstream out(tool.readAllStandardOutput().toStdString());

    // The reference is other code: a build without Z, told by its point size.
    std::string tag, version, sizeTag;
    size_t refPointSize = 0;
    out >> tag >> version >> sizeTag >> refPointSize;
    ASSERT_EQ("reference-clipper", tag);
    ASSERT_EQ(2 * sizeof(cInt), refPointSize);
    ASSERT_EQ(3 * sizeof(cInt), sizeof(IntPoint));

    std::mt19937_64 rng(42);
    int compared = 0, zLabelled = 0, generalCompared = 0, generalDiffering = 0, degenerate = 0, degenerateSameVertices = 0;
    for (size_t ci = 0; ci < cases.size(); ++ci) {
        const Case& c = cases[ci];
        for (int op = 0; op < 4; ++op)
            for (PolyFillType f : fills) {
                std::string status;
                Paths ref;
                ASSERT_TRUE(out >> status) << "reference output ends early";
                ASSERT_TRUE(readPaths(out, ref));

                // Ours runs with Z labels on: every input vertex numbered.
                Paths subj = c.subj, clip = c.clip;
                cInt label = 1;
                for (Paths* ps : {&subj, &clip})
                    for (Path& p : *ps)
                        for (IntPoint& pt : p)
                            pt.Z = label++;
                Clipper clipper;
                clipper.ZFillFunction([](IntPoint&, IntPoint&, IntPoint&, IntPoint&, IntPoint& pt) { pt.Z = -1; });
                clipper.AddPaths(subj, ptSubject, true);
                clipper.AddPaths(clip, ptClip, true);
                Paths ours;
                const bool ok = clipper.Execute(ClipType(op), ours, f, f);

                const std::string what = "case " + std::to_string(ci) + " op " + std::to_string(op) + " fill "
                                         + std::to_string(f);
                ASSERT_EQ(status == "ok", ok) << what;
                expectSameRegion(c, ref, ours, rng, what);
                if (c.general) {
                    ++generalCompared;
                    if (canonical(ref) != canonical(ours)) {
                        // Rare: the reference drops a sliver thinner than a
                        // unit. Ours may differ only by vertices that truly
                        // lie on the input's boundary.
                        ++generalDiffering;
                        EXPECT_LE(std::fabs(totalArea(ref) - totalArea(ours)), 8.0) << what;
                        std::set<std::pair<cInt, cInt>> refVertices;
                        for (const Path& p : ref)
                            for (const IntPoint& pt : p)
                                refVertices.insert({pt.X, pt.Y});
                        for (const Path& p : ours)
                            for (const IntPoint& pt : p) {
                                if (!refVertices.count({pt.X, pt.Y})) {
                                    EXPECT_TRUE(onInputBoundary(c, pt)) << what << " extra vertex " << pt;
                                }
                            }
                    }
                } else {
                    ++degenerate;
                    if (canonical(ref) == canonical(ours))
                        ++degenerateSameVertices;
                }
                for (const Path& p : ours)
                    for (const IntPoint& pt : p)
                        zLabelled += pt.Z != 0 ? 1 : 0;
                ++compared;
            }
    }
    EXPECT_EQ(int(cases.size()) * 16, compared);
    EXPECT_GT(generalCompared, 2000);
    EXPECT_LE(generalDiffering * 200, generalCompared) << "more than 0.5% of general cases differ";
    EXPECT_GT(zLabelled, 0) << "our labels come out, the reference has none";
    // Degenerate inputs (crossings rounded on a coarse grid, edges shared
    // along horizontals) may legitimately give other vertices; say how often.
    RecordProperty("degenerate_cases", degenerate);
    RecordProperty("degenerate_same_vertices", degenerateSameVertices);
    RecordProperty("general_differing", generalDiffering);
    std::cout << "reference clipper " << version << ": general cases differing " << generalDiffering << " of "
              << generalCompared << "; degenerate cases with identical vertices " << degenerateSameVertices << " of "
              << degenerate << std::endl;
}

#else

TEST(ClipperReference, SameResultsAsTheReferenceClipper)
{
    QUILLION_REQUIRE(false, "The packaged reference clipper (libpolyclipping-dev)");
}

#endif

} // namespace
