// The window's commands on the whole project, driven through their actions
// with the dialogs they open answered as a user would.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"
#include "PanelSupport.h"

#include "support/ViewFramebuffer.h"

#include "app/BuildInfo.h"
#include "app/DlgAbout.h"
#include "dialogs/DlgPreferences.h"
#include "library/ProjectWizard.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "project/JpegDialog.h"
#include "project/vProjectReader.h"
#include "view/vGLWidget.h"

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QAbstractItemView>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QSpinBox>
#include <QUndoStack>

#include <cstdlib>

namespace {

using namespace windowtest;

// The folder a file dialog's list shows.
QDir dialogFolder(QAbstractItemView* list)
{
    // The list must sit inside a QFileDialog: window() climbs from the list to its top-level
    // widget, and the result of the cast is used without a null check.
    return qobject_cast<QFileDialog*>(list->window())->directory();
}

// The format is given outright, so the file holds PNG data whatever the case of its suffix. A
// failed assertion leaves only this helper; the test that called it goes on.
void writePicture(const QString& path)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path, "PNG")) << path.toStdString();
}

// Every key and value of a settings store.
QMap<QString, QVariant> contents(QSettings&& store)
{
    // A QMap orders its entries by key, so two snapshots taken at different times can be compared
    // with a plain ==. The rvalue parameter lets callers pass a store made just for the call.
    QMap<QString, QVariant> all;
    for (const QString& key : store.allKeys())
        all.insert(key, store.value(key));
    return all;
}

// Both accessors go through the window on every call, so after window.reset() and a new start()
// they give the new window's view and stack. Between those two calls there is no window, and
// neither may be used.
class ProjectCommands : public MainWindowTest
{
protected:
    vGLWidget* view() const { return window->view(); }
    QUndoStack* undo() const { return view()->undoStack(); }
};

// ------------------------------------------------------------ Open

