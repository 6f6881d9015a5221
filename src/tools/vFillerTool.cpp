/*
 * Turns a click on a picture into one undoable mask edit. canAcceptClick has to run first, since
 * it stores the target form, section and picture that click then uses. click picks the mode from
 * the modifier keys, and _fill_region maps the position to a pixel, floods a mask image through
 * _grow_region and traces the result back into a scene path. That path goes to a commEditMask
 * command, which the view executes. The end of the code registers a maker for the tool with the
 * tool factory.
 */
#include "tools/vFillerTool.h"

#include "commands/commEditMask.h"
#include "geometry/ScanlinesQImage.h"
#include "geometry/vCurve.h"
#include "geometry/vMinSqr.h"
#include "geometry/vxImageConturIterator.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "templates/advanced/ContursAccumulator.h"
#include "tools/MaskTarget.h"
#include "tools/vToolFactory.h"
#include "view/ImageBlur.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString CursorFolder = QStringLiteral(":/cursors/resources/cursors/");

QCursor cursorFrom(const QString& name)
{
    // The last two numbers are the cursor's hot spot, the pixel of the image that does the
    // pointing.
    return QCursor(QPixmap(CursorFolder + name), 14, 22);
}

// The plain image, or the one for doubled pixels on such a display.
QCursor modeCursor(const QString& name)
{
    const bool doubled = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::primaryScreen() && qGuiApp->devicePixelRatio() == 2.0;
    return cursorFrom(name + (doubled ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
}

// The weights 11, 16 and 5 add up to 32, so the shift by 5 divides by their sum: white gives 255
// and pure red 2805 / 32, cut to 87. Alpha is ignored.
inline int greyOf(quint32 v)
{
    return int((11u * ((v >> 16) & 0xffu) + 16u * ((v >> 8) & 0xffu) + 5u * (v & 0xffu)) >> 5);
}

// Both rectangles given to quadToQuad come through here, so their corners pair up in the same
// order, clockwise from the top left.
QPolygonF cornersOf(const QRectF& r)
{
    return QPolygonF() << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
}

// Nearest whole number, halves away from zero; out-of-range values clamp.
int nearest(double value)
{
    // NaN and both infinities become the lowest int, which lies outside any image, so the seed
    // check in _fill_region turns them down.
    if (!std::isfinite(value))
        return std::numeric_limits<int>::min();
    const double r = std::round(value);
    // The limits are tested before the cast because converting a double that does not fit into an
    // int is undefined.
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(r);
}

} // namespace

FillerToolData::FillerToolData(vGLWidget* view) : AbstractToolData(view)
{
    setProperty("tool_type", int(MaskFillerTool));
    // QPixmap needs a running QGuiApplication. Without one the tool can still be built, and its
    // cursors keep their defaults.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        _neutral_cursor = cursorFrom(QStringLiteral("fill_cursor@2x.png"));
        _solid_cursor = modeCursor(QStringLiteral("fill_solid_cursor"));
        _hole_cursor = modeCursor(QStringLiteral("fill_hole_cursor"));
        _remove_cursor = modeCursor(QStringLiteral("fill_remove_cursor"));
    }
}

FillerToolData::~FillerToolData() = default;

unsigned int FillerToolData::objectType() const
{
    return MaskFillerTool;
}

QWidget* FillerToolData::getToolPanel()
{
    return nullptr;
}

void FillerToolData::controlActivated()
{
    if (view())
        view()->setCursor(_neutral_cursor);
}

void FillerToolData::controlDeactivated() {}

void FillerToolData::holdSelf() {}

void FillerToolData::releaseSelf() {}

GraphicsData* FillerToolData::createData() const
{
    // The new tool has no view, which is why the methods here test view() before using it.
    return new FillerToolData(nullptr);
}

// ------------------------------------------------------------------- modes

MaskMode FillerToolData::modeFor(Qt::KeyboardModifiers modifiers)
{
    TStrokesGroup target{vxGraphics()};
    const bool hasForm = _get_selected_mesh(target);
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // The pair is tested before the single keys, which would otherwise claim it. Without a
    // selected form, Shift has nothing to work on, alone or with Alt, while Alt alone falls back
    // to a new shape.
    if (shift && alt)
        return hasForm ? MaskRemove : MaskNothing;
    if (shift)
        return hasForm ? MaskAdd : MaskNothing;
    if (alt)
        return hasForm ? MaskCut : MaskNewShape;
    return MaskNewShape;
}

