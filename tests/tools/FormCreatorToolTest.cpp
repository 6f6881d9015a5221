// The form creator on a real view: shapes dragged with QTest and judged by
// the change of the form's vector-mask area against w·h and π·a·b, the
// forms it makes, its question answered as a person would, and the saved
// project after undo.

#include "view/InputTestSupport.h"

#include "model/Shape.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "project/DialogTestSupport.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "support/CurveOracles.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "tools/vFormCreatorTool.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QUndoStack>

#include <cmath>

using namespace inputtest;

namespace {

using oracle::winding;

// Whether the flattened subpaths cover the point under the fill rule.
bool covers(const QList<QPolygonF>& pieces, Qt::FillRule rule, const QPointF& p)
{
    int w = 0;
    for (const QPolygonF& piece : pieces)
        w += winding(piece, p);
    return rule == Qt::WindingFill ? w != 0 : (w % 2) != 0;
}

// Area of the fill of a path over the box, sampled every `step` points; the
// path is enlarged first so that its curves are flattened finely.
double sampledArea(const QPainterPath& path, const QRectF& box, double step)
{
    const double k = 20;
    const QList<QPolygonF> pieces = QTransform::fromScale(k, k).map(path).toSubpathPolygons();
    int inside = 0;
    for (double y = box.top() + step / 2; y < box.bottom(); y += step)
        for (double x = box.left() + step / 2; x < box.right(); x += step)
            inside += covers(pieces, path.fillRule(), QPointF(k * x, k * y));
    return inside * step * step;
}

QPainterPath vectorMaskPath(const TFreeMesh& form)
{
    return form->vectorMaskIntf()->getVectorMaskPath(form->vectorMask());
}

const QRectF Existing(20, 20, 120, 100);

struct CreatorScene : ::testing::Test
{
    CreatorScene() { canvas.view.setTool(AbstractToolData::FormCreatorTool); }
    ~CreatorScene() override { emit vEnvironment::instance()->formCreatorShapeChanged(Shape(Shape::Rectangle)); }

    FormCreatorToolData* creator() { return dynamic_cast<FormCreatorToolData*>(canvas.view.tool().data()); }
    QUndoStack* history() { return canvas.view.undoStack(); }
    TGraphicsGroup root() { return TGraphicsGroup(canvas.root); }
    QByteArray saved() const
    {
        QByteArray bytes;
        if (!vProjectHandler::projectFileBytes(canvas.document, QColor(Qt::white), bytes))
            return QByteArray();
        return testsupport::renumberedIds(testsupport::canonicalXml(bytes));
    }
    void shape(int kind) { emit vEnvironment::instance()->formCreatorShapeChanged(Shape(kind)); }

    // A form whose vector mask is the existing rectangle, selected alone.
    TFreeMesh addForm()
    {
        TFreeMesh form(QRectF(0, 0, 240, 150));
        form->addTemplate(TLinearStrokesTemplate());
        vCurve outline = vCurve::createRect(Existing);
        if (outline->clockWise() != 1)
            outline->reverse();
        form->appendVectorMask(outline);
        root()->addChild(form);
        canvas.view.setSelection(QList<TGraphicsBase>{form}, true);
        return form;
    }
    // A drag from a to b, the first move only leaving the dead zone.
    void dragBox(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        canvas.press(a, mods);
        canvas.move(a + (b - a) / 4, mods);
        canvas.move(b, mods);
        canvas.release(b, mods);
    }
    QRectF page() const { return canvas.document->boundingRect(); }

    CanvasView canvas{2.0};
};

} // namespace