TEST_F(ProjectCommands, OpenDecidesByTheChosenFilesOwnSuffix)
{
    // The folder's own name ends like a project's suffix. A picture inside it must still go to the
    // wizard, which shows that the decision looks at the file's name and not at the whole path.
    QDir(files.path()).mkdir(QStringLiteral("dir.str"));
    QFile::copy(fixture(), path(QStringLiteral("a.strx")));
    QFile::copy(fixture(), path(QStringLiteral("a.qlpx")));
    writePicture(path(QStringLiteral("pic.png")));
    writePicture(path(QStringLiteral("PIC.PNG")));
    writePicture(path(QStringLiteral("dir.str/pic.png")));
    {
        QFile notes(path(QStringLiteral("notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a project");
    }

    // What the chosen file should lead to: a project being read, the wizard for a new project from
    // a picture, or nothing at all.
    enum Branch { Reader, Wizard, None };
    struct Case
    {
        const char* chosen;
        Branch branch;
    };
    const Case cases[] = {
        {"a.strx", Reader}, {"a.qlpx", Reader},          {"pic.png", Wizard},
        {"PIC.PNG", Wizard}, {"dir.str/pic.png", Wizard}, {"notes.txt", None},
    };
    // This folder differs from the one the chosen files lie in. A stored path that moved can
    // therefore be told from one that was left alone.
    const QString startFolder = path(QStringLiteral("start"));
    QDir(files.path()).mkdir(QStringLiteral("start"));
    // Only compared as text, so the folder need not exist.
    const QString earlierPictures = QStringLiteral("/earlier/pictures");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        {
            // The inner scope ends the store's life before the window starts, and a QSettings
            // writes its pending changes when it is destroyed.
            QSettings store = projectStore();
            store.setValue(QStringLiteral("projects_path"), startFolder);
            store.setValue(QStringLiteral("source_image_path"), earlierPictures);
        }
        window.reset();
        // A new start has no project open: the open dialog starts in the
        // stored folder.
        vEnvironment::setActiveProject(TGraphicsGroup());
        start();
        int readers = 0;
        QObject::connect(vProjectHandler::_instance, &vProjectHandler::readingStarted,
                         [&readers](vProjectReader*) { ++readers; });
        int wizards = 0;
        bool wizardHadPicture = false;
        const QString chosen = path(QString::fromLatin1(c.chosen));
        // The wizard's picture is noted before reject(), while the dialog is still up. Rejecting
        // it means no project is made, so the window must stay on its first page.
        std::function<void(ProjectWizard*)> closeWizard = [&](ProjectWizard* wizard) {
            ++wizards;
            wizardHadPicture = wizard->imageLoaded;
            wizard->reject();
        };
        if (c.branch == Wizard)
            onNextModal<ProjectWizard>(closeWizard);

        // The answer is set up before the trigger because the dialog is modal: the test only gets
        // control back once it has been answered.
        auto dialog = answerNextFileDialog(chosen);
        action("actionOpen")->trigger();
        ASSERT_TRUE(dialog->seen);
        EXPECT_EQ(dialog->title, QStringLiteral("Open"));
        EXPECT_EQ(dialog->folder, startFolder);
        EXPECT_EQ(dialog->fileMode, QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog->parent, window.get());
        // Reading a project goes on after the dialog has closed, so this branch waits for the
        // workspace. For the others, the event round below gives a late reader or wizard the
        // chance to show up before the counts are compared with zero.
        if (c.branch == Reader) {
            EXPECT_TRUE(waitForWorkspace());
        }
        QCoreApplication::processEvents();

        EXPECT_EQ(readers, c.branch == Reader ? 1 : 0);
        EXPECT_EQ(wizards, c.branch == Wizard ? 1 : 0);
        if (c.branch == Wizard) {
            EXPECT_TRUE(wizardHadPicture);
        }
        const QSettings store = projectStore();
        // Only an opened project moves the projects folder. After a.strx the store names the
        // folder of that file; after pic.png or notes.txt it still names the start folder.
        EXPECT_EQ(store.value(QStringLiteral("projects_path")).toString(),
                  c.branch == Reader ? QFileInfo(chosen).path() : startFolder);
        // Only a picture moves the picture folder: for dir.str/pic.png it becomes the path ending
        // in dir.str, and for a.strx it stays at the earlier value.
        EXPECT_EQ(store.value(QStringLiteral("source_image_path")).toString(),
                  c.branch == Wizard ? QFileInfo(chosen).absolutePath() : earlierPictures);
        // Page 1 is the workspace and page 0 the one shown with no project. A rejected wizard
        // leaves page 0 in front, just as an ignored file does.
        EXPECT_EQ(stack()->currentIndex(), c.branch == Reader ? 1 : 0);
        EXPECT_TRUE(action("actionSelectorTool")->isChecked());
    }
}

// The folder also holds notes.txt, which must not be listed. The names are read while the dialog
// is open, by the callback given with the answer.
TEST_F(ProjectCommands, TheOpenDialogListsProjectsAndPictures)
{
    QFile::copy(fixture(), path(QStringLiteral("a.strx")));
    writePicture(path(QStringLiteral("pic.png")));
    {
        QFile notes(path(QStringLiteral("notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    }
    // The temporary store is destroyed at the end of this statement, so the folder is written
    // before the window starts.
    projectStore().setValue(QStringLiteral("projects_path"), files.path());
    start();
    QStringList listed;
    auto shown = answerNextFileDialog(QString(), [&listed](QFileDialog* dialog) {
        // The listing fills in the background.
        auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        // Rows are counted below the list's root index, because the file system model also holds
        // entries outside the folder shown. Folders are left out, as the dialog lists them
        // whatever the name filter says.
        auto names = [list] {
            QStringList files;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                const QString name = list->model()->index(row, 0, list->rootIndex()).data().toString();
                if (QFileInfo(dialogFolder(list), name).isFile())
                    files << name;
            }
            return files;
        };
        // Without the list view nothing is collected, and the comparison at the end fails on an
        // empty list instead of the callback using a null pointer.
        if (list) {
            waitFor([&names] { return names().contains(QStringLiteral("pic.png")); }, 10000);
            listed = names();
        }
    });
    action("actionOpen")->trigger();
    ASSERT_TRUE(shown->answered);
    // Sorting takes the dialog's own order out of the comparison.
    listed.sort();
    // The added parentheses keep the preprocessor from splitting the braced list at its commas
    // into extra macro arguments.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("a.strx"), QStringLiteral("fixture.strx"), QStringLiteral("pic.png")}));
}

TEST_F(ProjectCommands, DiscardingAndThenCancellingTheDialogKeepsTheChangesUnsaved)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    action("actionNew_section")->trigger();
    ASSERT_TRUE(view()->hasChanges());
    const int steps = undo()->count();

    // Two dialogs follow one another: the question about unsaved changes is answered with Discard,
    // then the file dialog is left with no file chosen. Discard alone must not drop anything; the
    // changes may go only when another project takes their place.
    auto question = answerNextBox(QMessageBox::Discard);
    auto dialog = answerNextFileDialog(QString());
    action("actionOpen")->trigger();
    ASSERT_TRUE(question->seen);
    ASSERT_TRUE(dialog->seen);
    EXPECT_TRUE(view()->hasChanges());
    EXPECT_EQ(undo()->count(), steps);

    // A later close still asks; cancelling the question keeps the window.
    auto onClose = answerNextBox(QMessageBox::Cancel);
    window->close();
    EXPECT_TRUE(onClose->seen);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ProjectCommands, CancellingTheQuestionShowsNoFileDialog)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    action("actionNew_section")->trigger();
    auto question = answerNextBox(QMessageBox::Cancel);
    // A file dialog would come before the command returns; the poll would
    // meet it there.
    auto dialogShown = std::make_shared<bool>(false);
    // The poll may outlive this test: a dialog of a later one is left alone.
    auto live = std::make_shared<bool>(true);
    // The callback holds both flags through shared pointers copied into it, not by reference. If
    // it runs after this test has returned, it still reads valid memory and finds live switched
    // off.
    onNextModal<QFileDialog>([dialogShown, live](QFileDialog* dialog) {
        if (!*live)
            return;
        *dialogShown = true;
        dialog->reject();
    }, 20);
    action("actionOpen")->trigger();
    EXPECT_TRUE(question->seen);
    EXPECT_FALSE(*dialogShown);
    EXPECT_TRUE(view()->hasChanges());
    *live = false;
}

// Each round opens the example, tries to open a file that is no readable project, and then checks
// that title, undo steps, actions and canvas are as before. Saving at the end shows that the kept
// project still knows its own file.
TEST_F(ProjectCommands, AFailedOpenLeavesTheOpenProjectAsItWasAndSavable)
{
    QFile original(fixture());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The example's bytes stay in memory because each round ends by saving over the file, and the
    // round with a change saves a different project. Every round writes it afresh from here.
    const QByteArray project = original.readAll();
    original.close();
    // Real JPEG data under a project's suffix: the suffix sends it to the reader, which then has
    // to refuse the content.
    QByteArray photo;
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        QBuffer buffer(&photo);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, "JPG"));
    }
    struct Case
    {
        const char* name;
        QByteArray bytes;
        // Unsaved changes first, dropped at the question before the dialog.
        bool changed;
    };
    // The half file begins as a proper project and breaks off in the middle, so the reader can get
    // some way before it fails. It is also the case with unsaved changes, so both the question and
    // the failure message appear.
    const Case cases[] = {
        {"empty.strx", QByteArray(), false},
        {"notes.strx", QByteArray("some notes, no project\n"), false},
        {"half.strx", project.left(project.size() / 2), true},
        {"photo.strx", photo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = path(QString::fromLatin1(c.name));
        {
            QFile file(bad);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // The old window goes before its file is replaced, so no window holds the project while
        // the bytes change underneath it.
        window.reset();
        QFile::remove(fixture());
        {
            QFile file(fixture());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(project);
        }
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        // The commands below are sent as key strokes, and shortcuts act only in an active window.
        ASSERT_TRUE(testsupport::activateAndWait(*window));
        if (c.changed)
            action("actionNew_section")->trigger();
        QCoreApplication::processEvents();
        // The state to compare with is taken after pending events have run, so a repaint still due
        // from opening or from the new layer is not mistaken for a change made by the failed open.
        const QImage before = testsupport::viewFramebuffer(*view());
        const QString title = window->windowTitle();
        const int steps = undo()->count();
        ASSERT_EQ(action("actionSave")->isEnabled(), true);

        std::shared_ptr<Answered> question;
        if (c.changed)
            question = answerNextBox(QMessageBox::Discard);
        auto dialog = answerNextFileDialog(bad);
        // Keys go to the widget that has the focus, as they would from a keyboard, or to the
        // window when nothing has it.
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(focused, Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(dialog->seen);
        // Set up only after the open command has returned. By then the question about unsaved
        // changes is settled, so this answer is left for the message about the failed file.
        auto told = answerNextBox(QMessageBox::Ok);
        // Both conditions are needed: the message may come while the reader is still finishing,
        // and the state is only worth checking once it has ended.
        ASSERT_TRUE(waitFor([&] { return told->seen && !readerRunning(); }));
        QCoreApplication::processEvents();
        // Work delayed on the view's clock gets a full second to run, so a late repaint or reset
        // would show in the comparisons below.
        ViewClock::advance(1000);
        QCoreApplication::processEvents();
        if (c.changed) {
            EXPECT_TRUE(question->seen);
        }
        // The one message names the file.
        EXPECT_TRUE(told->text.contains(QString::fromLatin1(c.name))) << told->text.toStdString();

        EXPECT_EQ(stack()->currentIndex(), 1);
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(view()->hasChanges(), c.changed);
        EXPECT_EQ(undo()->count(), steps);
        for (const char* name : {"actionSave", "actionSave_As", "actionImport", "actionExport"})
            EXPECT_TRUE(action(name)->isEnabled()) << name;
        EXPECT_TRUE(action("actionSource")->isChecked());
        EXPECT_TRUE(testsupport::viewFramebuffer(*view()) == before) << "the canvas changed";

        // The project kept is saved where it came from, by its shortcut.
        ASSERT_TRUE(QFile::remove(fixture()));
        ASSERT_TRUE(testsupport::activateAndWait(*window));
        focused = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(focused, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // The file was removed just before the shortcut, so a file with content here can only come
        // from this save.
        EXPECT_TRUE(QFileInfo(fixture()).size() > 0);
        EXPECT_FALSE(view()->hasChanges());
    }
}

// ------------------------------------------------------------ Insert From File

// The rows the Layers panel shows, by the ids of the objects they stand for.
QSet<QString> shownLayerRows()
{
    // An empty set stands for a panel that is missing, hidden or not yet loaded as well as for one
    // without rows. Callers can therefore poll this function while the panel is still being built.
    QSet<QString> names;
    QtQuick2ApplicationViewer* layers = paneltest::panelShowing(QStringLiteral("LayersPanel.qml"));
    if (!layers || !layers->isVisible() || !layers->quickWindow())
        return names;
    QList<QQuickItem*> rows;
    paneltest::collectShown(
        layers->quickWindow()->contentItem(),
        [](QQuickItem* item) {
            // A row of zero height takes no room in the panel, so it does not count as shown.
            return item->objectName().startsWith(QLatin1String("layerRow_")) && item->height() > 0;
        },
        rows);
    for (const QQuickItem* row : rows)
        names << row->objectName();
    return names;
}

// File > Insert From File with a copy of the example, chosen in its dialog.
// With a project open the copy is added to it as one step; on the welcome
// page there is nothing to add to, and the copy is opened as Open opens it:
// its name in the title, nothing unsaved, no step, its layers in the panel.
// Before, the welcome page turned into an unnamed, changed project whose
// Layers panel stayed empty.
TEST_F(ProjectCommands, InsertFromFileAddsToAnOpenProjectAndOpensTheFileWhenNoneIsOpen)
{
    // The copy is made before any window opens the example, so both hold the same project.
    const QString copy = path(QStringLiteral("copy.strx"));
    ASSERT_TRUE(QFile::copy(fixture(), copy));
    const struct
    {
        const char* what;
        bool projectOpen;
    } cases[] = {{"on the welcome page", false}, {"with the example open", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        vEnvironment::setActiveProject(TGraphicsGroup());
        start(c.projectOpen ? QStringList{fixture()} : QStringList());
        if (c.projectOpen) {
            ASSERT_TRUE(waitForWorkspace());
        }
        ASSERT_EQ(stack()->currentIndex(), c.projectOpen ? 1 : 0);
        ASSERT_TRUE(action("actionInsert_From_File")->isEnabled());
        const QString title = window->windowTitle();
        // The model and the undo stack are asked only when a project is open; on the welcome page
        // both counts simply start from zero.
        const int formsBefore = c.projectOpen ? windowtest::formsIn(view()->model()).size() : 0;
        const int stepsBefore = c.projectOpen ? undo()->count() : 0;

        auto dialog = answerNextFileDialog(copy);
        ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuFile"), action("actionInsert_From_File")));
        ASSERT_TRUE(waitFor([&] { return dialog->answered; }, 20000));
        EXPECT_EQ(dialog->title, QStringLiteral("Insert"));
        ASSERT_TRUE(waitForWorkspace());
        QCoreApplication::processEvents();

        const TGraphicsBase model = view()->model();
        ASSERT_FALSE(model.isNull());
        const int forms = windowtest::formsIn(model).size();
        if (c.projectOpen) {
            // The copy's forms beside the example's, as one step.
            EXPECT_EQ(forms, 2 * formsBefore);
            // One undo step for the whole file, however many forms it holds, so a single undo
            // takes the insertion back.
            ASSERT_EQ(undo()->count(), stepsBefore + 1);
            EXPECT_EQ(undo()->text(undo()->count() - 1), QStringLiteral("insert from file"));
            EXPECT_TRUE(view()->hasChanges());
            EXPECT_EQ(window->windowTitle(), title + QLatin1Char('*'));
            // The checks below concern only a file opened from the welcome page, where the
            // inserted file is itself the project.
            continue;
        }
        EXPECT_GT(forms, 0);
        EXPECT_EQ(undo()->count(), 0) << doneSteps(undo()).toStdString();
        EXPECT_FALSE(view()->hasChanges());
        EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - copy.strx")))
            << window->windowTitle().toStdString();
        // Every layer of the project has its row in the panel.
        QSet<QString> wanted;
        // The names are built as the panel builds its rows, the prefix followed by the object's
        // id, so they can be matched with what shownLayerRows() returns.
        for (int i = 0; i < model->getChildsCount(); ++i)
            wanted << QStringLiteral("layerRow_") + QString::number(model->childAt(i)->objectId());
        ASSERT_FALSE(wanted.isEmpty());
        QSet<QString> shown;
        // Extra rows do no harm: contains() with a set asks only that each wanted name is among
        // those shown. The message text is put together only on failure, and by then shown holds
        // the result of the last poll.
        EXPECT_TRUE(waitFor(
            [&] {
                shown = shownLayerRows();
                return shown.contains(wanted);
            },
            10000))
            << "the Layers panel shows " << QStringList(shown.values()).join(QLatin1Char(' ')).toStdString()
            << " of " << QStringList(wanted.values()).join(QLatin1Char(' ')).toStdString();
    }
}

// ------------------------------------------------------------ New Layer

TEST_F(ProjectCommands, NewLayerAddsOneSectionToTheActiveLayerAsOneStep)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    TLayer active;
    ASSERT_TRUE(view()->getActiveLayer(active));
    const int children = active->getChildsCount();
    const int steps = undo()->count();

    action("actionNew_section")->trigger();
    // Steps are numbered from zero, so the old count is the index of the new step: with no steps
    // before, the count becomes 1 and the new text is text(0).
    ASSERT_EQ(undo()->count(), steps + 1);
    // The view lists its steps in lower case.
    EXPECT_EQ(undo()->text(steps), QStringLiteral("create layer"));
    ASSERT_EQ(active->getChildsCount(), children + 1);
    // A section made on the spot supplies the type to compare with. The new section is expected
    // last among the layer's children.
    EXPECT_EQ(active->childAt(children)->objectType(), TLrSection()->objectType());

    // Undoing leaves the step on the stack, ready to be redone. The next command pushed replaces
    // it, which is why the count below is again steps + 1 and not steps + 2.
    undo()->undo();
    EXPECT_EQ(active->getChildsCount(), children);

    // A request through the hub does the same, once.
    emit vEnvironment::instance()->requestCreateSection();
    ASSERT_EQ(undo()->count(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("create layer"));
    EXPECT_EQ(active->getChildsCount(), children + 1);
}

// The first strokes group of the tree, depth first.
TGraphicsBase firstStrokesGroup(const TGraphicsBase& object)
{
    // An object is tested before its children, so a group that itself contains groups is returned
    // first. A null object, or a tree without any such group, gives a null result that callers
    // must check.
    if (object.isNull())
        return TGraphicsBase();
    if (TObjects::isStrokesGroup(object->objectType()))
        return object;
    for (int i = 0; i < object->getChildsCount(); ++i) {
        const TGraphicsBase found = firstStrokesGroup(object->childAt(i));
        if (!found.isNull())
            return found;
    }
    return TGraphicsBase();
}

TEST_F(ProjectCommands, AddTemplateAddsOneTemplateToTheSelectedStrokesGroup)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    const TGraphicsBase group = firstStrokesGroup(view()->model());
    ASSERT_FALSE(group.isNull());
    const int templates = group->getChildsCount();
    const int steps = undo()->count();

    // The command works on the selection, so the group is selected first. The event round lets the
    // actions follow the new selection before add is asked whether it is enabled.
    view()->setSelection({group}, true);
    QCoreApplication::processEvents();
    QAction* add = action("actionNew_strokes");
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    EXPECT_EQ(undo()->count(), steps + 1);
    ASSERT_EQ(group->getChildsCount(), templates + 1);
    // The new template is what is selected now.
    const TGraphicsGroup selected = view()->selection(false);
    // The selection comes back as a group whose children are the selected objects. Exactly one is
    // expected, owned by the group that was selected before.
    ASSERT_EQ(selected->getChildsCount(), 1);
    EXPECT_EQ(selected->childAt(0)->owner().data(), group.data());
    EXPECT_TRUE(TObjects::isStrokesTemplate(selected->childAt(0)->objectType()));
}

// The new template's strokes show on the canvas as soon as it is rendered:
// selected, in the selection colour; once the selection moves on, in its own.
TEST_F(ProjectCommands, AddTemplatesStrokesShowOnceRendered)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    vGLWidget* canvas = view();
    const TGraphicsBase group = firstStrokesGroup(canvas->model());
    ASSERT_FALSE(group.isNull());
    // The render that opening started has ended before the window settled.
    ASSERT_TRUE(waitFor([] {
        // Each poll moves the view's clock on by itself, because work timed on that clock does not
        // come due through real waiting alone.
        ViewClock::advance(500);
        return !vEnvironment::instance()->_rendering_active;
    }));
    // The spy starts only after the opening render has ended, so a signal it records belongs to a
    // later one.
    QSignalSpy rendered(vEnvironment::instance(), &vEnvironment::renderingFinished);
    // The page's pixels, two shares of them: ink, and the selection's blue.
    const QRectF page = canvas->document()->boundingRect();
    // The page is mapped to canvas pixels, drawn in by three pixels a side so that its edge is not
    // counted, and cut to what the canvas shows. A page mapped to 0 to 400 is thus read from about
    // 3 to 397.
    const QRect shownPage = canvas->viewTransform().mapRect(page).toAlignedRect().adjusted(3, 3, -3, -3)
                                .intersected(QRect(QPoint(0, 0), canvas->size()));
    ASSERT_GT(shownPage.width(), 100);
    struct Shares
    {
        double ink = 0;
        double blue = 0;
    };
    // Gives the share of dark pixels and the share close to the selection colour. The two cannot
    // overlap: the selection colour has a grey value of 193, and even the darkest pixel still
    // accepted as blue has about 154, well above the ink limit of 100.
    auto shares = [&] {
        ViewClock::advance(1000);
        QCoreApplication::processEvents();
        const QImage shown = testsupport::viewFramebuffer(*canvas);
        const QColor selection = QColor::fromRgba(0xffa4cdfdu);
        qint64 ink = 0, blue = 0;
        for (int y = shownPage.top(); y <= shownPage.bottom(); ++y) {
            for (int x = shownPage.left(); x <= shownPage.right(); ++x) {
                const QRgb p = shown.pixel(x, y);
                ink += qGray(p) < 100 ? 1 : 0;
                // Each channel may differ by less than 40, which lets in strokes softened by
                // smoothing. For red, 164 in the selection colour, this accepts 125 to 203.
                blue += std::abs(qRed(p) - selection.red()) < 40 && std::abs(qGreen(p) - selection.green()) < 40
                                && std::abs(qBlue(p) - selection.blue()) < 40
                            ? 1
                            : 0;
            }
        }
        // Shares instead of counts make the limits independent of the canvas size. On a visible
        // page of 400 by 300 pixels, the 0.02 used below means 2400 pixels.
        const double n = double(shownPage.width()) * shownPage.height();
        return Shares{ink / n, blue / n};
    };
    // Strokes only: the picture under them would blur the count.
    vEnvironment::setSourceVisible(false);

    canvas->setSelection({group}, true);
    QCoreApplication::processEvents();
    // Measured with the group already selected, so blue that the selection itself draws is part of
    // the starting value.
    const Shares before = shares();
    ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuStrokes"), action("actionNew_strokes")));
    ASSERT_EQ(group->getChildsCount(), 3);
    ASSERT_TRUE(waitFor([&] {
        ViewClock::advance(500);
        // Both conditions are needed: right after the command no render may have begun yet, and
        // the flag alone would then end the wait too early.
        return !rendered.isEmpty() && !vEnvironment::instance()->_rendering_active;
    }));
    const Shares added = shares();
    EXPECT_GT(added.blue, before.blue + 0.02) << "the new, selected template drew no strokes";

    // With the group selected again, the new template's strokes should change from blue to their
    // own dark colour. Ink must rise above the first measurement while blue falls below the
    // second.
    canvas->setSelection({group}, true);
    QCoreApplication::processEvents();
    const Shares reselected = shares();
    EXPECT_GT(reselected.ink, before.ink + 0.02);
    EXPECT_LT(reselected.blue, added.blue - 0.02);
}

TEST_F(ProjectCommands, NewLayerWithoutAnActiveLayerDoesNothing)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    // The view between two documents holds none, and so no layer.
    view()->installDocument(vDocument());
    TLayer active;
    ASSERT_FALSE(view()->getActiveLayer(active));
    action("actionNew_section")->trigger();
    EXPECT_EQ(undo()->count(), 0);
    EXPECT_FALSE(view()->hasChanges());
}

// ------------------------------------------------------------ Render

TEST_F(ProjectCommands, RenderAndRenderAllLeaveTheNeedRenderFlagAsTheyFoundIt)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    vEnvironment* hub = vEnvironment::instance();
    struct Case
    {
        const char* action;
        bool before;
        bool during;
    };
    const Case cases[] = {
        {"actionRender", false, false},
        {"actionRender", true, false},
        {"actionRender_All", false, true},
        {"actionRender_All", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.before ? " from on" : " from off"));
        int renders = 0;
        // Starts as the opposite of what is expected, so the comparison fails if the signal never
        // comes and the flag is never read.
        bool flagDuring = !c.during;
        // The connection is kept so that it can be cut before the round ends: the callback refers
        // to variables of this loop body, while the handler sending the signal lives on.
        const QMetaObject::Connection seen =
            QObject::connect(vProjectHandler::_instance, &vProjectHandler::renderingBegin, [&](const QString&) {
                ++renders;
                flagDuring = hub->_need_render;
            });
        hub->_need_render = c.before;
        action(c.action)->trigger();
        QObject::disconnect(seen);
        EXPECT_EQ(renders, 1);
        EXPECT_EQ(flagDuring, c.during);
        EXPECT_EQ(hub->_need_render, c.before);
    }
    // The hub is shared with later tests, and the last case leaves the flag on.
    hub->_need_render = false;
}

