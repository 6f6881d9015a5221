/*
 * Drives the project controller through environment signals and direct calls, and checks when it
 * renders, which groups a render takes, how selection spreads, and how actions and stored settings
 * are used. A startRender request waits out a 100 ms delay on a clock the tests advance by hand,
 * while doStartRendering renders at once. Either way the render shows as an applyChanges signal,
 * which the fixture counts. Tests that need a model build the same small scene and install its
 * document in the view first, then change objects through the handles they kept.
 */
#include "ProjectTestSupport.h"

#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "view/ViewClock.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QLoggingCategory>
#include <QAction>
#include <QMenu>
#include <QSettings>

using namespace projecttest;

namespace {

// The handles refer to the same objects as the document, so selecting or flagging one here is seen
// by the controller, and what the controller changes can be read back here.
struct Scene
{
    vDocument document;
    QList<TStrokesGroup> groups;
    QList<TStrokesTemplate> templates; // two for each group
};

// Three strokes groups of two templates each, the last inside a sub-section.
Scene threeGroups()
{
    // Templates are appended group by group, so group g owns indices 2g and 2g + 1: template 3
    // belongs to group 1, and template 4 to group 2. The selection cases below rely on this
    // numbering.
    Scene scene{vDocument(QSizeF(100, 100), 72), {}, {}};
    CurrentDocumentScope scope(scene.document);
    TLrSection model(scene.document.model());
    TLrSection sub(QStringLiteral("sub"));
    for (int i = 0; i < 3; ++i) {
        TStrokesGroup group;
        for (int t = 0; t < 2; ++t) {
            TLinearStrokesTemplate strokesTemplate;
            group.data()->addTemplate(strokesTemplate);
            // Adding a child and setting its owner are separate calls, made in pairs at each level
            // of the tree.
            strokesTemplate->setOwner(group);
            scene.templates.append(strokesTemplate);
        }
        // Groups 0 and 1 hang directly on the model and group 2 on the sub-section, so a walk that
        // stays on the top level finds only two of the three.
        const TGraphicsBase owner = i < 2 ? TGraphicsBase(model) : TGraphicsBase(sub);
        owner->addChild(group);
        group->setOwner(owner);
        scene.groups.append(group);
    }
    model->addChild(sub);
    sub->setOwner(model);
    return scene;
}

// Sets the five flags together, so a template here needs either everything or nothing.
void setNeedsRender(const TStrokesTemplate& t, bool needs)
{
    t->needSources = needs;
    t->needBasrelief = needs;
    t->needContinuity = needs;
    t->needThickness = needs;
    t->needColors = needs;
}

} // namespace

class ProjectController : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // From here on time passes only through ViewClock::advance, which makes the delay tests
        // exact and free of real waiting.
        ViewClock::setManual(true);
        // The controller is the context object, so the connection ends with it. Tests that connect
        // to applyChanges themselves are called after this counter.
        QObject::connect(vEnvironment::instance(), &vEnvironment::applyChanges, controller, [this] { ++renders; });
    }
    void TearDown() override
    {
        ViewClock::setManual(false);
        ControllerFixture::TearDown();
    }

    int renders = 0;
};

TEST_F(ProjectController, RequestsWithinTheDelayEndInOneRender)
{
    view->installDocument(threeGroups().document);
    struct Case {
        QVector<int> gaps; // ms between the requests
        int rendersAfter;  // renders once everything is quiet
    };
    const Case cases[] = {
        {{0, 20, 20, 20, 20}, 1}, // five requests within 100 ms
        {{0, 99, 99, 99, 99}, 1}, // each inside the delay of the last
        {{0, 100, 100}, 3},       // each after the delay ran out
        {{0}, 1},
    };
    for (const Case& c : cases) {
        renders = 0;
        // The gap passes before its request. With {0, 100, 100} the requests come at 0, 100 and
        // 200 ms; the first two have rendered by the time the third is made, and the last renders
        // at 300. With gaps of 99 each request restarts the delay, so only the one at 396 ms
        // renders, at 496.
        for (int gap : c.gaps) {
            ViewClock::advance(gap);
            emit vEnvironment::instance()->startRender();
        }
        const int beforeDelay = renders;
        ViewClock::advance(99);
        EXPECT_EQ(renders, beforeDelay);
        ViewClock::advance(1);
        // A long quiet stretch shows that no further render was still waiting.
        ViewClock::advance(1000);
        EXPECT_EQ(renders, c.rendersAfter);
    }
}

