// The window's preset and gallery commands on the example project, driven
// through their actions with the dialogs answered as a user would: presets
// made from the selected strokes group, new galleries, copies added to a
// gallery, items dropped on the canvas; files that cannot be read or written
// are reported. Also what the program puts on the clipboard as Illustrator
// data and PDF, read back by another X client.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"
#include "PanelSupport.h"

#include "support/ClipboardLock.h"
#include "support/Eventually.h"
#include "support/RequiredTool.h"
#include "support/ViewFramebuffer.h"

#include "library/EditPresetsForm.h"
#include "library/NewStrokesGallery.h"
#include "library/vGallery.h"
#include "library/vPresetTemplate.h"
#include "library/vPresetsPackage.h"
#include "model/StorageData.h"
#include "model/TLayer.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QUndoStack>


namespace {

using windowtest::answerNextBox;
using windowtest::MainWindowTest;
using windowtest::projectStore;

// Runs `act` on the next modal dialog of type T once it shows.
template <class T>
void whenShown(std::function<void(T*)> act, int attempts = 6000)
{
    // Polls every 10 ms, so the default 6000 attempts last about a minute. It has to be armed
    // before the action that opens the dialog: a modal dialog holds the caller, and only the
    // timer, fired from the dialog's own event loop, can reach it. Variables that `act` captures
    // by reference must live until then.
    QTimer::singleShot(10, [act, attempts] {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!widget || !widget->isVisible()) {
            // Another modal widget, or none, only costs an attempt. When the attempts run out
            // nothing is reported and `act` never runs, so a test that depends on it needs a flag
            // set inside `act` and checked afterwards.
            if (attempts > 0)
                whenShown<T>(act, attempts - 1);
            return;
        }
        act(widget);
    });
}

// A file that cannot be opened reads as empty, the same as a file with no content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the direct children only, in package order, so comparing the result checks the order of
// the presets as well as their names.
QStringList captions(const TGraphicsGroup& package)
{
    QStringList all;
    for (const TGraphicsBase& preset : package->children())
        all << preset->caption();
    return all;
}

// The strokes groups of a tree, depth first.
void strokesGroups(const TGraphicsBase& object, QList<TStrokesGroup>& out)
{
    if (object.isNull())
        return;
    // Both sides use the full mask, so an object counts only when all three bits are set, whatever
    // other bits it has. For example 0x7ff00001 & 0x1004100 gives 0x1000000, which is not the
    // mask, so UnknownKindData is passed over.
    if ((object->objectType() & 0x1004100u) == 0x1004100u)
        out.append(TStrokesGroup(object));
    // A strokes group is searched too, so groups nested in it follow it in the list. With
    // groups.first() the tests therefore get the outermost one met first.
    for (int i = 0; i < object->getChildsCount(); ++i)
        strokesGroups(object->childAt(i), out);
}

// An object kind no reader knows: its copy cannot be read back.
class UnknownKindData : public GraphicsBaseData
{
public:
    // Differs from what the readers know only by this number; the object can sit in a layer and be
    // selected like any other.
    unsigned int objectType() const override { return 0x7ff00001u; }
    GraphicsData* createData() const override { return new UnknownKindData; }
};

// Fixture shared by all the tests below. A test stores its settings first, then calls
// openExample(), which starts the window that reads them and fills `view` and `group`.
class LibraryCommands : public MainWindowTest
{
protected:
    // Starts the window on the example project and picks the first strokes group found in the
    // view's model. Tests that loop over cases call it again after window.reset(), which renews
    // both members for the new window.
    void openExample()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        QList<TStrokesGroup> groups;
        strokesGroups(view->model(), groups);
        ASSERT_FALSE(groups.isEmpty());
        group = groups.first();
    }

    void select(const QList<TGraphicsBase>& objects)
    {
        // The events are processed at once so that whatever the window queued in answer to the new
        // selection has run before the test goes on.
        view->setSelection(objects, true);
        QCoreApplication::processEvents();
    }

    // A presets file holding one preset captioned "old".
    QString writeOldPresets()
    {
        // Needs a window of its own, because the preset is made from a strokes group of the
        // example project. That window is closed before returning; the caller then stores the path
        // under "presets_file" and opens the window under test.
        const QString file = path(QStringLiteral("presets.prstx"));
        start({fixture()});
        // EXPECT and not ASSERT: GoogleTest's fatal assertions return without a value, so they
        // cannot be used in a function that returns a QString.
        EXPECT_TRUE(waitForWorkspace());
        QList<TStrokesGroup> groups;
        strokesGroups(window->view()->model(), groups);
        vPresetsPackage package = vPresetsPackage::createInstance();
        vPresetTemplate old(groups.first());
        old->setCaption(QStringLiteral("old"));
        package->add(old);
        StorageData storage;
        EXPECT_TRUE(package->writeDataToFile(file, QStringLiteral("Presets"), &storage));
        // The window goes before the caller starts the next one, which has to read the presets
        // setting afresh at start-up.
        window.reset();
        return file;
    }

    // Borrowed from the window: valid from openExample() until window.reset().
    vGLWidget* view = nullptr;
    // Only a placeholder until openExample() assigns the group found in the project.
    TStrokesGroup group{vxGraphics()};
};

