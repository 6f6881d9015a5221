/*
 * Supplies a strokes template whose single source line is a Peano curve laid over the form. The
 * level decides how finely the line is folded; it arrives from XML, from the binary stream or
 * through a property, and boundedLevel() brings it into range on each of these ways.
 * createStrokes() builds the curve in a unit square, optionally reshapes it with the stored
 * shaping curve, and only then fits it to the form. Both readers and the writer let the base class
 * handle its part first.
 */
#include "templates/advanced/TPeanoStrokesTemplate.h"

#include "geometry/GeometryUtils.h"
#include "model/ObjStreamReader.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "templates/advanced/TPeano.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>
#include <cmath>

namespace {

const unsigned int PropDepth = 0x11000039u;
const QString ShapingElement = QStringLiteral("ShapingCurve");

// Whatever the reader made of a shaping curve, as a curve; null when it is none.
vCurve asCurve(const TGraphicsPersistent& object)
{
    // The type is checked before the object is wrapped, because a file may hold some other kind of
    // object here.
    if (object.isNull() || !dynamic_cast<CurveData*>(object.data()))
        return vCurve(static_cast<CurveData*>(nullptr));
    return vCurve(TGraphicsBase(object));
}

} // namespace

PeanoStrokesTemplateData::PeanoStrokesTemplateData()
{
    enabledSteps = 63;
    fillDetail = 8;
    setCaption(QString());
}

PeanoStrokesTemplateData::~PeanoStrokesTemplateData() = default;

unsigned int PeanoStrokesTemplateData::objectType() const
{
    return 0x1001108u;
}

// Gives a template with default settings; the level and shaping of this one are not carried over.
GraphicsData* PeanoStrokesTemplateData::createData() const
{
    return new PeanoStrokesTemplateData;
}

int PeanoStrokesTemplateData::boundedLevel(double value)
{
    // Written as a negated comparison so that NaN also ends up at MinLevel. Only values inside the
    // range reach the int conversion, which would be undefined for huge ones: 6.7 gives 6, 1e12
    // gives 10.
    if (!(value >= MinLevel))
        return MinLevel;
    if (value >= MaxLevel)
        return MaxLevel;
    return int(value);
}

// The level and the shaping are kept with the template, so a reopened
// project draws the curve it was saved with.
void PeanoStrokesTemplateData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    StrokesTemplateData::writeData(element, doc, storage);
    element.setAttribute(QStringLiteral("level"), level);
    element.setAttribute(QStringLiteral("shaping"), shaping ? QStringLiteral("1") : QStringLiteral("0"));
    element.setAttribute(QStringLiteral("shaping_amplitude"), fmtValue(shapingAmplitude, 4, QStringLiteral("%1")));
    element.setAttribute(QStringLiteral("shaping_count"), shapingCount);
    if (!shapingCurve.isNull() && shapingCurve->nodesCount() > 0)
        element.appendChild(shapingCurve->createDomElement(ShapingElement, doc, storage));
}

bool PeanoStrokesTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    if (!StrokesTemplateData::readData(element, storage))
        return false;
    // A missing level means 6, while text that is no number parses as 0 and is raised to 2.
    level = boundedLevel(element.attribute(QStringLiteral("level"), QStringLiteral("6")).toDouble());
    shaping = element.attribute(QStringLiteral("shaping"), QStringLiteral("0")).toInt() != 0;
    const double amplitude = element.attribute(QStringLiteral("shaping_amplitude"), QStringLiteral("1")).toDouble();
    shapingAmplitude = std::isfinite(amplitude) ? amplitude : 1.0;
    shapingCount = element.attribute(QStringLiteral("shaping_count"), QStringLiteral("16")).toInt();
    QDomElement curve = element.firstChildElement(ShapingElement);
    if (!curve.isNull()) {
        // Stands in when the caller passes no storage, and has to outlive the readObject() call.
        StorageData local;
        const TGraphicsPersistent read = vEnvironment::readObject(curve, storage ? storage : &local);
        // An element that yields no curve leaves the present shapingCurve untouched, unlike the
        // stream reader, which replaces it with null.
        const vCurve shape = asCurve(read);
        if (!shape.isNull())
            shapingCurve = shape;
    }
    return true;
}