TEST_F(ProjectController, WithAutoRenderOffRequestsDoNothing)
{
    view->installDocument(threeGroups().document);
    emit vEnvironment::instance()->setAutoRender(false);
    controller->startRender();
    ViewClock::advance(1000);
    EXPECT_EQ(renders, 0);
    // The request made while the switch was off was dropped, not kept for later, so only a new
    // request leads to a render.
    emit vEnvironment::instance()->setAutoRender(true);
    ViewClock::advance(1000);
    EXPECT_EQ(renders, 0) << "switching it on starts nothing";
    controller->startRender();
    ViewClock::advance(100);
    EXPECT_EQ(renders, 1);
}

TEST_F(ProjectController, ARenderTakesTheGroupsOfTheSelectionOrOfTheModel)
{
    Scene scene = threeGroups();
    view->installDocument(scene.document);
    QStringList log;
    // The count of groups taken is a debug line, off unless asked for.
    QLoggingCategory::setFilterRules(QStringLiteral("quillion.debug=true"));
    // Installing null returns the handler in place until now, which is put back at the end of the
    // test.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    // A message handler is a plain function pointer, so the lambda cannot capture the log and
    // reaches it through this static. It is assigned separately because a static is initialised
    // only once, even if the test runs again in the same process.
    static QStringList* sink = nullptr;
    sink = &log;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (sink && text.startsWith(QLatin1String("sf.strokes_list.count())")))
            sink->append(text);
    });

    struct Case {
        const char* name;
        QVector<int> selectedTemplates; // indices into scene.templates
        QVector<int> selectedGroups;
        QVector<bool> needs; // per template
        const char* logged;  // null: nothing rendered
    };
    const QVector<bool> all(6, true);
    // A selected group is rendered even when none of its templates needs it. For selected
    // templates the flags count: with 0 and 1 selected, template 0 is met first, so group 0 is
    // skipped when 0 needs nothing, although 1 does. Templates 1 and 4 lie in groups 0 and 2,
    // giving 2. Template 2 lies in the selected group 1, which is counted once.
    const Case cases[] = {
        {"nothing selected: every group", {}, {}, all, "sf.strokes_list.count()) 3"},
        {"a selected group", {}, {1}, QVector<bool>(6, false), "sf.strokes_list.count()) 1"},
        // The first template met decides for its group.
        {"first met needs nothing", {0, 1}, {}, {false, true, true, true, true, true}, nullptr},
        {"first met needs a render", {0, 1}, {}, {true, false, true, true, true, true}, "sf.strokes_list.count()) 1"},
        {"templates of two groups", {1, 4}, {}, all, "sf.strokes_list.count()) 2"},
        {"a group and its own template", {2}, {1}, all, "sf.strokes_list.count()) 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        view->unselectAll(false);
        // All six templates are set anew, so no flag carries over from the case before.
        for (int i = 0; i < 6; ++i)
            setNeedsRender(scene.templates.at(i), c.needs.at(i));
        for (int g : c.selectedGroups)
            scene.groups.at(g).setSelected(true);
        for (int t : c.selectedTemplates)
            scene.templates.at(t).setSelected(true);
        controller->doStartRendering();
        if (c.logged) {
            EXPECT_EQ(log, QStringList() << QString::fromLatin1(c.logged));
        } else {
            EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('|')).toStdString();
        }
        for (const TStrokesTemplate& t : scene.templates)
            t.setSelected(false);
        for (const TStrokesGroup& g : scene.groups)
            g.setSelected(false);
    }
    // Cleared before the log goes out of scope, so the handler can no longer write to it.
    sink = nullptr;
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
}