// ------------------------------------------------------------ Create preset

struct EditorCase
{
    // Names the case in failure messages through SCOPED_TRACE.
    const char* what;
    // What the user does in the editor before closing it.
    bool removeTheNewPreset;
    // Renames the user's own preset with Apply first, when set.
    const char* renameOldTo;
    // True closes the editor with Ok, false with Cancel.
    bool accept;
    // The captions expected in the window's package once the editor is closed. Where the file is
    // rewritten, the same list is expected in the file; where it is not, the two may differ, as in
    // "renamed, then cancelled", where memory holds "renamed" and the file still "old".
    QStringList captionsAfter;
    bool fileUnchanged;
};

TEST_F(LibraryCommands, CreatePresetAddsNewWithTheClipboardPictureAndCancelUndoesJustThat)
{
    // In each case the package starts as {"old"} and the action adds "NEW" behind it, so the
    // editor opens on {"old", "NEW"}. Cancel has to drop "NEW" if it is still there and leave the
    // rest: after a removal the last row is "old", and dropping the last row blindly would lose
    // it.
    const EditorCase cases[] = {
        {"cancelled", false, nullptr, false, {"old"}, true},
        {"accepted", false, nullptr, true, {"old", "NEW"}, false},
        // The added preset is no longer the last: cancelling must not take
        // the user's own preset instead.
        {"new one removed, then cancelled", true, nullptr, false, {"old"}, true},
        // Edits reach the window's package at once, its file only on Ok.
        {"renamed, then cancelled", false, "renamed", false, {"renamed"}, true},
        {"renamed, then accepted", false, "renamed", true, {"renamed", "NEW"}, false},
    };
    // The clipboard is shared by all programs of the session, so the lock is held for the whole
    // loop: the picture set in a case must still be there when its action is triggered.
    testsupport::ClipboardLock clipboardLock;
    ASSERT_TRUE(clipboardLock.locked());
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = writeOldPresets();
        // Taken before the window under test starts, so a rewrite at start-up would show as well
        // as one on Cancel.
        const QByteArray before = readAll(file);
        projectStore().setValue(QStringLiteral("presets_file"), file);
        openExample();
        ASSERT_EQ(captions(window->presets()), QStringList{"old"});
        select({group});
        // One plain colour, so that the preview's centre pixel has that colour however the picture
        // is scaled.
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(QColor(200, 20, 30));
        QApplication::clipboard()->setImage(picture, QClipboard::Clipboard);

        // These are filled inside the dialog's handler and checked after the trigger.
        // previewCentre stays 0, which is black, if the preview has no picture, and the colour
        // check then fails.
        bool seen = false;
        QStringList listed;
        QRgb previewCentre = 0;
        whenShown<EditPresetsForm>([&](EditPresetsForm* editor) {
            seen = true;
            auto* list = editor->findChild<QListWidget*>(QStringLiteral("presetsList"));
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            // The new preset is the current, last row, its picture shown.
            EXPECT_EQ(list->currentRow(), list->count() - 1);
            auto* preview = editor->findChild<QLabel*>(QStringLiteral("previewLabel"));
            // Return by value gives a null pixmap when the label has none, so the image can be
            // tested with isNull() before a pixel is read.
            const QImage shownPreview = preview->pixmap(Qt::ReturnByValue).toImage();
            if (!shownPreview.isNull())
                previewCentre = shownPreview.pixel(shownPreview.rect().center());
            // Selecting row 0 loads its caption into the field. Apply renames the row and leaves
            // no row current, so a Remove click after it would have no preset chosen; no case asks
            // for both.
            if (c.renameOldTo) {
                // visualItemRect() is in viewport coordinates, so the click is sent to the
                // viewport and not to the list widget.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(list->item(0)).center());
                auto* caption = editor->findChild<QLineEdit*>(QStringLiteral("presetCaption"));
                EXPECT_EQ(caption->text(), QStringLiteral("old"));
                caption->selectAll();
                QTest::keyClick(caption, Qt::Key_Delete);
                QTest::keyClicks(caption, QString::fromLatin1(c.renameOldTo));
                QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("applyButton")), Qt::LeftButton);
                EXPECT_EQ(list->item(0)->text(), QString::fromLatin1(c.renameOldTo));
                EXPECT_EQ(list->currentRow(), -1);
            }
            // Remove acts here on the row that is current since the editor opened, the new preset.
            if (c.removeTheNewPreset)
                QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("removeButton")), Qt::LeftButton);
            auto* buttons = editor->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QTest::mouseClick(buttons->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        });
        // The editor runs inside this call, so the handler has finished by the time it returns and
        // `seen` can be checked without waiting.
        action("actionCreate_preset")->trigger();
        ASSERT_TRUE(seen);
        // The rows were listed before any edit, so the expectation is the same in all cases.
        EXPECT_EQ(listed, (QStringList{"old", "NEW"}));
        EXPECT_EQ(QColor(previewCentre), QColor(200, 20, 30));
        EXPECT_EQ(captions(window->presets()), c.captionsAfter);
        if (c.fileUnchanged) {
            // Compared byte for byte: even a rewrite with equal content but another layout would
            // fail.
            EXPECT_EQ(readAll(file), before);
        } else {
            // A fresh package is read from disk, so the result cannot come from what the window
            // holds in memory.
            vPresetsPackage reread = vPresetsPackage::createInstance();
            ASSERT_TRUE(reread->readDataFromFile(file));
            EXPECT_EQ(captions(reread), c.captionsAfter);
        }
        // The selection itself is not touched.
        EXPECT_EQ(view->undoStack()->count(), 0);
        // Closed here because writeOldPresets() starts another window at the top of the next case.
        window.reset();
    }
}

