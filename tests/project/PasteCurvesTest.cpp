// Loose curves placed as a free-curve template or as a vector mask: where
// every node lands (against the placement worked out here), what the new
// form holds, the undo entry, and the saved project after undo.

#include "CanvasControllerScene.h"

#include "geometry/vCurve.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include <cmath>

using namespace inputtest;

namespace {

const unsigned int FreeCurveTemplateType = 0x100110a;

struct PasteScene : CanvasControllerScene
{
    vProjectHandler* controller() { return vProjectHandler::_instance; }
    TLrSection section() { return TLrSection(canvas.root); }
    QRectF page() { return canvas.document->boundingRect(); }
    void pasteAsMask(const QList<TGraphicsBase>& curves, const QRectF& brect)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(controller(), "_paste_curves_as_mask",
                                              Q_ARG(TLayer, TLayer(canvas.root)),
                                              Q_ARG(QList<TGraphicsBase>, curves), Q_ARG(QRectF, brect)));
    }
};

QVector<QPointF> positions(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& node : curve->nodes())
        out << node.position;
    return out;
}

// A drawing of two curves: a triangle and a line, 60 × 30 points.
QList<TGraphicsBase> drawing()
{
    const vCurve triangle(QVector<QPointF>{{40, 50}, {100, 50}, {70, 80}}, true);
    const vCurve line(QPointF(50, 60), QPointF(90, 70));
    return {triangle, line};
}

QList<QVector<QPointF>> allPositions(const QList<TGraphicsBase>& curves)
{
    QList<QVector<QPointF>> out;
    for (const TGraphicsBase& c : curves)
        out << positions(vCurve(c));
    return out;
}

void expectNear(const QPointF& a, const QPointF& b, const char* what)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-6) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-6) << what;
}

// A form brought onto the page keeps the proportions of what it held: its
// outline has the drawing's aspect ratio, lies inside the page, reaches the
// page's edges on the side that limits it, and sits in the page's middle.
void expectFittedOnPage(const QRectF& outline, const QRectF& drawing, const QRectF& page)
{
    const double tolerance = 1e-6;
    ASSERT_GT(outline.width(), 0);
    ASSERT_GT(outline.height(), 0);
    EXPECT_NEAR(outline.width() * drawing.height(), outline.height() * drawing.width(),
                tolerance * drawing.width() * drawing.height())
        << "aspect ratio " << outline.width() << "x" << outline.height();
    EXPECT_TRUE(page.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(outline))
        << outline.x() << "," << outline.y() << " " << outline.width() << "x" << outline.height();
    const bool widthLimited = drawing.width() / drawing.height() >= page.width() / page.height();
    if (widthLimited)
        EXPECT_NEAR(outline.width(), page.width(), tolerance);
    else
        EXPECT_NEAR(outline.height(), page.height(), tolerance);
    expectNear(outline.center(), page.center(), "centred on the page");
}

TFreeCurveStrokesTemplate onlyTemplate(const TFreeMesh& form)
{
    if (form.isNull() || form->getChildsCount() != 1)
        return TFreeCurveStrokesTemplate(vxGraphics());
    const TGraphicsBase child = form->childAt(0);
    return child->objectType() == FreeCurveTemplateType ? TFreeCurveStrokesTemplate(child)
                                                        : TFreeCurveStrokesTemplate(vxGraphics());
}

} // namespace

