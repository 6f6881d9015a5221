#include "dialogs/TransformBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTest>
#include <QToolButton>

namespace {

TEST(TransformBarTest, LendsItsEightButtonsAndNothingElse)
{
    TransformBar bar;
    bar.resize(600, 32);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.minimumHeight(), 32);
    EXPECT_EQ(bar.maximumHeight(), 32);

    const struct
    {
        TransformBar::Button which;
        const char* name;
        const char* tip;
        bool panel;
    } lent[] = {
        {TransformBar::PanelHistory, "panelHistory", "History", true},
        {TransformBar::PanelLayers, "panelLayers", "Layers", true},
        {TransformBar::PanelProperties, "panelProperties", "Properties", true},
        {TransformBar::PanelPreview, "panelPreview", "Preview", true},
        {TransformBar::InsertRowLeft, "insertRowLeft", "", false},
        {TransformBar::InsertRowRight, "insertRowRight", "", false},
        {TransformBar::InsertRowAbove, "insertRowAbove", "", false},
        {TransformBar::InsertRowBelow, "insertRowBelow", "", false},
    };
    QSet<QToolButton*> distinct;
    for (const auto& button : lent) {
        SCOPED_TRACE(button.name);
        QToolButton* got = bar.getButton(button.which);
        ASSERT_TRUE(got);
        distinct.insert(got);
        EXPECT_EQ(got->objectName(), QString::fromLatin1(button.name));
        EXPECT_EQ(got->toolTip(), QString::fromLatin1(button.tip));
        EXPECT_EQ(got->isCheckable(), button.panel);
        // The insert buttons wait for a grid under edit.
        EXPECT_EQ(got->isVisible(), button.panel);
        EXPECT_GE(got->minimumWidth(), 26);
        EXPECT_GE(got->minimumHeight(), 24);
        EXPECT_FALSE(got->icon().isNull());
        if (button.panel) {
            EXPECT_TRUE(bar.rect().contains(got->geometry()));
        }
    }
    EXPECT_EQ(distinct.size(), 8);

    for (int outside : {-1, 8, 100})
        EXPECT_EQ(bar.getButton(TransformBar::Button(outside)), nullptr) << outside;

    // A bound button follows the tool bar's action like any tool button.
    QAction history(QStringLiteral("History"), nullptr);
    history.setCheckable(true);
    bool triggered = false;
    QObject::connect(&history, &QAction::triggered, [&triggered] { triggered = true; });
    bar.getButton(TransformBar::PanelHistory)->setDefaultAction(&history);
    QTest::mouseClick(bar.getButton(TransformBar::PanelHistory), Qt::LeftButton);
    EXPECT_TRUE(triggered);
    EXPECT_TRUE(history.isChecked());
}

// The dark look paints the bar in the tool bar's colour; the light one
// leaves it to the surrounding style.
TEST(TransformBarTest, DarkLookPaintsTheToolBarColour)
{
    TransformBar bar;
    bar.resize(400, 32);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QColor dark(0x44, 0x47, 0x51);
    const QPoint empty(200, 16);

    bar.setDarkUI(true);
    EXPECT_TRUE(bar.darkUI());
    QImage picture = bar.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(empty)), dark);
    // The panel icons show light ink on that background.
    QToolButton* layers = bar.getButton(TransformBar::PanelLayers);
    const QImage button = layers->grab().toImage();
    int light = 0;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            light += qGray(button.pixel(x, y)) > 160 ? 1 : 0;
    EXPECT_GT(light, 5);

    bar.setDarkUI(false);
    EXPECT_FALSE(bar.darkUI());
    EXPECT_TRUE(bar.styleSheet().isEmpty());
    picture = bar.grab().toImage();
    EXPECT_NE(QColor(picture.pixel(empty)), dark);
}

} // namespace
