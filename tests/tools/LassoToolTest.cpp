// The lasso on a real view: outlines dragged with QTest, judged by the form's
// raster mask against a winding test of the lasso polygon, by the vector
// mask's area against the polygon's, by the undo history and by the saved
// project after undo.

#include "view/InputTestSupport.h"

#include "commands/MaskPicture.h"
#include "model/TObjects.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "support/CurveOracles.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/WrinkleRec.h"
#include "tools/MaskTarget.h"
#include "tools/vLassoTool.h"

#include <gtest/gtest.h>

#include <QPolygonF>
#include <QUndoStack>

#include <cmath>
#include <functional>

using namespace inputtest;

namespace {

using oracle::winding;

int blackPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

double shoelace(const QPolygonF& polygon)
{
    double twice = 0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon.at(i);
        const QPointF b = polygon.at((i + 1) % polygon.size());
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::fabs(twice) / 2;
}

// A concave lasso over most of the visible page, and a rectangle that
// overlaps its left part.
const QPolygonF Lasso({QPointF(30, 20), QPointF(220, 35), QPointF(130, 75), QPointF(210, 130), QPointF(40, 120)});
const QRectF Existing(10, 60, 100, 70);

// The lasso's vertices walked `step` points at a time from the middle of its
// first edge round to that point again, on the view's half-point grid.
QList<QPointF> walk(const QPolygonF& polygon, bool closed = true, double step = 2)
{
    QList<QPointF> points;
    const int n = polygon.size();
    const int edges = closed ? n + 1 : n - 1;
    for (int e = 0; e < edges; ++e) {
        QPointF a = polygon.at(e % n);
        QPointF b = polygon.at((e + 1) % n);
        if (closed && e == 0)
            a = (a + b) / 2;
        if (closed && e == n)
            b = (a + b) / 2;
        const int steps = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) / step)));
        for (int i = 0; i < steps; ++i) {
            const QPointF p = a + (b - a) * (double(i) / steps);
            points << QPointF(std::round(2 * p.x()) / 2, std::round(2 * p.y()) / 2);
        }
    }
    return points;
}

// Area, in square points, of the fill of a path on a grid of `step` points
// over the box; the path is enlarged first so that its curves are flattened
// finely.
double sampledArea(const QPainterPath& path, const QRectF& box, double step,
                   const std::function<bool(const QPointF&)>& expected = nullptr, double* expectedArea = nullptr)
{
    const double k = 20;
    const QList<QPolygonF> pieces = QTransform::fromScale(k, k).map(path).toSubpathPolygons();
    int inside = 0, wanted = 0;
    for (double y = box.top() + step / 2; y < box.bottom(); y += step)
        for (double x = box.left() + step / 2; x < box.right(); x += step) {
            int w = 0;
            for (const QPolygonF& piece : pieces)
                w += winding(piece, QPointF(k * x, k * y));
            inside += path.fillRule() == Qt::WindingFill ? w != 0 : (w % 2) != 0;
            if (expected)
                wanted += expected(QPointF(x, y));
        }
    if (expectedArea)
        *expectedArea = wanted * step * step;
    return inside * step * step;
}

QPainterPath vectorMaskPath(const TFreeMesh& form)
{
    return form->vectorMaskIntf()->getVectorMaskPath(form->vectorMask());
}

struct LassoScene : ::testing::Test
{
    LassoScene() { canvas.view.setTool(AbstractToolData::LassoMaskTool); }
    ~LassoScene() override { vEnvironment::instance()->setMaskPaintingMode(vEnvironment::RasterMask); }

    MaskLassoToolData* lasso() { return dynamic_cast<MaskLassoToolData*>(canvas.view.tool().data()); }
    QUndoStack* history() { return canvas.view.undoStack(); }
    TGraphicsGroup root() { return TGraphicsGroup(canvas.root); }
    QStringList rows()
    {
        QStringList out;
        for (int i = 0; i < history()->index(); ++i)
            out << history()->text(i);
        return out;
    }
    QByteArray saved() const
    {
        // The view gives the page's picture the display's opacity whenever it
        // paints, and the picture keeps it in the file: every snapshot is
        // taken of a view that has painted, as the render after a step makes
        // it paint.
        canvas.view.repaint();
        QByteArray bytes;
        if (!vProjectHandler::projectFileBytes(canvas.document, QColor(Qt::white), bytes))
            return QByteArray();
        return testsupport::renumberedIds(testsupport::canonicalXml(bytes));
    }
    // Scene points to mask pixels.
    QTransform toMask() const
    {
        QTransform t;
        EXPECT_TRUE(MaskTarget::sceneToPicture(canvas.document.documentPict(), t));
        return t;
    }
    QImage maskOf(const TStrokesGroup& form)
    {
        return MaskPicture::render(form->maskObjects()->children(), canvas.document.documentPict().image().size());
    }