// As a mask, the drawing's bottom goes to the top of a rectangle of the same
// size centred on the selected form (or on the page), mirrored top to bottom;
// without a form the new one reaches 10 points past it on every side and
// holds copies of the default strokes. A zero-sized given rectangle means the
// drawing's own bounds. One "paste mask" step; undo gives the file back.
TEST_F(PasteScene, MaskPlacementOnFormAndOnPage)
{
    const TFreeMesh form(QRectF(20, 10, 120, 90));
    form->addTemplate(TLinearStrokesTemplate());
    TGraphicsGroup(canvas.root)->addChild(form);
    const TGraphicsBase defaults = TGraphicsBase(vEnvironment::instance()->defaultStrokes());
    const QList<TGraphicsBase> defaultChildren = TGraphicsGroup(defaults)->children();

    struct Case
    {
        bool selectForm;
        QRectF brect;
    };
    for (const Case& c : {Case{true, QRectF()}, Case{false, QRectF(0, 0, 0, 5)}, Case{false, QRectF(30, 40, 80, 50)}}) {
        SCOPED_TRACE(c.selectForm ? "on form" : "on page");
        if (c.selectForm)
            canvas.view.setSelection(QList<TGraphicsBase>{form}, true);
        else
            canvas.view.unselectAll(true);
        const QByteArray before = saved();
        const int entries = history()->index();
        const int children = TGraphicsGroup(canvas.root)->getChildsCount();

        const QList<TGraphicsBase> curves = drawing();
        const QList<QVector<QPointF>> original = allPositions(curves);
        const QRectF source = c.brect.width() > 0 && c.brect.height() > 0 ? c.brect : QRectF(40, 50, 60, 30);
        const QPointF centre = c.selectForm ? form->boundingRect().center() : page().center();
        const QRectF target(centre.x() - source.width() / 2, centre.y() - source.height() / 2, source.width(),
                            source.height());
        pasteAsMask(curves, c.brect);

        for (int i = 0; i < curves.size(); ++i) {
            const QVector<QPointF> now = positions(vCurve(curves.at(i)));
            ASSERT_EQ(now.size(), original.at(i).size());
            for (int k = 0; k < now.size(); ++k) {
                const QPointF p = original.at(i).at(k);
                expectNear(now.at(k), QPointF(target.left() + (p.x() - source.left()), target.top() + (source.bottom() - p.y())),
                           "node");
            }
        }
        ASSERT_EQ(history()->index(), entries + 1);
        EXPECT_EQ(history()->text(entries), QStringLiteral("paste mask"));
        if (c.selectForm) {
            EXPECT_EQ(TGraphicsGroup(canvas.root)->getChildsCount(), children);
            for (const TGraphicsBase& curve : curves)
                EXPECT_TRUE(form->vectorMask().contains(curve));
        } else {
            ASSERT_EQ(TGraphicsGroup(canvas.root)->getChildsCount(), children + 1);
            const TFreeMesh made(TGraphicsGroup(canvas.root)->childAt(children));
            ASSERT_TRUE(TObjects::isFreeMesh(made->objectType()));
            const QRectF outline = made->boundingRect();
            expectNear(outline.topLeft(), target.topLeft() - QPointF(10, 10), "form corner");
            expectNear(outline.bottomRight(), target.bottomRight() + QPointF(10, 10), "form corner");
            EXPECT_EQ(made->vectorMask(), curves);
            // The form holds copies: the defaults keep their own templates.
            ASSERT_EQ(made->getChildsCount(), defaultChildren.size());
            for (int i = 0; i < defaultChildren.size(); ++i) {
                EXPECT_NE(made->childAt(i), defaultChildren.at(i));
                EXPECT_EQ(made->childAt(i)->objectType(), defaultChildren.at(i)->objectType());
            }
            EXPECT_EQ(TGraphicsGroup(defaults)->children(), defaultChildren);
            EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{made});
        }
        canvas.view.undo();
        EXPECT_EQ(saved(), before);
    }
}

