#include "templates/advanced/TTracedAreaTemplate.h"

#include "geometry/LengthUnits.h"
#include "geometry/GeometryUtils.h"
#include "geometry/SaturatingInt.h"
#include "geometry/ScanlinesQImage.h"
#include "geometry/vCurve.h"
#include "geometry/vMinSqr.h"
#include "geometry/vShape.h"
#include "geometry/vxImageConturIterator.h"
#include "model/ObjStreamReader.h"
#include "model/TObjects.h"
#include "rendering/MaskData.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/FormCalculator.h"
#include "templates/advanced/ContursAccumulator.h"
#include "templates/advanced/TraceStreamRecord.h"

#include <QColor>
#include <QCoreApplication>
#include <QDomElement>
#include <QElapsedTimer>
#include <QImage>
#include <QMutexLocker>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A base coordinate as the XML reader takes it: in single precision, where
// a number past its range is an infinity.
double singleOf(const QString& text)
{
    return double(text.toFloat());
}

// Twice the signed area of the closed polygon through the points: positive
// when they run clockwise on the page (y downwards).
double twiceArea(const QVector<QPointF>& points)
{
    double sum = 0.0;
    for (int i = 0, n = points.size(); i < n; ++i) {
        const QPointF& a = points.at(i);
        const QPointF& b = points.at((i + 1) % n);
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

enum : unsigned int {
    PropDetailing = 0x1100000eu,
    PropSmoothness = 0x1100000fu,
    PropClearingLevel = 0x11000010u,
    GroupContinuity = 0x2010000u,
    GroupColor = 0x2040000u,
    GroupParameters = 0x2070000u,
    GroupMask = 0x2080000u
};

const unsigned int CurveType = 0x1002400u;
const double PointsPerMm = LengthUnits::ParameterPointsPerMillimetre;
const quint32 Inside = 0xff000000u;
const quint32 Outside = 0xff0000ffu;
const quint32 Border = 0xffffffffu;
// Pending events are let through this often while outlines are fitted.
const qint64 EventsInterval = 20;

// Copies: the boolean operations replace the curves of the shapes they work on.
QList<TGraphicsBase> copiesOf(const QList<TGraphicsBase>& curves)
{
    QList<TGraphicsBase> out;
    for (const TGraphicsBase& item : curves) {
        if (!item.isNull() && item->objectType() == CurveType)
            out.append(vCurve(item)->clone());
    }
    return out;
}

} // namespace

TracedAreaTemplateData::TracedAreaTemplateData()
{
    setCaption(QStringLiteral("Traced"));
    enabledSteps = 17;
    style = 2;
    null_in_cut = -1;
}

TracedAreaTemplateData::~TracedAreaTemplateData() = default;

unsigned int TracedAreaTemplateData::objectType() const
{
    return 0x1001109u;
}

GraphicsData* TracedAreaTemplateData::createData() const
{
    return new TracedAreaTemplateData;
}

void TracedAreaTemplateData::setNeedRender(RenderStep step)
{
    StrokesTemplateData::setNeedRender(step);
    if (step == RenderContinuity)
        StrokesTemplateData::setNeedRender(RenderSources);
}

// ---------------------------------------------------------------- properties

double TracedAreaTemplateData::getPropertyDouble(unsigned int id, double def)
{
    switch (id) {
    case PropDetailing: return detailing;
    case PropSmoothness: return smoothness;
    case PropClearingLevel: return clearing_level;
    default: return StrokesTemplateData::getPropertyDouble(id, def);
    }
}

void TracedAreaTemplateData::setPropertyDouble(unsigned int id, double value)
{
    int* field = nullptr;
    switch (id) {
    case PropDetailing: field = &detailing; break;
    case PropSmoothness: field = &smoothness; break;
    case PropClearingLevel: field = &clearing_level; break;
    default: StrokesTemplateData::setPropertyDouble(id, value); return;
    }
    if (std::isnan(value) || value == double(*field))
        return;
    *field = truncatedInt(value);
    setNeedRender(RenderSources);
}

QList<unsigned int> TracedAreaTemplateData::getPropertiesList() const
{
    if (is_clone_strokes)
        return QList<unsigned int>();
    return {GroupContinuity, GroupColor, GroupParameters, PropSmoothness, PropClearingLevel, GroupMask};
}

qint64 TracedAreaTemplateData::propertiesCode() const
{
    // In 64 bits: the type code shifted in 32 bits would lose its high bits.
    return (qint64(objectType()) << 24) + (qint64(detailing) << 16) + (qint64(smoothness) << 8)
        + qint64(clearing_level);
}

// ---------------------------------------------------------------------- files

void TracedAreaTemplateData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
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
    element.setAttribute(QStringLiteral("mask_gen"), mask_gen ? 1 : 0);
}

