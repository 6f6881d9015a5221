// The cells of the halftone kind: the grid over the form, the sampling state
// of a build, and for each cell position its visibility, item, turn, relief
// shift and size, all read from the picture under the cell's centre.

#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "geometry/LengthUnits.h"
#include "model/TObjects.h"
#include "templates/advanced/THalftoneRenderState.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vReduce.h"
#include "rendering/MaskData.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"

#include <QDebug>
#include <QMutexLocker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const double Pi = 3.14159265358979323846;
// Scales cell_size and cell_height to scene lengths; drawn sizes and relief shifts go through
// PointsPerMm instead, so the two factors are not interchangeable.
const double CellMm = LengthUnits::FineParameterPointsPerMillimetre;
const double PointsPerMm = LengthUnits::ParameterPointsPerMillimetre;
const quint32 KindBasrelief = 0x20u;
// Fine pixels of the scattered screen; beyond this the picture would be
// sampled into more points than any screen shows.
const double MaxScatterPixels = double(1 << 25);

// The weights 11, 16 and 5 add up to 32, so the shift by 5 divides by their sum and the result
// stays within 0..255: white gives 255, pure green 127. Alpha is ignored.
int greyOf(QRgb v)
{
    return (11 * qRed(v) + 16 * qGreen(v) + 5 * qBlue(v)) >> 5;
}

