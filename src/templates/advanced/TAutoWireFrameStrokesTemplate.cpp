/*
 * Holds the settings of a template that draws lines over a picture, and moves them between numeric
 * property ids, XML attributes, a binary stream and a single grouping code. The drawing methods
 * read the same fields later, so detailing and vert_disp are bounded as they come in from a
 * property, a file or a stream. Property changes end in a request for new lines, while the readers
 * here just fill the fields. Ids outside this class go to StrokesTemplateData, whose own reading
 * and writing runs first and whose failure ends a read.
 */
#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"

#include "geometry/GeometryUtils.h"
#include "geometry/SaturatingInt.h"
#include "model/ObjStreamReader.h"
#include "templates/advanced/TraceStreamRecord.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// An id belongs to either the int or the double accessors, and that does not follow the field's
// type: detailing, smoothness, clearing_level, variety, complexity and depth are int fields
// reached through the double pair.
enum : unsigned int {
    PropInterval = 0x11000001u,
    PropAngle = 0x11000002u,
    PropMiddle = 0x11000003u,
    PropDispersion = 0x11000004u,
    PropDetailing = 0x1100000eu,
    PropSmoothness = 0x1100000fu,
    PropClearingLevel = 0x11000010u,
    PropParity = 0x1100001bu,
    PropTraceDensity = 0x1100001fu,
    PropDepth = 0x11000039u,
    PropOutlinesType = 0x11000057u,
    PropCurviness = 0x11000062u,
    PropVariety = 0x11000063u,
    PropComplexity = 0x11000064u
};

// Replaces NaN and both infinities, and passes other values through unchanged.
double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

void AutoWireFrameStrokesTemplateData::ContursAccumulator::receivePoint(long long x, long long y, int kind)
{
    if (kind != FollowingPoint && kind != FirstPoint && kind != ClosingPoint)
        return;
    // Half a pixel moves the node from the pixel's corner to its centre: pixel (3, 7) becomes
    // (3.5, 7.5). Nodes go straight into the node list, so greyLevels calls updateCurve once the
    // whole contour has been received.
    _curve->nodesRef().append(vNode(double(static_cast<unsigned long long>(x)) + 0.5,
                                    double(static_cast<unsigned long long>(y)) + 0.5, vNode::SplineNode));
}

AutoWireFrameStrokesTemplateData::AutoWireFrameStrokesTemplateData()
{
    setCaption(QStringLiteral("Outlines"));
    enabledSteps = 31;
}

AutoWireFrameStrokesTemplateData::~AutoWireFrameStrokesTemplateData() = default;

unsigned int AutoWireFrameStrokesTemplateData::objectType() const
{
    return 0x1001107u;
}

GraphicsData* AutoWireFrameStrokesTemplateData::createData() const
{
    return new AutoWireFrameStrokesTemplateData;
}

// The limits keep the loops of the modes moving: greyLevels steps by detailing - 101, which runs
// from -101 to -1, and gaborRidges lowers its threshold by (2 * detailing + 49) / 10, which runs
// from 4.9 to 24.9.
int AutoWireFrameStrokesTemplateData::boundedDetailing(int value)
{
    return std::clamp(value, 0, 100);
}

double AutoWireFrameStrokesTemplateData::boundedDisplacement(double value)
{
    // NaN has to be caught before the clamp, because its comparisons are false and std::clamp
    // would hand it back. An infinity needs no such test and ends at 0 or 100.
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 100.0);
}

// ---------------------------------------------------------------- properties

int AutoWireFrameStrokesTemplateData::getPropertyInt(unsigned int id, int def)
{
    switch (id) {
    case PropParity: return parity;
    case PropTraceDensity: return trace_density;
    case PropOutlinesType: return outline_type;
    default: return StrokesTemplateData::getPropertyInt(id, def);
    }
}

// No range is checked here; the modes cope with odd values where they use them. gaborRidges holds
// trace_density in 0..3, createStrokes takes a parity other than 1 or 2 as both, and an outline
// type outside 0..3 yields no lines.
void AutoWireFrameStrokesTemplateData::setPropertyInt(unsigned int id, int value)
{
    switch (id) {
    case PropParity: setSourceParameter(parity, value); return;
    case PropTraceDensity: setSourceParameter(trace_density, value); return;
    case PropOutlinesType: setSourceParameter(outline_type, value); return;
    default: StrokesTemplateData::setPropertyInt(id, value); return;
    }
}

double AutoWireFrameStrokesTemplateData::getPropertyDouble(unsigned int id, double def)
{
    switch (id) {
    case PropInterval: return interval;
    case PropAngle: return angle;
    case PropMiddle: return vert_disp;
    case PropDispersion: return dispersion;
    case PropDetailing: return detailing;
    case PropSmoothness: return smoothness;
    case PropClearingLevel: return clearing_level;
    // Must stay the inverse of the setter, which subtracts the same 2: a stored depth of 1 is
    // shown as 3.
    case PropDepth: return double(depth) + 2.0;
    case PropCurviness: return curviness;
    case PropVariety: return variety;
    case PropComplexity: return complexity;
    default: return StrokesTemplateData::getPropertyDouble(id, def);
    }
}

