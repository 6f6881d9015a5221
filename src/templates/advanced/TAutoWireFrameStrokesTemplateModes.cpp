// The four ways the outlines template finds its lines in the picture.

#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"

#include "geometry/LengthUnits.h"
#include "geometry/Blur.h"
#include "geometry/SaturatingInt.h"
#include "geometry/ScanlinesQImage.h"
#include "geometry/vReduce.h"
#include "geometry/vxImageConturIterator.h"
#include "model/DebugLog.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"
#include "templates/RenderingProgressNotifier.h"
#include "templates/advanced/GaborPack.h"
#include "templates/advanced/Scribble.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Multiplying millimetres by this and by a resolution in pixels per point gives pixels, the unit
// the modes work in.
const double PointsPerMm = LengthUnits::ParameterPointsPerMillimetre;
const double Pi = 3.14159265358979323846;
// Pending events are let through this often while contours are traced.
const qint64 EventsInterval = 20;

// Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2. The floor has already removed the
// fraction, so the truncation only changes the type.
int roundHalfUp(double value)
{
    return truncatedInt(std::floor(value + 0.5));
}

QPolygonF cornersOf(const QRectF& r)
{
    // The order matters, because quadToQuad pairs corners by position: both rectangles passed to
    // it must list theirs the same way round from the same corner.
    return QPolygonF() << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
}

// The form's rectangle in the scene: the bounds of its outline, or of its
// mapped unit square when it has no edges.
QRectF formRect(FormCalculator* form)
{
    // Without a form the result is a null rectangle, which createStrokes takes as the sign to use
    // the picture's own box.
    if (!form)
        return QRectF();
    const QRectF bounds = form->outlineBounds();
    // A rectangle is null only when width and height are both zero, so the bounds of a purely
    // horizontal or vertical outline are still used.
    if (!bounds.isNull())
        return bounds;
    const QPolygonF corners = QPolygonF() << form->getNewXY(0, 0) << form->getNewXY(1, 0) << form->getNewXY(1, 1)
                                          << form->getNewXY(0, 1);
    return corners.boundingRect();
}

inline int blueAt(const QImage& image, int x, int y)
{
    // In a 32-bit ARGB pixel the lowest byte is blue, which stands for the grey here. Neither
    // format nor position is checked: the image must be 32-bit and the caller must keep x and y
    // inside it.
    return int(reinterpret_cast<const quint32*>(image.constScanLine(y))[x] & 0xffu);
}

vCurve openCurve(const QVector<vNode>& nodes)
{
    return vCurve(nodes, false, QColor(Qt::black), QColor(0, 0, 0, 0));
}

void letEventsThrough(QElapsedTimer& since)
{
    // The interval is in milliseconds. The clock restarts after the events have run, so time spent
    // in their handlers does not count towards the next interval.
    if (since.elapsed() >= EventsInterval && QCoreApplication::instance()) {
        QCoreApplication::processEvents();
        since.restart();
    }
}

void reportTrace(int value)
{
    // Only a hub that exists already: a render thread must not make one.
    if (vEnvironment::_instance)
        vEnvironment::_instance->_rendering_progress(QStringLiteral("trace"), value);
}

} // namespace

// -------------------------------------------------------------------- build

