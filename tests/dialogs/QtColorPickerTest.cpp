// The colour button: its long swatch set, the swatch name as its text,
// colours outside the set added as "Custom", and its popup grid.

#include "dialogs/ColorPickerButton.h"
#include "dialogs/ColorPickerItem.h"
#include "dialogs/ColorPickerPopup.h"
#include "dialogs/QtColorPicker.h"
#include "PreferencesTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Drives the picker by direct calls and by synthetic clicks and keys, and judges it by its current
// colour, its text, the colorChanged count, the pixels of its grabbed face and the widgets in the
// popup grid. A colour set on the picker reaches the grid too, so some tests read the cells while
// the popup is still hidden. Tests that need focus or a real opening show a window first and wait,
// because exposure and focus arrive through the event loop. The modal test starts a timer
// beforehand, since its call does not return until the popup is done.
TEST(ColorPicker, LongSetNamesTheCurrentSwatch)
{
    QtColorPicker picker(nullptr, 16, true);
    EXPECT_EQ(picker.currentColor(), QColor(Qt::black));
    EXPECT_EQ(picker.text(), QStringLiteral("Black"));
    // The spy is attached before the set is loaded, so it would catch a signal from the load
    // itself. Loading moves the current colour from black to the first swatch, and that counts as
    // no change by the user.
    QSignalSpy changes(&picker, &QtColorPicker::colorChanged);
    picker.setPhotoshopColors();
    EXPECT_EQ(picker.currentColor(), QColor(QStringLiteral("#ff0000")));
    EXPECT_EQ(picker.text(), QStringLiteral("RGB Red"));
    EXPECT_EQ(changes.count(), 0);

    // 122 swatches of distinct opaque colours, then nothing.
    QSet<QRgb> colours;
    for (int i = 0; i < 122; ++i) {
        ASSERT_TRUE(picker.color(i).isValid()) << i;
        EXPECT_EQ(picker.color(i).alpha(), 255) << i;
        // A duplicate would collapse in the set and make its size fall short of 122. rgb() reports
        // full opacity whatever the colour holds, so the alpha needs its own check above.
        colours.insert(picker.color(i).rgb());
    }
    EXPECT_EQ(colours.size(), 122);
    EXPECT_FALSE(picker.color(122).isValid());
    EXPECT_FALSE(picker.color(-1).isValid());
    EXPECT_EQ(picker.color(121), QColor(QStringLiteral("#603913")));

    // Neither call may signal: the first repeats the current colour, the second passes an invalid
    // one.
    picker.setCurrentColor(QColor(QStringLiteral("#ff0000")));
    picker.setCurrentColor(QColor());
    EXPECT_EQ(changes.count(), 0);

    // A colour already in the set is found and named, so index 122 stays empty while the signal
    // count goes to 1.
    picker.setCurrentColor(QColor(QStringLiteral("#0054a6")));
    EXPECT_EQ(picker.text(), QStringLiteral("Pure Blue"));
    EXPECT_FALSE(picker.color(122).isValid());
    EXPECT_EQ(changes.count(), 1);

    // This colour is in no swatch, so it is appended after the last one, at index 122, and
    // signalled like any other pick.
    const QColor custom(QStringLiteral("#a4cdfd"));
    picker.setCurrentColor(custom);
    EXPECT_EQ(picker.text(), QStringLiteral("Custom"));
    EXPECT_EQ(picker.color(122), custom);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.last().at(0).value<QColor>(), custom);

    // Back to a swatch and to the custom one: nothing more is added.
    picker.setCurrentColor(QColor(Qt::white));
    picker.setCurrentColor(custom);
    EXPECT_EQ(picker.text(), QStringLiteral("Custom"));
    // The second use of the custom colour must find the entry at 122. A lookup limited to the
    // original swatches would append a copy at 123.
    EXPECT_FALSE(picker.color(123).isValid());
}

