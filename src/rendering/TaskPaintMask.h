#pragma once

#include "rendering/TStrokesGroup.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

// One node of the tree along which a render composes the rasterised vector
// masks: the root and the layer sections carry no group, the free meshes do.
// Children are listed from the top of the stack down.
class TaskPaintMask
{
public:
    QString name;
    double resolution = 0.0;
    // Recorded for the group; the composition does not use it.
    double blur = 0.0;
    // Percent: 100 draws the mask fully opaque into the masks below.
    double opacity = 100.0;
    bool transparent = true;
    // A hidden form (itself or through an owner) is cut by the masks above
    // it like any other, so that it is right when shown again, but its own
    // mask takes nothing from the forms below.
    bool hidden = false;
    TStrokesGroup group = TStrokesGroup(static_cast<StrokesGroupData*>(nullptr));
    QList<QSharedPointer<TaskPaintMask>> children;
};
