// The properties dock with its compact title bar, the panel placeholders and
// the dialog asked when a picture is dropped, used through their buttons.

#include "legacy/DropImage.h"
#include "legacy/HistoryPlaceholder.h"
#include "legacy/LayersPlaceholder.h"
#include "legacy/PropertiesDockTitleBar.h"
#include "legacy/PropertiesDockWidget.h"
#include "legacy/PropertiesPlaceholder.h"

#include "model/FontSubstitutions.h"
#include "support/WindowFocus.h"

#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The name is the button's object name, and findChild gives null when nothing matches. The tests
// use the result unchecked, so closeButton, flatButton and refreshButton must stay the names set
// in the title bar.
QToolButton* barButton(PropertiesDockTitleBar* bar, const char* name)
{
    return bar->findChild<QToolButton*>(QLatin1String(name));
}

// The point is in the widget's own coordinates, and QTest delivers the press and release to that
// widget directly, so the real mouse pointer plays no part.
void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Light pixels of the icons' strokes (lighter than the hover background) in
// the upper and lower halves of a grab.
struct Ink
{
    int upper = 0;
    int lower = 0;
};

// Counts on a rendered copy of the widget, so nothing is read from the screen. With an odd height
// the middle row counts as lower: of 15 rows, 0 to 6 are upper and 7 to 14 lower.
Ink inkOf(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 210)
                (y < image.height() / 2 ? ink.upper : ink.lower)++;
    return ink;
}

// Polls up to 400 times with 10 ms between, so it gives up after about four seconds. qWait keeps
// the event loop running, without which the awaited window events would never arrive.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 400 && !done(); ++i)
        QTest::qWait(10);
    // Asked once more, so that a condition met during the last wait still counts. The predicate
    // therefore runs again after it has succeeded and must bear repeating.
    return done();
}

} // namespace

// Each test gets a fresh window with one dock and one title bar. The tests press the bar's buttons
// and check both the signals it sends and the state of the dock around it.
class DockFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        window->resize(600, 400);
        // The title passed here differs on purpose from the one the dock is expected to show, so a
        // dock that took its constructor's title would be noticed.
        dock = new PropertiesDockWidget(QStringLiteral("given"), window.get());
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        // The bar is made with the dock as its parent and then installed as its title bar, all
        // before the window is shown, so the first layout already includes it.
        bar = new PropertiesDockTitleBar(QStringLiteral("Layers"), dock);
        dock->setTitleBarWidget(bar);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs its visibility
        // checks against a window that never appeared.
        ASSERT_TRUE(testsupport::showAndWait(*window));
    }

    // The only owner here: destroying the window deletes the dock, and the dock deletes the bar.
    // The two raw pointers below must not be deleted or used after it.
    std::unique_ptr<QMainWindow> window;
    PropertiesDockWidget* dock = nullptr;
    PropertiesDockTitleBar* bar = nullptr;
};

TEST_F(DockFrames, TheDockKeepsItsOwnTitleAndTheBarShowsTheGivenOne)
{
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(), QStringLiteral("Layers"));
    ASSERT_NE(dock->container(), nullptr);
    EXPECT_EQ(dock->widget()->objectName(), QStringLiteral("dockWidgetContents"));
    EXPECT_EQ(bar->height(), 18);
    // Optional pictures for looking at by eye, written only when the variable names a directory.
    // Nothing is asserted about them, and the result of save is ignored, so a directory that does
    // not exist yields no files and no failure.
    if (qEnvironmentVariableIsSet("QUILLION_GRAB_DIR")) {
        const QString dir = qEnvironmentVariable("QUILLION_GRAB_DIR");
        dock->grab().save(dir + QStringLiteral("/properties_dock.png"));
        PropertiesPlaceholder placeholder(nullptr);
        placeholder.grab().save(dir + QStringLiteral("/properties_placeholder.png"));
        LayersPlaceholder layers(nullptr);
        layers.grab().save(dir + QStringLiteral("/layers_placeholder.png"));
        DropImage dialog(nullptr);
        dialog.grab().save(dir + QStringLiteral("/drop_image.png"));
    }
}