// The samplers cast scan lines to QRgb, which holds only for four bytes per pixel. The two usual
// formats pass through unconverted; the rest are converted.
QImage thirtyTwoBit(const QImage& image)
{
    const QImage::Format f = image.format();
    if (f == QImage::Format_ARGB32 || f == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

QPolygonF cornersOf(const QRectF& r)
{
    QPolygonF polygon;
    polygon << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
    return polygon;
}

// The picture's pixels and the map from the scene onto them: its bounds,
// placed in the document, stretched over the pixel rectangle.
HalftoneRaster rasterOf(const TPict& picture)
{
    HalftoneRaster raster;
    if (picture.isNull())
        return raster;
    raster.image = thirtyTwoBit(picture->image());
    if (raster.image.isNull() || raster.image.width() < 1 || raster.image.height() < 1)
        return raster;
    const QTransform placement = picture->transformTo(TGraphicsBase());
    const QPolygonF scene = placement.map(cornersOf(picture->boundingRect()));
    const QPolygonF pixels = cornersOf(QRectF(0, 0, raster.image.width(), raster.image.height()));
    // quadToQuad fails for a picture whose placed corners form no proper quad, and valid then
    // stays false, which the grey scan of prepareSampling checks.
    raster.valid = QTransform::quadToQuad(scene, pixels, raster.toPixels);
    return raster;
}

// The form's four corners: the ends of its first and last row edges, or the
// mapped corners of the unit square when it has no edges.
QPolygonF formCorners(FormCalculator& form)
{
    const QList<vCurve>& rows = form.rowEdges();
    if (rows.size() >= 2 && !rows.first().isNull() && !rows.last().isNull() && rows.first()->nodesCount() > 0
        && rows.last()->nodesCount() > 0) {
        const QVector<vNode>& top = rows.first()->nodes();
        const QVector<vNode>& bottom = rows.last()->nodes();
        // The last row is taken end first, so that the corners run round the perimeter in the same
        // order as the unit-square fallback below.
        return QPolygonF() << top.first().position << top.last().position << bottom.last().position
                           << bottom.first().position;
    }
    return QPolygonF() << form.getNewXY(0, 0) << form.getNewXY(1, 0) << form.getNewXY(1, 1)
                       << form.getNewXY(0, 1);
}

// The bounding rectangle of the form's outline.
QRectF formOutlineRect(FormCalculator& form)
{
    QRectF bounds;
    const QList<vCurve>* sides[] = {&form.rowEdges(), &form.columnEdges()};
    for (const QList<vCurve>* edges : sides) {
        if (edges->isEmpty())
            continue;
        for (const vCurve& edge : {edges->first(), edges->last()}) {
            // Uniting with a null rectangle yields the other one, so the first usable edge sets
            // the bounds and the rest extend them. Only the outermost row and column edges count;
            // inner edges are skipped.
            if (!edge.isNull() && edge->nodesCount() > 0)
                bounds |= edge->boundingRect();
        }
    }
    if (bounds.isNull())
        bounds = formCorners(form).boundingRect();
    return bounds;
}

// A pixel coordinate of a mapped edge, held where rounding it is defined.
int roundedEdge(double value, int limit)
{
    // Written as a negation so that NaN also ends here. Converting an out-of-range double to int
    // is undefined, hence the hold before the cast: with a limit of 100, 1e12 becomes 101, which
    // the caller then cuts to 100.
    if (!(value > -1.0))
        return -1;
    if (value > limit + 1.0)
        return limit + 1;
    return int(std::floor(value + 0.5));
}

} // namespace

// -------------------------------------------------------------------- build

void HalftoneStrokesTemplateData::createStrokes(RenderStrokesData* ctx)
{
    RenderState& s = *_state;
    s.morphCache.clear();
    s.scattered.clear();
    s.columns = 0;
    s.rows = 0;
    s.cellU = 0.0;
    s.cellV = 0.0;
    _prepared = false;
    if (!ctx || basicItems.isNull() || basicItems->getChildsCount() == 0)
        return;

    needSources = false;
    needContinuity = false;
    needColors = false;
    // The free mesh's minimum applies to this build; the settings stay as
    // the user left them.
    double cellWidth = cell_size;
    double cellHeight = cell_height;
    cellMinimum(cellWidth, cellHeight);

    // The state keeps its own form, because itemAt() has no context argument and must still place
    // cells after this call.
    s.form = ctx->formCalculator ? *ctx->formCalculator : FormCalculator();
    const double width = cellWidth * CellMm;
    const double height = cellHeight * CellMm;
    auto distance = [](const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    // The form is measured straight through its middle, and the cells then stretch to fill it: 100
    // across with a cell width of 30 rounds to 3 columns, so cellU is 1/3 and not 0.3.
    const double across = distance(s.form.getNewXY(0.0, 0.5), s.form.getNewXY(1.0, 0.5));
    const double down = distance(s.form.getNewXY(0.5, 0.0), s.form.getNewXY(0.5, 1.0));
    // A cell size of 0 or less, or a form narrower than half a cell, has no cells.
    double columns = width > 0.0 ? std::round(across / width) : 0.0;
    double rows = height > 0.0 ? std::round(down / height) : 0.0;
    // The negated test also sends NaN sizes to the empty grid. The product below is taken in
    // double, so a huge grid is refused before it can overflow an int.
    if (!(columns >= 1.0 && rows >= 1.0)) {
        columns = 0.0;
        rows = 0.0;
    } else if (columns * rows > double(MaxCells)) {
        qWarning() << "halftone: a grid of" << columns << "x" << rows << "cells is refused";
        columns = 0.0;
        rows = 0.0;
    }
    s.columns = int(columns);
    s.rows = int(rows);
    s.cellU = s.columns > 0 ? 1.0 / s.columns : 0.0;
    s.cellV = s.rows > 0 ? 1.0 / s.rows : 0.0;
    sourceRect = QRectF(0.0, 0.0, 1.0, 1.0);

    // Has to follow the grid, whose counts and steps it divides further, and precede the loop,
    // which takes its count from the scattered points when parity is 3.
    if (parity == 3 && s.columns > 0)
        scatterPoints(ctx);
    // Sets _prepared; before this call itemsCount() returns 0 and itemAt() a null item, so the
    // loop below would build nothing.
    prepareSampling(ctx);

    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    source_curves->clear();
    QList<TGraphicsBase> made;
    const int count = itemsCount();
    made.reserve(count);
    for (int i = 0; i < count; ++i) {
        QTransform placement;
        const TGraphicsBase item = itemAt(i, placement);
        // A mapped clone is needed because itemAt() may return one and the same basic item or
        // cached blend for many cells.
        if (!item.isNull())
            made.append(vCurve(item)->cloneMapped(placement));
    }
    source_curves->append(made);
    setDisplayListDirty(true);
}

// Divides each cell into 10 by 10 fine points and keeps a random selection, denser where the
// picture is dark. The grid counts and steps are rescaled before the early returns; when one is
// taken, the point list stays empty and parity 3 has no cells.
void HalftoneStrokesTemplateData::scatterPoints(RenderStrokesData* ctx)
{
    RenderState& s = *_state;
    const qint64 columns = qint64(s.columns) * 10;
    const qint64 rows = qint64(s.rows) * 10;
    s.columns = int(columns);
    s.rows = int(rows);
    s.cellU *= 0.1;
    s.cellV *= 0.1;
    // The limit of 2^25 fine points corresponds to about 335,000 cells before the division by ten.
    if (double(columns) * double(rows) > MaxScatterPixels) {
        qWarning() << "halftone: a scattered screen of" << columns << "x" << rows << "points is refused";
        return;
    }
    const TPict& picture = ctx->sourcePict;
    if (picture.isNull())
        return;
    bool invertible = false;
    // The form outline is in document coordinates, while the picture is cut in its own, so the
    // outline has to go back through the inverse placement.
    const QTransform toOwn = picture->transformTo(TGraphicsBase()).inverted(&invertible);
    if (!invertible)
        return;
    const TPict part = picture.clone(toOwn.mapRect(formOutlineRect(s.form)));
    if (part.isNull())
        return;
    const QImage image = thirtyTwoBit(part->image());
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return;

    // One point in two for black, one in 258 for white.
    int odds[256];
    for (int b = 0; b < 256; ++b)
        odds[b] = int((b + 1.0) * (b + 1.0) / 256.0 + 2.0);
    const double sx = double(image.width()) / columns;
    const double sy = double(image.height()) / rows;
    for (qint64 y = 0; y < rows; ++y) {
        // Takes the pixel under the middle of the fine point; the minimum keeps a rounded product
        // from stepping past the last row.
        const int py = std::min(int((y + 0.5) * sy), image.height() - 1);
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(py));
        for (qint64 x = 0; x < columns; ++x) {
            const int px = std::min(int((x + 0.5) * sx), image.width() - 1);
            // The level comes from the blue channel alone. std::rand carries its sequence on from
            // build to build, so the same picture can scatter differently each time. Points are
            // stored row by row, and that order is the index the step rotation multiplies.
            if (std::rand() % odds[qBlue(line[px])] == 0)
                s.scattered.append(QPoint(int(x), int(y)));
        }
    }
}

void HalftoneStrokesTemplateData::prepareSampling(RenderStrokesData* ctx)
{
    RenderState& s = *_state;
    s.picture = rasterOf(ctx->sourcePict);

    s.maskOn = false;
    s.mask = QImage();
    const TGraphicsBase& group = owner();
    if (ctx->maskData && ctx->maskData->mask_enabled && !group.isNull()
        && TObjects::isStrokesGroup(group->objectType())) {
        // The lock is held only while the image and its rectangle are copied, so that the two
        // belong together; the conversion to 32 bits happens after it is released.
        StrokesGroupData* g = TStrokesGroup(group).data();
        QImage image;
        QRectF rect;
        {
            QMutexLocker lock(&g->imageLock());
            image = g->maskImage();
            rect = g->maskRect();
        }
        // A mask that was never drawn limits nothing rather than hiding everything.
        if (!image.isNull() && rect.width() > 0.0 && rect.height() > 0.0) {
            s.maskOn = true;
            s.mask = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
            s.maskRect = rect;
            s.toMask = rectToRectTx(rect, QRectF(0, 0, image.width(), image.height()));
            // sizedRect() uses 255 minus this as the alpha outside the mask rectangle: 0 for an
            // ordinary mask, 255 for an inverted one.
            s.maskOutside = ctx->maskData->invert_mask ? 0 : 255;
        }
    }

    // The object's own relief picture comes first, then the one of the context, and last the
    // source picture itself.
    TPict relief = basrelief_pict;
    if (relief.isNull())
        relief = ctx->basreliefPict.isNull() ? ctx->sourcePict : ctx->basreliefPict;
    s.relief = rasterOf(relief);
    s.reliefOn = enbl_basrelief && (enabledSteps & KindBasrelief) != 0;
    // A fixed seed makes the jitter start the same way in every build; reliefOffset() advances it
    // with each call that uses jitter.
    s.seed = 100174;
    s.jitter = 0.0;
    s.amplitude = bsrf_rise * std::sqrt(std::max(ctx->intervalMul, 0.0));

    s.items.clear();
    s.boxes.clear();
    for (const TGraphicsBase& child : basicItems->children()) {
        // Children that are not curves are left out, so positions in s.items can differ from those
        // in basicItems. Boxes are appended in step with items and share their index.
        if (child.isNull() || !dynamic_cast<CurveData*>(child.vxGraphics::data()))
            continue;
        const vCurve item(child);
        s.items.append(item);
        s.boxes.append(item->boundingRect());
    }
    s.alike = true;
    // An empty list never enters the loop, so first() is only called when there is an item.
    for (const vCurve& item : qAsConst(s.items)) {
        if (!item->isEqualNodes(s.items.first()->nodes()))
            s.alike = false;
    }
    _prepared = !s.items.isEmpty();

    // The grey range under the form: cells are told apart within it.
    s.greyMin = 255;
    s.greyMax = 0;
    if (s.picture.valid) {
        const QImage& image = s.picture.image;
        const QRectF box = s.picture.toPixels.map(formCorners(s.form)).boundingRect();
        // Together with the right and bottom edges this cuts the form's pixel box to the image, so
        // a form lying partly off the picture reads no pixel outside it.
        const int left = std::max(roundedEdge(box.left(), image.width()), 0);
        const int top = std::max(roundedEdge(box.top(), image.height()), 0);
        const int right = std::min(roundedEdge(box.right(), image.width()), image.width());
        const int bottom = std::min(roundedEdge(box.bottom(), image.height()), image.height());
        for (int y = top; y < bottom - 1; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = left; x < right - 1; ++x) {
                const int g = greyOf(line[x]);
                s.greyMin = std::min(s.greyMin, g);
                s.greyMax = std::max(s.greyMax, g);
            }
        }
    }
    s.greyRange = s.greyMax - s.greyMin;
    if (s.greyRange < 1) {
        s.greyMin = 0;
        s.greyMax = 255;
        s.greyRange = 255;
    }

    // Both sizes are in millimetres here; sizedRect() converts them after it has applied the mask.
    s.minSize = base_width * ctx->thicknessMul;
    s.maxSize = multiplier * ctx->thicknessMul;
    s.upper = 255 - uplimit;
}

