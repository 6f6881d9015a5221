// A free mesh in a render and in the change cycle: the context its templates
// get, strokes bent through a parallelogram, the form mask, transforms folded
// into the grid, edited edges followed, clones built through their source's
// mesh.
#include "rendering/TFreeMesh.h"

#include "geometry/vCurve.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QPolygonF>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// What a template's driver saw of the context when it made its lines.
struct Seen
{
    std::string name;
    // Kept only to be compared, never followed: the calculator may be a copy made for the build
    // and gone after it. That is why the middle is worked out while the strokes are being made.
    FormCalculator* form = nullptr;
    // Stays at (0, 0) when the context had no calculator.
    QPointF middle;
    QTransform formTransform;
    QList<Edge> gridEdges;
    QList<TGraphicsBase> wrinkles;
    bool zMask = false;
    TPict picture;
};
// Shared by the tests and filled in the order in which the templates are built, so a test that
// counts or indexes the entries clears it first.
QList<Seen> seen;

// Takes the place of a real strokes template: instead of drawing from the picture it notes the
// context it was given, under its name, and leaves one fixed line as its source curve.
class SpyTemplateData : public StrokesTemplateData
{
public:
    // The same 63 that renderContext() puts into the step mask, so each step bit set there is
    // enabled here too.
    explicit SpyTemplateData(const char* n) : name(n) { enabledSteps = 63; }
    // A copy keeps the name, so it would be recorded under the same name as the template it was
    // made from.
    GraphicsData* createData() const override { return new SpyTemplateData(name.c_str()); }
    void createStrokes(RenderStrokesData* ctx) override
    {
        Seen s;
        s.name = name;
        s.form = ctx->formCalculator;
        if (ctx->formCalculator)
            s.middle = ctx->formCalculator->getNewXY(0.5, 0.5);
        s.formTransform = ctx->formTransform;
        s.gridEdges = ctx->gridEdges;
        s.wrinkles = ctx->wrinkles;
        s.zMask = ctx->zMaskEnabled;
        s.picture = ctx->sourcePict;
        seen.append(s);
        // One horizontal line through the middle of the unit square, short of both sides by 0.1,
        // gives the rest of the build something to work on.
        source_curves = TGraphicsGroup(QList<TGraphicsBase>{vCurve(QPointF(0.1, 0.5), QPointF(0.9, 0.5))});
    }

    std::string name;
};

TStrokesTemplate spy(const char* name)
{
    return TStrokesTemplate(new SpyTemplateData(name));
}

QImage grey(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgb(128, 128, 128));
    return image;
}

RenderStrokesData renderContext()
{
    RenderStrokesData ctx;
    ctx.stepMask = 63;
    return ctx;
}

// The tolerance holds for each axis by itself, not for the distance between the points.
void expectNear(const QPointF& a, const QPointF& b, double tolerance)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

// The parallelogram with corners (0, 0), (100, 0), (130, 40), (30, 40):
// its sides are 100 and 50 long.
const QPointF P0(0, 0), P1(100, 0), P2(130, 40), P3(30, 40);

// Maps the unit square onto the parallelogram, u along the top side and v along the slanted one:
// (0.5, 0.5) gives (50 + 15, 20) = (65, 20).
QPointF affine(double u, double v)
{
    return P0 + u * (P1 - P0) + v * (P3 - P0);
}

// The inverse of affine(): (65, 20) gives v = 20 / 40 = 0.5 and u = (65 - 15) / 100 = 0.5. The 30,
// 40 and 100 repeat the coordinates of P1 and P3 and must change with them.
QPointF unaffine(const QPointF& p)
{
    const double v = p.y() / 40.0;
    return QPointF((p.x() - 30.0 * v) / 100.0, v);
}

