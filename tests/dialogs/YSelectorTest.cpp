// The drop-down label as a person uses it: presses on the label, a click in
// the menu that opens, counted signals, the menu's style sheet colours.

#include "dialogs/YSelector.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs the step once a popup menu is open, from inside its modal loop.
void whenMenuOpens(const std::function<void(QMenu*)>& step)
{
    // Ownership travels with the pending timer: each queued lambda holds a strong pointer to the
    // function, so it lives exactly as long as another poll is due and is freed after the last
    // one.
    auto poll = std::make_shared<std::function<void(int)>>();
    // The function must not hold a strong pointer to itself, since that cycle would never be
    // released. The weak one is locked only to queue the next poll.
    std::weak_ptr<std::function<void(int)>> self = poll;
    *poll = [step, self](int left) {
        // The active popup may be some other kind of widget. The cast then gives null and polling
        // goes on.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            step(menu);
            return;
        }
        // Starting from 500 with 10 ms between polls, the wait lasts about five seconds. After
        // that polling stops silently and the step never runs, so callers have to check a flag or
        // a signal count.
        if (left > 0)
            if (auto again = self.lock())
                QTimer::singleShot(10, [again, left] { (*again)(left - 1); });
    };
    QTimer::singleShot(10, [poll] { (*poll)(500); });
}

// Fixture with a shown window and a label reading "mm". Click positions in the tests are in the
// label's own 60 x 16 coordinates, so y = 8 is mid-height.
struct Label
{
    Label(const Label&) = delete;