    // A form on the page whose raster and vector masks both are the existing
    // rectangle, its raster mask switched off, selected alone.
    TFreeMesh addForm()
    {
        TFreeMesh form(QRectF(0, 0, 240, 150));
        form->addTemplate(TLinearStrokesTemplate());
        QList<TGraphicsBase> objects;
        QPainterPath rect;
        rect.addRect(toMask().mapRect(Existing));
        MaskPicture::paint(objects, rect, QBrush(Qt::black));
        form->setMaskObjects(TGraphicsGroup(objects));
        form->setMaskEnabled(false);
        vCurve outline = vCurve::createRect(Existing);
        if (outline->clockWise() != 1)
            outline->reverse();
        form->appendVectorMask(outline);
        root()->addChild(form);
        canvas.view.setSelection(QList<TGraphicsBase>{form}, true);
        return form;
    }

    // A press, then moves along the points, and a release at the last.
    void drawAlong(const QList<QPointF>& points, Qt::KeyboardModifiers mods)
    {
        canvas.press(points.first(), mods);
        for (int i = 1; i < points.size(); ++i)
            canvas.move(points.at(i), mods);
        canvas.release(points.last(), mods);
    }

    CanvasView canvas{2.0};
};

} // namespace

// One table over both painting modes and the four key combinations: with a
// form selected the mask is the lasso combined with what it held; with
// none, a new form is masked by the lasso. The step has its name, and undo
// gives back the very file saved before it.
TEST_F(LassoScene, OutlinesEditTheMasksAsTheKeysSay)
{
    REQUIRE_CANVAS_VIEW(canvas);
    ASSERT_NE(lasso(), nullptr);
    const QTransform t = toMask();
    const QTransform back = t.inverted();
    const double lassoArea = shoelace(Lasso);
    struct Case
    {
        Qt::KeyboardModifiers keys;
        bool newForm;
        std::function<bool(bool inRect, bool inLasso)> raster;
        std::function<bool(bool inRect, bool inLasso)> vector;
    };
    const QList<Case> cases{
        {Qt::ShiftModifier, false, [](bool r, bool l) { return r || l; }, [](bool r, bool l) { return r || l; }},
        {Qt::AltModifier, false, [](bool r, bool l) { return r && !l; }, [](bool r, bool l) { return r && !l; }},
        // Both keys: the raster mask becomes the lasso; the vector mask is cleared.
        {Qt::ShiftModifier | Qt::AltModifier, false, [](bool, bool l) { return l; }, [](bool, bool) { return false; }},
        {Qt::NoModifier, true, [](bool, bool l) { return l; }, [](bool, bool l) { return l; }},
    };
    for (const bool raster : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("raster %1 keys %2").arg(raster).arg(int(c.keys)).toStdString());
            vEnvironment::instance()->setMaskPaintingMode(raster ? vEnvironment::RasterMask
                                                                 : vEnvironment::VectorMask);
            const TFreeMesh form = addForm();
            if (c.newForm)
                canvas.view.unselectAll(false);
            const int children = root()->getChildsCount();
            const QByteArray before = saved();
            ASSERT_FALSE(before.isEmpty());
            const int entries = history()->index();

            // Raster outlines are filled as drawn; vector ones are smoothed
            // and fitted, and want the points a hand gives.
            drawAlong(walk(Lasso, true, raster ? 5 : 2), c.keys);

            ASSERT_EQ(history()->index(), entries + 1);
            ASSERT_EQ(root()->getChildsCount(), children + (c.newForm ? 1 : 0));
            const TFreeMesh edited = c.newForm ? TFreeMesh(root()->childAt(children)) : form;
            EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{edited});
            EXPECT_FALSE(canvas.view.hasControl(lasso()->outlinePreview()));
            if (raster) {
                EXPECT_EQ(history()->text(entries),
                          c.newForm ? QStringLiteral("create layer") : QStringLiteral("edit mask"));
                EXPECT_TRUE(edited->isMaskEnabled());
                const QImage mask = maskOf(edited);
                const QRect box = t.mapRect(Lasso.boundingRect().united(Existing)).toAlignedRect().adjusted(-3, -3, 3, 3);
                int agree = 0;
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left(); x <= box.right(); ++x) {
                        const QPointF scene = back.map(QPointF(x + 0.5, y + 0.5));
                        const bool inRect = !c.newForm && Existing.contains(scene);
                        const bool black = qGray(mask.pixel(x, y)) < 128;
                        agree += black == c.raster(inRect, winding(Lasso, scene) != 0);
                    }
                EXPECT_GE(agree, 0.99 * box.width() * box.height());
            } else {
                EXPECT_EQ(history()->text(entries), QStringLiteral("edit mask"));
                EXPECT_FALSE(edited->isMaskEnabled());
                double expected = 0;
                const QRectF box = Lasso.boundingRect().united(Existing).adjusted(-3, -3, 3, 3);
                const double area = sampledArea(
                    vectorMaskPath(edited), box, 0.5,
                    [&](const QPointF& p) { return c.vector(!c.newForm && Existing.contains(p), winding(Lasso, p) != 0); },
                    &expected);
                EXPECT_NEAR(area, expected, 0.01 * lassoArea);
                if (c.newForm) {
                    EXPECT_NEAR(area, lassoArea, 0.01 * lassoArea);
                }
            }

            canvas.view.undo();
            EXPECT_FALSE(form->isMaskEnabled()) << "the mask was switched on outside the step";
            EXPECT_EQ(saved(), before);
            root()->removeChild(form);
            canvas.view.unselectAll(false);
        }
    }
}

