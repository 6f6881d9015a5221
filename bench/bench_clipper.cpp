// Our polygon clipper (Z labels on) against the packaged reference, side by
// side in one run; at the end the ratio ours / reference per workload.
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/ClipperOffset.h"
#include "geometry/clipper/ClipperUtils.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#ifdef QUILLION_HAVE_REFERENCE_CLIPPER
#include <dlfcn.h>
#endif

using namespace ClipperLib;

namespace {

// A ring of n vertices around a circle whose angles are jittered across
// their neighbours': many local self-intersections, short edges.
Path wobblyRing(int n, cInt cx, cInt cy, double radius, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> jitter(-2.0, 2.0), rad(0.6, 1.0);
    Path p;
    p.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Neighbours are one step apart but the jitter reaches two steps either way, so vertex i
        // can land past vertex i + 1 and the outline folds back over itself. With n = 1000 a step
        // is 0.36 degrees and the jitter up to 0.72.
        const double a = (i + jitter(rng)) * 2 * M_PI / n;
        const double r = radius * rad(rng);
        // Labels start at 1, so each input vertex has a positive Z and zFill can mark crossings
        // with negative ones.
        p.push_back(IntPoint(cx + cInt(std::lround(r * std::cos(a))), cy + cInt(std::lround(r * std::sin(a))), i + 1));
    }
    return p;
}

// Lays out side * side squares, all wound the same way, so overlaps add up under the non-zero rule
// and do not cancel. Labels run on from square to square: side 100 uses 1 to 40000.
Paths squareGrid(int side, cInt pitch, cInt size)
{
    Paths ps;
    ps.reserve(static_cast<size_t>(side * side));
    cInt label = 1;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const cInt l = i * pitch, t = j * pitch;
            ps.push_back(Path{IntPoint(l, t, label), IntPoint(l + size, t, label + 1),
                              IntPoint(l + size, t + size, label + 2), IntPoint(l, t + size, label + 3)});
            label += 4;
        }
    return ps;
}

struct Workload {
    Paths subj;
    Paths clip;
};

// Builds the pair for an edge count once and hands out a reference to it. Map nodes do not move,
// so earlier references survive later insertions. Both sides of the comparison take their input
// from here.
const Workload& polygons(int edges)
{
    static std::map<int, Workload> cache;
    auto it = cache.find(edges);
    if (it == cache.end()) {
        Workload w;
        w.subj = {wobblyRing(edges, 0, 0, 1.0e6, 1000 + edges)};
        // The shift is small against the radius of 1.0e6, so the two rings overlap widely and
        // their edges cross in many places.
        w.clip = {wobblyRing(edges, 300000, 200000, 1.0e6, 2000 + edges)};
        it = cache.emplace(edges, std::move(w)).first;
    }
    return it->second;
}

const Paths& grid()
{
    // Squares of 1500 at a pitch of 1000 overlap their neighbours by 500, so the union is one
    // solid square with sides of 99 * 1000 + 1500 = 100500.
    static const Paths g = squareGrid(100, 1000, 1500);
    return g;
}

// A simple, gently wavy outline with a little noise on every vertex.
const Path& offsetRing()
{
    static const Path r = [] {
        std::mt19937_64 rng(77);
        std::uniform_real_distribution<double> noise(0.0, 200.0);
        Path p;
        const int n = 10000;
        for (int i = 0; i < n; ++i) {
            const double a = i * 2 * M_PI / n;
            // The angle only rises and the radius stays positive, from 0.9e6 to about 1.1e6, so
            // the outline cannot cross itself, whatever the noise.
            const double rad = 1.0e6 * (1 + 0.1 * std::sin(7 * a)) + noise(rng);
            p.push_back(IntPoint(cInt(std::lround(rad * std::cos(a))), cInt(std::lround(rad * std::sin(a))), i + 1));
        }
        return p;
    }();
    return r;
}

// Shared by both sides, in the units of the coordinates. It is about three times the distance
// between neighbouring vertices of offsetRing, so the arcs at the joins overlap.
const double kOffsetDelta = 2000.0;

// Labels a crossing with the negated label of the first edge's bottom end: 7 gives -7. It does
// little on purpose of measuring, so the time shows the cost of carrying labels and calling back,
// not of the callback's own work.
void zFill(IntPoint& e1bot, IntPoint&, IntPoint&, IntPoint&, IntPoint& pt)
{
    pt.Z = -e1bot.Z;
}

