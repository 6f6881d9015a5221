// The galleries manager and the new-gallery dialog: new and opened galleries
// get one dock each, the "Add to Gallery" entries follow the folders, the
// stored list of open files has no gaps, and names that would put the file
// elsewhere are refused.

#include "GalleryTestSupport.h"

#include "library/NewStrokesGallery.h"
#include "library/vGalleriesManager.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "view/ViewClock.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace gallerytest;

namespace {

// Each test gets its own temporary folder and main window, with the manager initialised on that
// window. The manager is reached through static functions, so its records are shared by the whole
// process; a test builds galleries through it, looks at the docks, menus or files that result, and
// relies on teardown to leave no record for the next test.
class GalleriesManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        privateSettings(dir);
        window = std::make_unique<QMainWindow>();
        vGalleriesManager::init(window.get());
    }

    void TearDown() override
    {
        // The manager goes with its window and takes its records along.
        window.reset();
        // A record left over here would spoil the exact counts the next test makes.
        EXPECT_TRUE(vGalleriesManager::loadedGalleries().isEmpty());
    }

    // Only joins the name to the folder; nothing is created, so a name such as "missing/X.glrx"
    // leads into a folder that does not exist.
    QString path(const QString& name) const { return dir.filePath(name); }

    // Searched afresh on each call. A floating dock is still a child object of the window, so it
    // is found too.
    QList<QDockWidget*> docks() const { return window->findChildren<QDockWidget*>(); }

    QTemporaryDir dir;
    // Declared after dir, so a window that is still there at destruction goes before the folder
    // its galleries save into.
    std::unique_ptr<QMainWindow> window;
};

TEST_F(GalleriesManager, ANewGalleryIsWrittenAndShownInOneDockAndOpeningItAgainMakesNoOther)
{
    const QString file = path(QStringLiteral("G1.glrx"));
    bool written = false;
    // The flag starts false, so the assertion passes only if newGallery sets it.
    const vGallery made = vGalleriesManager::newGallery(QStringLiteral("G1"), file, &written);
    ASSERT_TRUE(written);
    ASSERT_TRUE(QFileInfo::exists(file));
    vGalleriesManager::checkGalleryWindow(made, true, true, window.get());
    ASSERT_EQ(docks().size(), 1);
    EXPECT_EQ(docks().first()->windowTitle(), QStringLiteral("Gallery - G1"));
    EXPECT_TRUE(docks().first()->isFloating());
    QMenu* menu = vGalleriesManager::instance()->getGalleriesMenu(window.get());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Gallery - G1"));

    // A gallery on an empty vxGraphics is just a receiver; readGallery fills it in.
    vGallery opened{vxGraphics()};
    ASSERT_TRUE(vGalleriesManager::readGallery(file, opened));
    EXPECT_EQ(opened, made) << "the open gallery, not a second copy";
    vGalleriesManager::checkGalleryWindow(opened, true, true, window.get());
    EXPECT_EQ(docks().size(), 1);
    EXPECT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(vGalleriesManager::loadedGalleries().size(), 1);

    // What goes into the gallery now is what the dock shows and saves.
    ViewClock::setManual(true);
    // The item goes in through the handle from readGallery, while the dock was made from the one
    // newGallery returned. The item reaches the file only if both stand for the same gallery.
    opened.addItem(strokes(QStringLiteral("added"), 15));
    emit vEnvironment::instance()->galleryChanged(opened);
    ViewClock::advance(vGalleryWidget::SaveDelayMs);
    ViewClock::setManual(false);
    // Read directly, not through the manager: readGallery would hand back the open gallery and
    // prove nothing about the file.
    vGallery check{vxGraphics()};
    ASSERT_TRUE(check.read(file));
    EXPECT_EQ(check.items().size(), 1);

    // Closing the dock hides it; checking the gallery shows it again and the
    // action follows.
    docks().first()->close();
    EVENTUALLY(!menu->actions().first()->isChecked());
    vGalleriesManager::checkGalleryWindow(opened, false, true, window.get());
    EVENTUALLY(menu->actions().first()->isChecked());
    vGalleriesManager::setVisibleGalleries(false);
    EXPECT_FALSE(docks().first()->isVisible());
}

