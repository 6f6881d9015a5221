// Object previews, the curves gallery and the path-component panel, in real
// windows under the test X server: what they show (pixels, selection, sizes)
// and what they write into the component and its path.

#include "legacy/BasicCurvesWidget.h"
#include "legacy/BasicsCurvesForm.h"
#include "legacy/PathComponentProps.h"
#include "legacy/vCurveItem.h"
#include "legacy/vPath.h"
#include "legacy/vPreview.h"

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QListWidget>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

vCurve filledRect(const QRectF& r)
{
    vCurve curve = vCurve::createRect(r);
    curve.setBrushColor(QColor(200, 30, 30));
    curve->updateCurve();
    return curve;
}

// Where the picture is not transparent: its rectangle in pixels.
QRect inkRect(const QImage& image)
{
    // A null rectangle united with a pixel becomes that pixel, so the first inked pixel starts the
    // box. A picture without ink returns the null rectangle, which the empty-object cases test
    // with isNull().
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

TEST(ObjectPreview, ScalesEvenlyWithAMarginAndLeavesTheRestTransparent)
{
    struct Case
    {
        QRectF object;
        QSize size;
    };
    const Case cases[] = {
        {{10, 20, 96, 46}, {100, 100}}, // 100 / 100 and 100 / 50: scale 1
        {{-5, 0, 46, 96}, {100, 50}},   // 100 / 50 and 50 / 100: scale 0.5
        {{0, 0, 16, 16}, {40, 60}},     // 40 / 20: scale 2
    };
    for (const Case& c : cases) {
        vCurve curve = vCurve::createRect(c.object);
        curve->updateCurve();
        const QRectF r = curve->boundingRect();
        // The 4 is a margin of 2 units on both sides, and the smaller ratio wins so that both
        // dimensions fit. For 16 x 16 units in 40 x 60 pixels the ratios are 40 / 20 = 2 and 60 /
        // 20 = 3, so k is 2.
        const double k = std::min(c.size.width() / (r.width() + 4), c.size.height() / (r.height() + 4));
        const QImage image = vPreview::getPreview(curve, c.size);
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        // The outline lands 2 units in from the origin at scale k, drawn with
        // a pen of one unit; inside and outside it all stays transparent.
        const QRectF want(2 * k, 2 * k, r.width() * k, r.height() * k);
        const QRect ink = inkRect(image);
        // One pixel for rounding plus half the one-unit pen at scale k: 2 pixels at scale 2, 1.25
        // at scale 0.5.
        const double slack = 1.0 + k / 2.0;
        EXPECT_LE(std::abs(ink.left() - want.left()), slack) << c.object.width();
        EXPECT_LE(std::abs(ink.top() - want.top()), slack) << c.object.width();
        // QRect::right() is the last column inside the rectangle, left + width - 1, while
        // QRectF::right() is the edge itself; adding 1 makes the two comparable.
        EXPECT_LE(std::abs(ink.right() + 1 - want.right()), slack) << c.object.width();
        EXPECT_LE(std::abs(ink.bottom() + 1 - want.bottom()), slack) << c.object.width();
        EXPECT_EQ(qAlpha(image.pixel(want.center().toPoint())), 0);
        EXPECT_GT(qAlpha(image.pixel(int(want.left()), int(want.center().y()))), 0);
    }

    // Nothing to scale by: an object with no extent and a null object give
    // a transparent picture of the size asked.
    for (TGraphicsBase object : {TGraphicsBase(vCurve()), TGraphicsBase()}) {
        const QImage image = vPreview::getPreview(object, QSize(30, 20));
        ASSERT_EQ(image.size(), QSize(30, 20));
        EXPECT_TRUE(inkRect(image).isNull());
    }
}

namespace {

// The scene both panel tests share: a view whose model holds one path with three repeats of one
// shape, plus three other shapes for a gallery. The tests edit the path's component and then read
// the path back through the handle kept here.
class PanelsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = std::make_unique<vGLWidget>(nullptr, 0u);
        shapes = {filledRect(QRectF(0, 0, 30, 10)), vCurve::createCircle(QRectF(0, 0, 20, 20)),
                  vCurve(QVector<QPointF>{{0, 0}, {10, 20}, {40, 0}}, false)};
        // Corners (0, 0), (20, 10), (40, 0): the centre is (20, 5) and the first corner differs
        // from that of the third gallery shape, (10, 20), so a swap of the two can be seen.
        path = vPath(vCurve(QVector<QPointF>{{0, 0}, {20, 10}, {40, 0}}, false), 3);
        TGraphicsGroup(view->model())->add(path);
        path->setOwner(view->model());
        view->updateModel();
        // A spy records from its construction on, so creating it after updateModel() keeps the
        // signals of the set-up out of the counts the tests check.
        workspace = std::make_unique<QSignalSpy>(vEnvironment::instance(), &vEnvironment::updateWorkspace);
    }

    void TearDown() override
    {
        // The spy goes first, so nothing emitted while the view is destroyed is recorded.
        workspace.reset();
        view.reset();
    }

    std::unique_ptr<vGLWidget> view;
    QList<vCurve> shapes;
    vPath path;
    std::unique_ptr<QSignalSpy> workspace;
};