// ------------------------------------------------------------------- cells

int HalftoneStrokesTemplateData::itemsCount() const
{
    if (!_prepared)
        return 0;
    const RenderState& s = *_state;
    const qint64 c = s.columns;
    const qint64 r = s.rows;
    if (c < 1 || r < 1)
        return 0;
    const qint64 odd = (c - 1) * (r - 1);
    const qint64 even = c * r;
    switch (parity) {
    case 0: return int(odd + even);
    case 1: return int(odd);
    case 2: return int(even);
    case 3: return s.scattered.size();
    default: return 0;
    }
}

// Turns an index into a cell, asks the picture under its centre for visibility, item, angle and
// shift, and builds the map into the unit square. Callers keep the index below itemsCount(); only
// the scattered case compares it with the upper end. Though const, it fills the blend cache and
// advances the jitter seed, so calls must not run concurrently.
TGraphicsBase HalftoneStrokesTemplateData::itemAt(int index, QTransform& transform) const
{
    if (!_prepared || index < 0)
        return TGraphicsBase();
    RenderState& s = *_state;
    const int c = s.columns;
    const int r = s.rows;
    if (c < 1 || r < 1 || s.items.isEmpty())
        return TGraphicsBase();

    // Cell i, j shifted by d cells, and the index within its own sub-grid.
    int i = 0;
    int j = 0;
    double d = 0.0;
    int sub = index;
    const int odd = (c - 1) * (r - 1);
    auto oddCell = [&](int k) {
        i = k % (c - 1) + 1;
        j = k / (c - 1) + 1;
        d = 0.0;
    };
    auto evenCell = [&](int k) {
        i = k % c;
        j = k / c;
        d = 0.5;
    };
    switch (parity) {
    case 0:
        if (index < odd) {
            oddCell(index);
        } else {
            // Even cells follow the odd ones but are numbered from 0 again, so that step rotation
            // starts afresh: in a 4 by 3 grid index 7 has sub 1, which is column 1 of row 0.
            sub = index - odd;
            evenCell(sub);
        }
        break;
    case 1:
        // A single column has no odd cells, and oddCell() would divide by c - 1 = 0. With parity 0
        // the odd count is then 0 and oddCell() is not reached.
        if (c < 2)
            return TGraphicsBase();
        oddCell(index);
        break;
    case 2: evenCell(index); break;
    case 3:
        if (index >= s.scattered.size())
            return TGraphicsBase();
        i = s.scattered.at(index).x();
        j = s.scattered.at(index).y();
        break;
    default: return TGraphicsBase();
    }
    const double u = (i + d + 0.5) * s.cellU;
    const double v = (j + d + 0.5) * s.cellV;

    // The grid lives in the unit square and the picture in the scene, so this one mapped point is
    // what all the sampling steps below use.
    const QPointF centre = s.form.getNewXY(u, v);
    if (!isVisible(centre))
        return TGraphicsBase();
    const vCurve item = pickItem(centre);
    if (item.isNull())
        return TGraphicsBase();
    const QRectF box = item->boundingRect();
    const double w = box.width();
    const double h = box.height();
    const double m = std::max(w, h);
    if (!(m > 0.0) || !std::isfinite(m))
        return TGraphicsBase();
    // The longer side of the item fills the cell step and the shorter keeps its proportion: a 20
    // by 10 box gets half extents of 0.5 * cellU and 0.25 * cellV.
    const double hu = (w / m) * s.cellU * 0.5;
    const double hv = (h / m) * s.cellV * 0.5;
    const QPolygonF target = QPolygonF() << QPointF(u - hu, v - hv) << QPointF(u + hu, v - hv)
                                         << QPointF(u + hu, v + hv) << QPointF(u - hu, v + hv);
    QPolygonF source = cornersOf(box);
    const double angle = angleFor(sub, centre);
    if (angle != 0.0) {
        const QPointF mid = box.center();
        // The source quad is turned by the negative angle about the box centre while the target
        // stays upright, so the resulting map turns the item by the positive angle without
        // changing the target's size.
        const QTransform turn =
            QTransform::fromTranslate(-mid.x(), -mid.y()) * QTransform().rotateRadians(-angle)
            * QTransform::fromTranslate(mid.x(), mid.y());
        source = turn.map(source);
    }
    // An item without width or height has no quad to be placed by.
    if (!QTransform::quadToQuad(source, target, transform))
        return TGraphicsBase();
    // QTransform::translate acts before the existing map, so the shift is in the item's own units
    // and is turned and scaled along with it.
    transform.translate(0.0, reliefOffset(centre));
    return item;
}

