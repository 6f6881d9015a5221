// Closing the window: unsaved work is offered for saving, a cancel keeps
// everything as it was, and an accepted close keeps the layout and the dock
// switches that the next start shows.

#include "MainWindowTestSupport.h"

#include "view/vGLWidget.h"

#include <QUndoStack>

using namespace windowtest;

namespace {

QMap<QString, QVariant> storeContents()
{
    QSettings store = projectStore();
    QMap<QString, QVariant> contents;
    for (const QString& key : store.allKeys())
        contents.insert(key, store.value(key));
    return contents;
}

} // namespace

TEST_F(MainWindowTest, ClosingWithAnUnsavedEditAsksAndACancelKeepsTheWindowAndWritesNothing)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    vProjectHandler::_instance->selectAll();
    vProjectHandler::_instance->deleteSelected();
    ASSERT_TRUE(window->view()->hasChanges());
    dock("preview")->show();
    const QMap<QString, QVariant> before = storeContents();

    auto box = answerNextBox(QMessageBox::Cancel);
    window->close();
    EXPECT_TRUE(box->seen);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(storeContents(), before);
    EXPECT_TRUE(window->view()->hasChanges());

    // Asked again, the edit is dropped and the window goes.
    box = answerNextBox(QMessageBox::Discard);
    window->close();
    EXPECT_TRUE(box->seen);
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(storeContents(), before);
}

// File > Quit, by the platform's key on the focused canvas, goes the way a
// close goes: the question about unsaved work, a cancel that keeps all,
// and the stores written when it goes.
TEST_F(MainWindowTest, QuitByItsKeyClosesTheWayACloseDoes)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    QAction* quit = action("actionQuit");
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->text(), QStringLiteral("Quit"));
    EXPECT_EQ(quit->shortcut(), QKeySequence(QKeySequence::Quit));
    ASSERT_FALSE(quit->shortcut().isEmpty());
    EXPECT_EQ(menu("menuFile")->actions().last(), quit);

    vProjectHandler::_instance->selectAll();
    vProjectHandler::_instance->deleteSelected();
    ASSERT_TRUE(window->view()->hasChanges());
    const QMap<QString, QVariant> before = storeContents();
    QWidget* canvas = window->view();
    ASSERT_TRUE(testsupport::focusAndWait(*canvas));

    auto box = answerNextBox(QMessageBox::Cancel);
    QTest::keySequence(canvas, quit->shortcut());
    EXPECT_TRUE(box->seen);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(storeContents(), before);

    ASSERT_TRUE(testsupport::focusAndWait(*canvas));
    box = answerNextBox(QMessageBox::Discard);
    QTest::keySequence(canvas, quit->shortcut());
    EXPECT_TRUE(box->seen);
    EXPECT_FALSE(window->isVisible());
    QSettings store = projectStore();
    EXPECT_TRUE(store.contains(QStringLiteral("__geo_data")));
    EXPECT_TRUE(store.contains(QStringLiteral("show_preview")));
}

TEST_F(MainWindowTest, TheDocksShownAtCloseAreShownAtTheNextStart)
{
    struct Case
    {
        bool preview, history, quickHelp;
    };
    for (const Case& c : {Case{true, false, true}, Case{false, true, false}}) {
        SCOPED_TRACE(c.preview ? "preview" : "history");
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        dock("preview")->setVisible(c.preview);
        dock("history")->setVisible(c.history);
        dock("quickHelp")->setVisible(c.quickHelp);
        // A dock moved by the user stays where it was put.
        window->addDockWidget(Qt::LeftDockWidgetArea, dock("history"));
        ASSERT_TRUE(window->close());
        QSettings store = projectStore();
        EXPECT_TRUE(store.contains(QStringLiteral("__geo_data")));
        EXPECT_TRUE(store.contains(QStringLiteral("__state_data")));
        EXPECT_EQ(store.value(QStringLiteral("show_preview")).toBool(), c.preview);
        EXPECT_EQ(store.value(QStringLiteral("show_history")).toBool(), c.history);
        EXPECT_EQ(store.value(QStringLiteral("show_quick_help")).toBool(), c.quickHelp);
        window.reset();

        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        EXPECT_EQ(dock("preview")->isVisible(), c.preview);
        EXPECT_EQ(dock("history")->isVisible(), c.history);
        EXPECT_EQ(dock("quickHelp")->isVisible(), c.quickHelp);
        EXPECT_EQ(window->dockWidgetArea(dock("history")), Qt::LeftDockWidgetArea);
        ASSERT_TRUE(window->close());
        window.reset();
    }
}

TEST_F(MainWindowTest, ACloseAfterAnAcceptedCloseStoresNothingAgain)
{
    start();
    ASSERT_TRUE(window->close());
    projectStore().setValue(QStringLiteral("show_preview"), QStringLiteral("marker"));
    projectStore().sync();
    window->show();
    ASSERT_TRUE(window->close());
    EXPECT_EQ(projectStore().value(QStringLiteral("show_preview")).toString(), QStringLiteral("marker"));
}
