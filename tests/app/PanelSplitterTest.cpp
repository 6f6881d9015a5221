// The panel handle and the dock widget as a person uses them: clicks,
// double-clicks and drags on the handle of a shown window, the width of the
// panel judged after the animation is moved on by hand.

#include "app/PanelSplitter.h"
#include "app/vDockWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Drives a panel handle in a shown window with synthetic mouse events and checks the panel's
// width, the handle's open state and the signals sent through its notifier. The fixture's build()
// must run first in each of its tests: it makes the window, calls init() and only then attaches
// the three signal spies. Drags take effect at once, while folding and opening run as animations
// that advanceAnimation() moves on. The last test stands apart from the fixture and checks the
// look and defaults of a dock widget.
const int Full = 240;
// Below this width a drag counts as dusky: in the tests 100 and 120 do not, 70 and 40 do.
const int Dusky = 80;

class PanelSplitterTest : public ::testing::Test
{
protected:
    // Lays out the panel, the handle and a filler of 100 pixels, mirrored for the right side. Of
    // the 700 pixels, 700 - 100 - 4 = 596 are left for the panel, more than Full, so its maximum
    // width alone decides how wide it gets. Calling this again replaces the window and deletes the
    // earlier panel and handle with it.
    void build(PanelSplitter::Alignment alignment)
    {
        window = std::make_unique<QWidget>();
        window->resize(700, 200);
        auto* layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        panel = new QWidget;
        panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        handle = new PanelSplitter;
        auto* rest = new QWidget;
        rest->setFixedWidth(100);
        if (alignment == PanelSplitter::PanelOnLeft) {
            layout->addWidget(panel, 1);
            layout->addWidget(handle);
            layout->addWidget(rest);
        } else {
            layout->addWidget(rest);
            layout->addWidget(handle);
            layout->addWidget(panel, 1);
        }
        handle->init(panel, Full, Dusky, alignment);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The spies start after init() and the first show, so their counts hold only what a test
        // itself causes.
        shown = std::make_unique<QSignalSpy>(handle->notifier(), &PanelSplitterNotifier::showContent);
        hidden = std::make_unique<QSignalSpy>(handle->notifier(), &PanelSplitterNotifier::hideContent);
        dusky = std::make_unique<QSignalSpy>(handle->notifier(), &PanelSplitterNotifier::duskyContent);
    }

    // The panel's width as laid out.
    int width()
    {
        // A changed maximum width reaches the geometry through a posted layout request, so without
        // this the old width would be read.
        QCoreApplication::processEvents();
        return panel->width();
    }

    QPoint centre() const { return QPoint(2, handle->height() / 2); }

    void press() { QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, centre()); }
    void moveBy(int dx)
    {
        // The offset counts from the press point, not from the previous move: after a press at
        // 240, moveBy(-100) and then moveBy(-170) give 140 and then 70. The event is sent directly
        // and the event loop does not run, so a posted layout waits until width() is asked for.
        const QPoint local = centre() + QPoint(dx, 0);
        // A move has no button that caused it, but it must carry the held left button to count as
        // part of a drag.
        QMouseEvent move(QEvent::MouseMove, local, handle->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    void release(int dx) { QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, centre() + QPoint(dx, 0)); }
    void drag(const QVector<int>& steps)
    {
        press();
        for (int dx : steps)
            moveBy(dx);
        // The button is let go where the last move ended; an empty list makes a plain click on the
        // centre.
        release(steps.isEmpty() ? 0 : steps.last());
    }
    int signals_() const { return shown->count() + hidden->count() + dusky->count(); }

    // The handle's animation moved on by hand. It is paused first, so that
    // real time does not move it as well.
    void advanceAnimation(int ms)
    {
        const auto animations = handle->findChildren<QPropertyAnimation*>();
        for (QPropertyAnimation* animation : animations) {
            // An animation paused by an earlier call stays paused, so repeated calls add up: 50 ms
            // and 50 ms complete a run of 100.
            if (animation->state() == QAbstractAnimation::Running)
                animation->pause();
            // A stopped animation is left alone. Reaching the end of its duration stops the
            // animation just as real time would, and a step beyond the end is clamped to it.
            if (animation->state() != QAbstractAnimation::Stopped)
                animation->setCurrentTime(animation->currentTime() + ms);
        }
    }

    // Owns the panel and the handle through its layout; the two plain pointers are valid only
    // until the window is replaced. The spies are declared after it and so are destroyed before
    // it.
    std::unique_ptr<QWidget> window;
    QWidget* panel = nullptr;
    PanelSplitter* handle = nullptr;
    std::unique_ptr<QSignalSpy> shown, hidden, dusky;
};