void AutoWireFrameStrokesTemplateData::setPropertyDouble(unsigned int id, double value)
{
    // NaN differs from everything, itself included, so it would pass the change tests below and be
    // stored. For this class's ids it is dropped without a render request; for other ids the base
    // class decides.
    if (std::isnan(value)) {
        switch (id) {
        case PropInterval: case PropAngle: case PropMiddle: case PropDispersion: case PropDetailing:
        case PropSmoothness: case PropClearingLevel: case PropDepth: case PropCurviness: case PropVariety:
        case PropComplexity:
            return;
        default: StrokesTemplateData::setPropertyDouble(id, value); return;
        }
    }
    // The switch picks the target field by setting one of these pointers, and the shared code
    // after it compares and stores. Depth and foreign ids return inside the switch, so exactly one
    // pointer is set when that code is reached. A new id must keep to this.
    double* real = nullptr;
    int* whole = nullptr;
    switch (id) {
    case PropInterval: real = &interval; break;
    case PropAngle: real = &angle; break;
    case PropMiddle:
        // The seed density table has one entry per grey: a share outside
        // 0..100 would read past it.
        value = boundedDisplacement(value);
        real = &vert_disp;
        break;
    case PropDispersion: real = &dispersion; break;
    case PropCurviness: real = &curviness; break;
    case PropDetailing:
        // Outside 0..100 the level and threshold steps of the modes would
        // never end their loops.
        value = std::clamp(value, 0.0, 100.0);
        whole = &detailing;
        break;
    case PropSmoothness: whole = &smoothness; break;
    case PropClearingLevel: whole = &clearing_level; break;
    case PropVariety: whole = &variety; break;
    case PropComplexity: whole = &complexity; break;
    case PropDepth: {
        // Compared with what the property shows: a value that truncates to
        // the stored depth still counts as a change and asks for new lines.
        if (value == double(depth) + 2.0)
            return;
        // The fraction is cut off after the offset is removed: 5.7 gives depth 3, which reads back
        // as 5. Values of 2 and below give depth 1, which reads back as 3.
        depth = value > 2.0 ? truncatedInt(value - 2.0) : 1;
        setNeedRender(RenderSources);
        return;
    }
    default: StrokesTemplateData::setPropertyDouble(id, value); return;
    }
    if (real) {
        if (value == *real)
            return;
        *real = value;
    } else {
        // The comparison is made in double, before truncation. Setting 3.7 over a stored 3
        // therefore counts as a change: the field stays 3, yet new lines are requested.
        if (value == double(*whole))
            return;
        *whole = truncatedInt(value);
    }
    // Reached just when the value differed, so setting the same number again costs no new render.
    setNeedRender(RenderSources);
}

QList<unsigned int> AutoWireFrameStrokesTemplateData::getPropertiesList() const
{
    // Inherited ids come first, followed by parameters that the chosen mode reads. An outline type
    // outside 0..3 adds nothing, not even the id of the type itself.
    QList<unsigned int> list = StrokesTemplateData::getPropertiesList();
    switch (outline_type) {
    case 0:
        list << PropOutlinesType << PropDetailing << PropDepth << PropDispersion << PropAngle << PropMiddle
             << PropSmoothness;
        break;
    case 1: list << PropOutlinesType << PropDetailing << PropClearingLevel << PropSmoothness; break;
    case 2:
        list << PropOutlinesType << PropDetailing << PropDepth << PropParity << PropClearingLevel
             << PropTraceDensity << PropSmoothness;
        break;
    case 3:
        list << PropOutlinesType << PropComplexity << PropInterval << PropAngle << PropSmoothness << PropCurviness
             << PropVariety;
        break;
    default: break;
    }
    return list;
}

qint64 AutoWireFrameStrokesTemplateData::propertiesCode() const
{
    // Summed in 64 bits: the type code times a million does not fit in 32,
    // and a wrapped sum would group templates of different settings.
    const double a = double(qint64(objectType()) * 1000000 + qint64(detailing) * 100000 + qint64(complexity) * 6000
                            + qint64(variety) * 5000);
    // Whole settings with large weights are summed as integers first, and the rest is added in
    // double. With the default fields the type gives 16781575000000 and the settings add 9017013
    // (detailing 9000000, smoothness 10000, complexity 6000, interval 500, trace density 300,
    // parity 200, depth 10, clearing level 3). A fraction is lost on return.
    const double sum = a + curviness * 3000.0 + smoothness * 1000.0 + interval * 500.0 + trace_density * 300.0
        + parity * 200.0 + outline_type * 100.0 + depth * 10.0 + clearing_level;
    // An infinite curviness or interval makes the sum infinite or NaN, and converting that to an
    // integer is undefined, so such settings get the code 0.
    if (!std::isfinite(sum))
        return 0;
    return qint64(sum);
}