bool TracedAreaTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    if (!StrokesTemplateData::readData(element, storage))
        return false;
    auto single = [&element](const char* name) {
        return singleOf(element.attribute(QLatin1String(name), QStringLiteral("0")));
    };
    auto integer = [&element](const char* name, const char* def) {
        return element.attribute(QLatin1String(name), QLatin1String(def)).toInt();
    };
    base_x0 = single("base_x0");
    base_y0 = single("base_y0");
    base_x1 = single("base_x1");
    base_y1 = single("base_y1");
    detailing = integer("detailing", "50");
    smoothness = integer("smoothness", "1");
    clearing_level = integer("clearing_level", "1");
    mask_gen = integer("mask_gen", "0") != 0;
    return true;
}

bool TracedAreaTemplateData::readFromStream(ObjStreamReader* reader)
{
    if (!StrokesTemplateData::readFromStream(reader))
        return false;
    if (!readTraceStreamRecord(reader, base_x0, base_y0, base_x1, base_y1, detailing, smoothness, clearing_level,
                               mask_gen))
        return false;
    // Each base coordinate is read as a save and the next open would give
    // it, so that the second save writes what the first did (4.2e255 in the
    // stream would be saved as itself and reopened as an infinity).
    for (double* v : {&base_x0, &base_y0, &base_x1, &base_y1})
        *v = singleOf(fmtValue(*v, 4, QStringLiteral("%1")));
    for (const TGraphicsBase& child : children()) {
        if (!child.isNull() && child->objectType() == CurveType)
            vCurve(child)->setClosed(true);
    }
    return true;
}

// ------------------------------------------------------------------ tracing

void TracedAreaTemplateData::deliver(const vShape& shape)
{
    source_curves = TGraphicsGroup(QList<TGraphicsBase>{shape});
    // The build keeps a shape whose curves are visible as a whole.
    initIntervals(0);
}