// The result is in viewport coordinates, so clicks at it must be sent to list->viewport() and not
// to the list. It holds for the current layout and has to be taken again after a resize or a new
// icon size.
QPoint centreOf(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

TEST_F(PanelsFixture, DoubleClickInTheGalleryPutsTheShapeIntoTheComponent)
{
    BasicsCurvesForm form;
    BasicCurvesWidget* gallery = form.curvesWidget();
    EXPECT_EQ(form.objectName(), QStringLiteral("BasicsCurvesForm"));
    EXPECT_TRUE(form.isModal());
    const auto buttons = form.buttonBox()->buttons();
    EXPECT_EQ(buttons.size(), 2);
    gallery->setCurves(shapes);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    PathComponentProps panel;
    const vPathComponent component = path.components().first();
    // Taken by value before the double click, because the component's curve is replaced there and
    // its old centre is needed for the comparison.
    const QRectF old = component->curve()->boundingRect();
    panel.setComponent(component, view.get());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.countEdit()->value(), 3);

    QListWidget* list = gallery->listWidget();
    ASSERT_EQ(list->count(), 3);
    // Labels count from one, so the entry at index 1 reads "2".
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("2"));
    EXPECT_EQ(list->iconSize(), QSize(gallery->slider()->value(), gallery->slider()->value()));

    QSignalSpy offered(vEnvironment::instance(), &vEnvironment::basicComponentChanged);
    const QPoint at = centreOf(list, 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_GE(offered.count(), 1);

    // A copy of the third shape, centred where the old one was.
    const vCurve now = component->curve();
    // The component must hold a curve of its own; sharing the gallery's object would let an edit
    // of the path change the gallery shape.
    ASSERT_NE(now.data(), shapes[2].data());
    ASSERT_EQ(now->nodes().size(), 3);
    const QRectF placed = now->boundingRect();
    EXPECT_NEAR(placed.center().x(), old.center().x(), 1e-9);
    EXPECT_NEAR(placed.center().y(), old.center().y(), 1e-9);
    EXPECT_NEAR(placed.width(), 40, 1e-9);
    // The id also counts from one: the shape at index 2 has id 3.
    EXPECT_EQ(now->dynamicProperty("source_object_id").toUInt(), 3u);
    EXPECT_GE(workspace->count(), 1);

    // The path on the canvas shows the new shape: the view's model update
    // rebuilt it from the record.
    ASSERT_EQ(path.curves().size(), 1);
    const QVector<vNode>& out = path.curves().first()->nodes();
    // A shape with two pieces blended with itself has 1 + 3 * 2 = 7 nodes, and the path repeats it
    // three times.
    ASSERT_EQ(out.size(), 3 * 7);
    // Node 3 ends the first piece. Taking the difference to node 0 cancels the placement, leaving
    // the corner (10, 20) of the new shape; the old one would give (20, 10).
    EXPECT_NEAR(out[3].position.x() - out[0].position.x(), 10.0, 1e-9) << "the first corner of the new shape";
    EXPECT_NEAR(out[3].position.y() - out[0].position.y(), 20.0, 1e-9);

    // The panel shows the new curve.
    const QList<QGraphicsItem*> items = panel.scene()->items();
    ASSERT_EQ(items.size(), 1);
    auto* item = dynamic_cast<vCurveItem*>(items.first());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->curve().data(), now.data());

    // Selecting that component highlights its gallery entry; a component of
    // no gallery shape clears the selection; other kinds change nothing.
    list->clearSelection();
    emit vEnvironment::instance()->selectionChangedDetails(component, false);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first(), list->item(2));
    emit vEnvironment::instance()->selectionChangedDetails(path, false);
    EXPECT_EQ(list->selectedItems().size(), 1);
    // A named path keeps the component's owner alive during the emit below.
    vPath stranger(vCurve(QVector<QPointF>{{0, 0}, {5, 5}}, false), 1);
    emit vEnvironment::instance()->selectionChangedDetails(stranger.components().first(), false);
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(PanelsFixture, CountEditRebuildsThePathAndTheViewStaysSquareAtMost)
{
    PathComponentProps panel;
    const vPathComponent component = path.components().first();
    panel.setComponent(component, view.get());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    // The shape fills the view's width or height, keeping its proportions.
    auto expectFitted = [&](const char* when) {
        QGraphicsView* shown = panel.componentView();
        // The scene's bounds in view pixels. One matching side is enough, since keeping the
        // proportions leaves the other side short. The limit of 5 is the two 2-pixel margins plus
        // one pixel for rounding: 96 pixels of shape in a 100-pixel viewport pass with a
        // difference of 4.
        const QRectF scene = shown->mapFromScene(panel.scene()->itemsBoundingRect()).boundingRect();
        const QRect viewport = shown->viewport()->rect();
        // fitInView keeps a 2-pixel margin on every side.
        EXPECT_TRUE(std::abs(scene.width() - viewport.width()) <= 5
                    || std::abs(scene.height() - viewport.height()) <= 5)
            << when << ": " << scene.width() << "x" << scene.height() << " in " << viewport.width() << "x"
            << viewport.height();
    };
    // Delivers the pending resize and layout events, so the sizes measured next are settled.
    QApplication::processEvents();
    expectFitted("shown");

    QSpinBox* count = panel.countEdit();
    count->setFocus();
    // With the old text selected, the typed 5 replaces the 3 instead of joining it as a second
    // digit; Enter then commits the value.
    count->selectAll();
    QTest::keyClicks(count, QStringLiteral("5"));
    QTest::keyClick(count, Qt::Key_Enter);
    EXPECT_EQ(component->count(), 5);
    // The path is not rebuilt by hand here: the edit in the panel has to reach it. A single
    // component makes as many periods as its count.
    EXPECT_EQ(path.periods(), 5);
    ASSERT_EQ(path.curves().size(), 1);
    EXPECT_EQ(path.curves().first()->nodes().size(), 5 * 7);
    EXPECT_GE(workspace->count(), 1);

    QGraphicsView* shown = panel.componentView();
    // Narrow, tall and flat panels try the two limits in turn: the view is at most 200 high and at
    // most as high as it is wide.
    for (const QSize& size : {QSize(247, 308), QSize(120, 400), QSize(600, 700), QSize(400, 150)}) {
        panel.resize(size);
        QApplication::processEvents();
        EXPECT_LE(shown->height(), 200) << size.width() << "x" << size.height();
        EXPECT_LE(shown->height(), shown->width()) << size.width() << "x" << size.height();
    }
    panel.resize(600, 700);
    QApplication::processEvents();
    // With room to spare both ways the cap itself must be reached, which a view that merely stays
    // small would fail.
    EXPECT_EQ(shown->height(), 200);
    expectFitted("resized");
}

