/*
 * Checks the host that finds plug-in libraries in a folder, loads them, and passes their objects,
 * form generators and panels on to the program. Most cases make a host of their own, because a
 * host loads once and refuses a second call; the case about the object registry needs the
 * process-wide one instead. File names, type codes and handlers show what was loaded and what was
 * left alone. The thread cases cover loading and creating the host away from the GUI thread. The
 * menu cases record the signals by which the host asks the main window to show or hide a panel.
 */
#include "PluginTestSupport.h"

#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "plugins/FormCreatorHandler.h"
#include "plugins/ICustomTemplatePlugin.h"
#include "plugins/IFormGeneratorPlugin.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

using namespace plugintest;

namespace {

// The arguments of one signal, in its order. The widget is a plain pointer that the recorder does
// not own.
struct DockRequest
{
    QString title;
    QWidget* widget;
    Qt::DockWidgetArea area;
    bool visible;
};

// Records the host's requests to show or hide plug-in panels.
struct DockRecorder
{
    // Receiver of the connection. The environment may outlive the recorder, and Qt drops the
    // connection when this object is destroyed, so the lambda with its captured this is not called
    // afterwards.
    QObject context;
    QList<DockRequest> requests;
    DockRecorder()
    {
        QObject::connect(vEnvironment::instance(), &vEnvironment::appendDockWidgetRequest, &context,
                         [this](const QString& title, QWidget* widget, Qt::DockWidgetArea area, bool visible) {
                             requests.append({title, widget, area, visible});
                         });
    }
};

} // namespace

TEST(vPluginsManager, LoadsTheSamplePluginsOfTheFolderItIsGiven)
{
    vPluginsManager host;
    ASSERT_TRUE(host.loadPlugins(samplePluginsDir()));

    // The order in which a folder is listed is no part of the contract, so both lists are sorted
    // before they are compared.
    QStringList tried = host.pluginFileNames();
    tried.sort();
    QStringList expected{libraryFile(QStringLiteral("quillion_sample_bare")),
                         libraryFile(QStringLiteral("quillion_sample_rosette")),
                         libraryFile(QStringLiteral("quillion_sample_template"))};
    expected.sort();
    // The debug build lies in the folder too and is neither tried nor listed.
    ASSERT_TRUE(samplePluginsDir().exists(libraryFile(QStringLiteral("quillion_sample_template_debug"))));
    EXPECT_EQ(tried, expected);
    EXPECT_EQ(host.pluginsDir().absolutePath(), samplePluginsDir().absolutePath());

    EXPECT_EQ(host.templateTypes(), QList<unsigned int>{TemplateType});
    EXPECT_EQ(host.typeToStr(TemplateType), TemplateName);
    EXPECT_EQ(host.typeToCaption(TemplateType), TemplateName);
    const TGraphicsPersistent made = host.createObject(TemplateType);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->objectType(), TemplateType);
    EXPECT_EQ(TGraphicsBase(made)->caption(), TemplateName);

    // Form generators make no objects and have no element name.
    ASSERT_NE(host.formGenerator(RosetteType), nullptr);
    EXPECT_EQ(host.formGenerator(RosetteType)->caption(), RosetteCaption);
    EXPECT_EQ(host.typeToStr(RosetteType), QStringLiteral("undefined"));
    EXPECT_TRUE(host.createObject(RosetteType).isNull());
    ASSERT_EQ(host.handlers().size(), 1);
    EXPECT_EQ(host.handlers().first()->generator(), host.formGenerator(RosetteType));
    // The debug library's own type code is unknown to the host, which shows that the library was
    // not loaded, beyond its name being absent from the list.
    EXPECT_TRUE(host.createObject(DebugTemplateType).isNull());
    EXPECT_EQ(host.typeToStr(0x1001150u), QStringLiteral("undefined"));

    // Loaded once: a second call changes nothing.
    EXPECT_FALSE(host.loadPlugins(samplePluginsDir()));
    // The answer says whether this call did the loading, not whether anything was found: a fresh
    // host returns true for an absent folder, and this one returns false for any folder.
    EXPECT_FALSE(host.loadPlugins(QDir(QStringLiteral("/nonexistent"))));
    EXPECT_EQ(host.pluginFileNames().size(), 3);
    EXPECT_EQ(host.handlers().size(), 1);
}