TEST_F(DockFrames, CloseClosesTheDockAndSaysSoOnce)
{
    // The spies are connected before the click because they record only what is emitted
    // afterwards. All three signals are watched, so a button wired to the wrong one shows up as
    // well.
    QSignalSpy closed(bar, &PropertiesDockTitleBar::closeDock);
    QSignalSpy floated(bar, &PropertiesDockTitleBar::flatDock);
    QSignalSpy refreshed(bar, &PropertiesDockTitleBar::refreshProperties);
    click(barButton(bar, "closeButton"));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(floated.count(), 0);
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_FALSE(dock->isVisible());
}

TEST_F(DockFrames, RefreshOnlyAsks)
{
    QSignalSpy refreshed(bar, &PropertiesDockTitleBar::refreshProperties);
    // The dock has a signal of the same name. It has to stay silent here: the bar's request is not
    // passed on by the dock.
    QSignalSpy docksRefresh(dock, &PropertiesDockWidget::refreshProperties);
    click(barButton(bar, "refreshButton"));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(docksRefresh.count(), 0);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(dock->isFloating());
}

TEST_F(DockFrames, FloatTogglesTheDockAndTheButtonShowsWhereItGoes)
{
    QToolButton* flat = barButton(bar, "flatButton");
    ASSERT_TRUE(PropertiesDockTitleBar::iconsInitialized());
    // Copies of a QIcon share its cache key, so comparing keys tells whether the button carries
    // the shared icon itself and not just one that looks alike.
    const qint64 dockIcon = PropertiesDockTitleBar::dockIcon().cacheKey();
    const qint64 undockIcon = PropertiesDockTitleBar::undockIcon().cacheKey();
    ASSERT_NE(dockIcon, undockIcon);
    // Taken before the first click, while the button still shows the float icon, as the baseline
    // for the comparison made once the dock floats.
    const Ink docked = inkOf(flat);

    QSignalSpy floated(bar, &PropertiesDockTitleBar::flatDock);
    click(flat);
    EXPECT_EQ(floated.count(), 1);
    EXPECT_TRUE(dock->isFloating());
    // The button shows what the next click will do, not the present state: a floating dock offers
    // the dock-back icon.
    EXPECT_EQ(flat->icon().cacheKey(), dockIcon);
    // The dock-back icon is a frame with a filled lower band; the float icon
    // puts its light strokes above.
    ASSERT_TRUE(waitFor([&] { return testsupport::isExposed(*dock); }));
    const Ink floating = inkOf(flat);
    EXPECT_GT(floating.lower, docked.lower);

    click(flat);
    // The spy keeps its earlier record, so the second click brings the total to 2. The signal is
    // sent in both directions, not only on floating.
    EXPECT_EQ(floated.count(), 2);
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(flat->icon().cacheKey(), undockIcon);

    // A second bar shares the icons already loaded.
    auto* second = new PropertiesDockTitleBar(QStringLiteral("History"), dock);
    // Unchanged keys prove that building another bar did not load the icons again. That matters
    // because existing buttons are compared with these same shared icons.
    EXPECT_EQ(PropertiesDockTitleBar::dockIcon().cacheKey(), dockIcon);
    EXPECT_EQ(PropertiesDockTitleBar::undockIcon().cacheKey(), undockIcon);
    delete second;
}

TEST_F(DockFrames, TheSharedIconsBelongToTheApplication)
{
    // Owned by the application object, they are released with it rather than
    // by the process's exit after it.
    QObject* store = nullptr;
    // Only direct children of the application object are looked at, so finding the store here
    // shows that the application is its parent and will delete it.
    for (QObject* child : QCoreApplication::instance()->children()) {
        if (child->objectName() == QLatin1String("PropertiesDockTitleBar.icons"))
            store = child;
    }
    EXPECT_NE(store, nullptr);
    EXPECT_FALSE(PropertiesDockTitleBar::dockIcon().isNull());
    EXPECT_FALSE(PropertiesDockTitleBar::undockIcon().isNull());
}