// A cell shows only if its point lies on the picture, the mask there is not fully transparent, and
// the tone is within uplimit..downlimit, both ends included. The tone is darkness unless
// invert_cont is set: with limits 10 and 255, grey 250 gives 5 and is hidden, grey 200 gives 55
// and shows.
bool HalftoneStrokesTemplateData::isVisible(const QPointF& scene) const
{
    const RenderState& s = *_state;
    QPointF q;
    if (!s.picture.map(scene, q))
        return false;
    if (s.maskOn) {
        if (!s.maskRect.contains(scene))
            return false;
        const QPointF m = s.toMask.map(scene);
        const int x = std::max(0, std::min(int(m.x()), s.mask.width() - 1));
        const int y = std::max(0, std::min(int(m.y()), s.mask.height() - 1));
        if (qAlpha(reinterpret_cast<const QRgb*>(s.mask.constScanLine(y))[x]) == 0)
            return false;
    }
    // Other channel modes read as plain white. The inversion below flips alpha as well, which does
    // no harm because greyOf() ignores it.
    QRgb pixel = channel_mode >= 0 && channel_mode <= 2 ? s.picture.pixel(q) : 0xffffffffu;
    if (channel_invert)
        pixel = ~pixel;
    const int grey = greyOf(pixel);
    const int value = invert_cont ? grey : 255 - grey;
    return uplimit <= value && value <= downlimit;
}

