#pragma once

#include "geometry/ConturIteratorReciver.h"

#include <QPointF>
#include <QVector>

// Collects the pixels of one traced outline as points at the pixels'
// centres, in walking order; a complete outline starts and ends with the
// same point.
class ContursAccumulator : public ConturIteratorReciver
{
public:
    ContursAccumulator();
    ~ContursAccumulator() override;

    void receivePoint(long long x, long long y, int kind) override;

    QVector<QPointF> points;
};