// Runs one whole clip with a fresh Clipper, so setup and adding the paths are timed too. A null
// clip merges the subject paths among themselves. The returned area gives the benchmark loop a
// value to keep and main a figure to compare.
double runOursClip(ClipType op, const Paths& subj, const Paths* clip)
{
    Clipper c;
    c.ZFillFunction(&zFill);
    c.AddPaths(subj, ptSubject, true);
    if (clip)
        c.AddPaths(*clip, ptClip, true);
    Paths result;
    c.Execute(op, result, pftNonZero, pftNonZero);
    // Area is signed and holes wind against outer rings, so the plain sum is the net area with the
    // holes taken off.
    double area = 0;
    for (const Path& p : result)
        area += Area(p);
    return area;
}

double runOursOffset(const Path& ring)
{
    ClipperOffset co;
    co.AddPath(ring, jtRound, etClosedPolygon);
    Paths result;
    co.Execute(result, kOffsetDelta);
    double area = 0;
    for (const Path& p : result)
        area += Area(p);
    return area;
}

void BM_Ours_Union(benchmark::State& state)
{
    // Fetched before the loop, so generating the rings stays out of the measured time.
    const Workload& w = polygons(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(runOursClip(ctUnion, w.subj, &w.clip));
}

void BM_Ours_Intersection(benchmark::State& state)
{
    const Workload& w = polygons(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(runOursClip(ctIntersection, w.subj, &w.clip));
}

void BM_Ours_GridUnion(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runOursClip(ctUnion, grid(), nullptr));
}

void BM_Ours_RoundOffset(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runOursOffset(offsetRing()));
}


#ifdef QUILLION_HAVE_REFERENCE_CLIPPER

// Entry points of the reference, looked up at run time. A non-null handle means that every pointer
// is set and the module is not using our clipper; after a failure handle is null and error says
// why. Test handle before calling through any pointer.
struct Reference {
    void* handle = nullptr;
    void* (*pathsNew)(const std::int64_t*, const int*, int) = nullptr;
    void (*pathsFree)(void*) = nullptr;
    // Arguments as the callers pass them: operation, subject fill, clip fill, subject, clip (null
    // for a union of the subject alone), and where to write the area.
    int (*clip)(int, int, int, const void*, const void*, double*) = nullptr;
    int (*offset)(const void*, int, int, double, double, double, double*) = nullptr;
    const void* (*areaAddress)() = nullptr;
    std::string error;

    Reference()
    {
        // RTLD_DEEPBIND: the module and the reference it pulls in resolve
        // their own names first, never to our identically named clipper.
        handle = dlopen(QUILLION_REFERENCE_CLIPPER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!handle) {
            // Read at once, because a later dl call would replace the message.
            error = dlerror();
            return;
        }
        pathsNew = reinterpret_cast<decltype(pathsNew)>(dlsym(handle, "qref_paths_new"));
        pathsFree = reinterpret_cast<decltype(pathsFree)>(dlsym(handle, "qref_paths_free"));
        clip = reinterpret_cast<decltype(clip)>(dlsym(handle, "qref_clip"));
        offset = reinterpret_cast<decltype(offset)>(dlsym(handle, "qref_offset"));
        areaAddress = reinterpret_cast<decltype(areaAddress)>(dlsym(handle, "qref_area_address"));
        if (!pathsNew || !pathsFree || !clip || !offset || !areaAddress) {
            error = "the reference module lacks its functions";
            // Clearing handle is what tells referenceReady and main that the reference cannot be
            // used, although the library did load.
            handle = nullptr;
            return;
        }
        // Equal addresses would mean that the module runs our code, and the ratio would compare
        // our clipper with itself.
        double (*ours)(const Path&) = &ClipperLib::Area;
        if (areaAddress() == reinterpret_cast<const void*>(ours)) {
            error = "the reference module resolved to our own clipper";
            handle = nullptr;
        }
    }

    // Flattens the paths to X, Y pairs plus one point count per path and drops Z. Rings of 3 and 4
    // points give 14 numbers and the counts 3, 4. It calls through pathsNew, so the reference must
    // have loaded.
    void* convert(const Paths& ps) const
    {
        std::vector<std::int64_t> xy;
        std::vector<int> counts;
        for (const Path& p : ps) {
            counts.push_back(int(p.size()));
            for (const IntPoint& pt : p) {
                xy.push_back(pt.X);
                xy.push_back(pt.Y);
            }
        }
        return pathsNew(xy.data(), counts.data(), int(counts.size()));
    }
};

