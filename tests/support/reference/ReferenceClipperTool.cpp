// A separate process around the packaged reference clipper, for the
// differential test. It links nothing of Quillion: the reference uses the
// same namespace and names as our clipper, and the two must never share
// one symbol table.
//
// Input on stdin, one case after another:
//   "clip" op subjFill clipFill, then the subject and the clip paths
//   "offset" joinType endType delta miterLimit arcTolerance, then the paths
// where paths are written as: count, then per path: n x1 y1 ... xn yn.
// Output per case: "ok" or "fail", then the result paths in the same form.
#include <polyclipping/clipper.hpp>

#include <iostream>

namespace {

bool readPaths(std::istream& in, ClipperLib::Paths& paths)
{
    long count = 0;
    if (!(in >> count) || count < 0 || count > 1000000)
        return false;
    paths.assign(static_cast<size_t>(count), ClipperLib::Path());
    for (auto& path : paths) {
        long n = 0;
        if (!(in >> n) || n < 0 || n > 10000000)
            return false;
        path.resize(static_cast<size_t>(n));
        for (auto& pt : path)
            if (!(in >> pt.X >> pt.Y))
                return false;
    }
    return true;
}

void writePaths(std::ostream& out, const ClipperLib::Paths& paths)
{
    out << paths.size() << '\n';
    for (const auto& path : paths) {
        out << path.size();
        for (const auto& pt : path)
            out << ' ' << pt.X << ' ' << pt.Y;
        out << '\n';
    }
}

} // namespace

int main()
{
    std::ios::sync_with_stdio(false);
    std::cout << "reference-clipper " << CLIPPER_VERSION << " point-size " << sizeof(ClipperLib::IntPoint) << '\n';
    std::string kind;
    while (std::cin >> kind) {
        ClipperLib::Paths result;
        bool ok = false;
        if (kind == "clip") {
            int op, sf, cf;
            ClipperLib::Paths subj, clip;
            if (!(std::cin >> op >> sf >> cf) || !readPaths(std::cin, subj) || !readPaths(std::cin, clip))
                return 2;
            ClipperLib::Clipper c;
            c.AddPaths(subj, ClipperLib::ptSubject, true);
            c.AddPaths(clip, ClipperLib::ptClip, true);
            ok = c.Execute(ClipperLib::ClipType(op), result, ClipperLib::PolyFillType(sf), ClipperLib::PolyFillType(cf));
        } else if (kind == "offset") {
            int jt, et;
            double delta, miter, arc;
            ClipperLib::Paths paths;
            if (!(std::cin >> jt >> et >> delta >> miter >> arc) || !readPaths(std::cin, paths))
                return 2;
            ClipperLib::ClipperOffset co(miter, arc);
            co.AddPaths(paths, ClipperLib::JoinType(jt), ClipperLib::EndType(et));
            co.Execute(result, delta);
            ok = true;
        } else {
            return 2;
        }
        std::cout << (ok ? "ok" : "fail") << '\n';
        writePaths(std::cout, result);
    }
    return 0;
}