unsigned int HalftoneStrokesTemplateData::normalisedGrey(QRgb pixel) const
{
    const RenderState& s = *_state;
    // Stretches the grey range under the form to 0..255: with greyMin 50 and greyRange 100, grey
    // 100 becomes 127. A pixel darker than the scanned range is held at 0, since converting a
    // negative double to unsigned is undefined.
    const double z = double(greyOf(pixel) - s.greyMin) * 255.0 / s.greyRange;
    return z > 0.0 ? static_cast<unsigned int>(z) : 0u;
}

// Blends two neighbours when smooth morphing is on and the items are alike; otherwise it picks one
// item by grey band. A single item is returned without reading the picture.
vCurve HalftoneStrokesTemplateData::pickItem(const QPointF& scene) const
{
    const RenderState& s = *_state;
    const int n = s.items.size();
    if (n == 0)
        return vCurve(static_cast<CurveData*>(nullptr));
    if (n == 1)
        return s.items.first();
    QPointF q;
    if (!s.picture.map(scene, q))
        return vCurve(static_cast<CurveData*>(nullptr));
    const unsigned int z = normalisedGrey(s.picture.pixel(q));
    if (morphing_mode == 1 && s.alike)
        return blend(z);
    // With 256 items or more the grey steps are single levels.
    const unsigned int step = std::max(1u, 255u / unsigned(n));
    // Four items give a step of 63, so grey 130 picks item 2. The division can yield k = n at the
    // light end, as 252 / 63 = 4 does, and the last item then serves it.
    const unsigned int k = z / step;
    return k >= unsigned(n) ? s.items.last() : s.items.at(int(k));
}

