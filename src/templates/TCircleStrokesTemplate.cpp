/*
 * Builds the curves of concentric circles for a form and stores the two centre coordinates on top
 * of what the linear kind stores. createStrokes turns the render context into a rectangle and a
 * scaled interval, and _create_strokes walks the radii outwards and adds the finished curves to
 * source_curves. Loading, saving and property access go to the linear base first or fall back to
 * it, so cx and cy are an addition to its parameters. The random displacement comes from
 * std::rand, so two runs with dispersion differ unless the generator is in the same state.
 */
#include "templates/TCircleStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "model/ObjStreamReader.h"
#include "rendering/RenderStrokesData.h"
#include "templates/ParametricKinds.h"

#include <QDomElement>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace parametrickinds;

namespace {

// The angle is named here only so that getPropertiesList can take it out of the inherited list.
enum : unsigned int { PropAngle = 0x11000002u, PropCenterX = 0x11000009u, PropCenterY = 0x1100000au };

// Circles between the centre and the farthest corner. An A0 sheet may then
// still have circles a seventh of a millimetre apart; a finer interval (a
// group multiplier of 0 or near it) would only exhaust memory.
const double MaxCircles = 5000.0;
// Two-degree steps round the circle: 181 nodes, the last on the first.
const int CircleSteps = 180;

} // namespace

CircleStrokesTemplateData::CircleStrokesTemplateData()
{
    setCaption(QStringLiteral("Circle"));
}

CircleStrokesTemplateData::~CircleStrokesTemplateData() = default;

unsigned int CircleStrokesTemplateData::objectType() const
{
    return 0x1001103u;
}

GraphicsData* CircleStrokesTemplateData::createData() const
{
    return new CircleStrokesTemplateData;
}

void CircleStrokesTemplateData::writeData(QDomElement& element, QDomDocument& doc,
                                          StorageData* storage) const
{
    LinearStrokesTemplateData::writeData(element, doc, storage);
    element.setAttribute(QStringLiteral("cx"), cx);
    element.setAttribute(QStringLiteral("cy"), cy);
}

bool CircleStrokesTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    if (!LinearStrokesTemplateData::readData(element, storage))
        return false;
    // A missing or unreadable coordinate becomes 0, which puts the centre in the middle of the
    // form.
    cx = element.attribute(QStringLiteral("cx"), QStringLiteral("0")).toDouble();
    cy = element.attribute(QStringLiteral("cy"), QStringLiteral("0")).toDouble();
    return true;
}

double CircleStrokesTemplateData::getPropertyDouble(unsigned int id, double def)
{
    switch (id) {
    case PropCenterX: return cx;
    case PropCenterY: return cy;
    default: return LinearStrokesTemplateData::getPropertyDouble(id, def);
    }
}

void CircleStrokesTemplateData::setPropertyDouble(unsigned int id, double value)
{
    double* field = nullptr;
    switch (id) {
    case PropCenterX: field = &cx; break;
    case PropCenterY: field = &cy; break;
    default:
        LinearStrokesTemplateData::setPropertyDouble(id, value);
        return;
    }
    // Both coordinates end in this one call; an id of the base class has already returned above.
    setSourceParameter(*field, value);
}

bool CircleStrokesTemplateData::readFromStream(ObjStreamReader* reader)
{
    if (!LinearStrokesTemplateData::readFromStream(reader))
        return false;
    // The centre follows directly after the linear fields, so the base must have consumed its part
    // to the last value. A failed cx stops the read before cy.
    return reader->readExtended(cx) && reader->readExtended(cy);
}

QList<unsigned int> CircleStrokesTemplateData::getPropertiesList() const
{
    QList<unsigned int> list = LinearStrokesTemplateData::getPropertiesList();
    // A clone with a source does not offer its centre. The base has already left out the angle in
    // that case, so the list can go back as it is.
    if (is_clone_strokes && !sourceTemplate.isNull())
        return list;
    list << PropCenterX << PropCenterY;
    list.removeAll(PropAngle);
    return list;
}