// Create preset by its key on the canvas, as a person reaches it: the
// action sits in no menu, so the window itself holds it.
TEST_F(LibraryCommands, CreatePresetAnswersItsKeyOnTheCanvas)
{
    const QString file = writeOldPresets();
    projectStore().setValue(QStringLiteral("presets_file"), file);
    openExample();
    select({group});
    QAction* create = action("actionCreate_preset");
    // Checked first, so that a changed shortcut is told apart from a key press that does not get
    // through.
    ASSERT_EQ(create->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    bool seen = false;
    // The clipboard is left as it is: this test looks only at the caption that reaches the file,
    // not at the preset's picture.
    whenShown<EditPresetsForm>([&](EditPresetsForm* editor) {
        seen = true;
        QTest::mouseClick(
            editor->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
    });
    // A window's shortcuts answer only while that window is active, so the canvas has to have the
    // focus before the key is sent.
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(windowtest::waitFor([&] { return seen; }, 60000));
    vPresetsPackage reread = vPresetsPackage::createInstance();
    ASSERT_TRUE(reread->readDataFromFile(file));
    EXPECT_EQ(captions(reread), (QStringList{"old", "NEW"}));
}

// With no presets file yet, Create preset first asks, over the window, for
// the file the presets are to be kept in, then shows that file in the editor
// and writes the new preset there.
TEST_F(LibraryCommands, CreatePresetAsksWhereThePresetsAreKeptAndShowsThatFile)
{
    // The setting is cleared before the window starts, so that no stored path can spare the
    // program the question.
    projectStore().remove(QStringLiteral("presets_file"));
    openExample();
    select({group});
    const QString file = path(QStringLiteral("mine.prstx"));
    // Both answers are armed before the trigger, since the two dialogs follow one another within
    // it. The editor's handler skips the file dialog, which is not an EditPresetsForm, and keeps
    // polling until the editor shows.
    auto asked = windowtest::answerNextFileDialog(file);
    QString shownFile;
    whenShown<EditPresetsForm>([&shownFile](EditPresetsForm* editor) {
        shownFile = editor->findChild<QLabel*>(QStringLiteral("presetFileInfo"))->text();
        QTest::mouseClick(
            editor->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
    });
    action("actionCreate_preset")->trigger();
    ASSERT_TRUE(asked->seen);
    EXPECT_EQ(asked->title, QStringLiteral("Choose the File Your Presets Are Kept In"));
    EXPECT_EQ(asked->parent, window.get());
    EXPECT_EQ(asked->filters, QStringList{QStringLiteral("Quillion templates presets (*.prstx)")});
    EXPECT_EQ(shownFile, file);
    vPresetsPackage reread = vPresetsPackage::createInstance();
    ASSERT_TRUE(reread->readDataFromFile(file));
    // No "old" here: the file did not exist, so the new preset is its only content.
    EXPECT_EQ(captions(reread), QStringList{"NEW"});
}

// Counts the preset editors that open while it lives, and closes them.
struct EditorWatch
{
    // The timer is a member and its handler captures `this`, so the watch ends with the object,
    // which must stay where it was built. Rejecting the editor keeps a test from hanging in a
    // dialog nobody expected.
    EditorWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* editor = qobject_cast<EditPresetsForm*>(QApplication::activeModalWidget())) {
                ++shown;
                editor->reject();
            }
        });
        timer.start(5);
    }
    QTimer timer;
    // Counts timer ticks that found an editor, so it is good for telling none from some, which is
    // how it is used.
    int shown = 0;
};

