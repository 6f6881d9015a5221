// The docks the Window and Help menus open, as a person opens them from the
// menu bar: each at a height where what it holds can be seen, beside the
// others, and again after the program starts anew with the layout it kept.

#include "MainWindowTestSupport.h"

#include <QTextBrowser>
#include <QToolButton>
#include <QUndoView>

#include <algorithm>

namespace windowdocks {

using namespace windowtest;

class WindowDocks : public MainWindowTest
{
protected:
    void open()
    {
        ASSERT_NO_FATAL_FAILURE(openFixtureActive());
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            ViewClock::advance(1000);
        }
        QCoreApplication::processEvents();
    }
    // Where the preview draws the page: the part of its dock above the
    // slider row.
    int previewPageHeight() const
    {
        QWidget* page = dock("preview")->findChild<QWidget*>(QStringLiteral("widget"));
        return page && page->isVisible() ? page->height() : 0;
    }
    // Lines of help the Quick Help dock shows at once.
    int helpLines() const
    {
        auto* text = dock("quickHelp")->findChild<QTextBrowser*>(QStringLiteral("textBrowser"));
        if (!text || !text->isVisible())
            return 0;
        return text->viewport()->height() / text->fontMetrics().lineSpacing();
    }
    // Steps the History dock shows at once.
    int historyRows() const
    {
        auto* list = dock("history")->findChild<QUndoView*>();
        if (!list || !list->isVisible() || list->model()->rowCount() == 0)
            return 0;
        return list->viewport()->height() / std::max(1, list->sizeHintForRow(0));
    }
    // Every shown dock of the right side, with the height of what it holds.
    std::string heights() const
    {
        std::string all;
        for (const char* name : {"layers", "history", "preview", "quickHelp"}) {
            QDockWidget* d = dock(name);
            all += std::string(name) + " " + (d->isVisible() ? std::to_string(d->widget()->height()) : "hidden") + "; ";
        }
        return all;
    }
};

TEST_F(WindowDocks, PreviewAndQuickHelpOpenWhereWhatTheyHoldShowsAndStaySoAfterARestart)
{
    open();
    ASSERT_FALSE(dock("preview")->isVisible());
    ASSERT_FALSE(dock("quickHelp")->isVisible());
    // A page the size of a thumbnail at least, and a few lines of help.
    const int leastPage = 100;
    const int leastLines = 4;

    ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuWindow"), action("actionPreview")));
    settle();
    ASSERT_TRUE(dock("preview")->isVisible());
    EXPECT_GE(previewPageHeight(), leastPage) << heights();

    ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuHelp"), action("actionQuick_Help")));
    settle();
    ASSERT_TRUE(dock("quickHelp")->isVisible());
    EXPECT_GE(previewPageHeight(), leastPage) << "beside Quick Help: " << heights();
    EXPECT_GE(helpLines(), leastLines) << heights();
    // The Layers panel keeps its room beside them.
    EXPECT_GE(dock("layers")->widget()->height(), leastPage) << heights();

    // The layout the window keeps when it closes is the one it starts with.
    window->close();
    window.reset();
    open();
    ASSERT_TRUE(dock("preview")->isVisible());
    ASSERT_TRUE(dock("quickHelp")->isVisible());
    EXPECT_GE(previewPageHeight(), leastPage) << "after a restart: " << heights();
    EXPECT_GE(helpLines(), leastLines) << "after a restart: " << heights();

    // A layout kept by a former run with both docks squeezed to a strip
    // opens them where they show what they hold again.
    for (const char* name : {"preview", "quickHelp"})
        dock(name)->widget()->setMinimumHeight(0);
    window->resizeDocks({dock("preview"), dock("quickHelp")}, {30, 30}, Qt::Vertical);
    settle();
    ASSERT_LT(previewPageHeight(), leastPage) << heights();
    window->close();
    window.reset();
    open();
    EXPECT_GE(previewPageHeight(), leastPage) << "from a squeezed layout: " << heights();
    EXPECT_GE(helpLines(), leastLines) << "from a squeezed layout: " << heights();
}

// History opened from the Window menu shows a run of steps, alone beside
// Layers and with Preview and Quick Help open too (it opened two rows high).
TEST_F(WindowDocks, HistoryOpensShowingARunOfSteps)
{
    open();
    ASSERT_FALSE(dock("history")->isVisible());
    const int leastRows = 5;

    ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuWindow"), action("actionHistory")));
    settle();
    ASSERT_TRUE(dock("history")->isVisible());
    EXPECT_GE(historyRows(), leastRows) << heights();

    ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuWindow"), action("actionPreview")));
    ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuHelp"), action("actionQuick_Help")));
    settle();
    EXPECT_GE(historyRows(), leastRows) << "beside Preview and Quick Help: " << heights();
    EXPECT_GE(previewPageHeight(), 100) << heights();
    EXPECT_GE(dock("layers")->widget()->height(), 100) << heights();
}

// Window ▸ Transform switched on the welcome page none, one, two or three
// times, then a project opened from File ▸ Open: the top dock is as high as
// what it shows. The context bar, when shown, lies whole inside the dock
// under the row of tool buttons, which show whole above it.
TEST_F(WindowDocks, TheTopBarTakesTheHeightOfWhatItShows)
{
    for (const int switches : {0, 1, 2, 3}) {
        SCOPED_TRACE(switches);
        start();
        ASSERT_EQ(stack()->currentIndex(), 0);
        ASSERT_TRUE(testsupport::activateAndWait(*window));
        for (int i = 0; i < switches; ++i)
            ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuWindow"), action("actionTransformTopBar")));
        auto dialog = answerNextFileDialog(fixture());
        ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuFile"), action("actionOpen")));
        ASSERT_TRUE(waitFor([&dialog] { return dialog->seen && !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(waitForWorkspace());
        settle();
        QDockWidget* top = window->findChild<QDockWidget*>(QStringLiteral("toolbarDock"));
        ASSERT_TRUE(top && top->isVisible());
        auto* contextBar = top->findChild<QWidget*>(QStringLiteral("transformBar"));
        ASSERT_TRUE(contextBar);
        // The workspace shows the context bar, and the menu says so.
        ASSERT_TRUE(contextBar->isVisible());
        EXPECT_TRUE(action("actionTransformTopBar")->isChecked());
        const QRect inDock = top->rect();
        const QRect barPlace(contextBar->mapTo(top, QPoint()), contextBar->size());
        EXPECT_TRUE(inDock.contains(barPlace)) << "dock height " << top->height() << ", bar bottom "
                                               << barPlace.bottom();
        int buttons = 0;
        for (QToolButton* button : top->findChildren<QToolButton*>()) {
            if (!button->isVisible() || contextBar->isAncestorOf(button))
                continue;
            ++buttons;
            const QRect place(button->mapTo(top, QPoint()), button->size());
            EXPECT_FALSE(place.intersects(barPlace)) << button->objectName().toStdString();
            EXPECT_TRUE(inDock.contains(place)) << button->objectName().toStdString();
        }
        EXPECT_GE(buttons, 5);
        // Switched off, the dock is as high as the row alone: no band is left.
        ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuWindow"), action("actionTransformTopBar")));
        settle();
        EXPECT_FALSE(contextBar->isVisible());
        QToolButton* first = top->findChild<QToolButton*>(QStringLiteral("toolButton"));
        ASSERT_TRUE(first);
        EXPECT_LE(top->height(), first->mapTo(top, QPoint(0, first->height())).y() + 4);
        window.reset();
    }
}

} // namespace windowdocks
