/*
 * Stores choices first, then builds the dialog and checks that it shows them, that switching the
 * colour format moves the resolution limit, and that the store holds the changed values once they
 * have been read through the dialog.
 */
#include "model/TempSettings.h"
#include "project/JpegDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSettings>
#include <QSpinBox>

TEST(JpegDialog, StartsFromTheStoredChoicesAndStoresThemWhenRead)
{
    TempSettings settings;
    {
        QSettings store(QStringLiteral("ui"), QStringLiteral("values"));
        store.setValue(QStringLiteral("resolution"), 600);
        store.setValue(QStringLiteral("format"), 0);
        store.setValue(QStringLiteral("antialiasing"), 0);
    }
    JpegDialog dialog(701);
    auto* resolution = dialog.findChild<QSpinBox*>(QStringLiteral("resolution"));
    auto* colour = dialog.findChild<QComboBox*>(QStringLiteral("comboBox"));
    ASSERT_TRUE(resolution && colour);
    EXPECT_EQ(dialog.colorFormat(), QImage::Format_ARGB32);
    EXPECT_FALSE(dialog.antialiasing());
    // RGBA allows the page's largest resolution, grey four times as much.
    EXPECT_EQ(resolution->maximum(), 701);
    EXPECT_EQ(dialog.resolution(), 600);
    colour->setCurrentIndex(1);
    EXPECT_EQ(resolution->maximum(), 4 * 701);
    EXPECT_EQ(dialog.colorFormat(), QImage::Format_Grayscale8);
    // Works only after the switch to grey: a spin box clamps to its maximum, so 2000 fits under
    // 2804 but would have become 701 before.
    resolution->setValue(2000);
    EXPECT_EQ(dialog.resolution(), 2000);

    QSettings store(QStringLiteral("ui"), QStringLiteral("values"));
    EXPECT_EQ(store.value(QStringLiteral("resolution")).toInt(), 2000);
    EXPECT_EQ(store.value(QStringLiteral("format")).toInt(), 1);
}
