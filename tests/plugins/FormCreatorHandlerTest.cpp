/*
 * Drives a generator plugin through its panel widget and notifier, and checks what the handler
 * does to the document, the selection and the undo stack. The fixture loads the sample plugin into
 * a host of its own, puts a page with one curve on the current view, and keeps pointers to the
 * generator, its handler, its line edit and its notifier. Tests act from two sides: selecting in
 * the view should reach the line edit and the handler's centre and mesh, while signals sent on the
 * notifier should come back as undo steps. The line edit serves as both input and probe, since its
 * text shows what the generator was last told.
 */
#include "PluginTestSupport.h"

#include "geometry/vCurve.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "plugins/FormCreatorHandler.h"
#include "plugins/IFormGeneratorPlugin.h"
#include "plugins/IPluginNotifier.h"
#include "plugins/PluginNotifier.h"
#include "rendering/TFreeMesh.h"
#include "templates/FormCalculator.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPolygonF>
#include <QUndoStack>

#include <memory>

using namespace plugintest;

namespace {

vCurve polyline(std::initializer_list<QPointF> points)
{
    QPolygonF polygon;
    for (const QPointF& p : points)
        polygon << p;
    return vCurve(polygon, false);
}

// A page with one layer in its model section, on the current view, and a
// host of its own whose one handler serves the sample generator.
class FormCreatorHandlerTest : public ::testing::Test
{
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so the tests use the pointers
    // set below without checking them again.
    void SetUp() override
    {
        vEnvironment::instance();
        // The process-wide host may serve the same generator; its handler
        // must not add steps of its own here.
        if (vPluginsManager::_instance) {
            // Two links are cut for each foreign handler: from its generator's notifier, which
            // would bring it setting changes and transactions, and from the environment. With
            // either left in place, a second handler could react to the same event and upset the
            // exact step counts.
            for (FormCreatorHandler* other : vPluginsManager::_instance->handlers()) {
                if (auto* signals_ = dynamic_cast<PluginNotifier*>(other->generator()->notifier()))
                    QObject::disconnect(signals_, nullptr, other, nullptr);
                QObject::disconnect(vEnvironment::instance(), nullptr, other, nullptr);
            }
        }
        ASSERT_TRUE(host.loadPlugins(samplePluginsDir()));
        generator = host.formGenerator(RosetteType);
        ASSERT_NE(generator, nullptr);
        ASSERT_EQ(host.handlers().size(), 1);
        handler = host.handlers().first();
        editor = qobject_cast<QLineEdit*>(generator->widget());
        ASSERT_NE(editor, nullptr);
        notifier = generator->notifier();
        ASSERT_NE(notifier, nullptr);

        curve = polyline({{10, 10}, {50, 30}, {90, 10}});
        layer->addChild(curve);
        model->addChild(layer);
        document.setModel(model);
        view = std::make_unique<vGLWidget>();
        vEnvironment::setCurrentGLWidget(view.get());
        view->installDocument(document);
        view->updateModel();
    }

    void TearDown() override
    {
        // The view is destroyed with the fixture, after this runs, so the environment must let go
        // of it first. The comparison leaves alone a view that something else has made current.
        if (vEnvironment::glWidget() == view.get())
            vEnvironment::setCurrentGLWidget(nullptr);
    }

    QUndoStack* stack() const { return view->undoStack(); }
    // Text of the newest step on the stack, whether or not it is undone: count() still includes
    // undone steps, unlike index(). The tests check the count before they rely on it.
    QString topText() const { return stack()->text(stack()->count() - 1); }

    // What a user does in the generator's panel.
    void changeSettings(const QString& text)
    {
        // Setting the text alone adds no step; the notifier's signal is what makes the handler act
        // on it. Tests use that to plant a marker text without causing an edit.
        editor->setText(text);
        notifier->parameterChanged();
    }

    // Members are destroyed in reverse order, so the view goes first and the host last. Keep the
    // host on top: the raw pointers below come from it and are never deleted here.
    vPluginsManager host;
    IFormGeneratorPlugin* generator = nullptr;
    FormCreatorHandler* handler = nullptr;
    QLineEdit* editor = nullptr;
    IPluginNotifier* notifier = nullptr;
    vDocument document{QSizeF(200, 100), 72};
    TLrSection model{QStringLiteral("model")};
    TLayer layer;
    vCurve curve;
    std::unique_ptr<vGLWidget> view;
};

} // namespace