// ---------------------------------------------------------------------- files

void AutoWireFrameStrokesTemplateData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    StrokesTemplateData::writeData(element, doc, storage);
    const QString pattern = QStringLiteral("%1");
    element.setAttribute(QStringLiteral("base_x0"), fmtValue(base_x0, 4, pattern));
    element.setAttribute(QStringLiteral("base_y0"), fmtValue(base_y0, 4, pattern));
    element.setAttribute(QStringLiteral("base_x1"), fmtValue(base_x1, 4, pattern));
    element.setAttribute(QStringLiteral("base_y1"), fmtValue(base_y1, 4, pattern));
    element.setAttribute(QStringLiteral("detailing"), detailing);
    element.setAttribute(QStringLiteral("smoothness"), smoothness);
    element.setAttribute(QStringLiteral("clearing_level"), clearing_level);
    element.setAttribute(QStringLiteral("outline_type"), outline_type);
    element.setAttribute(QStringLiteral("mask_gen"), mask_gen ? 1 : 0);
    element.setAttribute(QStringLiteral("depth"), depth);
    element.setAttribute(QStringLiteral("dispersion"), fmtValue(dispersion, 4, pattern));
    element.setAttribute(QStringLiteral("angle"), fmtValue(angle, 4, pattern));
    element.setAttribute(QStringLiteral("vert_disp"), fmtValue(vert_disp, 4, pattern));
    element.setAttribute(QStringLiteral("parity"), parity);
    element.setAttribute(QStringLiteral("trace_density"), trace_density);
    // Seventeen significant digits are enough for a double to be read back as exactly the same
    // value.
    element.setAttribute(QStringLiteral("curviness"), QString::number(curviness, 'g', 17));
    element.setAttribute(QStringLiteral("variety"), variety);
    element.setAttribute(QStringLiteral("complexity"), complexity);
    // Kept with the rest, so that a reopened scribble keeps its spacing.
    element.setAttribute(QStringLiteral("interval"), QString::number(interval, 'g', 17));
}

bool AutoWireFrameStrokesTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    // A failure of the base class is the one way this returns false. A missing or unreadable
    // attribute of this class falls back to the default given in its line. Those defaults are
    // separate from the member initialisers: without attributes smoothness becomes 3 and
    // clearing_level 10, while a new object starts with 10 and 3.
    if (!StrokesTemplateData::readData(element, storage))
        return false;
    auto real = [&element](const char* name, double def) {
        bool ok = false;
        const double value = element.attribute(QLatin1String(name)).toDouble(&ok);
        return ok && std::isfinite(value) ? value : def;
    };
    // Text with a fraction, such as "3.5", is not an integer to toInt and gives the default rather
    // than 3.
    auto integer = [&element](const char* name, int def) {
        bool ok = false;
        const int value = element.attribute(QLatin1String(name)).toInt(&ok);
        return ok ? value : def;
    };
    base_x0 = real("base_x0", 0.0);
    base_y0 = real("base_y0", 0.0);
    base_x1 = real("base_x1", 0.0);
    base_y1 = real("base_y1", 0.0);
    detailing = boundedDetailing(integer("detailing", 90));
    smoothness = integer("smoothness", 3);
    clearing_level = integer("clearing_level", 10);
    outline_type = integer("outline_type", 0);
    mask_gen = integer("mask_gen", 0) != 0;
    // Files cannot bring in a depth below 1, which handStrokes multiplies by 100 to get its node
    // limit.
    depth = std::max(integer("depth", 1), 1);
    dispersion = real("dispersion", 0.0);
    angle = real("angle", 45.0);
    vert_disp = boundedDisplacement(real("vert_disp", 50.0));
    parity = integer("parity", 1);
    trace_density = integer("trace_density", 1);
    curviness = real("curviness", 0.0);
    variety = integer("variety", 0);
    complexity = integer("complexity", 1);
    interval = real("interval", 1.0);
    return true;
}

bool AutoWireFrameStrokesTemplateData::readFromStream(ObjStreamReader* reader)
{
    if (!StrokesTemplateData::readFromStream(reader))
        return false;
    // The record fills these eight fields alone. The outline type, depth, angle and the other
    // settings keep the values they had before the call.
    if (!readTraceStreamRecord(reader, base_x0, base_y0, base_x1, base_y1, detailing, smoothness, clearing_level,
                               mask_gen))
        return false;
    // The record's values are bounded after the read, as in readData: detailing for the loops of
    // the modes, and the base coordinates so that no NaN or infinity reaches a saved file.
    detailing = boundedDetailing(detailing);
    base_x0 = finiteOr(base_x0, 0.0);
    base_y0 = finiteOr(base_y0, 0.0);
    base_x1 = finiteOr(base_x1, 0.0);
    base_y1 = finiteOr(base_y1, 0.0);
    return true;
}

TAutoWireFrameStrokesTemplate::TAutoWireFrameStrokesTemplate() : TStrokesTemplate(new AutoWireFrameStrokesTemplateData) {}
