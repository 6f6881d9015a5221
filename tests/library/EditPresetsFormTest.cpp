// The package editor "Template presets" as a user meets it: a real dialog
// under the X server, clicks and keys through QTest, its file dialogs and
// message boxes answered as a user would, judged by what it shows and what
// it writes.

#include "PresetEditorTestSupport.h"

#include "library/EditPresetsForm.h"

#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTest>

using namespace presettest;

namespace {

// Each test gets its own shown editor and settings store. The widgets are looked up by object name
// and belong to the editor, so the plain pointers are valid as long as it lives.
class PresetEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the
        // folder and the widgets without checking them again.
        ASSERT_TRUE(settings.dir.isValid());
        editor.reset(new EditPresetsForm);
        editor->show();
        ASSERT_TRUE(testsupport::showAndWait(*editor));
        list = editor->findChild<QListWidget*>(QStringLiteral("presetsList"));
        preview = editor->findChild<QLabel*>(QStringLiteral("previewLabel"));
        caption = editor->findChild<QLineEdit*>(QStringLiteral("presetCaption"));
        title = editor->findChild<QLineEdit*>(QStringLiteral("presetsTitle"));
        fileInfo = editor->findChild<QLabel*>(QStringLiteral("presetFileInfo"));
        ASSERT_TRUE(list && preview && caption && title && fileInfo);
    }

    QString path(const QString& name) const { return settings.dir.filePath(name); }
    QPushButton* button(const char* name) const { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // The enabled states of apply, load preview and remove, in that order, to be compared with
    // AllOn or AllOff as a whole.
    QList<bool> presetButtons() const
    {
        return {button("applyButton")->isEnabled(), button("loadPreviewButton")->isEnabled(),
                button("removeButton")->isEnabled()};
    }

    QStringList listed() const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // Item rectangles are in viewport coordinates and the viewport is what receives the mouse, so
    // the click goes there and not to the list. The row must exist.
    void clickRow(int row)
    {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    QColor shownPreview() const { return centre(preview->pixmap(Qt::ReturnByValue).toImage()); }
    // The icon may come back smaller than 80 by 80, as QIcon does not scale up; the centre pixel
    // is meaningful at any size.
    QColor iconOf(int row) const
    {
        const QImage icon = list->item(row)->icon().pixmap(80, 80).toImage();
        return centre(icon);
    }

    // Replaces the text by key presses without ending the edit, so the caption is only typed and
    // not yet applied to the preset.
    void typeCaption(const QString& text)
    {
        caption->selectAll();
        QTest::keyClick(caption, Qt::Key_Delete);
        QTest::keyClicks(caption, text);
    }

    // The colours differ clearly, so one centre pixel is enough to tell which preset a preview or
    // an icon belongs to. The package is returned before an editor sees it, and tests keep it to
    // check what the editor did to it.
    vPresetsPackage threePresets()
    {
        vPresetsPackage package = vPresetsPackage::createInstance();
        package->setCaption(QStringLiteral("Mine"));
        package->add(colouredPreset(QStringLiteral("red"), QColor(220, 0, 0)));
        package->add(colouredPreset(QStringLiteral("green"), QColor(0, 200, 0)));
        package->add(colouredPreset(QStringLiteral("blue"), QColor(0, 0, 210)));
        return package;
    }

    // Declared before the editor and so destroyed after it, which keeps the settings and the
    // folder in place until the editor is gone.
    ScratchSettings settings;
    std::unique_ptr<EditPresetsForm> editor;
    QListWidget* list = nullptr;
    QLabel* preview = nullptr;
    QLineEdit* caption = nullptr;
    QLineEdit* title = nullptr;
    QLabel* fileInfo = nullptr;
};

// Indexed like presetButtons(): apply, load preview, remove.
const QList<bool> AllOn{true, true, true};
const QList<bool> AllOff{false, false, false};

// Presets whose preview is a fresh render (256 x 256) rather than the
// picture they were given.
int rendered(const vPresetsPackage& package)
{
    int count = 0;
    for (const TGraphicsBase& preset : package->children())
        count += previewImage(preset).size() == QSize(256, 256) ? 1 : 0;
    return count;
}

TEST_F(PresetEditor, ShowsTheLastPresetCurrentAndApplyRenamesLeavingNoRowCurrent)
{
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Template presets"));
    EXPECT_EQ(presetButtons(), AllOff);
    EXPECT_TRUE(fileInfo->text().isEmpty());

    const vPresetsPackage package = threePresets();
    editor->setPresetsPackage(package);
    EXPECT_EQ(title->text(), QStringLiteral("Mine"));
    EXPECT_EQ(listed(), (QStringList{"red", "green", "blue"}));
    // Setting a package makes its last row current, so the fields and the buttons are in use
    // without a click.
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(presetButtons(), AllOn);
    EXPECT_EQ(caption->text(), QStringLiteral("blue"));
    EXPECT_EQ(shownPreview(), QColor(0, 0, 210));
    EXPECT_EQ(iconOf(0), QColor(220, 0, 0));

    clickRow(1);
    EXPECT_EQ(caption->text(), QStringLiteral("green"));
    EXPECT_EQ(shownPreview(), QColor(0, 200, 0));
    typeCaption(QStringLiteral("leaf"));
    click("applyButton");
    EXPECT_EQ(listed(), (QStringList{"red", "leaf", "blue"}));
    // Read through the package the test kept: the editor works on the package it was given and not
    // on a copy.
    EXPECT_EQ(package->childAt(1)->caption(), QStringLiteral("leaf"));
    // Renaming must leave the stored preview alone; a new render here would lose the green
    // picture.
    EXPECT_EQ(centre(previewImage(package->childAt(1))), QColor(0, 200, 0));
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(presetButtons(), AllOff);
    // The fields keep what they show.
    EXPECT_EQ(caption->text(), QStringLiteral("leaf"));
    EXPECT_EQ(shownPreview(), QColor(0, 200, 0));

    // The title is the package's once editing it ends.
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Renamed"));
    // Return ends the edit without moving the focus, so the change is seen to come from finishing
    // the edit.
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(package->caption(), QStringLiteral("Renamed"));
}

TEST_F(PresetEditor, AnEmptyPackageLeavesTheButtonsOffAndThePreviewEmpty)
{
    editor->setPresetsPackage(vPresetsPackage::createInstance());
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(presetButtons(), AllOff);
    // An empty package has no last row to make current, so there is no preset to take a picture
    // from.
    EXPECT_TRUE(preview->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(PresetEditor, RemovingPresetsTakesThemFromThePackageAndTheLastDisablesTheButtons)
{
    const vPresetsPackage package = threePresets();
    editor->setPresetsPackage(package);
    clickRow(1);
    click("removeButton");
    EXPECT_EQ(listed(), (QStringList{"red", "blue"}));
    // List and package are compared separately, since a row could vanish while its preset stays
    // behind.
    EXPECT_EQ(captionsOf(package), (QStringList{"red", "blue"}));
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(presetButtons(), AllOff);
    // Nothing current: Remove does nothing more.
    button("removeButton")->setEnabled(true);
    // The button was enabled by hand to get past its disabled state; the click then reaches the
    // handler with no current row, and both presets must survive.
    click("removeButton");
    EXPECT_EQ(package->getChildsCount(), 2);

    // Removing leaves no row current, so each pass clicks row 0 again. With two left the list goes
    // to one, then to none, and the buttons must be off after the last.
    for (int left = 2; left > 0; --left) {
        clickRow(0);
        EXPECT_EQ(presetButtons(), AllOn);
        click("removeButton");
        EXPECT_EQ(list->count(), left - 1);
    }
    EXPECT_EQ(package->getChildsCount(), 0);
    EXPECT_EQ(presetButtons(), AllOff);
}

// A small drawing of one colour filling its page.
QByteArray svgOf(QColor colour, int w, int h)
{
    // Each arg() fills all places with the lowest number left, so the width goes into both %1
    // places, then the height into both %2 places. A colour name such as #00a0a0 holds no percent
    // sign, so it cannot be taken for a place.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>")
        .arg(w)
        .arg(h)
        .arg(colour.name())
        .toUtf8();
}

TEST_F(PresetEditor, LoadPreviewKeepsTheRowAndShowsThePictureOrRefusesWhatItCannotUse)
{
    const QString png = path(QStringLiteral("yellow.png"));
    ASSERT_TRUE(solid(QColor(250, 240, 0), 64, 48).save(png));
    const QString jpeg = path(QStringLiteral("grey.jpg"));
    // A uniform grey comes through JPEG's lossy coding unchanged, while a strong colour could
    // shift a little and fail the exact comparison.
    ASSERT_TRUE(solid(QColor(128, 128, 128), 64, 48).save(jpeg));
    const QString svg = path(QStringLiteral("drawing.svg"));
    ASSERT_TRUE(writeBytes(svg, svgOf(QColor(0, 160, 160), 50, 40)));
    const QString text = path(QStringLiteral("notes.png"));
    // The extension is that of a picture, so the refusal has to come from the content.
    ASSERT_TRUE(writeBytes(text, "not a picture at all"));
    // Wider than the largest picture the program handles; a small file all
    // the same.
    const QString wide = path(QStringLiteral("wide.png"));
    ASSERT_TRUE(solid(QColor(0, 0, 0), 40000, 1).save(wide));
    const QString bigSvg = path(QStringLiteral("big.svg"));
    // A few dozen bytes of text that ask for 100000 by 100000 pixels, about 40 GB at four bytes
    // each; the size must be checked before anything is drawn.
    ASSERT_TRUE(writeBytes(bigSvg, svgOf(QColor(0, 0, 0), 100000, 100000)));
    const QString truncated = path(QStringLiteral("cut.png"));
    // The first 40 bytes still hold the PNG signature and the complete header, 33 bytes together.
    // The picture's size can thus be read and only its pixels are missing, so looking at the
    // header is not enough.
    ASSERT_TRUE(writeBytes(truncated, readAll(png).left(40)));

    struct Case
    {
        const char* what;
        QString file;
        QColor shown; // invalid: refused
    };
    const Case cases[] = {
        {"PNG", png, QColor(250, 240, 0)},
        {"JPEG", jpeg, QColor(128, 128, 128)},
        {"SVG", svg, QColor(0, 160, 160)},
        {"not a picture", text, QColor()},
        {"past the picture limit", wide, QColor()},
        {"drawing past the picture limit", bigSvg, QColor()},
        {"cut short", truncated, QColor()},
        {"missing", path(QStringLiteral("gone.png")), QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new package for each case, so that a picture loaded by an earlier case cannot pass for
        // this one's result.
        const vPresetsPackage package = threePresets();
        editor->setPresetsPackage(package);
        clickRow(1);
        // Typed but not applied. A successful load is expected to store this caption along with
        // the picture, and a refused one to store neither.
        typeCaption(QStringLiteral("typed"));
        BoxWatcher boxes;
        // The answer and the box watcher are set up before the click, because the click does not
        // return until the dialogs it opens are closed.
        auto seen = answerNextFileDialog(c.file);
        click("loadPreviewButton");
        // Makes sure the dialog really opened; otherwise the checks for an unchanged preset would
        // pass without anything having been tried.
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->filters, (QStringList{"PNG (*.png)", "JPEG (*.jpg)", "Bitmap (*.bmp)",
                                              "Scalable Vector Graphics (*.svg)"}));
        const TGraphicsBase preset = package->childAt(1);
        if (c.shown.isValid()) {
            EXPECT_EQ(boxes.count, 0);
            EXPECT_EQ(list->currentRow(), 1);
            EXPECT_EQ(presetButtons(), AllOn);
            EXPECT_EQ(shownPreview(), c.shown);
            EXPECT_EQ(iconOf(1), c.shown);
            EXPECT_EQ(centre(previewImage(preset)), c.shown);
            EXPECT_EQ(preset->caption(), QStringLiteral("typed"));
            EXPECT_EQ(listed().value(1), QStringLiteral("typed"));
        } else {
            // Exactly one message is expected. value(0) gives an empty string if none was shown,
            // so the checks below fail instead of reading past the list.
            EXPECT_EQ(boxes.count, 1);
            EXPECT_EQ(boxes.titles.value(0), QStringLiteral("Load preview"));
            EXPECT_TRUE(boxes.texts.value(0).contains(QFileInfo(c.file).fileName())) << boxes.texts.value(0).toStdString();
            // The old preview and caption stay, and so does the row.
            EXPECT_EQ(centre(previewImage(preset)), QColor(0, 200, 0));
            // 40 by 30 is the size of the picture the preset was given. A render would be 256 by
            // 256, so this tells the old picture from a new one in the same colour.
            EXPECT_EQ(previewImage(preset).size(), QSize(40, 30));
            EXPECT_EQ(preset->caption(), QStringLiteral("green"));
            EXPECT_EQ(list->currentRow(), 1);
            EXPECT_EQ(shownPreview(), QColor(0, 200, 0));
        }
    }

    // A cancelled dialog changes nothing.
    const vPresetsPackage package = threePresets();
    editor->setPresetsPackage(package);
    auto seen = answerNextFileDialog(QString());
    click("loadPreviewButton");
    ASSERT_TRUE(seen->seen);
    // Setting the package made the last row current, so the third preset is the one a load would
    // have changed.
    EXPECT_EQ(previewImage(package->childAt(2)).size(), QSize(40, 30));
    EXPECT_EQ(list->currentRow(), 2);
}

TEST_F(PresetEditor, TheFileDialogsStartInTheStoredFolders)
{
    const QString images = path(QStringLiteral("images"));
    const QString presets = path(QStringLiteral("presets"));
    ASSERT_TRUE(QDir().mkpath(images));
    ASSERT_TRUE(QDir().mkpath(presets));
    // Stored after SetUp has built the editor, so the folders must be read when a dialog opens and
    // not once at construction.
    ScratchSettings::editorStore().setValue(QStringLiteral("images_path"), images);
    ScratchSettings::editorStore().setValue(QStringLiteral("presets_path"), presets);
    editor->setPresetsPackage(threePresets());

    auto load = answerNextFileDialog(QString());
    click("loadPreviewButton");
    ASSERT_TRUE(load->seen);
    // Both sides are compared as absolute paths, since the dialog may report the folder in another
    // spelling.
    EXPECT_EQ(load->folder, QDir(images).absolutePath());
    auto open = answerNextFileDialog(QString());
    click("openPresetsButton");
    ASSERT_TRUE(open->seen);
    EXPECT_EQ(open->folder, QDir(presets).absolutePath());
    EXPECT_EQ(open->filters, QStringList{"Quillion templates presets (*.prstx)"});
    EXPECT_EQ(open->acceptMode, QFileDialog::AcceptOpen);
    auto save = answerNextFileDialog(QString());
    click("savePresetsButton");
    ASSERT_TRUE(save->seen);
    EXPECT_EQ(save->folder, QDir(presets).absolutePath());
    EXPECT_EQ(save->acceptMode, QFileDialog::AcceptSave);
    // None of the dialogs was given a file, so no path may be shown as opened or saved.
    EXPECT_TRUE(fileInfo->text().isEmpty());
}

TEST_F(PresetEditor, SavedThenOpenedShowsTheStoredPreviewsWithoutRenderingAndSavesAPlainGroupRoot)
{
    const vPresetsPackage package = threePresets();
    editor->setPresetsPackage(package);
    const QString first = path(QStringLiteral("first.prstx"));
    auto save = answerNextFileDialog(first);
    click("savePresetsButton");
    ASSERT_TRUE(save->seen);
    EXPECT_EQ(fileInfo->text(), first);
    // Saving shows the path but does not store it as the presets file; only opening does, as
    // checked further down.
    EXPECT_FALSE(ScratchSettings::editorStore().contains(QStringLiteral("presets_file")));

    auto open = answerNextFileDialog(first);
    click("openPresetsButton");
    ASSERT_TRUE(open->seen);
    const vPresetsPackage opened = editor->presetsPackage();
    // Opening must give a new package object; if it were the old one, the checks below would say
    // nothing about the file.
    ASSERT_NE(opened.data(), package.data());
    EXPECT_EQ(captionsOf(opened), (QStringList{"red", "green", "blue"}));
    // The previews in the file are used as they are. Had the editor rendered them, their size
    // would be 256 by 256 and they would be counted here.
    EXPECT_EQ(rendered(opened), 0);
    EXPECT_EQ(iconOf(0), QColor(220, 0, 0));
    EXPECT_EQ(iconOf(2), QColor(0, 0, 210));
    // Opening leaves no row current, unlike setPresetsPackage, which picks the last. The caption
    // field is therefore empty and disabled.
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(presetButtons(), AllOff);
    EXPECT_FALSE(caption->isEnabled());
    EXPECT_TRUE(caption->text().isEmpty());
    EXPECT_EQ(title->text(), QStringLiteral("Mine"));
    EXPECT_EQ(fileInfo->text(), first);
    EXPECT_EQ(ScratchSettings::editorStore().value(QStringLiteral("presets_file")).toString(), first);

    // Edits now reach the opened package only.
    clickRow(0);
    // The first row is removed, so the second file written below must hold green and blue only,
    // which shows that saving takes the opened package.
    click("removeButton");
    EXPECT_EQ(package->getChildsCount(), 3);
    EXPECT_EQ(opened->getChildsCount(), 2);

    const QString second = path(QStringLiteral("second.prstx"));
    auto again = answerNextFileDialog(second);
    click("savePresetsButton");
    ASSERT_TRUE(again->seen);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(readAll(second)));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Presets"));
    // The attribute is compared as the text in the file, so a change in how it is written is
    // noticed as well as a change of value.
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("type")), QStringLiteral("16777472"));
    EXPECT_EQ(captionsOf(readPackage(second)), (QStringList{"green", "blue"}));
}

