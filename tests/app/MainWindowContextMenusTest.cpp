// The canvas context menu and the unit menu of the rulers' corner, asked for
// through the hub as the view and the Layers panel ask, and used with the
// mouse and keys.

#include "MainWindowTestSupport.h"
#include "PanelSupport.h"

#include "library/vGalleriesManager.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "view/vGLWidget.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QUndoStack>

namespace {

using namespace windowtest;

// What an open popup menu showed: its entries' texts ("-" for a separator,
// a submenu's title followed by ">"), and the hub's flag while it was open.
struct MenuSeen
{
    bool seen = false;
    QStringList entries;
    bool shownFlag = false;
    // Turns null by itself once the menu is deleted, which is how the tests tell a freed menu from
    // one that is merely hidden.
    QPointer<QMenu> menu;
    QPoint position;
};

// Separators are tested first, since they carry no useful text. A menu of Copy, a separator and an
// Order submenu gives "Copy", "-", "Order>".
QStringList entriesOf(QMenu* menu)
{
    QStringList entries;
    for (QAction* entry : menu->actions()) {
        if (entry->isSeparator())
            entries << QStringLiteral("-");
        else if (entry->menu())
            entries << entry->text() + QStringLiteral(">");
        else
            entries << entry->text();
    }
    return entries;
}

// Reads the next popup menu, then runs `act` on it (by default Escape).
std::shared_ptr<MenuSeen> onNextPopup(std::function<void(QMenu*)> act = {}, int attempts = 6000)
{
    // Shared between the caller and the timer callbacks, so the record stays valid whichever of
    // them finishes last. If no menu ever comes, it is returned with `seen` still false.
    auto seen = std::make_shared<MenuSeen>();
    auto poll = std::make_shared<std::function<void(int)>>();
    // The function holds only a weak pointer to itself, as a strong one would be a cycle that
    // never gets freed. Between two tries the pending timer's lambda owns it.
    std::weak_ptr<std::function<void(int)>> self = poll;
    *poll = [seen, act, self](int left) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            // The default of 6000 tries at 10 ms each gives a menu at least a minute to appear;
            // then the polling ends quietly and the caller's check of `seen` fails.
            if (left > 0) {
                if (auto again = self.lock())
                    QTimer::singleShot(10, [again, left] { (*again)(left - 1); });
            }
            return;
        }
        seen->seen = true;
        seen->entries = entriesOf(menu);
        // Read here because the flag is expected to be set only while the menu is open; the
        // callers check afterwards that it has been cleared.
        seen->shownFlag = vEnvironment::instance()->property("__context_shown").toBool();
        seen->menu = menu;
        seen->position = menu->pos();
        // Optional picture of the menu for a person to look at. Each menu overwrites the same
        // file, so the last one read remains.
        const QString target = qEnvironmentVariable("QUILLION_SCREENSHOT_DIR");
        if (!target.isEmpty())
            menu->grab().save(target + QStringLiteral("/context-menu.png"));
        // An action passed in replaces the Escape, so it has to close the menu itself, by a key or
        // by choosing an entry.
        if (act)
            act(menu);
        else
            QTest::keyClick(menu, Qt::Key_Escape);
        // A menu the keys could not close would hold the test in its event
        // loop until the suite's time-out: close it and fail in seconds.
        QTimer::singleShot(5000, [guard = QPointer<QMenu>(menu)] {
            // The guard is null if the menu was deleted within the five seconds, and a menu that
            // is closed but still alive is not visible; neither counts as a failure.
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the menu stayed open after its keys";
                guard->close();
            }
        });
    };
    // The first look is deferred as well, so the caller can arm the poll and then ask for the
    // menu, whose event loop runs these timers.
    QTimer::singleShot(10, [poll, attempts] { (*poll)(attempts); });
    return seen;
}

const QStringList EditEntries{"Copy", "Cut", "Paste", "Paste In Front", "Paste In Back", "Duplicate To Front",
                              "Duplicate to Back", "Copy AICB", "-", "Delete"};

class MainWindowContextMenus : public MainWindowTest
{
protected:
    void TearDown() override
    {
        // The galleries belong to the manager and not to the window, so one left loaded would add
        // its submenu to the menus of the next test.
        vGalleriesManager::clear();
        MainWindowTest::TearDown();
    }

    void open()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        root = TGraphicsGroup(view->document().model());
        // Three forms: the example's and two copies of it.
        for (int i = 0; i < 2; ++i)
            root->addChild(TGraphicsBase(root->childAt(0).clone()));
        // The copies were added straight to the model, outside any command, so the view is told to
        // take them up.
        view->updateModel();
    }

    void select(const QList<TGraphicsBase>& objects)
    {
        view->setSelection(objects, true);
        QCoreApplication::processEvents();
    }

    // A right click on the canvas, as the view hands it to the hub.
    std::shared_ptr<MenuSeen> rightClick(std::function<void(QMenu*)> act = {})
    {
        // The poll must be armed before the emit: the tests read the result as soon as this
        // returns, so the menu has to open, be read and close within the emit. That also lets the
        // event live on the stack.
        auto seen = onNextPopup(act);
        const QPoint at(view->width() / 2, view->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        emit vEnvironment::instance()->contextMenuRequested(view, &event);
        return seen;
    }

    vGLWidget* view = nullptr;
    TGraphicsGroup root;
};