TEST(vPluginsManager, TheObjectRegistryAsksTheHostForCodesItDoesNotKnow)
{
    // The registry asks the process-wide host, so that one has to be loaded first. A local host as
    // in the other tests would not be consulted.
    loadedHost();
    EXPECT_EQ(TObjects::typeToStr(TemplateType), TemplateName);
    EXPECT_EQ(TObjects::typeToCaption(TemplateType), TemplateName);
    const TGraphicsPersistent made = TObjects::createObject(TemplateType);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->objectType(), TemplateType);
    EXPECT_TRUE(TObjects::createObject(RosetteType).isNull());
    EXPECT_EQ(TObjects::typeToStr(RosetteType), QStringLiteral("undefined"));
}

TEST(vPluginsManager, TriesOnlyLibrariesOfThePlatformsSuffix)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString built = samplePluginsDir().absoluteFilePath(libraryFile(QStringLiteral("quillion_sample_rosette")));
    // The same library under names that are no plug-in library, a debug
    // build's name and, since the test is case-sensitive, a name that only
    // looks like one.
    for (const QString& name : {QStringLiteral("notes.txt"), QStringLiteral("rosette.dat"),
                                QStringLiteral("librosette.so.bak"), QStringLiteral("librosette_debug.so"),
                                QStringLiteral("librosette_Debug.so")})
        ASSERT_TRUE(QFile::copy(built, dir.filePath(name))) << name.toStdString();

    vPluginsManager host;
    ASSERT_TRUE(host.loadPlugins(QDir(dir.path())));
    // Equality with a list of one name shows that the other four copies were not even tried,
    // though each holds a working library.
    EXPECT_EQ(host.pluginFileNames(), QStringList{QStringLiteral("librosette_Debug.so")});
    EXPECT_NE(host.formGenerator(RosetteType), nullptr);
    EXPECT_EQ(host.handlers().size(), 1);
}

TEST(vPluginsManager, AnAbsentFolderLoadsNothing)
{
    QTemporaryDir dir;
    vPluginsManager host;
    // The folder is never created inside the temporary one. An absent folder is a finished load
    // with nothing in it, not a failure.
    EXPECT_TRUE(host.loadPlugins(QDir(dir.filePath(QStringLiteral("plugins")))));
    EXPECT_TRUE(host.pluginFileNames().isEmpty());
    EXPECT_TRUE(host.templateTypes().isEmpty());
    EXPECT_TRUE(host.handlers().isEmpty());
}

TEST(vPluginsManager, WithoutAPluginsFolderTheProgramFolderIsNotSearched)
{
    // The test program's folder holds a plug-in library but no plug-ins folder.
    const QDir programDir(QCoreApplication::applicationDirPath());
    ASSERT_EQ(programDir.absolutePath(), QDir(QStringLiteral(QUILLION_TEST_PROGRAM_DIR)).absolutePath());
    // Without a loadable library in the program's folder this test would pass for no reason, so
    // its presence is asserted along with the absence of a plug-ins folder.
    ASSERT_TRUE(programDir.exists(libraryFile(QStringLiteral("quillion_sample_stray"))));
    ASSERT_FALSE(programDir.exists(QStringLiteral("plugins")));

    vPluginsManager host;
    // With no argument the host chooses the folder itself, and finding none it still counts as
    // loaded.
    EXPECT_TRUE(host.loadPlugins());
    EXPECT_TRUE(host.pluginFileNames().isEmpty());
    EXPECT_TRUE(host.createObject(StrayTemplateType).isNull());
    EXPECT_NE(host.pluginsDir().absolutePath(), programDir.absolutePath());
}

TEST(vPluginsManager, LoadingIsRefusedOffTheGuiThread)
{
    vPluginsManager host;
    // Starts as true, so a false can only have come from the call. The join makes the thread's
    // write visible before it is read.
    bool answer = true;
    std::thread reader([&] { answer = host.loadPlugins(samplePluginsDir()); });
    reader.join();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(host.pluginFileNames().isEmpty());
    // Refused is not loaded: the GUI thread still can.
    EXPECT_TRUE(host.loadPlugins(samplePluginsDir()));
    EXPECT_FALSE(host.templateTypes().isEmpty());
}

