// The preset properties dialog as a user meets it, opened as the browser in
// its edit mode opens it: a real dialog, its buttons clicked, its file
// dialog answered, the clipboard of the test X server; judged by the preset
// it leaves, what it shows, what it announces and what the browser writes.

#include "BuiltInPackages.h"
#include "PresetEditorTestSupport.h"

#include "library/PresetProperties.h"
#include "library/PresetsFrame.h"
#include "library/PresetsWidget.h"
#include "support/ClipboardLock.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace presettest;

namespace {

// What to do in the dialog once it shows, then how to end it.
using Steps = std::function<void(PresetProperties*)>;

// The name is the widget's object name, not its label: "loadPixmap" finds the button that reads
// "Load pixmap". A name that matches nothing gives a null pointer.
QPushButton* buttonOf(PresetProperties* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Finds the button by its standard role, so the tests do not depend on the text written on it.
QPushButton* boxButton(PresetProperties* dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
}

QLineEdit* captionOf(PresetProperties* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("captionEdit"));
}

// What the label displays, as opposed to what the preset stores; the tests check the two
// separately. The way through a pixmap can change the pixel format, so whole images are brought to
// one format before they are compared.
QImage shownIcon(PresetProperties* dialog)
{
    return dialog->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap(Qt::ReturnByValue).toImage();
}

// Goes through key events instead of setText, so the field reacts as it does to a user. Selecting
// all and deleting first makes the text replace the old caption instead of joining it.
void typeCaption(PresetProperties* dialog, const QString& text)
{
    QLineEdit* edit = captionOf(dialog);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

class PresetPropertiesDialog : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(settings.dir.isValid()); }

    // Builds a path in the scratch directory without creating anything, so it can also name a file
    // that does not exist.
    QString path(const QString& name) const { return settings.dir.filePath(name); }

    // Opens the dialog for the preset as its openers do and runs the steps
    // inside it; whether it was accepted.
    bool run(const vPresetTemplate& preset, Steps steps)
    {
        // The expectations sit inside the steps. Without this flag a dialog that did not open
        // would skip them all and the test could still pass.
        bool shown = false;
        // Has to be set up before editPreset, which returns once the dialog is closed. The steps
        // must therefore end the dialog themselves, with Ok or Cancel. Capturing by reference
        // works because these locals outlive that call.
        whenShown<PresetProperties>([&](PresetProperties* dialog) {
            shown = true;
            steps(dialog);
        });
        QWidget opener;
        const bool accepted = PresetProperties::editPreset(preset, &opener);
        EXPECT_TRUE(shown);
        return accepted;
    }

    // Loads the file through the Load pixmap button, answering its dialog.
    void loadPixmap(PresetProperties* dialog, const QString& file)
    {
        // The answer is arranged before the click, since the file dialog opens and closes while
        // the click is being handled. What was seen of it is read afterwards.
        auto seen = answerNextFileDialog(file);
        QTest::mouseClick(buttonOf(dialog, "loadPixmap"), Qt::LeftButton);
        EXPECT_TRUE(seen->seen);
        // The lists are compared in order, so swapping the two filters fails here too.
        EXPECT_EQ(seen->filters, (QStringList{"PNG (*.png)", "Bitmap (*.bmp)"}));
    }

    // The framework builds a new fixture for each test, so files and settings from one test do not
    // reach the next.
    ScratchSettings settings;
};

TEST_F(PresetPropertiesDialog, ShowsTheFormAndThePreset)
{
    const vPresetTemplate preset = colouredPreset(QStringLiteral("red"), QColor(220, 0, 0));
    // The preview is one solid colour, so its centre pixel is enough to tell which picture the
    // label shows.
    run(preset, [](PresetProperties* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Preset properties"));
        EXPECT_EQ(captionOf(dialog)->text(), QStringLiteral("red"));
        EXPECT_EQ(centre(shownIcon(dialog)), QColor(220, 0, 0));
        // Gathered in the order of the object names and compared as one list, so a failure prints
        // all the labels together.
        QStringList texts;
        for (const char* name : {"pastePixmap", "copyButton", "loadPixmap"})
            texts << buttonOf(dialog, name)->text();
        EXPECT_EQ(texts, (QStringList{"Paste", "Copy", "Load pixmap"}));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("iconLabel"))->size(), QSize(100, 100));
        // Optional screenshot: with the variable unset or empty nothing is saved, and the checks
        // are the same either way.
        const QString dir = qEnvironmentVariable("QUILLION_SHOT_DIR");
        if (!dir.isEmpty())
            dialog->grab().save(QDir(dir).filePath(QStringLiteral("preset-properties.png")));
        boxButton(dialog, QDialogButtonBox::Cancel)->click();
    });
    // A preset without preview shows the placeholder, rendering nothing.
    const vPresetTemplate bare = colouredPreset(QStringLiteral("bare"), QColor());
    const QImage empty = TPict(vEnvironment::emptyIcon())->image();
    // Images of different formats can compare unequal though they look alike, hence the conversion
    // on both sides.
    run(bare, [&](PresetProperties* dialog) {
        EXPECT_EQ(shownIcon(dialog).convertToFormat(QImage::Format_ARGB32),
                  empty.convertToFormat(QImage::Format_ARGB32));
        boxButton(dialog, QDialogButtonBox::Cancel)->click();
    });
    // Showing the placeholder must not store it: the preset still has no preview after the dialog
    // has closed.
    EXPECT_TRUE(bare->preview().isNull());
}