TEST_F(MainWindowContextMenus, EntriesFollowTheSelectionAndTheGalleries)
{
    open();
    const QStringList order{"-", "Order>"};
    const QStringList gallery{"-", "Add to Gallery>"};
    // Order needs exactly one selected object, so it is absent for none, two or three. Add to
    // Gallery needs a selection and a loaded gallery: a gallery with nothing selected still gives
    // the plain edit entries.
    const struct
    {
        const char* name;
        int selected;
        bool galleryLoaded;
        QStringList expected;
    } cases[] = {
        {"nothing selected", 0, false, EditEntries},
        {"nothing selected with a gallery", 0, true, EditEntries},
        {"one object", 1, false, EditEntries + order},
        {"two objects", 2, false, EditEntries},
        {"one object with a gallery", 1, true, EditEntries + order + gallery},
        {"three objects with a gallery", 3, true, EditEntries + gallery},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts without galleries, so the one loaded for an earlier case cannot show in
        // this one.
        vGalleriesManager::clear();
        if (test.galleryLoaded)
            vGalleriesManager::newGallery(QStringLiteral("G1"), path(QStringLiteral("G1.glrx")));
        QList<TGraphicsBase> selection;
        for (int i = 0; i < test.selected; ++i)
            selection << root->childAt(i);
        select(selection);
        auto seen = rightClick();
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->entries, test.expected);
        EXPECT_TRUE(seen->shownFlag);
        EXPECT_FALSE(vEnvironment::instance()->property("__context_shown").toBool());
    }
}

TEST_F(MainWindowContextMenus, OrderAndGallerySubmenusHoldTheirEntries)
{
    open();
    vGalleriesManager::newGallery(QStringLiteral("G1"), path(QStringLiteral("G1.glrx")));
    select({root->childAt(1)});
    QStringList orderEntries;
    QStringList galleryEntries;
    // The submenus are read through their entries without being opened. Capturing the lists by
    // reference works because the menu has closed by the time rightClick returns.
    auto seen = rightClick([&](QMenu* menu) {
        for (QAction* entry : menu->actions()) {
            if (entry->menu() && entry->text() == QStringLiteral("Order"))
                orderEntries = entriesOf(entry->menu());
            if (entry->menu() && entry->text() == QStringLiteral("Add to Gallery"))
                galleryEntries = entriesOf(entry->menu());
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(orderEntries, (QStringList{"Bring To Front", "Bring Forward", "-", "Send To Back", "Send Backward"}));
    EXPECT_EQ(galleryEntries, QStringList{"G1"});
}

TEST_F(MainWindowContextMenus, AMenuIsFreedWhenItClosesAndTheChosenCommandRuns)
{
    open();
    select({root->childAt(0)});
    const int menusBefore = window->findChildren<QMenu*>().size();
    for (int i = 0; i < 3; ++i) {
        auto seen = rightClick();
        ASSERT_TRUE(seen->seen);
        EXPECT_TRUE(waitFor([seen] { return seen->menu.isNull(); }, 20000)) << "menu " << i << " was freed";
    }
    // Three menus were opened and closed, so an equal count shows that neither they nor their
    // submenus pile up under the window.
    EXPECT_EQ(window->findChildren<QMenu*>().size(), menusBefore);

    // An entry chosen with the mouse runs the window's own command.
    QUndoStack* undo = view->undoStack();
    const int steps = undo->count();
    const int children = root->getChildsCount();
    auto seen = rightClick([](QMenu* menu) {
        for (QAction* entry : menu->actions())
            if (entry->text() == QStringLiteral("Delete"))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    });
    ASSERT_TRUE(seen->seen);
    EXPECT_TRUE(waitFor([seen] { return seen->menu.isNull(); }, 20000));
    // One object fewer and exactly one new undo step: the entry went through the undoable command
    // and ran once.
    EXPECT_EQ(root->getChildsCount(), children - 1);
    EXPECT_EQ(undo->count(), steps + 1);
    EXPECT_FALSE(vEnvironment::instance()->property("__context_shown").toBool());
}

TEST_F(MainWindowContextMenus, FirstEscapeAfterTheMenuOnlyDiscardsIt)
{
    open();
    select({root->childAt(0)});
    auto seen = rightClick();
    ASSERT_TRUE(seen->seen);
    window->activateWindow();
    view->setFocus();
    // The release of the Escape that closed the menu reaches the window.
    QTest::keyRelease(window.get(), Qt::Key_Escape);
    // The lone release must not count as a request to deselect, so the one selected object is
    // still there.
    EXPECT_EQ(view->selection(false)->getChildsCount(), 1);
    // A second Escape, pressed and released on the canvas.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([this] { return view->selection(false)->getChildsCount() == 0; }, 20000));
}

TEST_F(MainWindowContextMenus, InchesFromTheUnitMenuReachTheSettingsAndTheListeners)
{
    open();
    QSignalSpy units(vEnvironment::instance(), &vEnvironment::measurementChanged);
    // The stored numbers do not follow the menu's order: Millimeters comes first in the menu but
    // is 1, Inches is 2 and Pixels is 0. Choosing Inches first and Pixels last makes the value
    // change between cases.
    const struct
    {
        const char* entry;
        int unit;
    } cases[] = {{"Inches", 2}, {"Millimeters", 1}, {"Pixels", 0}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.entry);
        // Emptied for each case, so that the count of one below means one signal per choice.
        units.clear();
        const QString entryText = QString::fromLatin1(test.entry);
        auto seen = onNextPopup([entryText](QMenu* menu) {
            for (QAction* entry : menu->actions())
                if (entry->text() == entryText)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        });
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        emit vEnvironment::instance()->contextMeasurementsMenuRequested(view, &event);
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->entries, (QStringList{"Millimeters", "Inches", "Pixels"}));
        EXPECT_FALSE(seen->shownFlag) << "the unit menu leaves the canvas flag alone";
        EXPECT_EQ(organisationStore().value(QStringLiteral("measurement")).toInt(), test.unit);
        // An assertion and not an expectation, because the next line takes the first signal and
        // needs one to exist.
        ASSERT_EQ(units.count(), 1);
        EXPECT_EQ(units.first().first().toInt(), test.unit);
        EXPECT_TRUE(waitFor([seen] { return seen->menu.isNull(); }, 20000)) << "the unit menu is freed";
    }
}

} // namespace

