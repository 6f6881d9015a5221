#pragma once

// Old-stream records of free and curl meshes over one grid, for the tests
// that check a curl mesh against the free mesh of the same record.

#include "support/ObjStreamBuilder.h"

#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QImage>
#include <QPointF>
#include <QVector>

namespace testsupport {
namespace curlrecords {

enum ClassIds { MeshClass = 1, LineClass = 2, NodeClass = 3, CurlClass = 4 };

// With the free-mesh class or without it, which leaves the classes table
// small enough to fit into the header's unused texts.
inline StreamBuilder meshStream(bool withFreeMesh = true)
{
    StreamBuilder s(104001);
    if (withFreeMesh)
        s.cls("TFreeMesh", MeshClass);
    s.cls("TLine", LineClass).cls("TNodeXY", NodeClass).cls("TCurlMesh", CurlClass);
    return s;
}

inline void curveRecord(StreamBuilder& s, const QVector<QPointF>& nodes, bool closed)
{
    s.record(LineClass, -1);
    s.base("curve");
    for (int i = 0; i < 6; ++i)
        s.ext(1.0);
    s.u32(0);
    s.u8(0).u32(0);
    s.boolean(closed).i32(nodes.size());
    for (const QPointF& p : nodes)
        s.record(NodeClass, -1).u8(7).f32(float(p.x())).f32(float(p.y()));
}

// Top side of three nodes, then the right side, the bottom and the left.
inline const QVector<QPointF> Outline{QPointF(0, 0), QPointF(50, 0), QPointF(100, 0), QPointF(100, 60),
                                      QPointF(0, 60)};
inline const QVector<QPointF> FirstCurl{QPointF(7.25, 3.5), QPointF(17.75, 9.5), QPointF(27.5, 1.25)};
inline const QVector<QPointF> SecondCurl{QPointF(-4.5, 2.25), QPointF(44.25, 33.5)};

// The free-mesh part of a mesh record of the class: no templates or mask
// objects, the outline and its side counts, then the settings it drops.
inline void meshPart(StreamBuilder& s, int classId)
{
    s.group(classId, -1, "old mesh", 0);
    s.u8(0);
    s.boolean(true).boolean(false).boolean(true);
    curveRecord(s, Outline, true);
    for (qint32 count : {3, 2, 2, 2})
        s.i32(count);
    s.boolean(true).ext(3.5);
    for (int i = 0; i < 6; ++i)
        s.boolean(i % 2 == 0);
    for (int i = 0; i < 6; ++i)
        s.i32(100 + i);
    for (int i = 0; i < 6; ++i)
        s.ext(0.5 * i);
}

// An optional curve: its presence byte, then the curve when there is one.
inline void optionalCurve(StreamBuilder& s, const QVector<QPointF>* nodes)
{
    s.boolean(nodes != nullptr);
    if (nodes)
        curveRecord(s, *nodes, false);
}

inline void curlTail(StreamBuilder& s, const QVector<QPointF>* first, const QVector<QPointF>* second)
{
    optionalCurve(s, first);
    optionalCurve(s, second);
    s.i32(11).i32(-22).i32(33);
    s.i32(5).i32(6).ext(7.5).ext(8.5).boolean(true).boolean(false).boolean(true);
}

inline QByteArray curlFile(const QVector<QPointF>* first, const QVector<QPointF>* second)
{
    StreamBuilder s = meshStream();
    meshPart(s, CurlClass);
    curlTail(s, first, second);
    return s.build();
}

// One mesh record read as the class: a free mesh or a curl mesh over the
// same grid, with one template of lines over the picture. Null when the
// record does not read.
inline TFreeMesh linedMesh(int classId, const QImage& picture)
{
    StreamBuilder s = meshStream();
    meshPart(s, classId);
    if (classId == CurlClass)
        curlTail(s, &FirstCurl, &SecondCurl);
    TGraphicsPersistent root;
    EXPECT_TRUE(readRoot(s.build(), root));
    const TFreeMesh mesh(root);
    if (mesh.isNull())
        return mesh;
    mesh->setOwnSourcePict(TPict(picture, 1.0, 1.0));
    TLinearStrokesTemplate t;
    t->interval = 4.0;
    t->angle = 60.0;
    t->smooth_width = 0;
    mesh->addTemplate(t);
    return mesh;
}

} // namespace curlrecords
} // namespace testsupport