TFreeMesh parallelogram()
{
    const TFreeMesh mesh;
    // The four numbers count the nodes on each side with both corners included, so every corner
    // counts twice: 2 + 2 + 2 + 2 - 4 = 4 points.
    mesh.setFormCurve(vCurve(QVector<QPointF>{P0, P1, P2, P3}, true), 2, 2, 2, 2);
    return mesh;
}

} // namespace

// --------------------------------------------------------------- strokes

TEST(FreeMeshBuild, AParallelogramBendsTheUnitSquareLinesAffinely)
{
    const TFreeMesh mesh = parallelogram();
    mesh->setOwnSourcePict(TPict(grey(130, 40), 1.0, 1.0));
    CurrentDocumentScope none{TGraphicsBase()};
    TLinearStrokesTemplate t;
    t->interval = 7.0;
    t->vert_disp = 50.0;
    t->smooth_width = 0;
    t->bsrf_smoothness = 0;
    mesh->addTemplate(t);

    RenderStrokesData ctx = renderContext();
    mesh->buildStrokes(&ctx);

    // The lines of the form's own rectangle (sides 100 and 50) at 7k + 3.5,
    // as fractions of its height: k = 0 to 6 lie inside.
    QVector<double> expected;
    // The first line is at 3.5 / 50 = 0.07 and the last at 45.5 / 50 = 0.91; k = 7 would give
    // 52.5, beyond the side of 50.
    for (int k = 0; 7.0 * k + 3.5 < 50.0; ++k)
        expected.append((7.0 * k + 3.5) / 50.0);
    ASSERT_EQ(expected.size(), 7);
    ASSERT_EQ(t->getChildsCount(), expected.size());
    QVector<double> found;
    for (int i = 0; i < t->getChildsCount(); ++i) {
        const vCurve stroke(t->childAt(i));
        ASSERT_GE(stroke->nodesCount(), 2);
        // The first node sets the height of the stroke; each further node must have the same one,
        // which makes the stroke parallel to the top side after bending.
        const double v = unaffine(stroke->nodes().first().position).y();
        found.append(v);
        for (const vNode& node : stroke->nodes()) {
            const QPointF unit = unaffine(node.position);
            EXPECT_NEAR(unit.y(), v, 1e-6) << "stroke " << i;
            EXPECT_GE(unit.x(), -1e-6);
            EXPECT_LE(unit.x(), 1 + 1e-6);
        }
        const QPointF a = stroke->nodes().first().position;
        const QPointF b = stroke->nodes().last().position;
        // A stroke may run either way, so its ends are ordered by x before they are compared with
        // the left and right sides.
        const QLineF line(QLineF(a, b).x1() < QLineF(a, b).x2() ? QLineF(a, b) : QLineF(b, a));
        expectNear(line.p1(), affine(0, v), 1e-6);
        expectNear(line.p2(), affine(1, v), 1e-6);
    }
    // The order in which strokes are added is not part of the check, so the heights are sorted to
    // match the rising list.
    std::sort(found.begin(), found.end());
    for (int k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(found.at(k), expected.at(k), 1e-6) << k;
    EXPECT_TRUE(mesh->strokesBuilt);
}

TEST(FreeMeshBuild, TheFormMaskIsTheOutlineGrownByATenth)
{
    const TFreeMesh mesh = parallelogram();
    const QList<TGraphicsBase> mask = mesh->getFormMask();
    ASSERT_EQ(mask.size(), 1);
    const vCurve outline(mask.first());
    EXPECT_TRUE(outline->isClosed());
    QPolygonF got;
    for (const vNode& n : outline->nodes())
        got << n.position;
    ASSERT_GE(got.size(), 4);

    // Every vertex lies a tenth outside the parallelogram: it moved along
    // the outward normal of the edge leaving it.
    const QPolygonF shape(QVector<QPointF>{P0, P1, P2, P3});
    // Gives the distance to the nearest side. The projection t is clamped to 0 to 1, so beyond the
    // end of a side the distance to the corner counts, not that to the side's endless line.
    const auto distance = [&](const QPointF& p) {
        double best = HUGE_VAL;
        for (int i = 0; i < 4; ++i) {
            const QPointF a = shape.at(i), b = shape.at((i + 1) % 4);
            const double t = std::max(0.0, std::min(1.0, QPointF::dotProduct(p - a, b - a) / QPointF::dotProduct(b - a, b - a)));
            best = std::min(best, QLineF(p, a + t * (b - a)).length());
        }
        return best;
    };
    for (const QPointF& p : got) {
        // The distance has no sign, so a point a tenth inside would pass the next check; this one
        // rules it out.
        EXPECT_FALSE(shape.containsPoint(p, Qt::OddEvenFill)) << p.x() << "," << p.y();
        EXPECT_NEAR(distance(p), 0.1, 1e-3) << p.x() << "," << p.y();
    }
    // A band about a tenth wide: at most the perimeter times a tenth and the
    // corners' circles; less where a corner, moved along one side's normal
    // only, makes the side beside it lean in by up to a tenth.
    double twice = 0.0;
    // The shoelace sum gives twice the area, with a sign that depends on the direction of the
    // outline; hence the absolute value and the halving below.
    for (int i = 0; i < got.size(); ++i)
        twice += got.at(i).x() * got.at((i + 1) % got.size()).y() - got.at((i + 1) % got.size()).x() * got.at(i).y();
    // The parallelogram's area is 100 * 40 = 4000 and its perimeter 300, so the mask's area must
    // lie between 4015 and about 4030.03.
    const double perimeter = 2 * 100.0 + 2 * 50.0;
    EXPECT_LT(std::abs(twice) / 2.0, 4000.0 + 0.1 * perimeter + M_PI * 0.01);
    EXPECT_GT(std::abs(twice) / 2.0, 4000.0 + 0.05 * perimeter);

    // Asked again without a change, the same curves come back.
    const QList<TGraphicsBase> again = mesh->getFormMask();
    EXPECT_EQ(again, mask);
}

TEST(FreeMeshBuild, AHugeOutlineIsSampledBoundedly)
{
    // About one point per unit would be four hundred million points.
    const TFreeMesh mesh(QRectF(0, 0, 1e8, 1e8));
    const QList<TGraphicsBase> mask = mesh->getFormMask();
    ASSERT_EQ(mask.size(), 1);
    const QRectF bounds = mask.first()->boundingRect();
    // Near 1e8 neighbouring doubles are about 1.5e-8 apart, so the added tenth can still be
    // checked to 1e-6; single precision would lose it.
    EXPECT_NEAR(bounds.left(), -0.1, 1e-6);
    EXPECT_NEAR(bounds.top(), -0.1, 1e-6);
    EXPECT_NEAR(bounds.right(), 1e8 + 0.1, 1e-6);
    EXPECT_NEAR(bounds.bottom(), 1e8 + 0.1, 1e-6);
}

TEST(FreeMeshBuild, AnEmptyGridGivesNoFormMask)
{
    const TFreeMesh mesh;
    // Clearing leaves a mesh without a grid. The outline is then a curve without nodes, not a null
    // one, and the bounds are an empty rectangle.
    mesh->clearAll();
    EXPECT_TRUE(mesh->getFormMask().isEmpty());
    EXPECT_TRUE(mesh.formCurve()->nodes().isEmpty());
    EXPECT_EQ(mesh->boundingRect(), QRectF());
}

// --------------------------------------------------------------- context

TEST(FreeMeshBuild, TemplatesGetACopyOfTheGridWithItsLinesAndWrinkles)
{
    struct Case
    {
        const char* name;
        bool zMask;
    };
    for (const Case c : {Case{"plain", false}, Case{"z_mask", true}}) {
        SCOPED_TRACE(c.name);
        // The list outlives each turn of the loop; without this the second case would find two
        // entries.
        seen.clear();
        // Top and bottom sides of 4 nodes: grid lines at u = 1/3 and 2/3.
        QVector<QPointF> outline{QPointF(0, 0),    QPointF(40, 0),  QPointF(80, 0),  QPointF(120, 0),
                                 QPointF(120, 60), QPointF(80, 60), QPointF(40, 60), QPointF(0, 60)};
        const TFreeMesh mesh;
        // Sides of 4, 2, 4 and 2 nodes share their corners: 12 - 4 = 8 points, as many as the
        // outline has.
        mesh.setFormCurve(vCurve(outline, true), 4, 2, 4, 2);
        const TPict picture(grey(120, 60), 1.0, 1.0);
        mesh->setOwnSourcePict(picture);
        mesh.setZMaskEnbl(c.zMask);
        vCurve wrinkle(QVector<QPointF>{QPointF(0, 30), QPointF(60, 20), QPointF(120, 35)}, false);
        wrinkle->setPropertyVariant(1001, QStringLiteral("side a"));
        mesh->appendWrinkle(wrinkle);
        // The build sets this transform back to the identity, and the middle expected below is
        // (60, 30), not (65, 35): the offset does not reach the grid that the template sees.
        mesh->setTransform(QTransform::fromTranslate(5, 5));
        mesh->addTemplate(spy("t"));

        RenderStrokesData ctx = renderContext();
        mesh->buildStrokes(&ctx);
        ASSERT_EQ(seen.size(), 1);
        const Seen& s = seen.first();
        ASSERT_NE(s.form, nullptr);
        // The template gets a calculator other than the mesh's own, with the same grid in it.
        EXPECT_NE(s.form, mesh.formCalculator());
        EXPECT_EQ(ctx.formCalculator, nullptr) << "the caller's context is untouched";
        expectNear(s.middle, QPointF(60, 30), 1e-9);
        // The form transform leads from mesh coordinates to the unit square, so the far corner
        // (120, 60) becomes (1, 1).
        expectNear(s.formTransform.map(QPointF(120, 60)), QPointF(1, 1), 1e-9);
        expectNear(s.formTransform.map(QPointF(120, 0)), QPointF(1, 0), 1e-9);
        EXPECT_TRUE(mesh->transform().isIdentity());
        EXPECT_EQ(s.picture, picture);
        EXPECT_EQ(s.zMask, c.zMask);

        // Four nodes on the top and bottom make two inner lines; the left and right sides have
        // only their corners and add none.
        ASSERT_EQ(s.gridEdges.size(), 2);
        EXPECT_EQ(mesh->unitGridLines().size(), 2);
        // The positions are rounded to four decimals. At a tolerance of 1e-12 an exact 1/3, which
        // is about 3.3e-5 away, would fail.
        const double keys[2] = {0.3333, 0.6667};
        for (int k = 0; k < 2; ++k) {
            const double u = keys[k];
            expectNear(s.gridEdges.at(k).startPoint(), QPointF(u, 0), 1e-12);
            expectNear(s.gridEdges.at(k).endPoint(), QPointF(u, 1), 1e-12);
        }

        ASSERT_EQ(s.wrinkles.size(), 1);
        const vCurve normal(s.wrinkles.first());
        // Templates get a resampled curve, not the wrinkle itself: its 3 nodes become 21, while
        // the ends and the text under 1001 are kept.
        EXPECT_NE(normal, wrinkle);
        EXPECT_EQ(normal->nodesCount(), 21);
        expectNear(normal->nodes().first().position, QPointF(0, 30), 1e-9);
        expectNear(normal->nodes().last().position, QPointF(120, 35), 1e-9);
        EXPECT_EQ(normal->getPropertyVariant(1001, QVariant()).toString(), QStringLiteral("side a"));
        // Nothing was set under 1002 on the wrinkle, and the fallback passed here is an invalid
        // variant, so a string variant must have been put there by the build.
        EXPECT_EQ(normal->getPropertyVariant(1002, QVariant()), QVariant(QString()));
    }
}

TEST(FreeMeshBuild, ClonesAreBuiltThroughTheMeshOfTheirSource)
{
    seen.clear();
    CurrentDocumentScope none{TGraphicsBase()};
    // This mesh lies far from the one being built, so the middle alone tells whose grid was used:
    // (1005, 1005) here against (50, 50) there.
    const TFreeMesh other(QRectF(1000, 1000, 10, 10));
    const TStrokesTemplate source = spy("source");
    other->addTemplate(source);
    // This group is not a free mesh and has no grid to lend, so a clone of its template falls back
    // on the mesh that holds the clone.
    const TStrokesGroup plain(new StrokesGroupData);
    const TStrokesTemplate plainSource = spy("plain source");
    plain->addTemplate(plainSource);

    const TFreeMesh mesh(QRectF(0, 0, 100, 100));
    const TStrokesTemplate own = spy("own");
    const TStrokesTemplate clone = spy("clone");
    clone->is_clone_strokes = true;
    clone->setSourceTemplate(source);
    const TStrokesTemplate plainClone = spy("plain clone");
    plainClone->is_clone_strokes = true;
    plainClone->setSourceTemplate(plainSource);
    mesh->addTemplate(own);
    mesh->addTemplate(clone);
    mesh->addTemplate(plainClone);

    RenderStrokesData ctx = renderContext();
    mesh->buildStrokes(&ctx);
    // Only the templates of the built mesh are run; the two sources leave no entry.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.at(0).name, "own");
    EXPECT_EQ(seen.at(1).name, "clone");
    // The clone gets the source mesh's own calculator, whereas the mesh's other templates share
    // the copy made for this build.
    EXPECT_EQ(seen.at(1).form, other.formCalculator());
    expectNear(seen.at(1).middle, QPointF(1005, 1005), 1e-9);
    EXPECT_EQ(seen.at(2).name, "plain clone");
    EXPECT_EQ(seen.at(2).form, seen.at(0).form);
    expectNear(seen.at(2).middle, QPointF(50, 50), 1e-9);
}

// ------------------------------------------------------------- transform

TEST(FreeMeshBuild, TransformsGoIntoTheGridNotTheMesh)
{
    struct Case
    {
        const char* name;
        QTransform transform;
        // A centre at (0, 0) is null and stays so: the first case must not turn it into (10, -5),
        // while (20, 30) in the second moves to (30, 25).
        QPointF centre;
        bool pinned;
    };
    const Case cases[] = {
        {"move", QTransform::fromTranslate(10, -5), QPointF(0, 0), true},
        {"move_centred", QTransform::fromTranslate(10, -5), QPointF(20, 30), false},
        {"turn", QTransform().rotate(30), QPointF(20, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFreeMesh mesh(QRectF(0, 0, 100, 50));
        mesh.insertRight(0);
        mesh.setCenterPoint(c.centre);
        const TLinearStrokesTemplate t;
        mesh->addTemplate(t);
        t->setTransform(QTransform::fromScale(2, 2));
        const vCurve mask(QRectF(10, 10, 20, 20));
        mesh->appendVectorMask(TGraphicsBase(mask));
        // The nodes are kept by value before the transform, so they still hold the old positions
        // when the mask has moved.
        const QVector<vNode> maskBefore = vCurve(mesh->vectorMask().first())->nodes();
        mesh->setMaskPinned(c.pinned);
        mesh->setMaskRect(QRectF(0, 0, 5, 5));
        // The outline is taken before the transform as the measure for the moved one. Asking for
        // the form mask next clears its dirty flag, so the flag found set later comes from the
        // transform.
        const vCurve outline = mesh.formCurve();
        (void)mesh->getFormMask();

        mesh->applyTransform(c.transform);
        const vCurve moved = mesh.formCurve();
        ASSERT_EQ(moved->nodesCount(), outline->nodesCount());
        for (int k = 0; k < moved->nodesCount(); ++k)
            expectNear(moved->nodes().at(k).position, c.transform.map(outline->nodes().at(k).position), 1e-9);
        EXPECT_TRUE(mesh->transform().isIdentity());
        // In Qt's product the left transform acts first: the template scales, then moves with the
        // mesh. In the first case (1, 1) goes to (2, 2) and then to (12, -3).
        EXPECT_EQ(t->transform(), QTransform::fromScale(2, 2) * c.transform);
        EXPECT_EQ(mesh.centerPoint(), c.centre.isNull() ? c.centre : c.transform.map(c.centre));
        const QVector<vNode> maskAfter = vCurve(mesh->vectorMask().first())->nodes();
        // A pinned mask moves with the mesh; one that is not pinned keeps its place while the grid
        // moves beneath it.
        for (int k = 0; k < maskAfter.size(); ++k)
            expectNear(maskAfter.at(k).position,
                       c.pinned ? c.transform.map(maskBefore.at(k).position) : maskBefore.at(k).position, 1e-9);
        EXPECT_TRUE(mesh->isFormMaskDirty());
        EXPECT_TRUE(mesh->isZMaskDirty());
        EXPECT_EQ(mesh->maskRect(), QRectF(0, 0, 0, 0));
        EXPECT_EQ(mesh->changeState(), 2);
    }
}

// ---------------------------------------------------------- change cycle

TEST(FreeMeshBuild, EdgesFollowAnEditedCrossing)
{
    TFreeMesh mesh(QRectF(0, 0, 200, 100));
    mesh.insertRight(0);
    mesh.insertUnder(0);
    (void)mesh->getFormMask();
    // Building the mask and clearing the change states gives a clean start, so that what is found
    // below stems from the one edit.
    mesh->reset_s();
    mesh->setChangeState(0);
    const vCurve row = mesh.rowsEdges().at(1);
    // Node 1 of the inner row is its crossing with the inner column. The column has a node of its
    // own there, which stays behind until checkChanges_s() brings it along.
    row->moveNodeTo(1, QPointF(90, 65));
    row->doChanged_s();

    EXPECT_TRUE(mesh->checkChanges_s());
    EXPECT_EQ(mesh.colsEdges().at(1)->nodes().at(1).position, QPointF(90, 65));
    // The outer column does not pass through the edited crossing and must keep its node.
    EXPECT_EQ(mesh.colsEdges().at(0)->nodes().at(1).position, QPointF(0, 50));
    EXPECT_TRUE(mesh->isFormMaskDirty());
    EXPECT_EQ(row->changeState(), 5);
    EXPECT_EQ(mesh.colsEdges().at(1)->changeState(), 5);
    expectNear(mesh.getNewXY(QPointF(0.5, 0.5)), QPointF(90, 65), 1e-9);

    // An update does not rebuild the mask, so it stays dirty until getFormMask() is called again;
    // reset_s() clears only the change states.
    mesh->update_s();
    EXPECT_TRUE(mesh->isFormMaskDirty());
    mesh->reset_s();
    for (const vCurve& edge : mesh.rowsEdges() + mesh.colsEdges())
        EXPECT_EQ(edge->changeState(), 0);
    // Nothing changed since: an update leaves the form mask as it is.
    (void)mesh->getFormMask();
    EXPECT_FALSE(mesh->checkChanges_s());
    mesh->update_s();
    EXPECT_FALSE(mesh->isFormMaskDirty());
}

TEST(FreeMeshBuild, AMeshWithoutRenderedStrokesHasNoPreview)
{
    const TFreeMesh mesh;
    mesh->addTemplate(TLinearStrokesTemplate());
    // A preview is set first, so a null one at the end shows that the update removed it and not
    // that there never was one.
    mesh->setPreview(TPict(grey(4, 4), 1.0, 1.0));
    mesh->updatePreviewIcon();
    EXPECT_TRUE(mesh->preview().isNull());
}
