#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QMap>
#include <QSharedData>
#include <QSharedDataPointer>

// Snapshot of a group's child list, with the snapshots of its container
// children by object id, for undo.
class GraphicsGroupMemento : public QSharedData
{
public:
    QList<TGraphicsBase> children;
    QMap<unsigned int, QSharedDataPointer<GraphicsGroupMemento>> mementos;
};
