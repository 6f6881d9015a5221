#pragma once

#include "geometry/vNode.h"

#include <QVector>

// What a form generator plug-in hands a free mesh: a whole grid of row and
// column curves. The mesh checks it before it takes it.
struct FormGeneratorData
{
    // One grid line: its nodes, and the indices of the nodes where it
    // crosses the lines of the other direction.
    struct Curve
    {
        QVector<vNode> nodes;
        QVector<int> crossings;
    };

    // The rows are rings: each row curve closes on itself, and the last
    // column is the first one again.
    bool closedForm = false;
    // Or-ed into the mesh's flag word.
    int flags = 0;
    int rowsCount = 0;
    int columnsCount = 0;
    QVector<Curve> rows;
    QVector<Curve> columns;
};
