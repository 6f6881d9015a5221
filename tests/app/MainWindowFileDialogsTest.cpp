// Where the window's file dialogs start: picture dialogs in the folder of the
// last picture or at home, the project's own dialogs by the open projec

#include "MainWindowTestSupport.h"

#include "library/ProjectWizard.h"
#include "library/WizardImagePreviewForm.h"

#include <QPushButton>

namespace filedialogstest {

using windowtest::answerNextFileDialog;
using windowtest::chooseFromMenuBar;
using windowtest::MainWindowTest;
using windowtest::onNextModal;
using windowtest::projectStore;
using windowtest::waitFor;

// Checks the folder and the name that the window's file dialogs start with. The fixture points
// HOME at a folder inside the test's own files, so a dialog that falls back to home can be told
// from one that took a stored folder. Each test sets or clears the stored paths, starts a window,
// arms an answer for the next file dialog and then opens that dialog by action, key, click or
// menu. The answer is armed first because it has to be in place when the dialog comes, and it
// records the folder and name compared afterwards.
class FileDialogs : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Kept for TearDown: the environment belongs to the whole process, so a changed HOME would
        // outlast this test.
        _home = qgetenv("HOME");
        QDir(files.path()).mkdir(QStringLiteral("home"));
        home = QDir(path(QStringLiteral("home"))).absolutePath();
        qputenv("HOME", QFile::encodeName(home));
    }
    void TearDown() override
    {
        // The base cleans up while HOME still names the temporary home; the former value comes
        // back after that.
        MainWindowTest::TearDown();
        qputenv("HOME", _home);
    }

    // A key pressed and released where the keyboard is.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // With no widget holding the focus this is null, and the key goes to the window itself.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window.get(), k, modifiers);
    }

    QString home;

private:
    QByteArray _home;
};

TEST_F(FileDialogs, PictureDialogsStartAtHomeWhenNoPictureFolderIsStored)
{
    struct Case
    {
        const char* name;
        bool workspace;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"Place Image", true, [this] { action("actionPlace_Image")->trigger(); }},
        {"New, the wizard's picture", false,
         [this] {
             // Armed before Ctrl+N. The click on the preview opens the file dialog from within the
             // wizard, so two answers are waiting at once, one for each dialog.
             onNextModal<ProjectWizard>([](ProjectWizard* wizard) {
                 QTest::mouseClick(wizard->imagePreview, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
                 // The wizard has to go as well, because the wait below ends only when no modal
                 // widget is left.
                 wizard->reject();
             });
             key(Qt::Key_N, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        projectStore().remove(QStringLiteral("source_image_path"));
        // The former case's window goes before the next one starts, after the stored folder has
        // been removed.
        window.reset();
        start(c.workspace ? QStringList{fixture()} : QStringList());
        if (c.workspace) {
            ASSERT_TRUE(waitForWorkspace());
        }
        ASSERT_TRUE(testsupport::activateAndWait(*window));
        auto dialog = answerNextFileDialog(QString());
        c.open();
        // A menu entry acts once the menu has closed.
        ASSERT_TRUE(waitFor([&dialog] { return dialog->seen && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(dialog->folder, home);
    }
}

TEST_F(FileDialogs, SaveAsAndExportOfferTheProjectsNameInItsFolderAndOpenStartsThere)
{
    QDir(files.path()).mkdir(QStringLiteral("opened before"));
    QDir(files.path()).mkdir(QStringLiteral("exported before"));
    // Both stored folders differ from the project's own, so a dialog that preferred a stored path
    // would fail the folder check.
    projectStore().setValue(QStringLiteral("projects_path"), path(QStringLiteral("opened before")));
    {
        QSettings exports(QStringLiteral("project_config"), QStringLiteral("project_settings"));
        exports.setValue(QStringLiteral("export_path"), path(QStringLiteral("exported before")));
        exports.setValue(QStringLiteral("selected_filter"), QStringLiteral("Portable Document Format (*.pdf)"));
    }
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    ASSERT_TRUE(testsupport::activateAndWait(*window));
    const QString folder = QDir(files.path()).absolutePath();

    struct Case
    {
        const char* name;
        std::function<void()> open;
        // The name expected in the dialog. With the PDF filter stored above, fixture.strx is
        // offered for export as fixture.pdf; Open offers no name.
        const char* offered;
    };
    const Case cases[] = {
        {"Save As",
         [this] {
             ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuFile"), action("actionSave_As")));
         },
         "fixture.strx"},
        {"Export", [this] { key(Qt::Key_E, Qt::ControlModifier); }, "fixture.pdf"},
        {"Open", [this] { key(Qt::Key_O, Qt::ControlModifier); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = answerNextFileDialog(QString());
        c.open();
        ASSERT_TRUE(waitFor([&dialog] { return dialog->seen && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(dialog->folder, folder);
        EXPECT_EQ(dialog->name, QString::fromLatin1(c.offered));
    }
}

} // namespace filedialogstest
