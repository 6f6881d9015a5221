// The pencil on a real view: strokes and clicks sent with QTest, judged by
// the curves the free-curve template receives (against the stroke smoothed
// here), by the undo history and by the saved project, which undo must give
// back byte for byte after every gesture.

#include "view/InputTestSupport.h"

#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "templates/TPict.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/PencilToolData.h"
#include "tools/vCurveControl.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QUndoStack>

#include <cmath>

using namespace inputtest;

namespace {

const unsigned int FreeMeshType = 0x1004101u;
const unsigned int FreeCurveTemplateType = 0x100110au;
const unsigned int CurveControlType = 0x1001004u;
const double Zoom = 2.0;

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = len2 > 0 ? ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / len2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    const QPointF q = a + t * ab - p;
    return std::hypot(q.x(), q.y());
}

double distanceToPolyline(const QPointF& p, const QVector<QPointF>& line)
{
    double best = std::hypot(p.x() - line.first().x(), p.y() - line.first().y());
    for (int i = 1; i < line.size(); ++i)
        best = std::min(best, distanceToSegment(p, line.at(i - 1), line.at(i)));
    return best;
}

// A centred mean over three points; the two ends stay.
QVector<QPointF> smoothed(const QVector<QPointF>& points)
{
    QVector<QPointF> out = points;
    for (int i = 1; i + 1 < points.size(); ++i)
        out[i] = (points.at(i - 1) + points.at(i) + points.at(i + 1)) / 3.0;
    return out;
}

// A cubic Bezier piece evaluated by its Bernstein form.
QPointF bezier(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d, double t)
{
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// Points along the curve: straight pieces between on-curve nodes, cubic ones
// where two control nodes lie between them.
QVector<QPointF> samples(const QVector<QPointF>& nodes, const QVector<bool>& onCurve)
{
    QVector<QPointF> out;
    int i = 0;
    while (i + 1 < nodes.size()) {
        if (onCurve.at(i + 1)) {
            for (int k = 0; k <= 10; ++k)
                out << nodes.at(i) + (nodes.at(i + 1) - nodes.at(i)) * (k / 10.0);
            i += 1;
        } else if (i + 3 < nodes.size()) {
            for (int k = 0; k <= 20; ++k)
                out << bezier(nodes.at(i), nodes.at(i + 1), nodes.at(i + 2), nodes.at(i + 3), k / 20.0);
            i += 3;
        } else {
            break;
        }
    }
    return out;
}

struct PencilScene : ::testing::Test
{
    PencilScene()
    {
        QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
            .setValue(QStringLiteral("continue_drawing"), false);
        canvas.view.setTool(AbstractToolData::PencilTool);
        // A paint first brings the page's picture in line with the source
        // display switches, so that saves compare only what the tool did.
        if (canvas.ready())
            canvas.grab();
    }
    ~PencilScene() override { canvas.view.clearControls(CurveControlType); }

    void setContinue(bool on)
    {
        QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
            .setValue(QStringLiteral("continue_drawing"), on);
    }
    PencilToolData* pencil() { return dynamic_cast<PencilToolData*>(canvas.view.tool().data()); }
    QUndoStack* history() { return canvas.view.undoStack(); }
    TGraphicsGroup root() { return TGraphicsGroup(canvas.root); }
    QStringList rows()
    {
        QStringList out;
        for (int i = 0; i < history()->count(); ++i)
            out << history()->text(i);
        return out;
    }
    QByteArray saved()
    {
        QByteArray bytes;
        if (!vProjectHandler::projectFileBytes(canvas.document, QColor(Qt::white), bytes))
            return QByteArray();
        return testsupport::canonicalXml(bytes);
    }
    void undoAll(int n)
    {
        for (int i = 0; i < n; ++i)
            canvas.view.undo();
    }

    // The forms of the page, and their free-curve templates.
    QList<TFreeMesh> forms()
    {
        QList<TFreeMesh> out;
        for (const TGraphicsBase& child : root()->children())
            if (!child.isNull() && child->objectType() == FreeMeshType)
                out << TFreeMesh(child);
        return out;
    }
    static QList<TFreeCurveStrokesTemplate> templatesOf(const TFreeMesh& form)
    {
        QList<TFreeCurveStrokesTemplate> out;
        for (const TGraphicsBase& child : TGraphicsGroup(form)->children())
            if (!child.isNull() && child->objectType() == FreeCurveTemplateType)
                out << TFreeCurveStrokesTemplate(child);
        return out;
    }
    static QList<vCurve> curvesOf(const TFreeCurveStrokesTemplate& t)
    {
        QList<vCurve> out;
        for (const TGraphicsBase& object : t.templateCurves()->children())
            out << vCurve(object);
        return out;
    }
    // Node positions in the scene.
    static QVector<QPointF> sceneNodes(const TFreeMesh& form, const vCurve& curve)
    {
        const QTransform back = form.meshToTemplTx().inverted();
        QVector<QPointF> out;
        for (const vNode& node : curve->nodes())
            out << back.map(node.position);
        return out;
    }

    // Where the view puts a device pixel in the scene.
    QPointF scene(const QPoint& pixel) const { return QPointF(pixel) / Zoom; }

    // A drag through device pixels; returns the scene points the view hands
    // on: the press and every move after the first, which the view spends on
    // leaving its dead zone.
    QVector<QPointF> stroke(const QList<QPoint>& pixels, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QVector<QPointF> captured;
        QTest::mouseMove(canvas.view.windowHandle(), pixels.first());
        QTest::mousePress(canvas.view.windowHandle(), Qt::LeftButton, mods, pixels.first());
        captured << scene(pixels.first());
        for (int i = 1; i < pixels.size(); ++i) {
            QTest::mouseEvent(QTest::MouseMove, canvas.view.windowHandle(), Qt::NoButton, mods, pixels.at(i));
            if (i > 1)
                captured << scene(pixels.at(i));
        }
        QTest::mouseRelease(canvas.view.windowHandle(), Qt::LeftButton, mods, pixels.last());
        QCoreApplication::processEvents();
        return captured;
    }
    void clickAt(const QPoint& pixel, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseMove(canvas.view.windowHandle(), pixel);
        QTest::mouseClick(canvas.view.windowHandle(), Qt::LeftButton, mods, pixel);
        QCoreApplication::processEvents();
    }
    // A wave across the view, one point every few pixels.
    static QList<QPoint> wave(int from, int to, int y, double amplitude)
    {
        QList<QPoint> out;
        for (int x = from; x <= to; x += 5)
            out << QPoint(x, int(std::lround(y + amplitude * std::sin((x - from) / 25.0))));
        return out;
    }

    CanvasView canvas{Zoom};
};

#define REQUIRE_XMLLINT() QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint")

} // namespace

