// The commands on template curves of free templates, wrinkles and the grid
// of forms: what each does to the document, what undo gives back (the saved
// project, canonicalised by xmllint) and which objects come back as the same
// objects.

#include "UndoTestSupport.h"

#include "commands/commAddCurveToFreeTmpl.h"
#include "commands/commApplyFormData.h"
#include "commands/commEditCurveTmpl.h"
#include "commands/commInsertEdge.h"
#include "commands/commRefreshForm.h"
#include "commands/commRemoveCurveFromFreeTmpl.h"
#include "commands/commRemoveEdgeFromMesh.h"
#include "commands/commRemoveWrinkles.h"
#include "project/vProjectHandler.h"
#include "support/CanonicalXml.h"
#include "templates/advanced/FormGeneratorData.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace undotest;

namespace {

// The saved project in canonical form (xmllint --c14n), with object ids
// numbered by first appearance: an object made anew by a redo is another
// object with the same content.
QStringList canonicalProject(const vDocument& document)
{
    QByteArray bytes;
    if (!vProjectHandler::projectFileBytes(document, QColor(Qt::white), bytes))
        return QStringList();
    QString text = QString::fromUtf8(testsupport::canonicalXml(bytes));
    const QRegularExpression id(QStringLiteral("(object_id|href_id)=\"(\\d+)\""));
    QMap<QString, int> numbers;
    QString out;
    int last = 0;
    for (auto it = id.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!numbers.contains(m.captured(2)))
            numbers.insert(m.captured(2), numbers.size() + 1);
        out += text.midRef(last, m.capturedStart() - last);
        out += QStringLiteral("%1=\"#%2\"").arg(m.captured(1)).arg(numbers.value(m.captured(2)));
        last = m.capturedEnd();
    }
    out += text.midRef(last);
    return out.split(QLatin1Char('\n'));
}

// Equal files, or the first line where they differ.
::testing::AssertionResult sameFile(const QStringList& a, const QStringList& b)
{
    if (a.isEmpty() || b.isEmpty())
        return ::testing::AssertionFailure() << "a project could not be saved";
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i);
        const QString y = b.value(i);
        if (x != y)
            return ::testing::AssertionFailure() << "line " << i + 1 << ":\n  " << x.toStdString() << "\n  "
                                                 << y.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// The sample page with a second form holding a free-curve template of five
// template curves, on a view.
struct FreeScene
{
    SampleDocument sample;
    TFreeMesh mesh{QRectF(0, 0, 200, 100)};
    TFreeCurveStrokesTemplate freeTemplate;
    QList<vCurve> curves;
    std::unique_ptr<vGLWidget> view{new vGLWidget};
    int renders = 0;
    QObject context;

    FreeScene()
    {
        for (int i = 0; i < 5; ++i) {
            const double v = 0.1 + 0.2 * i;
            curves << polyline({{0.1, v}, {0.5, v + 0.05}, {0.9, v}});
            freeTemplate.addTemplateCurve(curves.last());
        }
        mesh->addTemplate(freeTemplate);
        sample.model->addChild(mesh);
        view->installDocument(sample.document);
        QObject::connect(vEnvironment::instance(), &vEnvironment::startRender, &context, [this] { ++renders; });
    }

    QList<TGraphicsBase> held() const { return freeTemplate.templateCurves()->children(); }
    QUndoStack* stack() const { return view->undoStack(); }
    QStringList saved() const { return canonicalProject(sample.document); }
};

// Logs the template's curve count when its step runs, so that the order of a
// command and its children shows.
class CountProbe : public QUndoCommand
{
public:
    CountProbe(const TFreeStrokesTemplate& t, QStringList* log, QUndoCommand* parent)
        : QUndoCommand(parent), _t(t), _log(log)
    {
    }
    void redo() override { *_log << QStringLiteral("redo %1").arg(_t.templateCurves()->getChildsCount()); }
    void undo() override { *_log << QStringLiteral("undo %1").arg(_t.templateCurves()->getChildsCount()); }

private:
    TFreeStrokesTemplate _t;
    QStringList* _log;
};

} // namespace

