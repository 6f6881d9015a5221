// The gallery dock as a person uses it under the X server: walking folders
// by double-clicks, adding, renaming and removing folders and items, the
// icon size, and the file written a little after the last change (on the
// test clock), when the dock goes, and told once when it cannot be.

#include "GalleryTestSupport.h"

#include "library/NewGalleryFolderWidget.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "view/ViewClock.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace gallerytest;

namespace {

// Every test starts from a saved gallery G that holds folder F and the item "lines"; F holds
// folder S and the item "inner", and S is empty. A test calls open() to show G in a dock, changes
// it through the list or through the handles kept here, announces changes made through the handles
// with galleryChanged, moves the manual clock on and reads the file back with onDisk().
class GalleryDock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        privateSettings(dir);
        // From here on no delayed save comes due unless a test advances the clock.
        ViewClock::setManual(true);
        file = dir.filePath(QStringLiteral("G.glrx"));
        // The owner is an empty gallery, which makes G the root that rootGallery() reaches from F
        // and S.
        top = vGallery(QStringLiteral("G"), vGallery(vxGraphics()));
        folder = vGallery(QStringLiteral("F"), top);
        sub = vGallery(QStringLiteral("S"), folder);
        top.addGallery(folder);
        folder.addGallery(sub);
        top.addItem(strokes(QStringLiteral("lines"), 30));
        folder.addItem(strokes(QStringLiteral("inner"), 45));
        StorageData storage;
        // The dock is given only the gallery, never a path, so this save also settles which file
        // its later writes go to.
        ASSERT_TRUE(top.save(file, &storage));
    }

    void TearDown() override
    {
        // The dock goes while the clock is still manual, so no save delay of its own carries over
        // to the real clock.
        dock.reset();
        ViewClock::setManual(false);
    }

    // Kept out of SetUp so that a test can store an icon size or set a picture before the widget
    // is built. A failed assertion in here ends only this helper, not the calling test, and leaves
    // list unset.
    void open(int height = 400)
    {
        dock = std::make_unique<QDockWidget>(QStringLiteral("dock"));
        content = new vGalleryWidget(top, dock.get());
        dock->setWidget(content);
        dock->resize(500, height);
        ASSERT_TRUE(showAndWait(*dock));
        list = content->itemsList();
    }

    // The list must already show the entry. The click goes to the viewport, because visualItemRect
    // gives viewport coordinates.
    void click(const QString& text)
    {
        QListWidgetItem* item = entry(list, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    void doubleClick(const QString& text)
    {
        QListWidgetItem* item = entry(list, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        // As a double-click arrives: a click, then the second press.
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // The gallery as its file says now.
    vGallery onDisk() const
    {
        vGallery read{vxGraphics()};
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(read.read(file));
        return read;
    }

    // Gives null for an unknown name, and the callers use the result unchecked.
    QToolButton* button(const char* name) const { return content->findChild<QToolButton*>(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    QString file;
    vGallery top{vxGraphics()};
    vGallery folder{vxGraphics()};
    vGallery sub{vxGraphics()};
    std::unique_ptr<QDockWidget> dock;
    // The dock owns the widget and the list in it; both pointers dangle once the dock is reset.
    vGalleryWidget* content = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(GalleryDock, DoubleClicksWalkDownAndBackAndTheTitleIsThePath)
{
    open();
    // The digit tells the kind of entry: 1 is the way back to the parent, 2 a folder, 3 an item.
    // The root has no parent, so no entry starts with 1.
    EXPECT_EQ(entries(list), (QStringList{QStringLiteral("2:F"), QStringLiteral("3:lines")}));
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("G"));

    doubleClick(QStringLiteral("F"));
    EVENTUALLY_EQ(entries(list), (QStringList{QStringLiteral("1:G"), QStringLiteral("2:S"), QStringLiteral("3:inner")}));
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("G -> F"));

    doubleClick(QStringLiteral("S"));
    // S is empty, so only the way back is left.
    EVENTUALLY_EQ(entries(list), QStringList{QStringLiteral("1:F")});
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("G -> F -> S"));

    // The same text now means the opposite direction: inside S, "F" is the parent entry and leads
    // up.
    doubleClick(QStringLiteral("F"));
    EVENTUALLY_EQ(entries(list).value(0), QStringLiteral("1:G"));
    doubleClick(QStringLiteral("G"));
    EVENTUALLY_EQ(entries(list), (QStringList{QStringLiteral("2:F"), QStringLiteral("3:lines")}));
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("G"));

    // Only items may be dragged, and folders and items renamed.
    EXPECT_FALSE(entry(list, QStringLiteral("F"))->flags() & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(entry(list, QStringLiteral("F"))->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(entry(list, QStringLiteral("lines"))->flags() & Qt::ItemIsDragEnabled);
}

TEST_F(GalleryDock, AFolderAddedThroughTheNameDialogIsShownAndSaved)
{
    open();
    // Set up before the click, so that it is in place when the dialog appears.
    auto seen = whenShown<NewGalleryFolderWidget>([](NewGalleryFolderWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("folderName"))->setText(QStringLiteral("Hatches"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(button("addFolder"), Qt::LeftButton);
    EVENTUALLY(*seen);
    EVENTUALLY(entry(list, QStringLiteral("Hatches")) != nullptr);
    EXPECT_EQ(entries(list).value(1), QStringLiteral("2:Hatches")) << "folders come before items";
    ASSERT_EQ(top.galleries().size(), 2);
    // The new folder must know its owner as well as stand in the owner's list.
    EXPECT_EQ(vGallery(top.galleries().at(1)).ownerGallery(), top);

    // This also clears the pending save of the new folder; without it the check after Cancel could
    // not tell whether Cancel had caused one.
    ViewClock::advance(vGalleryWidget::SaveDelayMs);
    QStringList folders;
    for (const TGraphicsBase& f : onDisk().galleries())
        folders << vGallery(f).title();
    EXPECT_EQ(folders, (QStringList{QStringLiteral("F"), QStringLiteral("Hatches")}));

    // Cancel adds nothing.
    whenShown<NewGalleryFolderWidget>([](NewGalleryFolderWidget* dialog) { dialog->reject(); });
    QTest::mouseClick(button("addFolder"), Qt::LeftButton);
    EXPECT_EQ(top.galleries().size(), 2);
    EXPECT_FALSE(content->hasPendingSave());
}

struct Rename
{
    // The text of the entry to edit, which also tells the test whether the folder or the item is
    // being renamed.
    const char* entryText;
    const char* newText;
};

class GalleryDockRename : public GalleryDock, public ::testing::WithParamInterface<Rename>
{
};

TEST_P(GalleryDockRename, EditingTheTextRenamesAndTheFileKeepsIt)
{
    open();
    // The editor receives typed keys, so the list needs the focus first.
    ASSERT_TRUE(focusAndWait(*list));
    QListWidgetItem* item = entry(list, QString::fromUtf8(GetParam().entryText));
    ASSERT_NE(item, nullptr);
    list->setCurrentItem(item);
    list->editItem(item);
    QLineEdit* editor = nullptr;
    // The editor is looked up again on each try, because it need not be there or visible right
    // after editItem.
    EVENTUALLY((editor = list->findChild<QLineEdit*>()) != nullptr && editor->isVisible());
    // Selected so that typing replaces the old text instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromUtf8(GetParam().newText));
    QTest::keyClick(editor, Qt::Key_Return);
    const QString renamed = QString::fromUtf8(GetParam().newText);
    EVENTUALLY(entry(list, renamed) != nullptr);
    ViewClock::advance(vGalleryWidget::SaveDelayMs);
    const vGallery read = onDisk();
    // Only the edited entry may change: the first case expects "Crosses" and "lines", the second
    // "F" and "Fine lines". QByteArray compares the characters, where two plain char pointers
    // would compare addresses.
    EXPECT_EQ(vGallery(read.galleries().value(0)).title(), GetParam().entryText == QByteArray("F") ? renamed : QStringLiteral("F"));
    EXPECT_EQ(read.items().value(0)->caption(), GetParam().entryText == QByteArray("lines") ? renamed : QStringLiteral("lines"));
}

const Rename renames[] = {{"F", "Crosses"}, {"lines", "Fine lines"}};

INSTANTIATE_TEST_SUITE_P(Entries, GalleryDockRename, ::testing::ValuesIn(renames),
                         [](const ::testing::TestParamInfo<Rename>& info) {
                             // The names go by position, so they hold only while the folder case
                             // comes first in renames.
                             return info.index == 0 ? std::string("Folder") : std::string("Item");
                         });

TEST_F(GalleryDock, RemovingAFolderAsksAndDeleteRemovesTheSelectedItem)
{
    open();
    EXPECT_FALSE(button("removeSelected")->isEnabled());
    click(QStringLiteral("F"));
    EXPECT_TRUE(button("removeSelected")->isEnabled());

    QString asked;
    // Prepared before the click, like the dialog handlers; the text of the question ends up in
    // asked.
    auto no = answerBox(QMessageBox::No, &asked);
    QTest::mouseClick(button("removeSelected"), Qt::LeftButton);
    EVENTUALLY(*no);
    EXPECT_EQ(asked, QStringLiteral("Remove Folder ?"));
    EXPECT_EQ(top.galleries().size(), 1);
    EXPECT_NE(entry(list, QStringLiteral("F")), nullptr);
    EXPECT_FALSE(content->hasPendingSave());

    auto yes = answerBox(QMessageBox::Yes);
    // F is not clicked again: it must still be selected after the answer No.
    QTest::mouseClick(button("removeSelected"), Qt::LeftButton);
    EVENTUALLY(*yes);
    EXPECT_TRUE(top.galleries().isEmpty());
    EVENTUALLY(entry(list, QStringLiteral("F")) == nullptr);

    ASSERT_TRUE(focusAndWait(*list));
    click(QStringLiteral("lines"));
    // No answer is prepared here, since removing an item does not ask.
    QTest::keyClick(list, Qt::Key_Delete);
    EVENTUALLY(top.items().isEmpty());
    EXPECT_TRUE(entries(list).isEmpty());
    // The clock has not moved since the folder went, so this one advance covers both removals.
    ViewClock::advance(vGalleryWidget::SaveDelayMs);
    const vGallery read = onDisk();
    EXPECT_TRUE(read.galleries().isEmpty());
    EXPECT_TRUE(read.items().isEmpty());
}

TEST_F(GalleryDock, TwoChangesASecondApartAreOneWriteAfterTheSecond)
{
    open();
    // The raw bytes are kept, so that any write before its time shows as a difference.
    const QByteArray original = readAll(file);
    top.addItem(strokes(QStringLiteral("one"), 10));
    // Adding an item does not tell the dock; the signal does, and it starts the delay.
    emit vEnvironment::instance()->galleryChanged(top);
    ViewClock::advance(1000);
    EXPECT_EQ(readAll(file), original);
    top.addItem(strokes(QStringLiteral("two"), 20));
    emit vEnvironment::instance()->galleryChanged(top);
    // With D for SaveDelayMs, the changes come at 0 and 1000, and the clock now stands at 999 + D.
    // The first change alone would have been written at D, so an unchanged file shows that the
    // delay started over. One more millisecond reaches 1000 + D.
    ViewClock::advance(vGalleryWidget::SaveDelayMs - 1);
    EXPECT_EQ(readAll(file), original) << "the second change put the write off";
    ViewClock::advance(1);
    // One item from the start and the two added; the list shows folder F as well, hence four
    // entries below.
    EXPECT_EQ(onDisk().items().size(), 3);
    EXPECT_FALSE(content->hasPendingSave()) << "one write, then quiet";
    EXPECT_EQ(entries(list).size(), 4) << "the shown folder shows both";
}

TEST_F(GalleryDock, AChangeToAFolderNotShownRebuildsTheShownOneAndSavesTheWhole)
{
    open();
    doubleClick(QStringLiteral("F"));
    EVENTUALLY_EQ(entries(list).value(0), QStringLiteral("1:G"));
    // Kept only to compare addresses; after the rebuild it must not be dereferenced.
    const QListWidgetItem* before = list->item(0);
    // What "Add to Gallery" does for a folder: the item goes in, the top is announced.
    sub.addItem(strokes(QStringLiteral("added"), 75));
    // rootGallery() climbs from S over F to G, the gallery this dock was opened with.
    emit vEnvironment::instance()->galleryChanged(sub.rootGallery());
    EXPECT_NE(list->item(0), before) << "rebuilt";
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("G -> F"));
    // Another gallery's announcement is not this dock's business.
    const vGallery other(QStringLiteral("other"), vGallery(vxGraphics()));
    ViewClock::advance(vGalleryWidget::SaveDelayMs);
    const vGallery read = onDisk();
    // Down the same path in the file: the first folder of G is F, and the first folder of F is S.
    const vGallery readSub(vGallery(read.galleries().value(0)).galleries().value(0));
    ASSERT_EQ(readSub.items().size(), 1);
    EXPECT_EQ(readSub.items().first()->caption(), QStringLiteral("added"));
    emit vEnvironment::instance()->galleryChanged(other);
    EXPECT_FALSE(content->hasPendingSave());
}

TEST_F(GalleryDock, APendingChangeIsWrittenWhenTheDockClosesOrGoes)
{
    open();
    top.addItem(strokes(QStringLiteral("late"), 5));
    emit vEnvironment::instance()->galleryChanged(top);
    dock->close();
    // The clock is not advanced, so only closing can have caused the write.
    EVENTUALLY(!content->hasPendingSave());
    EXPECT_EQ(onDisk().items().size(), 2);

    // Closing merely hid the dock, so the same widget goes on working when shown again.
    dock->show();
    top.addItem(strokes(QStringLiteral("later"), 6));
    emit vEnvironment::instance()->galleryChanged(top);
    // The widget is gone after this, so only the file can be checked: "lines", "late" and "later".
    dock.reset();
    EXPECT_EQ(onDisk().items().size(), 3);
}

TEST_F(GalleryDock, AFailedWriteIsToldOnceAndKeepsTheFileName)
{
    open();
    const QString blocked = dir.filePath(QStringLiteral("blocked.glrx"));
    // A folder of that name makes the write fail whatever rights the user running the tests has.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.glrx")));
    // Set on the shared data, so the dock's next save goes to the blocked path.
    top->_file_name = blocked;
    top.addItem(strokes(QStringLiteral("x"), 5));
    emit vEnvironment::instance()->galleryChanged(top);
    ViewClock::advance(vGalleryWidget::SaveDelayMs);
    QMessageBox* box = nullptr;
    EVENTUALLY((box = content->findChild<QMessageBox*>(QStringLiteral("gallerySaveFailure"))) && box->isVisible());
    EXPECT_TRUE(box->text().contains(blocked));
    EXPECT_EQ(top.fileName(), blocked);
    box->close();
    EVENTUALLY(content->findChildren<QMessageBox*>().isEmpty());

    // The announcement alone starts another save, with no further change to the gallery.
    emit vEnvironment::instance()->galleryChanged(top);
    ViewClock::advance(vGalleryWidget::SaveDelayMs);
    // Gives a second message box the chance to appear before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(content->findChildren<QMessageBox*>().isEmpty()) << "told once";

    top->_file_name = file;
    emit vEnvironment::instance()->galleryChanged(top);
    ViewClock::advance(vGalleryWidget::SaveDelayMs);
    // The item added before the failure is still in memory and reaches the file once the path
    // works again: "lines" and "x".
    EXPECT_EQ(onDisk().items().size(), 2);
}

TEST_F(GalleryDock, AStoredIconSizeIsUsedAndTheSliderStoresEveryMove)
{
    // Stored before open(), because the widget takes up the size when it is built.
    projectStore().setValue(QStringLiteral("gallery_item_size"), 50);
    open();
    auto* slider = content->findChild<QSlider*>(QStringLiteral("itemSizeSlider"));
    EXPECT_EQ(list->iconSize(), QSize(50, 50));
    EXPECT_EQ(slider->value(), 50);
    ASSERT_TRUE(focusAndWait(*slider));
    // The checks compare with the slider's own value, so they hold whatever the size of one key
    // step is.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(projectStore().value(QStringLiteral("gallery_item_size")).toInt(), slider->value());
    EXPECT_EQ(list->iconSize(), QSize(slider->value(), slider->value()));
    const QIcon icon = entry(list, QStringLiteral("lines"))->icon();
    // The picture for the new size may come later than the new icon size, so the icon is fetched
    // again on each try. The empty check has to come first, as first() needs an element.
    EVENTUALLY(!entry(list, QStringLiteral("lines"))->icon().availableSizes().isEmpty()
               && entry(list, QStringLiteral("lines"))->icon().availableSizes().first() == list->iconSize());
}

TEST_F(GalleryDock, ASmallDockNeverTakesTheSliderBelowItsMinimum)
{
    projectStore().setValue(QStringLiteral("gallery_item_size"), 200);
    open(400);
    auto* slider = content->findChild<QSlider*>(QStringLiteral("itemSizeSlider"));
    EXPECT_EQ(slider->value(), 200);
    // A list squeezed to less than a line of text leaves no room at all.
    list->setFixedHeight(10);
    // The resize makes the widget work out its range again. With no room the maximum drops to the
    // minimum of 25, which pulls the value down from 200, and the lower value is stored too.
    dock->resize(500, 200);
    EVENTUALLY(list->height() == 10 && slider->maximum() == slider->minimum());
    EXPECT_EQ(slider->value(), 25);
    EXPECT_EQ(projectStore().value(QStringLiteral("gallery_item_size")).toInt(), 25);
    EXPECT_EQ(list->iconSize(), QSize(25, 25));
    // Undoes setFixedHeight, which had set the minimum and the maximum height to 10; without this
    // the list could not grow with the dock.
    list->setMinimumHeight(0);
    list->setMaximumHeight(QWIDGETSIZE_MAX);
    dock->resize(500, 600);
    EVENTUALLY(slider->maximum() > 200);
}

// Item pictures of every shape are drawn at the size shown.
struct Preview
{
    int width;
    int height;
};

class GalleryDockPreview : public GalleryDock, public ::testing::WithParamInterface<Preview>
{
};

TEST_P(GalleryDockPreview, TheIconHasTheSliderSizeAndShowsThePicture)
{
    QImage image(GetParam().width, GetParam().height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Set before open(), so the icon is drawn from this picture the first time.
    top.items().first()->setPreview(TPict(image, 72, 72));
    projectStore().setValue(QStringLiteral("gallery_item_size"), 60);
    open();
    const QIcon icon = entry(list, QStringLiteral("lines"))->icon();
    ASSERT_FALSE(icon.availableSizes().isEmpty());
    // The icon is always the full square, whatever the shape of the picture.
    EXPECT_EQ(icon.availableSizes().first(), QSize(60, 60));
    const QImage drawn = icon.pixmap(60, 60).toImage();
    int red = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            // The condition adds 1 or 0 for each pixel. The limits leave room for colours blended
            // by scaling.
            red += c.red() > 200 && c.green() < 60 && c.alpha() > 200;
        }
    // This matters for the thin strips: 2000 by 2 scaled to a width of 60 would be 0.06 pixels
    // high, so it has to be widened to show at all.
    EXPECT_GT(red, 0) << "some of the picture shows";
    // Halfway along the top edge and two pixels down.
    const QColor corner = drawn.pixelColor(30, 2);
    EXPECT_GT(corner.alpha(), 200) << "inside the white frame";
}

// Two squares smaller than the 60 pixel icon, one larger, and a strip in each direction.
const Preview previews[] = {{10, 10}, {39, 39}, {256, 256}, {2000, 2}, {2, 2000}};

INSTANTIATE_TEST_SUITE_P(Shapes, GalleryDockPreview, ::testing::ValuesIn(previews),
                         [](const ::testing::TestParamInfo<Preview>& info) {
                             // Gives names like 2000x2, which are valid in a test name and stay
                             // unique as long as no size is listed twice.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
