// Detect Hair: thin dark lines of the source picture traced along the ridges
// of its oriented Gabor responses into a free-curve template of a new form;
// beside it the raster routines of a distance field and of moving amounts
// downhill over a picture.

#include "app/MainWindow.h"

#include "app/MainWindowUi.h"
#include "commands/commAddToModel.h"
#include "geometry/ParallelSlices.h"
#include "geometry/ScanlinesIntf.h"
#include "geometry/vCurve.h"
#include "geometry/vReduce.h"
#include "model/DebugLog.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "templates/advanced/GaborPack.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "templates/advanced/Trace.h"
#include "view/vGLWidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QLineF>
#include <QMessageBox>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Finds dark hair lines in a picture and turns them into curves; separate routines move amounts
// between raster pixels. The action checks page, picture, resolution and layer, then _detect_hair
// filters a copy of the picture into twelve oriented responses and sweeps them with a falling
// threshold. A seed pixel goes to _trace_point, which follows the ridge both ways and erases it
// from the shared GaborPack, so the order of the seeds shapes the result. The curves are smoothed,
// reduced and scaled to the unit square, and one command adds them as a new form.
const int HairDirections = 24;
// The 24 directions lie 15 degrees apart, so k and k + 12 step opposite ways along one line, and
// twelve responses are enough.
const int HairResponses = 12;
// A pass follows a ridge for at most this many points.
const int HairPassLength = 254;
// Seeds are taken strongest first, so that a ridge is traced from its
// strongest point and erased before its weaker points become seeds.
const int HairFirstThreshold = 251;
const int HairThresholdStep = 25;
// Eleven sweeps lower the threshold from 251 to 251 - 250 = 1, so a response of 0 is not seeded.
const int HairThresholds = 11;
// In pixels of the picture, since the length is measured before the curves are scaled.
const double HairShortestCurve = 15.0;

bool insidePicture(const QPointF& p, const GaborPack& pack)
{
    return p.x() >= 0 && p.x() < pack.width() && p.y() >= 0 && p.y() < pack.height();
}

// Every row of a 32-bit scanline raster, or nothing when it has none.
bool rowsOf(ScanlinesIntf* lines, std::vector<quint32*>& rows)
{
    rows.clear();
    if (!lines || lines->bitsPerPixel() != 32 || lines->rowsCount() <= 0 || lines->colsCount() <= 0)
        return false;
    const long long count = lines->rowsCount();
    if (count > (1LL << 30))
        return false;
    rows.reserve(size_t(count));
    for (long long y = 0; y < count; ++y) {
        bool ok = false;
        unsigned char* row = lines->getBytesScanline(y, ok);
        // After a failing row the list still holds the earlier pointers, so callers must go by the
        // return value.
        if (!ok || !row)
            return false;
        rows.push_back(reinterpret_cast<quint32*>(row));
    }
    return true;
}

} // namespace

// ------------------------------------------------------------ Detect Hair

void MainWindow::_build_hair_directions()
{
    _hair_steps.clear();
    _hair_normals.clear();
    // Entry i of _hair_steps is the unit vector at 15 * i degrees: i = 0 steps right, i = 6 steps
    // down. _hair_normals holds the perpendicular, (0, 1) for i = 0.
    for (int i = 0; i < HairDirections; ++i) {
        QTransform rotation;
        rotation.rotate(15.0 * i, Qt::ZAxis);
        const QLineF line = rotation.map(QLineF(QPointF(0, -1), QPointF(0, 1)));
        const QLineF step = line.normalVector().unitVector();
        const QLineF along = line.unitVector();
        _hair_steps.append(QPointF(step.dx(), step.dy()));
        _hair_normals.append(QPointF(along.dx(), along.dy()));
    }
}

// Gives the response near a point, divided by 255, and the place getMaxAt reports for it. Outside
// the picture the value is 0 and position keeps what the caller had, so read it only after true.
bool MainWindow::_get_med_px(const QPointF& point, int direction, QPointF& position, double& value,
                             const GaborPack& pack) const
{
    if (!insidePicture(point, pack)) {
        value = 0;
        return false;
    }
    QPointF at = point;
    value = pack.getMaxAt(direction, point, at) / 255.0;
    position = at;
    return true;
}

