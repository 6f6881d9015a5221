#include "templates/TSpiralStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "rendering/RenderStrokesData.h"
#include "templates/ParametricKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace parametrickinds;

namespace {

enum : unsigned int { PropAngle = 0x11000002u, PropCenterX = 0x11000009u, PropCenterY = 0x1100000au };

// Nodes of the whole spiral. A spiral a millimetre apart over an A4 sheet
// stays below, and the form mapping makes several nodes of each; a finer
// interval (a group multiplier of 0 or near it) would only exhaust memory, so
// the turns are spread to keep within it.
const double MaxSpiralNodes = 1.0e6;

} // namespace

SpiralStrokesTemplateData::SpiralStrokesTemplateData()
{
    setCaption(QStringLiteral("Spiral"));
}

SpiralStrokesTemplateData::~SpiralStrokesTemplateData() = default;

unsigned int SpiralStrokesTemplateData::objectType() const
{
    return 0x1001105u;
}

GraphicsData* SpiralStrokesTemplateData::createData() const
{
    return new SpiralStrokesTemplateData;
}

QList<unsigned int> SpiralStrokesTemplateData::getPropertiesList() const
{
    if (is_clone_strokes && !sourceTemplate.isNull())
        return {};
    QList<unsigned int> list;
    list << PropCenterX << LinearStrokesTemplateData::getPropertiesList() << PropCenterY;
    list.removeAll(PropAngle);
    return list;
}

void SpiralStrokesTemplateData::createStrokes(RenderStrokesData* ctx)
{
    const QRectF r = ctx ? formCornersRect(ctx->formCalculator) : QRectF();
    _create_strokes(r, interval * (ctx ? ctx->intervalMul : 1.0));
}

void SpiralStrokesTemplateData::_create_strokes(const QRectF& r, double a)
{
    needColors = true;
    sourceRect = r;
    extent = std::max(r.width(), r.height());

    const QPointF c = centreOf(r, cx, cy);
    const double outer = farthestCorner(c, r);
    QList<TGraphicsBase> made;

    // The radius grows by the interval per turn: none, or one that is no
    // number, would never reach the corner.
    double spacing = a > 0.0 && std::isfinite(a) ? a : 0.1;
    const int u = std::rand();
    const double wobble = dispersion * (1000 - u % 2000) / 1000.0;
    double phi = vert_disp * Pi / 50.0;
    if (allFinite({c.x(), c.y(), outer * outer, wobble, phi})) {
        // About 20 R^2 / (pi a) nodes: each step is some pi^2 / 20 points of arc.
        spacing = std::max(spacing, 20.0 * outer * outer / (Pi * MaxSpiralNodes));
        const double h = spacing / 2.0;
        const int maxNodes = int(2.0 * MaxSpiralNodes);
        QVector<vNode> nodes;
        double radius = h;
        do {
            const double steps = radius * 0.6366197723675814 / 0.1;
            phi += Pi / steps;
            nodes.append(vNode(c.x() + radius * std::sin(phi) + wobble * std::cos(2.0 * Pi * phi / 13.0),
                               c.y() + radius * std::cos(phi) + wobble * std::sin(2.0 * Pi * phi / 18.0),
                               vNode::SplineNode));
            radius += h / steps;
        } while (radius <= outer && nodes.size() < maxNodes);

        // A form smaller than half an interval holds no turn at all.
        if (nodes.size() >= 2) {
            const QColor pen{QRgb(color_argb)};
            const vCurve spiral(nodes, false, pen);
            QList<TGraphicsBase> pieces;
            spiral->cutByRect(r, pieces);
            appendColoured(pieces, pen, made);
        }
    }

    source_curves = TGraphicsGroup();
    source_curves->append(made);
    _adjust_source_size();
}

TSpiralStrokesTemplate::TSpiralStrokesTemplate() : TCircleStrokesTemplate(new SpiralStrokesTemplateData) {}