// Each grey level is blended once and cached, and createStrokes() empties the cache for the next
// build. Cells of equal grey share the returned curve, so it must not be changed in place. The
// caller guarantees at least two items.
vCurve HalftoneStrokesTemplateData::blend(unsigned int z) const
{
    RenderState& s = *_state;
    const auto cached = s.morphCache.constFind(z);
    if (cached != s.morphCache.constEnd())
        return cached.value();

    const int n = s.items.size();
    // With more than 257 items the steps are single levels.
    const unsigned int step = std::max(1u, 256u / unsigned(n - 1));
    const unsigned int h = z / step;
    // Held at n - 2 so that the neighbour at idx + 1 exists.
    const int idx = int(std::min<unsigned int>(h, unsigned(n - 2)));
    const vCurve a = s.items.at(idx);
    vCurve b = s.items.at(idx + 1);
    // The share of the lighter neighbour: three items give a step of 128, so z = 160 lies between
    // items 1 and 2 with w = 32 / 128 = 0.25.
    const double w = double(z - h * step) / step;

    // B starts at its on-curve node nearest to A's start.
    if (a->nodesCount() > 0 && b->nodesCount() > 0) {
        // Nodes are blended pairwise from the start, so two outlines that begin at different
        // places would twist through each other. Control nodes are passed over because a curve
        // cannot start on one.
        const QPointF start = a->nodes().first().position;
        double best = 1e10;
        int t = 0;
        const QVector<vNode>& nodes = b->nodes();
        for (int k = 0; k < nodes.size(); ++k) {
            if (nodes.at(k).kind() == vNode::Control)
                continue;
            const double dist = std::hypot(nodes.at(k).position.x() - start.x(), nodes.at(k).position.y() - start.y());
            if (dist < best) {
                best = dist;
                t = k;
            }
        }
        if (t > 0)
            b = b->shiftNodes(-t);
    }

    vCurve made = vCurve(static_cast<CurveData*>(nullptr));
    // Checked again because shifting B's start can put its node kinds out of step with A's, even
    // though the unshifted items matched.
    if (a->isEqualNodes(b->nodes())) {
        QVector<vNode> nodes;
        nodes.reserve(a->nodesCount());
        for (int k = 0; k < a->nodesCount(); ++k) {
            const vNode& na = a->nodes().at(k);
            nodes.append(vNode(na.position * (1.0 - w) + b->nodes().at(k).position * w, na.kind()));
        }
        made = vCurve(nodes, false);
    } else {
        // Without matching nodes both curves are sampled at steps of 0.1 and the blended points
        // are fitted with a new curve. Each parameter is scaled to its own count, so both run
        // their full length together: with counts 4 and 8, t = 4 reads A at 2 and B at 4.
        vCurveCalculator pa(a);
        vCurveCalculator pb(b);
        const int na = pa.count();
        const int nb = pb.count();
        const int most = std::max(na, nb);
        if (most > 0) {
            QList<QPointF> points;
            for (int i = 0; i * 0.1 < most; ++i) {
                const double t = i * 0.1;
                points.append(pa.getFuncXY(t * na / most) * (1.0 - w) + pb.getFuncXY(t * nb / most) * w);
            }
            made = vReduce::reduceCurve(points, 1.0, 1.0);
        }
    }
    // A clone, because setClosed() below would otherwise alter the basic item itself.
    if (made.isNull())
        made = a->clone();
    made->setClosed(true);
    s.morphCache.insert(z, made);
    return made;
}