void TracedAreaTemplateData::threshold(const QImage& source, const QRect& pixels, QImage& image,
                                       const QRectF& area, const QTransform& toScene, const QImage& mask,
                                       const QRectF& maskRect) const
{
    const int w = pixels.width();
    const int h = pixels.height();
    if (w < 1 || h < 1 || image.size() != pixels.size() || image.depth() != 32
        || !QRect(QPoint(0, 0), source.size()).contains(pixels))
        return;
    // Pixels are read as plain ARGB; any other layout is read through a converted copy.
    QImage converted;
    const QImage* from = &source;
    QPoint origin = pixels.topLeft();
    if (source.format() != QImage::Format_ARGB32 && source.format() != QImage::Format_RGB32) {
        converted = source.copy(pixels).convertToFormat(QImage::Format_ARGB32);
        from = &converted;
        origin = QPoint(0, 0);
    }
    // The window on the darkness scale; an empty one passes nothing.
    const int lo = std::max(uplimit, 0);
    const int hi = std::min(downlimit, 255);
    const unsigned int span = lo <= hi ? unsigned(hi - lo) : 0u;
    const bool any = lo <= hi;
    auto darkness = [](quint32 v) {
        return 255 - int((5u * (v & 0xffu) + 16u * ((v >> 8) & 0xffu) + 11u * ((v >> 16) & 0xffu)) >> 5);
    };
    auto sourceLine = [&](int i) {
        return reinterpret_cast<const quint32*>(from->constScanLine(origin.y() + i)) + origin.x();
    };

    if (mask.isNull()) {
        // One plain loop over the rows, which the compiler can widen.
        for (int i = 0; i < h; ++i) {
            const quint32* in = sourceLine(i);
            quint32* line = reinterpret_cast<quint32*>(image.scanLine(i));
            for (int j = 0; j < w; ++j) {
                const bool inside = any && unsigned(darkness(in[j]) - lo) <= span;
                line[j] = inside ? Inside : Outside;
            }
        }
    } else {
        const QTransform pixelToScene = rectToRectTx(QRectF(0, 0, w, h), area) * toScene;
        const QTransform sceneToMask = rectToRectTx(maskRect, QRectF(0, 0, mask.width(), mask.height()));
        for (int i = 0; i < h; ++i) {
            const quint32* in = sourceLine(i);
            quint32* line = reinterpret_cast<quint32*>(image.scanLine(i));
            for (int j = 0; j < w; ++j) {
                bool inside = any && unsigned(darkness(in[j]) - lo) <= span;
                const QPointF p = pixelToScene.map(QPointF(j, i));
                if (!maskRect.contains(p)) {
                    inside = false;
                } else {
                    const QPointF m = sceneToMask.map(p);
                    const double mx = std::floor(m.x() + 0.5);
                    const double my = std::floor(m.y() + 0.5);
                    const bool onMask = mx >= 0.0 && my >= 0.0 && mx < mask.width() && my < mask.height();
                    if (onMask && mask.constScanLine(int(my))[int(mx)] < 2)
                        inside = false;
                    else if (invert_cont)
                        inside = !inside;
                }
                line[j] = inside ? Inside : Outside;
            }
        }
    }
    // The border always counts as outside, so every outline closes.
    std::fill_n(reinterpret_cast<quint32*>(image.scanLine(0)), w, Border);
    std::fill_n(reinterpret_cast<quint32*>(image.scanLine(h - 1)), w, Border);
    for (int i = 0; i < h; ++i) {
        quint32* line = reinterpret_cast<quint32*>(image.scanLine(i));
        line[0] = Border;
        line[w - 1] = Border;
    }
}

