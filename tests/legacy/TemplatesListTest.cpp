// The template-kind chooser as a person meets it: a real window under the
// test X server, clicks on its icons and keys, and the popup that the
// template panel opens it in.

#include "legacy/TemplatesList.h"

#include "plugins/PluginTestSupport.h"
#include "support/WindowFocus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <memory>

namespace {

struct Kind
{
    const char* text;
    unsigned int type;
};

// The built-in kinds in the order a user sees them.
const QVector<Kind> BuiltInKinds = {
    {"Linear", 0x1001101u}, {"Sigmoid", 0x1001102u},    {"Circles", 0x1001103u},
    {"Radial", 0x1001104u}, {"Spiral", 0x1001105u},     {"Halftone", 0x1001106u},
    {"Wireframes", 0x1001107u}, {"Peano", 0x1001108u}, {"Trace", 0x1001109u},
};

QListWidget* listOf(const TemplatesList& chooser)
{
    return chooser.findChild<QListWidget*>(QStringLiteral("listWidget"));
}

// Runs the deletions that closing asked for, as the event loop does once
// the current event is handled.
void runDeferredDeletes()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// The chooser popups that are still there, shown or not.
int chooserPopups()
{
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowFlags().testFlag(Qt::Popup) && top->findChild<TemplatesList*>())
            ++count;
    }
    return count;
}

void clickRow(QListWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

class TemplatesListTest : public ::testing::Test
{
protected:
    void TearDown() override { runDeferredDeletes(); }

    // A chooser in a window of its own, the list holding the keyboard.
    std::unique_ptr<TemplatesList> shownChooser()
    {
        auto chooser = std::make_unique<TemplatesList>(nullptr);
        chooser->resize(300, 300);
        EXPECT_TRUE(testsupport::focusAndWait(*listOf(*chooser)));
        return chooser;
    }
};

} // namespace

TEST_F(TemplatesListTest, ListsTheBuiltInKindsAndThenTheLoadedPluginKinds)
{
    for (bool plugins : {false, true}) {
        SCOPED_TRACE(plugins ? "with the sample plug-ins" : "without plug-ins");
        if (plugins)
            plugintest::loadedHost();
        TemplatesList chooser(nullptr);
        const QListWidget* list = listOf(chooser);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), BuiltInKinds.size() + (plugins ? 1 : 0));
        for (int row = 0; row < BuiltInKinds.size(); ++row) {
            const QListWidgetItem* item = list->item(row);
            EXPECT_EQ(item->text(), QString::fromLatin1(BuiltInKinds[row].text));
            EXPECT_EQ(item->data(TemplatesList::TypeRole).toUInt(), BuiltInKinds[row].type);
            EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
        }
        if (!plugins)
            continue;
        const QListWidgetItem* last = list->item(list->count() - 1);
        EXPECT_EQ(last->text(), plugintest::TemplateName);
        EXPECT_EQ(last->data(TemplatesList::TypeRole).toUInt(), plugintest::TemplateType);
        // The sample plug-in's icon is plain dark green.
        const QImage icon = last->icon().pixmap(24, 16).toImage();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(QColor(icon.pixel(icon.width() / 2, icon.height() / 2)), QColor(Qt::darkGreen));
    }
}

TEST_F(TemplatesListTest, ClickingAKindReportsItsTypeOnceTheChooserHasClosed)
{
    plugintest::loadedHost();
    struct Case
    {
        int row;
        unsigned int type;
    };
    const QVector<Case> cases = {{6, 0x1001107u}, {0, 0x1001101u}, {2, 0x1001103u}, {9, plugintest::TemplateType}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        auto chooser = shownChooser();
        QListWidget* list = listOf(*chooser);
        QList<bool> visibleAtReport;
        QObject::connect(chooser.get(), &TemplatesList::templateSelected,
                         [&](uint) { visibleAtReport.append(chooser->isVisible()); });
        QSignalSpy chosen(chooser.get(), &TemplatesList::templateSelected);
        QSignalSpy cancelled(chooser.get(), &TemplatesList::templatesCanceled);

        clickRow(list, c.row);

        ASSERT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosen.at(0).at(0).toUInt(), c.type);
        EXPECT_EQ(visibleAtReport, QList<bool>{false});
        EXPECT_EQ(cancelled.count(), 0);
    }
}

// A click on the list's empty space is no choice: nothing is reported and
// the chooser stays open.
TEST_F(TemplatesListTest, AClickBesideTheKindsReportsNothing)
{
    auto chooser = shownChooser();
    QListWidget* list = listOf(*chooser);
    QSignalSpy chosen(chooser.get(), &TemplatesList::templateSelected);
    QSignalSpy cancelled(chooser.get(), &TemplatesList::templatesCanceled);
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    const QPoint empty(list->viewport()->width() - 3, list->viewport()->height() - 3);
    ASSERT_FALSE(last.contains(empty));
    ASSERT_FALSE(list->indexAt(empty).isValid());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    // The slot itself is given the empty index too, as a click would give it.
    QMetaObject::invokeMethod(chooser.get(), "on_listWidget_clicked", Q_ARG(QModelIndex, QModelIndex()));

    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_TRUE(chooser->isVisible());
}

