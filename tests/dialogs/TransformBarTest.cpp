// The context bar's form: the buttons it lends to the tool bar, what its
// buttons say they do, and the dark look as the grabbed pixels show it.

#include "dialogs/TransformBar.h"

#include "dialogs/YSelector.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

TEST(TransformBarTest, LendsItsEightButtonsAndNothingElse)
{
    TransformBar bar;
    bar.resize(1457, 34);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    const struct
    {
        int which;
        const char* name;
        const char* tip;
        bool panel;
    } lent[] = {
        {0, "panelHistory", "History", true},
        {1, "panelLayers", "Layers", true},
        {2, "panelProperties", "Properties", true},
        {3, "panelPreview", "Preview", true},
        {4, "insertRowLeft", "", false},
        {5, "insertRowRight", "", false},
        {6, "insertRowAbove", "", false},
        {7, "insertRowBelow", "", false},
    };
    QSet<QToolButton*> distinct;
    for (const auto& button : lent) {
        SCOPED_TRACE(button.name);
        QToolButton* got = bar.getButton(TransformBar::Button(button.which));
        ASSERT_TRUE(got);
        distinct.insert(got);
        EXPECT_EQ(got, bar.findChild<QToolButton*>(QString::fromLatin1(button.name)));
        EXPECT_EQ(got->toolTip(), QString::fromLatin1(button.tip));
        EXPECT_EQ(got->isCheckable(), button.panel);
        // The insert buttons wait for a grid under edit.
        EXPECT_EQ(got->isVisible(), button.panel);
        EXPECT_GE(got->minimumWidth(), 26);
        EXPECT_GE(got->minimumHeight(), 24);
        EXPECT_FALSE(got->icon().isNull());
        if (button.panel) {
            EXPECT_TRUE(bar.rect().contains(got->geometry().translated(got->parentWidget()->mapTo(&bar, QPoint()))));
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

// Each button's tip names what it does; every picture the bar names exists.
TEST(TransformBarTest, ToolTipsSayWhatTheButtonsDo)
{
    TransformBar bar;
    const struct
    {
        const char* name;
        const char* tip;
    } tips[] = {
        {"buttonMirrorV", "Flip vertically"},   {"buttonMirrorH", "Flip horizontally"},
        {"buttonAlignLeft", "Align horizontally"}, {"buttonAlignH", "Align horizontally"},
        {"buttonAlignRight", "Align horizontally"}, {"buttonAlignTop", "Align vertically"},
        {"buttonAlignV", "Align vertically"},   {"buttonAlignBottom", "Align vertically"},
        {"nodeSmooth", "Smooth node"},          {"nodeUnsmooth", "Unsmooth node"},
        {"openButton", "Open curve"},           {"closeButton", "Close curve"},
        {"buttonCrossStrokes", "Cutting strokes"}, {"maskByForm", "Mask by Form"},
        {"button3d", "3D"},                     {"buttonPenContinue", "Continue drawing"},
    };
    for (const auto& tip : tips) {
        auto* button = bar.findChild<QAbstractButton*>(QString::fromLatin1(tip.name));
        ASSERT_TRUE(button) << tip.name;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(tip.tip)) << tip.name;
        EXPECT_FALSE(button->icon().isNull()) << tip.name;
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << tip.name;
    }
    EXPECT_EQ(bar.objectName(), QStringLiteral("Bar_SingleNode"));
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(bar.findChild<YSelector*>(QStringLiteral("unitsW"))->text(), QStringLiteral("mm"));
    EXPECT_EQ(bar.findChild<YSelector*>(QStringLiteral("crossDir"))->text(), QStringLiteral("auto"));
}

// The dark look paints the bar in the tool bar's colour; switching it off
// leaves the bar with no sheet at all.
TEST(TransformBarTest, DarkLookPaintsTheToolBarColour)
{
    TransformBar bar;
    bar.resize(1457, 34);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QColor dark(0x44, 0x47, 0x51);

    bar.setDarkUI(true);
    EXPECT_TRUE(bar.darkUI());
    QImage picture = bar.grab().toImage();
    // The expanding gap left of the panel switches shows the background.
    const QPoint gap = bar.panelLayers->mapTo(&bar, QPoint(-20, 12));
    EXPECT_EQ(QColor(picture.pixel(gap)), dark);
    EXPECT_EQ(QColor(picture.pixel(2, 1)), dark);
    // The menus of three selectors take the dark colours, the quality's not.
    for (const char* name : {"unitsW", "unitsH", "crossDir"})
        EXPECT_EQ(bar.findChild<YSelector*>(QString::fromLatin1(name))->menuBackgroundColor(), dark) << name;
    EXPECT_NE(bar.quality->menuBackgroundColor(), dark);
    // The panel icons show light ink on that background.
    const QImage button = bar.panelLayers->grab().toImage();
    int light = 0;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            light += qGray(button.pixel(x, y)) > 160 ? 1 : 0;
    EXPECT_GT(light, 5);

    bar.setDarkUI(false);
    EXPECT_FALSE(bar.darkUI());
    EXPECT_TRUE(bar.styleSheet().isEmpty());
    picture = bar.grab().toImage();
    EXPECT_NE(QColor(picture.pixel(gap)), dark);
}

} // namespace