// The module is loaded on the first call, which main makes before any benchmark runs.
Reference& reference()
{
    static Reference r;
    return r;
}

// Prepared inputs live in the module, so only the clipping is timed.
struct RefInputs {
    void* subj = nullptr;
    void* clip = nullptr;
};

// Converts the same rings that polygons gives our side, once per edge count. The copy returned
// holds just the two pointers; the paths stay in the module for later runs.
RefInputs refPolygons(int edges)
{
    static std::map<int, RefInputs> cache;
    auto it = cache.find(edges);
    if (it == cache.end()) {
        RefInputs in;
        in.subj = reference().convert(polygons(edges).subj);
        in.clip = reference().convert(polygons(edges).clip);
        it = cache.emplace(edges, in).first;
    }
    return it->second;
}

// The packaged clipper is built without Z: its points carry two coordinates
// where ours carry three, and it calls no ZFill at crossings.
const char* const kReferenceDoesLess = "reference: no Z labels, so less work than ours";

// Marks the run as failed when the reference is unusable. The caller must then return before it
// converts or clips anything, since the function pointers may be null.
bool referenceReady(benchmark::State& state)
{
    if (reference().handle)
        return true;
    state.SkipWithError(("reference clipper unavailable: " + reference().error).c_str());
    return false;
}

void BM_Reference_Union(benchmark::State& state)
{
    if (!referenceReady(state))
        return;
    state.SetLabel(kReferenceDoesLess);
    const RefInputs in = refPolygons(int(state.range(0)));
    for (auto _ : state) {
        double area = 0;
        benchmark::DoNotOptimize(reference().clip(ctUnion, pftNonZero, pftNonZero, in.subj, in.clip, &area));
        benchmark::DoNotOptimize(area);
    }
}

void BM_Reference_Intersection(benchmark::State& state)
{
    if (!referenceReady(state))
        return;
    state.SetLabel(kReferenceDoesLess);
    const RefInputs in = refPolygons(int(state.range(0)));
    for (auto _ : state) {
        double area = 0;
        benchmark::DoNotOptimize(reference().clip(ctIntersection, pftNonZero, pftNonZero, in.subj, in.clip, &area));
        benchmark::DoNotOptimize(area);
    }
}

void BM_Reference_GridUnion(benchmark::State& state)
{
    if (!referenceReady(state))
        return;
    state.SetLabel(kReferenceDoesLess);
    // A static, because the library may call this function several times while it settles the
    // iteration count; the grid is converted only on the first call that gets past the readiness
    // check.
    static void* g = reference().convert(grid());
    for (auto _ : state) {
        double area = 0;
        benchmark::DoNotOptimize(reference().clip(ctUnion, pftNonZero, pftNonZero, g, nullptr, &area));
        benchmark::DoNotOptimize(area);
    }
}

void BM_Reference_RoundOffset(benchmark::State& state)
{
    if (!referenceReady(state))
        return;
    state.SetLabel(kReferenceDoesLess);
    static void* ring = reference().convert(Paths{offsetRing()});
    for (auto _ : state) {
        double area = 0;
        // 2.0 and 0.25 are given by hand here, while runOursOffset leaves such settings to the
        // ClipperOffset constructor. Changing them on one side only would make the two offsets do
        // different work.
        benchmark::DoNotOptimize(reference().offset(ring, jtRound, etClosedPolygon, kOffsetDelta, 2.0, 0.25, &area));
        benchmark::DoNotOptimize(area);
    }
}


#endif