TEST_F(ProjectController, ARequestDuringARenderWaitsForItsEnd)
{
    view->installDocument(threeGroups().document);
    int depth = 0;
    int deepest = 0;
    int nested = 0;
    // If a request rendered at once, this slot would be entered again before it returned and depth
    // would reach 2. Only the first render makes requests; otherwise each render would cause
    // another. The two requests merge into one later render, which has already run when the outer
    // call returns.
    QObject::connect(vEnvironment::instance(), &vEnvironment::applyChanges, controller, [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        // A render lets events in; requests arriving then must not nest.
        if (nested++ == 0) {
            controller->doStartRendering();
            controller->doStartRendering(true);
        }
        --depth;
    });
    controller->doStartRendering();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(renders, 2) << "the requests made during the render ran once, after it";
}

TEST_F(ProjectController, SelectAllAndUnselectAllWalkTheWholeModel)
{
    Scene scene = threeGroups();
    view->installDocument(scene.document);
    // Group 1 is already in the view's selection, so the count of 3 below shows that selectAll
    // does not add it twice.
    scene.groups.at(1).setSelected(true);
    view->fetchSelection();
    int notified = 0;
    QObject::connect(vEnvironment::instance(), &vEnvironment::selectionChanged, controller, [&] { ++notified; });

    controller->selectAll();
    for (const TStrokesGroup& g : scene.groups)
        EXPECT_TRUE(g->isSelected());
    for (const TStrokesTemplate& t : scene.templates)
        EXPECT_FALSE(t->isSelected()) << "the groups are not entered";
    EXPECT_EQ(view->selection(false)->getChildsCount(), 3);
    EXPECT_EQ(notified, 1);
    controller->selectAll();
    EXPECT_EQ(view->selection(false)->getChildsCount(), 3);
    EXPECT_EQ(notified, 2) << "notified even when nothing new was selected";

    // Set on the template alone, without fetching the selection. It is still cleared, so
    // unselecting goes by the objects in the model: three groups and this template make the 4
    // signals.
    scene.templates.at(3).setSelected(true);
    QList<uint> cleared;
    QObject::connect(vEnvironment::instance(), &vEnvironment::objectSelectionChanged, controller,
                     [&](uint id) { cleared.append(id); });
    // The argument decides only whether selectionChanged is sent; the objects are cleared in
    // either case.
    vProjectHandler::unselectAll(false);
    for (const TStrokesGroup& g : scene.groups)
        EXPECT_FALSE(g->isSelected());
    EXPECT_FALSE(scene.templates.at(3)->isSelected());
    EXPECT_EQ(cleared.size(), 4);
    EXPECT_TRUE(cleared.contains(scene.templates.at(3)->objectId()));
    EXPECT_EQ(notified, 2);
    vProjectHandler::unselectAll(true);
    EXPECT_EQ(notified, 3);
}

TEST_F(ProjectController, ThePreviewUnselectsEveryTemplate)
{
    Scene scene = threeGroups();
    view->installDocument(scene.document);
    for (const TStrokesTemplate& t : scene.templates) {
        t.setSelected(true);
        t->setExpanded(true);
    }
    scene.groups.at(0).setSelected(true);
    emit vEnvironment::instance()->unselectAllPreview();
    for (const TStrokesTemplate& t : scene.templates) {
        EXPECT_FALSE(t->isSelected());
        EXPECT_FALSE(t->isExpanded());
    }
    EXPECT_TRUE(scene.groups.at(0)->isSelected());
}

