// What the window shows while a project is read: the busy overlay over it,
// with the turning logo only for a long read, and what it does with a close
// or another open that arrives while the read reports its progress.

#include "MainWindowTestSupport.h"

#include "app/OrvaneOvershadowForm.h"
#include "project/vProjectReader.h"

#include <QStatusBar>

using namespace windowtest;

namespace {

// Every overlay there is, wherever it stands.
QList<OrvaneOvershadowForm*> overlays()
{
    QList<OrvaneOvershadowForm*> found;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* overlay = qobject_cast<OrvaneOvershadowForm*>(widget))
            found << overlay;
    return found;
}

// The number of colours of the overlay as painted.
int colourCount(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

TEST_F(MainWindowTest, AShortReadShowsTheOverlayOverTheWindowWithoutTheLogoAndFadesItOut)
{
    start();
    vProjectHandler* controller = vProjectHandler::_instance;
    QPointer<OrvaneOvershadowForm> seen;
    QRect placed;
    QRect windowArea;
    bool welcomeHidden = false;
    bool partOfTheWindow = false;
    QObject::connect(controller, &vProjectHandler::readingStarted, window.get(), [&](vProjectReader*) {
        const QList<OrvaneOvershadowForm*> shown = overlays();
        if (shown.size() == 1)
            seen = shown.first();
        if (seen) {
            placed = seen->geometry();
            partOfTheWindow = !seen->isWindow() && seen->parentWidget() == window.get() && seen->isVisible();
        }
        windowArea = window->rect();
        welcomeHidden = !child<QWidget>("welcomePage")->isVisible();
        // A quarter of a second of reading on the clock: the overlay has faded in.
        ViewClock::advance(250);
    });
    emit vEnvironment::instance()->openProjectRequest(fixture());
    // The clock stands still while the reader works.
    ASSERT_TRUE(waitFor([this] { return stack()->currentIndex() == 1 && !readerRunning(); }));
    ASSERT_TRUE(seen);
    // It covers the window, as a part of it: no window of its own.
    EXPECT_TRUE(partOfTheWindow);
    EXPECT_EQ(placed, windowArea);
    EXPECT_TRUE(welcomeHidden);
    // Less than a second passed on the clock: the overlay is one flat colour.
    EXPECT_EQ(colourCount(seen), 1);
    // It fades out over the next 300 ms and goes; an overlay asked for
    // meanwhile is a new one.
    const double shown = seen->opacity();
    EXPECT_NEAR(shown, 0.8, 0.01);
    ViewClock::advance(150);
    EXPECT_LT(seen->opacity(), shown);
    EXPECT_GT(seen->opacity(), 0.0);
    emit vEnvironment::instance()->showOvershadow(false);
    EXPECT_EQ(overlays().size(), 2);
    emit vEnvironment::instance()->hideOvershadow();
    ViewClock::advance(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(seen);
    EXPECT_TRUE(overlays().isEmpty());
}

TEST_F(MainWindowTest, AReadLongerThanASecondTurnsTheLogo)
{
    start();
    vProjectHandler* controller = vProjectHandler::_instance;
    // The controller's reports as a long read sends them.
    emit controller->readingStarted(nullptr);
    ASSERT_EQ(overlays().size(), 1);
    OrvaneOvershadowForm* overlay = overlays().first();
    emit controller->readingProgress(nullptr, 10);
    // A second report makes no second overlay.
    emit vEnvironment::instance()->showOvershadow(true);
    ASSERT_EQ(overlays().size(), 1);
    EXPECT_FALSE(action("actionRender")->isEnabled());
    ViewClock::advance(900);
    QCoreApplication::processEvents();
    EXPECT_EQ(colourCount(overlay), 1);
    ViewClock::advance(200);
    QCoreApplication::processEvents();
    EXPECT_GT(colourCount(overlay), 1);
    emit controller->readingFinished(nullptr);
    EXPECT_TRUE(child<QWidget>("welcomePage")->isVisible());
}

TEST_F(MainWindowTest, ACloseOrAnotherOpenArrivingInsideAProgressReportWaitsForTheReadToEnd)
{
    start();
    vProjectHandler* controller = vProjectHandler::_instance;
    emit controller->readingStarted(nullptr);
    // A close and an open, queued, reach the window while its progress slot
    // lets events in.
    QTimer::singleShot(0, window.get(), &QWidget::close);
    QMetaObject::invokeMethod(
        vEnvironment::instance(), [this] { emit vEnvironment::instance()->openProjectRequest(fixture()); },
        Qt::QueuedConnection);
    emit controller->readingProgress(nullptr, 40);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(readerRunning());

    // The read ends: the waiting close is carried out, and the open that
    // would have put a reader under a closing window is dropped.
    emit controller->readingFinished(nullptr);
    EXPECT_TRUE(waitFor([this] { return !window->isVisible(); }, 10000));
    EXPECT_FALSE(readerRunning());
}

TEST_F(MainWindowTest, AnOpenArrivingDuringAReadIsRunAfterIt)
{
    start();
    vProjectHandler* controller = vProjectHandler::_instance;
    emit controller->readingStarted(nullptr);
    QMetaObject::invokeMethod(
        vEnvironment::instance(), [this] { emit vEnvironment::instance()->openProjectRequest(fixture()); },
        Qt::QueuedConnection);
    emit controller->readingProgress(nullptr, 40);
    EXPECT_FALSE(readerRunning());
    EXPECT_EQ(stack()->currentIndex(), 0);
    emit controller->readingFinished(nullptr);
    ASSERT_TRUE(waitForWorkspace());
    EXPECT_EQ(vProjectHandler::projectFileName(), QStringLiteral("fixture.strx"));
}