// Follows a ridge from start in the given direction, then from start the opposite way, and joins
// both into one polyline. It changes the pack, so a second call with the same arguments can give
// another path. The path is empty when start lies outside the picture.
QPainterPath MainWindow::_trace_point(const QPointF& start, int direction, GaborPack& pack)
{
    if (_hair_steps.size() != HairDirections)
        _build_hair_directions();
    QVector<QPointF> points;
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass turns by half a circle: direction 7 goes on as 19. The double modulo
        // also brings a negative direction into range, so -1 becomes 23.
        int d = ((pass == 0 ? direction : direction + 12) % HairDirections + HairDirections) % HairDirections;
        QPointF p = start;
        QVector<QPointF> traced;
        for (int i = 0; i < HairPassLength; ++i) {
            if (!insidePicture(p, pack))
                break;
            QPointF m = p;
            const double v = pack.getMaxAt(d, p, m);
            traced.append(m);
            p = m + _hair_steps.at(d);
            const int left = (d + 23) % HairDirections;
            const int right = (d + 1) % HairDirections;
            double vl = 0;
            double vr = 0;
            if (insidePicture(p, pack)) {
                QPointF unused = p;
                vl = pack.getMaxAt(left, p, unused) / 255.0;
                unused = p;
                vr = pack.getMaxAt(right, p, unused) / 255.0;
            }
            // Erased after v, vl and vr were read, so this step's choice is not affected. Three
            // directions to either side reach 45 degrees; a hair crossing at a steeper angle is
            // not erased in its own direction.
            static const int Erase[7] = {0, 1, 2, 3, -1, -2, -3};
            for (int offset : Erase)
                pack.clearNorm(m, (d + offset + HairDirections) % HairDirections, 1.0);
            // Going straight counts double, so a turn needs a side response of more than twice v.
            // With v = 60, a left response of 130 turns the trace by 15 degrees and one of 110
            // does not.
            double best = 2 * v / 255.0;
            int next = d;
            if (vl > best) {
                best = vl;
                next = left;
            }
            if (vr > best) {
                best = vr;
                next = right;
            }
            if (best * 255.0 < 1.0)
                break;
            d = next;
        }
        if (pass == 0) {
            points = traced;
        } else {
            // The second pass runs away from start, so its points go in reversed ahead of the
            // first pass: the line then leads from one end through start to the other.
            QVector<QPointF> joined;
            joined.reserve(traced.size() + points.size());
            for (int i = traced.size() - 1; i >= 0; --i)
                joined.append(traced.at(i));
            joined += points;
            points = joined;
        }
    }
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    return path;
}