TEST_F(GalleriesManager, TwoFilesCarryingOneGalleryIdAreBothKept)
{
    const QString first = path(QStringLiteral("a.glrx"));
    const QString copy = path(QStringLiteral("b.glrx"));
    const vGallery made = vGalleriesManager::newGallery(QStringLiteral("A"), first);
    // The copy is identical to the file of a gallery that is still open, its id included. The
    // second one must therefore get a fresh id, because galleryFiles looks paths up by id and
    // could not tell the two files apart otherwise.
    ASSERT_TRUE(QFile::copy(first, copy));
    vGallery second{vxGraphics()};
    ASSERT_TRUE(vGalleriesManager::readGallery(copy, second));
    EXPECT_NE(second, made);
    EXPECT_NE(second.galleryId(), made.galleryId());
    EXPECT_EQ(vGalleriesManager::loadedGalleries().size(), 2);
    EXPECT_EQ(vGalleriesManager::galleryFiles().value(made.galleryId()), first);
    EXPECT_EQ(vGalleriesManager::galleryFiles().value(second.galleryId()), copy);
}

TEST_F(GalleriesManager, AGalleryWhoseFileCannotBeWrittenIsNotRecorded)
{
    // Starts true, so the failure has to be reported and not just left unset.
    bool written = true;
    vGalleriesManager::newGallery(QStringLiteral("X"), path(QStringLiteral("missing/X.glrx")), &written);
    EXPECT_FALSE(written);
    EXPECT_TRUE(vGalleriesManager::loadedGalleries().isEmpty());
    EXPECT_TRUE(vGalleriesManager::galleryFiles().isEmpty());
}

TEST_F(GalleriesManager, AddToGalleryShowsFoldersAsSubmenusStartingAddHere)
{
    const vGallery plain = vGalleriesManager::newGallery(QStringLiteral("Plain"), path(QStringLiteral("p.glrx")));
    vGallery nested = vGalleriesManager::newGallery(QStringLiteral("Nested"), path(QStringLiteral("n.glrx")));
    // The tree is Nested holding F and G, with F2 inside F. The constructor names the owner, and
    // addGallery puts the folder into the owner's list; the test does both for each folder.
    vGallery f(QStringLiteral("F"), nested);
    vGallery f2(QStringLiteral("F2"), f);
    vGallery g(QStringLiteral("G"), nested);
    nested.addGallery(f);
    nested.addGallery(g);
    // F2 is added after F has gone into Nested and still has to appear in the menu, so Nested must
    // refer to F itself and not to a snapshot of it.
    f.addGallery(f2);

    QMenu menu;
    vGalleriesManager::createGalleriesMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 2);
    // An action carries a numeric key into _stored_objects. Comparing the data pointers checks
    // that it leads to the very same gallery, not merely to one with the same title.
    auto storedOf = [](const QAction* action) {
        return vEnvironment::_stored_objects.value(action->data().toUInt()).data();
    };
    // The entries are matched by text, so the test does not depend on their order.
    for (QAction* action : menu.actions()) {
        if (action->text() == QStringLiteral("Plain")) {
            EXPECT_EQ(action->menu(), nullptr);
            EXPECT_EQ(storedOf(action), plain.data());
            continue;
        }
        ASSERT_EQ(action->text(), QStringLiteral("Nested"));
        QMenu* sub = action->menu();
        ASSERT_NE(sub, nullptr);
        QStringList texts;
        for (QAction* a : sub->actions())
            texts << a->text();
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Add here"), QStringLiteral("F"), QStringLiteral("G")}));
        // A gallery with folders turns into a submenu, whose own title cannot serve as a target.
        // "Add here" takes that part and stands for the gallery itself.
        EXPECT_EQ(storedOf(sub->actions().at(0)), nested.data());
        QMenu* fMenu = sub->actions().at(1)->menu();
        ASSERT_NE(fMenu, nullptr);
        ASSERT_EQ(fMenu->actions().size(), 2);
        EXPECT_EQ(fMenu->actions().at(0)->text(), QStringLiteral("Add here"));
        EXPECT_EQ(storedOf(fMenu->actions().at(0)), f.data());
        EXPECT_EQ(storedOf(fMenu->actions().at(1)), f2.data());
        // G has no folders, so it stays a plain entry, as "Plain" does one level up.
        EXPECT_EQ(sub->actions().at(2)->menu(), nullptr);
        EXPECT_EQ(storedOf(sub->actions().at(2)), g.data());
    }
}