void AutoWireFrameStrokesTemplateData::createStrokes(RenderStrokesData* ctx)
{
    needSources = false;
    needContinuity = true;
    needColors = true;
    // The old lines go before the first check, so an early return leaves an empty group and not
    // the result of an earlier run.
    source_curves = TGraphicsGroup();
    sourceRect = QRectF(0, 0, 1, 1);
    if (!ctx || ctx->sourcePict.isNull())
        return;
    const TPict& picture = ctx->sourcePict;
    bool invertible = false;
    const QTransform placement = picture->transformTo(TGraphicsBase());
    // The clone is cut in the picture's own coordinates, which takes the inverse placement. A
    // picture squeezed to zero width or height has none, and gives no lines.
    const QTransform toOwn = placement.inverted(&invertible);
    if (!invertible)
        return;
    QRectF form = formRect(ctx->formCalculator);
    if (form.isNull())
        form = placement.mapRect(picture->boundingRect());
    // For a turned picture, mapRect yields the upright box around the turned form, so the clone
    // can cover more than the form itself.
    const TPict clone = picture.clone(toOwn.mapRect(form));
    if (clone.isNull())
        return;
    // blueAt and the scan line casts in the modes read four bytes per pixel, so this conversion
    // must come before the switch.
    const QImage image = clone->image().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return;
    const double resolution = clone.hResolution() > 0.0 ? clone.hResolution() : 1.0;

    switch (outline_type) {
    case 0: handStrokes(image); break;
    case 1: greyLevels(image); break;
    case 2:
        if (parity == 1 || parity == 2) {
            gaborRidges(image, parity, resolution);
        } else {
            // Any other parity runs both filters. The second run adds to the same group, so the
            // result holds the lines of both.
            gaborRidges(image, 1, resolution);
            gaborRidges(image, 2, resolution);
        }
        break;
    case 3: scribbles(image, resolution); break;
    default: break;
    }
    // The lines are still in pixels here, so the limit is converted from millimetres to pixels and
    // the test must come before the mapping to the unit square. Hand strokes are left out and have
    // their own minimum of five nodes.
    if (outline_type >= 1 && outline_type <= 3)
        dropSmallLines(std::max(clearing_level, 0) * PointsPerMm * resolution);

    QTransform toUnit;
    // The width and height of the image become 1: in an image of 200 by 100 the point (50, 50)
    // ends at (0.25, 0.5). This matches the sourceRect set at the start.
    if (QTransform::quadToQuad(cornersOf(QRectF(0, 0, image.width(), image.height())),
                               cornersOf(QRectF(0, 0, 1, 1)), toUnit))
        source_curves->applyTransform(toUnit);
}

void AutoWireFrameStrokesTemplateData::dropSmallLines(double size)
{
    // The loop runs over its own list, so removing a line from the group does not disturb the
    // iteration.
    const QList<TGraphicsBase> lines = source_curves->children();
    for (const TGraphicsBase& line : lines) {
        if (line.isNull())
            continue;
        const QRectF box = line->boundingRect();
        // Both sides must be small. With a size of 10, a line of 8 by 9 goes, while a straight one
        // of 40 by 0 stays.
        if (box.width() <= size && box.height() <= size)
            source_curves->remove(line);
    }
}

// ------------------------------------------------------------ hand strokes

