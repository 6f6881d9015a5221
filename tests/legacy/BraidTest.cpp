// The braid: counts and phase, the rows its clones are laid out in (mapped
// bounds against the row arithmetic written here), reuse of clones, the
// faults on flat or empty sources, its display list per context, and the
// on-canvas editing on a real view driven by QTest.

#include "legacy/vBraid.h"
#include "legacy/vPath.h"

#include "geometry/vCurve.h"
#include "geometry/vCurveGlCache.h"
#include "model/PartPasses.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "tools/vAbstractTool.h"
#include "view/InputTestSupport.h"
#include "view/PaintParams.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLPaintDevice>
#include <QPainter>

#include <cmath>

using namespace inputtest;

namespace {

// One period of a zigzag 12 wide between y = 3 and y = 13, repeated `count`
// times: a source path 12 x count wide and 10 high whose top is not at 0.
vPath zigzag(int count = 4)
{
    vPath path(vCurve(QVector<QPointF>{{0, 3}, {6, 13}, {12, 3}}, false), count);
    path->rebuild();
    return path;
}

const double SourceHeight = 10.0;
const double SourceTop = 3.0;
const double Period = 12.0;

void runPasses(const vBraid& braid)
{
    checkPart(braid.data());
    updatePart(braid.data());
    resetPart(braid.data());
}

QRectF mappedBounds(const TGraphicsBase& clone)
{
    return clone->transform().mapRect(clone->boundingRect());
}

// A pointer event at a scene point.
struct PointerAt : QGraphicsSceneMouseEvent
{
    explicit PointerAt(const QPointF& scene) : QGraphicsSceneMouseEvent(QEvent::GraphicsSceneMouseMove)
    {
        setScenePos(scene);
    }
};

bool finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

TEST(Braid, CountsAndPhase)
{
    const vBraid braid(zigzag(), 0.2, 0.7, 3, 2);
    EXPECT_EQ(braid->objectType(), 0x1000008U);
    EXPECT_EQ(TObjects::typeToStr(braid->objectType()), QStringLiteral("Braid"));
    EXPECT_EQ(braid.path()->ownerData(), braid.data());
    EXPECT_DOUBLE_EQ(braid->pixelSize(), 1.0);

    braid->setChangeState(0);
    braid.setCountInRow(0);
    braid.setRowsCount(0);
    braid.setRowsCount(2);
    EXPECT_EQ(braid.countInRow(), 3);
    EXPECT_EQ(braid.rowsCount(), 2);
    EXPECT_EQ(braid->changeState(), 0) << "ignored values announce no change";
    // Counts whose clones would pass the bound are ignored too, and a braid
    // made with such counts keeps within it.
    braid.setCountInRow(BraidData::MaxClones);
    braid.setRowsCount(BraidData::MaxClones);
    EXPECT_EQ(braid.countInRow(), 3);
    EXPECT_EQ(braid.rowsCount(), 2);
    const vBraid huge(zigzag(), 0, 1, 1 << 20, 1 << 20);
    EXPECT_LE(qint64(huge.countInRow()) * huge.rowsCount(), BraidData::MaxClones);
    EXPECT_GE(huge.rowsCount(), 1);

    struct Case
    {
        double given;
        double stored;
    };
    for (const Case& c : {Case{2.75, 0.75}, Case{-0.25, -0.25}, Case{-3.5, -0.5}, Case{4.0, 0.0}, Case{0.4, 0.4}}) {
        braid->setChangeState(0);
        braid.setPhase(c.given);
        EXPECT_DOUBLE_EQ(braid.phase(), c.stored) << c.given;
        EXPECT_EQ(braid->changeState(), 2);
        EXPECT_TRUE(braid->isRowsDirty());
    }

    const vBraid copy = braid.cloneBraid(1);
    EXPECT_EQ(copy.path(), braid.path());
    EXPECT_EQ(copy.countInRow(), 3);
    EXPECT_DOUBLE_EQ(copy.phase(), 0.0);
    const vBraid deep = braid.cloneBraid(2);
    EXPECT_NE(deep.path(), braid.path());
    EXPECT_DOUBLE_EQ(deep.up(), 0.2);
    EXPECT_DOUBLE_EQ(deep.down(), 0.7);
}

TEST(Braid, StoresOnlyTheBaseAttributes)
{
    const vBraid braid(zigzag(), 0.2, 0.7, 3, 2);
    braid->setCaption(QStringLiteral("rope"));
    braid->setTransform(QTransform::fromTranslate(7, 9));
    braid.setPhase(0.4);
    QDomDocument doc;
    StorageData writeStorage;
    QDomElement element = braid->createDomElement(TObjects::typeToStr(braid->objectType()), doc, &writeStorage);
    EXPECT_EQ(element.tagName(), QStringLiteral("Braid"));
    // The factory makes no braid; one made by hand reads the base back and
    // keeps its own source, counts, edges and phase.
    StorageData readStorage;
    EXPECT_TRUE(vEnvironment::readObject(element, &readStorage).isNull());
    const vBraid other(zigzag(2), 0.3, 0.4, 5, 1);
    ASSERT_TRUE(other->readData(element, &readStorage));
    EXPECT_EQ(other->caption(), QStringLiteral("rope"));
    EXPECT_EQ(other->transform(), QTransform::fromTranslate(7, 9));
    EXPECT_EQ(other.countInRow(), 5);
    EXPECT_EQ(other.rowsCount(), 1);
    EXPECT_DOUBLE_EQ(other.up(), 0.3);
    EXPECT_DOUBLE_EQ(other.down(), 0.4);
    EXPECT_DOUBLE_EQ(other.phase(), 0.0);
    EXPECT_EQ(other.path().periods(), 2);
}

TEST(Braid, StrandsOfEachRowSpanTheirShareOfTheRow)
{
    const vBraid braid(zigzag(), 0.2, 0.7, 3, 4);
    EXPECT_EQ(braid.paths()->getChildsCount(), 0);
    runPasses(braid);
    const double H = SourceHeight;

    // Each edge setter lays the strands out again at the next pass.
    for (const QPair<double, double>& edges : {qMakePair(0.2, 0.7), qMakePair(0.05, 0.95), qMakePair(0.6, 0.3)}) {
        braid.setUp(edges.first);
        braid.setDown(edges.second);
        braid.setPhase(0.1);
        runPasses(braid);
        const QList<TGraphicsBase> clones = braid.paths()->children();
        ASSERT_EQ(clones.size(), 12);
        for (int k = 0; k < clones.size(); ++k) {
            const int row = k / 3, strand = k % 3;
            const QRectF r = mappedBounds(clones.at(k));
            const double a = H * (row + edges.first), b = H * (row + edges.second);
            EXPECT_NEAR(r.top(), std::min(a, b), 1e-9) << k;
            EXPECT_NEAR(r.bottom(), std::max(a, b), 1e-9) << k;
            EXPECT_NEAR(r.left(), 0.0, 1e-9);
            EXPECT_NEAR(r.width(), 4 * Period, 1e-9);
            EXPECT_EQ(clones.at(k)->dynamicProperty("row_index").toInt(), row);
            EXPECT_NEAR(vPath(clones.at(k)).phase(), 0.1 + strand / 3.0, 1e-12);
        }
    }
    const QRectF bounds = braid->boundingRect();
    EXPECT_NEAR(bounds.top(), H * 0.6, 1e-9);
    EXPECT_NEAR(bounds.bottom(), H * (3 + 0.3), 1e-9);
    EXPECT_EQ(braid.braidRect(), QRectF(0, 0, 4 * Period, 4 * H));
}

TEST(Braid, RowsReuseTheirClonesAndReleaseTheRest)
{
    const vBraid braid(zigzag(), 0.1, 0.9, 3, 2);
    runPasses(braid);
    const QList<TGraphicsBase> first = braid.paths()->children();
    ASSERT_EQ(first.size(), 6);

    braid.setRowsCount(4);
    runPasses(braid);
    const QList<TGraphicsBase> grown = braid.paths()->children();
    ASSERT_EQ(grown.size(), 12);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(grown.at(k).data(), first.at(k).data()) << k;
    for (int k = 6; k < 12; ++k)
        EXPECT_FALSE(first.contains(grown.at(k))) << k;
    // The new row is laid out as the old ones.
    EXPECT_NEAR(mappedBounds(grown.at(11)).top(), SourceHeight * 3.1, 1e-9);

    braid.setRowsCount(1);
    const TGraphicsBase surplus = grown.at(7);
    runPasses(braid);
    const QList<TGraphicsBase> shrunk = braid.paths()->children();
    ASSERT_EQ(shrunk.size(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(shrunk.at(k).data(), first.at(k).data());
    EXPECT_FALSE(braid.paths()->contains(surplus));
    EXPECT_EQ(surplus.data()->ref.loadRelaxed(), 2) << "held by this test's two lists only";
}

TEST(Braid, EscapeStepsBackOutOfStrandEditingThenLetsGo)
{
    // Picked and clicked as the canvas does: the first click selects the
    // braid, the second picks the strand under the pointer.
    const vBraid braid(zigzag(), 0.1, 0.9, 2, 2);
    runPasses(braid);
    PointerAt onSecondRow(QPointF(6, 15));
    TGraphicsBase acceptor;
    ASSERT_TRUE(braid->findClickAcceptor(&onSecondRow, acceptor));
    EXPECT_EQ(acceptor, braid);
    braid->click(&onSecondRow);
    ASSERT_TRUE(braid->isSelected());
    EXPECT_EQ(braid->mode(), BraidData::WholeMode);
    ASSERT_TRUE(braid->canAcceptClick(&onSecondRow));
    braid->click(&onSecondRow);
    ASSERT_EQ(braid->mode(), BraidData::StrandMode);
    EXPECT_EQ(braid->activeClone()->dynamicProperty("row_index").toInt(), 1);
    PointerAt outside(QPointF(100, 100));
    EXPECT_FALSE(braid->findClickAcceptor(&outside, acceptor));
    EXPECT_EQ(braid->mode(), BraidData::StrandMode);

    struct Step
    {
        int key;
        bool taken;
        int mode;
        bool selected;
    };
    for (const Step& step : {Step{Qt::Key_A, false, BraidData::StrandMode, true},
                             Step{Qt::Key_Escape, true, BraidData::WholeMode, true},
                             Step{Qt::Key_Escape, true, BraidData::WholeMode, false},
                             Step{Qt::Key_Escape, false, BraidData::WholeMode, false}}) {
        QKeyEvent key(QEvent::KeyPress, step.key, Qt::NoModifier);
        EXPECT_EQ(braid->keyPressed(&key), step.taken) << step.key;
        EXPECT_EQ(braid->mode(), step.mode);
        EXPECT_EQ(braid->isSelected(), step.selected);
    }
}

TEST(Braid, FlatOrEmptySourcesDivideByNothing)
{
    // A flat source (row height 0), a source without components (no width,
    // no periods) and a braid before its first pass (no clones).
    const vPath flat(vCurve(QVector<QPointF>{{0, 5}, {20, 5}}, false), 2);
    flat->rebuild();
    const vBraid flatBraid(flat, 0.25, 0.75, 2, 3);
    const vBraid emptyBraid(vPath(), 0.25, 0.75, 2, 3);
    const vBraid fresh(zigzag(), 0.25, 0.75, 2, 3);
    EXPECT_EQ(fresh.braidRect(), QRectF(0, 0, 4 * Period, 3 * SourceHeight));

    for (const vBraid& braid : {flatBraid, emptyBraid}) {
        runPasses(braid);
        EXPECT_EQ(braid.paths()->getChildsCount(), 6);
        EXPECT_TRUE(finite(braid->boundingRect()));
        EXPECT_TRUE(finite(braid.braidRect()));
        for (const TGraphicsBase& clone : braid.paths()->children()) {
            const QTransform t = clone->transform();
            EXPECT_TRUE(std::isfinite(t.m22()) && std::isfinite(t.dy()));
            EXPECT_DOUBLE_EQ(t.m22(), 0.5);
        }
    }
    // A phase drag with no period to measure by changes nothing.
    PointerAt start(QPointF(1, 1));
    PointerAt moved(QPointF(7, 9));
    emptyBraid->hoverEnter(&start);
    emptyBraid->beginDrag(&start);
    emptyBraid->drag(&moved);
    EXPECT_DOUBLE_EQ(emptyBraid.phase(), 0.0);
    // Nor does an edge drag with no strand picked.
    emptyBraid->setSelected(true);
    emptyBraid->hoverMove(&start);
    emptyBraid->keyPressed(nullptr);
    EXPECT_EQ(emptyBraid->mode(), BraidData::WholeMode);
    flatBraid->hoverEnter(&start);
    flatBraid->hoverLeave(&start);
    flatBraid->beginDrag(&start);
    flatBraid->drag(&moved);
    EXPECT_DOUBLE_EQ(flatBraid.up(), 0.25);
    EXPECT_DOUBLE_EQ(flatBraid.down(), 0.75);
}

namespace {

// An offscreen context with a framebuffer, painted as the canvas paints: a
// QPainter on the framebuffer whose transform maps units to pixels.
class GlTarget
{
public:
    bool make(int w, int h)
    {
        size = QSize(w, h);
        surface.create();
        if (!context.create() || !context.makeCurrent(&surface))
            return false;
        f = context.versionFunctions<QOpenGLFunctions_2_1>();
        if (!f || !f->initializeOpenGLFunctions())
            return false;
        fbo.reset(new QOpenGLFramebufferObject(size));
        return fbo->isValid();
    }
    QImage paint(const TGraphicsBase& object, const QTransform& transform)
    {
        context.makeCurrent(&surface);
        fbo->bind();
        f->glViewport(0, 0, size.width(), size.height());
        f->glClearColor(1, 1, 1, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
        {
            QOpenGLPaintDevice device(size);
            QPainter painter(&device);
            painter.setTransform(transform);
            PaintParams params;
            params.context = &context;
            params.painter = &painter;
            params.scale = transform.m11();
            object->paintGl(&params);
        }
        f->glFinish();
        fbo->release();
        return fbo->toImage();
    }

    QSize size;
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_2_1* f = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

} // namespace

TEST(BraidGl, StrandsDrawInTheirRowsThroughAListKeptPerContext)
{
    GlTarget a, b;
    QUILLION_REQUIRE(a.make(240, 120) && b.make(240, 120), "an OpenGL 2.1 context");
    const double scale = 4.0;
    QTransform transform;
    transform.translate(20, 10);
    transform.scale(scale, scale);
    const double up = 0.1, down = 0.6;
    const double H = SourceHeight;
    unsigned int first = 0;
    {
        const vBraid braid(zigzag(4), up, down, 2, 2);
        runPasses(braid);
        const QImage image = a.paint(braid, transform);
        first = braid->displayList();
        ASSERT_NE(first, 0u);
        EXPECT_DOUBLE_EQ(braid->pixelSize(), 1.0 / scale);

        // Ink lies only inside the strands' bands of the two rows, and
        // every band has some in every column the braid covers.
        int inkInRow[2] = {0, 0};
        for (int y = 0; y < image.height(); ++y) {
            const double units = (y + 0.5 - 10) / scale;
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) >= 128)
                    continue;
                int row = -1;
                for (int i = 0; i < 2; ++i)
                    if (units >= H * (i + up) - 1.0 / scale && units <= H * (i + down) + 1.0 / scale)
                        row = i;
                ASSERT_GE(row, 0) << "ink outside the strands at " << x << ", " << y;
                ++inkInRow[row];
            }
        }
        EXPECT_GT(inkInRow[0], 200);
        EXPECT_GT(inkInRow[1], 200);

        // Painted in another context, the list of the first is let go there
        // and a list of the second is made.
        b.paint(braid, transform);
        EXPECT_EQ(vCurveGlCache::pendingCount(&a.context), 1);
        ASSERT_NE(braid->displayList(), 0u);
        // Without a context nothing is drawn and the list is kept.
        const unsigned int second = braid->displayList();
        PaintParams none;
        none.scale = 8.0;
        braid->paintGl(&none);
        EXPECT_EQ(braid->displayList(), second);
        EXPECT_DOUBLE_EQ(braid->pixelSize(), 1.0 / 8.0);
        EXPECT_TRUE(b.f->glIsList(second));
        // The braid goes while the second context is current: its list with it.
    }
    b.context.makeCurrent(&b.surface);
    EXPECT_EQ(vCurveGlCache::pendingCount(&b.context), 0);
    a.context.makeCurrent(&a.surface);
    EXPECT_TRUE(a.f->glIsList(first));
    vCurveGlCache::collect(&a.context);
    EXPECT_FALSE(a.f->glIsList(first));
    EXPECT_EQ(vCurveGlCache::pendingCount(&a.context), 0);
}

namespace {

// A braid of 2 rows of 4 strands at (20, 20) on a canvas at zoom 2 (one
// pixel is half a unit), handed to the canvas as an overlay control so that
// the pointer reaches it, with the selection tool current.
struct BraidCanvas : ::testing::Test
{
    BraidCanvas()
    {
        braid->setTransform(QTransform::fromTranslate(Origin.x(), Origin.y()));
        shown.root->addChild(braid);
        shown.view.setTool(AbstractToolData::SelectionTool);
        shown.view.appendControl(braid);
        shown.view.updateModel();
    }
    ~BraidCanvas() override { shown.view.removeControl(braid); }

    // A scene point from braid coordinates.
    static QPointF at(double x, double y) { return Origin + QPointF(x, y); }
    void settle()
    {
        shown.view.updateModel();
        shown.grab();
    }

    static constexpr double Zoom = 2.0;
    static const QPointF Origin;
    CanvasView shown{Zoom};
    vBraid braid{zigzag(4), 0.1, 0.9, 4, 2};
};

const QPointF BraidCanvas::Origin(20, 20);

} // namespace

TEST_F(BraidCanvas, PickingPhaseAndEdgeDrags)
{
    REQUIRE_CANVAS_VIEW(shown);
    const double H = SourceHeight;
    // On screen the strands are drawn inside the braid and nothing right of it.
    const QImage image = shown.grab();
    auto inkIn = [&](const QRectF& scene) {
        const QRect r = QRect(shown.pixel(scene.topLeft()), shown.pixel(scene.bottomRight())).intersected(image.rect());
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return ink;
    };
    EXPECT_GT(inkIn(QRectF(at(0, H * 0.1), at(48, H * 0.9))), 100);
    EXPECT_GT(inkIn(QRectF(at(0, H * 1.1), at(48, H * 1.9))), 100);
    EXPECT_EQ(inkIn(QRectF(at(52, 0), at(90, 2 * H))), 0);

    // A click on a strand selects the braid as a whole.
    const QPointF onStrand = at(6, 5);
    shown.click(onStrand);
    ASSERT_TRUE(braid->isSelected());
    EXPECT_EQ(braid->mode(), BraidData::WholeMode);
    settle();

    // A phase drag of 3.5 units on a period of 12: in steps of a tenth of
    // the strand spacing (0.025 with 4 strands), with Shift freely.
    const double dx = 3.5;
    shown.move(at(24, 5));
    ASSERT_EQ(braid->hoverPart(), BraidData::HoverBraid);
    shown.dragAlong({at(24, 5), at(25, 5), at(24 + dx, 5)});
    const double stepped = std::trunc(dx / Period / 0.025) * 0.025;
    EXPECT_NEAR(braid.phase(), stepped, 1e-12);
    EXPECT_GT(dx / Period - stepped, 1e-3) << "the case must tell a step from a free move";
    settle();
    shown.move(at(24, 5), Qt::ShiftModifier);
    shown.dragAlong({at(24, 5), at(25, 5), at(24 + dx, 5)}, Qt::ShiftModifier);
    EXPECT_NEAR(braid.phase(), stepped + dx / Period, 1e-12);
    settle();

    // A second click on a strand of the first row picks it for editing.
    shown.click(onStrand);
    ASSERT_EQ(braid->mode(), BraidData::StrandMode);
    const vPath active = braid->activeClone();
    ASSERT_FALSE(active.isNull());
    EXPECT_TRUE(braid.paths()->contains(active));
    EXPECT_EQ(active->dynamicProperty("row_index").toInt(), 0);

    // With its edges together the strand is a line at H / 2; pointing just
    // below it grabs the upper edge, and a drag moves that edge by the
    // pointer's distance from the line at 0.01 per unit of strand height.
    // (The canvas's first move of a drag only leaves its dead zone.)
    braid.setUp(0.5);
    braid.setDown(0.5);
    settle();
    const double line = H * 0.5;
    shown.move(at(24, line + 1));
    ASSERT_EQ(braid->hoverPart(), BraidData::HoverUpperEdge);
    const double pointer = line + 1 + 4;
    shown.dragAlong({at(24, line + 1), at(24, line + 2), at(24, pointer)});
    EXPECT_NEAR(braid.up(), 0.5 + (pointer - line) * 0.01 / SourceHeight, 1e-12);
    EXPECT_DOUBLE_EQ(braid.down(), 0.5);
    settle();

    // The canvas hands keys to its tool and then to the document's layer
    // section, which keeps them from the objects inside; on release it lets
    // go of the selection itself. So Escape there deselects the braid.
    ASSERT_TRUE(braid->isSelected());
    shown.keyClick(Qt::Key_Escape);
    EXPECT_FALSE(braid->isSelected());
}
