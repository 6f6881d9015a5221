#pragma once

// Lengths between the units the program meets. Geometry is held in points,
// 1/72 inch.
//
// Two kinds of millimetre live side by side, and each conversion names which
// one it uses:
// - the true millimetre (72 / 25.4 points), for what a user measures with a
//   ruler: page and picture sizes entered, shown and exported, drawings
//   brought in from other files;
// - the parameter millimetre of 2.83 points, for template parameters (line
//   intervals, widths, cap lengths, tolerances) and the lengths the panels
//   show: saved projects hold values made with it and their templates are
//   rebuilt with it, so changing it would move every line of every saved
//   drawing.
// A few template lengths (dash lengths, the centres of the circle, radial and
// spiral kinds, halftone cells) have always been taken with 2.83465 points:
// they keep it for the same reason. The rulers' millimetre ticks use it too,
// a few millionths off the true millimetre.
namespace LengthUnits {

constexpr double PointsPerInch = 72.0;
constexpr double MillimetresPerInch = 25.4;

// The true millimetre.
constexpr double PointsPerMillimetre = PointsPerInch / MillimetresPerInch;

// A CSS pixel, the unit of an SVG drawing's user space.
constexpr double CssPixelsPerInch = 96.0;
constexpr double PointsPerCssPixel = PointsPerInch / CssPixelsPerInch;

// The parameter millimetre: template parameters and panel lengths.
constexpr double ParameterPointsPerMillimetre = 2.83;

// The finer parameter millimetre of dash lengths, the centres of the
// circle, radial and spiral kinds and halftone cells.
constexpr double FineParameterPointsPerMillimetre = 2.83465;

// Pixels of a picture of `dpi` dots per inch for a length in millimetres.
constexpr double pixelsForMillimetres(double mm, double dpi)
{
    return mm * dpi / MillimetresPerInch;
}

// Millimetres of `pixels` dots at `dpi` dots per inch.
constexpr double millimetresForPixels(double pixels, double dpi)
{
    return pixels * MillimetresPerInch / dpi;
}

} // namespace LengthUnits