TEST_F(FormCreatorHandlerTest, ASettingChangeWithNothingInHandCreatesARosetteThenChangesItsForm)
{
    // Selecting the curve first gives unselectAll a selection to drop. The marker text then proves
    // that the generator was told, because it must turn into "unselected".
    view->setSelection({curve}, true);
    editor->setText(QStringLiteral("before"));
    view->unselectAll(true);
    EXPECT_EQ(editor->text(), QStringLiteral("unselected"));
    const QPointF centre = view->documentBounds().center();
    // A centre at the origin would equal a default QPointF, and the checks against it could then
    // pass without the handler having set anything.
    ASSERT_NE(centre, QPointF(0, 0));
    EXPECT_EQ(handler->center(), centre);
    const int children = model->getChildsCount();

    changeSettings(QStringLiteral("petals=6"));
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(topText(), QStringLiteral("create rosette"));
    ASSERT_EQ(model->getChildsCount(), children + 1);
    // Children are counted from zero, so the old count is the index of the newly appended one.
    const TGraphicsBase added = model->childAt(children);
    ASSERT_EQ(added->objectType(), 0x1004101u);
    const TFreeMesh mesh(added);
    EXPECT_EQ(handler->mesh(), mesh);
    EXPECT_TRUE(mesh->isSelected());
    EXPECT_EQ(mesh->getPropertyVariant(RosetteType, QVariant()).toString(), QStringLiteral("petals=6"));
    EXPECT_EQ(mesh.centerPoint(), centre);
    FormCalculator* form = mesh.formCalculator();
    ASSERT_NE(form, nullptr);
    // The sample generator gives one column edge more than it has petals: 6 petals make 7 edges
    // here, and 3 petals make 4 further down.
    EXPECT_EQ(form->columnEdges().size(), 7);
    EXPECT_EQ(form->rowEdges().size(), 3);
    // The generator's square, moved onto the centre.
    EXPECT_EQ(form->rowEdges().first()->nodes().first().position, centre + QPointF(-50, -50));
    EXPECT_EQ(form->rowEdges().last()->nodes().last().position, centre + QPointF(50, 50));

    // The rosette just made is still the handler's mesh, so this change reshapes it instead of
    // adding another: the child count stays and the stack grows to 2.
    changeSettings(QStringLiteral("petals=3"));
    ASSERT_EQ(stack()->count(), 2);
    EXPECT_EQ(topText(), QStringLiteral("change form"));
    EXPECT_EQ(model->getChildsCount(), children + 1);
    EXPECT_EQ(handler->mesh(), mesh);
    EXPECT_EQ(mesh.formCalculator()->columnEdges().size(), 4);
    EXPECT_EQ(mesh->getPropertyVariant(RosetteType, QVariant()).toString(), QStringLiteral("petals=3"));

    // One undo must bring back the form and the stored settings together; otherwise the mesh would
    // carry settings that don't match its shape.
    view->undo();
    EXPECT_EQ(mesh.formCalculator()->columnEdges().size(), 7);
    EXPECT_EQ(mesh->getPropertyVariant(RosetteType, QVariant()).toString(), QStringLiteral("petals=6"));
    view->undo();
    EXPECT_EQ(model->getChildsCount(), children);
}

TEST_F(FormCreatorHandlerTest, SelectingAMeshHandsTheGeneratorItsStoredSettings)
{
    const QRectF rect(10, 20, 40, 60);
    const TFreeMesh plain(rect);
    const TFreeMesh shaped(QRectF(100, 0, 20, 20));
    // Settings are stored on the mesh under the generator's type, the same key a created rosette
    // carries. The plain mesh has none, so selecting it yields "unselected".
    shaped->setPropertyVariant(RosetteType, QStringLiteral("petals=9"));
    layer->addChild(plain);
    layer->addChild(shaped);
    view->updateModel();

    editor->setText(QStringLiteral("before"));
    view->setSelection({plain}, true);
    EXPECT_EQ(editor->text(), QStringLiteral("unselected"));
    // The plain mesh was given no centre, so selecting it sets one from its form: 10 + 40/2 and 20
    // + 60/2 give (30, 50).
    EXPECT_EQ(plain.centerPoint(), rect.center());
    EXPECT_EQ(handler->center(), rect.center());
    EXPECT_EQ(handler->mesh(), plain);

    view->setSelection({shaped}, true);
    EXPECT_EQ(editor->text(), QStringLiteral("petals=9"));
    EXPECT_EQ(handler->mesh(), shaped);
}