// The first stroke over a section with a picture makes a page-sized form
// ("create layer") and a free-curve template holding one curve ("drawing")
// that follows the stroke, smoothed over three points, within the fit's one
// device pixel; undoing both gives the file saved before.
TEST_F(PencilScene, FirstStrokeMakesAFormAndAFittedCurve)
{
    REQUIRE_CANVAS_VIEW(canvas);
    REQUIRE_XMLLINT();
    ASSERT_NE(pencil(), nullptr);
    // The pencil's own cursor, its tip at the hot spot.
    EXPECT_FALSE(canvas.view.cursor().pixmap().isNull());
    EXPECT_EQ(canvas.view.cursor().hotSpot(), QPoint(12, 28));
    ASSERT_FALSE(TLrSection(canvas.root).sourcePict(true).isNull());
    const QByteArray before = saved();
    ASSERT_FALSE(before.isEmpty());

    const QVector<QPointF> captured = stroke(wave(40, 340, 120, 40));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("create layer"), QStringLiteral("drawing")}));
    ASSERT_EQ(forms().size(), 1);
    const TFreeMesh form = forms().first();
    const QRectF page = canvas.document->boundingRect();
    const QRectF r = form->boundingRect();
    EXPECT_NEAR(r.left(), page.left(), 1e-9);
    EXPECT_NEAR(r.top(), page.top(), 1e-9);
    EXPECT_NEAR(r.width(), page.width(), 1e-9);
    EXPECT_NEAR(r.height(), page.height(), 1e-9);
    ASSERT_EQ(templatesOf(form).size(), 1);
    const TFreeCurveStrokesTemplate made = templatesOf(form).first();
    EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{made});
    ASSERT_EQ(curvesOf(made).size(), 1);
    const vCurve curve = curvesOf(made).first();

    const QVector<QPointF> smooth = smoothed(captured);
    const QVector<QPointF> nodes = sceneNodes(form, curve);
    QVector<bool> onCurve;
    for (const vNode& node : curve->nodes())
        onCurve << node.isOnCurve();
    ASSERT_GE(nodes.size(), 2);
    // The fit's tolerance is one device pixel, half a point at this zoom.
    const double tolerance = 1.0 / Zoom;
    EXPECT_LT(std::hypot(nodes.first().x() - smooth.first().x(), nodes.first().y() - smooth.first().y()), 1e-6);
    EXPECT_LT(std::hypot(nodes.last().x() - smooth.last().x(), nodes.last().y() - smooth.last().y()), 1e-6);
    for (int i = 0; i < nodes.size(); ++i) {
        if (onCurve.at(i)) {
            EXPECT_LE(distanceToPolyline(nodes.at(i), smooth), tolerance + 1e-9) << "node " << i;
        }
    }
    // Between the nodes the curve stays near the stroke as well.
    for (const QPointF& p : samples(nodes, onCurve)) {
        EXPECT_LE(distanceToPolyline(p, smooth), 2 * tolerance) << p.x() << "," << p.y();
    }

    undoAll(2);
    EXPECT_EQ(saved(), before);
    EXPECT_TRUE(forms().isEmpty());
}