TEST(commRemoveCurveFromFreeTmpl, UndoPutsTheSameCurveBackAtItsIndexAndChildrenRunAfterTheRemoval)
{
    FreeScene s;
    const QStringList before = s.saved();
    ASSERT_FALSE(before.isEmpty());
    QStringList log;
    auto* command = new commRemoveCurveFromFreeTmpl(QStringLiteral("Remove curve"), s.curves.at(2), s.freeTemplate,
                                                    s.view.get());
    new CountProbe(s.freeTemplate, &log, command);
    s.view->execute(command);
    EXPECT_EQ(s.stack()->text(0), QStringLiteral("remove curve"));
    EXPECT_EQ(s.held().size(), 4);
    EXPECT_FALSE(s.held().contains(s.curves.at(2)));
    EXPECT_GT(s.renders, 0);

    s.view->undo();
    ASSERT_EQ(s.held().size(), 5);
    EXPECT_EQ(s.held().at(2), TGraphicsBase(s.curves.at(2)));
    EXPECT_EQ(s.curves.at(2)->owner(), TGraphicsBase(s.freeTemplate));
    EXPECT_EQ(log, QStringList({QStringLiteral("redo 4"), QStringLiteral("undo 5")}));
    EXPECT_TRUE(sameFile(s.saved(), before));
}

TEST(commRemoveCurveFromFreeTmpl, ACurveTheTemplateDoesNotHoldIsAppendedOnUndo)
{
    FreeScene s;
    const vCurve stranger = polyline({{0.2, 0.2}, {0.8, 0.8}});
    s.view->execute(
        new commRemoveCurveFromFreeTmpl(QStringLiteral("Remove curve"), stranger, s.freeTemplate, s.view.get()));
    EXPECT_EQ(s.held().size(), 5);
    s.view->undo();
    ASSERT_EQ(s.held().size(), 6);
    EXPECT_EQ(s.held().last(), TGraphicsBase(stranger));
}

TEST(commRemoveWrinkles, OnlyTheFirstOccurrenceGoesAndComesBackAtItsIndex)
{
    FreeScene s;
    const vCurve a = polyline({{0, 0}, {50, 10}});
    const vCurve b = polyline({{0, 20}, {50, 30}});
    for (const vCurve& c : {a, b, a})
        s.mesh->wrinkleList().append(c);
    s.view->execute(new commRemoveWrinkles(QStringLiteral("Remove wrinkles"), a, s.mesh, s.view.get()));
    EXPECT_EQ(s.mesh->wrinkles(), QList<TGraphicsBase>({b, a}));
    EXPECT_NE(s.mesh->pendingRenderSteps() & RenderSources, 0);
    s.view->undo();
    EXPECT_EQ(s.mesh->wrinkles(), QList<TGraphicsBase>({a, b, a}));
}