// A presets file start-up could not read is reported, and Create preset
// never writes the empty package that stands for it over the file: the
// user's presets are still there to be mended.
TEST_F(LibraryCommands, APresetsFileThatCannotBeReadIsReportedAndNeverWrittenOver)
{
    // Both paths are prepared once and used in turn; the damaged file must keep its bytes through
    // the second pass as well.
    const QString file = path(QStringLiteral("presets.prstx"));
    const QString folder = path(QStringLiteral("folder.prstx"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The element is never closed, so the text is not well-formed XML and cannot be parsed.
    damaged.write("<Presets><Preset caption=\"mine\"");
    damaged.close();
    const QByteArray before = readAll(file);
    // A damaged file, and a folder where the file should be.
    for (const QString& stored : {file, folder}) {
        SCOPED_TRACE(stored.toStdString());
        projectStore().setValue(QStringLiteral("presets_file"), stored);
        // Armed before the window starts, because the report belongs to start-up. It may come
        // after the workspace is ready, hence the wait that follows openExample().
        auto reading = answerNextBox(QMessageBox::Ok);
        openExample();
        ASSERT_TRUE(windowtest::waitFor([&] { return reading->seen; }, 60000));
        EXPECT_EQ(reading->title, QStringLiteral("Presets file"));
        EXPECT_TRUE(reading->text.contains(stored)) << reading->text.toStdString();
        // The unreadable file leaves an empty package in the window. Saving that package would
        // wipe the user's presets, which is what the rest of the pass guards against.
        EXPECT_TRUE(captions(window->presets()).isEmpty());

        select({group});
        // The refusal has to come instead of the editor, so the watch runs from before the key
        // press until the end of the pass.
        EditorWatch editors;
        auto refusal = answerNextBox(QMessageBox::Ok);
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(windowtest::waitFor([&] { return refusal->seen; }, 60000));
        EXPECT_EQ(refusal->title, QStringLiteral("Presets file"));
        EXPECT_TRUE(refusal->text.contains(stored)) << refusal->text.toStdString();
        EXPECT_EQ(editors.shown, 0);
        EXPECT_EQ(readAll(file), before);
        EXPECT_TRUE(QFileInfo(folder).isDir());
        // The next path is read only at the start of a new window.
        window.reset();
    }
}

// A presets file read at start-up that cannot be written when the preset
// is made is reported, and stays what it is.
TEST_F(LibraryCommands, APresetsFileThatCannotBeWrittenIsReported)
{
    // Unlike the test before, the presets are read properly at start-up, so the editor does open
    // and the failure comes only when Ok writes the file.
    const QString file = writeOldPresets();
    projectStore().setValue(QStringLiteral("presets_file"), file);
    openExample();
    ASSERT_EQ(captions(window->presets()), QStringList{"old"});
    // A folder takes the file's place after it was read.
    ASSERT_TRUE(QFile::remove(file));
    // A folder cannot be opened for writing whatever rights the user has, so this fails reliably
    // even for root, where taking away write permission would not.
    ASSERT_TRUE(QDir().mkpath(file));

    select({group});
    // Two answers are waiting at once: the editor is accepted first, and the message box appears
    // once the write has failed.
    auto writing = answerNextBox(QMessageBox::Ok);
    whenShown<EditPresetsForm>([](EditPresetsForm* editor) {
        QTest::mouseClick(
            editor->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
    });
    action("actionCreate_preset")->trigger();
    ASSERT_TRUE(windowtest::waitFor([&] { return writing->seen; }, 60000));
    EXPECT_EQ(writing->title, QStringLiteral("Presets file"));
    EXPECT_TRUE(writing->text.contains(file)) << writing->text.toStdString();
    EXPECT_TRUE(QFileInfo(file).isDir());
}

// ------------------------------------------------------------ New Gallery

// Types the name into the new-gallery dialog and presses OK.
void nameTheGallery(const QString& name)
{
    // The name is captured by value because the handler runs after this function has returned.
    // Call it before triggering New Gallery; the dialog is then filled in and accepted from inside
    // the trigger.
    whenShown<NewStrokesGallery>([name](NewStrokesGallery* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("galleryName"));
        field->setFocus();
        QTest::keyClicks(field, name);
        // With QUILLION_SHOT_DIR set, a picture of the filled dialog is saved there; the test's
        // result does not depend on it.
        if (qEnvironmentVariableIsSet("QUILLION_SHOT_DIR"))
            dialog->grab().save(qEnvironmentVariable("QUILLION_SHOT_DIR") + QStringLiteral("/new-gallery.png"));
        // The location shown is the one the file goes to.
        EXPECT_EQ(QDir(dialog->findChild<QLineEdit*>(QStringLiteral("galleryLocation"))->text()).absoluteFilePath(
                      name + QStringLiteral(".glrx")),
                  dialog->galleryPathFileName());
        QTest::mouseClick(
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
    });
}

TEST_F(LibraryCommands, NewGalleryWritesItsFileAndAsksBeforeOverwriting)
{
    // Points the program's gallery folder at the test's own directory; set before the window
    // starts.
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("gallery_config"))
        .setValue(QStringLiteral("gallery_location"), files.path());
    openExample();
    const QString file = QDir(files.path()).absoluteFilePath(QStringLiteral("G1.glrx"));

    nameTheGallery(QStringLiteral("G1"));
    action("actionNew_Gallery")->trigger();
    ASSERT_TRUE(QFileInfo::exists(file));
    vGallery written;
    ASSERT_TRUE(written.read(file));
    EXPECT_EQ(written.title(), QStringLiteral("G1"));
    // The dock is looked up by its object name, which is the gallery's name.
    auto* galleryDock = window->findChild<QDockWidget*>(QStringLiteral("G1"));
    ASSERT_TRUE(galleryDock);
    EXPECT_TRUE(galleryDock->isVisible());

    // Marked, so that a rewrite shows.
    {
        // The inner scope closes the file, so the added line break is on disk before the bytes are
        // read back. A gallery written anew lacks it, which tells a rewrite from an untouched file
        // even if the gallery's content is equal.
        QFile marked(file);
        ASSERT_TRUE(marked.open(QIODevice::Append));
        marked.write("\n");
    }
    const QByteArray before = readAll(file);
    nameTheGallery(QStringLiteral("G1"));
    // The question comes after the name dialog, within the same trigger, so both answers are
    // prepared in advance.
    auto no = answerNextBox(QMessageBox::No);
    action("actionNew_Gallery")->trigger();
    ASSERT_TRUE(no->seen);
    EXPECT_EQ(no->title, QStringLiteral("Gallery %1 already exsists").arg(file));
    EXPECT_EQ(no->text, QStringLiteral("Do you want overwrite it ?"));
    EXPECT_EQ(readAll(file), before);

    nameTheGallery(QStringLiteral("G1"));
    auto yes = answerNextBox(QMessageBox::Yes);
    action("actionNew_Gallery")->trigger();
    ASSERT_TRUE(yes->seen);
    // The marked bytes are gone, so the file was rewritten, and the read that follows shows it is
    // still a whole gallery.
    EXPECT_NE(readAll(file), before);
    EXPECT_TRUE(written.read(file));
}

TEST_F(LibraryCommands, AGalleryFileThatCannotBeWrittenIsReportedAndNoDockStandsForIt)
{
    // The parent folders do not exist, so no file can be created at this path.
    const QString missing = path(QStringLiteral("no/such/folder"));
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("gallery_config"))
        .setValue(QStringLiteral("gallery_location"), missing);
    openExample();
    nameTheGallery(QStringLiteral("G2"));
    auto warned = answerNextBox(QMessageBox::Ok);
    action("actionNew_Gallery")->trigger();
    ASSERT_TRUE(windowtest::waitFor([&] { return warned->seen; }, 60000));
    EXPECT_TRUE(warned->text.contains(QStringLiteral("G2.glrx"))) << warned->text.toStdString();
    // A dock for a gallery that has no file would look like a success, so none may be left behind.
    EXPECT_FALSE(window->findChild<QDockWidget*>(QStringLiteral("G2")));
}

// Open Gallery starts where New Gallery writes; a new gallery's dock opens
// inside the screen, over the window.
TEST_F(LibraryCommands, GalleriesOpenFromTheirFolderAndOnTheScreen)
{
    // A folder of its own below the test directory, so that finding it in the Open dialog cannot
    // come from a default that happens to match.
    const QString folder = QDir(files.path()).absoluteFilePath(QStringLiteral("galleries"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("gallery_config"))
        .setValue(QStringLiteral("gallery_location"), folder);
    openExample();
    // The window away from the screen's top left corner.
    QScreen* screen = window->screen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // Half the screen in size, placed 20 pixels up and left of the centre. On a 1920x1080 area at
    // (0, 0) that is 960x540 at (940, 520), ending at (1900, 1060). A dock placed by window
    // coordinates taken as screen ones would land near the corner, away from the window.
    window->resize(area.width() / 2, area.height() / 2);
    window->move(area.left() + area.width() / 2 - 20, area.top() + area.height() / 2 - 20);
    QCoreApplication::processEvents();

    nameTheGallery(QStringLiteral("G5"));
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuFile"), action("actionNew_Gallery")));
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).absoluteFilePath(QStringLiteral("G5.glrx"))));
    auto* galleryDock = window->findChild<QDockWidget*>(QStringLiteral("G5"));
    ASSERT_TRUE(galleryDock);
    // The frame's geometry is dependable only once the window system has shown the dock.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(galleryDock));
    EXPECT_TRUE(galleryDock->isFloating());
    const QRect placed = galleryDock->frameGeometry();
    // The whole frame, title bar included, must lie within the available area, while only the
    // dock's centre has to be over the window.
    EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                       << placed.height();
    EXPECT_TRUE(window->frameGeometry().contains(placed.center()));

    auto dialog = windowtest::answerNextFileDialog(QString());
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuFile"), action("actionOpen_Gallery")));
    ASSERT_TRUE(windowtest::waitFor([&] { return dialog->seen; }, 60000));
    EXPECT_EQ(dialog->title, QStringLiteral("Open gallery"));
    // Both sides go through QDir, so a trailing slash or a relative form makes no difference.
    EXPECT_EQ(QDir(dialog->folder).absolutePath(), QDir(folder).absolutePath());
}

