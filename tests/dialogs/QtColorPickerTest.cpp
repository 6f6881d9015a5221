// The colour button the option panels use: its long swatch set, the swatch
// name as its text, and colours outside the set added as "Custom".

#include "dialogs/QtColorPicker.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSignalSpy>

TEST(ColorPicker, LongSetNamesTheCurrentSwatch)
{
    QtColorPicker picker(nullptr, 16, true);
    EXPECT_EQ(picker.currentColor(), QColor(Qt::black));
    EXPECT_EQ(picker.text(), QStringLiteral("Black"));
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
        colours.insert(picker.color(i).rgb());
    }
    EXPECT_EQ(colours.size(), 122);
    EXPECT_FALSE(picker.color(122).isValid());
    EXPECT_FALSE(picker.color(-1).isValid());
    EXPECT_EQ(picker.color(121), QColor(QStringLiteral("#603913")));

    picker.setCurrentColor(QColor(QStringLiteral("#ff0000")));
    picker.setCurrentColor(QColor());
    EXPECT_EQ(changes.count(), 0);

    picker.setCurrentColor(QColor(QStringLiteral("#0054a6")));
    EXPECT_EQ(picker.text(), QStringLiteral("Pure Blue"));
    EXPECT_FALSE(picker.color(122).isValid());
    EXPECT_EQ(changes.count(), 1);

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
    QImage face = picker.grab().toImage();
    EXPECT_EQ(QColor(face.pixel(5, 5)), QColor(QStringLiteral("#00a651")));

    picker.setCurrentColor(QColor(0, 0, 255, 128));
    face = picker.grab().toImage();
    // Half blue over white (outside the 8-pixel squares' light cells) and over #e1e1e1.
    const QColor overWhite(face.pixel(2, 2));
    const QColor overGrey(face.pixel(10, 2));
    EXPECT_NEAR(overWhite.red(), 127, 2);
    EXPECT_NEAR(overWhite.blue(), 255, 2);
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
    EXPECT_EQ(picker.color(122), custom);
    picker.showColor(QColor(QStringLiteral("#0054a6")));
    EXPECT_EQ(picker.text(), QStringLiteral("Pure Blue"));
    picker.showColor(QColor());
    EXPECT_EQ(picker.currentColor(), QColor(QStringLiteral("#0054a6")));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(picker.color(123).isValid());
    // A pick of the colour just shown is no change either.
    picker.setCurrentColor(QColor(QStringLiteral("#0054a6")));
    EXPECT_EQ(changes.count(), 0);
}
