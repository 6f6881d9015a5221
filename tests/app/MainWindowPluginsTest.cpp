// Plug-ins found at start-up are offered in the Actions menu, and a form
// generator's panel adds its form to the open project as one undo step.

#include "MainWindowTestSupport.h"

#include "model/TGraphicsGroup.h"
#include "plugins/IFormGeneratorPlugin.h"
#include "plugins/IPluginNotifier.h"
#include "plugins/vPluginsManager.h"
#include "view/vGLWidget.h"

#include <QLineEdit>
#include <QUndoStack>

using namespace windowtest;

namespace {

const unsigned int RosetteType = 0x80000002u;
const unsigned int FreeMeshType = 0x1004101u;

// The process has one plug-in host, which loads once: every window of this
// program finds the test plug-ins there, whichever test starts first.
class TestPlugins : public ::testing::Environment
{
public:
    void SetUp() override { vPluginsManager::instance()->loadPlugins(QDir(QStringLiteral(QUILLION_SAMPLE_PLUGINS_DIR))); }
};
const auto* const testPlugins = ::testing::AddGlobalTestEnvironment(new TestPlugins);

int meshCount(const TGraphicsBase& object)
{
    if (object.isNull())
        return 0;
    int count = object->objectType() == FreeMeshType ? 1 : 0;
    for (int i = 0; i < object->getChildsCount(); ++i)
        count += meshCount(object->childAt(i));
    return count;
}

} // namespace

TEST_F(MainWindowTest, PlugInsAreOfferedInTheActionsMenuAndAFormGeneratorAddsItsFormAsOneStep)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    vEnvironment::setCurrentGLWidget(window->view());

    const QList<QAction*> entries = menu("menuActions")->actions();
    int separator = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i)->isSeparator())
            separator = i;
    ASSERT_GE(separator, 0);
    QStringList offered;
    for (int i = separator + 1; i < entries.size(); ++i)
        offered << entries.at(i)->text();
    EXPECT_TRUE(offered.contains(QStringLiteral("Sample rosette"))) << offered.join(',').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("SamplePaths..."))) << offered.join(',').toStdString();

    // Choosing the generator shows its panel in a dock of the window.
    QAction* rosette = vPluginsManager::instance()->actionAt(RosetteType);
    ASSERT_TRUE(rosette);
    menu("menuActions")->setEnabled(true);
    rosette->trigger();
    IFormGeneratorPlugin* generator = vPluginsManager::instance()->formGenerator(RosetteType);
    ASSERT_TRUE(generator);
    auto* editor = qobject_cast<QLineEdit*>(generator->widget());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->window(), window.get());

    QUndoStack* undo = window->view()->undoStack();
    const int steps = undo->count();
    const int meshes = meshCount(window->view()->model());
    window->view()->unselectAll(true);
    editor->setText(QStringLiteral("petals=5"));
    generator->notifier()->parameterChanged();
    EXPECT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("create rosette"));
    EXPECT_EQ(meshCount(window->view()->model()), meshes + 1);

    // A second request for the same panel uses the same dock.
    const int docks = window->findChildren<QDockWidget*>().size();
    rosette->trigger();
    rosette->trigger();
    EXPECT_EQ(window->findChildren<QDockWidget*>().size(), docks);
}

// The plug-in panels are there from start-up, hidden, each in a dock of the
// window; the Actions entry shows its panel, and closing the panel by its
// title bar takes the entry's check away.
TEST_F(MainWindowTest, PlugInPanelsExistFromStartUpAndTheirEntriesFollowThem)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    IFormGeneratorPlugin* generator = vPluginsManager::instance()->formGenerator(RosetteType);
    ASSERT_TRUE(generator);
    QWidget* panel = generator->widget();
    ASSERT_TRUE(panel);
    QDockWidget* holder = nullptr;
    for (QWidget* up = panel->parentWidget(); up && !holder; up = up->parentWidget())
        holder = qobject_cast<QDockWidget*>(up);
    ASSERT_TRUE(holder) << "no dock made for the panel at start-up";
    EXPECT_EQ(holder->parentWidget(), window.get());
    EXPECT_FALSE(holder->isVisible());
    QAction* entry = vPluginsManager::instance()->actionAt(RosetteType);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->isChecked());

    // The entry chosen in the open Actions menu shows the panel.
    QMenu* actions = menu("menuActions");
    actions->setEnabled(true);
    actions->popup(window->mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(actions));
    QTest::mouseClick(actions, Qt::LeftButton, Qt::NoModifier, actions->actionGeometry(entry).center());
    ASSERT_TRUE(waitFor([&] { return holder->isVisible(); }, 10000));
    EXPECT_TRUE(entry->isChecked());
    EXPECT_TRUE(panel->isVisible());

    // Closed by the close button of its title bar: the entry follows.
    auto* close = holder->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(holder->isVisible());
    EXPECT_FALSE(entry->isChecked());

    // Chosen again, it comes back in the same dock.
    const int docks = window->findChildren<QDockWidget*>().size();
    actions->popup(window->mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(actions));
    QTest::mouseClick(actions, Qt::LeftButton, Qt::NoModifier, actions->actionGeometry(entry).center());
    ASSERT_TRUE(waitFor([&] { return holder->isVisible(); }, 10000));
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(window->findChildren<QDockWidget*>().size(), docks);
}