// A click drops a two-node open dot 0.00001 long in template space, one
// "drawing" step; a second click into the same template adds a second dot.
TEST_F(PencilScene, ClickDropsADot)
{
    REQUIRE_CANVAS_VIEW(canvas);
    REQUIRE_XMLLINT();
    const QByteArray before = saved();
    clickAt(QPoint(200, 150));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("create layer"), QStringLiteral("drawing")}));
    ASSERT_EQ(forms().size(), 1);
    const TFreeMesh form = forms().first();
    ASSERT_EQ(templatesOf(form).size(), 1);
    const QList<vCurve> dots = curvesOf(templatesOf(form).first());
    ASSERT_EQ(dots.size(), 1);
    const vCurve dot = dots.first();
    ASSERT_EQ(dot->nodesCount(), 2);
    EXPECT_FALSE(dot->isClosed());
    const QPointF a = dot->nodes().at(0).position;
    const QPointF b = dot->nodes().at(1).position;
    EXPECT_NEAR(std::hypot(b.x() - a.x(), b.y() - a.y()), 0.00001, 1e-9);
    const QPointF at = sceneNodes(form, dot).first();
    EXPECT_NEAR(at.x(), 100.0, 1e-6);
    EXPECT_NEAR(at.y(), 75.0, 1e-6);

    const QByteArray one = saved();
    clickAt(QPoint(260, 150));
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(rows().last(), QStringLiteral("drawing"));
    EXPECT_EQ(curvesOf(templatesOf(form).first()).size(), 2);
    canvas.view.undo();
    EXPECT_EQ(saved(), one);
    undoAll(2);
    EXPECT_EQ(saved(), before);
}

// Click by click: a click closer than 3 device pixels to the first node
// closes the line on that node exactly; one at 4 pixels adds a node.
TEST_F(PencilScene, ClickByClickClosesNearTheFirstNode)
{
    REQUIRE_CANVAS_VIEW(canvas);
    REQUIRE_XMLLINT();
    setContinue(true);
    struct Case
    {
        QPoint last;
        bool closes;
    };
    const Case cases[] = {{QPoint(102, 101), true}, {QPoint(104, 100), false}};
    for (const Case& c : cases) {
        const QByteArray before = saved();
        const int start = history()->count();
        clickAt(QPoint(100, 100));
        clickAt(QPoint(200, 100));
        clickAt(QPoint(200, 180));
        ASSERT_EQ(history()->count() - start, 4) << "the first click also makes the form";
        const vCurve line = pencil()->line();
        ASSERT_FALSE(line.isNull());
        ASSERT_FALSE(pencil()->rubberBand().isNull());
        clickAt(c.last);
        const TFreeMesh form = forms().last();
        const QVector<QPointF> nodes = sceneNodes(form, line);
        EXPECT_EQ(rows().last(), QStringLiteral("add node"));
        EXPECT_EQ(line->isClosed(), c.closes) << c.last.x();
        if (c.closes) {
            EXPECT_EQ(nodes.size(), 3);
            EXPECT_TRUE(pencil()->line().isNull()) << "a closed line is finished";
            EXPECT_TRUE(pencil()->rubberBand().isNull());
        } else {
            ASSERT_EQ(nodes.size(), 4);
            EXPECT_NEAR(nodes.last().x(), 52.0, 1e-6);
            EXPECT_NEAR(nodes.last().y(), 50.0, 1e-6);
            canvas.keyClick(Qt::Key_Escape);
            EXPECT_TRUE(pencil()->rubberBand().isNull());
        }
        EXPECT_NEAR(nodes.first().x(), 50.0, 1e-6);
        EXPECT_NEAR(nodes.first().y(), 50.0, 1e-6);
        undoAll(history()->count() - start);
        EXPECT_EQ(saved(), before) << c.last.x();
        canvas.view.unselectAll(true);
        history()->clear();
    }
}