void TracedAreaTemplateData::createStrokes(RenderStrokesData* ctx)
{
    needSources = false;
    needContinuity = false;
    needColors = false;
    const QColor colour = QColor::fromRgba(color());
    const QPen pen(colour);
    const QBrush brush(colour, Qt::SolidPattern);
    if (!ctx) {
        deliver(vShape(QList<TGraphicsBase>(), pen, brush, 1.0));
        return;
    }
    const TPict picture = ctx->sourcePict;
    const QRectF own = picture.isNull() ? QRectF() : picture->boundingRect();

    if (!ctx->templateVectorMask.isEmpty() && std::abs(uplimit - downlimit) == 255) {
        const vShape area(copiesOf(ctx->templateVectorMask), pen, brush, 1.0);
        if (!ctx->aboveVectorMask.isEmpty())
            area.pathSub(vShape(copiesOf(ctx->aboveVectorMask), QPen(Qt::NoPen), QBrush(Qt::NoBrush), 1.0));
        vCurve frame = vCurve::createRect(own);
        frame.setPenColor(QColor(Qt::black));
        frame.setBrushColor(QColor(0, 0, 0, 0));
        area.pathAnd(vShape(frame, QPen(Qt::NoPen), QBrush(Qt::NoBrush), 1.0));
        deliver(area);
        return;
    }

    QList<TGraphicsBase> outlines;
    bool invertible = false;
    const QTransform toScene = picture.isNull() ? QTransform() : picture->transformTo(TGraphicsBase());
    const QTransform toOwn = toScene.inverted(&invertible);
    QRectF form = ctx->formCalculator ? ctx->formCalculator->outlineBounds() : QRectF();
    if (form.isNull())
        form = toScene.mapRect(own);
    const QRectF wanted = toOwn.mapRect(form);
    const QRectF covered = wanted.intersected(own);
    // The pixels a clone of the picture under the form would hold, thresholded
    // straight into the work raster rather than copied first.
    const QRect pixels = picture.isNull() || !invertible ? QRect() : picture->clonePixels(wanted);
    if (!pixels.isEmpty() && !covered.isEmpty()) {
        // The work raster is kept for the next trace on this thread: one of a
        // page's size costs more to map in afresh than to threshold. It is
        // taken out while in use, so a trace started from the events let
        // through below makes its own.
        thread_local QImage spare;
        QImage image;
        image.swap(spare);
        if (image.size() != pixels.size() || image.format() != QImage::Format_ARGB32)
            image = QImage(pixels.size(), QImage::Format_ARGB32);

        QImage mask;
        QRectF maskRect;
        const TGraphicsBase& group = owner();
        if (ctx->maskData && ctx->maskData->mask_enabled && !group.isNull()
            && TObjects::isStrokesGroup(group->objectType())) {
            StrokesGroupData* g = TStrokesGroup(group).data();
            QMutexLocker lock(&g->imageLock());
            if (!g->maskImage().isNull() && !g->maskRect().isEmpty()) {
                mask = g->maskImage().convertToFormat(QImage::Format_Alpha8);
                maskRect = g->maskRect();
            }
        }
        threshold(picture->image(), pixels, image, covered, toScene, mask, maskRect);
        if (image.isNull()) {
            deliver(vShape(outlines, pen, brush, 1.0));
            return;
        }

        // Outlines narrower than the minimal size in millimetres are dropped;
        // the image holds the picture's own pixels per point.
        const double resolution = picture.hResolution() > 0.0 ? picture.hResolution() : 1.0;
        const double narrowest = clearing_level * PointsPerMm * resolution;
        const QTransform toArea = rectToRectTx(QRectF(0, 0, image.width(), image.height()), covered);
        ScanlinesQImage lines(&image);
        vxImageConturIterator tracer(&lines);
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        // Outlines first, then every hole from its own corner: the outline
        // search finds a hole only where its border steps, and not at all
        // when it is square or a single pixel. An outline walk that went
        // round a hole (counter-clockwise) is left to the hole walk, so that
        // no border is taken twice.
        QPoint start(0, 0);
        bool holes = false;
        const auto nextStart = [&tracer, &start, &holes]() {
            if (!holes) {
                if (tracer.getStart(start))
                    return true;
                holes = true;
                start = QPoint(0, 0);
            }
            return tracer.getHoleStart(start);
        };
        while (nextStart()) {
            ContursAccumulator accumulator;
            if (holes) {
                tracer.iterateHoleContour(start, downlimit, &accumulator);
            } else {
                tracer.iterateImageContour(start, downlimit, &accumulator);
                if (twiceArea(accumulator.points) < 0.0)
                    continue;
            }
            vMinSqr fitter(accumulator.points, false);
            vCurve outline = fitter.simplify(0.1, smoothness);
            // The fit draws the few points round a pixel or two together
            // into one; such an outline keeps its points as they are, so
            // that a one-pixel hole stays a hole.
            if ((outline.isNull() || outline->nodesCount() < 3) && twiceArea(accumulator.points) != 0.0)
                outline = vCurve(accumulator.points, true);
            if (outline.isNull() || outline->nodesCount() < 2)
                continue;
            const QRectF box = outline->boundingRect();
            if (box.width() < narrowest && box.height() != 0.0)
                continue;
            outline->setClosed(true);
            outline->applyTransform(toArea);
            outlines.append(outline);
            if (sinceEvents.elapsed() >= EventsInterval && QCoreApplication::instance()) {
                QCoreApplication::processEvents();
                sinceEvents.restart();
            }
        }
        spare.swap(image);
    }
    deliver(vShape(outlines, pen, brush, 1.0));
}

TTracedAreaTemplate::TTracedAreaTemplate() : TStrokesTemplate(new TracedAreaTemplateData) {}
