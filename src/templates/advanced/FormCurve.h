#pragma once

#include "geometry/vNode.h"

#include <QVector>

// One grid line of a generated form: its nodes, and the indices of the nodes
// where it crosses the lines of the other direction.
struct FormCurve
{
    QVector<vNode> nodes;
    QVector<qint32> crossings;
};