// The face shows the colour; a translucent one lets the checkerboard through.
TEST(ColorPicker, FaceShowsTheColour)
{
    QtColorPicker picker(nullptr, 16, true);
    picker.setIconSize(QSize(20, 20));
    picker.resize(40, 24);
    picker.setPhotoshopColors();
    picker.setCurrentColor(QColor(QStringLiteral("#00a651")));
    // grab() renders the widget without showing it. The sample points below are device pixels of
    // the image, so they assume a pixel ratio of 1.
    QImage face = picker.grab().toImage();
    EXPECT_EQ(QColor(face.pixel(5, 5)), QColor(QStringLiteral("#00a651")));

    picker.setCurrentColor(QColor(0, 0, 255, 128));
    face = picker.grab().toImage();
    // Half blue over white (outside the 8-pixel squares' light cells) and over #e1e1e1.
    const QColor overWhite(face.pixel(2, 2));
    // With squares of 8 pixels, x = 2 lies in the first square and x = 10 in the second, so the
    // two samples have different backgrounds.
    const QColor overGrey(face.pixel(10, 2));
    EXPECT_NEAR(overWhite.red(), 127, 2);
    EXPECT_NEAR(overWhite.blue(), 255, 2);
    // Alpha 128 leaves 127/255 of the background: 225 * 127 / 255 is about 112, the value of 0xe1
    // / 2. The blue paint adds no red of its own.
    EXPECT_NEAR(overGrey.red(), 0xe1 / 2, 2);
}

// Showing a stored colour takes the same path as a pick but announces nothing.
TEST(ColorPicker, ShowingAColourIsNoPick)
{
    QtColorPicker picker(nullptr, 16, true);
    picker.setPhotoshopColors();
    QSignalSpy changes(&picker, &QtColorPicker::colorChanged);
    const QColor custom(QStringLiteral("#123456"));
    picker.showColor(custom);
    EXPECT_EQ(picker.currentColor(), custom);
    EXPECT_EQ(picker.text(), QStringLiteral("Custom"));
    // The custom colour is still added to the list; showColor differs from setCurrentColor in the
    // signal, not in what it stores.
    EXPECT_EQ(picker.color(122), custom);
    picker.showColor(QColor(QStringLiteral("#0054a6")));
    EXPECT_EQ(picker.text(), QStringLiteral("Pure Blue"));
    // An invalid colour leaves the current one in place and does not clear it.
    picker.showColor(QColor());
    EXPECT_EQ(picker.currentColor(), QColor(QStringLiteral("#0054a6")));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(picker.color(123).isValid());
    // A pick of the colour just shown is no change either.
    picker.setCurrentColor(QColor(QStringLiteral("#0054a6")));
    EXPECT_EQ(changes.count(), 0);
}

// ------------------------------------------------------------ The popup grid

namespace {

// A window with the picker as its child, for tests that need real focus and a real popup. The
// window owns the picker through Qt's parent link, so the raw pointer is never deleted here.
struct PickerWindow
{
    PickerWindow()
    {
        picker = new QtColorPicker(&window, 16, true);
        picker->setPhotoshopColors();
        picker->setGeometry(10, 10, 24, 24);
        window.resize(200, 60);
    }
    ColorPickerPopup* popup() const { return picker->popup(); }
    // Opens the popup as a click on the button does.
    bool open()
    {
        // The window has to be exposed before the click can open anything. False means that the
        // window or the popup did not appear in time, so callers assert on it before touching the
        // grid.
        if (!testsupport::showAndWait(window))
            return false;
        QTest::mouseClick(picker, Qt::LeftButton);
        return QTest::qWaitForWindowExposed(popup());
    }
    // The cell comes back as a point with the column in x and the row in y, the reverse of the
    // argument order of widgetAt(row, column).
    QPoint focusCell() const { return popup()->cellOf(QApplication::focusWidget()); }

    QWidget window;
    QtColorPicker* picker = nullptr;
};

// Read from the grid's cells, as the popup lays them out.
int selectedSwatches(const ColorPickerPopup* popup)
{
    int n = 0;
    for (int row = 0; row < popup->rowCount(); ++row) {
        for (int column = 0; column < popup->columnCount(); ++column) {
            const auto* item = qobject_cast<const ColorPickerItem*>(popup->widgetAt(row, column));
            // The cast gives null for an empty cell and for the button that follows the swatches,
            // so both count as unselected.
            n += item && item->isSelected() ? 1 : 0;
        }
    }
    return n;
}

} // namespace

