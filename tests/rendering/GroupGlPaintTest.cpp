// A strokes group on the canvas: OpenGL display lists read back from a
// framebuffer against the QPainter output, lists replayed without being
// compiled again, nothing without a context, and lists freed in the context
// that made them.
#include "GlPageSupport.h"

#include "geometry/vCurveGlCache.h"
#include "model/GraphicsGroupMemento.h"
#include "support/RequiredTool.h"
#include "view/PaintParams.h"

#include <gtest/gtest.h>

#include <QOpenGLFunctions_2_1>

#include <functional>
#include <memory>

using namespace painttest;

namespace {

const double Dpi = GlDpi;

QList<quint32> listNames(const TStrokesGroup& group)
{
    return group->displayLists.values();
}

} // namespace

TEST(GroupGlPaintTest, CanvasMatchesThePainterOutput)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    struct Case
    {
        const char* name;
        std::function<void(Scene&)> fill;
    };
    const Case cases[] = {
        {"lines over the picture",
         [](Scene& s) {
             s.addLines(2 * Mm, 0.0);
             s.addLines(3 * Mm, 60.0)->downlimit = 100;
             s.build();
         }},
        {"solid ring and broken bands",
         [](Scene& s) {
             const vCurve outer(QVector<QPointF>{{20, 20}, {80, 20}, {80, 80}, {20, 80}}, true,
                                QColor(0, 0, 0, 0), Qt::black);
             const vCurve inner(QVector<QPointF>{{40, 60}, {60, 60}, {60, 40}, {40, 40}}, true,
                                QColor(0, 0, 0, 0), Qt::black);
             s.group->addTemplate(templateOf({outer, inner}, 2));
             const QVector<double> broken{0.0, 0.3, 0.6, 1.0};
             const TLinearStrokesTemplate bands = templateOf(
                 {straightStroke({5, 10}, {95, 90}, 3.0, &broken), straightStroke({5, 90}, {95, 10}, 2.0, nullptr)});
             // Placed by a transform the next build would push into its strokes.
             bands->setTransform(QTransform::fromTranslate(3, -2).rotate(5));
             s.group->addTemplate(bands);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.fill(scene);
        expectLooksLike(gl.paint(scene.group), renderImage(scene.group, Dpi));
    }
}

TEST(GroupGlPaintTest, ASecondPaintReplaysTheListsWithoutCompiling)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    Scene scene;
    const TLinearStrokesTemplate lines = scene.addLines(2 * Mm, 0.0);
    scene.build();
    const QImage first = gl.paint(scene.group);
    const QList<quint32> names = listNames(scene.group);
    ASSERT_EQ(names.size(), 1);
    EXPECT_FALSE(scene.group->isDisplayListDirty());
    EXPECT_TRUE(scene.group->staleDisplayLists.isEmpty());

    // Moving the strokes behind the group's back: a replayed list still
    // shows them where they were, a compiled one would show them moved.
    for (const TGraphicsBase& item : lines->children())
        vCurve(item)->nodesRef()[0].position += QPointF(0, 7);
    const QImage second = gl.paint(scene.group);
    EXPECT_EQ(listNames(scene.group), names);
    EXPECT_EQ(second, first);

    // Once the template is flagged its list is compiled again.
    scene.group->needUpdatePaintData(lines);
    const QImage third = gl.paint(scene.group);
    EXPECT_EQ(listNames(scene.group), names);
    EXPECT_NE(third, first);
}

TEST(GroupGlPaintTest, PaintingLeavesTheDocumentAsItWas)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    Scene scene;
    scene.addLines(2 * Mm, 30.0);
    scene.build();
    // A loop seen whole whose width differs at its seam, and a template
    // placed by a transform that the next build pushes down.
    vCurve loop = vCurve::createCircle(QRectF(30, 30, 40, 40));
    loop.setBrushColor(Qt::black);
    loop.setThicknesFunc(vCurve(QVector<QPointF>{{0, 1}, {0, 2}, {0, 3}, {0, 4}}, false));
    const TLinearStrokesTemplate placed = templateOf({loop});
    placed->setTransform(QTransform::fromTranslate(5, 0));
    scene.group->addTemplate(placed);
    const QString before = savedForm(scene.group);
    const QTransform placement = placed->transform();

    gl.paint(scene.group);
    scene.group->needUpdatePaintData();
    gl.paint(scene.group);

    EXPECT_EQ(savedForm(scene.group), before);
    EXPECT_EQ(placed->transform(), placement);
    EXPECT_EQ(vCurve(loop.thicknessFunc())->nodes().last().position, QPointF(0, 4));
    scene.group->clearAll();
}

