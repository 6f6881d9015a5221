#pragma once

// Fixtures the strokes group and free mesh tests share: saving and reading
// objects as XML, pictures as they are after a save, wrinkle records, and a
// ring-shaped mesh form and meshes of straight edges.

#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "templates/advanced/FormGeneratorData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QVector>

#include <gtest/gtest.h>

#include <cmath>

namespace grouptest {

inline QDomElement save(const TGraphicsBase& object, QDomDocument& doc, StorageData& storage)
{
    return object->createDomElement(TObjects::typeToStr(object->objectType()), doc, &storage);
}

inline TGraphicsBase load(QDomElement element)
{
    StorageData storage;
    return TGraphicsBase(vEnvironment::readObject(element, &storage));
}

// A picture as it is after one save: its encoded bytes are kept, so it saves the same every time.
inline TPict savedPicture(const QImage& image, double resolution)
{
    QDomDocument doc;
    StorageData storage;
    QDomElement element = TPict(image, resolution, resolution)->createDomElement(QStringLiteral("Pict"), doc, &storage);
    return TPict(load(element));
}

// The text of one wrinkle record, as the wrinkle tool stores it.
inline QString wrinkleText(double smooth, double shift, bool active)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("wrinkle"));
    doc.appendChild(e);
    e.setAttribute(QStringLiteral("smooth"), smooth);
    e.setAttribute(QStringLiteral("shift"), shift);
    e.setAttribute(QStringLiteral("active"), active ? 1 : 0);
    return doc.toString(1);
}

// A ring of 4 cells: two rows (radii 50 and 100) closing on themselves,
// crossed at `crossings`, joined by 5 radial columns, the last on the first.
inline FormGeneratorData ringForm(const QVector<int>& crossings)
{
    FormGeneratorData ring;
    ring.closed = true;
    ring.lastRow = 1;
    ring.lastColumn = 4;
    for (double radius : {50.0, 100.0}) {
        FormCurve row;
        for (int k = 0; k <= 4; ++k)
            row.nodes.append(vNode(radius * std::cos(k * M_PI / 2), radius * std::sin(k * M_PI / 2), vNode::Corner));
        row.crossings = crossings;
        ring.rows.append(row);
    }
    for (int k = 0; k <= 4; ++k) {
        const QPointF d(std::cos(k * M_PI / 2), std::sin(k * M_PI / 2));
        ring.columns.append(FormCurve{{vNode(50 * d, vNode::Corner), vNode(100 * d, vNode::Corner)}, {0, 1}});
    }
    return ring;
}

// A mesh of straight edges through the points: points[r][c] is where row
// edge r crosses column edge c.
inline TFreeMesh meshThrough(const QVector<QVector<QPointF>>& points)
{
    FormGeneratorData data;
    data.lastRow = points.size() - 1;
    data.lastColumn = points.first().size() - 1;
    for (int r = 0; r < points.size(); ++r) {
        FormCurve row;
        for (int c = 0; c < points.at(r).size(); ++c) {
            row.nodes.append(vNode(points.at(r).at(c), vNode::Corner));
            row.crossings.append(c);
        }
        data.rows.append(row);
    }
    for (int c = 0; c < points.first().size(); ++c) {
        FormCurve column;
        for (int r = 0; r < points.size(); ++r) {
            column.nodes.append(vNode(points.at(r).at(c), vNode::Corner));
            column.crossings.append(r);
        }
        data.columns.append(column);
    }
    TFreeMesh mesh;
    EXPECT_TRUE(mesh.applyFormData(data));
    return mesh;
}

} // namespace grouptest
