#include "dialogs/CnetralGlWidget.h"

#include "support/WindowFocus.h"
#include "model/TempSettings.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QSettings>
#include <QTransform>
#include <QWindow>
#include <QTimer>

#include <algorithm>

namespace {

QMargins margins(const CnetralGlWidget& holder)
{
    return holder.layout()->contentsMargins();
}

void fire(const CnetralGlWidget& holder, const char* name)
{
    auto* timer = holder.findChild<QTimer*>(QString::fromLatin1(name));
    ASSERT_NE(timer, nullptr) << name;
    ASSERT_TRUE(timer->isActive()) << name;
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(timer->isSingleShot());
    QMetaObject::invokeMethod(timer, "timeout");
    timer->stop();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Shows the holder and waits for the X server to map it; false when it never came.
bool shownOnScreen(CnetralGlWidget& holder)
{
    holder.show();
    QElapsedTimer clock;
    clock.start();
    while (!(holder.windowHandle() && holder.windowHandle()->isExposed()) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return holder.windowHandle() && holder.windowHandle()->isExposed();
}

bool tickPixel(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 200;
}

// The first pixel of each run of tick pixels along a line of the grab.
QVector<int> tickStarts(const QImage& image, bool vertical, int across, int from, int to)
{
    QVector<int> starts;
    bool previous = false;
    for (int i = from; i < to; ++i) {
        const bool here = vertical ? tickPixel(image, across, i) : tickPixel(image, i, across);
        if (here && !previous)
            starts.append(i);
        previous = here;
    }
    return starts;
}

} // namespace

TEST(CnetralGlWidget, TheViewGetsTheOverlayAndProgressFlagsWhateverTheArgument)
{
    for (unsigned int flags : {0u, 1u, 6u, 32u, 0xffffffffu}) {
        CnetralGlWidget holder(nullptr, flags);
        vGLWidget* view = holder.centralWidget();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->widgetFlags() & 6u, 6u) << flags;
        EXPECT_EQ(view->widgetFlags() & ~7u, 0u) << flags;
        EXPECT_EQ(view->objectName(), QStringLiteral("centerWidget"));
        EXPECT_EQ(view->parentWidget(), &holder);
        EXPECT_EQ(holder.windowTitle(), QStringLiteral("Form"));
        EXPECT_EQ(margins(holder), QMargins(16, 16, 0, 0));
        EXPECT_TRUE(holder.rulersVisible());
    }
}

TEST(CnetralGlWidget, HidingTheRulersFreesTheBandAtOnceAndStopsPaintingLater)
{
    CnetralGlWidget holder;
    holder.resize(300, 200);
    holder.layout()->activate();
    EXPECT_EQ(holder.centralWidget()->geometry(), QRect(16, 16, 284, 184));

    holder.setRulersVisible(false);
    holder.layout()->activate();
    EXPECT_EQ(margins(holder), QMargins(0, 0, 0, 0));
    EXPECT_EQ(holder.centralWidget()->geometry(), QRect(0, 0, 300, 200));
    EXPECT_TRUE(holder.rulersVisible());
    fire(holder, "hideRulersTimer");
    EXPECT_FALSE(holder.rulersVisible());

    holder.setRulersVisible(true);
    holder.layout()->activate();
    EXPECT_EQ(margins(holder), QMargins(16, 16, 0, 0));
    EXPECT_EQ(holder.centralWidget()->geometry(), QRect(16, 16, 284, 184));
    EXPECT_FALSE(holder.rulersVisible());
    fire(holder, "showRulersTimer");
    EXPECT_TRUE(holder.rulersVisible());
}

TEST(CnetralGlWidget, AChangeOfTheViewPointRepaintsTheRulersAtOnce)
{
    CnetralGlWidget holder;
    holder.resize(200, 150);
    if (!testsupport::showAndWait(holder))
        GTEST_SKIP() << "no window system to show the holder on";
    // A window with a GL child composes its paints on the next pass of the
    // event loop; let the first ones pass before counting.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    PaintCounter counter;
    holder.installEventFilter(&counter);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    emit holder.centralWidget()->viewPointChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);

    holder.setRulersVisible(false);
    fire(holder, "hideRulersTimer");
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 2);
    EXPECT_FALSE(holder.rulersVisible());
    holder.removeEventFilter(&counter);
}

// In every unit the ticks of both rulers run on to the end of their band
// (the horizontal one to where the unit's name begins): the gap after the
// last tick is no wider than the spacing of the ticks themselves.
TEST(CnetralGlWidget, RulerTicksReachTheEndOfTheirBandsInEveryUnit)
{
    TempSettings settings;
    CnetralGlWidget holder;
    holder.resize(420, 360);
    if (!shownOnScreen(holder))
        GTEST_SKIP() << "no window system to show the holder on";
    holder.layout()->activate();
    const QRect view = holder.centralWidget()->geometry();
    ASSERT_EQ(view, QRect(16, 16, 404, 344));

    struct Case {
        int unit;
        const char* text;
        double zoom;
    };
    // Zooms at which ticks fall at least 4 pixels apart, so that each shows
    // as a run of its own.
    const Case cases[] = {{0, "px", 8.0}, {0, "px", 11.0}, {1, "mm", 20.0}, {1, "mm", 3.5},
                          {2, "inch", 1.0}, {2, "inch", 0.6}};
    for (const Case& c : cases) {
        QSettings(QStringLiteral("quillion_config")).setValue(QStringLiteral("measurement"), c.unit);
        // Scrolled a little, so that neither band starts on a labelled tick.
        holder.centralWidget()->setViewTransform(QTransform(c.zoom, 0, 0, c.zoom, -7.3, -11.9));
        const QImage grab = holder.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(grab.size(), holder.size() * holder.devicePixelRatio());

        // The vertical band runs from row 16 to the holder's last row.
        const QVector<int> rows = tickStarts(grab, true, 13, 17, grab.height());
        ASSERT_GE(rows.size(), 10) << c.text << " " << c.zoom;
        QVector<int> gaps;
        for (int i = 1; i < rows.size(); ++i)
            gaps.append(rows[i] - rows[i - 1]);
        std::sort(gaps.begin(), gaps.end());
        const int spacing = gaps.last();
        EXPECT_GE(gaps.first(), 2) << c.text << " " << c.zoom;
        EXPECT_LE(grab.height() - 1 - rows.last(), spacing) << c.text << " " << c.zoom;

        // The horizontal band ends its ticks where the unit's name begins.
        const double w = QFontMetricsF(QFont(QStringLiteral("Arial"), 9)).horizontalAdvance(QLatin1String(c.text));
        const int labelLimit = int(view.width() - (w + 2) - 1);
        const QVector<int> columns = tickStarts(grab, false, 13, 17, labelLimit);
        ASSERT_GE(columns.size(), 10) << c.text << " " << c.zoom;
        EXPECT_LE(labelLimit - 1 - columns.last(), spacing + 1) << c.text << " " << c.zoom;
    }
}