void AutoWireFrameStrokesTemplateData::handStrokes(const QImage& image)
{
    // Detailing is held in 0..100, so the work image is the clone's own size.
    const int detail = boundedDetailing(detailing);
    // Strokes brighten the pixels they pass, so they need a deep copy that leaves the caller's
    // image alone.
    QImage work = image.copy();
    const int w = work.width();
    const int h = work.height();

    rasterOverlay = QImage(3 * w, 3 * h, QImage::Format_ARGB32_Premultiplied);
    rasterOverlayValid = !rasterOverlay.isNull();
    std::unique_ptr<QPainter> preview;
    if (rasterOverlayValid) {
        rasterOverlay.fill(Qt::transparent);
        preview.reset(new QPainter(&rasterOverlay));
        // The overlay has three times the clone's size, and the scale lets strokes be drawn on it
        // in clone pixels. The painter must be gone before the overlay is replaced; the unique_ptr
        // ends it on return.
        preview->setTransform(QTransform::fromScale(3.0, 3.0));
        preview->setPen(QPen(QBrush(Qt::black), base_width * PointsPerMm, Qt::SolidLine, Qt::SquareCap,
                             Qt::BevelJoin));
        preview->setBrush(Qt::NoBrush);
        preview->setRenderHint(QPainter::Antialiasing, true);
    }

    // Holds the odds against a seed for a grey k: (k + 1)² / 256 + 2, cut to an integer. Black
    // gives 2, so one pixel in two, 127 gives 66 and white 258. The smallest entry is 2, so the
    // remainder below never divides by zero.
    int table[256];
    for (int k = 0; k < 256; ++k)
        table[k] = int((k + 1.0) * (k + 1.0) / 256.0 + 2.0);

    const double m = boundedDisplacement(vert_disp) / 100.0;
    QVector<QPoint> seeds;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Detailing thins the candidates first: at 90 the draws 91 to 99 are skipped, at 0
            // only a draw of 0 passes.
            if (std::rand() % 100 > detail)
                continue;
            const int b = blueAt(work, x, y);
            // The share m mixes the pixel's grey with white. At 100 percent seeds follow the dark
            // parts, at 0 every pixel counts as 255 and seeds are sparse and even. At 50 percent a
            // black pixel gives 127 and so one chance in 66.
            const int k = std::clamp(int(m * b + (1.0 - m) * 255.0), 0, 255);
            if (std::rand() % table[k] == 0)
                seeds.append(QPoint(x, y));
        }
    }

    // Probes lie one pixel from p. A margin of two keeps them inside the image after rounding:
    // with p rounding to a column in 2..w-3, the probes round to 1..w-2, and blueAt has no check
    // of its own.
    const QRect inner(2, 2, w - 4, h - 4);
    const qint64 limit = qint64(depth) * 100;
    auto heading = [](double degrees) {
        const double a = degrees * Pi / 180.0;
        // The sine is negated because y grows downwards, so a growing angle turns anticlockwise on
        // the screen.
        return QPointF(std::cos(a), -std::sin(a));
    };
    auto rounded = [](const QPointF& p) { return QPoint(roundHalfUp(p.x()), roundHalfUp(p.y())); };
    for (const QPoint& seed : qAsConst(seeds)) {
        QPoint pixel = seed;
        double u = double(std::rand() % 360);
        QPointF p = seed;
        QVector<vNode> nodes;
        int sameSteps = 0;
        for (;;) {
            const QPoint here = rounded(p);
            if (!inner.contains(here))
                break;
            const QPointF left = p + heading(u - 45.0);
            const QPointF right = p + heading(u + 45.0);
            const QPoint l = rounded(left);
            const QPoint r = rounded(right);
            const int lv = blueAt(work, l.x(), l.y());
            const int rv = blueAt(work, r.x(), r.y());
            p += heading(u);
            const QPoint s = rounded(p);
            const int sv = blueAt(work, s.x(), s.y());
            // A turn needs a probe strictly darker than the other two points; on a tie the stroke
            // goes straight on. The probes lie at 45 degrees, but the heading changes by the angle
            // setting: at 45 the stroke continues the way it looked, smaller values bend it more
            // gently.
            if (lv < rv && lv < sv) {
                u -= angle;
                p = left;
            } else if (rv < lv && rv < sv) {
                u += angle;
                p = right;
            }
            const QPoint reached = rounded(p);
            // A step of length 1 can round to the pixel it came from. Such steps add no node, and
            // ten in a row end the stroke, so it cannot circle on one spot forever.
            if (reached == pixel) {
                if (++sameSteps >= 10)
                    break;
                continue;
            }
            sameSteps = 0;
            if (!QRect(0, 0, w, h).contains(reached))
                break;
            // Each visit brightens the pixel by a tenth, which steers later strokes elsewhere; 100
            // becomes 110, while black stays 0. From 232 up the result exceeds 254 and the stroke
            // ends there without a node, whereas 231 gives 254 and goes on. The write clears the
            // other channels, which nothing reads from this copy.
            const int v = int(blueAt(work, reached.x(), reached.y()) * 1.1);
            reinterpret_cast<quint32*>(work.scanLine(reached.y()))[reached.x()] = quint32(std::min(v, 255));
            if (v > 254)
                break;
            nodes.append(vNode(reached.x(), reached.y(), vNode::SplineNode));
            // The test follows the append, so depth 1 ends a stroke at 101 nodes.
            if (nodes.size() > limit)
                break;
            pixel = reached;
        }
        // A dropped stroke still leaves its brightened pixels behind for the seeds that follow.
        if (nodes.size() < 5)
            continue;
        vCurve stroke = openCurve(nodes);
        stroke->averanging(smoothness, AverangingXY);
        if (preview)
            preview->drawPath(stroke->getPath());
        const vCurve reduced = vReduce::reduceCurve(stroke, 1.0, 1.0);
        if (!reduced.isNull() && dispersion > 0.0)
            reduced->addDispersion(dispersion);
        // The reduced curve is taken only if it really has fewer nodes; otherwise the smoothed
        // stroke is kept. Dispersion was applied to the reduced curve, so it shows just when that
        // one is chosen.
        const vCurve kept =
            !reduced.isNull() && reduced->nodesCount() < stroke->nodesCount() ? reduced : stroke;
        if (kept->nodesCount() >= 2)
            source_curves->add(openCurve(kept->nodes()));
    }
}

