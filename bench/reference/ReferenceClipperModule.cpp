// A loadable module around the packaged reference clipper for the clipper
// benchmark. It exports only the plain C functions below; the reference's
// own C++ names equal ours, so the benchmark loads this module with its own
// symbol scope and never links the reference directly.
#include <polyclipping/clipper.hpp>

#include <cstdint>

#define QREF_API extern "C" __attribute__((visibility("default")))

QREF_API void* qref_paths_new(const std::int64_t* xy, const int* counts, int npaths)
{
    auto* paths = new ClipperLib::Paths(static_cast<size_t>(npaths));
    for (int i = 0; i < npaths; ++i) {
        ClipperLib::Path& p = (*paths)[static_cast<size_t>(i)];
        p.resize(static_cast<size_t>(counts[i]));
        for (auto& pt : p) {
            pt.X = *xy++;
            pt.Y = *xy++;
        }
    }
    return paths;
}

QREF_API void qref_paths_free(void* paths)
{
    delete static_cast<ClipperLib::Paths*>(paths);
}

// Number of result paths, -1 on failure; *area receives their total area.
QREF_API int qref_clip(int op, int subjFill, int clipFill, const void* subj, const void* clip, double* area)
{
    ClipperLib::Clipper c;
    c.AddPaths(*static_cast<const ClipperLib::Paths*>(subj), ClipperLib::ptSubject, true);
    if (clip)
        c.AddPaths(*static_cast<const ClipperLib::Paths*>(clip), ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    if (!c.Execute(ClipperLib::ClipType(op), result, ClipperLib::PolyFillType(subjFill),
                   ClipperLib::PolyFillType(clipFill)))
        return -1;
    if (area) {
        *area = 0;
        for (const auto& p : result)
            *area += ClipperLib::Area(p);
    }
    return static_cast<int>(result.size());
}

QREF_API int qref_offset(const void* paths, int joinType, int endType, double delta, double miterLimit,
                         double arcTolerance, double* area)
{
    ClipperLib::ClipperOffset co(miterLimit, arcTolerance);
    co.AddPaths(*static_cast<const ClipperLib::Paths*>(paths), ClipperLib::JoinType(joinType),
                ClipperLib::EndType(endType));
    ClipperLib::Paths result;
    co.Execute(result, delta);
    if (area) {
        *area = 0;
        for (const auto& p : result)
            *area += ClipperLib::Area(p);
    }
    return static_cast<int>(result.size());
}

// Where this module's calls to the reference's Area go: the benchmark
// compares it with the address of our own Area.
QREF_API const void* qref_area_address()
{
    double (*fn)(const ClipperLib::Path&) = &ClipperLib::Area;
    return reinterpret_cast<const void*>(fn);
}