// Returns the reduced curves in unit-square coordinates, or an empty list for a null picture, a
// failed filter or responses of differing size. longestTrace, when given, receives the point count
// of the longest trace and is zeroed before the first return.
QList<vCurve> MainWindow::_detect_hair(const QImage& picture, int* longestTrace)
{
    QList<vCurve> kept;
    if (longestTrace)
        *longestTrace = 0;
    if (picture.isNull())
        return kept;
    GaborPack pack(4.0f, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
    // The sweeps read exactly twelve responses and use the index as a direction, so another count
    // is refused.
    if (!pack.process(picture, 12, 0.0f, 180.0f, false) || pack.count() != HairResponses)
        return kept;
    _build_hair_directions();
    // The painters must exist before the row addresses are taken below, because opening a painter
    // on a shared image can move its pixels to a new copy.
    pack.ensureClearPainters();

    const int width = pack.width();
    const int height = pack.height();
    QList<TGraphicsBase> found;
    // Seeds keep two pixels away from the border, so a side of 5 leaves a single column or row to
    // scan.
    if (width >= 5 && height >= 5) {
        // The responses' rows, read twelve at a time at every pixel of every
        // threshold. The painters that erase traced pieces draw into these
        // very pixels, so the rows stay where they are.
        std::vector<const uchar*> bits(HairResponses);
        std::vector<qsizetype> strides(HairResponses);
        for (int i = 0; i < HairResponses; ++i) {
            const QImage& response = pack.matrix(i);
            if (response.width() != width || response.height() != height || response.depth() != 32)
                return kept;
            bits[size_t(i)] = response.constBits();
            strides[size_t(i)] = response.bytesPerLine();
        }
        auto responseAt = [&bits, &strides](int i, int x, int y) -> unsigned int {
            return reinterpret_cast<const quint32*>(bits[size_t(i)] + qsizetype(y) * strides[size_t(i)])[x] & 0xffu;
        };
        // Tracing only ever darkens the responses, so a pixel's strongest
        // response seen at one time bounds it at every later one: pixels
        // below the threshold are passed by without reading the twelve
        // responses again. The first bounds are the untouched responses'
        // maxima, worked out for all rows at once.
        std::vector<unsigned char> bound(size_t(width) * size_t(height), 255);
        // A slice writes the bounds of its own rows and only reads the responses, which nothing
        // changes yet, so no lock is needed.
        parallelSlices(height, 64, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                for (int x = 0; x < width; ++x) {
                    unsigned int strongest = 0;
                    for (int i = 0; i < HairResponses; ++i)
                        strongest = std::max(strongest, responseAt(i, x, y));
                    bound[size_t(y) * size_t(width) + size_t(x)] = static_cast<unsigned char>(strongest);
                }
            }
        });
        for (int t = 0; t < HairThresholds; ++t) {
            // A pixel whose strongest response is 140 is passed over from 251 down to 151 and
            // becomes a seed at 126, unless a trace has darkened it by then.
            const unsigned int threshold = unsigned(HairFirstThreshold - HairThresholdStep * t);
            qCDebug(debugLog) << "  th" << threshold;
            for (int y = 2; y <= height - 3; ++y) {
                for (int x = 2; x <= width - 3; ++x) {
                    unsigned char& limit = bound[size_t(y) * size_t(width) + size_t(x)];
                    if (limit < threshold)
                        continue;
                    unsigned int strongest = 0;
                    int k = -1;
                    for (int i = 0; i < HairResponses; ++i) {
                        const unsigned int r = responseAt(i, x, y);
                        // The strict comparison gives a tie to the lowest index and leaves k at -1
                        // when the responses are all 0.
                        if (r > strongest) {
                            strongest = r;
                            k = i;
                        }
                    }
                    // The bound drops to what is left now, so an erased pixel is read once more
                    // and then skipped until the threshold falls to its new value.
                    limit = static_cast<unsigned char>(strongest);
                    if (k < 0 || strongest < threshold)
                        continue;
                    const QPainterPath path = _trace_point(QPointF(x, y), k, pack);
                    if (longestTrace)
                        *longestTrace = std::max(*longestTrace, path.elementCount());
                    vCurve::convertPath(path, found, false, Qt::red, QColor(0, 0, 0, 0), 1.0);
                }
            }
        }
    }
    qCDebug(debugLog) << "  done.";

    for (const TGraphicsBase& object : found) {
        const vCurve curve(object);
        // The length is tested on the raw trace, before averaging changes its shape.
        if (curve.isNull() || curve.getLength(5) < HairShortestCurve)
            continue;
        curve->averanging(5, AverangingXY);
        if (curve->nodesCount() > 1) {
            const vCurve reduced = vReduce::reduceCurve(curve, 1, 1);
            if (!reduced.isNull())
                kept.append(reduced);
        }
    }
    // Into the unit square of the form: the picture's rectangle becomes the
    // square whatever part of it the curves cover.
    const QTransform toUnit = QTransform::fromScale(1.0 / width, 1.0 / height);
    // Comes last because the length test and the reduction work in pixels. In an 800 by 600
    // picture the point (400, 150) becomes (0.5, 0.25).
    for (const vCurve& curve : kept)
        curve->applyTransform(toUnit);
    return kept;
}

void MainWindow::on_actionDetect_Hair_triggered()
{
    const QString title = tr("Detect Hair");
    auto refuse = [this, &title](const QString& text) { QMessageBox::warning(this, title, text); };
    // The welcome page's view holds a stand-in page, no project to add to.
    if (!_view || ui->stackedWidget->currentIndex() == 0 || _reading_project)
        return;
    const TGraphicsBase model = _view->model();
    const TPict picture = model.isNull() ? TPict() : TLrSection(model).sourcePict(true);
    if (picture.isNull() || picture.image().isNull())
        return refuse(tr("There is no source picture to detect hair in."));
    const vDocument& document = _view->document();
    const double dpi = document.isNull() ? 0.0 : document.resolutionDPI();
    // Written as a negation so that a NaN resolution is refused too; an infinite one would give a
    // size of 0.
    if (!(dpi > 0) || !std::isfinite(dpi))
        return refuse(tr("The document has no resolution: the size of the detected hair cannot be known."));
    TLayer layer;
    if (!_view->getActiveLayer(layer) || layer.isNull())
        return refuse(tr("Choose a layer for the detected hair first."));

    const QImage image = picture.image().copy();
    emit vEnvironment::instance()->showOvershadow(false);
    // The overlay is painted before the long synchronous run begins.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QList<vCurve> curves = _detect_hair(image);
    emit vEnvironment::instance()->hideOvershadow();

    // Pixels become points at 72 per inch: 1500 pixels at 300 dpi give 360.
    const QSizeF size(image.width() * 72.0 / dpi, image.height() * 72.0 / dpi);
    const TFreeMesh mesh(QRectF(QPointF(0, 0), size));
    mesh->doChanged_s();
    const TFreeCurveStrokesTemplate drawing;
    QList<TGraphicsBase> objects;
    for (const vCurve& curve : curves)
        objects.append(curve);
    drawing.appendImportedCurves(objects);
    drawing.setAveragind(0);
    drawing->setCaption(QStringLiteral("Import"));
    drawing->doChanged_s();
    drawing.setNeedRender(RenderSources);
    drawing->base_width = 0;
    drawing->multiplier = 0.1;
    drawing->doChanged_s();
    mesh->addTemplate(drawing);
    // The form was built outside the document up to here, so this command is the one that changes
    // it.
    _view->execute(new commAddToModel(QStringLiteral("Detect Hair"), TGraphicsGroup(layer), mesh, _view), true);
}