TEST_F(TemplatesListTest, EscapeAndTheCloseButtonCancelOnceAndOtherKeysDoNothing)
{
    const QVector<const char*> ways = {"Escape", "close button"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        auto chooser = shownChooser();
        QListWidget* list = listOf(*chooser);
        QSignalSpy chosen(chooser.get(), &TemplatesList::templateSelected);
        QSignalSpy cancelled(chooser.get(), &TemplatesList::templatesCanceled);

        QTest::keyClick(list, Qt::Key_A);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(cancelled.count(), 0);
        EXPECT_TRUE(chooser->isVisible());

        if (QByteArray(way) == "Escape")
            QTest::keyClick(list, Qt::Key_Escape);
        else
            QTest::mouseClick(chooser->findChild<QToolButton*>(QStringLiteral("toolButton")), Qt::LeftButton);

        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_EQ(chosen.count(), 0);
        EXPECT_FALSE(chooser->isVisible());
    }
}

TEST_F(TemplatesListTest, SetSelectedMakesTheKindCurrentOrNone)
{
    TemplatesList chooser(nullptr);
    QListWidget* list = listOf(chooser);
    for (int row = 0; row < BuiltInKinds.size(); ++row) {
        chooser.setSelected(BuiltInKinds[row].type);
        EXPECT_EQ(list->currentRow(), row);
    }
    chooser.setSelected(0x1001199u);
    EXPECT_EQ(list->currentRow(), -1);
    chooser.setSelected(BuiltInKinds[4].type);
    list->item(4)->setSelected(true);
    chooser.unselectItems();
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

// The popup opens 300 x 300 at the corner asked for, and is pushed in to
// keep 10 pixels from an edge it would reach past.
TEST_F(TemplatesListTest, ThePopupOpensFullSizeInsideTheScreen)
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(300, 300);
    struct Case
    {
        const char* name;
        QPoint corner;
        QRect expected;
    };
    const QVector<Case> cases = {
        {"inside", a.topLeft() + QPoint(100, 80), QRect(a.topLeft() + QPoint(100, 80), size)},
        {"right edge", QPoint(a.right() - 120, a.top() + 50),
         QRect(QPoint(a.right() - 10 - (size.width() - 1), a.top() + 50), size)},
        {"bottom right corner", QPoint(a.right() - 40, a.bottom() - 40),
         QRect(QPoint(a.right() - 10 - (size.width() - 1), a.bottom() - 10 - (size.height() - 1)), size)},
        {"past the left and top", a.topLeft() - QPoint(30, 20), QRect(a.topLeft() + QPoint(10, 10), size)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TemplatesList::popupGeometry(c.corner, a), c.expected);
        TemplatesList* list = TemplatesList::showPopup(c.corner);
        QPointer<QWidget> popup = list->window();
        ASSERT_TRUE(testsupport::showAndWait(*popup));
        EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
        EXPECT_EQ(popup->frameGeometry(), c.expected);
        EXPECT_EQ(popup->windowHandle()->geometry(), c.expected);
        QTest::keyClick(listOf(*list), Qt::Key_Escape);
        runDeferredDeletes();
        EXPECT_TRUE(popup.isNull());
    }
}

// Every way out of the popup deletes it: a choice, a cancel, and a click
// elsewhere, after which opening again makes the one popup there is.
TEST_F(TemplatesListTest, ThePopupGoesHoweverItCloses)
{
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("elsewhere"));
    elsewhere.setGeometry(600, 500, 300, 200);
    ASSERT_TRUE(testsupport::showAndWait(elsewhere));
    const QPoint corner(100, 100);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TemplatesList* list = TemplatesList::showPopup(corner);
        QPointer<QWidget> popup = list->window();
        ASSERT_TRUE(testsupport::showAndWait(*popup));
        EXPECT_EQ(chooserPopups(), 1);
        EXPECT_EQ(QApplication::activePopupWidget(), popup.data());

        // As the window system delivers a press and release outside the popup.
        QTest::mouseClick(elsewhere.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
        runDeferredDeletes();
        EXPECT_TRUE(popup.isNull());
        EXPECT_EQ(chooserPopups(), 0);
    }

    TemplatesList* list = TemplatesList::showPopup(corner);
    QPointer<QWidget> popup = list->window();
    ASSERT_TRUE(testsupport::showAndWait(*popup));
    QSignalSpy chosen(list, &TemplatesList::templateSelected);
    clickRow(listOf(*list), 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toUInt(), 0x1001103u);
    runDeferredDeletes();
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(chooserPopups(), 0);
}