    QWidget window;
    // The window is the parent and deletes the label.
    YSelector* label = new YSelector(&window);
    Label()
    {
        // QSignalSpy can store a signal's argument only if its type is known to the meta-object
        // system; the tests read the action back from the spy.
        qRegisterMetaType<QAction*>();
        label->setText(QStringLiteral("mm"));
        label->setGeometry(10, 10, 60, 16);
        window.resize(120, 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST(YSelectorTest, TwoActionsOpenAMenuAndAClickChoosesOnce)
{
    Label l;
    QAction mm(QStringLiteral("mm"), nullptr);
    QAction percent(QStringLiteral("%"), nullptr);
    l.label->addAction(&mm);
    l.label->addAction(&percent);
    QSignalSpy chosen(l.label, &YSelector::actionActivated);
    QSignalSpy triggered(&percent, &QAction::triggered);
    bool opened = false;
    int items = 0;
    // This has to be set up before the press, because the press does not return until the menu
    // closes.
    whenMenuOpens([&](QMenu* menu) {
        opened = true;
        items = menu->actions().size();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(&percent).center());
    });
    QTest::mousePress(l.label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
    EXPECT_TRUE(opened);
    EXPECT_EQ(items, 2);
    ASSERT_EQ(chosen.count(), 1);
    // The first recorded emission, then its first argument.
    EXPECT_EQ(chosen.first().first().value<QAction*>(), &percent);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(l.label->text(), QStringLiteral("%"));
}

TEST(YSelectorTest, OneActionIsChosenWithoutAMenuAndNoneIsAButton)
{
    Label l;
    QSignalSpy clicked(l.label, &YSelector::clicked);
    QSignalSpy chosen(l.label, &YSelector::actionActivated);
    QTest::mouseClick(l.label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(chosen.count(), 0);
    // Nothing to choose from: no underline either.
    EXPECT_TRUE(l.label->underline().isNull());

    QAction only(QStringLiteral("only"), nullptr);
    QSignalSpy triggered(&only, &QAction::triggered);
    l.label->addAction(&only);
    EXPECT_FALSE(l.label->underline().isNull());
    QTest::mouseClick(l.label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(triggered.count(), 1);
    // Still 1 from the click made before the action was added: with an action present, a click
    // reports the choice instead of clicked.
    EXPECT_EQ(clicked.count(), 1);
    // A lone action leaves the text alone, whereas a choice from the menu replaces it.
    EXPECT_EQ(l.label->text(), QStringLiteral("mm"));

    // Disabled, not underlined or empty: no underline.
    l.label->setUnderlined(false);
    EXPECT_TRUE(l.label->underline().isNull());
    // Each condition is restored before the next is tried, so a null underline has a single cause.
    l.label->setUnderlined(true);
    l.label->setEnabled(false);
    EXPECT_TRUE(l.label->underline().isNull());
    l.label->setEnabled(true);
    l.label->setText(QString());
    EXPECT_TRUE(l.label->underline().isNull());
}

// A menu set on the label stays connected once however often it opens.
TEST(YSelectorTest, ASetMenuReportsEachChoiceOnce)
{
    Label l;
    QMenu menu;
    QAction* a = menu.addAction(QStringLiteral("a"));
    QAction* b = menu.addAction(QStringLiteral("b"));
    l.label->setMenu(&menu);
    QSignalSpy chosen(l.label, &YSelector::actionActivated);
    // Clearing the spy on each pass makes a leftover connection visible: connecting again at every
    // opening would give a count of 2 on the second pass.
    for (QAction* pick : {a, b, a}) {
        chosen.clear();
        whenMenuOpens([pick](QMenu* open) {
            QTest::mouseClick(open, Qt::LeftButton, Qt::NoModifier, open->actionGeometry(pick).center());
        });
        QTest::mousePress(l.label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
        ASSERT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosen.first().first().value<QAction*>(), pick);
        EXPECT_EQ(l.label->text(), pick->text());
    }
}

TEST(YSelectorTest, CloseButtonSendsThePayload)
{
    Label l;
    l.label->setCloseButton(true);
    l.label->setData(QStringLiteral("payload"));
    QSignalSpy closed(l.label, &YSelector::closed);
    QSignalSpy clicked(l.label, &YSelector::clicked);
    // x = 55 lies in the close area at the right end of the 60 wide label, while x = 40 below is
    // outside it and counts as an ordinary click.
    QTest::mouseClick(l.label, Qt::LeftButton, Qt::NoModifier, QPoint(55, 8));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.first().first().toString(), QStringLiteral("payload"));
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(l.label, Qt::LeftButton, Qt::NoModifier, QPoint(40, 8));
    EXPECT_EQ(clicked.count(), 1);
}

// Separator: each component of the text colour plus three quarters of the
// way to the background's, truncated toward zero.
TEST(YSelectorTest, MenuStyleSheetCarriesTheColoursAndTheSeparator)
{
    const auto separator = [](const QColor& t, const QColor& b) {
        // Multiplying before dividing keeps the precision, and integer division truncates toward
        // zero. From 220 to 68: -152 * 3 / 4 = -114, giving 106.
        const auto mix = [](int from, int to) { return from + int((to - from) * 3 / 4); };
        return QStringLiteral("background: rgb(%1, %2, %3);")
            .arg(mix(t.red(), b.red()))
            .arg(mix(t.green(), b.green()))
            .arg(mix(t.blue(), b.blue()));
    };
    const QColor text(QStringLiteral("#dcdfe9"));
    const QColor back(QStringLiteral("#444751"));
    const QString dark = YSelector::getMenuStyleSheet(text, back);
    EXPECT_TRUE(dark.contains(separator(text, back))) << dark.toStdString();
    // Written out as literals, so the expected value does not rest on the helper above alone.
    EXPECT_TRUE(dark.contains(QStringLiteral("background: rgb(106, 109, 119);")));
    EXPECT_TRUE(dark.contains(QStringLiteral("color: rgb(220, 223, 233); background-color: rgb(68, 71, 81);")));
    EXPECT_TRUE(dark.endsWith(QStringLiteral("QMenu::item:disabled{ color: gray; }")));
    // A lighter text on a darker background: the difference is negative.
    const QColor light(200, 10, 255);
    const QColor deep(3, 250, 0);
    // Red shows the rounding: -197 * 3 / 4 is -147, giving 53, where rounding down would give 52.
    EXPECT_TRUE(YSelector::getMenuStyleSheet(light, deep).contains(separator(light, deep)));
    // An invalid text colour reads as black.
    EXPECT_TRUE(YSelector::getMenuStyleSheet(QColor(), back).startsWith(
        QStringLiteral("QMenu::item {padding: 1px 12px 2px 16px; color: rgb(0, 0, 0);")));

    Label l;
    l.label->setMenuStyleSheet(text, back);
    // The setter must apply the very string the static function builds, and keep the background
    // colour for later queries.
    EXPECT_EQ(l.label->styleSheet(), dark);
    EXPECT_EQ(l.label->menuBackgroundColor(), back);
    // The menu pictures the sheet names are ours.
    EXPECT_FALSE(QImage(QStringLiteral(":/images/resources/check_menu.png")).isNull());
    EXPECT_FALSE(QImage(QStringLiteral(":/images/resources/arrow_right.png")).isNull());
}

} // namespace
