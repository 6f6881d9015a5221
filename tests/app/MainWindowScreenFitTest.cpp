// The window and its frame on the screen: where a window goes to lie inside
// the free area of its screen, frame and all, and that the main window is
// fitted again once a window manager has put its frame round it.

#include "MainWindowTestSupport.h"

#include "app/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

#include <xcb/xcb.h>

namespace screenfittest {

using windowtest::MainWindowTest;
using windowtest::projectStore;
using windowtest::waitFor;

TEST(ScreenFit, TheFrameEndsInsideTheFreeAreaWithTheWindowAsLargeAsItFits)
{
    const QRect screen(0, 0, 1920, 1080);
    const QMargins frame(4, 20, 4, 5);
    struct Case
    {
        const char* name;
        QRect window;
        QMargins frame;
        QRect available;
        QSize minimum;
        QRect expected;
    };
    const Case cases[] = {
        {"already inside", {100, 100, 800, 600}, frame, screen, {0, 0}, {100, 100, 800, 600}},
        {"no frame yet, the whole screen", {0, 0, 1500, 1080}, {}, screen, {0, 0}, {0, 0, 1500, 1080}},
        // The title bar would sit 20 px above the screen: the window comes
        // down by as much and loses the frame's height.
        {"frame known, top left", {0, 0, 1500, 1080}, frame, screen, {0, 0}, {4, 20, 1500, 1080 - 25}},
        {"beyond the right edge", {1000, 50, 1500, 800}, frame, screen, {0, 0}, {1920 - 4 - 1500, 50, 1500, 800}},
        {"left of the screen", {-300, 200, 800, 600}, frame, screen, {0, 0}, {4, 200, 800, 600}},
        {"larger than the screen", {-50, -50, 4000, 3000}, frame, screen, {0, 0}, {4, 20, 1920 - 8, 1080 - 25}},
        {"under a panel at the top", {0, 0, 1500, 1080}, frame, {0, 30, 1920, 1050}, {0, 0},
         {4, 50, 1500, 1050 - 25}},
        {"on a second screen", {1800, 0, 1000, 700}, frame, {1920, 0, 1280, 1024}, {0, 0},
         {1924, 20, 1000, 700}},
        {"a minimum above the free height", {0, 0, 1500, 1080}, frame, screen, {400, 1100}, {4, 20, 1500, 1100}},
        {"no room at all", {0, 0, 800, 600}, {20, 20, 20, 20}, {0, 0, 30, 30}, {0, 0}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect fitted = ScreenFit::fitted(c.window, c.frame, c.available, c.minimum);
        EXPECT_EQ(fitted, c.expected);
        // Wherever the minimum leaves room, the frame ends inside the area.
        if (c.available.width() > c.frame.left() + c.frame.right() + c.minimum.width()
            && c.available.height() > c.frame.top() + c.frame.bottom() + c.minimum.height()) {
            EXPECT_TRUE(c.available.contains(fitted.marginsAdded(c.frame)));
        }
    }
}

// What a window manager does to a window it takes in, from a connection of
// its own (no manager runs on the tests' server): a frame window at the top
// left corner of the screen, the window moved into it below the title bar.
class ManagerFrame
{
public:
    ManagerFrame(WId client, const QSize& size, const QMargins& margins)
    {
        _connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(_connection))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
        _frame = xcb_generate_id(_connection);
        const QSize outer = size.grownBy(margins);
        xcb_create_window(_connection, XCB_COPY_FROM_PARENT, _frame, screen->root, 0, 0, quint16(outer.width()),
                          quint16(outer.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(_connection, _frame);
        const xcb_void_cookie_t moved = xcb_reparent_window_checked(_connection, xcb_window_t(client), _frame,
                                                                    qint16(margins.left()), qint16(margins.top()));
        xcb_generic_error_t* error = xcb_request_check(_connection, moved);
        _taken = !error;
        free(error);
    }
    ~ManagerFrame()
    {
        if (_frame)
            xcb_destroy_window(_connection, _frame);
        xcb_flush(_connection);
        xcb_disconnect(_connection);
    }
    ManagerFrame(const ManagerFrame&) = delete;
    ManagerFrame& operator=(const ManagerFrame&) = delete;

    bool taken() const { return _taken; }

private:
    xcb_connection_t* _connection = nullptr;
    xcb_window_t _frame = 0;
    bool _taken = false;
};

TEST_F(MainWindowTest, TheWindowIsFittedAgainOnceItsFrameIsKnownAtTheFirstAndEveryLaterStart)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    const QMargins margins(4, 20, 4, 5);
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a later start" : "the first start");
        if (stored) {
            // A layout that a start without a frame left: the whole screen.
            QMainWindow earlier;
            earlier.setGeometry(area);
            projectStore().setValue(QStringLiteral("__geo_data"), earlier.saveGeometry().toHex());
        }
        window = std::make_unique<MainWindow>(QStringList{QStringLiteral("quillion")});
        const QRect placed = window->geometry();
        ASSERT_TRUE(area.contains(placed));
        {
            ManagerFrame frame(window->winId(), placed.size(), margins);
            ASSERT_TRUE(frame.taken());
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            const bool inside = waitFor([&] { return area.contains(window->geometry().marginsAdded(margins)); }, 10000);
            EXPECT_TRUE(inside) << window->geometry().x() << "," << window->geometry().y() << " "
                                << window->geometry().width() << "x" << window->geometry().height();
            // As large as the frame leaves room for.
            EXPECT_EQ(window->geometry().height(), std::min(placed.height(), area.height() - 25));
            window.reset();
        }
    }
}

} // namespace screenfittest