// A new shape and MaskNothing both get the neutral cursor. The reference is to a member, so it
// lives as long as the tool.
const QCursor& FillerToolData::cursorFor(MaskMode mode) const
{
    switch (mode) {
    case MaskAdd: return _solid_cursor;
    case MaskCut: return _hole_cursor;
    case MaskRemove: return _remove_cursor;
    default: return _neutral_cursor;
    }
}

// Returns true whenever Shift or Alt is held, even where the mode is MaskNothing and the cursor
// stays as it was.
bool FillerToolData::keyPressed(QKeyEvent* event)
{
    if (!event || !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)))
        return false;
    const MaskMode mode = modeFor(event->modifiers());
    if (mode != MaskNothing && view())
        view()->setCursor(cursorFor(mode));
    return true;
}

// Uses the modifiers still held after the release, so letting go of Alt while Shift is down moves
// from remove to add. A null event counts as no modifiers.
void FillerToolData::keyReleased(QKeyEvent* event)
{
    const MaskMode mode = modeFor(event ? event->modifiers() : Qt::NoModifier);
    if (mode != MaskNothing && view())
        view()->setCursor(cursorFor(mode));
}

bool FillerToolData::canAcceptDrag(QGraphicsSceneMouseEvent*)
{
    return true;
}

void FillerToolData::beginDrag(QGraphicsSceneMouseEvent*) {}

void FillerToolData::drag(QGraphicsSceneMouseEvent*) {}

void FillerToolData::endDrag(QGraphicsSceneMouseEvent*) {}

// ----------------------------------------------------------------- target

bool FillerToolData::_get_selected_mesh(TStrokesGroup& out)
{
    return MaskTarget::selectedForm(view(), out);
}

// Decides what the coming click works on and stores it in _form, _section, _picture and
// _creates_form. A selected form is preferred; otherwise a place for a new form is looked for, and
// the click is refused if there is none.
bool FillerToolData::canAcceptClick(QGraphicsSceneMouseEvent*)
{
    if (!view())
        return false;
    // The section is looked up for every click, so a new form never goes
    // into a section kept from an earlier one that may be gone by now.
    TStrokesGroup target{vxGraphics()};
    if (_get_selected_mesh(target)) {
        _form = target;
        MaskTarget::ofForm(target, _section, _picture);
        _creates_form = false;
        // The mask is switched on by the command, where undo can switch it off.
        return true;
    }
    if (!MaskTarget::forNewForm(view(), _section, _picture))
        return false;
    _creates_form = true;
    // Drops the form of an earlier click, so that click cannot pass it on to the command.
    _form = TStrokesGroup(vxGraphics());
    return true;
}

bool FillerToolData::getSourceImageToMask(QTransform& out)
{
    return MaskTarget::sceneToPicture(_picture, out);
}

