#pragma once

// Type codes, interval-set slots and small readers shared by the build steps
// of a strokes template, kept in one place so the steps agree on them.

#include "geometry/LengthUnits.h"
#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"

#include <QPointF>
#include <QVector>

#include <cmath>

namespace TemplateSteps {

constexpr unsigned int CurveType = 0x1002400u;
constexpr unsigned int ShapeType = 0x1002407u;
constexpr unsigned int TracedAreaType = 0x1001109u;
constexpr unsigned int FreeCurveType = 0x100110au;
constexpr unsigned int PropInterval = 0x11000001u;
// The free template's generation mode, and the mode that takes the group's
// vector mask as its sources.
constexpr unsigned int PropTypeConvolution = 0x11000053u;
constexpr int MaskConvolution = 6;

// Stroke lengths and widths are stored in parameter millimetres.
constexpr double PointsPerMillimetre = LengthUnits::ParameterPointsPerMillimetre;

// The numbered interval sets every stroke carries.
constexpr int VisibleSet = 0;
constexpr int SecondContinuitySet = 1;
constexpr int DashSet = 2;
constexpr int FormSet = 3;
constexpr int VectorMaskSet = 4;
constexpr int CrossingSet = 5;
constexpr int FinalSet = 6;

inline bool isCurve(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == CurveType;
}

inline bool isShape(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == ShapeType;
}

// A numbered set of a curve, read without creating the slot.
inline vIntervals intervalSet(const vCurve& curve, int slot)
{
    const QVector<QVector<double>>& all = curve->allAuxValues();
    return slot >= 0 && slot < all.size() ? vIntervals(all.at(slot)) : vIntervals();
}

inline double distanceBetween(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The curve that holds a stroke's thickness function; null when it has none
// or holds something that is no curve.
inline vCurve thicknessCurveOf(const vCurve& stroke)
{
    const TGraphFunc function = stroke->thicknessFunc();
    return isCurve(function) ? vCurve(TGraphicsBase(function)) : vCurve(TGraphicsBase());
}

} // namespace TemplateSteps