// ------------------------------------------------------------ raster routines

void MainWindow::_prepare_for_convolution(ScanlinesIntf* lines, unsigned int colour)
{
    Trace::_prepare_for_convolution(lines, colour);
}

void MainWindow::quadraticConvolution(ScanlinesIntf* lines, unsigned int colour, QImage*)
{
    Trace().quadraticConvolution(lines, colour);
}

// Replaces a pixel by 255 minus its lowest byte and clears the upper bytes: a lowest byte of 200
// gives 55. colorsConvolution then compares the results as heights.
void MainWindow::_prepare_for_colors_convolution(ScanlinesIntf* lines)
{
    std::vector<quint32*> rows;
    if (!rowsOf(lines, rows))
        return;
    const long long columns = lines->colsCount();
    for (quint32* row : rows)
        for (long long x = 0; x < columns; ++x)
            row[x] = 255u - (row[x] & 0xffu);
}

// Adds to the whole 32-bit pixel as one counter, not per channel, and the sum wraps at 2^32.
// Positions outside the image are ignored.
void MainWindow::_mark_image(int x, int y, unsigned int value, QImage* image)
{
    if (!image || image->depth() != 32 || x < 0 || y < 0 || x >= image->width() || y >= image->height())
        return;
    reinterpret_cast<quint32*>(image->scanLine(y))[x] += value;
}

// Takes lines as heights and the pixels of image as amounts, and moves the amounts to lower
// neighbours in place. The checks come before the inversion, so refused input stays unchanged;
// otherwise lines is left inverted.
void MainWindow::colorsConvolution(ScanlinesIntf* lines, QImage* image)
{
    std::vector<quint32*> rows;
    if (!image || image->depth() != 32 || !rowsOf(lines, rows))
        return;
    _prepare_for_colors_convolution(lines);
    const int height = int(std::min<long long>(rows.size(), 1 << 30));
    const int width = int(std::min<long long>(lines->colsCount(), 1 << 30));
    // The image may be smaller than the raster: beyond its edge the amount reads as 0 and nothing
    // moves from there.
    auto amount = [image](int x, int y) -> quint32 {
        if (x >= image->width() || y >= image->height())
            return 0;
        return reinterpret_cast<const quint32*>(image->constScanLine(y))[x];
    };
    auto spread = [&](int x, int y) {
        const quint32 o = amount(x, y);
        if (o == 0 || o == 0xFFFFFFFFu)
            return;
        const quint32 u = rows[size_t(y)][x];
        int lower = 0;
        // Neighbours of equal height do not count, so an amount on flat ground or in a pit stays.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && rows[size_t(y + dy)][x + dx] < u)
                    ++lower;
        if (lower == 0)
            return;
        const quint32 e = quint32(lower);
        // Rounded down, but at least 1. With 10 over 3 lower neighbours, each gets 3 and the pixel
        // keeps 1; with 2 over 5, each gets 1 and the pixel drops to 0, so the total can grow.
        const quint32 share = o < e ? 1u : o / e;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && rows[size_t(y + dy)][x + dx] < u)
                    _mark_image(x + dx, y + dy, share, image);
        reinterpret_cast<quint32*>(image->scanLine(y))[x] = o >= e * share ? o - e * share : 0u;
    };
    // Works in place, so an amount moved right or down is met again and carried on in the same
    // sweep. Border pixels are not spread from, because their neighbourhood would leave the
    // raster.
    for (int y = 1; y <= height - 3; ++y)
        for (int x = 1; x <= width - 3; ++x)
            spread(x, y);
    // The reverse order does the same for amounts heading left and up.
    for (int y = height - 2; y >= 1; --y)
        for (int x = width - 2; x >= 1; --x)
            spread(x, y);
}
