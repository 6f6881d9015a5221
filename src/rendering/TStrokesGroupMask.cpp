// The mask side of a strokes group: raster-mask state and mask map, drawing
// the mask objects, splicing the vector-mask outline, wrinkles, and the
// image routines of the mask tools.

#include "rendering/TStrokesGroup.h"

#include "geometry/Edge.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "model/DebugLog.h"
#include "model/PlacementPush.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "geometry/Blur.h"
#include "rendering/RasterMask.h"
#include "templates/TStrokesTemplate.h"

#include <QColor>
#include <QDebug>
#include <QImage>
#include <QMutexLocker>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Keeps the state of a group's mask and produces its mask image. Setters record a change through
// maskChanged and clear the cached rectangle; paintMaskImage later joins the vector mask with the
// raster mask objects, using sceneToMaskTx to place picture pixels in the scene. Drawn curves are
// spliced into the vector mask by _edit_vector_mask. The image routines at the end use none of
// this mask state: they recolour pixels of the 32-bit image they are given, and borderImage relies
// on contractImage for wider borders.
const unsigned int DocumentType = 0x1000003u;

// Null both for a null handle and for an object that is not a curve, so callers can test the two
// cases at once.
CurveData* curveData(const TGraphicsBase& handle)
{
    return handle.isNull() ? nullptr : dynamic_cast<CurveData*>(handle.vxGraphics::data());
}

// Gives exactly four points, as quadToQuad requires, always in the same order, because corners of
// two polygons are paired by position.
QPolygonF corners(const QRectF& r)
{
    QPolygonF polygon;
    polygon << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
    return polygon;
}

// The inclusive box the image routines work in: the rectangle grown by
// count + 1 pixels and held inside the image.
struct WorkBox
{
    int left;
    int top;
    int right;
    int bottom;
};

WorkBox workBox(const QImage& image, const QRect& r, int count)
{
    // 64-bit sums keep a large count from overflowing. In an image 100 wide, a rectangle from 10
    // to 19 with count 3 becomes 6 to 23. One lying wholly outside ends with right below left, so
    // the loops do not run.
    const qint64 grow = qint64(count) + 1;
    const qint64 w = image.width();
    const qint64 h = image.height();
    return WorkBox{int(std::max<qint64>(r.left() - grow, 0)), int(std::max<qint64>(r.top() - grow, 0)),
                   int(std::min<qint64>(r.right() + grow, w - 1)),
                   int(std::min<qint64>(r.bottom() + grow, h - 1))};
}

quint32* row(QImage& image, int y)
{
    // Reads the line as whole pixels, which holds only for images of 32 bits a pixel; the routines
    // check the depth before coming here.
    return reinterpret_cast<quint32*>(image.scanLine(y));
}

// Right and bottom edges grown to the pixels counted; left and top stay 0.
void countInto(QRect& counted, int x, int y)
{
    // Counting starts with right and bottom at -1, an empty rectangle. A single pixel at (4, 7)
    // makes it 5 wide and 8 high.
    if (x > counted.right())
        counted.setRight(x);
    if (y > counted.bottom())
        counted.setBottom(y);
}

} // namespace

// ------------------------------------------------------- raster mask state

void StrokesGroupData::setMaskObjects(const TGraphicsGroup& objects)
{
    MaskData::maskObjects = TMaskGraphGroup(objects);
    maskChanged = true;
    clearMaskRect();
    doChanged_s();
}

void StrokesGroupData::setMaskEnabled(bool enabled)
{
    // Leaving early when nothing changes avoids having the strokes built again.
    if (mask_enabled == enabled)
        return;
    mask_enabled = enabled;
    maskChanged = true;
    clearMaskRect();
    setNeedRender(RenderContinuity);
}

void StrokesGroupData::setMaskPinned(bool pinned)
{
    joined_mask = pinned;
}

void StrokesGroupData::setMaskMapImage(const QImage& image)
{
    setMaskMapImage(image, QRectF(0, 0, image.width(), image.height()));
}

void StrokesGroupData::setMaskMapImage(const QImage&, const QRectF& rect)
{
    mask_map_rect = rect;
    maskChanged = true;
    clearMaskRect();
    setNeedRender(RenderContinuity);
}

void StrokesGroupData::_ensure_mask_map_pict(const TPict&) {}

