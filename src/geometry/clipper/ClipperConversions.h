#pragma once

#include "geometry/clipper/ClipperTypes.h"

#include <QList>

class QPainterPath;
class QPolygonF;

// Carry polygons between Qt's floating-point polygons and the clipper's
// integer paths, with a scale chosen by the caller (coordinates are
// multiplied by it and rounded half away from zero; Z is 0).
//
// A point that is not a number, or whose scaled coordinate lies outside the
// clipper's full range, cannot be represented: the polygon is then refused
// as a whole (its path is left empty) and *ok, when given, is set false.

ClipperLib::Paths polygonToClip(const QPolygonF& polygon, double scale, bool* ok = nullptr);
void polygonToClip(const QPolygonF& polygon, ClipperLib::Paths& paths, double scale, bool* ok = nullptr);
QList<QPolygonF> clipToPolygon(const ClipperLib::Paths& paths, double scale);

// The area a path covers under its own fill rule as closed polygons that
// neither cross nor overlap (holes run against their outlines), filled
// alike with either rule. Curves are flattened as Qt flattens them for
// painting; coordinates keep 1 / scale. A path that cannot be represented
// (see above) comes back as QPainterPath::simplified would give it.
QPainterPath unitedArea(const QPainterPath& path, double scale = 1000.0);