TEST(ColorPickerPopup, LongSetGridAndCustomColours)
{
    QtColorPicker picker(nullptr, 16, true);
    QSignalSpy changes(&picker, &QtColorPicker::colorChanged);
    picker.setPhotoshopColors();
    ColorPickerPopup* popup = picker.popup();
    EXPECT_EQ(picker.currentColor(), QColor(QStringLiteral("#ff0000")));
    EXPECT_EQ(picker.text(), QStringLiteral("RGB Red"));
    // Loading the set makes red the current colour but marks no cell. Setting red again below is
    // no change, so the grid stays unmarked then too.
    EXPECT_EQ(selectedSwatches(popup), 0);
    EXPECT_EQ(popup->rowCount(), 8);
    EXPECT_EQ(popup->columnCount(), 16);
    ASSERT_NE(popup->moreButton(), nullptr);
    // 122 swatches in 16 columns fill seven rows (112) and ten cells of row 7, columns 0 to 9. The
    // button takes the next cell, column 10, which gives eight rows.
    EXPECT_EQ(popup->widgetAt(7, 10), static_cast<QWidget*>(popup->moreButton()));
    // After loading, this is the last swatch of the set, not the current colour.
    EXPECT_EQ(popup->lastSelected(), QColor(QStringLiteral("#603913")));

    picker.setCurrentColor(QColor(QStringLiteral("#ff0000")));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(selectedSwatches(popup), 0);

    const QColor custom(QStringLiteral("#a4cdfd"));
    picker.setCurrentColor(custom);
    EXPECT_EQ(changes.count(), 1);
    // The new swatch takes the cell the button had, and the button moves on to column 11. A widget
    // pointer fetched by cell before an insertion may therefore no longer match that cell.
    auto* added = qobject_cast<ColorPickerItem*>(popup->widgetAt(7, 10));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->color(), custom);
    EXPECT_EQ(added->text(), QStringLiteral("Custom"));
    EXPECT_TRUE(added->isSelected());
    EXPECT_EQ(popup->widgetAt(7, 11), static_cast<QWidget*>(popup->moreButton()));
    EXPECT_EQ(picker.text(), QStringLiteral("Custom"));

    picker.setCurrentColor(QColor(QStringLiteral("#00aeef")));
    EXPECT_EQ(picker.text(), QStringLiteral("Pure Cyan"));
    // 122 swatches plus the custom one. The button is not counted, and picking an existing swatch
    // adds nothing.
    EXPECT_EQ(popup->count(), 123);
    EXPECT_EQ(changes.count(), 2);
}

// An index outside the list appends instead of corrupting it.
TEST(ColorPickerPopup, InsertIndexOutsideTheListAppends)
{
    QtColorPicker picker(nullptr, 16, true);
    picker.setStandardColors();
    // The cases run on one list that keeps growing. 500 and -7 append at 17 and 18; index 18 then
    // exists in a list of 19, so that colour goes in there and pushes the previous one to 19; 0
    // inserts at the front.
    const struct
    {
        int index;
        QColor colour;
    } cases[] = {{500, QColor(1, 2, 3)}, {-7, QColor(4, 5, 6)}, {18, QColor(7, 8, 9)}, {0, QColor(10, 11, 12)}};
    // The standard set holds 17 swatches before the first insertion.
    int expected = 17;
    for (const auto& c : cases) {
        picker.insertColor(c.colour, QStringLiteral("x"), c.index);
        ++expected;
        EXPECT_EQ(picker.popup()->count(), expected) << c.index;
        // The count already includes the new colour, so expected - 1 is the last index, where an
        // out-of-range insertion must land.
        const int at = c.index >= 0 && c.index <= expected - 1 ? c.index : expected - 1;
        EXPECT_EQ(picker.color(at), c.colour) << c.index;
    }
    EXPECT_EQ(picker.popup()->columnCount(), 16);
    // 21 swatches and the button make 22 cells, which need a second row of 16.
    EXPECT_EQ(picker.popup()->rowCount(), 2);

    // Built with automatic columns, 21 swatches and the entry make a square of 5.
    ColorPickerPopup square(-1, true);
    for (int i = 0; i < 21; ++i)
        square.insertColor(QColor(i, 0, 0), QStringLiteral("x"), -1);
    EXPECT_EQ(square.columnCount(), 5);
    // 22 cells do not fit in 4 x 4, so the side is 5. The button follows swatch 20 at position 21,
    // which is row 4, column 1.
    EXPECT_EQ(square.widgetAt(4, 1), static_cast<QWidget*>(square.moreButton()));
}

