#include "geometry/clipper/ClipperConversions.h"

#include "geometry/clipper/Clipper.h"

#include <QDebug>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

// Scaled coordinates must be finite and inside the clipper's full range;
// converting anything else to an integer is undefined.
bool toClipCoordinate(double value, double scale, ClipperLib::cInt& out)
{
    const double v = value * scale;
    // 2^62 is the first magnitude above the full range; doubles this large
    // are integers already, so rounding cannot push a smaller one over.
    const double limit = 4611686018427387904.0;
    if (!std::isfinite(v) || !(std::fabs(v) < limit))
        return false;
    out = static_cast<ClipperLib::cInt>(std::round(v));
    return true;
}

ClipperLib::Path toPath(const QPolygonF& polygon, double scale, bool* ok)
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(polygon.size()));
    for (const QPointF& p : polygon) {
        ClipperLib::cInt x, y;
        if (!toClipCoordinate(p.x(), scale, x) || !toClipCoordinate(p.y(), scale, y)) {
            qWarning() << "polygonToClip: point" << p << "at scale" << scale
                       << "cannot be converted to clipper coordinates; polygon refused";
            if (ok)
                *ok = false;
            return ClipperLib::Path();
        }
        path.push_back(ClipperLib::IntPoint(x, y, 0));
    }
    return path;
}

} // namespace

ClipperLib::Paths polygonToClip(const QPolygonF& polygon, double scale, bool* ok)
{
    ClipperLib::Paths paths;
    polygonToClip(polygon, paths, scale, ok);
    return paths;
}

void polygonToClip(const QPolygonF& polygon, ClipperLib::Paths& paths, double scale, bool* ok)
{
    if (ok)
        *ok = true;
    paths.push_back(toPath(polygon, scale, ok));
}

QList<QPolygonF> clipToPolygon(const ClipperLib::Paths& paths, double scale)
{
    QList<QPolygonF> result;
    result.reserve(static_cast<int>(paths.size()));
    for (const ClipperLib::Path& path : paths) {
        QPolygonF polygon;
        polygon.reserve(static_cast<int>(path.size()));
        for (const ClipperLib::IntPoint& p : path)
            polygon.append(QPointF(static_cast<double>(p.X) / scale, static_cast<double>(p.Y) / scale));
        result.append(polygon);
    }
    return result;
}

QPainterPath unitedArea(const QPainterPath& path, double scale)
{
    if (path.isEmpty())
        return QPainterPath();
    bool ok = true;
    ClipperLib::Paths subjects;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        if (polygon.size() < 3)
            continue;
        bool converted = true;
        polygonToClip(polygon, subjects, scale, &converted);
        ok = ok && converted;
    }
    ClipperLib::Paths united;
    const ClipperLib::PolyFillType rule =
        path.fillRule() == Qt::WindingFill ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
    // A plain union: outlines that only touch may share a corner, which
    // filling does not mind, and it spares the quadratic strict pass.
    ClipperLib::Clipper clipper;
    if (!ok || !clipper.AddPaths(subjects, ClipperLib::ptSubject, true)
        || !clipper.Execute(ClipperLib::ctUnion, united, rule, rule))
        return path.simplified();
    QPainterPath result;
    result.setFillRule(path.fillRule());
    for (const QPolygonF& polygon : clipToPolygon(united, scale)) {
        if (polygon.size() < 3)
            continue;
        result.addPolygon(polygon);
        result.closeSubpath();
    }
    return result;
}
