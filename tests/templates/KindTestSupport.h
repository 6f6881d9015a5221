#pragma once

// Shared by the tests of the wave, circle, radial and spiral template kinds.

#include "geometry/vCurve.h"
#include "geometry/vNode.h"
#include "geometry/vSegment.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"
#include "templates/TStrokesTemplate.h"

#include "support/ObjStreamBuilder.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <gtest/gtest.h>

#include <cmath>

namespace kindtest {

constexpr double Pi = 3.14159265358979323846;
// Centre offsets are millimetres of this size.
constexpr double CentreMm = 2.83465;

// A template record as the old writer laid it out, up to the kind's own
// part, written into `s` where the record lies (a group may hold it): the
// template's common part with no rendered or source strokes.
inline void oldTemplatePart(testsupport::StreamBuilder& s, qint32 kindClass, const char* name)
{
    s.group(kindClass, -1, name, 0);
    s.boolean(false);                // no source group
    s.boolean(false).boolean(false); // flags, worked out again
    s.boolean(true).boolean(false).i32(2).i32(-1).boolean(true).i32(2).i32(0x00123456).i32(12);
    s.boolean(true).boolean(true).boolean(true).ext(3.5).boolean(true).boolean(false).boolean(true);
    s.ext(0.25).ext(1.5).ext(0.5).ext(2.5).ext(0.75).i32(99).ext(123.0);
    s.ext(10).ext(40).ext(20).ext(60);
    s.boolean(false);
    s.boolean(true).boolean(true);
}

// The same record as the root object of a stream of its own.
inline testsupport::StreamBuilder oldTemplateRecord(const QByteArray& className, qint32 kindClass, const char* name)
{
    testsupport::StreamBuilder s(104005);
    s.cls(className, kindClass);
    oldTemplatePart(s, kindClass, name);
    return s;
}

// A new template of the kind, made outside any document.
template <class Handle>
Handle make()
{
    CurrentDocumentScope none{TGraphicsBase()};
    return Handle();
}

// A one-cell form over (0, 0, w, h) whose four edges are straight lines.
struct RectForm
{
    FormCalculator form;

    RectForm(double w, double h)
    {
        const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)},
                             true);
        EXPECT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
        form._init_transform();
    }
};

// Runs only the source step of the build driver over the form.
inline void buildSources(const TStrokesTemplate& t, FormCalculator& form, double intervalMul = 1.0,
                         double rotationMul = 0.0)
{
    RenderStrokesData ctx;
    ctx.formCalculator = &form;
    ctx.stepMask = 1;
    ctx.intervalMul = intervalMul;
    ctx.rotationMul = rotationMul;
    t.setNeedRender(RenderSources);
    t.buildStrokes(&ctx);
}

// The source curves of a generator run straight on (0, 0, w, h), back in
// scene units: the kinds hand them over mapped onto the unit square.
inline QVector<vCurve> sceneCurves(const StrokesTemplateData* t, double w, double h)
{
    QVector<vCurve> out;
    for (const TGraphicsBase& child : t->source_curves->children()) {
        const vCurve curve(child);
        QVector<vNode> nodes = curve->nodes();
        for (vNode& node : nodes)
            node.position = QPointF(node.position.x() * w, node.position.y() * h);
        vCurve scaled(nodes, curve->isClosed(), curve->penColor());
        out.append(scaled);
    }
    return out;
}

// Points along every piece of the curve: its ends and `inner` points between.
inline QVector<QPointF> samplesOf(const vCurve& curve, int inner = 9)
{
    QVector<QPointF> out;
    for (const vSegment& piece : curve.getSegments())
        for (int i = 0; i <= inner + 1; ++i)
            out.append(piece.point(double(i) / (inner + 1)));
    return out;
}

inline bool allNodesFinite(const StrokesTemplateData* t)
{
    for (const TGraphicsBase& child : t->source_curves->children())
        for (const vNode& node : vCurve(child)->nodes())
            if (!std::isfinite(node.position.x()) || !std::isfinite(node.position.y()))
                return false;
    return true;
}

inline double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The largest distance from `c` to a corner of `r`.
inline double farthestCorner(const QPointF& c, const QRectF& r)
{
    return std::max(std::max(distance(c, r.topLeft()), distance(c, r.topRight())),
                    std::max(distance(c, r.bottomLeft()), distance(c, r.bottomRight())));
}

// The smallest distance from `c` to a point of `r` (0 inside).
inline double nearestPoint(const QPointF& c, const QRectF& r)
{
    const double dx = std::max({r.left() - c.x(), 0.0, c.x() - r.right()});
    const double dy = std::max({r.top() - c.y(), 0.0, c.y() - r.bottom()});
    return std::hypot(dx, dy);
}

// An angle brought into [0, 2 pi).
inline double wrapped(double angle)
{
    double a = std::fmod(angle, 2.0 * Pi);
    if (a < 0.0)
        a += 2.0 * Pi;
    return a;
}

// The distance between two angles round the circle.
inline double angleGap(double a, double b)
{
    const double d = wrapped(a - b);
    return std::min(d, 2.0 * Pi - d);
}

} // namespace kindtest