// ------------------------------------------------------------ Export

TEST_F(ProjectCommands, ExportWritesAPdfThatAReaderOpens)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    const QString pdf = path(QStringLiteral("out.pdf"));
    auto dialog = answerNextFileDialog(pdf);
    action("actionExport")->trigger();
    ASSERT_TRUE(dialog->seen);
    ASSERT_TRUE(QFileInfo::exists(pdf));

    QProcess info;
    // The pdfinfo program must be installed. If it cannot be started, the wait returns false and
    // the test stops here.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // The line end after the 1 is part of the pattern, so 10 or 12 pages would not pass as one.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << out.toStdString();
}

// File ▸ Export into a place where no file can be made (a folder under a
// plain file, which fails for every user, root too): the window says that
// the export failed, where to and why, as the file system gives the reason,
// for each format; no file is left there.
TEST_F(ProjectCommands, AnExportThatCannotBeWrittenSaysWhy)
{
    openFixtureActive();
    const QString plain = path(QStringLiteral("plain"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a file, not a folder");
    }
    for (const char* suffix : {"pdf", "svg", "ai", "eps", "png", "jpg"}) {
        SCOPED_TRACE(suffix);
        const QString target = plain + QStringLiteral("/out.") + QLatin1String(suffix);
        // A trial save to the same target gets the reason from the system itself. The expected
        // wording is thus right for whatever platform and language the test runs under.
        QSaveFile probe(target);
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
        const QString reason = probe.errorString();
        ASSERT_FALSE(reason.isEmpty());

        auto dialog = answerNextFileDialog(target);
        // The two picture formats ask for options after the file dialog; for the other formats no
        // such answer is prepared.
        const bool raster = qstrcmp(suffix, "png") == 0 || qstrcmp(suffix, "jpg") == 0;
        auto options = std::make_shared<bool>(false);
        if (raster) {
            // The options answered at a small resolution.
            onNextModal<JpegDialog>([options](JpegDialog* shown) {
                *options = true;
                auto* resolution = shown->findChild<QSpinBox*>(QStringLiteral("resolution"));
                auto* buttons = shown->findChild<QDialogButtonBox*>();
                // The dialog is closed even when a control is missing. It is modal, so leaving it
                // open would keep the export command from returning.
                if (!resolution || !buttons) {
                    ADD_FAILURE() << "the options dialog lacks a control";
                    shown->reject();
                    return;
                }
                resolution->setFocus();
                // Selecting the whole text first makes the typed 72 replace the old number instead
                // of being added to it.
                QTest::keyClick(resolution, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(resolution, QStringLiteral("72"));
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
        }
        auto told = answerNextBox(QMessageBox::Ok);
        ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuFile"), action("actionExport")));
        // Waiting until no modal dialog is left keeps one format's message from being taken for
        // the next one's.
        ASSERT_TRUE(waitFor([&] { return dialog->seen && told->seen && !QApplication::activeModalWidget(); }, 20000))
            << "no message came";
        EXPECT_EQ(*options, raster);
        EXPECT_TRUE(told->text.contains(target)) << told->text.toStdString();
        EXPECT_TRUE(told->text.contains(reason)) << told->text.toStdString() << " lacks " << reason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// ------------------------------------------------------------ Preferences

TEST_F(ProjectCommands, PreferencesCancelledChangesNoSettingAndOkStoresTheShortcuts)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    // A shortcut edited while the dialog is open is in force at once; only
    // OK stores it.
    QAction* render = action("actionRender_All");
    const QKeySequence edited(QStringLiteral("Ctrl+Alt+F9"));
    // Each call makes a new store object, so every look at the shortcuts reads what is stored at
    // that moment.
    auto storeOfShortcuts = [] { return QSettings(QStringLiteral("actions"), QStringLiteral("default_actions")); };

    const auto organisationBefore = contents(organisationStore());
    const auto projectBefore = contents(projectStore());
    const auto shortcutsBefore = contents(storeOfShortcuts());
    const int steps = undo()->count();
    int announced = 0;
    QObject::connect(vEnvironment::instance(), &vEnvironment::preferencesChanged, [&announced] { ++announced; });

    QList<QAction*> offered;
    // The callback runs while the trigger below is still inside the modal dialog, so the locals it
    // refers to are alive. The shortcut is changed on the action itself, and the dialog is then
    // cancelled.
    onNextModal<DlgPreferences>([&](DlgPreferences* dialog) {
        EXPECT_EQ(dialog->parentWidget(), window.get());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Preferences"));
        offered = dialog->actions();
        render->setShortcut(edited);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel")), Qt::LeftButton);
    });
    action("actionPreferences")->trigger();
    EXPECT_TRUE(offered.contains(render));
    EXPECT_TRUE(offered.contains(action("actionOpen")));
    EXPECT_EQ(announced, 0);
    // All three stores are compared whole, so a key added, removed or changed by the cancelled
    // dialog would show.
    EXPECT_EQ(contents(organisationStore()), organisationBefore);
    EXPECT_EQ(contents(projectStore()), projectBefore);
    EXPECT_EQ(contents(storeOfShortcuts()), shortcutsBefore);
    EXPECT_EQ(undo()->count(), steps);

    // The shortcut is not set again here: it is still on the action from the cancelled round, and
    // OK must now store it. The pencil is chosen so that the later return to the selector can be
    // seen.
    onNextModal<DlgPreferences>([this](DlgPreferences* dialog) {
        action("actionPencil")->setChecked(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("buttonOK")), Qt::LeftButton);
    });
    action("actionPreferences")->trigger();
    EXPECT_EQ(announced, 1);
    // The store uses the action's text as the key and the portable form of the sequence as the
    // value, which does not depend on the platform's way of writing keys.
    EXPECT_EQ(storeOfShortcuts().value(render->text()).toString(), edited.toString(QKeySequence::PortableText));
    // The selector comes back after the dialog, on the window's clock.
    ASSERT_FALSE(action("actionSelectorTool")->isChecked());
    ViewClock::advance(100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(action("actionSelectorTool")->isChecked());
}

// ------------------------------------------------------------ About

TEST_F(ProjectCommands, TheAboutBoxNamesTheBuildAndAClickClosesIt)
{
    start();
    struct Case
    {
        const char* where;
        QPoint point;
        bool drag;
        bool closes;
    };
    // The points lie in the box's own coordinates, 640 by 480, so the far corner is four pixels
    // from its last edges. The drag starts where the first click is made, leaving the movement as
    // the only difference between them.
    const Case cases[] = {
        {"picture", QPoint(320, 300), false, true},
        {"version text", QPoint(300, 24), false, true},
        {"build text", QPoint(320, 52), false, true},
        {"far corner", QPoint(636, 476), false, true},
        {"drag on the picture", QPoint(320, 300), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        bool seen = false;
        bool stillOpen = false;
        onNextModal<DlgAbout>([&](DlgAbout* about) {
            seen = true;
            EXPECT_EQ(about->parentWidget(), window.get());
            EXPECT_EQ(about->size(), QSize(640, 480));
            EXPECT_TRUE(about->windowTitle().isEmpty());
            EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("labelVersion"))->text(),
                      QStringLiteral("Quillion %1 %2").arg(BuildInfo::version(), BuildInfo::buildPlatform()));
            EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("labelBuild"))->text(),
                      QStringLiteral("Build %1").arg(BuildInfo::stamp()));
            // childAt() gives null where no child lies, and the box itself is then the target.
            // Otherwise the point is moved into the child's coordinates: for a child at (100, 20),
            // the point (300, 24) becomes (200, 4).
            QWidget* target = about->childAt(c.point);
            QPoint at = c.point;
            if (!target)
                target = about;
            else
                at = target->mapFrom(about, c.point);
            QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
            if (c.drag) {
                // What the system delivers while the button is held.
                QMouseEvent move(QEvent::MouseMove, at + QPoint(6, 4), target->mapToGlobal(at + QPoint(6, 4)),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &move);
            }
            QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, c.drag ? at + QPoint(6, 4) : at);
            // A close that is queued by the release takes effect here, before the box is asked
            // whether it is still visible.
            QCoreApplication::processEvents();
            stillOpen = about->isVisible();
            // A box that stayed open has to be closed by hand, or the modal loop inside the
            // trigger would not return.
            if (stillOpen)
                about->reject();
        });
        action("actionAbout")->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(stillOpen, !c.closes);
    }
}

TEST_F(ProjectCommands, TheAboutBoxShowsItsPictureWithTheTextOverIt)
{
    start();
    QImage shot;
    onNextModal<DlgAbout>([&shot](DlgAbout* about) {
        shot = about->grab().toImage();
        // When this variable names a file, the picture of the box is also saved there for a person
        // to look at; the test's result does not depend on it.
        const QString out = qEnvironmentVariable("QUILLION_ABOUT_SHOT");
        if (!out.isEmpty())
            shot.save(out);
        about->reject();
    });
    action("actionAbout")->trigger();
    ASSERT_FALSE(shot.isNull());
    // The picture is there whole: below the text band every pixel of the
    // box is the picture's own, to its last row and column.
    const QImage picture =
        QImage(QStringLiteral(":/images/resources/images/ql_icon_mini.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    // Both pictures are brought to the same pixel format, since the grabbed one and the resource
    // may store their pixels differently.
    const QImage box = shot.convertToFormat(QImage::Format_RGB32);
    // Equal sizes come first because the comparison below cuts the same rectangle out of both. At
    // 640 by 480 with a band of 70, that leaves 410 rows.
    ASSERT_EQ(box.size(), picture.size());
    const int band = 70;
    EXPECT_TRUE(box.copy(0, band, box.width(), box.height() - band)
                == picture.copy(0, band, picture.width(), picture.height() - band));
    // The plate is dark, and the rosette's strokes are lit far from the text.
    EXPECT_LT(qGray(shot.pixel(20, 300)), 60);
    // The square of 200 by 200 pixels begins well below the text band, so no letter adds to the
    // count. The limit of 2000 is five percent of its 40000 pixels.
    int lit = 0;
    for (int y = 200; y < 400; ++y)
        for (int x = 220; x < 420; ++x)
            lit += qGray(shot.pixel(x, y)) > 120;
    EXPECT_GT(lit, 2000);
    // The version line is drawn in the light text colour over the band.
    int textPixels = 0;
    // The strip is 371 by 20 pixels and covers the version line. A few dozen bright pixels among
    // its 7420 are enough to tell drawn letters from an empty band.
    for (int y = 14; y < 34; ++y)
        for (int x = 132; x < 503; ++x)
            textPixels += qGray(shot.pixel(x, y)) > 150;
    EXPECT_GT(textPixels, 40);
}

} // namespace