TEST_F(PanelSplitterTest, TheHandleIsFourPixelsWideAndTheInitOpensThePanelToItsFullWidth)
{
    build(PanelSplitter::PanelOnLeft);
    EXPECT_EQ(handle->width(), 4);
    EXPECT_EQ(panel->minimumWidth(), 0);
    EXPECT_EQ(panel->maximumWidth(), Full);
    EXPECT_EQ(width(), Full);
    EXPECT_TRUE(handle->isShown());
    // Idle and hovered colours, as drawn.
    EXPECT_EQ(handle->grab().toImage().pixelColor(1, 10), QColor(0x43, 0x46, 0x50));
    // Enter and leave are sent by hand, so the colours do not depend on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(handle, &enter);
    EXPECT_EQ(handle->grab().toImage().pixelColor(1, 10), QColor(0x2e, 0x30, 0x39));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(handle, &leave);
    EXPECT_EQ(handle->grab().toImage().pixelColor(1, 10), QColor(0x43, 0x46, 0x50));
}

TEST_F(PanelSplitterTest, AClickChangesNothingADoubleClickFoldsInAHundredMillisecondsAndOpensToFullWidth)
{
    build(PanelSplitter::PanelOnLeft);
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, centre());
    // If the click had wrongly started an animation, this would carry it to its end and the width
    // below would show it.
    advanceAnimation(200);
    EXPECT_EQ(width(), Full);
    EXPECT_EQ(signals_(), 0);

    QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, centre());
    // The signal and the open state change when the folding starts, before the width has moved.
    EXPECT_EQ(hidden->count(), 1);
    EXPECT_FALSE(handle->isShown());
    // Half of 100 ms leaves 120 of 240 pixels. The margin of 24 pixels equals 10 ms of the run.
    advanceAnimation(50);
    // Half way through a linear run from the full width to nothing.
    EXPECT_NEAR(width(), Full / 2, Full / 10);
    advanceAnimation(50);
    EXPECT_EQ(panel->maximumWidth(), 0);
    EXPECT_EQ(width(), 0);
    // Deferred deletions wait for control to return to an event loop, which a test body does not
    // do, so they are delivered explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(handle->findChildren<QPropertyAnimation*>().isEmpty()) << "the animation is gone when done";

    QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, centre());
    EXPECT_EQ(shown->count(), 1);
    EXPECT_TRUE(handle->isShown());
    advanceAnimation(100);
    EXPECT_EQ(width(), Full);
    // Neither folding nor opening by double-click reports dusky, although both runs pass that
    // width.
    EXPECT_EQ(dusky->count(), 0);
}