// A selection is no edit: a mesh that has a centre keeps it even when its
// form has moved since, so selecting it again (as every undo does) leaves
// the project as it was.
TEST_F(FormCreatorHandlerTest, SelectingAMeshThatHasACentreKeepsIt)
{
    const TFreeMesh plain(QRectF(10, 20, 40, 60));
    layer->addChild(plain);
    view->updateModel();
    view->setSelection({plain}, true);
    ASSERT_EQ(plain.centerPoint(), QPointF(30, 50));

    // The form's middle is now (110, 110), so a centre worked out afresh on selection would differ
    // from the stored (30, 50).
    plain->setFormRect(QRectF(100, 100, 20, 20));
    view->unselectAll(true);
    view->setSelection({plain}, true);
    EXPECT_EQ(editor->text(), QStringLiteral("unselected"));
    EXPECT_EQ(plain.centerPoint(), QPointF(30, 50));
    EXPECT_EQ(handler->center(), QPointF(30, 50));
    EXPECT_EQ(handler->mesh(), plain);
}

TEST_F(FormCreatorHandlerTest, SelectingAnotherKindKeepsTheCentreAndTellsTheGeneratorNothing)
{
    const QRectF rect(10, 20, 40, 60);
    const TFreeMesh plain(rect);
    layer->addChild(plain);
    view->updateModel();
    view->setSelection({plain}, true);
    ASSERT_EQ(handler->center(), rect.center());

    // This text must survive the selection of the curve, which shows that the generator is not
    // told about other kinds of object.
    editor->setText(QStringLiteral("petals=2"));
    view->setSelection({curve}, true);
    EXPECT_EQ(editor->text(), QStringLiteral("petals=2"));
    EXPECT_EQ(handler->center(), rect.center());
    EXPECT_TRUE(handler->mesh().isNull());

    // The next change makes a new rosette there, in the selected curve's section.
    const int children = model->getChildsCount();
    // Signalled directly, since the editor still holds "petals=2". With no mesh in hand the
    // handler creates one, at the centre kept from the mesh selected earlier.
    notifier->parameterChanged();
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(topText(), QStringLiteral("create rosette"));
    ASSERT_EQ(model->getChildsCount(), children + 1);
    const TFreeMesh made(model->childAt(children));
    ASSERT_EQ(made->objectType(), 0x1004101u);
    EXPECT_EQ(made.centerPoint(), rect.center());
}

TEST_F(FormCreatorHandlerTest, ATransactionOfTheGeneratorIsOneUndoStep)
{
    TGraphicsBase target = curve;
    // The target must be named before it changes: undo returns to the state at begin, redo to the
    // state at end. The title appears in lower case in the history.
    notifier->transactionBegin(&target, QStringLiteral("Bend Curve"));
    EXPECT_TRUE(handler->transactionRunning());
    curve->translate(QPointF(5, 0));
    notifier->transactionEnd();
    EXPECT_FALSE(handler->transactionRunning());
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(topText(), QStringLiteral("bend curve"));

    view->undo();
    EXPECT_EQ(curve->transform().dx(), 0.0);
    view->redo();
    EXPECT_EQ(curve->transform().dx(), 5.0);

    // Stray signals change nothing.
    notifier->transactionEnd();
    // A null target starts no transaction, and the end before it had none to close, so neither
    // adds a step.
    notifier->transactionBegin(nullptr, QStringLiteral("nothing"));
    EXPECT_FALSE(handler->transactionRunning());
    EXPECT_EQ(stack()->count(), 1);
}

TEST_F(FormCreatorHandlerTest, ATransactionBegunWhileOneRunsKeepsTheFirst)
{
    const vCurve other = polyline({{0, 0}, {20, 20}});
    layer->addChild(other);
    TGraphicsBase first = curve;
    TGraphicsBase second = other;

    notifier->transactionBegin(&first, QStringLiteral("First"));
    curve->translate(QPointF(3, 0));
    // Beginning the second transaction closes the first as a step of its own, so the single end
    // below still leaves two steps. Undo then takes back the second curve's move by 7 before the
    // first one's by 3.
    notifier->transactionBegin(&second, QStringLiteral("Second"));
    other->translate(QPointF(0, 7));
    notifier->transactionEnd();

    ASSERT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->text(0), QStringLiteral("first"));
    EXPECT_EQ(stack()->text(1), QStringLiteral("second"));
    view->undo();
    EXPECT_EQ(other->transform().dy(), 0.0);
    EXPECT_EQ(curve->transform().dx(), 3.0);
    view->undo();
    EXPECT_EQ(curve->transform().dx(), 0.0);
}