// Collects the times per workload and prints ours / reference at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The fastest repetition of each, in CPU time: other work on the machine
    // only ever adds to it.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Failed runs have no usable time, and aggregates such as a mean are not single
            // measurements; either could spoil the minimum kept below.
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            const bool ours = name.rfind("Ours/", 0) == 0;
            const bool ref = name.rfind("Reference/", 0) == 0;
            if (!ours && !ref)
                continue;
            // 5 and 10 are the lengths of the two prefixes. Ours/Union/1000 and
            // Reference/Union/1000 both become Union/1000, the key that pairs them in Finalize.
            name = name.substr(ours ? 5 : 10);
            auto& table = ours ? m_ours : m_ref;
            auto it = table.find(name);
            // Time per iteration in the run's own unit. The ratio holds because main registers
            // both sides in microseconds.
            const double t = run.GetAdjustedCPUTime();
            if (it == table.end() || t < it->second)
                table[name] = t;
        }
    }

    // Prints the table after the usual output. It walks our times, so a workload without a
    // reference time still gets a line, with dashes. 300 against 200 prints as 1.500, meaning ours
    // is slower.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %14s %14s %8s\n", "workload", "ours", "reference", "ratio");
        for (const auto& kv : m_ours) {
            auto ref = m_ref.find(kv.first);
            if (ref == m_ref.end()) {
                std::printf("%-22s %14.1f %14s %8s\n", kv.first.c_str(), kv.second, "-", "-");
                continue;
            }
            std::printf("%-22s %14.1f %14.1f %8.3f\n", kv.first.c_str(), kv.second, ref->second,
                        kv.second / ref->second);
        }
        if (!m_ref.empty())
            std::printf("The reference carries no Z labels (two coordinates a point, no ZFill at crossings):\n"
                        "it does less work than ours, so part of a ratio above 1 is the cost of the labels.\n");
    }

private:
    std::map<std::string, double> m_ours;
    std::map<std::string, double> m_ref;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
#ifdef QUILLION_HAVE_REFERENCE_CLIPPER
    if (reference().handle) {
        // Same answers before comparing speed.
        const Workload& w = polygons(1000);
        // The figures are only printed, so a mismatch does not stop the run. The call also fills
        // the caches for 1000 edges.
        const RefInputs in = refPolygons(1000);
        double refArea = 0;
        reference().clip(ctUnion, pftNonZero, pftNonZero, in.subj, in.clip, &refArea);
        std::printf("check: union area ours %.1f, reference %.1f\n", runOursClip(ctUnion, w.subj, &w.clip), refArea);
    } else {
        std::printf("reference clipper unavailable: %s\n", reference().error.c_str());
    }
#else
    std::printf("reference clipper not built (libpolyclipping-dev missing): only our times\n");
#endif
    // Ours and the reference alternate workload by workload, so that changing
    // load on the machine hits both alike.
    struct Entry {
        const char* name;
        void (*ours)(benchmark::State&);
        void (*ref)(benchmark::State&);
        // Below 0 means the benchmark takes no argument, and its name then gets no number.
        int arg;
    };
#ifdef QUILLION_HAVE_REFERENCE_CLIPPER
// Lets one table serve both builds: without the reference its functions do not exist, so their
// names must vanish before the compiler sees them.
#define QREF(f) f
#else
#define QREF(f) nullptr
#endif
    // Each size has its own entry instead of three arguments on one benchmark. Registration order
    // is run order, so ours and the reference take turns at 100, then at 1000, then at 10000.
    const Entry entries[] = {
        {"Union", BM_Ours_Union, QREF(BM_Reference_Union), 100},
        {"Union", BM_Ours_Union, QREF(BM_Reference_Union), 1000},
        {"Union", BM_Ours_Union, QREF(BM_Reference_Union), 10000},
        {"Intersection", BM_Ours_Intersection, QREF(BM_Reference_Intersection), 100},
        {"Intersection", BM_Ours_Intersection, QREF(BM_Reference_Intersection), 1000},
        {"Intersection", BM_Ours_Intersection, QREF(BM_Reference_Intersection), 10000},
        {"GridUnion", BM_Ours_GridUnion, QREF(BM_Reference_GridUnion), -1},
        {"RoundOffset", BM_Ours_RoundOffset, QREF(BM_Reference_RoundOffset), -1},
    };
#undef QREF
    for (const Entry& e : entries) {
        const std::string suffix = std::string("/") + e.name;
        auto* o = benchmark::RegisterBenchmark(("Ours" + suffix).c_str(), e.ours);
        o->Unit(benchmark::kMicrosecond);
        if (e.arg >= 0)
            o->Arg(e.arg);
        if (e.ref) {
            auto* r = benchmark::RegisterBenchmark(("Reference" + suffix).c_str(), e.ref);
            r->Unit(benchmark::kMicrosecond);
            if (e.arg >= 0)
                r->Arg(e.arg);
        }
    }

    RatioReporter reporter;
    // Passing the reporter replaces the default console one; its Finalize prints the ratios once
    // the runs are done.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