qint64 CircleStrokesTemplateData::propertiesCode() const
{
    // The weights give a small change in one parameter a different size from the same change in
    // another: an interval of 2.83 enters as 28300000, a cx of 2.83 as 28300.
    return parametersCode(objectType(), {angle * 1e8, interval * 1e7, vert_disp * 1e6, dispersion * 1e5,
                                         cx * 1e4, cy * 100.0});
}

void CircleStrokesTemplateData::createStrokes(RenderStrokesData* ctx)
{
    const QRectF r = ctx ? formCornersRect(ctx->formCalculator) : QRectF();
    // Without a context the rectangle is empty and the interval is used unscaled. The rotation
    // multiplier of the context plays no part here.
    _create_strokes(r, interval * (ctx ? ctx->intervalMul : 1.0));
}

void CircleStrokesTemplateData::_create_strokes(const QRectF& r, double a)
{
    needColors = true;
    sourceRect = r;
    extent = std::max(r.width(), r.height());

    const QPointF c = centreOf(r, cx, cy);
    const double outer = farthestCorner(c, r);
    const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor pen{QRgb(color_argb)};
    QList<TGraphicsBase> made;

    // The radii advance by the interval: none, or one that is no number,
    // would never reach the corner.
    double spacing = a > 0.0 && std::isfinite(a) ? a : 0.1;
    if (allFinite({c.x(), c.y(), outer, vert_disp, dispersion})) {
        // At most about MaxCircles radii fit between centre and corner: with a corner 1000 away,
        // an interval of 0.1 is raised to 0.2.
        spacing = std::max(spacing, outer / MaxCircles);
        const double h = spacing / 2.0;
        // The first circle lies half an interval out, and vert_disp moves it by that percentage of
        // the interval: with a spacing of 10, 0 gives radius 5 and 100 gives 15.
        double radius = h + h * vert_disp / 50.0;
        // A negative radius draws the circle of its size; those that cannot
        // reach the form even when jittered are passed over, so that a shift
        // of millions of intervals from a file costs nothing.
        const double beyond = outer + 1.5 * std::abs(dispersion) + 1.0;
        // The jump is a whole number of intervals, which keeps the radii on the same grid. With
        // spacing 2, beyond 100 and radius -1001 it adds 900 and goes on from -101.
        if (std::isfinite(radius) && radius < -beyond)
            radius += spacing * std::floor((-beyond - radius) / spacing);
        int count = 0;
        const int maxCount = int(3.0 * MaxCircles) + 2;
        while (radius < outer && count++ < maxCount) {
            const int u = std::rand();
            const int v = std::rand();
            // The random factor runs from -0.999 to 1. It is drawn once per circle, so the circle
            // moves as a whole and keeps its shape.
            const double jx = dispersion * (1000 - u % 2000) / 1000.0;
            const double jy = dispersion * (1000 - v % 2000) / 1000.0;
            QVector<vNode> nodes;
            nodes.reserve(CircleSteps + 1);
            for (int i = -CircleSteps / 2; i <= CircleSteps / 2; ++i) {
                // The angle runs from 180 to 540 degrees, one full turn.
                const double theta = (i + 180) * 2.0 * Pi / 180.0;
                nodes.append(vNode(c.x() + radius * std::sin(theta) + jx,
                                   c.y() + radius * std::cos(theta) + jy, vNode::SplineNode));
            }
            const vCurve circle(nodes, false, pen);
            // A circle wholly inside stays one closed curve. Closing it makes the last node, which
            // repeats the first, superfluous, so that node goes before the curve is recalculated.
            if (inner.contains(circle->boundingRect())) {
                circle->setClosed(true);
                circle->nodesRef().removeLast();
                circle->updateCurve();
                circle->doChanged_s();
                made.append(circle);
            } else {
                QList<TGraphicsBase> pieces;
                circle->cutByRect(inner, pieces);
                appendColoured(pieces, pen, made);
            }
            radius += spacing;
        }
    }

    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    // The curves are added to what the group already holds; nothing here empties it.
    source_curves->append(made);
    _adjust_source_size();
}

TCircleStrokesTemplate::TCircleStrokesTemplate() : TLinearStrokesTemplate(new CircleStrokesTemplateData) {}