double PeanoStrokesTemplateData::getPropertyDouble(unsigned int id, double def)
{
    if (id == PropDepth)
        return level;
    return StrokesTemplateData::getPropertyDouble(id, def);
}

void PeanoStrokesTemplateData::setPropertyDouble(unsigned int id, double value)
{
    if (id != PropDepth) {
        StrokesTemplateData::setPropertyDouble(id, value);
        return;
    }
    // Compared unconverted: 6.7 over a stored 6 is a change, stored as 6.
    if (std::isnan(value) || value == double(level))
        return;
    // The new level takes effect only when createStrokes() builds the line again, hence the
    // request for the sources step.
    level = boundedLevel(value);
    setNeedRender(RenderSources);
}

// The fields carry no names, so the order of the reads is the format. Values that are not kept
// must still be read, or the later fields would be taken from the wrong place. A failed read
// returns false at once and leaves the fields read so far changed.
bool PeanoStrokesTemplateData::readFromStream(ObjStreamReader* reader)
{
    if (!StrokesTemplateData::readFromStream(reader))
        return false;
    qint32 number = 0;
    bool flag = false;
    double dropped = 0.0;
    if (!reader->readInt(number) || !reader->readBool(shaping))
        return false;
    level = boundedLevel(number);
    TGraphicsPersistent curve;
    if (!reader->readObjectCh(curve))
        return false;
    shapingCurve = asCurve(curve);
    if (!reader->readBool(flag) || !reader->readBool(flag) || !reader->readInt(number))
        return false;
    shapingCount = number;
    for (int i = 0; i < 5; ++i) {
        if (!reader->readInt(number))
            return false;
    }
    if (!reader->readExtended(spare) || !reader->readExtended(shapingAmplitude) || !reader->readExtended(dropped))
        return false;
    // As the XML reader has it: an amplitude that is no finite number is 1,
    // or the template would save one that reads back otherwise.
    if (!std::isfinite(shapingAmplitude))
        shapingAmplitude = 1.0;
    return true;
}

QList<unsigned int> PeanoStrokesTemplateData::getPropertiesList() const
{
    QList<unsigned int> list = StrokesTemplateData::getPropertiesList();
    // Clone strokes list only what the base class offers, without the depth.
    if (!is_clone_strokes)
        list << PropDepth;
    return list;
}

// The bounded level less 2 gives 0 to 8 subdivisions, just what PeanoData accepts, and 4^(level -
// 1) nodes: level 6 is subdivided four times into 256 leaves, which makes 1024 nodes.
void PeanoStrokesTemplateData::createStrokes(RenderStrokesData* ctx)
{
    QRectF r = formCornersRect(ctx ? ctx->formCalculator : nullptr);
    // Without a form the curve lies over the unit square the form would map.
    if (r.isEmpty())
        r = QRectF(0.0, 0.0, 1.0, 1.0);
    needSources = false;
    needContinuity = true;
    needColors = true;
    sourceRect = r;

    // Read at every use: a level set on the data directly is held in range too.
    vCurve spline = TPeano(QRectF(0.0, 0.0, 1.0, 1.0), boundedLevel(level) - 2).getSpline();
    // A reshaped line replaces the plain one only if it has at least two nodes; otherwise the
    // unshaped curve is drawn.
    if (shaping && !shapingCurve.isNull()) {
        const vCurve shaped = spline->changeSegment(shapingCurve, shapingAmplitude, shapingCount);
        if (!shaped.isNull() && shaped->nodesCount() >= 2)
            spline = shaped;
    }
    // Done last, since the curve overruns its unit square and shaping may alter its extent too.
    // The target lies 0.05 inside the form on each side: a form of 100 by 50 at the origin gives
    // 99.9 by 49.9 from (0.05, 0.05).
    spline->resize(QRectF(r.x() + 0.05, r.y() + 0.05, r.width() - 0.1, r.height() - 0.1));
    // The group has to exist before the line is added; one that is already there is extended, not
    // replaced.
    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    source_curves->add(spline);
    _adjust_source_size();
}

TPeanoStrokesTemplate::TPeanoStrokesTemplate() : TStrokesTemplate(new PeanoStrokesTemplateData) {}
