// How a free mesh is saved in a project's XML and read back from it and from
// the old object stream: the strokes-group part first, then the mesh's
// settings and its grid.

#include "rendering/TFreeMesh.h"

#include "geometry/GeometryUtils.h"
#include "model/ObjStreamReader.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QSet>

namespace {

// Saves a free mesh to XML and restores it from XML or from the older object stream. In each case
// the strokes-group part comes first, and a failure there ends the read. XML then carries the mask
// settings and the grid, written as row and column edges; the reader also accepts a closed outline
// with four side counts, from which it computes the edges. Edges are gathered and checked in local
// lists before the mesh takes them over. The stream holds only the outline form, followed by
// values that are read and dropped.
const QString RowEdgeTag = QStringLiteral("row_grid_edge");
const QString ColumnEdgeTag = QStringLiteral("col_grid_edge");

// The default applies only when the attribute is missing. Text that is present but is no whole
// number reads as 0: a missing z_mask_quality gives 1, while "abc" gives 0.
int integer(const QDomElement& element, const char* name, const char* def)
{
    return element.attribute(QLatin1String(name), QLatin1String(def)).toInt();
}

// The curve an element describes; null for anything else.
vCurve readCurve(QDomElement element, StorageData* storage)
{
    const TGraphicsPersistent read = vEnvironment::readObject(element, storage);
    if (read.isNull() || !dynamic_cast<CurveData*>(read.data()))
        return vCurve(static_cast<CurveData*>(nullptr));
    return vCurve(read);
}

// Appends the curves in document order, which is the order writeEdges puts them in and so their
// order in the grid. One bad edge fails the whole list, since leaving it out would shift the edges
// after it. On false, out may already hold the earlier edges.
bool readEdgeList(const QDomElement& element, const QString& tag, StorageData* storage, QList<vCurve>& out)
{
    for (QDomElement e = element.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        const vCurve edge = readCurve(e, storage);
        if (storage->depthExceeded)
            return false;
        if (edge.isNull()) {
            qWarning("FreeMeshData::readEdges: a grid edge is no curve");
            return false;
        }
        out.append(edge);
    }
    return true;
}

} // namespace

// ----------------------------------------------------------------- edges

void FreeMeshData::writeEdges(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    for (const vCurve& edge : rowEdges()) {
        if (!edge.isNull())
            element.appendChild(edge->createDomElement(RowEdgeTag, doc, storage));
    }
    for (const vCurve& edge : columnEdges()) {
        if (!edge.isNull())
            element.appendChild(edge->createDomElement(ColumnEdgeTag, doc, storage));
    }
}

bool FreeMeshData::readEdges(const QDomElement& element, StorageData* storage)
{
    StorageData local;
    // readEdgeList reads depthExceeded through this pointer, so a caller that passes none gets a
    // storage that lasts for this call.
    if (!storage)
        storage = &local;
    QList<vCurve> rows;
    QList<vCurve> columns;
    QDomElement outline = element.firstChildElement(QStringLiteral("FormCurve"));
    // An outline takes precedence: when FormCurve is present, row and column edge elements beside
    // it are not looked at.
    if (outline.isNull()) {
        if (!readEdgeList(element, RowEdgeTag, storage, rows)
            || !readEdgeList(element, ColumnEdgeTag, storage, columns))
            return false;
    } else {
        const vCurve curve = readCurve(outline, storage);
        if (curve.isNull()) {
            qWarning("FreeMeshData::readEdges: the outline is no curve");
            return false;
        }
        curve->setClosed(true);
        FormCalculator grid;
        if (!grid.createGrid(curve, integer(element, "row0_nodes_cnt", "0"), integer(element, "col1_nodes_cnt", "0"),
                             integer(element, "row1_nodes_cnt", "0"), integer(element, "col0_nodes_cnt", "0"))) {
            qWarning("FreeMeshData::readEdges: the outline and its side counts give no grid");
            return false;
        }
        rows = grid.rowEdges();
        columns = grid.columnEdges();
    }
    for (const QList<vCurve>* list : {&rows, &columns}) {
        for (const vCurve& edge : *list) {
            if (edge->nodesCount() < 2) {
                qWarning("FreeMeshData::readEdges: a grid edge has fewer than two nodes");
                return false;
            }
        }
    }
    // Two rows and two columns enclose a single cell, the smallest grid there is.
    if (rows.size() < 2 || columns.size() < 2) {
        qWarning("FreeMeshData::readEdges: a grid needs two row edges and two column edges");
        return false;
    }
    // An element that repeats an edge's id stands for that same edge: one
    // curve in two places of the grid would fold the cells between them.
    // Only a ring, whose rows close on themselves, ends on its first column.
    const bool ring = columns.size() > 2 && columns.first() == columns.last() && rows.first()->isClosed();
    // Edges are compared by the object behind the handle, not by shape, so two separate curves
    // that look alike count as two. A ring of 3 rows and 5 columns lists 8 edges but needs 7
    // distinct objects; any further sharing gives fewer and is refused.
    QSet<const GraphicsData*> distinct;
    for (const QList<vCurve>* list : {&rows, &columns}) {
        for (const vCurve& edge : *list)
            distinct.insert(edge.vxGraphics::data());
    }
    if (distinct.size() != rows.size() + columns.size() - (ring ? 1 : 0)) {
        qWarning("FreeMeshData::readEdges: one curve stands for two grid edges");
        return false;
    }
    // The first step that hands the lists to the mesh; each check above returns with the mesh's
    // grid as it was. Redrawing is requested and the caches are dropped only once the new grid is
    // accepted.
    if (!_take_grid(rows, columns)) {
        qWarning("FreeMeshData::readEdges: the crossings do not give every cell its corners");
        return false;
    }
    setNeedRender(RenderAll);
    _drop_caches();
    return true;
}