TEST(GroupGlPaintTest, SelectionShowsATranslucentBoxUnderTheStrokes)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    TStrokesGroup group;
    const TLinearStrokesTemplate t = templateOf({straightStroke({10, 20}, {90, 80}, 2.0, nullptr)});
    group->addTemplate(t);
    // Inside the bounding box, away from the stroke.
    const QPoint probe = (QPointF(80, 30) * pixelsPerPoint(Dpi)).toPoint();
    const int blended = 255 - (255 - 80) * 80 / 255;
    auto selectedOwner = [](PaintParams& p) { p.selectedOwner = true; };
    EXPECT_EQ(qGray(gl.paint(group).pixel(probe)), 255);
    t->setSelected(true);
    EXPECT_NEAR(qGray(gl.paint(group).pixel(probe)), blended, 2);
    t->setSelected(false);
    EXPECT_NEAR(qGray(gl.paint(group, nullptr, selectedOwner).pixel(probe)), blended, 2);
    // The stroke is drawn over the box.
    const QPoint onStroke = (QPointF(50, 50) * pixelsPerPoint(Dpi)).toPoint();
    EXPECT_EQ(qGray(gl.paint(group, nullptr, selectedOwner).pixel(onStroke)), 0);
}

TEST(GroupGlPaintTest, WithoutAContextNothingIsDrawn)
{
    Scene scene;
    scene.addLines(2 * Mm, 0.0);
    scene.build();
    QImage page(100, 100, QImage::Format_ARGB32);
    page.fill(Qt::white);
    const QImage blank = page;
    QPainter painter(&page);
    PaintParams params;
    params.painter = &painter;
    scene.group->paintGl(&params);
    scene.group->paintGl(nullptr);

    // A context that is not current is not drawn into either.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext other;
    if (other.create()) {
        ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
        params.context = &other;
        scene.group->paintGl(&params);
    }
    painter.end();
    EXPECT_EQ(page, blank);
    EXPECT_TRUE(scene.group->displayLists.isEmpty());
    EXPECT_TRUE(scene.group->isDisplayListDirty());
    scene.group->clearAll();
}

TEST(GroupGlPaintTest, DisplayListsAreFreedInTheContextThatMadeThem)
{
    GlPage a, b;
    QUILLION_REQUIRE(a.make() && b.make(), "Two OpenGL 2.1 contexts");
    TStrokesGroup group;
    QList<TLinearStrokesTemplate> templates;
    for (int i = 0; i < 5; ++i) {
        templates.append(templateOf({straightStroke({10, 10.0 + 15 * i}, {90, 10.0 + 15 * i}, 3.0, nullptr)}));
        group->addTemplate(templates.last());
    }
    auto nameOf = [&](const TLinearStrokesTemplate& t) { return group->displayLists.value(t->objectId(), 0); };
    auto isListIn = [](GlPage& page, quint32 name) {
        page.makeCurrent();
        return page.f->glIsList(name) == GL_TRUE;
    };

    a.paint(group);
    for (const TLinearStrokesTemplate& t : templates)
        ASSERT_TRUE(isListIn(a, nameOf(t)));

    // Leaving the group frees the list at once where its context is current:
    // by removal, by replacement, and by an undo step on the next paint.
    const quint32 removed = nameOf(templates.at(0));
    group->removeTemplate(templates.at(0));
    EXPECT_FALSE(isListIn(a, removed));
    const quint32 replaced = nameOf(templates.at(1));
    group->changeTemplate(templateOf({}), templates.at(1));
    EXPECT_FALSE(isListIn(a, replaced));
    const quint32 undone = nameOf(templates.at(2));
    QSharedDataPointer<GraphicsGroupMemento> memento = group->createMemento();
    memento->children.removeAll(templates.at(2));
    group->setMemento(memento);
    a.paint(group);
    EXPECT_FALSE(isListIn(a, undone));
    EXPECT_FALSE(group->displayLists.contains(templates.at(2)->objectId()));

    // Painted in another context, the group makes its lists there; the old
    // ones wait for their own context rather than being deleted in the wrong one.
    const QList<quint32> inA = listNames(group);
    b.paint(group);
    EXPECT_EQ(group->displayListContext, &b.context);
    EXPECT_EQ(vCurveGlCache::pendingCount(&a.context), inA.size());
    for (quint32 name : inA)
        EXPECT_TRUE(isListIn(a, name));
    a.makeCurrent();
    vCurveGlCache::collect(&a.context);
    EXPECT_EQ(vCurveGlCache::pendingCount(&a.context), 0);
    for (quint32 name : inA)
        EXPECT_FALSE(isListIn(a, name));

    // The group goes while the other context is current: a list of that
    // context with the same name survives, the group's are freed in theirs.
    const QList<quint32> inB = listNames(group);
    ASSERT_FALSE(inB.isEmpty());
    a.makeCurrent();
    for (quint32 name : inB) {
        // Legacy OpenGL takes any unused name for a new list.
        a.f->glNewList(name, GL_COMPILE);
        a.f->glEndList();
    }
    group->clearAll();
    EXPECT_TRUE(group->displayLists.isEmpty());
    for (quint32 name : inB)
        EXPECT_TRUE(isListIn(a, name));
    EXPECT_EQ(vCurveGlCache::pendingCount(&b.context), inB.size());
    b.makeCurrent();
    vCurveGlCache::collect(&b.context);
    for (quint32 name : inB)
        EXPECT_FALSE(isListIn(b, name));
}
