/*
 * Lays parallel lines over a form and keeps the parameters that describe them: angle, interval,
 * shift and dispersion. createStrokes measures the form, takes over the source's values for a
 * clone and applies the multipliers of the context; _create_strokes then makes the lines around
 * the origin, turns them, jitters them and cuts them to the rectangle. The interval is held in
 * document units, but is given and taken in millimetres as a property. Derived kinds reuse the
 * loading, saving and property code, so the order of the stream fields matters to them too.
 */
#include "templates/TLinearStrokesTemplate.h"

#include "geometry/LengthUnits.h"
#include "geometry/GeometryUtils.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vSegment.h"
#include "model/ObjStreamReader.h"
#include "model/PartPasses.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"

#include <QColor>
#include <QDomElement>

#include <algorithm>
#include <cmath>

namespace {

enum : unsigned int {
    PropInterval = 0x11000001u,
    PropAngle = 0x11000002u,
    PropVertDisp = 0x11000003u,
    PropDispersion = 0x11000004u
};

// Converts the interval between its property value in millimetres and the stored document units.
const double PointsPerMm = LengthUnits::ParameterPointsPerMillimetre;
// Lines on each side of the middle one. Far beyond any drawing: a spacing
// finer than this allows comes from a broken file or multiplier and would
// only exhaust memory.
const double MaxHalfLines = 50000.0;

// Length of a form edge as its evaluator holds it, without the extension
// piece at each end.
double edgeLength(const vCurveCalculator& edge)
{
    const QVector<vSegment>& pieces = edge.segments();
    double length = 0.0;
    // Skips the first and last piece. Of five pieces the middle three count; with fewer than three
    // the length is 0.
    for (int i = 1; i + 1 < pieces.size(); ++i)
        length += tenChordLength(pieces.at(i));
    return length;
}

} // namespace

LinearStrokesTemplateData::LinearStrokesTemplateData()
{
    enabledSteps = 63;
    color_argb = 0;
}

LinearStrokesTemplateData::~LinearStrokesTemplateData() = default;

unsigned int LinearStrokesTemplateData::objectType() const
{
    return 0x1001101u;
}

GraphicsData* LinearStrokesTemplateData::createData() const
{
    return new LinearStrokesTemplateData;
}

void LinearStrokesTemplateData::writeData(QDomElement& element, QDomDocument& doc,
                                          StorageData* storage) const
{
    StrokesTemplateData::writeData(element, doc, storage);
    const QString pattern = QStringLiteral("%1");
    element.setAttribute(QStringLiteral("angle"), fmtValue(angle, 4, pattern));
    element.setAttribute(QStringLiteral("interval"), fmtValue(interval, 4, pattern));
    element.setAttribute(QStringLiteral("vert_disp"), fmtValue(vert_disp, 4, pattern));
    element.setAttribute(QStringLiteral("dispersion"), fmtValue(dispersion, 4, pattern));
}

bool LinearStrokesTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    if (!StrokesTemplateData::readData(element, storage))
        return false;
    angle = element.attribute(QStringLiteral("angle"), QStringLiteral("0")).toDouble();
    // A missing interval falls back to 2.83, but text that is no number gives 0, which
    // validateParams replaces.
    interval = element.attribute(QStringLiteral("interval"), QStringLiteral("2.83")).toDouble();
    vert_disp = element.attribute(QStringLiteral("vert_disp"), QStringLiteral("0")).toDouble();
    dispersion = element.attribute(QStringLiteral("dispersion"), QStringLiteral("0")).toDouble();
    return true;
}

bool LinearStrokesTemplateData::readFromStream(ObjStreamReader* reader)
{
    if (!StrokesTemplateData::readFromStream(reader))
        return false;
    if (!reader->readExtended(angle) || !reader->readExtended(interval))
        return false;
    // The three flags and six integers are not kept, but must be read to bring the stream to
    // vert_disp.
    bool flag = false;
    for (int i = 0; i < 3; ++i) {
        if (!reader->readBool(flag))
            return false;
    }
    qint32 number = 0;
    for (int i = 0; i < 6; ++i) {
        if (!reader->readInt(number))
            return false;
    }
    // One more value closes the record. It is read and dropped because a derived kind, such as the
    // circles with their centre, reads on from this position.
    double dropped = 0.0;
    return reader->readExtended(vert_disp) && reader->readExtended(dispersion)
        && reader->readExtended(dropped);
}

double LinearStrokesTemplateData::getPropertyDouble(unsigned int id, double def)
{
    switch (id) {
    case PropInterval: return interval / PointsPerMm;
    case PropAngle: return angle;
    case PropVertDisp: return vert_disp;
    case PropDispersion: return dispersion;
    default: return StrokesTemplateData::getPropertyDouble(id, def);
    }
}

void LinearStrokesTemplateData::setPropertyDouble(unsigned int id, double value)
{
    double* field = nullptr;
    double stored = value;
    switch (id) {
    case PropInterval:
        // Written as a negation so that NaN is refused along with zero and negative values; the
        // old interval then stays.
        if (!(value > 0.0))
            return;
        field = &interval;
        stored = value * PointsPerMm;
        break;
    case PropAngle: field = &angle; break;
    case PropVertDisp: field = &vert_disp; break;
    case PropDispersion: field = &dispersion; break;
    default:
        StrokesTemplateData::setPropertyDouble(id, value);
        return;
    }
    // The interval arrives here already converted to document units, the other parameters as they
    // were given.
    setSourceParameter(*field, stored);
}