// Ctrl turns the line into a green open wrinkle of the form with its
// settings, opened for editing; an Alt click clears the raster mask in one
// step that undo takes back.
TEST_F(LassoScene, CtrlAddsAWrinkleAndAnAltClickClearsTheMask)
{
    REQUIRE_CANVAS_VIEW(canvas);
    const TFreeMesh form = addForm();
    const QByteArray before = saved();
    const QList<QPointF> line = walk(QPolygonF({QPointF(40, 40), QPointF(120, 60), QPointF(180, 40)}), false);
    drawAlong(line, Qt::ControlModifier);
    ASSERT_EQ(rows(), QStringList{QStringLiteral("add wrinkle")});
    ASSERT_EQ(form->wrinkles().size(), 1);
    const vCurve wrinkle(form->wrinkles().first());
    EXPECT_FALSE(wrinkle->isClosed());
    EXPECT_EQ(wrinkle->penColor(), QColor(Qt::green));
    // The fitted line stays within a point or two of the drawn one.
    for (const vNode& node : wrinkle->nodes()) {
        if (!node.isOnCurve())
            continue;
        double nearest = 1e9;
        for (const QPointF& p : line)
            nearest = std::min(nearest, std::hypot(p.x() - node.position.x(), p.y() - node.position.y()));
        EXPECT_LT(nearest, 2.0);
    }
    WrinkleRec record;
    record.readData(wrinkle->getPropertyVariant(WrinkleRec::SideBProperty, QVariant()).toString());
    EXPECT_EQ(record.smooth, 5.0);
    EXPECT_EQ(record.shift, 3.0);
    EXPECT_TRUE(record.active);
    EXPECT_TRUE(canvas.view.hasControl(AbstractToolData::CurveEditControl));
    canvas.view.clearControls(AbstractToolData::CurveEditControl);
    canvas.view.undo();
    EXPECT_TRUE(form->wrinkles().isEmpty());
    EXPECT_EQ(saved(), before);
    canvas.view.redo();
    ASSERT_EQ(form->wrinkles().size(), 1);
    record = WrinkleRec();
    record.readData(vCurve(form->wrinkles().first())->getPropertyVariant(WrinkleRec::SideBProperty, QVariant()).toString());
    EXPECT_EQ(record.shift, 3.0) << "redo lost the wrinkle's settings";
    canvas.view.undo();

    form->setMaskEnabled(true);
    const QImage painted = maskOf(form);
    ASSERT_GT(blackPixels(painted), 0);
    const QByteArray enabled = saved();
    const int entries = history()->index();
    canvas.click(QPointF(150, 100), Qt::AltModifier);
    ASSERT_EQ(history()->index(), entries + 1);
    EXPECT_EQ(history()->text(entries), QStringLiteral("edit mask"));
    EXPECT_EQ(blackPixels(maskOf(form)), 0);
    canvas.view.undo();
    EXPECT_EQ(maskOf(form), painted);
    EXPECT_EQ(saved(), enabled);
}