TEST_F(PresetPropertiesDialog, CancelGivesBackTheCaptionAndPictureOfTheStart)
{
    const QString png = path(QStringLiteral("yellow.png"));
    ASSERT_TRUE(solid(QColor(250, 240, 0), 64, 48).save(png));
    const QString bmp = path(QStringLiteral("teal.bmp"));
    ASSERT_TRUE(solid(QColor(0, 128, 128), 20, 20).save(bmp));

    // One way to change the preset before Cancel. The invalid colour and the empty file name
    // switch off the parts of the loop that need them.
    struct Case
    {
        const char* what;
        QColor before; // invalid: no preview
        QString file;  // empty: no picture loaded
        QColor loaded;
    };
    // Crosses preset with or without preview with picture loaded or not, and uses both file types
    // the filter offers. In the second row the preset starts bare, holds teal (0, 128, 128) after
    // loading, and must be without a preview again after Cancel.
    const Case cases[] = {
        {"load with a preview", QColor(220, 0, 0), png, QColor(250, 240, 0)},
        {"load without a preview", QColor(), bmp, QColor(0, 128, 128)},
        {"caption edited only", QColor(220, 0, 0), QString(), QColor()},
        {"caption edited only, no preview", QColor(), QString(), QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vPresetTemplate preset = colouredPreset(QStringLiteral("start"), c.before);
        // Kept so that data() can be compared later: Cancel has to bring back the very same
        // picture object, not one that merely looks the same.
        const TGraphicsBase previewBefore = preset->preview();
        // Created after the preset, so it counts just what happens while the dialog is in use.
        QSignalSpy announced(vEnvironment::instance(), &vEnvironment::presetChanged);
        const bool accepted = run(preset, [&](PresetProperties* dialog) {
            typeCaption(dialog, QStringLiteral("typed"));
            if (!c.file.isEmpty()) {
                loadPixmap(dialog, c.file);
                // Loading applies the typed caption and shows the picture.
                EXPECT_EQ(preset->caption(), QStringLiteral("typed"));
                // The picture is already in the preset while the dialog is still open, so Cancel
                // has something to undo rather than merely something to discard.
                EXPECT_EQ(centre(previewImage(preset)), c.loaded);
                EXPECT_EQ(centre(shownIcon(dialog)), c.loaded);
            }
            boxButton(dialog, QDialogButtonBox::Cancel)->click();
        });
        EXPECT_FALSE(accepted);
        // Holds even in the rows where loading changed the preset on the way: a change that is
        // taken back is not announced.
        EXPECT_EQ(announced.count(), 0);
        EXPECT_EQ(preset->caption(), QStringLiteral("start"));
        EXPECT_EQ(preset->preview().data(), previewBefore.data());
        EXPECT_EQ(preset->preview().isNull(), !c.before.isValid());
        if (c.before.isValid()) {
            EXPECT_EQ(centre(previewImage(preset)), c.before);
        }
    }
}

// Three ways to fail: a text file with a PNG name, a real PNG of extreme width, and a file that is
// not there. Each must give one message and leave both the picture and the typed caption alone.
TEST_F(PresetPropertiesDialog, APictureThatCannotBeUsedIsRefusedAndTheOldStays)
{
    const QString text = path(QStringLiteral("notes.png"));
    ASSERT_TRUE(writeBytes(text, "no picture here"));
    const QString wide = path(QStringLiteral("wide.png"));
    // One pixel high, so the file is easily written although the image is 40,000 pixels wide.
    ASSERT_TRUE(solid(QColor(0, 0, 0), 40000, 1).save(wide));
    for (const QString& file : {text, wide, path(QStringLiteral("gone.bmp"))}) {
        SCOPED_TRACE(file.toStdString());
        const vPresetTemplate preset = colouredPreset(QStringLiteral("start"), QColor(220, 0, 0));
        const TGraphicsBase previewBefore = preset->preview();
        // Created anew in each round, so the count starts at zero for every file.
        BoxWatcher boxes;
        run(preset, [&](PresetProperties* dialog) {
            typeCaption(dialog, QStringLiteral("typed"));
            loadPixmap(dialog, file);
            // Checked straight after the click, so the message has to come from loading and not
            // from closing the dialog.
            EXPECT_EQ(boxes.count, 1);
            // The message must name the file, and the name without its directory is enough.
            EXPECT_TRUE(boxes.texts.value(0).contains(QFileInfo(file).fileName())) << boxes.texts.value(0).toStdString();
            EXPECT_EQ(centre(shownIcon(dialog)), QColor(220, 0, 0));
            EXPECT_EQ(captionOf(dialog)->text(), QStringLiteral("typed"));
            boxButton(dialog, QDialogButtonBox::Ok)->click();
        });
        // Ok keeps the typed caption; the picture is the old one.
        EXPECT_EQ(preset->preview().data(), previewBefore.data());
        EXPECT_EQ(preset->caption(), QStringLiteral("typed"));
    }
}

TEST_F(PresetPropertiesDialog, PasteTakesTheClipboardPictureAndDropsTheTypedCaption)
{
    // The clipboard belongs to the whole X server, so other tests could change it between a copy
    // and a check. The lock is held until the test ends.
    testsupport::ClipboardLock lock;
    ASSERT_TRUE(lock.locked());
    const vPresetTemplate preset = colouredPreset(QStringLiteral("start"), QColor(220, 0, 0));
    const TGraphicsBase previewBefore = preset->preview();

    // No picture on the clipboard: nothing happens.
    QApplication::clipboard()->setText(QStringLiteral("only text"));
    // Clipboard changes can arrive with a delay on X, so the test waits for the new state before
    // opening the dialog.
    EVENTUALLY(!QApplication::clipboard()->mimeData()->hasImage());
    run(preset, [&](PresetProperties* dialog) {
        typeCaption(dialog, QStringLiteral("typed"));
        QTest::mouseClick(buttonOf(dialog, "pastePixmap"), Qt::LeftButton);
        EXPECT_EQ(captionOf(dialog)->text(), QStringLiteral("typed"));
        EXPECT_EQ(centre(shownIcon(dialog)), QColor(220, 0, 0));
        boxButton(dialog, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(preset->preview().data(), previewBefore.data());
    EXPECT_EQ(preset->caption(), QStringLiteral("start"));

    // A picture: shown at once; the typed caption gives way to the stored
    // one, and Cancel takes the picture back.
    QApplication::clipboard()->setImage(solid(QColor(10, 20, 240), 30, 30));
    EVENTUALLY(QApplication::clipboard()->mimeData()->hasImage());
    run(preset, [&](PresetProperties* dialog) {
        typeCaption(dialog, QStringLiteral("typed"));
        QTest::mouseClick(buttonOf(dialog, "pastePixmap"), Qt::LeftButton);
        // Differs from loading a file, which applies the typed caption to the preset: here the
        // field goes from "typed" back to "start".
        EXPECT_EQ(captionOf(dialog)->text(), QStringLiteral("start"));
        EXPECT_EQ(centre(shownIcon(dialog)), QColor(10, 20, 240));
        // As with loading, the preset takes the picture at once, before Ok.
        EXPECT_EQ(centre(previewImage(preset)), QColor(10, 20, 240));
        boxButton(dialog, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(preset->preview().data(), previewBefore.data());

    // The same kept with Ok.
    run(preset, [&](PresetProperties* dialog) {
        QTest::mouseClick(buttonOf(dialog, "pastePixmap"), Qt::LeftButton);
        boxButton(dialog, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(centre(previewImage(preset)), QColor(10, 20, 240));
}

TEST_F(PresetPropertiesDialog, CopyPutsThePreviewOrThePlaceholderOnTheClipboard)
{
    testsupport::ClipboardLock lock;
    ASSERT_TRUE(lock.locked());
    struct Case
    {
        const char* what;
        QColor preview;
    };
    for (const Case& c : {Case{"with preview", QColor(0, 200, 0)}, Case{"without preview", QColor()}}) {
        SCOPED_TRACE(c.what);
        // Text goes first, so that an image found later must come from the Copy button and not
        // from the previous round.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        EVENTUALLY(!QApplication::clipboard()->mimeData()->hasImage());
        const vPresetTemplate preset = colouredPreset(QStringLiteral("p"), c.preview);
        run(preset, [&](PresetProperties* dialog) {
            QTest::mouseClick(buttonOf(dialog, "copyButton"), Qt::LeftButton);
            // Ending with Cancel shows that the copy stays on the clipboard although the dialog
            // was dismissed.
            boxButton(dialog, QDialogButtonBox::Cancel)->click();
        });
        EVENTUALLY(QApplication::clipboard()->mimeData()->hasImage());
        const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
        // The expected image is the full preview or placeholder, not the label's 100 x 100
        // rendering of it.
        const QImage expected = (c.preview.isValid() ? solid(c.preview) : TPict(vEnvironment::emptyIcon())->image())
                                    .convertToFormat(QImage::Format_ARGB32);
        // Compared on its own first, because a wrong size is then reported as numbers.
        EXPECT_EQ(copied.size(), expected.size());
        EXPECT_EQ(copied, expected);
        // Copying gives the preset no preview.
        EXPECT_EQ(preset->preview().isNull(), !c.preview.isValid());
    }
}

// The opener of the running program: the browser in its edit mode, on a
// package file of the user's.
TEST_F(PresetPropertiesDialog, OkFromTheBrowserAnnouncesOnceAndTheBrowserRewritesItsFile)
{
    const QString file = path(QStringLiteral("mine.prstx"));
    vPresetsPackage package = vPresetsPackage::createInstance();
    package->setCaption(QStringLiteral("Mine"));
    package->add(colouredPreset(QStringLiteral("first"), QColor(220, 0, 0)));
    ASSERT_TRUE(writePackage(package, file));
    // The raw bytes, to prove later that Cancel did not rewrite the file even with equal content.
    const QByteArray before = readAll(file);

    PresetsFrame frame;
    frame.init(PresetsFrame::EditMode);
    frame.addPackage(file);
    frame.resize(402, 305);
    frame.show();
    // The mouse events and the item's position below need a window that is shown and laid out.
    ASSERT_TRUE(testsupport::activateAndWait(frame));
    auto* tabWidget = frame.findChild<QTabWidget*>(QStringLiteral("presetsTab"));
    // The package just added is expected in the last tab, whatever tabs the frame has already.
    tabWidget->setCurrentIndex(tabWidget->count() - 1);
    // Gives null if the tab holds some other kind of widget, which the assertion below catches
    // before it is used.
    auto* widget = qobject_cast<PresetsWidget*>(tabWidget->currentWidget());
    ASSERT_TRUE(widget);
    QListWidget* list = widget->findChild<QListWidget*>(QStringLiteral("presetsList"));
    ASSERT_EQ(list->count(), 1);
    // Item rectangles are in viewport coordinates, so the clicks are sent to the viewport and not
    // to the list itself.
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // A user's double click: a click, then the second press.
    const auto doubleClick = [&] {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    // One spy covers all three openings, so its counts add up: 0 after Cancel, 1 after the first
    // Ok, 2 after the second.
    QSignalSpy announced(vEnvironment::instance(), &vEnvironment::presetChanged);

    // Cancel: nothing announced, nothing written.
    bool shown = false;
    // Arranged again before each opening, as the double click returns after the dialog has been
    // answered.
    whenShown<PresetProperties>([&](PresetProperties* dialog) {
        shown = true;
        typeCaption(dialog, QStringLiteral("never"));
        boxButton(dialog, QDialogButtonBox::Cancel)->click();
    });
    doubleClick();
    ASSERT_TRUE(shown);
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(readAll(file), before);

    // Ok without any change still applies the caption and is announced once.
    shown = false;
    whenShown<PresetProperties>([&](PresetProperties* dialog) {
        shown = true;
        boxButton(dialog, QDialogButtonBox::Ok)->click();
    });
    doubleClick();
    ASSERT_TRUE(shown);
    EXPECT_EQ(announced.count(), 1);

    // Ok with a new caption: announced once more, the file holds it.
    shown = false;
    whenShown<PresetProperties>([&](PresetProperties* dialog) {
        shown = true;
        typeCaption(dialog, QStringLiteral("renamed"));
        boxButton(dialog, QDialogButtonBox::Ok)->click();
    });
    doubleClick();
    ASSERT_TRUE(shown);
    // Fatal, unlike the count checks above, because the next line reads the last announcement and
    // needs one to exist.
    ASSERT_EQ(announced.count(), 2);
    // The announcement carries the preset object held by the browser's package, not a copy of it.
    EXPECT_EQ(announced.last().first().value<TGraphicsBase>().data(), widget->package()->childAt(0).data());
    // Read back from disk right after the double click returns, so the rewrite must be finished by
    // then.
    EXPECT_EQ(captionsOf(readPackage(file)), QStringList{"renamed"});
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("renamed"));
}

} // namespace
