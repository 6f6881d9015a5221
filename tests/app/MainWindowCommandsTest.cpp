// The main window's menu commands open their dialogs, modal, over the window.

#include "app/MainWindow.h"
#include "model/TempSettings.h"
#include "model/vEnvironment.h"
#include "project/BatchDialog.h"
#include "project/ColorIndexDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Finds the modal dialog of type T once shown, hands it to `check` and
// closes it with its Close button.
template <class T>
void closeWhenShown(MainWindow* window, std::function<void(T*)> check, bool* seen, int attempts = 200)
{
    // The caller starts this before it triggers the command. The timer then fires inside the event
    // loop that the modal dialog runs, while trigger() has not yet returned, which is why the
    // tests can read `seen` straight afterwards.
    QTimer::singleShot(10, [=] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            // With 200 attempts 10 ms apart the search lasts about two seconds. After that a modal
            // widget of another type is closed, so that trigger() can return and the test fails on
            // `seen` instead of hanging.
            if (attempts > 0)
                closeWhenShown<T>(window, check, seen, attempts - 1);
            else if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        *seen = true;
        EXPECT_EQ(dialog->parentWidget(), window);
        EXPECT_TRUE(dialog->isModal());
        check(dialog);
        // The dialogs name their close button in one of two ways, so both names are tried. The
        // `template` keyword is needed because the type of `dialog` depends on T.
        auto* close = dialog->template findChild<QPushButton*>(QStringLiteral("buttonClose"));
        if (!close)
            close = dialog->template findChild<QPushButton*>(QStringLiteral("closeButton"));
        ASSERT_TRUE(close);
        QTest::mouseClick(close, Qt::LeftButton);
    });
}

class MainWindowCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the window is built, so that a data path looked up during construction
        // already falls in the temporary directory.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        window = std::make_unique<MainWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // The window goes first, while the variable still points at the temporary directory; the
        // directory itself is removed later, with the fixture's members.
        window.reset();
        vEnvironment::setCurrentGLWidget(nullptr);
        qunsetenv("XDG_DATA_HOME");
    }

    QAction* action(const char* name) const { return window->findChild<QAction*>(QString::fromLatin1(name)); }

    TempSettings settings;
    QTemporaryDir data;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowCommands, ApplyToFilesOpensTheBatchDialog)
{
    QAction* command = action("menuApply_to_files");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral("Apply To Files"));
    bool seen = false;
    closeWhenShown<BatchDialog>(window.get(), [](BatchDialog* dialog) {
        // Checked as the dialog opens, before any input: there is nothing to start yet.
        EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("buttonStart"))->isEnabled());
    }, &seen);
    command->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(MainWindowCommands, IndexedColorOpensTheSplitDialog)
{
    QAction* command = action("actionIndexed_Color");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral("Indexed Color"));
    bool seen = false;
    closeWhenShown<ColorIndexDialog>(window.get(), [](ColorIndexDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Indexed Color"));
        // The empty document has no form selected: it says so.
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("messageLabel"))->isVisible());
    }, &seen);
    command->trigger();
    EXPECT_TRUE(seen);
}

} // namespace
