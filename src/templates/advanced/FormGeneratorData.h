#pragma once

#include "templates/advanced/FormCurve.h"

#include <QPointF>
#include <QVector>

// What a form generator plug-in hands a free mesh: a whole grid of row and
// column curves. Plug-ins are built against this record, so its fields keep
// their order. The mesh checks it before it takes it.
struct FormGeneratorData
{
    // The rows are rings: each row curve closes on itself, and the last
    // column is the first one again.
    bool closed = false;
    // Or-ed into the mesh's flag word.
    qint32 flags = 0;
    // Row and column curves minus one.
    qint32 lastRow = 0;
    qint32 lastColumn = 0;
    QPointF center;
    QVector<FormCurve> rows;
    QVector<FormCurve> columns;
};