// The cells behave as one sequence in reading order. Left from column 0 goes to the end of the row
// above and Right from column 15 to the start of the row below. Up in the top row goes to the
// first cell, and Down onto a missing cell of the short last row goes to the final one, at column
// 10. At either end of the sequence the focus stays put, and no arrow closes the popup.
TEST(ColorPickerPopup, ArrowKeysMoveTheFocusAcrossTheGrid)
{
    PickerWindow w;
    ASSERT_TRUE(w.open());
    ColorPickerPopup* popup = w.popup();
    const struct
    {
        QPoint from; // column, row
        Qt::Key key;
        QPoint to;
    } cases[] = {
        {{0, 0}, Qt::Key_Left, {0, 0}},   {{0, 0}, Qt::Key_Up, {0, 0}},
        {{5, 0}, Qt::Key_Up, {0, 0}},     {{0, 3}, Qt::Key_Left, {15, 2}},
        {{15, 3}, Qt::Key_Right, {0, 4}}, {{13, 6}, Qt::Key_Down, {10, 7}},
        {{10, 7}, Qt::Key_Right, {10, 7}}, {{4, 2}, Qt::Key_Down, {4, 3}},
        {{10, 7}, Qt::Key_Left, {9, 7}},  {{10, 7}, Qt::Key_Up, {10, 6}},
        {{9, 7}, Qt::Key_Right, {10, 7}},
    };
    for (const auto& c : cases) {
        QWidget* start = popup->widgetAt(c.from.y(), c.from.x());
        ASSERT_NE(start, nullptr);
        start->setFocus();
        // The key goes to whatever widget has the focus, so the start cell must hold it first.
        PREF_WAIT(QApplication::focusWidget() == start);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(w.focusCell(), c.to) << "from " << c.from.x() << "," << c.from.y() << " key " << c.key;
        EXPECT_TRUE(popup->isVisible());
    }
}

TEST(ColorPickerPopup, ReturnPicksAndEscapeClosesWithoutAPick)
{
    PickerWindow w;
    QSignalSpy changes(w.picker, &QtColorPicker::colorChanged);
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(w.picker->isChecked());
    // Row 4, column 6 is swatch 4 * 16 + 6 = 70. The pointer is used again after the popup has
    // closed and reopened, so this relies on the popup keeping its widgets.
    QWidget* swatch = w.popup()->widgetAt(4, 6);
    swatch->setFocus();
    PREF_WAIT(QApplication::focusWidget() == swatch);
    QTest::keyClick(swatch, Qt::Key_Return);
    PREF_WAIT(!w.popup()->isVisible());
    EXPECT_FALSE(w.picker->isChecked());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(w.picker->currentColor(), QColor(QStringLiteral("#00a651")));
    EXPECT_EQ(w.picker->text(), QStringLiteral("Pure Green"));

    ASSERT_TRUE(w.open());
    EXPECT_TRUE(w.picker->isChecked());
    // The picked swatch has the focus when the popup opens again.
    PREF_WAIT(QApplication::focusWidget() == swatch);
    if (QApplication::focusWidget() != swatch)
        ADD_FAILURE() << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
                      << " cell " << w.focusCell().x() << "," << w.focusCell().y();
    // Down moves the focus off the picked swatch before Escape, which shows that moving the focus
    // alone picks nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    PREF_WAIT(!w.popup()->isVisible());
    EXPECT_FALSE(w.picker->isChecked());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(w.picker->currentColor(), QColor(QStringLiteral("#00a651")));
}

TEST(ColorPickerPopup, MouseReleaseOnASwatchPicksIt)
{
    PickerWindow w;
    QSignalSpy changes(w.picker, &QtColorPicker::colorChanged);
    ASSERT_TRUE(w.open());
    QWidget* swatch = w.popup()->widgetAt(1, 4);
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    PREF_WAIT(!w.popup()->isVisible());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(w.picker->text(), QStringLiteral("CMYK Blue"));
    // Only the picked swatch is marked.
    EXPECT_EQ(selectedSwatches(w.popup()), 1);
    // The mark is set on the clicked widget itself and can still be read after the popup has
    // closed.
    EXPECT_TRUE(qobject_cast<ColorPickerItem*>(swatch)->isSelected());
}