// ------------------------------------------------------------- grey levels

void AutoWireFrameStrokesTemplateData::greyLevels(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const int up = std::clamp(uplimit, 0, 255);
    const int down = std::clamp(downlimit, 0, 255);
    // Detailing in 0..100 makes the step at least one level down, so the
    // levels run out.
    const int step = boundedDetailing(detailing) - 101;
    QElapsedTimer since;
    since.start();
    // Levels are 255 minus the limits and go downwards. With uplimit 0, downlimit 255 and
    // detailing 90 the step is -11, giving 24 levels from 255 to 2. The loop tests at its end, so
    // the first level is traced even when the range is empty.
    int level = 255 - up;
    do {
        QImage work(w, h, QImage::Format_ARGB32);
        if (work.isNull())
            return;
        for (int y = 0; y < h; ++y) {
            const quint32* in = reinterpret_cast<const quint32*>(image.constScanLine(y));
            quint32* out = reinterpret_cast<quint32*>(work.scanLine(y));
            const bool edgeRow = y == 0 || y == h - 1;
            for (int x = 0; x < w; ++x) {
                // The frame counts as white, and no level exceeds 255, so it is never inside an
                // area. Dark areas that touch the picture's edge thus get outlines that close
                // within the image.
                const bool border = edgeRow || x == 0 || x == w - 1;
                const int blue = border ? 255 : int(in[x] & 0xffu);
                // Splits the picture in two for the tracer: 0 where it is darker than the level,
                // 255 in the blue byte elsewhere. A grey equal to the level belongs to the light
                // side.
                out[x] = blue < level ? 0u : 0xffu;
            }
        }
        ScanlinesQImage lines(&work);
        vxImageConturIterator tracer(&lines);
        QList<TGraphicsBase> kept;
        QPoint start(0, 0);
        while (tracer.getStart(start)) {
            letEventsThrough(since);
            vCurve contour(0);
            ContursAccumulator receiver(contour);
            tracer.iterateImageContour(start, level, &receiver);
            // The receiver appended nodes directly to the list, so the curve is brought up to date
            // before it is counted and smoothed.
            contour->updateCurve();
            if (contour->nodesCount() < 5)
                continue;
            contour->setClosed(true);
            if (smoothness != 0)
                contour->averanging(smoothness, AverangingXY);
            kept.append(contour);
        }
        source_curves->append(kept);
        level += step;
    } while (level >= 257 - down);
}

// ------------------------------------------------------------ Gabor ridges

