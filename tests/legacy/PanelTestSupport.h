#pragma once

// Panels and editors over a project of several forms: the scene is built,
// saved and read back through the project controller, so the objects the
// tests touch are those a user meets after opening the file.

#include "EditorTestSupport.h"

#include "geometry/vCurve.h"
#include "rendering/TStrokesGroup.h"

#include <QSignalSpy>

namespace editortest {

// One form of the scene: its templates' kind and set-up, its own settings,
// and the open curves to keep as its wrinkles.
struct FormRecipe
{
    int templates = 1;
    unsigned int kind = 0x1001101u;
    TemplateSetup setup;
    std::function<void(FreeMeshData*)> form;
    QList<QLineF> wrinkles;
};

class PanelFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        vEnvironment::setCurrentGLWidget(view.get());
        renders = std::make_unique<QSignalSpy>(vEnvironment::instance(), &vEnvironment::startRender);
        workspaceUpdates = std::make_unique<QSignalSpy>(vEnvironment::instance(), &vEnvironment::updateWorkspace);
    }

    void TearDown() override
    {
        renders.reset();
        workspaceUpdates.reset();
        EditorFixture::TearDown();
    }

    // Saves the scene and opens it again; `forms` and `templates` are then
    // the objects of the view's model, in the order given.
    void loadForms(const QList<FormRecipe>& recipes, const QString& name = QStringLiteral("scene.strx"))
    {
        vDocument document(QSizeF(40, 30), 72);
        TLrSection model(QStringLiteral("model"));
        for (const FormRecipe& recipe : recipes) {
            TFreeMesh form(QRectF(0, 0, 100, 80));
            form->setOwnSourcePict(sourcePicture(false));
            for (int i = 0; i < recipe.templates; ++i) {
                TStrokesTemplate t(TObjects::createObject(recipe.kind));
                if (recipe.setup)
                    recipe.setup(t.data());
                form->addTemplate(t);
            }
            for (const QLineF& line : recipe.wrinkles) {
                vCurve curve(line);
                form->wrinkleList().append(curve);
            }
            if (recipe.form)
                recipe.form(form.data());
            model->addChild(form);
        }
        document.setModel(model);
        view->installDocument(document);
        const QString file = path(name);
        ASSERT_TRUE(controller->saveProject(file));
        const projecttest::ReadOutcome outcome = read(file);
        ASSERT_TRUE(outcome.finished) << outcome.error;
        templates.clear();
        forms.clear();
        collect(TGraphicsGroup(view->model()));
        for (const TGraphicsBase& child : TGraphicsGroup(view->model())->children()) {
            if (TObjects::isFreeMesh(child->objectType()))
                forms.append(TFreeMesh(child));
        }
        ASSERT_EQ(forms.size(), recipes.size());
        view->setHasChanges(false);
    }

    void select(const QList<TGraphicsBase>& objects) { view->setSelection(objects, true); }

    int rendersSeen() const { return renders->count(); }

    QList<TFreeMesh> forms;
    std::unique_ptr<QSignalSpy> renders;
    std::unique_ptr<QSignalSpy> workspaceUpdates;
};

} // namespace editortest
