#pragma once

#include "geometry/Edge.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTransform>

class SmoothPixelGetter;
class StrokesTemplateData;

// Where dashes get caps. The crossing along the strokes takes one but reads
// nothing of it.
enum DashesCupPosition : int { DashesCupNone = 0, DashesCupRound = 1 };

// What one run of the along-stroke crossing or of the dash step works with:
// the template whose parameters are read, the stroke being cut with its
// calculators, and the picture that modulates the cut. It lives for one run.
class StrokeRenderWork
{
public:
    explicit StrokeRenderWork(StrokesTemplateData* owner = nullptr) : templateData(owner) {}

    // Not owned.
    StrokesTemplateData* templateData = nullptr;
    vCurve curve = vCurve(static_cast<CurveData*>(nullptr));
    vCurveCalculator calculator;
    vCurveCalculator compensateCalculator;
    // Document coordinates to picture pixels.
    QTransform imageTransform;
    // The pixels that may be sampled; others read as the fixed outside colour.
    QRect sampleRect;
    QImage image;
    bool hasCompensate = false;
};

// The dash picture value at a document point: 0 where the picture is dark
// enough (at or below `white_down_limit`), rising toward 1 as it brightens
// (the other way round under `invert_dotted`). `blend` above 0 pulls the grey
// toward white as it falls.
double dashPictureValue(const StrokeRenderWork& work, const QPointF& point, SmoothPixelGetter& getter,
                        double blend);

// Arc length of the curve between two global parameters, in either order,
// each piece measured as a polyline of `steps` steps.
double curveLengthBetween(const vCurveCalculator& calc, int steps, double t1, double t2);

// Orders crossings along the curve of their first side.
bool __sort_intersetion_by_t_e(const Edge::IntersectionInfo& a, const Edge::IntersectionInfo& b);