QVector<QPointF> AutoWireFrameStrokesTemplateData::traceRidge(GaborPack& pack, const QPointF& start,
                                                              int direction, double width) const
{
    const int density = std::clamp(trace_density, 0, 3);
    QVector<QPointF> forward;
    QVector<QPointF> backward;
    const QRectF inside(0, 0, pack.width(), pack.height());
    auto within = [&inside](const QPointF& p) {
        return p.x() >= 0.0 && p.y() >= 0.0 && p.x() < inside.width() && p.y() < inside.height();
    };
    for (int sweep = 0; sweep < 2; ++sweep) {
        QVector<QPointF>& points = sweep == 0 ? forward : backward;
        // Directions are numbered in steps of 15 degrees, 24 to the circle, so adding 12 turns
        // round. The first sweep clears responses near the start before the second begins from the
        // same point.
        int c = sweep == 0 ? direction : (direction + 12) % 24;
        QPointF p = start;
        for (int n = 0; n < 254; ++n) {
            if (!within(p))
                break;
            // m starts as p and is handed to getMaxAt as the place to fill in; both the recorded
            // point and the next step are based on it.
            QPointF m = p;
            const double v = pack.getMaxAt(c, p, m);
            points.append(m + QPointF(0.5, 0.5));
            p = m + stepVectors.at(c);
            double u = 0.0;
            double w = 0.0;
            // The look ahead at the two neighbouring directions must happen before clearNorm
            // below, which clears those same directions around m. Outside the image both stay 0
            // and cannot win.
            if (within(p)) {
                QPointF ignored = p;
                u = pack.getMaxAt((c + 23) % 24, p, ignored) / 255.0;
                ignored = p;
                w = pack.getMaxAt((c + 1) % 24, p, ignored) / 255.0;
            }
            // Offsets count from the current direction, with 23 meaning one step back. Densities 0
            // to 3 clear 3, 5, 7 and 12 of the 24 directions, so a higher setting removes more of
            // the lines that cross or run near this one.
            QList<int> erased{0, 1, 23};
            if (density >= 1)
                erased << 2 << 22;
            if (density >= 2)
                erased << 3 << 21;
            if (density >= 3)
                erased << 4 << 20 << 5 << 19 << 6;
            for (int offset : qAsConst(erased))
                pack.clearNorm(m, (c + offset) % 24, width);
            // Going straight on counts double, which keeps lines from wavering: with a response of
            // 100 ahead, a neighbour has to exceed 200 to cause a turn.
            double best = 2.0 * v / 255.0;
            int next = c;
            if (u > best) {
                best = u;
                next = (c + 23) % 24;
            }
            if (w > best) {
                best = w;
                next = (next + 1) % 24;
            }
            // Ends the sweep once the doubled response and both neighbours are under one grey
            // level, since no ridge is left to follow.
            if (best * 255.0 < 1.0)
                break;
            c = next;
        }
    }
    // The backward half is reversed and put first, so the path runs from one end through the start
    // to the other end.
    QVector<QPointF> path;
    path.reserve(forward.size() + backward.size());
    for (int i = backward.size() - 1; i >= 0; --i)
        path.append(backward.at(i));
    path += forward;
    return path;
}