TEST_F(GalleriesManager, TheStoredListSkipsAFileDeletedOutsideWithoutAGap)
{
    const QStringList names{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    for (const QString& name : names)
        vGalleriesManager::newGallery(name, path(name + QStringLiteral(".glrx")));
    // The file goes behind the manager's back, while its gallery is still open.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("two.glrx"))));
    QSettings store(path(QStringLiteral("list.ini")), QSettings::IniFormat);
    vGalleriesManager::storeGalleries(store);
    store.sync();

    QSettings read(path(QStringLiteral("list.ini")), QSettings::IniFormat);
    // A gap would show as an entry with an empty file name. With "two" gone, the array must have
    // size 2 and use indexes 0 and 1.
    const int count = read.beginReadArray(QStringLiteral("galleries"));
    QStringList files;
    for (int i = 0; i < count; ++i) {
        read.setArrayIndex(i);
        files << QFileInfo(read.value(QStringLiteral("gallery_file_name")).toString()).fileName();
        EXPECT_FALSE(read.value(QStringLiteral("visible")).toBool()) << "no dock shows it";
    }
    read.endArray();
    // Sorted because the order of the stored list is not part of what is tested.
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("one.glrx"), QStringLiteral("three.glrx")}));

    // The list opens again (the deleted file is simply not there).
    QSettings again(path(QStringLiteral("list.ini")), QSettings::IniFormat);
    // "one" and "three" are still open at this point, so loading must recognise them: the result
    // is two galleries, not four.
    vGalleriesManager::loadGalleries(again);
    EXPECT_EQ(vGalleriesManager::loadedGalleries().size(), 2);
    vGalleriesManager::createGalleriesWindows(false, window.get());
    EXPECT_EQ(docks().size(), 2);
}

// ------------------------------------------------------------ new-gallery dialog

TEST_F(GalleriesManager, TheDialogStartsInTheUsersDataFolderAndUsesOnlyTheStoredLocation)
{
    NewStrokesGallery dialog;
    auto* location = dialog.findChild<QLineEdit*>(QStringLiteral("galleryLocation"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("galleryName"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(location->text(), data);
    EXPECT_NE(location->text(), QCoreApplication::applicationDirPath());
    // No button has been pressed yet, so the starting folder must already be stored by the time
    // the dialog is built.
    EXPECT_EQ(QSettings(QStringLiteral("quillion_config"), QStringLiteral("gallery_config"))
                  .value(QStringLiteral("gallery_location"))
                  .toString(),
              data);
    name->setText(QStringLiteral("G1"));
    location->setText(dir.path());
    // The path is the stored folder, the name and the ending: "G1" gives G1.glrx in the data
    // folder, although the field now shows the temporary one.
    EXPECT_EQ(dialog.galleryPathFileName(), QDir(data).absoluteFilePath(QStringLiteral("G1.glrx")))
        << "text typed into the location field is not used";
}

struct NameCase
{
    // Taken as UTF-8 when it is put into the name field.
    const char* name;
    bool usable;
};

// Inherits the whole manager fixture, so every name runs with a fresh folder and an emptied
// manager.
class NewGalleryName : public GalleriesManager, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(NewGalleryName, OnlyANameThatStaysInTheFolderIsAccepted)
{
    // Stored before the dialog is built, so that accepted names resolve into the temporary folder
    // and not into the user's data folder.
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("gallery_config"))
        .setValue(QStringLiteral("gallery_location"), dir.path());
    NewStrokesGallery dialog;
    dialog.show();
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("galleryName"));
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    name->setText(QString::fromUtf8(GetParam().name));
    EXPECT_EQ(ok->isEnabled(), GetParam().usable);
    // The message and the Ok button must agree: the label is empty exactly when the name can be
    // used.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("nameProblem"))->text().isEmpty(), GetParam().usable);
    // For a refused name the button is disabled and the click does nothing, so the dialog is never
    // accepted and hands out neither a name nor a path.
    QTest::mouseClick(ok, Qt::LeftButton);
    if (GetParam().usable) {
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.name(), QString::fromUtf8(GetParam().name));
        // The folder of the resulting path is compared, since that is what a name like "../up"
        // would change.
        EXPECT_EQ(QFileInfo(dialog.galleryPathFileName()).absolutePath(), QDir(dir.path()).absolutePath());
    } else {
        EXPECT_TRUE(dialog.name().isEmpty());
        EXPECT_TRUE(dialog.galleryPathFileName().isEmpty());
    }
}

// A space inside a name is fine, but blanks alone are not. The two directory names and both kinds
// of slash are refused, the backslash on every platform.
const NameCase names[] = {
    {"Hatches", true}, {"two words", true}, {"", false},     {"   ", false},
    {"..", false},     {".", false},        {"../up", false}, {"a/b", false}, {"a\\b", false},
};

INSTANTIATE_TEST_SUITE_P(Names, NewGalleryName, ::testing::ValuesIn(names),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             // Names such as "../up" are not allowed in a test name, so the cases
                             // are numbered from Case0 to Case8 in the order of the table.
                             return "Case" + std::to_string(info.index);
                         });

} // namespace