// What the Properties panel's angle fields show.
QList<double> anglesShown()
{
    // Walks the item tree of each panel whose source is GroupPanel.qml and collects in tree order,
    // so one angle may be listed more than once. It is a std::function because the lambda has to
    // call itself.
    QList<double> values;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item)
            return;
        // A field counts when it is visible, ends in a degree sign and has a `value`. Reading a
        // property an item lacks gives an invalid QVariant, which is also null, so the last test
        // keeps items without a `kind` and drops those that have one set.
        if (item->isVisible() && item->property("suffix").toString() == QString(QChar(0x00b0))
            && item->property("value").isValid() && item->property("kind").isNull())
            values << item->property("value").toDouble();
        // Children are visited even when the item itself was not counted, since the fields sit
        // deep inside layout items.
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    for (QtQuick2ApplicationViewer* panel : paneltest::panels())
        if (panel->source().toString().endsWith(QStringLiteral("GroupPanel.qml")))
            walk(panel->quickWindow()->contentItem());
    return values;
}

TEST_F(LibraryCommands, AGalleryItemAppliedShowsItsValuesInThePropertiesAtOnce)
{
    // A gallery of one form whose lines run at 45 degrees.
    const QString file = path(QStringLiteral("angles.glrx"));
    {
        // The gallery is built in memory and saved to a file, then opened through the menu as a
        // user would. Its 45 degrees differ from the example's 30, so the panel tells which form
        // it shows.
        vGallery top(QStringLiteral("angles"), vGallery(vxGraphics()));
        TStrokesGroup form;
        form->setCaption(QStringLiteral("diagonal"));
        TLinearStrokesTemplate lines;
        lines->angle = 45;
        lines->interval = 2.0;
        form->add(lines);
        top.addItem(form);
        StorageData storage;
        ASSERT_TRUE(top.save(file, &storage));
    }
    openExample();
    auto opened = windowtest::answerNextFileDialog(file);
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuFile"), action("actionOpen_Gallery")));
    ASSERT_TRUE(windowtest::waitFor([&] { return opened->seen; }, 60000));
    auto* galleryDock = window->findChild<QDockWidget*>(QStringLiteral("angles"));
    ASSERT_TRUE(galleryDock);
    auto* items = galleryDock->findChild<QListWidget*>();
    ASSERT_TRUE(items);

    // The example's form: its first lines run at 30 degrees.
    select({group});
    // The panel must be seen showing the old angle first; otherwise finding 45 later would not
    // prove that it changed.
    EVENTUALLY(anglesShown().contains(30.0));
    EXPECT_FALSE(anglesShown().contains(45.0));

    QListWidgetItem* diagonal = nullptr;
    // The list is searched again on each try until the item is there; the lambda is called on the
    // spot and gives null while it is missing.
    EVENTUALLY((diagonal = [&]() -> QListWidgetItem* {
                   for (int i = 0; i < items->count(); ++i) {
                       if (items->item(i)->text() == QStringLiteral("diagonal"))
                           return items->item(i);
                   }
                   return nullptr;
               }()) != nullptr);
    const QPoint at = items->visualItemRect(diagonal).center();
    // A click selects the item and the double click at the same point applies it to the selected
    // group.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, at);
    // Read through the handle taken before the double click, so the group itself was changed and
    // not replaced by another object.
    ASSERT_EQ(TLinearStrokesTemplate(group->childAt(0))->angle, 45.0);
    // The panel shows the applied form without another selection.
    EVENTUALLY(anglesShown().contains(45.0));
    EXPECT_FALSE(anglesShown().contains(30.0));
}