void StrokesGroupData::_update_mask_rect() {}

QTransform StrokesGroupData::sceneToMaskTx() const
{
    const TPict picture = sourcePict();
    // Without a picture the identity is returned, so points pass unchanged.
    if (picture.isNull())
        return QTransform();
    // The picture's bounds are its own coordinates; its placement (its
    // transform and those of its owners) puts them in the scene.
    const QTransform placement = picture->transformTo(TGraphicsBase());
    const QPolygonF scene = placement.map(corners(picture->boundingRect()));
    // For a picture of 200 by 100 pixels whose bounds are 100 by 50 and lie at (10, 20) in the
    // scene, the scene point (110, 70) maps to pixel (200, 100).
    const QPolygonF pixels = corners(QRectF(0, 0, picture.width(), picture.height()));
    QTransform result;
    // Fails when the corners span no proper area, and the identity is returned then as well.
    if (!QTransform::quadToQuad(scene, pixels, result))
        return QTransform();
    return result;
}

QPointF StrokesGroupData::mapSceneToMaskMap(const QPointF& point) const
{
    // The transform is worked out afresh on each call, so code mapping many points does better to
    // fetch sceneToMaskTx once.
    return sceneToMaskTx().map(point);
}

void StrokesGroupData::_draw_mask_objects(const TGraphicsGroup& group, QImage& image) const
{
    if (image.isNull())
        return;
    // Stays 1 when there is no current document to give a resolution.
    double k = 1.0;
    const TGraphicsBase document = currentDocument();
    if (!document.isNull() && document->objectType() == DocumentType)
        k = vDocument(document).resolution();
    const QTransform& own = transform();
    QList<TGraphicsBase> objects;
    if (!group.isNull()) {
        objects = group->children();
        for (const TGraphicsBase& child : qAsConst(objects)) {
            if (curveData(child))
                PlacementPush::pushOwn(child, TGraphicsBase());
        }
    }
    // Drawn even with no objects, since inversion still matters then. Only the size of the group's
    // scale counts, not its sign: a resolution of 2 with m11 of -1.5 gives a factor of 3.
    RasterMask::draw(objects, invert_mask, image,
                     QTransform::fromScale(k * std::fabs(own.m11()), k * std::fabs(own.m22())));
}

bool StrokesGroupData::hasRasterMask() const
{
    if (!mask_enabled)
        return false;
    // An inverted mask counts even without objects, because inversion alone already changes what
    // the ground shows.
    if (invert_mask)
        return true;
    const TGraphicsGroup& objects = MaskData::maskObjects;
    return !objects.isNull() && RasterMask::holdsCurves(objects->children());
}

void StrokesGroupData::rasterMaskChanged()
{
    maskChanged = true;
    clearMaskRect();
}