TEST_F(ProjectController, FetchActionsFlattensTheMenusItShows)
{
    QAction open(QStringLiteral("Open"));
    QAction hidden(QStringLiteral("Hidden"));
    hidden.setVisible(false);
    QAction empty{QString()};
    QAction separator;
    separator.setSeparator(true);
    // The text makes sure that it is left out for being a separator and not for having an empty
    // name.
    separator.setText(QStringLiteral("sep"));
    QMenu recent(QStringLiteral("Recent Files"));
    QAction recentEntry(QStringLiteral("project.strx"));
    recent.addAction(&recentEntry);
    // A plain action in other letter case: the recent files entry is dropped by its text, whether
    // or not it opens a menu.
    QAction recentLeaf(QStringLiteral("RECENT FILES"));
    QMenu tools(QStringLiteral("Tools"));
    QAction brush(QStringLiteral("Brush"));
    QMenu nested(QStringLiteral("Nested"));
    QAction deep(QStringLiteral("Deep"));
    nested.addAction(&deep);
    tools.addAction(&brush);
    tools.addMenu(&nested);
    QMenu invisible(QStringLiteral("Invisible"));
    invisible.menuAction()->setVisible(false);
    invisible.addAction(QStringLiteral("inside"));
    QAction save(QStringLiteral("Save"));

    const QList<QAction*> bar{&open,          &hidden, &empty, &separator, recent.menuAction(), &recentLeaf,
                              tools.menuAction(), invisible.menuAction(), &save};
    QList<QAction*> out;
    vProjectHandler::fetchActions(bar, out);
    QStringList texts;
    for (QAction* a : out)
        texts << a->text();
    // Plain actions come before menus, so Save precedes Tools although it stands after it in the
    // bar. A menu is followed by its own entries, and a skipped menu takes its entries with it.
    EXPECT_EQ(texts, QStringList({"Open", "Save", "Tools", "Brush", "Nested", "Deep"}));

    // Shortcuts go to the store under the action texts and come back.
    brush.setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    vProjectHandler::storeActions(bar);
    // Emptied so that the shortcut found afterwards can only have come from the store.
    brush.setShortcut(QKeySequence());
    vProjectHandler::initActions(bar);
    EXPECT_EQ(brush.shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
    EXPECT_EQ(brush.toolTip(), QStringLiteral("Brush (Ctrl+B)"));
    EXPECT_EQ(QSettings(QStringLiteral("actions"), QStringLiteral("default_actions"))
                  .value(QStringLiteral("Brush"))
                  .toString(),
              QStringLiteral("Ctrl+B"));
}

TEST_F(ProjectController, BreakRenderWithoutFocusOnTheViewDoesNothing)
{
    int finished = 0;
    QObject::connect(vEnvironment::instance(), &vEnvironment::transactionFinished, controller, [&] { ++finished; });
    emit vEnvironment::instance()->breakRender();
    EXPECT_EQ(finished, 0);
}

TEST_F(ProjectController, TheCompositionRenderFollowsTheStoredAutoRenderSwitch)
{
    int started = 0;
    QObject::connect(controller, &vProjectHandler::strokesProcessorStartRendering, controller,
                     [&](bool) { ++started; });
    emit vEnvironment::instance()->updateCompositions();
    EXPECT_EQ(started, 0) << "a missing key counts as off";
    // The setting is read at each signal, so a value written between two signals takes effect
    // without telling the controller.
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
        .setValue(QStringLiteral("001"), QStringLiteral("1"));
    emit vEnvironment::instance()->updateCompositions();
    EXPECT_EQ(started, 1);
}

TEST_F(ProjectController, TheStrongSourceShowsTheModelAndTheSource)
{
    view->installDocument(threeGroups().document);
    // Both start out hidden, so the checks below can pass only if the call shows them.
    view->model()->setVisible(false);
    vEnvironment::setSourceVisible(false);
    controller->showStrongSource();
    EXPECT_TRUE(view->model()->isVisible());
    EXPECT_TRUE(vEnvironment::_source_visible);
}
