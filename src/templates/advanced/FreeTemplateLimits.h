#pragma once

// Bounds of one free-template generation. The settings and curves come from
// files and pastes as much as from the panel: a spacing of a millionth of a
// point or a curve of a billion points would otherwise ask for more lines,
// nodes or pixels than any memory holds. Real drawings stay far inside them.
namespace freetemplate {

// Lines one generation makes, this many at most.
constexpr int MaxLines = 20000;
// Nodes one generation makes, over all its lines.
constexpr long long MaxNodes = 8000000;
// Nodes of the line families (the smooth and hard blends, counted before
// any line is built, and the norm mode, stopping before the piece that
// would pass it): each line is cut to the form and mapped afterwards, so a
// node costs several times its own size; a family stays below a second and
// a few hundred megabytes. A thousand lines of two thousand nodes fit.
constexpr long long MaxBlendNodes = 2000000;
// Pixels of the raster the level-line modes draw into.
constexpr long long MaxRasterPixels = 8LL * 1024 * 1024;
// Cells of the dots mode.
constexpr double MaxDotCells = 1.0e6;

} // namespace freetemplate