// As a template, a new form is made around the drawing in the section with
// one template "Import" whose curves fill the unit square; a flat drawing is
// centred in the square instead of divided by its zero height. A drawing that
// does not fit on the page is scaled alike in both directions onto it, so the
// form keeps the drawing's proportions (a circle stays a circle).
TEST_F(PasteScene, TemplateInNewFormFillsTheUnitSquare)
{
    struct Case
    {
        const char* name;
        QList<TGraphicsBase> curves;
        QRectF span;     // the curves' rectangle that maps onto the unit square
        QRectF formRect; // the new form's outline; empty: fitted onto the page
    };
    const QList<Case> cases{
        {"inside the page", drawing(), QRectF(40, 50, 60, 30), QRectF(40, 50, 60, 30)},
        {"past the page, wide", {vCurve(QRectF(-50, 20, 400, 40))}, QRectF(-50, 20, 400, 40), QRectF()},
        {"past the page, tall", {vCurve(QRectF(30, -100, 40, 400))}, QRectF(30, -100, 40, 400), QRectF()},
        {"flat", {vCurve(QPointF(10, 30), QPointF(70, 30))}, QRectF(10, 0, 60, 60), QRectF(10, 0, 60, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = saved();
        const int entries = history()->index();
        const int children = TGraphicsGroup(canvas.root)->getChildsCount();
        const QList<QVector<QPointF>> original = allPositions(c.curves);

        controller()->_paste_curves(c.curves, section(), TFreeMesh(vxGraphics()), QStringLiteral("Import SVG"));

        ASSERT_EQ(TGraphicsGroup(canvas.root)->getChildsCount(), children + 1);
        const TFreeMesh form(TGraphicsGroup(canvas.root)->childAt(children));
        const QRectF outline = form->boundingRect();
        if (c.formRect.isEmpty()) {
            ASSERT_FALSE(page().contains(c.span)) << "the case must not fit on the page";
            expectFittedOnPage(outline, c.span, page());
        } else {
            expectNear(outline.topLeft(), c.formRect.topLeft(), "form");
            expectNear(outline.bottomRight(), c.formRect.bottomRight(), "form");
        }
        const TFreeCurveStrokesTemplate made = onlyTemplate(form);
        ASSERT_FALSE(made.isNull());
        EXPECT_EQ(made->caption(), QStringLiteral("Import"));
        EXPECT_EQ(made.templateCurves()->children(), c.curves);
        for (int i = 0; i < c.curves.size(); ++i) {
            const QVector<QPointF> now = positions(vCurve(c.curves.at(i)));
            for (int k = 0; k < now.size(); ++k) {
                const QPointF p = original.at(i).at(k);
                ASSERT_TRUE(std::isfinite(now.at(k).x()) && std::isfinite(now.at(k).y()));
                expectNear(now.at(k),
                           QPointF((p.x() - c.span.left()) / c.span.width(), (p.y() - c.span.top()) / c.span.height()),
                           "node");
            }
        }
        ASSERT_EQ(history()->index(), entries + 1);
        EXPECT_EQ(history()->text(entries), QStringLiteral("import svg"));
        EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{form});
        canvas.view.undo();
        EXPECT_EQ(saved(), before);
    }
}

// Into a given form, the drawing keeps its proportions: it just fits the
// form, centred, in the form's template space. A form that reaches past the page is scaled alike in both
// directions onto the page in the same undo step, keeping its proportions:
// undo gives the old outline back with the file.
TEST_F(PasteScene, TemplateIntoAGivenFormFitsItToThePageInsideTheStep)
{
    for (const QRectF& outline : {QRectF(20, 10, 120, 90), QRectF(-40, -30, 300, 200), QRectF(50, -200, 60, 500)}) {
        SCOPED_TRACE(outline.width());
        const TFreeMesh form(outline);
        form->addTemplate(TLinearStrokesTemplate());
        TGraphicsGroup(canvas.root)->addChild(form);
        const QByteArray before = saved();
        const int entries = history()->index();
        const bool fits = page().contains(outline);

        const QList<TGraphicsBase> curves = drawing();
        controller()->_paste_curves(curves, section(), form, QStringLiteral("paste"));

        if (fits)
            EXPECT_EQ(form->boundingRect(), outline);
        else
            expectFittedOnPage(form->boundingRect(), outline, page());
        ASSERT_EQ(form->getChildsCount(), 2);
        const TFreeCurveStrokesTemplate made(form->childAt(1));
        ASSERT_EQ(made->objectType(), FreeCurveTemplateType);
        // On the form the drawing keeps its proportions: back in scene
        // coordinates it just fits the form's outline, centred on it.
        QRectF spread;
        for (const TGraphicsBase& curve : curves)
            spread |= curve->boundingRect();
        const QRectF onForm = form.meshToTemplTx().inverted().mapRect(spread);
        expectFittedOnPage(onForm, QRectF(40, 50, 60, 30), form->boundingRect());
        ASSERT_EQ(history()->index(), entries + 1);
        EXPECT_EQ(history()->text(entries), QStringLiteral("paste"));
        canvas.view.undo();
        EXPECT_EQ(form->boundingRect(), outline);
        EXPECT_EQ(form->getChildsCount(), 1);
        EXPECT_EQ(saved(), before);
        TGraphicsGroup(canvas.root)->removeChild(form);
    }
}

// Nothing to place into: no section and no form, or no curves.
TEST_F(PasteScene, NowhereToPutTheCurvesChangesNothing)
{
    const QByteArray before = saved();
    controller()->_paste_curves(drawing(), TLrSection(vxGraphics()), TFreeMesh(vxGraphics()), QStringLiteral("x"));
    controller()->_paste_curves({}, section(), TFreeMesh(vxGraphics()), QStringLiteral("x"));
    EXPECT_EQ(history()->count(), 0);
    EXPECT_EQ(saved(), before);
}