void AutoWireFrameStrokesTemplateData::gaborRidges(const QImage& image, int parityMode, double resolution)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    reportTrace(1);
    // Held here, not written back: a render changes no setting.
    const int detail = boundedDetailing(detailing);
    float wavelength = 0.0f;
    float factor = 1.0f;
    // Depths 1 to 8 use the table, two to a wavelength, with the factor telling the pair apart:
    // depth 3 gives 5 and 1.5, depth 4 gives 5 and 1. Other depths use depth + 2, so 9 gives 11.
    if (depth >= 1 && depth <= 8) {
        static const float wavelengths[8] = {6, 6, 5, 5, 4, 4, 3, 3};
        wavelength = wavelengths[depth - 1];
        factor = depth % 2 == 1 ? 1.5f : 1.0f;
    } else {
        wavelength = float(depth) + 2.0f;
    }
    GaborPack pack(wavelength, factor, Gabor::ParityMode(parityMode),
                   Gabor::TraceDensity(std::clamp(trace_density, 0, 3)));
    RenderingProgressNotifier* notifier = progressNotifier();
    QObject::connect(&pack, &GaborPack::progress, notifier, &RenderingProgressNotifier::renderingProgress);
    // Twelve filters over 180 degrees lie 15 degrees apart. The scan over 12 matrices and the 24
    // step vectors below rely on this number and must change with it.
    pack.process(image, 12, 0.0f, 180.0f, false);
    if (pack.count() < 1) {
        qDebug("no matrixes generated!");
        return;
    }
    // traceRidge indexes this table by direction, so it has to be filled before the first trace.
    // Entry 0 points right and entry 6 points down, as y grows downwards.
    stepVectors.clear();
    for (int i = 0; i < 24; ++i) {
        const double a = 15.0 * i * Pi / 180.0;
        stepVectors.append(QPointF(std::cos(a), std::sin(a)));
    }
    pack.ensureClearPainters();
    emit notifier->renderingProgress(10);

    const int w = pack.width();
    const int h = pack.height();
    // The width cleared around a line is a third of the wavelength but at least one pixel: 2 for a
    // wavelength of 6, 1 for 3.
    const double width = std::max(1.0, double(wavelength) / 3.0);
    QList<TGraphicsBase> traced;
    // Strong ridges are traced first and clear their surroundings, so weaker passes find what is
    // left. Detailing 90 gives 11 passes from 251 down to 22 in steps of 22.9; detailing 0 stops
    // above 101 after 31 smaller steps.
    for (double t = 251.0; t >= 101.0 - detail; t -= (2.0 * detail + 49.0) / 10.0) {
        qCDebug(debugLog) << "  th" << t;
        if (w >= 5 && h >= 5) {
            for (int i = 2; i <= h - 3; ++i) {
                for (int j = 2; j <= w - 3; ++j) {
                    int best = 0;
                    int index = -1;
                    for (int k = 0; k < 12; ++k) {
                        // The responses are looked up afresh for each pixel and pass, because
                        // traceRidge clears them while the scan is going on.
                        const QImage& response = pack.matrix(k);
                        if (response.isNull())
                            continue;
                        const int v = blueAt(response, j, i);
                        if (v > best) {
                            best = v;
                            index = k;
                        }
                    }
                    // The index stays -1 when no filter responds above 0. On a tie the lower
                    // direction wins, as the comparison is strict.
                    if (index < 0 || best < t)
                        continue;
                    const QVector<QPointF> points = traceRidge(pack, QPointF(j, i), index, width);
                    if (points.isEmpty())
                        continue;
                    QPainterPath path(points.first());
                    for (int n = 1; n < points.size(); ++n)
                        path.lineTo(points.at(n));
                    vCurve::convertPath(path, traced, false, QColor(Qt::red), QColor(0, 0, 0, 0), 1.0);
                }
            }
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        reportTrace(int((251.0 - t) * 100.0 / 255.0));
    }
    qDebug("  done.");

    const double shortest = std::max(clearing_level, 0) * PointsPerMm * resolution;
    for (const TGraphicsBase& item : qAsConst(traced)) {
        vCurve line(item);
        // This measures the length along the line, before smoothing, while dropSmallLines later
        // tests its box. A tightly curled line can pass here and still be dropped there.
        if (line.isNull() || line.getLength(5) < shortest)
            continue;
        line->averanging(smoothness, AverangingXY);
        if (line->nodesCount() <= 1)
            continue;
        const vCurve reduced = vReduce::reduceCurve(line, 1.0, 1.0);
        // Unlike in handStrokes there is no fallback: a line whose reduction is null is left out.
        if (!reduced.isNull())
            source_curves->add(reduced);
    }
}

// --------------------------------------------------------------- scribbles

