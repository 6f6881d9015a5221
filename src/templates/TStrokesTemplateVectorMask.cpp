// The vector-mask step: line strokes are kept and thinned where the group's
// rasterised mask is, solid shapes are cut by the mask curves themselves.

#include "templates/TStrokesTemplate.h"
#include "templates/TemplateStepSupport.h"

#include "geometry/AlphaTiles.h"
#include "templates/StrokeMaskReader.h"
#include "geometry/Blur.h"
#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"
#include "geometry/vShape.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"

#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

using namespace TemplateSteps;

// The soft edge the step gives a mask that the group rasterised sharp.
const float MaskFeather = 5.0f;

// The region of the mask curves: where they overlap they unite, a curve
// whose box lies inside another's cuts a hole (and one inside a hole fills
// again), whatever the direction each was drawn in. Plain odd-even adding
// would turn the overlap of two curves into a hole.
QPainterPath maskPathOf(const QList<TGraphicsBase>& curves)
{
    struct Entry
    {
        QPainterPath path;
        QRectF bounds;
        double area;
    };
    QVector<Entry> entries;
    for (const TGraphicsBase& item : curves) {
        if (!isCurve(item))
            continue;
        const vCurve curve(item);
        QPainterPath path = curve.getPath();
        if (path.isEmpty())
            continue;
        entries.append(Entry{path, path.boundingRect(), curve->getSquare()});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::abs(a.bounds.width() * a.bounds.height()) > std::abs(b.bounds.width() * b.bounds.height());
    });

    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    for (int j = 0; j < entries.size(); ++j) {
        const Entry& e = entries.at(j);
        int depth = 0;
        for (int i = 0; i < j; ++i) {
            const QRectF& outer = entries.at(i).bounds;
            if (outer != e.bounds && outer.contains(e.bounds))
                ++depth;
        }
        // Filling curves wind one way, holes the other.
        const bool wantPositive = depth % 2 == 0;
        const bool positive = e.area >= 0.0;
        result.addPath(positive == wantPositive ? e.path : e.path.toReversed());
    }
    // Cutting hands back a mask that covers the subject as it stands, and its
    // subpaths become separate curves: overlaps must be merged into one outline.
    return entries.size() > 1 ? result.simplified() : result;
}

// Keeps the shapes whose centre lies where the mask image lets strokes show.
void keepShownShapes(const QImage& mask, const QTransform& toPixels, QList<TGraphicsBase>& strokes)
{
    QList<TGraphicsBase> kept;
    for (const TGraphicsBase& item : qAsConst(strokes)) {
        if (item.isNull())
            continue;
        const QPointF p = toPixels.map(item->boundingRect().center());
        const double x = std::floor(p.x());
        const double y = std::floor(p.y());
        if (!(x >= 0.0 && y >= 0.0 && x < mask.width() && y < mask.height()))
            continue;
        if (qAlpha(mask.pixel(int(x), int(y))) > 0)
            kept.append(item);
    }
    strokes = kept;
}

} // namespace

// ------------------------------------------------------------ cutting by paths

bool StrokesTemplateData::intersectCurveMask(const vCurve& curve, const QPainterPath& mask,
                                             QList<TGraphicsBase>& out)
{
    if (curve.isNull())
        return false;
    const QPainterPath path = curve.getPath();
    if (!mask.intersects(path))
        return false;
    if (mask.contains(path)) {
        out.append(curve);
        return true;
    }
    const int before = out.size();
    vCurve::convertPath(mask.intersected(path), out, true, curve->penColor(), curve->brushColor(), 1.0);
    return out.size() > before;
}

bool StrokesTemplateData::intersectShapeMask(const vShape& shape, const QPainterPath& mask, vShape& out)
{
    if (shape.isNull())
        return false;
    QList<TGraphicsBase> pieces;
    bool any = false;
    for (const TGraphicsBase& curve : shape.curves()) {
        if (isCurve(curve) && intersectCurveMask(vCurve(curve), mask, pieces))
            any = true;
    }
    if (!any)
        return false;
    out = vShape(pieces, shape.pen(), shape.brush(), 1.0);
    return true;
}

// ---------------------------------------------------------------- the steps