// The transparent colour shows a red cross on white, not a checkerboard.
TEST(ColorPickerPopup, TransparentFaceIsACrossOnWhite)
{
    QtColorPicker picker(nullptr, 16, true);
    picker.setIconSize(QSize(24, 24));
    picker.resize(24, 24);
    picker.setPhotoshopColors();
    // Qt::transparent is a valid colour with alpha 0, so it is accepted, unlike the invalid
    // QColor().
    picker.setCurrentColor(QColor(Qt::transparent));
    const QImage face = picker.grab().toImage();
    // The middle lies on the cross. The four points tested below are off it and in squares whose
    // column plus row is odd, such as (12, 3) in column 1, row 0, where the checkerboard would be
    // grey.
    const QColor centre(face.pixel(12, 12));
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    // Off the cross: white even where the checkerboard would be grey.
    for (const QPoint p : {QPoint(12, 3), QPoint(3, 12), QPoint(10, 1), QPoint(20, 12)})
        EXPECT_EQ(QColor(face.pixel(p)), QColor(Qt::white)) << p.x() << "," << p.y();

    // A translucent colour: the 8-pixel checkerboard shows through.
    picker.setCurrentColor(QColor(0, 0, 0, 0x40));
    const QImage translucent = picker.grab().toImage();
    const int light = QColor(translucent.pixel(2, 2)).red();
    const int dark = QColor(translucent.pixel(10, 2)).red();
    // Black at alpha 0x40 leaves 0xbf/0xff of the background: 191 from white and about 168 from
    // 0xe1.
    EXPECT_NEAR(light, 0xff * 0xbf / 0xff, 3);
    EXPECT_NEAR(dark, 0xe1 * 0xbf / 0xff, 3);
    // One square across and one down from (2, 2) has the same shade again, so the pattern
    // alternates in both directions.
    EXPECT_EQ(QColor(translucent.pixel(10, 10)).red(), light);
}

// Beside the right or bottom edge of its screen the popup opens inside it.
TEST(ColorPickerPopup, PopupStaysOnTheScreenOfTheButton)
{
    // This is the whole screen, including any area reserved for panels. Each corner leaves room
    // for the 24-pixel button but not for a popup below or to the right of it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct
    {
        const char* where;
        QPoint corner;
    } cases[] = {
        {"right edge", QPoint(screen.right() - 30, screen.top() + 100)},
        {"bottom edge", QPoint(screen.left() + 100, screen.bottom() - 40)},
        {"bottom right", QPoint(screen.right() - 30, screen.bottom() - 40)},
    };
    for (const auto& c : cases) {
        QtColorPicker picker(nullptr, 16, true);
        // The picker is a top-level window here. Without a frame, its own corner is the window's
        // corner, so it can be compared with the requested position.
        picker.setWindowFlags(Qt::FramelessWindowHint);
        picker.setPhotoshopColors();
        picker.setGeometry(QRect(c.corner, QSize(24, 24)));
        ASSERT_TRUE(testsupport::showAndWait(picker)) << c.where;
        PREF_WAIT(picker.mapToGlobal(QPoint(0, 0)) == c.corner);
        QTest::mouseClick(&picker, Qt::LeftButton);
        PREF_WAIT(picker.popup()->isVisible());
        const QRect shown = picker.popup()->frameGeometry();
        EXPECT_TRUE(screen.contains(shown)) << c.where << " " << shown.x() << "," << shown.y() << " "
                                            << shown.width() << "x" << shown.height();
        // Sixteen columns must be wider than 16 pixels each; a popup that was never laid out could
        // otherwise pass the screen check by being tiny.
        EXPECT_GT(shown.width(), 16 * 16);
        picker.popup()->hide();
        // The button is released once the popup has closed, and the picker is destroyed at the end
        // of this pass.
        PREF_WAIT(!picker.isChecked());
    }
}

// The modal pick closed without a choice returns no colour.
TEST(ColorPickerPopup, ModalPickClosedWithEscapeReturnsNoColour)
{
    const struct
    {
        const char* what;
        Qt::Key key;
        bool picks;
    } cases[] = {{"escape", Qt::Key_Escape, false}, {"return", Qt::Key_Return, true}};
    for (const auto& c : cases) {
        QTimer poll;
        poll.setInterval(10);
        // The handler runs inside getColor's own event handling. It captures by reference, which
        // works because the timer and the case outlive that call.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* popup = qobject_cast<ColorPickerPopup*>(QApplication::activePopupWidget());
            if (!popup || !popup->isVisible() || !QApplication::focusWidget())
                return;
            // Stopped before any key is sent, so that a later tick cannot send the keys twice.
            poll.stop();
            // Across to the third swatch, then the key.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            // The focus widget is read afresh for each key because the previous key has moved the
            // focus. Two steps from the first cell reach index 2, the red that Return is expected
            // to pick.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QTest::keyClick(QApplication::focusWidget(), c.key);
        });
        poll.start();
        const QColor picked = QtColorPicker::getColor(QPoint(100, 100), true);
        if (c.picks)
            EXPECT_EQ(picked, QColor(Qt::red)) << c.what;
        else
            EXPECT_FALSE(picked.isValid()) << c.what << " " << picked.name().toStdString();
    }
}