TEST(CurvesGallery, IconSizeFollowsTheSliderAndStaysWithinItsRange)
{
    BasicCurvesWidget gallery;
    EXPECT_EQ(gallery.objectName(), QStringLiteral("BasicCurvesWidget"));
    gallery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
    QSlider* slider = gallery.slider();

    // An empty gallery: no items, the icon size still follows.
    slider->setValue(60);
    EXPECT_EQ(gallery.listWidget()->count(), 0);
    EXPECT_EQ(gallery.listWidget()->iconSize(), QSize(60, 60));

    gallery.setCurves({vCurve::createCircle(QRectF(0, 0, 10, 10))});
    // Filling the gallery moves the slider from the 60 set above to 50, and the icons follow.
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(gallery.listWidget()->iconSize(), QSize(50, 50));

    // Very small and very large windows push the icon size towards both ends of 25 to 255; at
    // every size it must still equal the slider's value.
    for (const QSize& size : {QSize(30, 30), QSize(3000, 2500), QSize(400, 300)}) {
        gallery.resize(size);
        QApplication::processEvents();
        const int icon = gallery.listWidget()->iconSize().width();
        EXPECT_GE(icon, 25) << size.width();
        EXPECT_LE(icon, 255) << size.width();
        EXPECT_EQ(icon, slider->value());
    }

    // A double click (its first click picks the entry) offers the shape itself.
    QSignalSpy offered(vEnvironment::instance(), &vEnvironment::basicComponentChanged);
    // Computed after the resizes, as they move the entry.
    const QPoint at = centreOf(gallery.listWidget(), 0);
    QTest::mouseClick(gallery.listWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(gallery.listWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Exactly one offer: the single click before the double click must not make one.
    ASSERT_EQ(offered.count(), 1);
    // The first argument of the first emission is the gallery's own object. The copy seen in the
    // component test is therefore made on the receiving side.
    EXPECT_EQ(offered.first().first().value<vCurve>().data(), gallery.curves().first().data());
    EXPECT_EQ(gallery.currentCurve().data(), gallery.curves().first().data());
}
