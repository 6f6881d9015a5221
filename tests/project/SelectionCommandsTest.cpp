// The selection commands of the controller on a shown view: clone, delete
// and convert to hand-made curves, each one undo step that undoes to the
// file saved before it; the allocation controls a selection shows; and the
// page colour a preference change applies.

#include "DialogTestSupport.h"
#include "ProjectTestSupport.h"

#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "support/RequiredTool.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/vCurveControl.h"
#include "model/TObjects.h"

#include <QSettings>
#include <QTest>
#include <QUndoStack>

#include <cmath>

using namespace projecttest;

namespace {

const unsigned int MiddleProperty = 0x11000003;
const unsigned int FrameType = 0x1001003;
const unsigned int AllocationType = 0x1001005;

// A page holding a form "Form" over (20, 20)-(220, 140) with a linear
// template, and a second form beside it.
class SelectionCommands : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        vDocument document(QSizeF(100, 60), 72);
        model = TLrSection(document.model());
        form->setCaption(QStringLiteral("Form"));
        other->setCaption(QStringLiteral("Other"));
        linear->setPropertyDouble(MiddleProperty, 20.0);
        form->addTemplate(linear);
        model->addChild(form);
        model->addChild(other);
        view->installDocument(document);
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->updateModel();
    }

    void select(const QList<TGraphicsBase>& objects) { view->setSelection(objects, true); }

    // Saved with nothing selected: the file keeps the selection, which is
    // the test's doing, not the command's.
    QByteArray saved(const QString& name)
    {
        view->unselectAll(false);
        const QString file = path(name);
        EXPECT_TRUE(controller->saveProject(file));
        return testsupport::canonicalXml(readFile(file));
    }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < view->undoStack()->count(); ++i)
            out << view->undoStack()->text(i);
        return out;
    }

    // Holds the modifiers as the keyboard does while `body` runs.
    void withModifiers(Qt::KeyboardModifiers mods, const std::function<void()>& body)
    {
        QList<Qt::Key> keys;
        if (mods & Qt::ShiftModifier)
            keys << Qt::Key_Shift;
        if (mods & Qt::ControlModifier)
            keys << Qt::Key_Control;
        Qt::KeyboardModifiers held;
        const Qt::KeyboardModifiers flag[2] = {Qt::ShiftModifier, Qt::ControlModifier};
        for (Qt::Key key : keys) {
            held |= key == Qt::Key_Shift ? flag[0] : flag[1];
            QTest::keyPress(view->windowHandle(), key, held);
        }
        EXPECT_EQ(QGuiApplication::keyboardModifiers(), mods);
        body();
        for (Qt::Key key : keys) {
            held &= ~(key == Qt::Key_Shift ? flag[0] : flag[1]);
            QTest::keyRelease(view->windowHandle(), key, held);
        }
    }

    TLrSection model;
    TFreeMesh form{QRectF(20, 20, 200, 120)};
    TFreeMesh other{QRectF(230, 20, 40, 40)};
    TLinearStrokesTemplate linear;
};

#define REQUIRE_XMLLINT() QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint")

} // namespace