// ------------------------------------------------------------ Add to Gallery

TEST_F(LibraryCommands, AddToGalleryStoresACopyAtTheOriginWithPinnedMasks)
{
    openExample();
    TLayer layer;
    ASSERT_TRUE(view->getActiveLayer(layer));
    // The group is moved so that its box starts at (100, 50).
    const auto placement = [](const TGraphicsBase& object) {
        // The bounding box is in the object's own coordinates; mapping it through the transform
        // gives its place in the parent, which is where a shift shows.
        return object->transform().mapRect(object->boundingRect());
    };
    // Moves by the difference between the wanted and the present corner: a box at (30, 80) would
    // be moved by (70, -30). The result is away from the origin, so that a copy at (0, 0) must
    // have been moved there.
    group->translate(QPointF(100, 50) - placement(group).topLeft());
    const QRectF placed = placement(group);
    ASSERT_NEAR(placed.left(), 100.0, 1e-6);
    ASSERT_NEAR(placed.top(), 50.0, 1e-6);

    vGallery gallery(QStringLiteral("G"), vGallery(vxGraphics()));
    QAction entry(QStringLiteral("G"), nullptr);
    // The menu entry carries the id under which the environment stored the gallery, not the
    // gallery itself; the command finds the gallery again by this id.
    entry.setData(vEnvironment::storeObject(gallery));
    select({group});
    QSignalSpy changed(vEnvironment::instance(), &vEnvironment::galleryChanged);
    // Read after the group was moved, so only steps made by the command itself would show.
    const int steps = view->undoStack()->count();

    window->_add_to_gallery_action_triggered(&entry);
    ASSERT_EQ(gallery.items().size(), 1);
    ASSERT_EQ(changed.count(), 1);
    // The signal has to carry this very gallery, hence the comparison of data pointers.
    EXPECT_EQ(changed.first().first().value<TGraphicsBase>().data(), gallery.data());
    const TGraphicsBase copy = gallery.items().first();
    EXPECT_NE(copy.data(), group.data());
    QList<TStrokesGroup> copied;
    strokesGroups(copy, copied);
    ASSERT_FALSE(copied.isEmpty());
    const double resolution = view->document().resolution();
    for (const TStrokesGroup& strokes : copied) {
        // Each strokes group in the copy, nested ones included, must be pinned and own a 1x1
        // picture, so that none is left depending on the picture of the document it came from.
        EXPECT_TRUE(strokes->isMaskPinned());
        const TPict own = strokes->ownSourcePict();
        ASSERT_FALSE(own.isNull());
        EXPECT_EQ(own->image().size(), QSize(1, 1));
    }
    const QRectF moved = placement(copy);
    EXPECT_NEAR(moved.left(), 0.0, 1e-3);
    EXPECT_NEAR(moved.top(), 0.0, 1e-3);
    // An equal width shows the copy was moved to the origin without being scaled.
    EXPECT_NEAR(moved.width(), placed.width(), 1e-3);
    EXPECT_GT(resolution, 0.0);
    // The selected object stays where it was, and nothing is undoable.
    EXPECT_EQ(placement(group), placed);
    EXPECT_EQ(view->undoStack()->count(), steps);
}