namespace {

// Searches depth first and returns the first row that is visible and has a height; a row not yet
// laid out is passed over, so the caller can repeat the search until one is ready. Null means none
// was found.
QQuickItem* firstRow(QQuickItem* item)
{
    if (!item)
        return nullptr;
    if (item->objectName().startsWith(QLatin1String("layerRow_")) && item->isVisible() && item->height() > 0)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = firstRow(child))
            return found;
    return nullptr;
}

} // namespace

// A right click on a row of the Layers panel opens the menu where the click
// was, wherever the pointer has gone since.
TEST_F(MainWindowContextMenus, TheLayersPanelsMenuOpensAtTheClick)
{
    open();
    select({root->childAt(0)});
    QDockWidget* layers = dock("layers");
    ASSERT_TRUE(layers);
    layers->show();
    QtQuick2ApplicationViewer* panel = paneltest::panelShowing(QStringLiteral("LayersPanel.qml"));
    ASSERT_TRUE(panel);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitFor([&] { return (row = firstRow(panel->quickWindow()->contentItem())) != nullptr; }, 20000));
    ASSERT_TRUE(paneltest::waitShown(row));
    const QPointF inRow(row->width() / 2, row->height() / 2);
    // The scene's coordinates are used as the panel widget's own, both for the bounds check here
    // and for the global position expected below.
    const QPoint click = row->mapToScene(inRow).toPoint();
    ASSERT_TRUE(panel->rect().contains(click));
    // The pointer stands far from the click, in the screen's corner.
    QCursor::setPos(panel->screen()->geometry().topLeft() + QPoint(3, 3));

    auto seen = onNextPopup();
    ASSERT_TRUE(paneltest::click(row, inRow, Qt::RightButton));
    ASSERT_TRUE(waitFor([&] { return seen->seen; }, 20000));
    // Only the leading entries are compared, since the selected object adds further ones after
    // them.
    EXPECT_EQ(seen->entries.mid(0, EditEntries.size()), EditEntries);
    const QPoint expected = panel->mapToGlobal(click);
    // The menu keeps to the screen: it may only move up or left to fit.
    EXPECT_LE(seen->position.x(), expected.x());
    EXPECT_LE(seen->position.y(), expected.y());
    // Being up or left of the click is not enough, as a menu opened at the pointer's corner would
    // pass that too. One coordinate must match exactly: for a click at (1000, 500), a menu at
    // (1000, 300) passes and one at (3, 3) fails.
    EXPECT_TRUE(seen->position.x() == expected.x() || seen->position.y() == expected.y())
        << seen->position.x() << "," << seen->position.y() << " for " << expected.x() << "," << expected.y();
    // Limits the shift to the left to less than 400 pixels: with the click at x 1000, a menu at
    // 700 passes and one at 600 does not.
    EXPECT_GT(seen->position.x(), expected.x() - 400);
}
