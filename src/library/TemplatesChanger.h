#pragma once

#include "model/vxObjectAcceptor.h"
#include "rendering/TStrokesGroup.h"

#include <QList>

// Collects the strokes groups of a walk: each one found is taken whole and
// not entered; other containers (layers, groups) are entered.
class TemplatesChanger : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override;

    QList<TStrokesGroup> groups;
};