// Shift clicks place corners and releasing Shift adds the polygon exactly
// as drawn; Esc gives up a polyline or a drawing whole, a wrinkle too.
TEST_F(LassoScene, PolylinesAndEscape)
{
    REQUIRE_CANVAS_VIEW(canvas);
    vEnvironment::instance()->setMaskPaintingMode(vEnvironment::VectorMask);
    const TFreeMesh form = addForm();
    const QPolygonF corners({QPointF(140, 20), QPointF(230, 20), QPointF(230, 50), QPointF(140, 50)});
    const double before = sampledArea(vectorMaskPath(form), QRectF(0, 0, 250, 150), 0.5);
    canvas.keyPress(Qt::Key_Shift, Qt::ShiftModifier);
    for (const QPointF& p : corners) {
        // A move elsewhere first: the window system drops a press that does not move.
        canvas.move(p + QPointF(7, 5), Qt::ShiftModifier);
        canvas.click(p, Qt::ShiftModifier);
    }
    EXPECT_TRUE(lasso()->isPlacingCorners());
    EXPECT_EQ(history()->index(), 0);
    canvas.keyRelease(Qt::Key_Shift);
    ASSERT_EQ(rows(), QStringList{QStringLiteral("edit mask")});
    const double after = sampledArea(vectorMaskPath(form), QRectF(0, 0, 250, 150), 0.5);
    EXPECT_NEAR(after - before, shoelace(corners), 0.005 * shoelace(corners));

    // Corners given up with Esc leave nothing, not even at the Shift release.
    canvas.keyPress(Qt::Key_Shift, Qt::ShiftModifier);
    for (const QPointF& p : {QPointF(150, 80), QPointF(220, 80), QPointF(200, 120)}) {
        canvas.move(p + QPointF(7, 5), Qt::ShiftModifier);
        canvas.click(p, Qt::ShiftModifier);
    }
    canvas.keyClick(Qt::Key_Escape);
    canvas.keyRelease(Qt::Key_Shift);
    EXPECT_EQ(history()->index(), 1);
    EXPECT_FALSE(lasso()->isPlacingCorners());
    EXPECT_FALSE(canvas.view.hasControl(lasso()->outlinePreview()));

    // Esc in the middle of a freehand outline or a wrinkle: the rest of the
    // drag and its end make nothing.
    for (const Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(Qt::ShiftModifier),
                                             Qt::KeyboardModifiers(Qt::ControlModifier),
                                             Qt::KeyboardModifiers(Qt::NoModifier)}) {
        const QList<QPointF> points = walk(Lasso, true, 6);
        canvas.press(points.first(), keys);
        for (int i = 1; i < points.size() / 2; ++i)
            canvas.move(points.at(i), keys);
        canvas.keyClick(Qt::Key_Escape);
        EXPECT_FALSE(canvas.view.hasControl(lasso()->outlinePreview()));
        for (int i = points.size() / 2; i < points.size(); ++i)
            canvas.move(points.at(i), keys);
        canvas.release(points.last(), keys);
        EXPECT_EQ(history()->index(), 1);
        EXPECT_TRUE(form->wrinkles().isEmpty());
        // The next outline is drawn as usual.
    }
    drawAlong(walk(Lasso), Qt::AltModifier);
    EXPECT_EQ(history()->index(), 2);
}

