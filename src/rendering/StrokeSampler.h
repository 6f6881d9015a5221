#pragma once

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vInterval.h"

#include <QPointF>
#include <QVector>

// Samples the drawn parts of one rendered stroke for the painters of a
// strokes group, so that the canvas and every export draw the same thing.
//
// The drawn parts are the stroke's final visible set (breaks, dashes,
// crossings and masks already taken out), clamped to the stroke; a stroke
// that never got the set (read from a file) is drawn whole. Samples lie at
// n equal steps of every piece plus the ends of each part, so a corner
// between pieces is sampled once on each side with that piece's normal.
// Widths and centre offsets are read from the thickness function at the
// sample's own parameter. Nothing of the stroke is changed.
class StrokeSampler
{
public:
    explicit StrokeSampler(const vCurve& stroke);

    int pieceCount() const { return _calc.count(); }
    // The stroke carries a thickness function that is switched on.
    bool hasWidth() const { return _has_width; }
    const QVector<vInterval>& parts() const { return _parts; }
    // One part from the start to the end of the stroke.
    bool isWhole() const;

    // Sample steps per piece: at least 10, else about one per unit of the
    // mean piece length. 0 for a stroke of no length.
    static int stepsFor(double length, int pieces);
    // Beyond this per piece a band only costs time.
    static constexpr int MaxSteps = 10000;

    // The two sides of the band over `part` (plus side first: the normal
    // (dy, -dx) of the direction of travel). Samples whose sides repeat the
    // previous ones, and samples without a normal or a finite width, are
    // left out. Clears both lists first.
    void band(const vInterval& part, int steps, QVector<QPointF>& plus, QVector<QPointF>& minus);
    // The centre line over `part`, repeated points left out. Clears `points` first.
    void centre(const vInterval& part, int steps, QVector<QPointF>& points) const;

private:
    template <class Visit>
    void walk(const vInterval& part, int steps, Visit&& visit) const;

    vCurveCalculator _calc;
    vCurveCalculator _width;
    bool _has_width = false;
    QVector<vInterval> _parts;
};