// Leaves without making a command if the picture transform, the mode or the flooded region cannot
// be had. Relies on the target that canAcceptClick stored.
void FillerToolData::click(QGraphicsSceneMouseEvent* event)
{
    if (!event || !view())
        return;
    QTransform toImage;
    if (!getSourceImageToMask(toImage))
        return;
    const MaskMode mode = modeFor(event->modifiers());
    if (mode == MaskNothing)
        return;
    // Runs for MaskRemove too, although its path is thrown away below: a click that floods nothing
    // does not clear the mask either.
    QPainterPath path;
    if (!_fill_region(event->scenePos(), path, int(vEnvironment::_tool_tolerance)))
        return;
    // True when scene and picture pixels differ by more than the identity transform; it is handed
    // on to the command.
    bool grow = toImage.type() != QTransform::TxNone;
    QColor brushColor;
    // A copy, so a new shape can swap in an empty form while _form keeps the selected one.
    TStrokesGroup form = _form;
    switch (mode) {
    // Adding and new shapes paint opaque black, cutting paints opaque white.
    case MaskAdd: brushColor = QColor::fromRgba(0xff000000u); break;
    case MaskCut:
        _creates_form = false;
        brushColor = QColor::fromRgba(0xffffffffu);
        break;
    case MaskNewShape:
        form = TStrokesGroup(vxGraphics());
        _creates_form = true;
        brushColor = QColor::fromRgba(0xff000000u);
        break;
    case MaskRemove:
        path = QPainterPath();
        grow = false;
        _creates_form = false;
        break;
    default: return;
    }
    // A new form made while a form is the target goes into that form's section.
    if (_creates_form && _section.isNull())
        return;

    const TGraphicsBase strokes = vEnvironment::instance()->cloneDefaultStrokes();
    // No pen, so the path is filled without a stroke that would widen it.
    QPen pen(Qt::NoPen);
    const QBrush brush(brushColor, Qt::SolidPattern);
    auto* command = new commEditMask(_section, form, strokes, path, pen, brush, _picture->boundingRect(), toImage,
                                     mode, grow, view());
    view()->execute(command, true);
    // The form is read from the command only after it has been executed, then made the selection.
    if (_creates_form && !command->form().isNull()) {
        view()->setSelection(QList<TGraphicsBase>{command->form()}, true);
        emit vEnvironment::instance()->itemsAdded();
    }
    vEnvironment* hub = vEnvironment::instance();
    emit hub->transactionFinished();
    // Set before startRender is emitted, so that directly connected slots already find it set.
    hub->_need_render = true;
    emit hub->startRender();
}

// ------------------------------------------------------------------- fill

bool FillerToolData::_fill_region(const QPointF& position, QPainterPath& path, int tolerance)
{
    if (_picture.isNull())
        return false;
    const QImage& image = _picture.image();
    if (image.isNull())
        return false;
    // The picture keeps its blurred copy until its pixels change, so only
    // the first click on a picture pays for the blur. The copy is shared:
    // the growing's writes detach it first.
    QImage source;
    const TPict soft = _picture.blurred(4);
    // The kept copy is used only if its size matches, since seed and outline are worked out in
    // pixels of this image. Otherwise the blur is made here.
    if (!soft.isNull() && soft.image().size() == image.size())
        source = soft.image();
    else
        source = blurred(image, QRect(0, 0, image.width(), image.height()), 4, false);
    // The pixels are read as 32-bit words below, so other depths are refused.
    if (source.isNull() || source.depth() != 32)
        return false;
    // Maps pixels to the picture's own rectangle: for a 200 x 100 image shown in a 400 x 200
    // rectangle at the origin, pixel (50, 25) lands on (100, 50).
    QTransform toPicture;
    if (!QTransform::quadToQuad(cornersOf(QRectF(0, 0, source.width(), source.height())),
                                cornersOf(_picture->boundingRect()), toPicture))
        return false;
    // The click and the outline are in the scene, where the picture may be
    // moved, turned or scaled: both go through the picture's placement.
    const QTransform toScene = toPicture * _picture->transformTo(TGraphicsBase());
    bool invertible = false;
    const QPointF at = toScene.inverted(&invertible).map(position);
    // A picture scaled to nothing has no inverse, and then the mapped position means nothing.
    if (!invertible)
        return false;
    const QPoint seed(nearest(at.x()), nearest(at.y()));
    if (!source.rect().contains(seed))
        return false;
    // Read before _grow_region whitens the border. Grey 120 with tolerance 10 gives the band
    // 110..130; the band is not clamped, so grey 250 gives 240..260.
    const int grey = greyOf(reinterpret_cast<const quint32*>(source.constScanLine(seed.y()))[seed.x()]);
    const int lower = grey - tolerance;
    const int upper = grey + tolerance;

    // The new image's pixels are undefined until _grow_region writes them.
    QImage mask(source.size(), source.format());
    if (mask.isNull())
        return false;
    ScanlinesQImage sourceLines(&source);
    if (!_grow_region(&sourceLines, lower, upper, seed, &mask))
        return false;

    ScanlinesQImage maskLines(&mask);
    vxImageConturIterator tracer(&maskLines);
    QPoint start(0, 0);
    while (tracer.getStart(start)) {
        ContursAccumulator accumulator;
        tracer.iterateImageContour(start, lower, &accumulator);
        vMinSqr fitter(accumulator.points, false);
        vCurve outline = fitter.simplify(2.0, 2);
        // Outlines this short are left out, so the result can be true while the path is still
        // empty.
        if (outline.isNull() || outline->nodesCount() <= 2)
            continue;
        // Closed before its path is taken, then mapped from pixels to the scene, where the click
        // was given too.
        outline->setClosed(true);
        path.addPath(toScene.map(outline.getPath()));
    }
    return true;
}