void StrokesGroupData::paintMaskImage(double scale, const QRectF& fallback)
{
    // The vector side is taken for the whole group, with no template excepted. If there is no
    // raster mask, painting it is all that is needed.
    const QList<TGraphicsBase> curves = getCombinedVectorMask(TGraphicsBase());
    if (!hasRasterMask()) {
        paintMask(scale, fallback, curves);
        return;
    }
    const QList<TGraphicsBase> objects =
        MaskData::maskObjects.isNull() ? QList<TGraphicsBase>() : maskObjects()->children();
    // Inversion swaps the ground: ground that shows by itself is hidden in an inverted mask, and
    // the other way round.
    const bool groundShows = RasterMask::groundShows(objects) != invert_mask;
    // The mask objects lie in the pixels of the source picture.
    const TPict picture = sourcePict();
    const bool sized = !picture.isNull() && picture.width() >= 1 && picture.height() >= 1;
    bool invertible = false;
    const QTransform pixelsToScene = sized ? sceneToMaskTx().inverted(&invertible) : QTransform();
    if (!sized || !invertible) {
        // A mask that cannot be placed on the picture hides everything
        // rather than vanishing.
        paintMask(scale, fallback, curves);
        QMutexLocker locker(&imageLock());
        // The image painted just before is wiped in place, so it keeps its size while letting
        // nothing through.
        maskImage().fill(Qt::transparent);
        return;
    }
    const int softness = tolerance();

    QRectF area = fallback;
    if (curves.isEmpty()) {
        // The strokes can show only where the mask shows them: a mask image
        // of that area alone is quicker to make and to read.
        QRectF shown(QPointF(0, 0), QSizeF(picture.width(), picture.height()));
        // When the ground is hidden, only the objects can show anything, so the area shrinks to
        // their bounds with 2 pixels to spare on each side. With an inverted mask or a showing
        // ground the whole picture stays in.
        if (!invert_mask && !RasterMask::groundShows(objects))
            shown = shown.intersected(RasterMask::bounds(objects).adjusted(-2, -2, 2, 2));
        shown = pixelsToScene.mapRect(shown);
        // An empty fallback sets no limit and takes the shown area as it is.
        area = area.isEmpty() ? shown : area.intersected(shown);
        // If the two do not overlap, a rectangle of no size at the corner of the shown area keeps
        // a definite place.
        if (area.isEmpty())
            area = QRectF(shown.topLeft(), QSizeF(0, 0));
        // Without softness there is nothing to blur, so no second image is needed.
        if (softness == 0) {
            // The edits are laid straight into the mask image, within the
            // pixels the area covers.
            QRect covered;
            QImage image = rasteriseArea(scale, area, groundShows, covered);
            if (!image.isNull() && !covered.isEmpty()) {
                QPainter painter(&image);
                // The clip is set before the transform, so it is measured in pixels of the mask
                // image.
                painter.setClipRect(covered);
                // The left factor applies first: picture pixels go to the scene, then to the mask
                // image.
                painter.setTransform(pixelsToScene * getMaskTx(scale));
                RasterMask::paintEdits(objects, invert_mask, painter);
            }
            storeMask(image);
            return;
        }
    }

    // The vector mask, cut to the raster mask laid out over the same pixels.
    paintMask(scale, area, curves);
    // Held to the end of the method, because the image is changed in place through the reference
    // below.
    QMutexLocker locker(&imageLock());
    QImage& image = maskImage();
    if (image.isNull())
        return;
    QImage limit(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (limit.isNull())
        return;
    // Beyond the picture the raster mask hides, as it does where it shows nothing.
    limit.fill(Qt::transparent);
    {
        const QRectF pixels(0, 0, picture.width(), picture.height());
        QPainter painter(&limit);
        painter.setTransform(pixelsToScene * getMaskTx(scale));
        // Set after the transform, so this clip is in picture pixels and follows the picture
        // wherever it is placed.
        painter.setClipRect(pixels);
        // Only the opacity of the black counts, as the final step uses the alpha of this image
        // alone.
        if (groundShows)
            painter.fillRect(pixels, Qt::black);
        RasterMask::paintEdits(objects, invert_mask, painter);
    }
    if (softness > 0) {
        // The same soft edge as the vector mask's: the tolerance lets
        // neighbouring masks overlap.
        Blur blur(float(softness), false);
        // If blurring fails, the hard-edged limit is used as it is.
        if (blur.process(limit))
            limit = blur.result();
    }
    QPainter painter(&image);
    // Multiplies what is already in the image by the limit's alpha: 255 keeps a pixel, 128 leaves
    // about half and 0 removes it.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(0, 0), limit);
}

QRect StrokesGroupData::maskContract(int)
{
    return QRect(0, 0, 0, 0);
}

QRect StrokesGroupData::maskExpand(int)
{
    return QRect(0, 0, 0, 0);
}

QRect StrokesGroupData::maskBorder(int)
{
    return QRect(0, 0, 0, 0);
}

QPainterPath StrokesGroupData::getBorderPath(int) const
{
    return QPainterPath();
}

// -------------------------------------------------------------- vector mask

void StrokesGroupData::_edit_vector_mask(const vCurve& curve, int mode)
{
    // Unites the drawn curve with the mask or subtracts it by joining one stretch of the curve to
    // one stretch of the mask outline it crosses. Curves with fewer than two nodes are ignored.
    CurveData* c = curveData(curve);
    if (!c || c->nodesCount() < 2)
        return;
    QList<TGraphicsBase>& mask = vectorMask();
    const QPainterPath outline = getVectorMaskPath(mask);
    const bool startsInside = outline.contains(c->nodes().first().position);
    // The stretch of the curve that lies outside the mask when uniting, or
    // inside it when subtracting, runs around the curve's end.
    const bool aroundEnd = (!startsInside && mode == Unite) || (startsInside && mode == Subtract);

    QList<Edge> edges = Edge::generateEdges(mask, 0, 0.5);
    // The tag 1 sets the drawn curve apart from the mask's 0, which is what puts the mask on the
    // first side of each crossing.
    edges += Edge::generateEdges(curve, 1, 0.5, -1);
    QVector<Edge::IntersectionInfo> crossings;
    Edge::getIntersections(edges, crossings, true);

    if (crossings.isEmpty()) {
        // Without crossings, a curve united from outside or subtracted from inside becomes an
        // outline of its own. In the other two cases the mask curves it encloses are removed.
        if (aroundEnd) {
            appendVectorMask(TGraphicsBase(curve));
            return;
        }
        // Loops over a copy, because curves are removed from the mask itself on the way.
        const QList<TGraphicsBase> snapshot = mask;
        for (const TGraphicsBase& handle : snapshot) {
            if (curveData(handle) && c->contains(vCurve(handle)))
                mask.removeAll(handle);
        }
        vectorMaskChanged();
        return;
    }

    // A curve that crosses the outline once encloses nothing to splice in.
    if (crossings.size() < 2)
        return;
    // The mask curve is the first side of every record (the smaller tag).
    const Edge::IntersectionInfo& first = crossings.first();
    const Edge::IntersectionInfo& last = crossings.last();
    const vCurve crossed = first.curve1;
    // Both crossings must lie on the same mask curve, as only one is replaced. The counts are
    // divisors below, so they must be positive.
    if (crossed.isNull() || crossed != last.curve1 || first.count1 <= 0 || first.count2 <= 0
        || last.count1 <= 0 || last.count2 <= 0)
        return;

    vCurveCalculator own(curve);
    const double cn = own.count();
    // Turns a position among the edges into a curve parameter: position 30 of 120 on a curve with
    // a count of 4 gives 1.0.
    const double a = first.pos2 * cn / first.count2;
    const double b = last.pos2 * cn / last.count2;
    // With crossings at 1 and 3 on a count of 4, the stretch around the end runs from 3 to 5,
    // passing the start at 4; the other runs from 1 to 3.
    const vCurve piece = aroundEnd ? own.clone(std::max(a, b), std::min(a, b) + cn)
                                   : own.clone(std::min(a, b), std::max(a, b));

    vCurveCalculator other(crossed);
    const double mn = other.count();
    const double p = first.pos1 * mn / first.count1;
    const double q = last.pos1 * mn / last.count1;
    // Both modes keep the mask stretch outside the drawn curve. If the mask curve's first node is
    // inside, that is the stretch between the crossings, which avoids the node; otherwise it is
    // the one running around the end.
    const bool between = curve.getPath().contains(crossed->nodes().first().position);
    const vCurve splice = between ? other.clone(std::min(p, q), std::max(p, q))
                                  : other.clone(std::max(p, q), std::min(p, q) + mn);

    // Two crossings at one place give no outline: the mask curve is kept
    // rather than replaced by a degenerate one.
    if (piece->nodesCount() < 2 || splice->nodesCount() < 2)
        return;
    const QPointF end = splice->nodes().last().position;
    // The piece must begin where the splice ends. If its last node is nearer than its first, it
    // runs the wrong way and is reversed, or the outline would cross itself.
    if (QLineF(end, piece->nodes().last().position).length()
        < QLineF(end, piece->nodes().first().position).length())
        piece->reverse();
    splice->appendNodes(piece->nodes());
    splice->setClosed(true);
    splice->updateCurve();
    // The old curve goes only now, after all the checks, so each early return above leaves it in
    // the mask.
    mask.removeAll(crossed);
    appendVectorMask(TGraphicsBase(splice));
}

// ----------------------------------------------------------------- wrinkles

void StrokesGroupData::appendWrinkle(const vCurve& curve)
{
    if (curve.isNull())
        return;
    curve.setPenColor(QColor(Qt::green));
    MaskData::wrinkles.append(curve);
    // The group becomes the owner of the wrinkle it has just listed.
    curve->setOwner(selfHandle());
    doChanged_s();
}

// ------------------------------------------------------------ image routines

QRect StrokesGroupData::contractImage(QImage& image, const QRect& rect, int count, quint32 value, quint32 key)
{
    // Shrinks the area coloured key: over count passes, key pixels touching the rest turn into
    // value, one ring at a time, diagonal neighbours included. Returns the extent of the key
    // pixels left, measured from the origin, or an empty rectangle for a null image or one that is
    // not 32-bit.
    vEnvironment::progressTime.restart();
    QRect counted(QPoint(0, 0), QPoint(-1, -1));
    if (image.isNull() || image.depth() != 32)
        return counted;
    const WorkBox box = workBox(image, rect, count);

    quint32 source = value;
    for (int pass = 0; pass < count; ++pass) {
        // Each ring gets its own temporary number, so a pass spreads only from the ring before it
        // and not from pixels it has just changed. With count 3 the rings are 2, 1 and 0. Value
        // and key must therefore lie outside 0 to count - 1.
        const quint32 target = quint32(count - 1 - pass);
        // The scan keeps clear of the box's edges, so the neighbours it reads and writes stay
        // inside the box.
        for (int y = box.top + 1; y <= box.bottom - 2; ++y) {
            for (int x = box.left + 1; x <= box.right - 2; ++x) {
                if (row(image, y)[x] != source)
                    continue;
                for (int ny = y - 1; ny <= y + 1; ++ny) {
                    quint32* line = row(image, ny);
                    for (int nx = x - 1; nx <= x + 1; ++nx) {
                        if ((nx != x || ny != y) && line[nx] == key)
                            line[nx] = target;
                    }
                }
            }
        }
        source = target;
    }

    // Replaces the temporary ring numbers by value. Any other colour in this area that is not key
    // becomes value too.
    for (int y = box.top; y <= box.bottom - 1; ++y) {
        quint32* line = row(image, y);
        for (int x = box.left; x <= box.right - 1; ++x) {
            if (line[x] == key)
                countInto(counted, x, y);
            else
                line[x] = value;
        }
    }
    qCDebug(debugLog).nospace() << "elapsed: " << vEnvironment::progressTime.elapsed();
    return counted;
}

QRect StrokesGroupData::borderImage(QImage& image, const QRect& rect, int count, quint32 key, quint32 value)
{
    // Draws a border where key pixels meet others: a first sweep marks pixels in their low bits,
    // and a second rewrites them as value or key. The colours that were in the box are lost.
    vEnvironment::progressTime.restart();
    QRect counted(QPoint(0, 0), QPoint(-1, -1));
    if (image.isNull() || image.depth() != 32)
        return counted;
    const WorkBox box = workBox(image, rect, count);
    const quint32 low = 0xfu;
    // The low four bits carry the marks, so they are left out of the comparison; marks from
    // neighbouring blocks then cannot change what counts as key.
    const quint32 keyHigh = key & ~low;

    for (int y = box.top; y + 1 <= box.bottom; ++y) {
        quint32* upper = row(image, y);
        quint32* lower = row(image, y + 1);
        // Starts one column in, because each block of 2 by 2 also takes the column to the left.
        for (int x = box.left + 1; x <= box.right - 1; ++x) {
            quint32* block[4] = {&upper[x - 1], &upper[x], &lower[x - 1], &lower[x]};
            int keys = 0;
            for (quint32* pixel : block) {
                if ((*pixel & ~low) == keyHigh)
                    ++keys;
            }
            // None or four key pixels mean that no edge runs through the block; one to three mean
            // that it does.
            const bool uniform = keys == 0 || keys == 4;
            for (quint32* pixel : block)
                *pixel = uniform ? (*pixel & ~low) : (*pixel | 1u);
        }
    }

    for (int y = box.top; y <= box.bottom - 1; ++y) {
        quint32* line = row(image, y);
        for (int x = box.left; x <= box.right - 1; ++x) {
            // The lowest bit is the mark: marked pixels form the border, and the others become key
            // whatever they were.
            if (line[x] & 1u) {
                line[x] = value;
                countInto(counted, x, y);
            } else {
                line[x] = key;
            }
        }
    }
    // Thickens the border by turning key pixels next to it into value: a count of 5 adds 3 rings.
    // Note that contractImage takes value before key, the reverse of this method.
    if (count > 3)
        counted = counted.united(contractImage(image, rect, count - 2, value, key));
    qCDebug(debugLog).nospace() << "elapsed: " << vEnvironment::progressTime.elapsed();
    return counted;
}