TEST_F(LibraryCommands, AddToGalleryWithoutItsGalleryOrACopyAddsNothingBroken)
{
    openExample();
    TLayer layer;
    ASSERT_TRUE(view->getActiveLayer(layer));
    // Put into the active layer so that it can be selected like a real object, while duplicating
    // it is bound to fail.
    TGraphicsBase unknown(new UnknownKindData);
    layer->add(unknown);

    vGallery gallery(QStringLiteral("G"), vGallery(vxGraphics()));
    const unsigned int galleryEntry = vEnvironment::storeObject(gallery);
    struct Case
    {
        const char* what;
        QVariant entry;
        QList<TGraphicsBase> selection;
        int itemsAdded;
    };
    // The first three cases have a good selection and a bad entry, the last two a good entry and
    // an unreadable object. The very last mixes both kinds, with the unreadable one first, so a
    // command that stopped at the first failure would add 0 items instead of 1.
    const Case cases[] = {
        {"an entry whose gallery was never stored", QVariant(0xfffffff0u), {group}, 0},
        {"an entry that names a strokes group, not a gallery",
         QVariant(vEnvironment::storeObject(group)), {group}, 0},
        {"an entry with no id", QVariant(), {group}, 0},
        {"a selection whose one copy cannot be read back", QVariant(galleryEntry), {unknown}, 0},
        {"the copy that can be read goes in, the other not", QVariant(galleryEntry), {unknown, group}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gallery is shared by the cases, so each one counts from what the earlier ones left.
        const int before = gallery.items().size();
        select(c.selection);
        QSignalSpy changed(vEnvironment::instance(), &vEnvironment::galleryChanged);
        QAction entry(QStringLiteral("G"), nullptr);
        entry.setData(c.entry);
        window->_add_to_gallery_action_triggered(&entry);
        EXPECT_EQ(gallery.items().size(), before + c.itemsAdded);
        for (const TGraphicsBase& item : gallery.items())
            EXPECT_FALSE(item.isNull());
        // One signal for a command that added something, none for one that did not.
        EXPECT_EQ(changed.count(), c.itemsAdded > 0 ? 1 : 0);
    }
    // Passes if the call returns at all: a missing action must be put up with.
    window->_add_to_gallery_action_triggered(nullptr);
}

// ------------------------------------------------------------ Dropped items

TEST_F(LibraryCommands, ThreeDroppedItemsAreThreeStepsAndBecomeTheSelection)
{
    openExample();
    TLayer layer;
    ASSERT_TRUE(view->getActiveLayer(layer));
    const int children = layer->getChildsCount();
    QImage pixel(1, 1, QImage::Format_ARGB32);
    QList<TGraphicsBase> dropped;
    for (int i = 0; i < 3; ++i) {
        // The copies are made the way the window makes them, then given an own picture like a
        // gallery item has. Without that, the later check that the drop removes it would pass for
        // nothing.
        TGraphicsBase copy = window->duplicate(group);
        ASSERT_FALSE(copy.isNull());
        QList<TStrokesGroup> inner;
        strokesGroups(copy, inner);
        for (const TStrokesGroup& strokes : inner)
            strokes->setOwnSourcePict(TPict(pixel, 1.0, 1.0));
        dropped << copy;
    }
    const int steps = view->undoStack()->count();
    // Stands in for the drop itself: the view's signal is sent directly, and the results are
    // checked right after without running the event loop.
    emit view->objectsArrived(dropped);

    // One step for each item, so the user can take back a single one; with one step for the whole
    // drop, the undo at the end would remove all three.
    ASSERT_EQ(view->undoStack()->count(), steps + 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view->undoStack()->text(steps + i), QStringLiteral("add item"));
    EXPECT_EQ(layer->getChildsCount(), children + 3);
    const TGraphicsGroup selection = view->selection(false);
    ASSERT_EQ(selection->getChildsCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Equal data pointers in equal order: the dropped objects themselves went into the layer
        // and the selection, not further copies.
        EXPECT_EQ(selection->childAt(i).data(), dropped.at(i).data());
        QList<TStrokesGroup> inner;
        strokesGroups(dropped.at(i), inner);
        // They follow the pictures of the place they landed in.
        for (const TStrokesGroup& strokes : inner)
            EXPECT_TRUE(strokes->ownSourcePict().isNull());
    }
    view->undoStack()->undo();
    EXPECT_EQ(layer->getChildsCount(), children + 2);
}

// A form dropped from a gallery shows its strokes on the canvas with no
// Render asked for, built where it landed (it showed the picture until
// Render).
TEST_F(LibraryCommands, ADroppedFormShowsItsStrokesAtOnce)
{
    openExample();
    // Strokes are expected without the Render command, which depends on automatic rendering being
    // on.
    ASSERT_TRUE(action("actionAuto")->isChecked());
    // The first rendering has to be over before the copy is made and the original hidden, or its
    // late result could mix with that of the drop.
    windowtest::awaitRender();
    const TGraphicsBase copy = window->duplicate(group);
    ASSERT_FALSE(copy.isNull());
    // The form it was copied from is out of sight: only the copy shows.
    group->setVisible(false);
    emit view->objectsArrived({copy});
    windowtest::awaitRender();
    QCoreApplication::processEvents();
    const QImage dropped = testsupport::viewFramebuffer(*view);

    // An explicit Render of the same scene gives the reference picture that the view after the
    // drop is compared with.
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuStrokes"), action("actionRender")));
    windowtest::awaitRender();
    QCoreApplication::processEvents();
    const QImage rendered = testsupport::viewFramebuffer(*view);

    const int ink = windowtest::inkIn(rendered, rendered.rect());
    // Two blank pictures would agree perfectly, so the reference must show real ink first. The
    // allowance grows with it: for 5000 inked pixels fewer than 50 may differ.
    ASSERT_GT(ink, 1000);
    EXPECT_LT(windowtest::differingPixels(dropped, rendered), ink / 100) << "of " << ink << " inked pixels";
}

// ------------------------------------------------------------ Clipboard

// Runs a program to its end while this process keeps answering the X
// server: a client reading our clipboard waits on us.
QByteArray xclipOut(const QString& type)
{
    QProcess xclip;
    xclip.start(testsupport::findProgram("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), type});
    QElapsedTimer clock;
    clock.start();
    // Takes turns between answering events and waiting for the program, 10 ms each. Waiting alone
    // would lock up: xclip waits for the data, which this process can only hand over from its
    // event loop. After 60 seconds the program is killed.
    while (xclip.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        xclip.waitForFinished(10);
    }
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished(5000);
        return QByteArray();
    }
    // A timeout and a failing exit code both give empty data, which the caller notices because its
    // own data is known not to be empty.
    return xclip.exitCode() == 0 ? xclip.readAllStandardOutput() : QByteArray();
}

TEST_F(LibraryCommands, IllustratorDataAndPdfCopiedComeBackFromTheXClipboardUnchanged)
{
    QUILLION_REQUIRE(!testsupport::findProgram("xclip").isEmpty(), "xclip");
    // On another platform Qt's clipboard is not the X selection that xclip reads, so there would
    // be nothing to compare.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the X clipboard needs the xcb platform";
    // Held until the end, since another program taking over the clipboard between the copy and
    // xclip's read would change what is served.
    testsupport::ClipboardLock clipboardLock;
    ASSERT_TRUE(clipboardLock.locked());
    openExample();
    select({group});
    QAction* copyAi = action("actionCopy_AICB");
    ASSERT_TRUE(copyAi->isEnabled());
    copyAi->trigger();
    // The program's own view of the clipboard, used as the reference for what the other client
    // receives.
    const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(mime);
    for (const char* type : {"application/x-adobe-aicb", "application/pdf"}) {
        SCOPED_TRACE(type);
        const QByteArray ours = mime->data(QLatin1String(type));
        // Without this, two empty results would count as equal.
        ASSERT_FALSE(ours.isEmpty());
        const QByteArray served = xclipOut(QLatin1String(type));
        // The size is compared on its own, so that a cut-off transfer shows as two numbers; the
        // bytes are compared as a plain truth value, which keeps binary data out of the failure
        // message.
        EXPECT_EQ(served.size(), ours.size());
        EXPECT_TRUE(served == ours);
    }
    // Equality only shows that the transfer is faithful; the opening bytes show that each type
    // really holds PostScript or PDF data.
    EXPECT_TRUE(mime->data(QStringLiteral("application/x-adobe-aicb")).startsWith("%!PS-Adobe"));
    EXPECT_TRUE(mime->data(QStringLiteral("application/pdf")).startsWith("%PDF"));
}

} // namespace