// Returns true only if more than one pixel was filled. The source must have 32-bit pixels and the
// mask must be at least as large. The source is altered, so callers pass one they can spare.
bool FillerToolData::_grow_region(ScanlinesIntf* source, int lower, int upper, const QPoint& seed, QImage* mask)
{
    if (!source || !mask || source->bitsPerPixel() != 32)
        return false;
    // A row's length comes in bytes, four to a pixel.
    const long long w = source->getSizeScanline() / 4;
    const long long h = source->rowsCount();
    if (w < 1 || h < 1 || mask->depth() != 32 || mask->width() < w || mask->height() < h)
        return false;
    bool ok = false;
    // The first and last rows are fetched ahead, so a source that cannot give them is refused
    // before any pixel is painted.
    quint32* first = reinterpret_cast<quint32*>(source->getBytesScanline(0, ok));
    if (!ok || !first)
        return false;
    quint32* last = reinterpret_cast<quint32*>(source->getBytesScanline(h - 1, ok));
    if (!ok || !last)
        return false;

    _source_rows.resize(int(h));
    _mask_rows.resize(int(h));
    for (long long y = 0; y < h; ++y) {
        quint32* row = reinterpret_cast<quint32*>(source->getBytesScanline(y, ok));
        if (!ok || !row)
            return false;
        // The white frame has grey 255, so it is outside the band unless the band reaches 255.
        if (y == 0 || y == h - 1) {
            std::fill_n(row, w, 0xffffffffu);
        } else {
            row[0] = 0xffffffffu;
            row[w - 1] = 0xffffffffu;
        }
        _source_rows[int(y)] = row;
        quint32* m = reinterpret_cast<quint32*>(mask->scanLine(int(y)));
        std::fill_n(m, w, 0xffu);
        _mask_rows[int(y)] = m;
    }
    _source = source;
    _mask = mask;
    _lower = lower;
    _upper = upper;

    // The area is every pixel of the band that touches, eight ways, a pixel
    // grown from: the seed, and every pixel of the area off the outermost
    // ring. Filled span by span, which reaches the same pixels as growing
    // ring by ring and reads each row in order.
    const int sx = seed.x();
    const int sy = seed.y();
    qint64 filled = 0;
    // A seed on the outermost ring fills nothing, and images under 3 pixels wide or high have no
    // inner pixel at all.
    if (sx >= 1 && sx <= w - 2 && sy >= 1 && sy <= h - 2) {
        const int right = int(w) - 2;
        const int bottom = int(h) - 2;
        // Whether each pixel is in the band and not filled yet, one byte a
        // pixel: the fill reads it several times over.
        std::vector<unsigned char> openMap(size_t(w) * size_t(h));
        for (long long y = 0; y < h; ++y) {
            const quint32* row = _source_rows[int(y)];
            unsigned char* out = openMap.data() + size_t(y) * size_t(w);
            for (long long x = 0; x < w; ++x) {
                const int g = greyOf(row[x]);
                out[x] = g >= lower && g <= upper;
            }
        }
        const size_t stride = size_t(w);
        // Does no range check; the callers keep x and y within the image.
        auto open = [&openMap, stride](int x, int y) { return openMap[size_t(y) * stride + size_t(x)] != 0; };
        std::vector<QPoint> stack;
        const bool seedOpen = open(sx, sy);
        if (seedOpen) {
            stack.push_back(seed);
        } else {
            // The band passed in need not hold the seed's own grey. In that case growth starts
            // from the eight neighbours, without those on the ring.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && sx + dx >= 1 && sx + dx <= right && sy + dy >= 1 && sy + dy <= bottom)
                        stack.push_back(QPoint(sx + dx, sy + dy));
        }
        qint64 inner = 0;
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            const int y = p.y();
            // A pixel can be stacked more than once, or be covered by another span before its
            // turn; it is skipped then, so inner counts no pixel twice.
            if (!open(p.x(), y))
                continue;
            int l = p.x();
            int r = p.x();
            // The stops at 1 and right keep the span off the outermost ring.
            while (l > 1 && open(l - 1, y))
                --l;
            while (r < right && open(r + 1, y))
                ++r;
            // The end of a std::fill range is exclusive, hence r + 1. The same span is closed in
            // openMap so that it is not filled again.
            std::fill(_mask_rows[y] + l, _mask_rows[y] + r + 1, 0u);
            std::fill(openMap.begin() + ptrdiff_t(size_t(y) * stride + size_t(l)),
                      openMap.begin() + ptrdiff_t(size_t(y) * stride + size_t(r) + 1), 0);
            inner += r - l + 1;
            for (int ny : {y - 1, y + 1}) {
                if (ny < 1 || ny > bottom)
                    continue;
                bool run = false;
                // Looking one pixel past both ends makes the growth eight-way: a span 5..9 checks
                // 4..10 in the rows above and below.
                for (int x = std::max(l - 1, 1), end = std::min(r + 1, right); x <= end; ++x) {
                    const bool here = open(x, ny);
                    // Only the first pixel of each open run is stacked; the span widening above
                    // finds the rest when it is popped.
                    if (here && !run)
                        stack.push_back(QPoint(x, ny));
                    run = here;
                }
            }
        }
        // The outermost ring is reached but never grown from.
        qint64 ring = 0;
        // The ring was painted white, so it can belong to the area only when 255 is in the band.
        if (lower <= 255 && upper >= 255) {
            // The seed counts as grown from even when its own grey is outside the band.
            auto grown = [this, sx, sy](int x, int y) { return _mask_rows[y][x] == 0 || (x == sx && y == sy); };
            auto touches = [&](int x, int y) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx >= 1 && nx <= right && ny >= 1 && ny <= bottom && grown(nx, ny))
                            return true;
                    }
                return false;
            };
            QVector<QPoint> edge;
            for (int x = 0; x < w; ++x) {
                edge << QPoint(x, 0);
                if (h > 1)
                    edge << QPoint(x, int(h) - 1);
            }
            // Starts at 1 and stops before h - 1 because the corners were taken with the top and
            // bottom rows; no pixel is listed twice.
            for (int y = 1; y < h - 1; ++y) {
                edge << QPoint(0, y);
                if (w > 1)
                    edge << QPoint(int(w) - 1, y);
            }
            QVector<QPoint> reached;
            for (const QPoint& e : qAsConst(edge))
                if (touches(e.x(), e.y()))
                    reached << e;
            for (const QPoint& e : qAsConst(reached))
                _mask_rows[e.y()][e.x()] = 0;
            ring = reached.size();
        }
        // The seed belongs to the area only when a pixel grown from reaches it.
        if (seedOpen && inner == 1) {
            _mask_rows[sy][sx] = 0xffu;
            inner = 0;
        }
        filled = inner + ring;
    }
    // source and mask belong to the caller and may be gone after the call, so no pointer to them
    // or their rows is kept.
    _source = nullptr;
    _mask = nullptr;
    _source_rows.clear();
    _mask_rows.clear();
    return filled > 1;
}

bool FillerToolData::_visit_pixel(int x, int y, QList<QPoint>& next)
{
    const int g = greyOf(_source_rows.at(y)[x]);
    quint32& m = _mask_rows[y][x];
    if (g < _lower || g > _upper || m == 0)
        return false;
    m = 0;
    next.append(QPoint(x, y));
    return true;
}

// ------------------------------------------------------------------ handle

vFillerTool::vFillerTool(vGLWidget* view) : vAbstractTool(new FillerToolData(view)) {}

namespace {

// vFillerTool adds no fields to vAbstractTool, so returning it as its base by value drops no data.
vAbstractTool makeFiller(vGLWidget* view)
{
    return vFillerTool(view);
}

// The comma expression calls setMaker while static variables are initialized; the true after it
// only gives the constant a value.
[[maybe_unused]] const bool fillerRegistered = (vToolFactory::setMaker(AbstractToolData::MaskFillerTool, &makeFiller), true);

} // namespace