// Shift held from before the drag adds the rectangle or the inscribed
// ellipse to the selected form's vector mask, Alt cuts it; the area changes
// by w·h or π·a·b, one "Edit mask" step, which undo takes back to the file.
TEST_F(CreatorScene, ShapesAreAddedToOrCutFromTheFormsMask)
{
    REQUIRE_CANVAS_VIEW(canvas);
    ASSERT_NE(creator(), nullptr);
    const TFreeMesh form = addForm();
    const QByteArray before = saved();
    const QRectF box(0, 0, 250, 150);
    const double start = sampledArea(vectorMaskPath(form), box, 0.25);
    ASSERT_NEAR(start, Existing.width() * Existing.height(), 0.002 * start);
    struct Case
    {
        int shape;
        Qt::Key key;
        Qt::KeyboardModifier modifier;
        QRectF drag;
        double sign;
    };
    // Added beside the rectangle, cut from inside it.
    const QList<Case> cases{
        {Shape::Rectangle, Qt::Key_Shift, Qt::ShiftModifier, QRectF(160, 30, 60, 40), 1},
        {Shape::Ellipse, Qt::Key_Shift, Qt::ShiftModifier, QRectF(160, 30, 60, 40), 1},
        {Shape::Rectangle, Qt::Key_Alt, Qt::AltModifier, QRectF(40, 40, 50, 30), -1},
        {Shape::Ellipse, Qt::Key_Alt, Qt::AltModifier, QRectF(40, 40, 50, 30), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape * 10 + int(c.sign));
        shape(c.shape);
        canvas.keyPress(c.key, c.modifier);
        EXPECT_EQ(creator()->mode(), c.sign > 0 ? MaskAdd : MaskCut);
        dragBox(c.drag.topLeft(), c.drag.bottomRight(), c.modifier);
        canvas.keyRelease(c.key);
        EXPECT_EQ(creator()->mode(), MaskNewShape);
        ASSERT_EQ(history()->count(), 1);
        EXPECT_EQ(history()->text(0), QStringLiteral("edit mask"));
        const double w = c.drag.width(), h = c.drag.height();
        const double change = c.shape == Shape::Rectangle ? w * h : M_PI * (w / 2) * (h / 2);
        const double area = sampledArea(vectorMaskPath(form), box, 0.25);
        EXPECT_NEAR(area - start, c.sign * change, 0.005 * change);
        canvas.view.undo();
        EXPECT_EQ(saved(), before);
        history()->clear();
        canvas.view.setSelection(QList<TGraphicsBase>{form}, true);
    }

    // Both keys, or none, make a new form whose mask is the shape.
    for (const Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(Qt::NoModifier),
                                             Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier)}) {
        shape(Shape::Ellipse);
        if (keys != Qt::NoModifier)
            canvas.keyPress(Qt::Key_Alt, keys);
        const int children = root()->getChildsCount();
        dragBox(QPointF(160, 30), QPointF(220, 70), keys);
        if (keys != Qt::NoModifier)
            canvas.keyRelease(Qt::Key_Alt);
        ASSERT_EQ(root()->getChildsCount(), children + 1);
        EXPECT_EQ(history()->text(history()->count() - 1), QStringLiteral("create layer"));
        const TFreeMesh made(root()->childAt(children));
        EXPECT_NEAR(sampledArea(vectorMaskPath(made), box, 0.25), M_PI * 30 * 20, 0.005 * M_PI * 30 * 20);
        EXPECT_NEAR(sampledArea(vectorMaskPath(form), box, 0.25), start, 0.002 * start);
        canvas.view.undo();
        EXPECT_EQ(root()->getChildsCount(), children);
        canvas.view.setSelection(QList<TGraphicsBase>{form}, true);
    }
}