void StrokesTemplateData::renderVectorMask(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes)
{
    if (!ctx || objectType() == TracedAreaType)
        return;
    const TGraphicsBase owner = ownerGroup();
    if (owner.isNull())
        return;
    StrokesGroupData* group = TStrokesGroup(owner).data();
    // The form's mask picture is made again by other renders (a batch
    // export's beside the canvas's): copy the handle under its lock.
    QImage raster;
    {
        QMutexLocker locker(&group->imageLock());
        raster = group->maskImage();
    }
    if (raster.isNull())
        return;
    if (style == 2) {
        // Without mask curves there is no outline to cut by: only the raster
        // mask limits the shapes, each kept where its centre shows.
        if (!ctx->templateVectorMask.isEmpty())
            renderVectorMaskSolidTmpl(ctx, strokes);
        if (ctx->maskData && group->hasRasterMask())
            keepShownShapes(raster, group->getMaskTx(ctx->resolution), strokes);
        return;
    }

    // A mask blurred by the group already has its soft edge.
    const bool maskSources =
        objectType() == FreeCurveType && getPropertyInt(PropTypeConvolution, 0) == MaskConvolution;
    // A painted mask keeps its own edge: the copies of an indexed split, each
    // masked by its colour's pixels, must together cover the picture once.
    const bool painted = ctx->maskData && group->hasRasterMask();
    QImage image = raster;
    QTransform toPixels = group->getMaskTx(ctx->resolution);
    if ((ctx->vectorMaskBlur == 0.0 && !painted) || maskSources) {
        // The image covers the mask's rectangle only, with a margin narrower
        // than this edge: the edge gets room of its own, transparent like
        // everything beyond the rectangle, so that it is neither cut off nor
        // wrapped round from the opposite side, and the image's border stays
        // clear of it.
        const int room = int(std::ceil(MaskFeather)) + 2;
        QImage padded(raster.width() + 2 * room, raster.height() + 2 * room, QImage::Format_ARGB32_Premultiplied);
        if (!padded.isNull()) {
            padded.fill(Qt::transparent);
            {
                QPainter painter(&padded);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(room, room, raster);
            }
            Blur blur(MaskFeather, true);
            // Without the soft edge the sharp mask still limits the strokes.
            if (blur.process(padded)) {
                image = blur.result();
                toPixels *= QTransform::fromTranslate(room, room);
            }
        }
    }
    // The mask picture as the group keeps it is read on every render until
    // the mask changes: its summary is made once and spares most reads.
    QSharedPointer<const AlphaTiles> tiles;
    if (image.cacheKey() == raster.cacheKey())
        tiles = AlphaTiles::of(image);
    const StrokeMaskReader reader(image, toPixels, tiles.data());

    for (const TGraphicsBase& item : qAsConst(strokes)) {
        if (!isCurve(item))
            continue;
        const vCurve stroke(item);
        vIntervals shown;
        reader.mask(stroke, shown);
        vIntervals visible = intervalSet(stroke, VisibleSet);
        visible &= shown;
        stroke->setAuxValues(VisibleSet, visible);
        stroke->setAuxValues(VectorMaskSet, shown);
    }
}

void StrokesTemplateData::renderVectorMaskSolidTmpl(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes)
{
    if (!ctx || ctx->vectorMaskBlur > 0.0)
        return;
    QPainterPath mask;
    if (!fromMask)
        mask = maskPathOf(ctx->templateVectorMask);
    QList<TGraphicsBase> kept;
    for (const TGraphicsBase& item : qAsConst(strokes)) {
        if (isCurve(item)) {
            QList<TGraphicsBase> pieces;
            if (intersectCurveMask(vCurve(item), mask, pieces))
                kept += pieces;
        } else if (isShape(item)) {
            vShape cut;
            if (intersectShapeMask(vShape(item), mask, cut))
                kept.append(cut);
        }
    }
    strokes = kept;
}

// ------------------------------------------------------------------ handle

void TStrokesTemplate::renderVectorMask(RenderStrokesData* ctx) const
{
    StrokesTemplateData* d = data();
    QList<TGraphicsBase> strokes = d->children();
    d->renderVectorMask(ctx, strokes);
    if (strokes != d->children()) {
        d->clear();
        d->append(strokes);
    }
    d->setDisplayListDirty(true);
}