// ------------------------------------------------------------------- XML

void FreeMeshData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    StrokesGroupData::writeData(element, doc, storage);
    element.setAttribute(QStringLiteral("z_mask_enbl"), _z_mask_enabled ? 1 : 0);
    element.setAttribute(QStringLiteral("z_mask_mode"), _z_order);
    element.setAttribute(QStringLiteral("z_mask_quality"), _z_mask_quality);
    element.setAttribute(QStringLiteral("mask_by_form"), maskByForm() ? 1 : 0);
    if (_cx != 0.0 || _cy != 0.0) {
        element.setAttribute(QStringLiteral("cx"), fmtValue(_cx, 2, QStringLiteral("%1")));
        element.setAttribute(QStringLiteral("cy"), fmtValue(_cy, 2, QStringLiteral("%1")));
    }
    element.setAttribute(QStringLiteral("is_unbounded"), _unbounded ? 1 : 0);
    writeEdges(element, doc, storage);
}

bool FreeMeshData::readData(const QDomElement& element, StorageData* storage)
{
    StorageData local;
    if (!storage)
        storage = &local;
    if (!StrokesGroupData::readData(element, storage))
        return false;
    _z_mask_enabled = integer(element, "z_mask_enbl", "0") != 0;
    _z_mask_quality = integer(element, "z_mask_quality", "1");
    _z_order = integer(element, "z_mask_mode", "");
    // An unknown order is replaced rather than failing the load, so the project still opens.
    // createZMask refuses orders outside the range, so the field must not keep one.
    if (!isZOrder(_z_order)) {
        qWarning("FreeMeshData::readData: stacking order %d is none; the first is used", _z_order);
        _z_order = TFreeMesh::FirstZOrder;
    }
    vectorMaskIntf()->setAddFormOutline(integer(element, "mask_by_form", "0") != 0);
    _cx = element.attribute(QStringLiteral("cx")).toDouble();
    _cy = element.attribute(QStringLiteral("cy")).toDouble();
    // Marks both masks as out of date, since the settings they depend on have just been replaced.
    _z_mask_dirty = true;
    _form_mask_dirty = true;
    _unbounded = integer(element, "is_unbounded", "0") != 0;
    // The grid comes last, so when it is refused the settings above have already been changed.
    return readEdges(element, storage);
}

// ------------------------------------------------------------ old stream

bool FreeMeshData::readFromStream(ObjStreamReader* reader)
{
    if (!StrokesGroupData::readFromStream(reader))
        return false;
    TGraphicsPersistent object;
    if (!reader->readObject(object))
        return false;
    // The cast gives null both for an empty object and for one of another kind, so this one test
    // covers the two.
    auto* curve = dynamic_cast<CurveData*>(object.data());
    if (!curve) {
        qWarning("FreeMeshData::readFromStream: the outline is no curve");
        return false;
    }
    qint32 top = 0, bottom = 0, right = 0, left = 0;
    if (!reader->readInt(top) || !reader->readInt(bottom) || !reader->readInt(right) || !reader->readInt(left))
        return false;
    // The side counts are checked against the outline's pieces before any
    // side is built.
    if (!setFormCurve(vCurve(curve), top, left, bottom, right)) {
        qWarning("FreeMeshData::readFromStream: the outline and its side counts give no grid");
        return false;
    }

    // The rest of the record is read only to move the stream past it: each value overwrites the
    // one before and none is stored. The order and number of the reads must stay as they are, or
    // whatever follows would be read from the wrong position.
    bool flag = false;
    double value = 0.0;
    qint32 number = 0;
    if (!reader->readBool(flag) || !reader->readExtended(value))
        return false;
    for (int i = 0; i < 6; ++i) {
        if (!reader->readBool(flag))
            return false;
    }
    for (int i = 0; i < 6; ++i) {
        if (!reader->readInt(number))
            return false;
    }
    for (int i = 0; i < 6; ++i) {
        if (!reader->readExtended(value))
            return false;
    }
    // The same helper that createZMask runs on its copy of the grid; here it works on the mesh's
    // own, after the outline has been set.
    _update_bounds(*this);
    return true;
}