// A drag with no width or no height takes the section's picture, or the
// page where the section has none; the empty-form shape makes a movable
// form over the rectangle dragged.
TEST_F(CreatorScene, FlatDragsTakeThePicturesBounds)
{
    REQUIRE_CANVAS_VIEW(canvas);
    shape(Shape::EmptyForm);
    int children = root()->getChildsCount();
    const QByteArray before = saved();
    dragBox(QPointF(30, 40), QPointF(130, 100));
    ASSERT_EQ(root()->getChildsCount(), children + 1);
    EXPECT_EQ(history()->text(0), QStringLiteral("create layer"));
    TFreeMesh made(root()->childAt(children));
    EXPECT_EQ(made->boundingRect(), QRectF(30, 40, 100, 60));
    EXPECT_TRUE(made->enbl_move);
    EXPECT_FALSE(made->isMaskEnabled());
    EXPECT_EQ(made->getChildsCount(), 1);
    canvas.view.undo();
    EXPECT_EQ(saved(), before);

    // Flat: the page, also for a section that reaches no picture at all
    // (it lies in a plain group).
    canvas.view.unselectAll(false);
    dragBox(QPointF(30, 40), QPointF(130, 40));
    ASSERT_EQ(root()->getChildsCount(), children + 1);
    made = TFreeMesh(root()->childAt(children));
    EXPECT_EQ(made->boundingRect(), page());
    canvas.view.undo();
    TGraphicsGroup group;
    TLrSection bare;
    group->addChild(bare);
    root()->addChild(group);
    const TFreeMesh held(QRectF(0, 0, 20, 20));
    bare->addChild(held);
    ASSERT_TRUE(bare.sourcePict(true).isNull());
    canvas.view.setSelection(QList<TGraphicsBase>{held}, true);
    dragBox(QPointF(30, 40), QPointF(30, 100));
    ASSERT_EQ(bare->getChildsCount(), 2);
    EXPECT_EQ(bare->childAt(1)->boundingRect(), page());
    canvas.view.undo();
    root()->removeChild(group);

    // A section with a picture of its own: its bounds.
    TLrSection section;
    QImage image(80, 50, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    const TPict picture(image, 1.0, 1.0);
    section->setSourcePict(picture);
    root()->addChild(section);
    const TFreeMesh inside(QRectF(0, 0, 50, 50));
    section->addChild(inside);
    canvas.view.setSelection(QList<TGraphicsBase>{inside}, true);
    // The new form goes to the active layer, the ellipse inscribed in the picture.
    shape(Shape::Ellipse);
    TLayer active;
    ASSERT_TRUE(canvas.view.getActiveLayer(active));
    children = active->getChildsCount();
    dragBox(QPointF(60, 40), QPointF(60, 120));
    ASSERT_EQ(active->getChildsCount(), children + 1);
    made = TFreeMesh(active->childAt(children));
    const QRectF bounds = picture->boundingRect();
    ASSERT_FALSE(bounds.isEmpty());
    const double ellipse = M_PI * bounds.width() * bounds.height() / 4;
    EXPECT_NEAR(sampledArea(vectorMaskPath(made), bounds.adjusted(-2, -2, 2, 2), 0.25), ellipse, 0.005 * ellipse);
}

// A click asks whether to make an empty form: No makes nothing, Yes a form
// over the picture that cannot be moved. A flat free outline makes nothing;
// a free outline that encloses an area gives a new form masked by it. Esc
// asks for the standard tool and is taken.
TEST_F(CreatorScene, ClickQuestionFreeOutlinesAndEscape)
{
    REQUIRE_CANVAS_VIEW(canvas);
    const int children = root()->getChildsCount();
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString asked;
        QWidget* owner = nullptr;
        dialogtest::whenShown<QMessageBox>([&asked, &owner, answer](QMessageBox* box) {
            asked = box->windowTitle() + QStringLiteral("|") + box->text();
            owner = box->parentWidget();
            box->button(answer)->click();
        });
        canvas.move(QPointF(90, 70));
        canvas.click(QPointF(100, 80));
        ASSERT_TRUE(dialogtest::waitFor([&asked] { return !asked.isEmpty(); }, 60000));
        EXPECT_EQ(asked, QStringLiteral("Empty Form|Do you want to create an empty form over the whole picture?"));
        EXPECT_EQ(owner, canvas.view.window());
    }
    ASSERT_EQ(root()->getChildsCount(), children + 1);
    ASSERT_EQ(history()->count(), 1);
    const TFreeMesh made(root()->childAt(children));
    EXPECT_EQ(made->boundingRect(), page());
    EXPECT_FALSE(made->enbl_move);
    EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{made});
    canvas.view.undo();
    canvas.view.unselectAll(false);

    shape(Shape::FreeOutline);
    QList<QPointF> flat;
    for (int x = 30; x <= 150; x += 2)
        flat << QPointF(x, 60);
    canvas.press(flat.first());
    for (const QPointF& p : flat)
        canvas.move(p);
    canvas.release(flat.last());
    EXPECT_EQ(history()->index(), 0);
    EXPECT_EQ(root()->getChildsCount(), children);

    // A square walked a point at a time; smoothing rounds its corners a little.
    QList<QPointF> square;
    const QPolygonF corners({QPointF(40, 30), QPointF(140, 30), QPointF(140, 130), QPointF(40, 130), QPointF(40, 30)});
    for (int e = 0; e + 1 < corners.size(); ++e)
        for (int i = 0; i < 100; ++i)
            square << corners.at(e) + (corners.at(e + 1) - corners.at(e)) * (i / 100.0);
    square << corners.last();
    canvas.press(square.first());
    for (const QPointF& p : square)
        canvas.move(p);
    canvas.release(square.last());
    ASSERT_EQ(root()->getChildsCount(), children + 1);
    EXPECT_EQ(history()->text(history()->index() - 1), QStringLiteral("create layer"));
    const double area = sampledArea(vectorMaskPath(TFreeMesh(root()->childAt(children))), QRectF(0, 0, 250, 150), 0.5);
    EXPECT_NEAR(area, 10000, 200);

    QSignalSpy standard(vEnvironment::instance(), SIGNAL(standartToolRequest()));
    QSignalSpy esc(&canvas.view, SIGNAL(pressedEsc()));
    canvas.keyClick(Qt::Key_Escape);
    EXPECT_EQ(standard.count(), 1);
    EXPECT_EQ(esc.count(), 0);
}

