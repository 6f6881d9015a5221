#include "templates/TSigmoidStrokesTemplate.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vCurve.h"
#include "geometry/vMinSqr.h"
#include "model/ObjStreamReader.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "templates/ParametricKinds.h"

#include <QDomElement>
#include <QTransform>

#include <algorithm>
#include <cmath>

using namespace parametrickinds;

namespace {

enum : unsigned int {
    PropAmplitudeStart = 0x11000005u,
    PropAmplitudeEnd = 0x11000006u,
    PropPeriod = 0x11000007u,
    PropPhase = 0x11000008u
};

const int SamplesPerPeriod = 100;
// Lines on each side of the middle one, as many as the linear kind allows.
const double MaxHalfLines = 50000.0;
// Samples closer than a tenth of a point are thinned out by the fitter, so a
// wave length of a thousandth of the form is already finer than any drawing;
// a larger period from a file would only ask for billions of samples.
const double MaxPeriod = 1000.0;
// Lines reaching this far (a third of the way to the moon, in points) from
// the middle of the form are no drawing; their samples would only overflow
// the fitter's sums.
const double MaxReach = 1.0e12;
// Samples of all lines together: every line is sampled and fitted in turn, so
// this bounds the time a build can take. An A4 wave a seventh of a millimetre
// apart stays below.
const double MaxSamples = 4.0e6;

} // namespace

SigmoidStrokesTemplateData::SigmoidStrokesTemplateData()
{
    amplitude_start = vEnvironment::getPropertyDouble(PropAmplitudeStart, 30.0);
    amplitude_end = vEnvironment::getPropertyDouble(PropAmplitudeEnd, 30.0);
    period = vEnvironment::getPropertyDouble(PropPeriod, 3.0);
    phase = vEnvironment::getPropertyDouble(PropPhase, 0.0);
    setCaption(QStringLiteral("Wave"));
}

SigmoidStrokesTemplateData::~SigmoidStrokesTemplateData() = default;

unsigned int SigmoidStrokesTemplateData::objectType() const
{
    return 0x1001102u;
}

GraphicsData* SigmoidStrokesTemplateData::createData() const
{
    return new SigmoidStrokesTemplateData;
}

void SigmoidStrokesTemplateData::writeData(QDomElement& element, QDomDocument& doc,
                                           StorageData* storage) const
{
    LinearStrokesTemplateData::writeData(element, doc, storage);
    const QString pattern = QStringLiteral("%1");
    element.setAttribute(QStringLiteral("amplitude_start"), fmtValue(amplitude_start, 2, pattern));
    element.setAttribute(QStringLiteral("amplitude_end"), fmtValue(amplitude_end, 2, pattern));
    element.setAttribute(QStringLiteral("period"), fmtValue(period, 2, pattern));
    element.setAttribute(QStringLiteral("phase"), fmtValue(phase, 2, pattern));
}

bool SigmoidStrokesTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    if (!LinearStrokesTemplateData::readData(element, storage))
        return false;
    amplitude_start = element.attribute(QStringLiteral("amplitude_start"), QStringLiteral("10")).toDouble();
    amplitude_end = element.attribute(QStringLiteral("amplitude_end"), QStringLiteral("0")).toDouble();
    period = element.attribute(QStringLiteral("period"), QStringLiteral("1")).toDouble();
    phase = element.attribute(QStringLiteral("phase"), QStringLiteral("0")).toDouble();
    return true;
}

double SigmoidStrokesTemplateData::getPropertyDouble(unsigned int id, double def)
{
    switch (id) {
    case PropAmplitudeStart: return amplitude_start;
    case PropAmplitudeEnd: return amplitude_end;
    case PropPeriod: return period;
    case PropPhase: return phase;
    default: return LinearStrokesTemplateData::getPropertyDouble(id, def);
    }
}

void SigmoidStrokesTemplateData::setPropertyDouble(unsigned int id, double value)
{
    double* field = nullptr;
    switch (id) {
    case PropAmplitudeStart: field = &amplitude_start; break;
    case PropAmplitudeEnd: field = &amplitude_end; break;
    case PropPeriod: field = &period; break;
    case PropPhase: field = &phase; break;
    default:
        LinearStrokesTemplateData::setPropertyDouble(id, value);
        return;
    }
    setSourceParameter(*field, value);
}

bool SigmoidStrokesTemplateData::readFromStream(ObjStreamReader* reader)
{
    if (!LinearStrokesTemplateData::readFromStream(reader))
        return false;
    if (!reader->readExtended(amplitude_start) || !reader->readExtended(amplitude_end)
        || !reader->readExtended(period) || !reader->readExtended(phase))
        return false;
    bool dropped = false;
    for (int i = 0; i < 4; ++i) {
        if (!reader->readBool(dropped))
            return false;
    }
    return true;
}