// With Shift the rubber band, and the node the next click adds, keep the
// axis nearer to the pointer: horizontal for a flat move, vertical for a
// steep one.
TEST_F(PencilScene, ShiftKeepsTheRubberBandHorizontalOrVertical)
{
    REQUIRE_CANVAS_VIEW(canvas);
    REQUIRE_XMLLINT();
    setContinue(true);
    const QByteArray before = saved();
    clickAt(QPoint(100, 100));
    ASSERT_FALSE(pencil()->rubberBand().isNull());
    struct Case
    {
        QPoint pointer;
        QPointF expected; // scene point of the band's end and of the next node
    };
    // Each case starts from the node the one before added.
    const Case cases[] = {
        {QPoint(180, 112), QPointF(90, 50)},
        {QPoint(170, 40), QPointF(90, 20)},
    };
    for (const Case& c : cases) {
        QTest::mouseMove(canvas.view.windowHandle(), c.pointer - QPoint(3, 3));
        QTest::mouseEvent(QTest::MouseMove, canvas.view.windowHandle(), Qt::NoButton, Qt::ShiftModifier, c.pointer);
        QCoreApplication::processEvents();
        const vCurve band = pencil()->rubberBand();
        ASSERT_EQ(band->nodesCount(), 2);
        EXPECT_NEAR(band->nodes().last().position.x(), c.expected.x(), 1e-9) << c.pointer.x();
        EXPECT_NEAR(band->nodes().last().position.y(), c.expected.y(), 1e-9) << c.pointer.x();
        QTest::mouseClick(canvas.view.windowHandle(), Qt::LeftButton, Qt::ShiftModifier, c.pointer);
        QCoreApplication::processEvents();
        const QVector<QPointF> nodes = sceneNodes(forms().last(), pencil()->line());
        EXPECT_NEAR(nodes.last().x(), c.expected.x(), 1e-6) << c.pointer.x();
        EXPECT_NEAR(nodes.last().y(), c.expected.y(), 1e-6) << c.pointer.x();
    }
    EXPECT_EQ(rows().mid(1), (QStringList{QStringLiteral("drawing"), QStringLiteral("add node"),
                                          QStringLiteral("add node")}));
    undoAll(history()->count());
    EXPECT_EQ(saved(), before);
}

// With the curve under edit shown (click-by-click keeps it), a stroke that
// starts on the curve and comes back onto it re-draws the stretch between
// ("edit curve"); undo gives back the file saved before it.
TEST_F(PencilScene, StrokeFromTheCurveBackOntoItEditsTheCurve)
{
    REQUIRE_CANVAS_VIEW(canvas);
    REQUIRE_XMLLINT();
    setContinue(true);
    QList<QPoint> straight;
    for (int x = 60; x <= 400; x += 5)
        straight << QPoint(x, 150);
    stroke(straight);
    ASSERT_EQ(rows().size(), 2);
    ASSERT_TRUE(canvas.view.hasControl(CurveControlType));
    const TFreeMesh form = forms().first();
    const vCurve curve = curvesOf(templatesOf(form).first()).first();
    const QByteArray before = saved();
    canvas.grab(); // the control measures its hit tolerance at the last paint

    QList<QPoint> bump;
    for (int x = 150; x <= 300; x += 5)
        bump << QPoint(x, int(std::lround(150 - 40 * std::sin((x - 150) * M_PI / 150))));
    stroke(bump);
    EXPECT_EQ(rows().last(), QStringLiteral("edit curve"));
    EXPECT_EQ(curvesOf(templatesOf(form).first()), QList<vCurve>{curve});
    double top = 1e9;
    for (const QPointF& p : sceneNodes(form, curve))
        top = std::min(top, p.y());
    EXPECT_LT(top, 60.0) << "the bump rises 20 points above the line at 75";
    canvas.view.undo();
    EXPECT_EQ(saved(), before);
}

