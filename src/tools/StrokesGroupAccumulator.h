#pragma once

#include "model/TGraphicsBase.h"
#include "model/vxObjectAcceptor.h"

#include <QList>

// Collects the strokes groups and free meshes of a tree without entering
// them: moving a section's content moves those, templates and all.
class StrokesGroupAccumulator : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override;

    QList<TGraphicsBase> objects;
};
