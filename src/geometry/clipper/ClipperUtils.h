#pragma once

#include "geometry/clipper/ClipperTypes.h"

// Free functions of the polygon clipper: measures, orientation, point
// location, simplification, cleaning, Minkowski operations and tree walks.
namespace ClipperLib {

class PolyNode;
class PolyTree;

bool Orientation(const Path& poly);
double Area(const Path& poly);
// 1 inside, 0 outside, -1 on the boundary.
int PointInPolygon(const IntPoint& pt, const Path& path);

// The boolean helpers return false when their clipper fails.
bool SimplifyPolygon(const Path& in_poly, Paths& out_polys, PolyFillType fillType = pftEvenOdd);
bool SimplifyPolygons(const Paths& in_polys, Paths& out_polys, PolyFillType fillType = pftEvenOdd);
bool SimplifyPolygons(Paths& polys, PolyFillType fillType = pftEvenOdd);

void CleanPolygon(const Path& in_poly, Path& out_poly, double distance = 1.415);
void CleanPolygon(Path& poly, double distance = 1.415);
// Path i of out_polys becomes the cleaned path i of in_polys; later paths of
// out_polys stay, and a shorter out_polys is extended.
void CleanPolygons(const Paths& in_polys, Paths& out_polys, double distance = 1.415);
void CleanPolygons(Paths& polys, double distance = 1.415);

// An empty pattern or path gives an empty result.
bool MinkowskiSum(const Path& pattern, const Path& path, Paths& solution, bool pathIsClosed);
bool MinkowskiSum(const Path& pattern, const Paths& paths, Paths& solution, bool pathIsClosed);
bool MinkowskiDiff(const Path& poly1, const Path& poly2, Paths& solution);

void TranslatePath(const Path& input, Path& output, const IntPoint& delta);

void PolyTreeToPaths(const PolyTree& polytree, Paths& paths);
void ClosedPathsFromPolyTree(const PolyTree& polytree, Paths& paths);
void OpenPathsFromPolyTree(const PolyTree& polytree, Paths& paths);
void AddPolyNodeToPaths(const PolyNode& polynode, NodeType nodetype, Paths& paths);

void ReversePath(Path& p);
void ReversePaths(Paths& p);

} // namespace ClipperLib