QList<unsigned int> SigmoidStrokesTemplateData::getPropertiesList() const
{
    QList<unsigned int> list = LinearStrokesTemplateData::getPropertiesList();
    if (is_clone_strokes && !sourceTemplate.isNull())
        return list;
    list << PropAmplitudeStart << PropAmplitudeEnd << PropPeriod << PropPhase;
    return list;
}

qint64 SigmoidStrokesTemplateData::propertiesCode() const
{
    return parametersCode(objectType(), {angle * 1e8, interval * 1e7, vert_disp * 1e6, dispersion * 1e5,
                                         amplitude_start * 1e4, amplitude_end * 1e3, period * 100.0,
                                         phase * 10.0});
}

void SigmoidStrokesTemplateData::createStrokes(RenderStrokesData* ctx)
{
    const QRectF r = ctx ? formCornersRect(ctx->formCalculator) : QRectF();
    const double intervalMul = ctx ? ctx->intervalMul : 1.0;
    const double rotationMul = ctx ? ctx->rotationMul : 0.0;
    _create_strokes(r, interval * intervalMul, angle + rotationMul);
}

void SigmoidStrokesTemplateData::_create_strokes(const QRectF& r, double a, double b)
{
    needColors = true;
    sourceRect = r;
    extent = std::max(r.width(), r.height());
    // NaN included: a period that is no positive number has no wave length.
    if (!(period > 0.0))
        period = 0.01;
    const double p = std::min(period, MaxPeriod);
    const double side = std::max(r.width(), r.height() + amplitude_start + amplitude_end);
    const double waveLength = side / p;
    // A spacing that is no number is taken as none, as the linear kind does.
    const double spacing0 = a == 0.0 || !std::isfinite(a) ? 0.1 : a;
    const double turn = b == 0.0 ? 0.1 : b;

    QList<TGraphicsBase> made;
    // A negative spacing runs its lines from the last to the first: there are none.
    if (side > 0.0 && side < MaxReach && spacing0 > 0.0
        && allFinite({waveLength, turn, vert_disp, dispersion, phase, amplitude_start, amplitude_end})) {
        // Periods enough for each line to run from -2S to at least S.
        double reach = p;
        while (reach * waveLength - 2.0 * side < side)
            reach += 1.0;
        const int periods = int(std::ceil(reach));
        const double halfLines =
            std::max(1.0, std::min(MaxHalfLines, std::floor(MaxSamples / (2.0 * SamplesPerPeriod * periods))));
        const double spacing = std::max(spacing0, side / halfLines);

        const int first = int(-side / spacing);
        const int lastLine = int(side / spacing);
        int last = lastLine - (vert_disp > 0.0 ? 1 : 0);
        const int span = lastLine - first;
        const QTransform place =
            QTransform().rotate(-turn) * QTransform::fromTranslate(r.center().x(), r.center().y());
        const QColor pen{QRgb(color_argb)};
        const double shift = spacing * vert_disp / 100.0;
        const double start = phase * Pi / 180.0;
        if (!std::isfinite(shift))
            last = first - 1;

        quint32 seed = 0;
        QVector<QPointF> points;
        points.reserve(periods * SamplesPerPeriod);
        int k = 0;
        for (int i = first; i <= last; ++i, ++k) {
            const double y0 = i * spacing + shift;
            // A lone line (a form smaller than one spacing) is the first line.
            const double amp = span == 0 ? amplitude_start
                                         : amplitude_start * (1.0 - double(k) / span)
                                               + k * amplitude_end / span;
            if (!(std::abs(y0) + std::abs(amp) + std::abs(dispersion) < MaxReach)) {
                // The lines after it keep their own dispersion.
                for (int q = 0; q < periods; ++q)
                    seed = seed * 273419u + 7331341u;
                continue;
            }
            points.clear();
            double x0 = -2.0 * side;
            for (int q = 0; q < periods; ++q) {
                seed = seed * 273419u + 7331341u;
                const double jitter = dispersion * double(qint32(seed) % 100000) / 100000.0;
                for (int j = 1; j <= SamplesPerPeriod; ++j) {
                    points.append(QPointF(x0 + jitter + waveLength * j / SamplesPerPeriod,
                                          y0 + jitter + amp * std::sin(start + j * Pi / 50.0)));
                }
                x0 += waveLength;
            }
            vMinSqr fit(points, false);
            const vCurve line = fit.simplify(0.02, 0);
            line->applyTransform(place);
            QList<TGraphicsBase> pieces;
            line->cutByRect(r, pieces);
            appendColoured(pieces, pen, made);
        }
    }

    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    source_curves->append(made);
    _adjust_source_size();
}

TSigmoidStrokesTemplate::TSigmoidStrokesTemplate() : TLinearStrokesTemplate(new SigmoidStrokesTemplateData) {}