TEST_F(DockFrames, SetButtonsShowsOnlyThoseAsked)
{
    // The arguments stand for close, float and refresh, in that order. The second call is the
    // exact opposite of the first, so each button is seen both shown and hidden, and hidden ones
    // must come back.
    bar->setButtons(false, true, false);
    EXPECT_FALSE(barButton(bar, "closeButton")->isVisible());
    EXPECT_TRUE(barButton(bar, "flatButton")->isVisible());
    EXPECT_FALSE(barButton(bar, "refreshButton")->isVisible());
    bar->setButtons(true, false, true);
    EXPECT_TRUE(barButton(bar, "closeButton")->isVisible());
    EXPECT_FALSE(barButton(bar, "flatButton")->isVisible());
    EXPECT_TRUE(barButton(bar, "refreshButton")->isVisible());
}

TEST(Placeholders, ShowTheirNotesInItalics)
{
    struct Case {
        std::function<QFrame*()> make;
        const char* name;
        QSize size;
        const char* note;
        QRgb colour;
    };
    const Case cases[] = {
        {[] { return new PropertiesPlaceholder(nullptr); }, "PropertiesPlaceholder", QSize(206, 279),
         "There is will shown properties of selected objects.", qRgb(0xde, 0xde, 0xde)},
        {[] { return new LayersPlaceholder(nullptr); }, "LayersPlaceholder", QSize(205, 251),
         "Show structure of current project", qRgb(0xdc, 0xdc, 0xdc)},
        {[] { return new HistoryPlaceholder(nullptr); }, "HistoryPlaceholder", QSize(200, 242),
         "History of operations", qRgb(0xdc, 0xdc, 0xdc)},
    };
    for (const Case& c : cases) {
        // The frame is made without a parent, so the unique_ptr is its sole owner and frees it at
        // the end of each round.
        std::unique_ptr<QFrame> frame(c.make());
        EXPECT_EQ(frame->objectName(), QLatin1String(c.name));
        EXPECT_EQ(frame->size(), c.size) << c.name;
        auto* browser = frame->findChild<QTextBrowser*>(QStringLiteral("textBrowser"));
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->toPlainText().startsWith(QLatin1String(c.note))) << c.name;
        QTextCursor cursor(browser->document());
        // A cursor's charFormat describes the character before it, so the cursor has to step past
        // the first character to read that character's format.
        cursor.movePosition(QTextCursor::NextCharacter);
        EXPECT_TRUE(cursor.charFormat().fontItalic()) << c.name;
        EXPECT_EQ(cursor.charFormat().foreground().color().rgb(), c.colour) << c.name;
    }
}

TEST(DropImageDialog, RecordsTheChoiceOnlyWhenAccepted)
{
    struct Case {
        const char* pick; // radio button to click first, or null
        bool accept;
        int choice;
    };
    // The first row checks the default when no radio button is touched. The third picks an option
    // and then cancels, which must leave NoChoice and not the option picked.
    const Case cases[] = {
        {nullptr, true, DropImage::CreateNewWorkspace},
        {"changeCurrentImage", true, DropImage::ChangeCurrentSection},
        {"changeCurrentImage", false, DropImage::NoChoice},
        {"createNewWorkspace", true, DropImage::CreateNewWorkspace},
    };
    for (const Case& c : cases) {
        DropImage dialog(nullptr);
        int result = -1;
        // exec blocks until the dialog closes, so the clicks are queued beforehand and run inside
        // its own event loop. Capturing by reference is sound because the dialog and the case both
        // outlive exec.
        QTimer::singleShot(0, &dialog, [&] {
            if (c.pick)
                click(dialog.findChild<QRadioButton*>(QLatin1String(c.pick)));
            auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            click(box->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
        });
        result = dialog.exec();
        EXPECT_EQ(result, c.accept ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog.choice(), c.choice) << (c.pick ? c.pick : "untouched");
    }
}

TEST(FontSubstitution, TheLooksFamilyResolvesToOpenSansSemibold)
{
    // QFontInfo reports the font really used for drawing, whereas QFont would only repeat the
    // family that was requested.
    const QFontInfo info(FontSubstitutions::font(QStringLiteral("Proxima Nova"), 9));
    EXPECT_TRUE(info.family().startsWith(QStringLiteral("Open Sans"))) << info.family().toStdString();
    EXPECT_EQ(info.styleName(), QStringLiteral("Semibold"));
}