// Returns radians. Mode 0 gives each cell the same angle, mode 1 multiplies it by the index, so 15
// degrees at index 3 makes 45, and mode 2 scales it by the stretched grey, so 90 degrees at grey
// 127 makes about 44.8.
double HalftoneStrokesTemplateData::angleFor(int index, const QPointF& scene) const
{
    const RenderState& s = *_state;
    const double a = rotation_mul * Pi / 180.0;
    switch (rotation_mode) {
    case 0: return a;
    case 1: return index * a;
    case 2: {
        QPointF q;
        if (!s.picture.map(scene, q))
            return 0.0;
        return normalisedGrey(s.picture.roundedPixel(q)) * a / 255.0;
    }
    default: return 0.0;
    }
}

double HalftoneStrokesTemplateData::reliefOffset(const QPointF& scene) const
{
    RenderState& s = *_state;
    if (!s.reliefOn)
        return 0.0;
    QPointF q;
    if (!s.relief.map(scene, q))
        return 0.0;
    QRgb pixel = channel_mode < 3 ? s.relief.pixel(q) : 0xffffffffu;
    if (channel_invert)
        pixel = ~pixel;
    const int g = greyOf(pixel);
    if (bsrf_random > 0.0) {
        // The product is formed unsigned, where overflow wraps by definition. Read back as signed,
        // the seed can be negative, so the remainder spans -9999..9999 and the jitter goes both
        // ways, up to about 0.283 * bsrf_random.
        s.seed = qint32(quint32(s.seed) * 273419u + 7331341u);
        s.jitter = bsrf_random * 0.283 * 0.0001 * (s.seed % 10000);
    }
    // The grey part grows with lightness: grey 255 and an amplitude of 1 give 2.55 before the
    // conversion. The negative factor moves lighter cells towards smaller y.
    return (s.jitter + (g / 255.0) * s.amplitude * 255.0 / 100.0) * -PointsPerMm;
}

// ------------------------------------------------------- the picture steps