TEST_F(PanelSplitterTest, DraggingStopsAtFullWidthAndFollowsTheSideOfTheHandle)
{
    struct Case
    {
        const char* name;
        PanelSplitter::Alignment alignment;
        int dx;
        int expected;
    };
    // From a panel of 150 pixels; the expected widths are the start width
    // moved by the drag toward or away from the panel, between 0 and full.
    const Case cases[] = {
        {"left panel, drag right", PanelSplitter::PanelOnLeft, 50, 200},
        {"left panel, drag left", PanelSplitter::PanelOnLeft, -50, 100},
        {"left panel, far right", PanelSplitter::PanelOnLeft, 300, Full},
        {"right panel, drag left", PanelSplitter::PanelOnRight, -50, 200},
        {"right panel, drag right", PanelSplitter::PanelOnRight, 50, 100},
        {"right panel, far left", PanelSplitter::PanelOnRight, -300, Full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.alignment);
        // Brings the panel from 240 to 150: 90 pixels to the left for a left panel, 90 to the
        // right for a right one.
        const int toStart = c.alignment == PanelSplitter::PanelOnLeft ? -(Full - 150) : Full - 150;
        drag({toStart});
        ASSERT_EQ(width(), 150);
        // Both offsets count from the press, so 25 and then 50 widen 150 to 200, not to 225. A
        // drag of 300 would reach 450 and is held at 240.
        drag({c.dx / 2, c.dx});
        EXPECT_EQ(panel->maximumWidth(), c.expected);
        EXPECT_EQ(width(), c.expected);
        advanceAnimation(200);
        EXPECT_EQ(width(), c.expected) << "a drag that ends above the dusky width stays";
        EXPECT_EQ(signals_(), 0);
        EXPECT_TRUE(handle->isShown());
    }
}

TEST_F(PanelSplitterTest, DraggingBelowTheDuskyWidthSignalsOnceAndReleasingThereFolds)
{
    build(PanelSplitter::PanelOnLeft);
    press();
    moveBy(-100); // 140
    EXPECT_EQ(dusky->count(), 0);
    moveBy(-170); // 70: dusky
    moveBy(-200); // 40
    moveBy(-230); // 10
    // Three moves in a row stayed below 80, but only the crossing is reported.
    EXPECT_EQ(dusky->count(), 1);
    EXPECT_EQ(shown->count(), 0);
    moveBy(-120); // 120: useful again
    EXPECT_EQ(shown->count(), 1);
    moveBy(-200); // 40: dusky once more
    EXPECT_EQ(dusky->count(), 2);
    EXPECT_EQ(width(), 40);
    // Let go at 40, below the dusky width, a drag that began with an open panel folds it.
    release(-200);
    EXPECT_EQ(hidden->count(), 1);
    EXPECT_FALSE(handle->isShown());
    advanceAnimation(100);
    EXPECT_EQ(width(), 0);

    // From the folded panel, a short drag that stays dusky opens it whole.
    drag({30});
    // The drag goes from 0 to 30, which is still below 80 and so reports dusky a third time. The
    // result of a release there depends on the start: from an open panel it folds, from a folded
    // one it opens.
    EXPECT_EQ(dusky->count(), 3);
    EXPECT_EQ(shown->count(), 2);
    EXPECT_TRUE(handle->isShown());
    advanceAnimation(100);
    EXPECT_EQ(width(), Full);
}

TEST(DockWidget, CarriesItsTitleAnEmptyContentsWidgetAndTheDarkStyle)
{
    QMainWindow window;
    // The main window takes ownership of its central widget, and the dock is its child, so both go
    // with it.
    window.setCentralWidget(new QWidget);
    auto* dock = new vDockWidget(QStringLiteral("Gallery"), &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Gallery"));
    EXPECT_EQ(dock->objectName(), QStringLiteral("vDockWidget"));
    EXPECT_EQ(dock->minimumSize(), QSize(220, 38));
    ASSERT_TRUE(dock->widget());
    EXPECT_EQ(dock->widget()->objectName(), QStringLiteral("dockWidgetContents"));
    EXPECT_TRUE(dock->widget()->children().isEmpty());
    // The colours are sampled at half the width, away from the buttons at the left end of the
    // title bar.
    const QImage shot = dock->grab().toImage();
    // The title bar, then the contents' background.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 3), QColor(0x30, 0x33, 0x3a));
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 5), QColor(0x44, 0x47, 0x4e));
    // The close and float buttons show their pictures at the left of the title.
    int drawn = 0;
    // Counts the pixels in the 40 by 14 corner that differ from the title bar's colour; a bare bar
    // would give 0.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 14; ++y)
            drawn += shot.pixelColor(x, y) != QColor(0x30, 0x33, 0x3a) ? 1 : 0;
    EXPECT_GT(drawn, 10);
}

} // namespace