void AutoWireFrameStrokesTemplateData::scribbles(const QImage& image, double resolution)
{
    // The hatching is turned by the scribble itself, which keeps the corners
    // a turned picture leaves uncovered out of every band; it takes the
    // angle in whole degrees.
    const int turn = std::isfinite(angle) ? roundHalfUp(std::fmod(angle, 360.0)) : 0;
    QImage work = image;
    if (smoothness >= 1) {
        Blur blur(float(smoothness), false);
        // If the blur fails or gives another size, the unblurred picture is hatched instead.
        if (blur.process(work)) {
            const QImage soft = blur.result().convertToFormat(QImage::Format_ARGB32);
            if (soft.size() == work.size())
                work = soft;
        }
    }

    const double k = resolution;
    const int up = std::clamp(uplimit, 0, 255);
    const int down = std::clamp(downlimit, 0, 255);
    const int lo = std::min(255 - up, 255 - down);
    const int hi = std::max(255 - up, 255 - down);
    // Zero would divide by zero and counts as one band. A negative number gives a quotient below
    // 5, so the minimum step applies.
    const int bands = complexity == 0 ? 1 : complexity;
    const int quotient = (hi - lo) / bands;
    // A band spans step + 1 greys. Over 0..255, complexity 4 gives step 63 and the bands 0-63,
    // 64-127, 128-191 and 192-255. The minimum of 5 caps the count: complexity 100 would give 2,
    // but yields 43 bands.
    const int step = quotient > 5 ? quotient : 5;
    const double spacing = std::max(interval, 0.0);
    // Lengths turn from millimetres into whole pixels with the fraction cut off, so a narrow
    // interval can end as 0, for which scribble records just the first row of each zigzag.
    const int rowStep = truncatedInt(k * spacing * PointsPerMm);
    const int tick = truncatedInt(k * curviness * PointsPerMm);
    // Variety is a percentage of the quantity it disturbs: of the row spacing here, of the tick
    // length below.
    const int jitterY = truncatedInt(k * spacing * variety * PointsPerMm / 100.0);
    const int tickJitter = truncatedInt(k * curviness * variety * PointsPerMm / 100.0);
    QList<QPolygonF> polygons;
    // Each band ends where the next begins, the last at the range's upper
    // limit: every grey of the range is hatched once, none beyond it.
    if (lo < hi) {
        for (int b0 = lo; b0 <= hi; b0 += step + 1)
            scribble(work, unsigned(b0), unsigned(std::min(b0 + step, hi)), turn, 0, rowStep, tick, 0, jitterY,
                     tickJitter, polygons);
    }

    for (const QPolygonF& polygon : qAsConst(polygons)) {
        // Too short to be a line; the Bezier form would read before its start.
        if (polygon.size() < 2)
            continue;
        // Without curviness the tick is 0 and the corners are single points, so the polygon is
        // used as it is.
        if (curviness == 0.0) {
            source_curves->add(vCurve(polygon, false, QColor(Qt::black), QColor(0, 0, 0, 0)));
            continue;
        }
        const int count = polygon.size();
        QVector<vNode> nodes;
        int corner = 1;
        // With ticks a corner is three points, the middle one being the corner itself. The outer
        // two become Bezier controls, which rounds the turns. Nine points have corners at 1, 4 and
        // 7: the loop takes 1 to 6, the line after it adds 7, and points 0 and 8 are left out,
        // having no segment to shape.
        for (; corner < count - 3; corner += 3) {
            nodes.append(vNode(polygon.at(corner), vNode::Corner));
            nodes.append(vNode(polygon.at(corner + 1), vNode::Control));
            nodes.append(vNode(polygon.at(corner + 2), vNode::Control));
        }
        nodes.append(vNode(polygon.at(count - 2), vNode::Corner));
        // A line of one node draws nothing.
        if (nodes.size() >= 2)
            source_curves->add(openCurve(nodes));
    }
}