TEST(vPluginsManager, TheInstanceFirstAskedForOnAReaderThreadBelongsToTheGuiThread)
{
    // The loaded instance is set aside so that instance() has to create one on the reader thread.
    // It is put back at the end for the tests that use the shared host.
    vPluginsManager* const kept = vPluginsManager::_instance;
    vPluginsManager::_instance = nullptr;
    vPluginsManager* made = nullptr;
    QThread* madeOn = nullptr;
    std::thread reader([&] {
        made = vPluginsManager::instance();
        madeOn = QThread::currentThread();
    });
    reader.join();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(madeOn, QCoreApplication::instance()->thread());
    // A QObject belongs to the thread that creates it, here a reader thread about to end. The host
    // must therefore have been moved to the GUI thread.
    EXPECT_EQ(made->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(vPluginsManager::instance(), made);
    delete made;
    vPluginsManager::_instance = kept;
}

TEST(vPluginsManager, WithNoPluginTheActionsMenuKeepsItsOwnActions)
{
    QTemporaryDir empty;
    vPluginsManager host;
    ASSERT_TRUE(host.loadPlugins(QDir(empty.path())));

    QMenu menu;
    QAction* own = menu.addAction(QStringLiteral("Own action"));
    QAction* separator = menu.addSeparator();
    host.fillMenuPlugins(&menu);

    // The separator counts as an action, so 2 means that the host added nothing. The separator is
    // hidden, as nothing follows it.
    EXPECT_EQ(menu.actions().size(), 2);
    EXPECT_TRUE(own->isVisible());
    EXPECT_TRUE(own->isEnabled());
    EXPECT_TRUE(menu.menuAction()->isVisible());
    EXPECT_FALSE(separator->isVisible());
    // The menu is really opened, so that the entry can be seen to take up room in the layout.
    menu.popup(QPoint(10, 10));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_FALSE(menu.actionGeometry(own).isEmpty());
    menu.hide();
}

TEST(vPluginsManager, MenuEntriesShowAndHideThePluginPanels)
{
    vPluginsManager host;
    ASSERT_TRUE(host.loadPlugins(samplePluginsDir()));
    DockRecorder docks;
    QMenu menu;
    QAction* own = menu.addAction(QStringLiteral("Own action"));
    menu.addSeparator();
    host.fillMenuPlugins(&menu);

    // Form generators first, then template plug-ins.
    const QList<QAction*> actions = menu.actions();
    // The menu's own action, its separator, and one entry each for the rosette and the template
    // plug-in. The bare sample adds no entry.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions.at(2)->text(), RosetteCaption);
    EXPECT_EQ(actions.at(3)->text(), TemplateName);
    EXPECT_EQ(host.actionAt(RosetteType), actions.at(2));
    EXPECT_EQ(host.actionAt(TemplateType), actions.at(3));
    // A code that no loaded plug-in has gives a null pointer, not some neighbouring entry.
    EXPECT_EQ(host.actionAt(0x1001113u), nullptr);
    EXPECT_EQ(actions.at(2)->data().toUInt(), RosetteType);
    for (QAction* entry : {actions.at(2), actions.at(3)}) {
        EXPECT_TRUE(entry->isCheckable());
        EXPECT_FALSE(entry->isChecked());
    }
    // Each panel was asked for once, hidden, at the plug-in's area.
    ASSERT_EQ(docks.requests.size(), 2);
    EXPECT_EQ(docks.requests.at(0).title, RosetteCaption);
    EXPECT_EQ(docks.requests.at(0).area, Qt::LeftDockWidgetArea);
    EXPECT_FALSE(docks.requests.at(0).visible);
    EXPECT_EQ(docks.requests.at(1).title, TemplateName);
    EXPECT_EQ(docks.requests.at(1).area, Qt::RightDockWidgetArea);
    ASSERT_NE(docks.requests.at(1).widget, nullptr);
    EXPECT_FALSE(docks.requests.at(1).widget->isEnabled());

    docks.requests.clear();
    // trigger() toggles a checkable action, so the first call asks for the panel to be shown and
    // the second for it to be hidden.
    actions.at(2)->trigger();
    ASSERT_EQ(docks.requests.size(), 1);
    EXPECT_EQ(docks.requests.at(0).title, RosetteCaption);
    EXPECT_TRUE(docks.requests.at(0).visible);
    actions.at(2)->trigger();
    ASSERT_EQ(docks.requests.size(), 2);
    EXPECT_FALSE(docks.requests.at(1).visible);

    // The menu's own actions are none of the host's business.
    docks.requests.clear();
    own->trigger();
    EXPECT_TRUE(docks.requests.isEmpty());
}
