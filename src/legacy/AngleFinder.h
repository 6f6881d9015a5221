#pragma once

#include "model/vxObjectAcceptor.h"

#include <QList>

// Picks an angle no template of a group uses yet: every template met in the
// walk (but not the templates inside it) strikes its angle, truncated to
// whole degrees, from the candidates; the last one left wins.
class AngleFinder : public vxObjectAcceptor
{
public:
    // The angle when every candidate is taken.
    static constexpr int Fallback = 45;

    AngleFinder();
    ~AngleFinder() override;

    bool acceptObject(vxGraphics& object) override;

    const QList<int>& candidates() const { return _candidates; }
    int angle() const;

private:
    QList<int> _candidates;
};