TEST_F(PresetEditor, PresetsWithoutPreviewsAreRenderedOnceAndKeepTheirRender)
{
    // The counter itself: presets without a stored preview are rendered.
    vPresetsPackage package = vPresetsPackage::createInstance();
    // An invalid colour makes a preset without a preview, which is what the editor has to fill in.
    for (int i = 0; i < 3; ++i)
        package->add(colouredPreset(QStringLiteral("p%1").arg(i), QColor()));
    // The starting count of zero shows that the three found next were rendered by the editor.
    ASSERT_EQ(rendered(package), 0);
    editor->setPresetsPackage(package);
    EXPECT_EQ(rendered(package), 3);
    // Addresses are kept, not pictures: a second render could look the same but would be a new
    // object. The package holds the previews, so the addresses stay valid.
    QList<const GraphicsData*> kept;
    for (const TGraphicsBase& preset : package->children())
        kept << preset->preview().data();
    // A second editor over the same package finds the previews already there and must leave them
    // in place.
    EditPresetsForm second;
    second.setPresetsPackage(package);
    QList<const GraphicsData*> again;
    for (const TGraphicsBase& preset : package->children())
        again << preset->preview().data();
    EXPECT_EQ(again, kept);
}

TEST_F(PresetEditor, AFailedOpenKeepsThePackageShownAndAFailedSaveShowsNoPath)
{
    const QString garbage = path(QStringLiteral("garbage.prstx"));
    // The space after the second escape ends it, so the file starts with the bytes 1 and 2
    // followed by plain text.
    ASSERT_TRUE(writeBytes(garbage, "\x01\x02 not xml"));
    const QString empty = path(QStringLiteral("empty.prstx"));
    ASSERT_TRUE(writeBytes(empty, ""));
    const QString cut = path(QStringLiteral("cut.prstx"));
    // The root element is the right one and only the closing tags are missing, so the failure has
    // to come from reading to the end and not from the first element.
    ASSERT_TRUE(writeBytes(cut, "<Presets type=\"16777472\"><Objects>"));
    // The last file is not created, so it stands for one that has gone since it was chosen.
    const QString files[] = {garbage, empty, cut, path(QStringLiteral("gone.prstx"))};

    const vPresetsPackage package = threePresets();
    editor->setPresetsPackage(package);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // A new watcher in each pass starts its count at zero, so the single message expected
        // belongs to this file.
        BoxWatcher boxes;
        auto open = answerNextFileDialog(file);
        click("openPresetsButton");
        ASSERT_TRUE(open->seen);
        EXPECT_EQ(boxes.count, 1);
        EXPECT_EQ(boxes.titles.value(0), QStringLiteral("Presets file"));
        EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Error when reading..."));
        // The very same package object must still be set, not one rebuilt with equal contents.
        EXPECT_EQ(editor->presetsPackage().data(), package.data());
        EXPECT_EQ(listed(), captionsOf(package));
        EXPECT_TRUE(fileInfo->text().isEmpty());
        EXPECT_FALSE(ScratchSettings::editorStore().contains(QStringLiteral("presets_file")));
    }
    // The rows shown still stand for the presets they show.
    clickRow(2);
    EXPECT_EQ(caption->text(), QStringLiteral("blue"));
    // Removing through the list after the failed opens shows that the rows are still tied to this
    // package's presets.
    click("removeButton");
    EXPECT_EQ(captionsOf(package), (QStringList{"red", "green"}));

    // A file that cannot be written is said so and not shown as saved.
    BoxWatcher boxes;
    // The parent folders do not exist, so writing fails whatever rights the user running the test
    // has.
    const QString unwritable = path(QStringLiteral("no/such/folder/out.prstx"));
    auto save = answerNextFileDialog(unwritable);
    click("savePresetsButton");
    ASSERT_TRUE(save->seen);
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(boxes.titles.value(0), QStringLiteral("Presets file"));
    EXPECT_TRUE(boxes.texts.value(0).contains(unwritable)) << boxes.texts.value(0).toStdString();
    EXPECT_TRUE(fileInfo->text().isEmpty());
    // Nothing may be left behind at the path, not even an empty file.
    EXPECT_FALSE(QFileInfo::exists(unwritable));
}

TEST_F(PresetEditor, Screenshot)
{
    const QString dir = qEnvironmentVariable("QUILLION_SHOT_DIR");
    // Without a folder the test is reported as skipped, since it makes a picture to look at and
    // checks nothing itself.
    if (dir.isEmpty())
        GTEST_SKIP() << "QUILLION_SHOT_DIR names no folder";
    vPresetsPackage package = threePresets();
    package->add(colouredPreset(QStringLiteral("rendered"), QColor()));
    editor->setPresetsPackage(package);
    // Row 3 is the preset added without a preview, so the picture shows a rendered preview beside
    // the three plain colours.
    clickRow(3);
    editor->grab().save(QDir(dir).filePath(QStringLiteral("edit-presets.png")));
}

} // namespace