// The steps a stroke makes hold all it changed: into a selected form that
// is smaller than the stroke, with no free-curve template yet, the new
// template and the form rectangle grown around the stroke (curves already
// there keep their place on the page) come back out with one undo.
TEST_F(PencilScene, UndoOfAStrokeTakesBackTheTemplateAndTheFormRectangle)
{
    REQUIRE_CANVAS_VIEW(canvas);
    REQUIRE_XMLLINT();
    TFreeMesh form(QRectF(20, 20, 60, 40));
    TFreeCurveStrokesTemplate existing;
    form->addTemplate(existing);
    vCurve old(QVector<QPointF>{QPointF(0.2, 0.5), QPointF(0.8, 0.5)}, false);
    existing.addTemplateCurve(old);
    root()->addChild(form);
    canvas.view.updateModel();
    canvas.grab();
    const QVector<QPointF> oldScene = sceneNodes(form, old);
    canvas.view.setSelection(QList<TGraphicsBase>{form}, true);
    const QByteArray before = saved();

    // A locked template takes no curves: the pencil makes one of its own.
    existing->setLocked(true);
    const QByteArray lockedBefore = saved();
    stroke(wave(60, 300, 100, 30));
    EXPECT_EQ(rows().last(), QStringLiteral("drawing"));
    ASSERT_EQ(templatesOf(form).size(), 2);
    const QRectF grown = form->boundingRect();
    EXPECT_LE(grown.left(), 30.0 - 1 + 1e-9);
    EXPECT_GE(grown.right(), 150.0 + 1 - 1e-9);
    EXPECT_GE(grown.bottom(), 65.0);
    const QVector<QPointF> moved = sceneNodes(form, old);
    for (int i = 0; i < moved.size(); ++i) {
        EXPECT_NEAR(moved.at(i).x(), oldScene.at(i).x(), 1e-6);
        EXPECT_NEAR(moved.at(i).y(), oldScene.at(i).y(), 1e-6);
    }
    canvas.view.undo();
    EXPECT_EQ(saved(), lockedBefore);
    EXPECT_EQ(templatesOf(form).size(), 1);
    canvas.view.redo();
    EXPECT_EQ(templatesOf(form).size(), 2);
    canvas.view.undo();
    existing->setLocked(false);
    EXPECT_EQ(saved(), before);
}

// Continuing a curve from its first half turns it round; the turn is part
// of the node's step, and a line ended without a node turns back.
TEST_F(PencilScene, ContinuingFromTheStartIsUndoneWithTheNode)
{
    REQUIRE_CANVAS_VIEW(canvas);
    REQUIRE_XMLLINT();
    setContinue(true);
    QList<QPoint> straight;
    for (int x = 60; x <= 400; x += 5)
        straight << QPoint(x, 150);
    stroke(straight);
    ASSERT_TRUE(canvas.view.hasControl(CurveControlType));
    const vCurve curve = pencil()->line();
    ASSERT_FALSE(curve.isNull());
    canvas.keyClick(Qt::Key_Escape);
    const QByteArray before = saved();
    const int start = history()->count();
    const QPointF firstBefore = sceneNodes(forms().first(), curve).first();
    // The first click near the start shows the curve, the second picks it.
    clickAt(QPoint(70, 150));
    clickAt(QPoint(80, 150));
    ASSERT_TRUE(canvas.view.hasControl(CurveControlType));
    EXPECT_EQ(history()->count(), start) << "picking the curve records nothing";
    clickAt(QPoint(30, 60));
    EXPECT_EQ(history()->count(), start + 1);
    EXPECT_EQ(rows().last(), QStringLiteral("add node"));
    const QVector<QPointF> nodes = sceneNodes(forms().first(), curve);
    EXPECT_NEAR(nodes.last().x(), 15.0, 1e-6);
    EXPECT_NEAR(nodes.at(nodes.size() - 2).x(), firstBefore.x(), 1e-6) << "the start became the end";
    canvas.view.undo();
    EXPECT_EQ(saved(), before);

    // Picked again and left with Esc: nothing stays turned.
    canvas.keyClick(Qt::Key_Escape);
    clickAt(QPoint(70, 150));
    clickAt(QPoint(80, 150));
    canvas.keyClick(Qt::Key_Escape);
    EXPECT_EQ(saved(), before);
}

