/*
 * Builds strokes that radiate from a centre, either as an evenly divided fan or as rings that
 * double their number of rays, and stores, loads and exposes the settings behind them.
 * createStrokes turns the render context into a rectangle and a spacing, and _create_strokes makes
 * the rays, cuts them by that rectangle and puts the pieces into a fresh source_curves. Settings
 * the linear kind already has are read, written and listed by it first, and the fields here
 * follow.
 */
#include "templates/TRadialStrokesTemplate.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vCurve.h"
#include "model/ObjStreamReader.h"
#include "rendering/RenderStrokesData.h"
#include "templates/ParametricKinds.h"

#include <QDomElement>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace parametrickinds;

namespace {

// PropAngle is here so that getPropertiesList can take it off the inherited list; the other ids
// select the fields in the getters and setters below.
enum : unsigned int {
    PropAngle = 0x11000002u,
    PropCenterX = 0x11000009u,
    PropCenterY = 0x1100000au,
    PropRadius = 0x1100000bu,
    PropAuto = 0x1100000cu,
    PropAutoRnd = 0x1100000du
};

// Rays of the fan, as many as the linear kind draws lines; a finer interval
// (a group multiplier of 0 or near it) would only exhaust memory.
const double MaxFanRays = 100000.0;
// The largest ring, which also bounds the rays of all rings together.
const int MaxRingRays = 65536;
// Just short of a full turn, so that the last ray never lies on the first.
const double FullTurn = 6.282185307179586;

} // namespace

RadialStrokesTemplateData::RadialStrokesTemplateData()
{
    setCaption(QStringLiteral("Radial"));
}

RadialStrokesTemplateData::~RadialStrokesTemplateData() = default;

unsigned int RadialStrokesTemplateData::objectType() const
{
    return 0x1001104u;
}

GraphicsData* RadialStrokesTemplateData::createData() const
{
    return new RadialStrokesTemplateData;
}

void RadialStrokesTemplateData::writeData(QDomElement& element, QDomDocument& doc,
                                          StorageData* storage) const
{
    LinearStrokesTemplateData::writeData(element, doc, storage);
    const QString pattern = QStringLiteral("%1");
    element.setAttribute(QStringLiteral("cx"), fmtValue(cx, 4, pattern));
    element.setAttribute(QStringLiteral("cy"), fmtValue(cy, 4, pattern));
    element.setAttribute(QStringLiteral("r0"), fmtValue(r0, 4, pattern));
    element.setAttribute(QStringLiteral("auto"), is_auto ? 1 : 0);
    element.setAttribute(QStringLiteral("auto_rnd"), auto_rnd ? 1 : 0);
}

bool RadialStrokesTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    if (!LinearStrokesTemplateData::readData(element, storage))
        return false;
    // A missing attribute reads as 0 or false, replacing whatever value the field had before.
    cx = element.attribute(QStringLiteral("cx")).toDouble();
    cy = element.attribute(QStringLiteral("cy")).toDouble();
    r0 = element.attribute(QStringLiteral("r0")).toDouble();
    is_auto = element.attribute(QStringLiteral("auto")).toInt() != 0;
    auto_rnd = element.attribute(QStringLiteral("auto_rnd")).toInt() != 0;
    return true;
}

bool RadialStrokesTemplateData::getPropertyBool(unsigned int id, bool def)
{
    switch (id) {
    case PropAuto: return is_auto;
    case PropAutoRnd: return auto_rnd;
    default: return StrokesTemplateData::getPropertyBool(id, def);
    }
}

void RadialStrokesTemplateData::setPropertyBool(unsigned int id, bool value)
{
    bool* field = nullptr;
    switch (id) {
    case PropAuto: field = &is_auto; break;
    case PropAutoRnd: field = &auto_rnd; break;
    default:
        StrokesTemplateData::setPropertyBool(id, value);
        return;
    }
    // An unknown id has already returned through the default case, so the pointer is set here.
    setSourceParameter(*field, value);
}

double RadialStrokesTemplateData::getPropertyDouble(unsigned int id, double def)
{
    switch (id) {
    case PropCenterX: return cx;
    case PropCenterY: return cy;
    case PropRadius: return r0;
    default: return LinearStrokesTemplateData::getPropertyDouble(id, def);
    }
}

void RadialStrokesTemplateData::setPropertyDouble(unsigned int id, double value)
{
    double* field = nullptr;
    switch (id) {
    case PropCenterX: field = &cx; break;
    case PropCenterY: field = &cy; break;
    case PropRadius: field = &r0; break;
    default:
        LinearStrokesTemplateData::setPropertyDouble(id, value);
        return;
    }
    setSourceParameter(*field, value);
}

bool RadialStrokesTemplateData::readFromStream(ObjStreamReader* reader)
{
    if (!LinearStrokesTemplateData::readFromStream(reader))
        return false;
    // The third flag has no field here, but it must still be read to leave the stream just after
    // this object. The order of the reads is the stream layout, and the first failure stops the
    // rest.
    bool dropped = false;
    return reader->readExtended(cx) && reader->readExtended(cy) && reader->readExtended(r0)
        && reader->readBool(is_auto) && reader->readBool(auto_rnd) && reader->readBool(dropped);
}

QList<unsigned int> RadialStrokesTemplateData::getPropertiesList() const
{
    // While the strokes are cloned from another template, nothing is offered for editing, not even
    // the inherited properties.
    if (is_clone_strokes && !sourceTemplate.isNull())
        return {};
    QList<unsigned int> list;
    list << PropCenterX << PropCenterY << LinearStrokesTemplateData::getPropertiesList();
    list.removeAll(PropAngle);
    list << PropRadius << PropAuto << PropAutoRnd;
    return list;
}