// Without Shift (or with Shift and Control) the clone joins the form; with
// Shift alone a copy of the form holding only the clone follows the form.
TEST_F(SelectionCommands, CloneAddsTheCloneToTheFormOrACopyOfTheFormAfterIt)
{
    REQUIRE_XMLLINT();
    struct Case
    {
        const char* name;
        Qt::KeyboardModifiers mods;
        bool newForm;
    };
    const QList<Case> cases = {
        {"no key", Qt::NoModifier, false},
        {"shift", Qt::ShiftModifier, true},
        {"shift and control", Qt::ShiftModifier | Qt::ControlModifier, false},
    };
    const QByteArray before = saved(QStringLiteral("before.strx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select({linear});
        withModifiers(c.mods, [&] { controller->cloneStrokes(); });
        ASSERT_EQ(rows().size(), 1);
        EXPECT_EQ(rows().first(), c.newForm ? QStringLiteral("clone form and strokes") : QStringLiteral("clone ziduviv"));
        TGraphicsBase clone;
        if (c.newForm) {
            ASSERT_EQ(model->getChildsCount(), 3);
            EXPECT_EQ(model->childAt(0), form);
            const TGraphicsBase copy = model->childAt(1);
            EXPECT_NE(copy, form);
            EXPECT_EQ(copy->objectType(), form->objectType());
            EXPECT_EQ(copy->caption(), QStringLiteral("Form"));
            ASSERT_EQ(copy->getChildsCount(), 1);
            clone = copy->childAt(0);
            EXPECT_EQ(form->getChildsCount(), 1);
        } else {
            EXPECT_EQ(model->getChildsCount(), 2);
            ASSERT_EQ(form->getChildsCount(), 2);
            EXPECT_EQ(form->childAt(0), linear);
            clone = form->childAt(1);
        }
        EXPECT_EQ(clone->objectType(), linear->objectType());
        EXPECT_EQ(clone->caption(), QStringLiteral("Clone"));
        EXPECT_EQ(clone->getPropertyDouble(MiddleProperty, 0.0), 50.0);
        EXPECT_EQ(linear->getPropertyDouble(MiddleProperty, 0.0), 20.0);
        EXPECT_TRUE(TStrokesTemplate(clone)->is_clone_strokes);
        EXPECT_EQ(TStrokesTemplate(clone)->sourceTemplate, linear);
        EXPECT_EQ(view->selection(false)->children(), QList<TGraphicsBase>({clone}));
        EXPECT_TRUE(view->hasControl(FrameType));

        view->undo();
        view->clearControls(FrameType);
        EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
        view->undoStack()->clear();
    }
}

// Clone and convert need exactly one template, and convert a template in a
// form: anything else adds no step and changes nothing.
TEST_F(SelectionCommands, CloneAndConvertCheckTheSelection)
{
    REQUIRE_XMLLINT();
    const TLinearStrokesTemplate loose;
    const TStrokesGroup plainGroup;
    plainGroup->addTemplate(loose);
    model->addChild(plainGroup);
    view->updateModel();
    const QByteArray before = saved(QStringLiteral("before.strx"));
    const QList<QList<TGraphicsBase>> selections = {{}, {form}, {linear, other}};
    for (const QList<TGraphicsBase>& selection : selections) {
        select(selection);
        controller->cloneStrokes();
        controller->convertToHandmade();
        EXPECT_TRUE(rows().isEmpty());
    }
    // A template outside a form has no form space to convert into.
    select({loose});
    controller->convertToHandmade();
    EXPECT_TRUE(controller->convertToHandmade(loose).isNull());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(plainGroup->childAt(0), loose);
    EXPECT_EQ(saved(QStringLiteral("after.strx")), before);
}

TEST_F(SelectionCommands, DeleteNamesTheOneObjectOrSaysSelected)
{
    REQUIRE_XMLLINT();
    struct Case
    {
        QList<TGraphicsBase> selection;
        QString row;
        int left;
    };
    const QList<Case> cases = {
        {{form}, QStringLiteral("delete 'Form'").toLower(), 1},
        {{form, other}, QStringLiteral("delete selected"), 0},
    };
    const QByteArray before = saved(QStringLiteral("before.strx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        select(c.selection);
        controller->actionTransform(true);
        controller->deleteSelected();
        EXPECT_EQ(rows(), QStringList({c.row}));
        EXPECT_EQ(model->getChildsCount(), c.left);
        EXPECT_FALSE(view->hasControl(FrameType));
        view->undo();
        EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
        view->undoStack()->clear();
    }
    // The model alone, or nothing, is nothing to delete.
    select({model});
    controller->deleteSelected();
    view->unselectAll(true);
    controller->deleteSelected();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(model->getChildsCount(), 2);
}

// A linear template under an elliptic vector mask becomes a hand-made
// template whose curves lie inside the mask, node by node, the strokes the
// crossing step made left out; undo gives back the file.
TEST_F(SelectionCommands, ConvertUnderAVectorMaskKeepsOnlyThePiecesInside)
{
    REQUIRE_XMLLINT();
    // The ellipse centred at (120, 80) with half axes 70 and 40.
    const QPointF centre(120, 80);
    const double a = 70, b = 40;
    QVector<QPointF> outline;
    for (int i = 0; i < 72; ++i) {
        const double t = 2 * M_PI * i / 72;
        outline << centre + QPointF(a * std::cos(t), b * std::sin(t));
    }
    form->appendVectorMask(TGraphicsBase(vCurve(outline, true)));
    controller->doStartRendering(false, true);
    ASSERT_GT(linear->getChildsCount(), 3);
    // A stroke the crossing step made, right across the mask.
    vCurve crossing(QPointF(120, 45), QPointF(120, 115));
    crossing->setStrokeCode(StrokesTemplateData::CrossingStrokeCode);
    crossing->setAuxValues(4, {0.0, 1.0});
    linear->addChild(crossing);
    // A stroke along the major axis, from x = 20 to 220 in steps of 10, whose
    // mask interval says it is inside from its node 3 (x = 50) to its node
    // 17 (x = 190): only that piece may become a curve.
    QVector<QPointF> axis;
    for (int i = 0; i <= 20; ++i)
        axis << QPointF(20 + 10 * i, 80);
    vCurve across(axis, false);
    across->setAuxValues(4, {3.0, 17.0});
    linear->addChild(across);
    const QByteArray before = saved(QStringLiteral("before.strx"));

    select({linear});
    controller->convertToHandmade();
    EXPECT_EQ(rows(), QStringList({QStringLiteral("convert to handmade")}));
    ASSERT_EQ(form->getChildsCount(), 1);
    const TGraphicsBase made = form->childAt(0);
    ASSERT_EQ(made->objectType(), 0x100110au);
    const TFreeStrokesTemplate drawing(made);
    EXPECT_EQ(drawing.typeConvolution(), 0);
    EXPECT_FALSE(drawing->wrinkles_enbl);
    EXPECT_EQ(made->owner(), form);
    EXPECT_EQ(view->selection(false)->children(), QList<TGraphicsBase>({made}));

    const QTransform toScene = form.meshToTemplTx().inverted();
    const QList<TGraphicsBase> curves = drawing.templateCurves()->children();
    ASSERT_GT(curves.size(), 3);
    // Fitting may move a node by its tolerance; the pieces end on the mask's
    // soft edge, a few points either way.
    const double slack = 6.0;
    int nodes = 0;
    double widest = 0.0;
    for (const TGraphicsBase& item : curves) {
        const vCurve curve(item);
        QRectF box;
        for (const vNode& node : curve->nodes()) {
            const QPointF p = toScene.map(node.position) - centre;
            // Inside the ellipse grown by the slack.
            EXPECT_LE(std::hypot(p.x() / (a + slack), p.y() / (b + slack)), 1.0) << p.x() << " " << p.y();
            box |= QRectF(p, QSizeF(1e-9, 1e-9));
            ++nodes;
        }
        widest = std::max(widest, box.width());
        // Nothing of the vertical crossing stroke became a curve.
        EXPECT_FALSE(box.height() > 60.0 && box.width() < 1.0);
    }
    EXPECT_GT(nodes, 2 * curves.size() - 1);
    bool axisPiece = false;
    for (const TGraphicsBase& item : curves) {
        const vCurve curve(item);
        const QPointF first = toScene.map(curve->nodes().first().position);
        const QPointF last = toScene.map(curve->nodes().last().position);
        axisPiece = axisPiece
                    || (std::abs(first.y() - 80) < 0.5 && std::abs(last.y() - 80) < 0.5
                        && std::abs(std::min(first.x(), last.x()) - 50) < 0.5
                        && std::abs(std::max(first.x(), last.x()) - 190) < 0.5);
    }
    EXPECT_TRUE(axisPiece);
    // The pieces reach across the ellipse, not just a bit of it.
    EXPECT_GT(widest, a);

    view->undo();
    EXPECT_EQ(form->childAt(0)->objectType(), linear->objectType());
    EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
}

// The clones of a converted template are converted first, each its own
// step; undoing the steps one by one passes back through the form as it
// stood after the clones and ends at the file saved before.
TEST_F(SelectionCommands, ConvertingATemplateWithClonesUndoesStepByStep)
{
    REQUIRE_XMLLINT();
    const TStrokesTemplate clone(linear->cloneStrokes());
    ASSERT_FALSE(clone.isNull());
    form->addTemplate(clone);
    controller->doStartRendering(false, true);
    const QByteArray before = saved(QStringLiteral("before.strx"));

    select({linear});
    controller->convertToHandmade();
    ASSERT_EQ(rows(), QStringList({QStringLiteral("convert to handmade"), QStringLiteral("convert to handmade")}));
    ASSERT_EQ(form->getChildsCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(form->childAt(i)->objectType(), 0x100110au);
        EXPECT_FALSE(TStrokesTemplate(form->childAt(i))->is_clone_strokes);
    }

    view->undo();
    // Only the clone is converted now.
    EXPECT_EQ(form->childAt(0)->objectType(), linear->objectType());
    EXPECT_EQ(form->childAt(1)->objectType(), 0x100110au);
    view->undo();
    EXPECT_EQ(form->childAt(1)->objectType(), linear->objectType());
    EXPECT_TRUE(TStrokesTemplate(form->childAt(1))->is_clone_strokes);
    EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
}

// Only a blend free-curve template with more than one curve shows
// allocation controls, one per curve; the next template of a form decides.
TEST_F(SelectionCommands, AllocationControlsFollowTheSelection)
{
    auto drawing = [](int mode, int curves) {
        const TFreeCurveStrokesTemplate t;
        for (int i = 0; i < curves; ++i)
            t.addTemplateCurve(vCurve(QPointF(0.1, 0.2 + 0.2 * i), QPointF(0.9, 0.2 + 0.2 * i)));
        t.setTypeConvolution(mode);
        return t;
    };
    const TFreeCurveStrokesTemplate one = drawing(1, 1), three = drawing(1, 3), hand = drawing(0, 3);
    const TFreeMesh blendForm(QRectF(0, 0, 50, 50)), mixedForm(QRectF(60, 0, 50, 50));
    blendForm->addTemplate(one);
    blendForm->addTemplate(three);
    mixedForm->addTemplate(drawing(1, 3));
    mixedForm->addTemplate(hand);
    model->addChild(blendForm);
    model->addChild(mixedForm);
    view->updateModel();
    struct Case
    {
        TGraphicsBase selected;
        int controls;
    };
    const QList<Case> cases = {{one, 0}, {three, 3}, {hand, 0}, {mixedForm, 0}, {blendForm, 3}, {linear, 0}};
    for (const Case& c : cases) {
        select({c.selected});
        emit vEnvironment::instance()->selectionChanged();
        EXPECT_EQ(view->controls(AllocationType).size(), c.controls) << c.selected->objectType();
    }
    view->unselectAll(true);
    emit vEnvironment::instance()->selectionChanged();
    EXPECT_TRUE(view->controls(AllocationType).isEmpty());
}

TEST_F(SelectionCommands, APreferenceChangeRepaintsThePageInTheStoredColour)
{
    QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    store.setValue(QStringLiteral("project_back_color"), QStringLiteral("#336699"));
    emit vEnvironment::instance()->parameterChanged(7);
    EXPECT_EQ(view->background.pageColor(), QColor(0x33, 0x66, 0x99));
    store.remove(QStringLiteral("project_back_color"));
    emit vEnvironment::instance()->parameterChanged(7);
    EXPECT_EQ(view->background.pageColor(), QColor(Qt::white));
}

namespace {

const unsigned int CurveControlType = 0x1001004;

// A form over (20, 20)-(220, 140) whose hand-made template holds one
// four-node curve, opened for editing on the view.
class EditedCurve : public SelectionCommands
{
protected:
    void SetUp() override
    {
        SelectionCommands::SetUp();
        drawing.addTemplateCurve(curve);
        form->addTemplate(drawing);
        view->updateModel();
    }

    void edit()
    {
        QTransform placement;
        ASSERT_TRUE(form.getAffineTransform(placement));
        const vCurveControl control(view.get());
        control.setCurve(curve, placement);
        control->setOwner(form);
        view->appendControl(control);
        view->updateModel();
    }

    vCurveControl control() const
    {
        TGraphicsBase found;
        view->getControl(CurveControlType, found);
        return vCurveControl(found);
    }

    // x = 20 + 200 u, y = 20 + 120 v.
    static QPointF scene(const QPointF& unit) { return QPointF(20 + 200 * unit.x(), 20 + 120 * unit.y()); }

    const QVector<QPointF> unitPoints{{0.1, 0.2}, {0.4, 0.5}, {0.6, 0.3}, {0.9, 0.8}};
    TFreeCurveStrokesTemplate drawing;
    vCurve curve{unitPoints, false};
};

} // namespace

// With selected nodes Delete removes them and keeps the control; without,
// it removes the curve and the control. Undo gives back the file.
TEST_F(EditedCurve, DeleteOnTheCurveControlRemovesNodesThenTheCurve)
{
    REQUIRE_XMLLINT();
    const QByteArray before = saved(QStringLiteral("before.strx"));
    edit();
    const QPointF second = scene(unitPoints.at(1));
    control().selectByFrame(QRectF(second - QPointF(3, 3), QSizeF(6, 6)), false);
    emit vEnvironment::instance()->removeCurveControl();
    ASSERT_EQ(curve->nodesCount(), 3);
    EXPECT_EQ(curve->nodes().at(1).position, unitPoints.at(2));
    EXPECT_TRUE(view->hasControl(CurveControlType));
    ASSERT_EQ(rows().size(), 1);

    control().unselectNodes();
    emit vEnvironment::instance()->removeCurveControl();
    EXPECT_EQ(drawing.templateCurves()->getChildsCount(), 0);
    EXPECT_FALSE(view->hasControl(CurveControlType));
    EXPECT_EQ(rows().size(), 2);

    view->undo();
    view->undo();
    view->clearControls(CurveControlType);
    // Node selection is kept in the nodes, and so in the file; undo gives
    // the removed node back as it was when removed, selected.
    ASSERT_EQ(drawing.templateCurves()->getChildsCount(), 1);
    const vCurve restored(drawing.templateCurves()->childAt(0));
    ASSERT_EQ(restored->nodesCount(), unitPoints.size());
    for (vNode& node : restored->nodesRef())
        node.state &= ~unsigned(CurveControlData::SelectedBit);
    EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
}

// The curves under edit go into a new form fitted around them, 10 points
// wider on every side, in the same place on the page.
TEST_F(EditedCurve, CloneToFormFitsANewFormAroundTheEditedCurves)
{
    REQUIRE_XMLLINT();
    const QByteArray before = saved(QStringLiteral("before.strx"));
    edit();
    select({drawing});
    controller->cloneStrokesToForm();
    EXPECT_EQ(rows(), QStringList({QStringLiteral("clone to form")}));
    ASSERT_EQ(model->getChildsCount(), 3);
    const TFreeMesh made(model->childAt(2));
    ASSERT_TRUE(TObjects::isFreeMesh(made->objectType()));
    EXPECT_EQ(view->selection(false)->children(), QList<TGraphicsBase>({made}));
    ASSERT_EQ(made->getChildsCount(), 1);
    const TFreeStrokesTemplate copy(made->childAt(0));
    ASSERT_EQ(copy->objectType(), drawing->objectType());
    ASSERT_EQ(copy.templateCurves()->getChildsCount(), 1);

    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const QPointF& p : unitPoints) {
        left = std::min(left, scene(p).x());
        right = std::max(right, scene(p).x());
        top = std::min(top, scene(p).y());
        bottom = std::max(bottom, scene(p).y());
    }
    const QRectF box = QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-10, -10, 10, 10);
    QTransform placement;
    ASSERT_TRUE(made.getAffineTransform(placement));
    for (const QPointF& corner : {QPointF(0, 0), QPointF(1, 1)}) {
        const QPointF expected(box.left() + corner.x() * box.width(), box.top() + corner.y() * box.height());
        EXPECT_NEAR(placement.map(corner).x(), expected.x(), 1e-6);
        EXPECT_NEAR(placement.map(corner).y(), expected.y(), 1e-6);
    }
    const vCurve moved(copy.templateCurves()->childAt(0));
    ASSERT_EQ(moved->nodesCount(), unitPoints.size());
    for (int i = 0; i < unitPoints.size(); ++i) {
        const QPointF there = placement.map(moved->nodes().at(i).position);
        EXPECT_NEAR(there.x(), scene(unitPoints.at(i)).x(), 1e-6);
        EXPECT_NEAR(there.y(), scene(unitPoints.at(i)).y(), 1e-6);
    }

    view->undo();
    view->clearControls(CurveControlType);
    EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
}