QList<unsigned int> LinearStrokesTemplateData::getPropertiesList() const
{
    QList<unsigned int> list = StrokesTemplateData::getPropertiesList();
    // A clone draws with its source's angle and interval.
    if (!is_clone_strokes || sourceTemplate.isNull())
        list << PropAngle << PropInterval << PropDispersion;
    list << PropVertDisp;
    return list;
}

qint64 LinearStrokesTemplateData::propertiesCode() const
{
    // The product wraps in 32 bits, which is well defined for unsigned numbers, and gives every
    // overriding objectType its own starting value to which the parameters are added. An angle of
    // 45 adds 45000000, an interval of 2.83 adds 28300.
    const double type = double(quint32(objectType() * 100000000u));
    const double code =
        std::trunc(type + angle * 1000000.0 + interval * 10000.0 + vert_disp * 1000.0 + dispersion * 100.0);
    // Parameters read as NaN or beyond any drawing have no code of their own.
    if (!(std::abs(code) < 9.0e18))
        return qint64(type);
    // The check above keeps the value below the qint64 limit of about 9.22e18; converting a larger
    // double or NaN would be undefined.
    return qint64(code);
}

void LinearStrokesTemplateData::assignCloneData()
{
    // The cast gives null for a missing source and for one of another kind; the clone then draws
    // with its own values.
    const auto* source = dynamic_cast<const LinearStrokesTemplateData*>(sourceTemplate.data());
    if (!source || source == this)
        return;
    // Only these two are taken over. The shift stays the clone's own, which is why
    // getPropertiesList still offers it.
    angle = source->angle;
    interval = source->interval;
}

void LinearStrokesTemplateData::validateParams()
{
    // NaN fails the comparison too, so it is replaced by one millimetre just like zero or a
    // negative interval.
    if (!(interval > 0.0))
        interval = PointsPerMm;
}

void LinearStrokesTemplateData::createStrokes(RenderStrokesData* ctx)
{
    QRectF area;
    if (ctx && ctx->formCalculator) {
        const FormCalculator* form = ctx->formCalculator;
        // Opposite edges of a form may differ in length, so each side is their mean: rows of 100
        // and 110 give a width of 105. The rectangle starts at the origin, which _create_strokes
        // relies on for its reach.
        area = QRectF(0.0, 0.0, (edgeLength(form->rowCalc0()) + edgeLength(form->rowCalc1())) / 2.0,
                      (edgeLength(form->colCalc0()) + edgeLength(form->colCalc1())) / 2.0);
    }
    // Has to come before the interval and angle are read for the call below.
    if (is_clone_strokes)
        assignCloneData();
    const double intervalMul = ctx ? ctx->intervalMul : 1.0;
    const double rotationMul = ctx ? ctx->rotationMul : 0.0;
    _create_strokes(area, interval * intervalMul, angle + rotationMul);
}

void LinearStrokesTemplateData::_create_strokes(const QRectF& r, double a, double b)
{
    needSources = false;
    needContinuity = true;
    needColors = true;
    sourceRect = r;
    const double extentOfArea = std::max(r.width(), r.height());
    extent = extentOfArea;

    QList<TGraphicsBase> lines;
    // A form without a finite size gets no lines, but still a group and an adjusted size.
    if (std::isfinite(extentOfArea)) {
        double spacing = a > 0.0 && std::isfinite(a) ? a : 0.1;
        // Limits n to MaxHalfLines: for an extent of 1000 the spacing is at least 0.04.
        spacing = std::max(spacing, 2.0 * extentOfArea / MaxHalfLines);
        const double shift = spacing * vert_disp / 100.0;
        const int n = int(2.0 * extentOfArea / spacing);
        // With a shift the line at the far end is left out. An extent of 100 and a spacing of 10
        // give n = 20, so 41 lines unshifted and 40 shifted.
        const int last = shift != 0.0 ? n - 1 : n;
        // The lines turn about the origin, a corner of the form. The opposite corner is at most
        // 1.42 extents away, so twice the extent covers the form at any angle.
        const double reach = 2.0 * extentOfArea;
        const QColor pen{QRgb(color_argb)};
        lines.reserve(n + last + 1);
        for (int k = -n; k <= last; ++k) {
            const double y = spacing * k + shift;
            lines.append(vCurve(QPointF(-reach, y), QPointF(reach, y), pen));
        }
    }

    // The loop below reads the curves through the list and not through the group, so the turn
    // depends on both holding the same curves.
    TGraphicsGroup turned(lines);
    checkPart(turned.data());
    updatePart(turned.data());
    resetPart(turned.data());
    turned->applyTransform(QTransform().rotate(-b));

    QList<TGraphicsBase> pieces;
    for (const TGraphicsBase& line : qAsConst(lines)) {
        const vCurve curve(line);
        // The jitter comes before the cut, so that the cut works on the displaced line.
        curve->addDispersion(dispersion);
        curve->cutByRect(r, pieces);
    }
    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    source_curves->append(pieces);
    _adjust_source_size();
}

TLinearStrokesTemplate::TLinearStrokesTemplate() : TStrokesTemplate(new LinearStrokesTemplateData) {}
