// Refilling the providers: from what is clicked on the canvas, from the
// default strokes when nothing is selected, from a selection the Layers
// panel makes, and around document installs and kind changes.

#include "PanelTestSupport.h"

#include <QSignalSpy>

#include <memory>
#include <set>

using namespace paneltest;

namespace {

// The null handle as target stands for the page, so the result is a page point, as the canvas
// clicks use, and not one in the coordinates of the mesh.
QPointF centre(const TFreeMesh& mesh)
{
    return mesh->transformTo(TGraphicsBase()).mapRect(mesh->boundingRect()).center();
}

// One spy per provider on its refill signal.
struct RefillCounter
{
    // Counting starts here, so build the counter after the selection that prepares a test; refills
    // before that are not seen.
    explicit RefillCounter(vDataServer* bridge)
    {
        for (int i = 0; i < 8; ++i)
            spies.emplace_back(new QSignalSpy(bridge->getDataProvider(i), &vDataProvider::dataChanged));
    }
    // The counts stand in provider order and add up over the whole life of the counter; nothing
    // resets them between steps.
    QList<int> counts() const
    {
        QList<int> out;
        for (const auto& spy : spies)
            out << spy->count();
        return out;
    }
    // QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

// What the scene heard last from controlsBuilded: 1 true, 0 false, -1 nothing.
int lastBuilt(QObject* scene)
{
    // The newest flag is the last in the list. Tests empty the list before a step, so -1 means
    // that nothing was announced since then.
    const QVariantList flags = plain(scene->property("built")).toList();
    return flags.isEmpty() ? -1 : int(flags.last().toBool());
}

} // namespace

TEST_F(PanelScene, ClickedTemplatesGroupByTheirSettingsAndAnEmptyClickShowsTheDefaults)
{
    REQUIRE_CANVAS_VIEW(canvas);
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    canvas.click(centre(meshes[0]));
    // Shift adds to the selection instead of replacing it, so three clicks leave three selected
    // meshes.
    canvas.click(centre(meshes[1]), Qt::ShiftModifier);
    canvas.click(centre(meshes[2]), Qt::ShiftModifier);
    ASSERT_EQ(view.selection(false)->getChildsCount(), 3);

    // As many thickness keys as distinct bases among the three templates.
    const std::set<double> distinct(std::begin(Bases), std::end(Bases));
    // The local variable hides the fixture's method of the same name from its own initialiser on,
    // hence the explicit this.
    const QVariantList keys = this->keys(ThicknessPage);
    ASSERT_EQ(keys.size(), int(distinct.size()));
    // The provider maps one key to several templates. Templates 0 and 1 share a key and template 2
    // has its own, so three templates give two keys. The order of values under one key is not part
    // of the test, so both lists are sorted by object address before they are compared.
    QList<TGraphicsBase> shared = provider(ThicknessPage)->objects().values(keyOf(ThicknessPage, templates[0]).toLongLong());
    std::sort(shared.begin(), shared.end(), [](const TGraphicsBase& a, const TGraphicsBase& b) { return a.data() < b.data(); });
    QList<TGraphicsBase> firstTwo{templates[0], templates[1]};
    std::sort(firstTwo.begin(), firstTwo.end(), [](const TGraphicsBase& a, const TGraphicsBase& b) { return a.data() < b.data(); });
    EXPECT_EQ(shared, firstTwo);
    EXPECT_DOUBLE_EQ(read(ThicknessPage, "d", keyOf(ThicknessPage, templates[2]), BaseThickness).toDouble(), Bases[2]);
    EXPECT_EQ(lastBuilt(scene.get()), 1);

    // A click on the empty page: the default strokes fill every page.
    scene->setProperty("built", QVariantList());
    // This point has to lie outside every mesh, as the next check confirms; otherwise the click
    // would select something instead of clearing the selection.
    canvas.click(QPointF(190, 110));
    ASSERT_EQ(view.selection(false)->getChildsCount(), 0);
    const TGraphicsBase defaults = defaultTemplate();
    for (unsigned int page : {Continuity, ThicknessPage, StylePage, ColorPage, DashesPage, BasreliefPage,
                              PropertiesPage, MaskPage}) {
        SCOPED_TRACE(page);
        // Each page holds exactly one object, and it is the same default template on all of them.
        EXPECT_EQ(provider(page)->objects().values(), QList<TGraphicsBase>{defaults});
    }
    EXPECT_EQ(lastBuilt(scene.get()), 1);
}

// A selection without templates differs from an empty one: it does not fall back to the default
// strokes but leaves all providers without controls.
TEST_F(PanelScene, ASelectionOfNoTemplateBuildsNoControls)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    const TLrSection empty;
    root->addChild(empty);
    view.updateModel();
    scene->setProperty("built", QVariantList());
    select({empty});
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bridge->getDataProvider(i)->getControlsCount(), 0) << i;
    // The list was emptied above, so 0 means that false was really announced, where silence would
    // give -1.
    EXPECT_EQ(lastBuilt(scene.get()), 0);
}