qint64 RadialStrokesTemplateData::propertiesCode() const
{
    return parametersCode(objectType(), {angle * 1e8, interval * 1e7, vert_disp * 1e6, dispersion * 1e5,
                                         cx * 1e4, cy * 100.0, is_auto ? 10.0 : 0.0,
                                         auto_rnd ? 1.0 : 0.0});
}

void RadialStrokesTemplateData::createStrokes(RenderStrokesData* ctx)
{
    const QRectF r = ctx ? formCornersRect(ctx->formCalculator) : QRectF();
    _create_strokes(r, interval * (ctx ? ctx->intervalMul : 1.0));
}

// The spacing `a` is measured along a circle: in the fan at the outer radius, in a ring at the
// radius where its rays begin.
void RadialStrokesTemplateData::_create_strokes(const QRectF& r, double a)
{
    source_curves = TGraphicsGroup();
    needColors = true;
    sourceRect = r;
    extent = std::max(r.width(), r.height());

    const QPointF c = centreOf(r, cx, cy);
    const double outer = farthestCorner(c, r);
    const QColor pen{QRgb(color_argb)};
    QList<TGraphicsBase> made;
    // The rings grow and the fan is divided by the interval: none, or one
    // that is no number, would give endless rings or no fan.
    double spacing = a > 0.0 && std::isfinite(a) ? a : 0.1;

    if (!allFinite({c.x(), c.y(), outer, r0, vert_disp, dispersion})) {
        // Nothing can be placed.
    } else if (is_auto) {
        QSet<int> drawn;
        QList<TGraphicsBase> rays;
        int n = 4;
        int lastRing = n;
        double inner = 0.0;
        do {
            // At radius n * spacing / 2Pi, n rays lie exactly one spacing apart; r0 pushes the
            // ring further out. With spacing 10, r0 0 and outer 60, the rings of 4, 8, 16 and 32
            // start at about 6.4, 12.7, 25.5 and 50.9, and the loop ends because 1.5 * 50.9
            // exceeds 60.
            inner = r0 + n * spacing / (2.0 * Pi);
            if (!std::isfinite(inner))
                break;
            for (int w = 0; w < n; ++w) {
                const double g = (w + 1) * 2.0 * Pi / n;
                // Doubling n repeats the angles of the ring before, whose rays already run to the
                // outer radius, so a ring adds just the rays in between: 4, then 4, 8 and 16 more.
                // The key is the angle in steps of 0.0001 radian.
                const int key = int(g * 10000.0);
                if (drawn.contains(key))
                    continue;
                drawn.insert(key);
                const double from = auto_rnd ? inner * (1.0 + 0.25 * std::sin(inner + w)) : inner;
                const QPointF direction(std::cos(g), std::sin(g));
                rays.append(vCurve(c + from * direction, c + outer * direction, pen));
            }
            lastRing = n;
            n *= 2;
        } while (1.5 * inner < outer && n <= MaxRingRays);

        if (!rays.isEmpty()) {
            TGraphicsGroup fan(rays);
            // The turn is vert_disp percent of two steps of the last ring: 50 with 32 rays gives
            // 2Pi / 32, one step. It is applied to the group while the loop below cuts the list,
            // so it relies on both holding the same rays.
            if (vert_disp > 0.0)
                fan->rotate(c, vert_disp * 8.0 * Pi / (200.0 * lastRing));
            for (const TGraphicsBase& ray : qAsConst(rays)) {
                QList<TGraphicsBase> pieces;
                vCurve(ray)->cutByRect(r, pieces);
                appendColoured(pieces, pen, made);
            }
        }
    } else {
        const double start = r0 * CentreMm;
        spacing = std::max(spacing, 2.0 * Pi * outer / MaxFanRays);
        // Rounding to a whole number of rays makes the gaps equal around the circle: outer 100 and
        // spacing 10 give 62.8, so 63 rays about 9.97 apart. An outer radius of 0 gives a count of
        // 0, and the test below then avoids dividing by it.
        const double count = std::round(2.0 * Pi * outer / spacing);
        if (count >= 1.0) {
            const double step = 2.0 * Pi / count;
            for (int k = 0;; ++k) {
                const double alpha = k * step;
                if (!(std::abs(alpha) < FullTurn))
                    break;
                // The sines here and in theta stand in for random numbers: they depend on k and
                // alpha alone, so a rebuild with the same settings gives the same drawing. The
                // factor 0.9 keeps the inner end between 0.1 and 1.9 times start, so it doesn't
                // cross the centre.
                const double ragged = auto_rnd ? 0.9 * start * std::sin((k + alpha) * 29384.0) : 0.0;
                const double theta =
                    alpha + step * vert_disp / 100.0 + dispersion * std::sin((k + alpha) * 1974.0);
                // Angle 0 points towards negative y, and vert_disp shifts the whole fan by that
                // percentage of a step.
                const QPointF direction(std::sin(theta), -std::cos(theta));
                const vCurve ray(c + (start + ragged) * direction, c + outer * direction, pen);
                QList<TGraphicsBase> pieces;
                ray->cutByRect(r, pieces);
                appendColoured(pieces, pen, made);
            }
        }
    }

    source_curves->append(made);
    _adjust_source_size();
}

bool TRadialStrokesTemplate::isAuto() const
{
    return data()->is_auto;
}

void TRadialStrokesTemplate::setAuto(bool on) const
{
    RadialStrokesTemplateData* d = data();
    // The field is written directly, and the render request is set before the change is announced.
    d->is_auto = on;
    d->setNeedRender(RenderAll);
    d->doChanged_s();
}

TRadialStrokesTemplate::TRadialStrokesTemplate() : TLinearStrokesTemplate(new RadialStrokesTemplateData) {}