// Esc while a stroke is being drawn drops it whole: no step, no template.
TEST_F(PencilScene, EscDropsAStrokeInProgress)
{
    REQUIRE_CANVAS_VIEW(canvas);
    REQUIRE_XMLLINT();
    clickAt(QPoint(200, 150));
    const TFreeMesh form = forms().first();
    // With its only template locked the stroke needs a template of its own.
    templatesOf(form).first()->setLocked(true);
    canvas.view.setSelection(QList<TGraphicsBase>{form}, true);
    const QByteArray before = saved();
    const int count = history()->count();
    const QList<QPoint> points = wave(40, 300, 120, 30);
    QTest::mouseMove(canvas.view.windowHandle(), points.first());
    QTest::mousePress(canvas.view.windowHandle(), Qt::LeftButton, Qt::NoModifier, points.first());
    for (int i = 1; i < points.size(); ++i)
        QTest::mouseEvent(QTest::MouseMove, canvas.view.windowHandle(), Qt::NoButton, Qt::NoModifier, points.at(i));
    canvas.keyClick(Qt::Key_Escape);
    QTest::mouseRelease(canvas.view.windowHandle(), Qt::LeftButton, Qt::NoModifier, points.last());
    QCoreApplication::processEvents();
    EXPECT_EQ(history()->count(), count);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(templatesOf(form).size(), 1);
    EXPECT_TRUE(pencil()->line().isNull());
}

// The stripe trace walks along straight stripes: every step runs across the
// stripes' wave direction, whatever that direction is; a flat picture, or a
// start out of the kernels' reach, gives no trace.
TEST(PencilGaborTrace, FollowsStraightStripes)
{
    for (double degrees : {30.0, 125.0}) {
        const double phi = degrees * M_PI / 180.0;
        QImage image(300, 300, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int g = int(std::lround(128 + 100 * std::cos(2 * M_PI * (x * std::cos(phi) + y * std::sin(phi)) / 9)));
                image.setPixel(x, y, qRgb(g, g, g));
            }
        const TPict picture(image, 1.0, 1.0);
        const QTransform toImage = picture.toImageTx();
        const QPointF start = toImage.inverted().map(QPointF(150, 150));
        const vCurve trace = _trace_gabor(start, picture, QTransform());
        ASSERT_FALSE(trace.isNull()) << degrees;
        ASSERT_EQ(trace->nodesCount(), 101) << degrees;
        const QPointF wave(std::cos(phi), std::sin(phi));
        for (int i = 1; i < trace->nodesCount(); ++i) {
            const QPointF d = toImage.map(trace->nodes().at(i).position) - toImage.map(trace->nodes().at(i - 1).position);
            const double along = std::hypot(d.x(), d.y());
            ASSERT_GT(along, 0.0);
            // Across the wave within 3 degrees: finer than the kernels' 5.
            EXPECT_LT(std::abs(d.x() * wave.x() + d.y() * wave.y()) / along, std::sin(3.0 * M_PI / 180.0))
                << degrees << " step " << i;
        }
    }
    QImage flat(100, 100, QImage::Format_ARGB32);
    flat.fill(qRgb(0, 0, 0));
    EXPECT_TRUE(_trace_gabor(QPointF(50, 50), TPict(flat, 1.0, 1.0), QTransform()).isNull());
    // Kernels that do not reach the picture trace nothing either.
    EXPECT_TRUE(_trace_gabor(QPointF(-60, 50), TPict(flat, 1.0, 1.0), QTransform()).isNull());
}