// A hand that sweeps reports its points far apart. Whatever the distance
// between the pointer's reports, the vector outline follows the drawn path
// within the fitting tolerance and a little corner rounding, and encloses
// the area the drawn polygon does (shoelace of the drawn points).
TEST_F(LassoScene, AVectorOutlineFollowsThePathAtAnyPointerSpeed)
{
    REQUIRE_CANVAS_VIEW(canvas);
    vEnvironment::instance()->setMaskPaintingMode(vEnvironment::VectorMask);
    QPolygonF round;
    for (int i = 0; i < 72; ++i)
        round << QPointF(120 + 50 * std::cos(i * M_PI / 36), 70 + 45 * std::sin(i * M_PI / 36));
    struct Case
    {
        const char* name;
        QPolygonF shape;
        double step; // points between two reports of the pointer
    };
    const QList<Case> cases{
        {"concave, slow", Lasso, 2},    {"concave, brisk", Lasso, 9},   {"concave, sweeping", Lasso, 24},
        {"round, slow", round, 2},      {"round, brisk", round, 9},     {"round, sweeping", round, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.view.unselectAll(false);
        const int children = root()->getChildsCount();
        const QList<QPointF> drawn = walk(c.shape, true, c.step);
        drawAlong(drawn, Qt::NoModifier);
        ASSERT_EQ(root()->getChildsCount(), children + 1);
        const TFreeMesh made(root()->childAt(children));
        ASSERT_EQ(made->vectorMask().size(), 1);
        const QVector<QPointF> outline = oracle::dense(vCurve(made->vectorMask().first()), 50);
        const QVector<QPointF> path = drawn.toVector();
        EXPECT_LT(oracle::hausdorff(outline, path), 2.5);
        const double ratio = std::fabs(oracle::signedArea(outline)) / std::fabs(oracle::signedArea(path));
        EXPECT_NEAR(ratio, 1.0, 0.03);
        canvas.view.undo();
        ASSERT_EQ(root()->getChildsCount(), children);
    }
}

namespace {

// Where one piece of a closed curve meets the next (the last meeting the
// first included): the sharpest change of direction there, in degrees, and
// the shortest piece.
struct Joints
{
    double sharpest = 0;
    double shortest = std::numeric_limits<double>::max();
};

Joints jointsOf(const vCurve& curve)
{
    Joints out;
    const QVector<vSegment> pieces = curve.getSegments();
    const auto direction = [](const vSegment& s, double t0, double t1) {
        const QPointF d = s.point(t1) - s.point(t0);
        return std::atan2(d.y(), d.x());
    };
    for (int i = 0; i < pieces.size(); ++i) {
        const vSegment& s = pieces.at(i);
        out.shortest = std::min(out.shortest, s.getLength(64));
        const vSegment& next = pieces.at((i + 1) % pieces.size());
        double turn = std::fabs(direction(next, 0.0, 1e-3) - direction(s, 1.0 - 1e-3, 1.0)) * 180.0 / M_PI;
        if (turn > 180.0)
            turn = 360.0 - turn;
        out.sharpest = std::max(out.sharpest, turn);
    }
    return out;
}

} // namespace

// A hand closes a loop near its start, a little short of it or a little past
// it. The outline is one smooth closed curve all the way round: no corner and
// no piece of no length where the loop closes, and it lies on the loop the
// hand meant.
TEST_F(LassoScene, AVectorOutlineIsSmoothWhereTheLoopCloses)
{
    REQUIRE_CANVAS_VIEW(canvas);
    vEnvironment::instance()->setMaskPaintingMode(vEnvironment::VectorMask);
    struct Case
    {
        const char* name;
        QSizeF radii;
        double from; // degrees where the hand sets down
        double sweep; // degrees it goes round before it lets go
        double step;  // points between two reports of the pointer
    };
    const QList<Case> cases{
        {"circle, closed where it began", QSizeF(45, 45), 0, 360, 2},
        {"circle, let go short of the start", QSizeF(45, 45), 0, 348, 2},
        {"circle, let go past the start", QSizeF(45, 45), 0, 375, 2},
        {"circle, brisk, past the start", QSizeF(45, 45), 200, 380, 9},
        {"ellipse, begun on its flat side, short", QSizeF(75, 35), 90, 350, 3},
        {"ellipse, begun at its tip, past", QSizeF(75, 35), 0, 372, 3},
    };
    const QPointF centre(110, 62);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at = [&](double degrees) {
            const double a = degrees * M_PI / 180.0;
            return centre + QPointF(c.radii.width() * std::cos(a), c.radii.height() * std::sin(a));
        };
        QPolygonF drawn;
        for (double d = c.from; d < c.from + c.sweep; d += 1.0)
            drawn << at(d);
        drawn << at(c.from + c.sweep);
        QVector<QPointF> meant;
        for (int d = 0; d < 720; ++d)
            meant << at(d / 2.0);

        canvas.view.unselectAll(false);
        const int children = root()->getChildsCount();
        drawAlong(walk(drawn, false, c.step), Qt::NoModifier);
        ASSERT_EQ(root()->getChildsCount(), children + 1);
        const TFreeMesh made(root()->childAt(children));
        ASSERT_EQ(made->vectorMask().size(), 1);
        const vCurve outline(made->vectorMask().first());
        EXPECT_TRUE(outline->isClosed());
        const Joints joints = jointsOf(outline);
        EXPECT_LT(joints.sharpest, 4.0);
        EXPECT_GT(joints.shortest, 1.0);
        EXPECT_LT(oracle::hausdorff(oracle::dense(outline, 50), meant), 2.0);
        canvas.view.undo();
        ASSERT_EQ(root()->getChildsCount(), children);
    }
}