void HalftoneStrokesTemplateData::renderContinuity(RenderStrokesData*, const QList<TGraphicsBase>& in,
                                                   QList<TGraphicsBase>& out)
{
    for (const TGraphicsBase& item : in) {
        CurveData* curve = item.isNull() ? nullptr : dynamic_cast<CurveData*>(item.vxGraphics::data());
        if (curve && isVisible(curve->boundingRect().center()))
            out.append(item);
    }
}

// Works out the size from tone, cut and mask in millimetres, then converts it and fits the item's
// proportions to it. The result stays centred on the given point.
QRectF HalftoneStrokesTemplateData::sizedRect(const QPointF& c, double w, double h) const
{
    const RenderState& s = *_state;
    QPointF q;
    if (!s.picture.map(c, q))
        return QRectF();
    QRgb pixel = channel_mode < 3 ? s.picture.pixel(q) : 0xffffffffu;
    if (channel_invert)
        pixel = ~pixel;
    int g = greyOf(pixel);

    int alpha = 255;
    if (s.maskOn) {
        if (s.maskRect.contains(c)) {
            const QPointF m = s.toMask.map(c);
            const int x = std::max(0, std::min(int(m.x()), s.mask.width() - 1));
            const int y = std::max(0, std::min(int(m.y()), s.mask.height() - 1));
            alpha = qAlpha(reinterpret_cast<const QRgb*>(s.mask.constScanLine(y))[x]);
        } else {
            alpha = 255 - s.maskOutside;
        }
    }

    if (width_mode == 1) {
        // Mode 1 squares the grey and so lowers the middle tones, 128 becoming 64; mode 2 mirrors
        // that curve and raises them, 128 becoming 192.
        const double f = g / 256.0;
        g = int(f * f * 256.0);
    } else if (width_mode == 2) {
        const double f = 1.0 - g / 256.0;
        g = int((1.0 - f * f) * 256.0);
    }
    const int m = invert_wdth ? g : 255 - g;
    double size = 0.0;
    if (null_in_cut == 0)
        size = s.maxSize * m / 255.0;
    else if (null_in_cut == 1 && m >= uplimit && uplimit < 255)
        size = s.maxSize * (m - uplimit) / (255.0 - uplimit);
    // The minimum is applied before the mask, so a fading mask can still shrink an item below it
    // and finally make it vanish. The negated test that follows drops NaN too.
    size = std::max(size, s.minSize) * alpha / 256.0;
    if (!(size >= 0.0001))
        return QRectF();
    size *= PointsPerMm;
    const double longer = std::max(w, h);
    if (!(longer > 0.0))
        return QRectF();
    // The longer side takes the full size: a 20 by 10 item at size 4 becomes 4 by 2. An item
    // without extent in one direction fails the next test and is not drawn.
    const double tw = size * w / longer;
    const double th = size * h / longer;
    if (tw < 0.0001 || th < 0.0001)
        return QRectF();
    return QRectF(c.x() - tw / 2.0, c.y() - th / 2.0, tw, th);
}

// Resizes each curve to the rectangle from sizedRect() and leaves out those that vanish. Curves
// are changed in place, so the centre and proportions must be read from the box before the resize.
void HalftoneStrokesTemplateData::renderThickness(RenderStrokesData*, QList<TGraphicsBase>& strokes)
{
    QList<TGraphicsBase> kept;
    kept.reserve(strokes.size());
    for (const TGraphicsBase& item : qAsConst(strokes)) {
        CurveData* curve = item.isNull() ? nullptr : dynamic_cast<CurveData*>(item.vxGraphics::data());
        if (!curve)
            continue;
        const QRectF box = curve->boundingRect();
        const QRectF r = sizedRect(box.center(), box.width(), box.height());
        if (r.width() == 0.0 && r.height() == 0.0)
            continue;
        curve->resize(r);
        kept.append(item);
    }
    strokes = kept;
    // The items were resized in place: the next render starts from the cells again.
    setNeedRender(RenderAll);
}