TEST_F(PanelScene, ASelectionFromThePanelRefillsEachProviderOnce)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    // The rows are dereferenced further down, so the test stops here if the bridge has none for
    // this mesh.
    ASSERT_NE(bridge->modelItemByObjectId(int(meshes[1]->objectId())), nullptr);
    select({meshes[0], meshes[2]});
    // Created after the first selection, so that its refills do not count.
    RefillCounter refills(bridge);
    QSignalSpy announced(bridge, &vDataServer::selectionChanged);
    call("selectFromPanel", {int(meshes[1]->objectId())});
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{meshes[1]});
    // Exactly one refill each: a panel call that refilled by itself and again on hearing the
    // announcement would give 2.
    EXPECT_EQ(refills.counts(), QList<int>({1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(provider(ThicknessPage)->objects().values(), QList<TGraphicsBase>{templates[1]});
    EXPECT_TRUE(bridge->modelItemByObjectId(int(meshes[1]->objectId()))->isSelected());
    EXPECT_FALSE(bridge->modelItemByObjectId(int(meshes[0]->objectId()))->isSelected());

    // A selection made on the canvas refills too, once per announcement.
    select({meshes[2]});
    // The counter is cumulative, so 2 means one more refill since the check above.
    EXPECT_EQ(refills.counts(), QList<int>({2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_TRUE(bridge->modelItemByObjectId(int(meshes[2]->objectId()))->isSelected());
}

TEST_F(PanelScene, InstallingADocumentClearsTheSelectionSilentlyAndShowsTheDefaults)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    select({meshes[0]});
    ASSERT_EQ(provider(ThicknessPage)->objects().values(), QList<TGraphicsBase>{templates[0]});
    // The spies are connected after the selection was made, so any signal they count comes from
    // installing the document.
    QSignalSpy groupAnnounced(vEnvironment::instance(), &vEnvironment::selectionGroupChanged);
    QSignalSpy announced(vEnvironment::instance(), &vEnvironment::selectionChanged);
    QSignalSpy installed(bridge, &vDataServer::modelInstalled);
    scene->setProperty("built", QVariantList());

    vDocument next(QSizeF(100, 80), 72);
    TFreeMesh mesh(QRectF(10, 10, 30, 30));
    mesh->addTemplate(TLinearStrokesTemplate());
    next.model()->addChild(mesh);
    view.installDocument(next);

    EXPECT_EQ(view.selection(false)->getChildsCount(), 0);
    EXPECT_EQ(groupAnnounced.count(), 0);
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(installed.count(), 1);
    // Neither selection signal was sent, so the move to the default strokes cannot depend on them.
    EXPECT_EQ(provider(ThicknessPage)->objects().values(), QList<TGraphicsBase>{defaultTemplate()});
    EXPECT_EQ(lastBuilt(scene.get()), 1);
    // The rows are the new document's: its one form.
    ASSERT_EQ(bridge->modelItemsCount(), 2);
    EXPECT_EQ(bridge->modelItemAt(0)->object(), TGraphicsBase(mesh));

    // A document another view installs is none of the panels' business:
    // this view's selection and rows stay.
    select({mesh});
    ASSERT_EQ(view.selection(false)->getChildsCount(), 1);
    {
        // The other view is also destroyed at the end of this scope, so the checks after it cover
        // its closing as well as its install.
        vGLWidget other;
        other.installDocument(vDocument(QSizeF(50, 50), 72));
    }
    EXPECT_EQ(view.selection(false)->getChildsCount(), 1);
    EXPECT_EQ(installed.count(), 1);
    ASSERT_EQ(bridge->modelItemsCount(), 2);
    EXPECT_EQ(bridge->modelItemAt(0)->object(), TGraphicsBase(mesh));
}

TEST_F(PanelScene, AChangedKindOfASelectedTemplateStaysSelected)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    view.setSelected(templates[1], true, true);
    ASSERT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{templates[1]});
    // The key has to be taken while the old template is still shown, since the write below
    // replaces that template.
    const QVariant key = keyOf(PropertiesPage, templates[1]);
    ASSERT_TRUE(key.isValid());
    write(PropertiesPage, "v", key, TemplateType, CirclesKind);

    // Changing the kind creates a new object, which takes the place of the old one as the first
    // child of the mesh.
    const TGraphicsBase made = meshes[1]->childAt(0);
    ASSERT_EQ(made->objectType(), CirclesKind);
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{made});
    EXPECT_TRUE(made->isSelected());
    // Every page now shows the new template, none the old one.
    for (int i = 0; i < 8; ++i) {
        const QList<TGraphicsBase> shown = bridge->getDataProvider(i)->objects().values();
        // The fixture's handle still keeps the old template alive, so the new one cannot have the
        // same address and be mistaken for it.
        EXPECT_FALSE(shown.contains(templates[1])) << i;
    }
    EXPECT_EQ(provider(ThicknessPage)->objects().values(), QList<TGraphicsBase>{made});
    ASSERT_NE(bridge->modelItemByObjectId(int(made->objectId())), nullptr);
    EXPECT_EQ(bridge->modelItemByObjectId(int(made->objectId()))->object(), made);
}