TEST(commEditCurveTmpl, ReplacesAStretchOrJoinsAtTheEndAndUndoRestoresTheCurve)
{
    struct Case {
        const char* name;
        double t1;
        double t2;
        vCurve piece;
        // A point of the piece that the edited curve must pass through.
        QPointF through;
    };
    const Case cases[] = {
        // The middle node of (0.1,0.5)-(0.5,0.55)-(0.9,0.5) is replaced by a
        // dip down to y = 0.8.
        {"replace", 0.5, 1.5, polyline({{0.3, 0.525}, {0.5, 0.8}, {0.7, 0.525}}), QPointF(0.5, 0.8)},
        // Without a second parameter the piece continues the curve.
        {"join", 2.0, 0.0, polyline({{0.9, 0.5}, {1.2, 0.7}}), QPointF(1.2, 0.7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeScene s;
        const vCurve curve = s.curves.at(2);
        const QStringList before = s.saved();
        s.freeTemplate->reset_s();
        s.view->execute(new commEditCurveTmpl(QStringLiteral("Edit curve"), curve, c.piece, c.t1, c.t2,
                                              s.freeTemplate));
        bool passes = false;
        for (const vNode& n : curve->nodes())
            passes = passes || QLineF(n.position, c.through).length() < 1e-9;
        EXPECT_TRUE(passes);
        EXPECT_FALSE(sameFile(s.saved(), before));
        s.view->undo();
        EXPECT_TRUE(sameFile(s.saved(), before));
        EXPECT_EQ(s.held().at(2), TGraphicsBase(curve));
    }
}

// Inserting next to each side of an edge: the new edge is made halfway
// between the edge and its neighbour, undo gives the file before and redo
// the file after.
TEST(commInsertEdge, InsertsHalfwayOnEachSideAndUndoesToTheFileBefore)
{
    struct Case {
        int operation;
        const char* text;
        bool rows;
        int edge;
        // Where the new edge lies: y for row edges, x for column edges.
        double expected;
    };
    // The form spans (0, 0)-(200, 100): two rows at y 0 and 100, two columns
    // at x 0 and 200.
    const Case cases[] = {
        {EdgeAbove, "Insert edge above", true, 1, 50},
        {EdgeUnder, "Insert edge under", true, 0, 50},
        {EdgeLeft, "Insert edge to left", false, 1, 100},
        {EdgeRight, "Insert edge to right", false, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FreeScene s;
        const QList<vCurve> edges = c.rows ? s.mesh.rowsEdges() : s.mesh.colsEdges();
        ASSERT_EQ(edges.size(), 2);
        const QStringList before = s.saved();
        s.renders = 0;
        s.view->execute(new commInsertEdge(QString::fromLatin1(c.text), c.operation, edges.at(c.edge), s.mesh,
                                           s.view.get()));
        ASSERT_EQ(s.stack()->count(), 1);
        EXPECT_EQ(s.stack()->text(0), QString::fromLatin1(c.text).toLower());
        EXPECT_GT(s.renders, 0);
        const QList<vCurve> after = c.rows ? s.mesh.rowsEdges() : s.mesh.colsEdges();
        ASSERT_EQ(after.size(), 3);
        EXPECT_EQ(after.first(), edges.first());
        EXPECT_EQ(after.last(), edges.last());
        for (const vNode& n : after.at(1)->nodes())
            EXPECT_NEAR(c.rows ? n.position.y() : n.position.x(), c.expected, 1e-9);
        const QStringList inserted = s.saved();

        s.view->undo();
        EXPECT_TRUE(sameFile(s.saved(), before));
        EXPECT_EQ(c.rows ? s.mesh.rowsEdges() : s.mesh.colsEdges(), edges);
        s.view->redo();
        EXPECT_TRUE(sameFile(s.saved(), inserted));
    }
}

// An edge with no place to insert at changes nothing: no grid change, no
// render, and no empty step in the history.
TEST(commInsertEdge, AnEdgeWithoutAPlaceToInsertAtDoesNothing)
{
    FreeScene s;
    const TFreeMesh other(QRectF(0, 0, 10, 10));
    struct Case {
        const char* name;
        int operation;
        vCurve edge;
    };
    const Case cases[] = {
        {"a column edge for a row insertion", EdgeAbove, s.mesh.colsEdges().at(0)},
        {"an edge of another form", EdgeLeft, other.colsEdges().at(1)},
        {"a curve of no form", EdgeUnder, polyline({{0, 50}, {200, 50}})},
        {"no edge above the top edge", EdgeAbove, s.mesh.rowsEdges().at(0)},
        {"an unknown operation", 7, s.mesh.rowsEdges().at(0)},
    };
    const QStringList before = s.saved();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.renders = 0;
        s.view->execute(new commInsertEdge(QStringLiteral("Insert edge"), c.operation, c.edge, s.mesh, s.view.get()));
        EXPECT_EQ(s.stack()->count(), 0);
        EXPECT_EQ(s.renders, 0);
        EXPECT_EQ(s.mesh.rowsEdges().size(), 2);
        EXPECT_EQ(s.mesh.colsEdges().size(), 2);
    }
    EXPECT_TRUE(sameFile(s.saved(), before));
}

TEST(commRemoveEdgeFromMesh, UndoBringsTheSameEdgeBackAndTheFileBefore)
{
    FreeScene s;
    s.view->execute(new commInsertEdge(QStringLiteral("Insert edge under"), EdgeUnder, s.mesh.rowsEdges().at(0),
                                       s.mesh, s.view.get()));
    const vCurve middle = s.mesh.rowsEdges().at(1);
    const QStringList before = s.saved();
    s.view->execute(new commRemoveEdgeFromMesh(QStringLiteral("Remove edge"), middle, s.mesh, s.view.get()));
    ASSERT_EQ(s.mesh.rowsEdges().size(), 2);
    s.view->undo();
    ASSERT_EQ(s.mesh.rowsEdges().size(), 3);
    EXPECT_EQ(s.mesh.rowsEdges().at(1), middle);
    EXPECT_TRUE(sameFile(s.saved(), before));
    // Both steps undone: the form is as it was made.
    s.view->redo();
    s.view->undo();
    s.view->undo();
    EXPECT_EQ(s.mesh.rowsEdges().size(), 2);
}

namespace {

// A generated 3 x 3 grid of straight edges over (0, 0)-(60, 40), centred on (30, 20).
FormGeneratorData lattice()
{
    FormGeneratorData data;
    data.lastRow = 2;
    data.lastColumn = 2;
    data.center = QPointF(30, 20);
    for (int r = 0; r <= 2; ++r) {
        FormCurve row;
        for (int c = 0; c <= 2; ++c)
            row.nodes.append(vNode(30.0 * c, 20.0 * r, vNode::Corner));
        row.crossings = {0, 1, 2};
        data.rows.append(row);
    }
    for (int c = 0; c <= 2; ++c) {
        FormCurve column;
        for (int r = 0; r <= 2; ++r)
            column.nodes.append(vNode(30.0 * c, 20.0 * r, vNode::Corner));
        column.crossings = {0, 1, 2};
        data.columns.append(column);
    }
    return data;
}

} // namespace

// The generated grid goes in with the settings, undo gives back the file
// before with the mesh's own templates (the same objects, their curves to the
// last bit: 0.1 + 0.05 is no four-decimal number), and the objects selected
// when the form was applied are selected again.
TEST(commApplyFormData, UndoGivesTheFileBeforeAndSelectsTheSameTemplateAgain)
{
    FreeScene s;
    s.view->setSelection({s.freeTemplate}, true);
    const QStringList before = s.saved();
    FormGeneratorData data = lattice();
    s.view->execute(new commApplyFormData(QStringLiteral("Change form"), s.mesh, data, QStringLiteral("petals=3"),
                                          QTransform(), 0x2707, s.view.get()));
    EXPECT_EQ(s.stack()->text(0), QStringLiteral("change form"));
    EXPECT_EQ(s.mesh.rowsEdges().size(), 3);
    EXPECT_EQ(s.mesh.colsEdges().size(), 3);
    EXPECT_EQ(s.mesh.centerPoint(), QPointF(30, 20));
    EXPECT_EQ(s.mesh->getPropertyVariant(0x2707, QVariant()).toString(), QStringLiteral("petals=3"));
    const QStringList after = s.saved();

    s.view->unselectAll(true);
    s.view->undo();
    EXPECT_TRUE(sameFile(s.saved(), before));
    ASSERT_EQ(s.mesh->getChildsCount(), 1);
    EXPECT_EQ(s.mesh->childAt(0), TGraphicsBase(s.freeTemplate));
    EXPECT_EQ(s.view->selection(false)->children(), QList<TGraphicsBase>({s.freeTemplate}));

    s.view->unselectAll(true);
    s.view->redo();
    EXPECT_TRUE(sameFile(s.saved(), after));
    EXPECT_EQ(s.mesh->childAt(0), TGraphicsBase(s.freeTemplate));
    EXPECT_EQ(s.view->selection(false)->children(), QList<TGraphicsBase>({s.freeTemplate}));
}

TEST(commRefreshForm, FitsTheTemplatesAndUndoLeavesTheFormAloneSelected)
{
    FreeScene s;
    // A curve reaching to u = 1.5 sticks out of the form by half its width.
    s.freeTemplate.addTemplateCurve(polyline({{0.5, 0.5}, {1.5, 0.5}}));
    s.view->updateModel();
    ASSERT_TRUE(s.mesh.needValidateFormRect());
    // The file keeps the selection: the state before has the form alone selected.
    s.view->setSelection({s.mesh}, true);
    const QStringList before = s.saved();
    s.view->setSelection({s.sample.strokes, s.freeTemplate}, true);

    s.view->execute(new commRefreshForm(QStringLiteral("Fix form size"), s.mesh, s.view.get()));
    EXPECT_NEAR(s.mesh->boundingRect().right(), 300, 1e-6);
    EXPECT_FALSE(s.mesh.needValidateFormRect());
    EXPECT_EQ(s.view->selection(false)->children(), QList<TGraphicsBase>({s.mesh}));

    s.view->setSelection({s.sample.strokes, s.freeTemplate}, true);
    s.view->undo();
    EXPECT_TRUE(sameFile(s.saved(), before));
    EXPECT_EQ(s.view->selection(false)->children(), QList<TGraphicsBase>({s.mesh}));
}

namespace {

QList<vCurve> controlCurves(vGLWidget* view)
{
    QList<vCurve> out;
    for (const TGraphicsBase& control : view->controls(AbstractToolData::CurveEditControl))
        out << vCurveControl(control).curve();
    return out;
}

} // namespace

// Added curves are opened for editing through the form's placement when
// asked; undo takes them out and brings back, as they were, the curves the
// canvas edited before.
TEST(commAddCurveToFreeTmpl, AddsTheCurvesAndUndoReopensTheCurvesEditedBefore)
{
    FreeScene s;
    QTransform placement;
    ASSERT_TRUE(s.mesh.getAffineTransform(placement));
    const vCurve edited = s.curves.at(0);
    const vCurveControl open(s.view.get());
    open.setCurve(edited, placement);
    s.view->appendControl(open);
    const QVector<vNode> editedBefore = edited->nodes();

    const QList<vCurve> added{polyline({{0.2, 0.3}, {0.8, 0.35}}), polyline({{0.2, 0.6}, {0.8, 0.65}})};
    s.view->execute(new commAddCurveToFreeTmpl(QStringLiteral("Paste curves"), added, s.freeTemplate, s.view.get(),
                                               true));
    EXPECT_EQ(s.stack()->text(0), QStringLiteral("paste curves"));
    ASSERT_EQ(s.held().size(), 7);
    EXPECT_EQ(s.held().mid(5), QList<TGraphicsBase>({added.at(0), added.at(1)}));
    EXPECT_EQ(controlCurves(s.view.get()), added);
    for (const TGraphicsBase& control : s.view->controls(AbstractToolData::CurveEditControl)) {
        EXPECT_EQ(vCurveControl(control).curveTx(), placement);
        EXPECT_EQ(control->owner(), TGraphicsBase(s.mesh));
    }

    // The edited curve changes afterwards; undo gives it back as it was.
    edited->nodesRef()[0].position += QPointF(0.05, 0.05);
    s.view->undo();
    EXPECT_EQ(s.held().size(), 5);
    EXPECT_EQ(controlCurves(s.view.get()), QList<vCurve>({edited}));
    EXPECT_EQ(edited->nodes(), editedBefore);
    s.view->redo();
    EXPECT_EQ(s.held().size(), 7);
    EXPECT_EQ(controlCurves(s.view.get()), added);
}

TEST(commAddCurveToFreeTmpl, OpensNothingWithoutTheFlagOrOutsideAForm)
{
    struct Case {
        const char* name;
        bool inForm;
        bool show;
    };
    const Case cases[] = {{"flag clear", true, false}, {"outside a form", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeScene s;
        TFreeCurveStrokesTemplate loose;
        const TFreeStrokesTemplate target = c.inForm ? TFreeStrokesTemplate(s.freeTemplate) : TFreeStrokesTemplate(loose);
        const vCurve curve = polyline({{0.2, 0.3}, {0.8, 0.35}});
        s.view->execute(new commAddCurveToFreeTmpl(QStringLiteral("Add curve"), curve, target, s.view.get(), c.show));
        EXPECT_TRUE(target.templateCurves()->children().contains(curve));
        EXPECT_TRUE(s.view->controls(AbstractToolData::CurveEditControl).isEmpty());
    }
}