// A free outline dragged at a hand's pace, the pointer reporting a point
// every few points of the page: the new form's mask follows the drawn path
// within the fitting tolerance (a twenty-fifth of the outline's height) and
// encloses the drawn polygon's area (shoelace), however far apart the
// reports were.
TEST_F(CreatorScene, AFreeOutlineFollowsThePathAtAnyPointerSpeed)
{
    REQUIRE_CANVAS_VIEW(canvas);
    shape(Shape::FreeOutline);
    QPolygonF round;
    for (int i = 0; i < 72; ++i)
        round << QPointF(120 + 55 * std::cos(i * M_PI / 36), 70 + 45 * std::sin(i * M_PI / 36));
    const QPolygonF arrow({QPointF(40, 30), QPointF(200, 45), QPointF(120, 75), QPointF(190, 125), QPointF(50, 115)});
    struct Case
    {
        const char* name;
        QPolygonF shape;
        double step;
    };
    const QList<Case> cases{
        {"round, slow", round, 2},   {"round, brisk", round, 9},   {"round, sweeping", round, 20},
        {"arrow, slow", arrow, 2},   {"arrow, brisk", arrow, 9},   {"arrow, sweeping", arrow, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.view.unselectAll(false);
        // The vertices walked `step` points at a time from the middle of
        // the first edge round to it again, on the view's half-point grid.
        QVector<QPointF> drawn;
        const int n = c.shape.size();
        for (int e = 0; e <= n; ++e) {
            QPointF a = c.shape.at(e % n), b = c.shape.at((e + 1) % n);
            if (e == 0)
                a = (a + b) / 2;
            if (e == n)
                b = (a + b) / 2;
            const int steps = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) / c.step)));
            for (int i = 0; i < steps; ++i) {
                const QPointF p = a + (b - a) * (double(i) / steps);
                drawn << QPointF(std::round(2 * p.x()) / 2, std::round(2 * p.y()) / 2);
            }
        }
        drawn << drawn.first();
        const int children = root()->getChildsCount();
        canvas.press(drawn.first());
        for (const QPointF& p : drawn)
            canvas.move(p);
        canvas.release(drawn.last());
        ASSERT_EQ(root()->getChildsCount(), children + 1);
        const TFreeMesh made(root()->childAt(children));
        ASSERT_EQ(made->vectorMask().size(), 1);
        const QVector<QPointF> outline = oracle::dense(vCurve(made->vectorMask().first()), 50);
        const double tolerance = QPolygonF(drawn).boundingRect().height() / 25;
        EXPECT_LT(oracle::hausdorff(outline, drawn), 1.5 * tolerance);
        const double ratio = std::fabs(oracle::signedArea(outline)) / std::fabs(oracle::signedArea(drawn));
        EXPECT_NEAR(ratio, 1.0, 0.04);
        canvas.view.undo();
        ASSERT_EQ(root()->getChildsCount(), children);
    }
}
