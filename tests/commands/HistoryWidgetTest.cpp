/*
 * Drives an undo history panel with simulated clicks, direct undo calls and a clock stepped by
 * hand, then checks the stack index, the drawn rows and the signals sent through the shared
 * vEnvironment. The fixture builds the view and its three undo steps first, then the panel on top
 * of that view, and connects its two counters last. Each test therefore starts at index 3 with
 * nothing counted from the setup's own steps.
 */
#include "UndoTestSupport.h"

#include "commands/HistoryWidget.h"
#include "commands/commSetProperty.h"
#include "project/vProjectHandler.h"
#include "support/CanonicalXml.h"
#include "view/ViewClock.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTest>
#include <QUndoStack>
#include <QUndoView>

#include <memory>

using namespace undotest;

namespace {

// Two states of a document can be compared byte for byte through this form. A failed write gives
// an empty array.
QByteArray canonicalProject(const vDocument& document)
{
    QByteArray bytes;
    if (!vProjectHandler::projectFileBytes(document, QColor(Qt::white), bytes))
        return QByteArray();
    return testsupport::canonicalXml(bytes);
}

// The panel of a view that holds three steps, shown on its own the way the
// History dock shows it.
class HistoryPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ViewClock::setManual(true);
        view = std::make_unique<vGLWidget>();
        view->installDocument(sample.document);
        // Taken before any command runs, so it is the state that undoing all three steps must
        // restore.
        first = canonicalProject(sample.document);
        const QList<TGraphicsBase> strokes{sample.strokes};
        view->execute(new commSetProperty(QStringLiteral("Edit Thickness"), 0, 0x13020013u, 0.7, strokes,
                                          view.get(), false));
        view->execute(new commSetProperty(QStringLiteral("Edit Interval"), 0, 0x13010011u, 40.0, strokes,
                                          view.get(), false));
        view->execute(new commSetProperty(QStringLiteral("Edit Emboss"), 0, 0x13060034u, 2.0, strokes,
                                          view.get(), false));
        panel.reset(new HistoryWidget(view.get()));
        // Without a parent the panel is a window of its own, which the wait for exposure below
        // needs. setParent also hides a widget, so show() has to come after it.
        panel->setParent(nullptr);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        list = panel->undoView();
        // Using context as the receiver ends both connections when the fixture is destroyed, so
        // the longer-lived vEnvironment cannot call into a dead test.
        QObject::connect(vEnvironment::instance(), &vEnvironment::updateWorkspace, &context,
                         [this] { ++workspaceUpdates; });
        QObject::connect(vEnvironment::instance(), &vEnvironment::historyIndexChanged, &context,
                         [this] { ++indexSignals; });
    }

    void TearDown() override
    {
        // The panel was built on a raw pointer to the view, so it goes first. The manual clock is
        // static state and must be switched back for later tests.
        panel.reset();
        view.reset();
        ViewClock::setManual(false);
    }

    QString rowText(int row) const { return list->model()->index(row, 0).data().toString(); }
    void clickRow(int row)
    {
        // visualRect is in viewport coordinates, so the click is sent to the viewport and not to
        // the list itself.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    // The brightest red channel in the row: the text colour, as antialiasing
    // only mixes it with the darker background.
    int rowInk(const QImage& grab, int row) const
    {
        // Clipping to the image keeps pixel() within its valid range when a row is partly out of
        // sight.
        const QRect rect = list->visualRect(list->model()->index(row, 0)).intersected(grab.rect());
        int brightest = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                brightest = std::max(brightest, qRed(grab.pixel(x, y)));
        return brightest;
    }

    SampleDocument sample;
    std::unique_ptr<vGLWidget> view;
    std::unique_ptr<HistoryWidget> panel;
    QUndoView* list = nullptr;
    QByteArray first;
    QObject context;
    int workspaceUpdates = 0;
    int indexSignals = 0;
};

} // namespace

TEST_F(HistoryPanel, RowsShowTheLowerCaseTextsAndAClickOnTheFirstUndoesEverything)
{
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    // QUndoView puts a row for the empty state before the commands, so three steps give four rows
    // and row n stands for stack index n.
    ASSERT_EQ(list->model()->rowCount(), 4);
    EXPECT_EQ(rowText(1), QStringLiteral("edit thickness"));
    EXPECT_EQ(rowText(2), QStringLiteral("edit interval"));
    EXPECT_EQ(rowText(3), QStringLiteral("edit emboss"));
    EXPECT_EQ(panel->objectName(), QStringLiteral("HistoryWidget"));
    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);

    QImage grab = list->viewport()->grab().toImage();
    for (int row = 0; row < 4; ++row)
        EXPECT_GE(rowInk(grab, row), 230) << "row " << row << " is done and white";

    // From index 3, row 2 undoes one step; row 0 then undoes the other two.
    clickRow(2);
    EXPECT_EQ(view->undoStack()->index(), 2);
    clickRow(0);
    EXPECT_EQ(view->undoStack()->index(), 0);
    EXPECT_EQ(canonicalProject(sample.document), first);
    EXPECT_GE(indexSignals, 2);

    grab = list->viewport()->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("QUILLION_HISTORY_GRAB"))
        panel->grab().save(QString::fromLocal8Bit(qgetenv("QUILLION_HISTORY_GRAB")));
    EXPECT_GE(rowInk(grab, 0), 230);
    for (int row = 1; row < 4; ++row) {
        const int ink = rowInk(grab, row);
        // Grey text (160) over the list's background (0x43): clearly below white.
        EXPECT_LE(ink, 175) << "row " << row << " is undone and grey";
        // The background alone would give 67 (0x43), so at least 120 proves that text is drawn.
        EXPECT_GE(ink, 120) << "row " << row << " still shows its text";
    }
}

TEST_F(HistoryPanel, IndexChangesCloseTogetherGiveOneRefreshAfterTheLast)
{
    view->undoStack()->undo();
    EXPECT_EQ(indexSignals, 1);
    ViewClock::advance(150);
    view->undoStack()->undo();
    EXPECT_EQ(indexSignals, 2);
    workspaceUpdates = 0;
    // The second undo came 150 after the first. A delay counted from the first would end at 200,
    // only 50 into this step, so silence through 199 shows that the second undo restarted it.
    ViewClock::advance(199);
    EXPECT_EQ(workspaceUpdates, 0);
    ViewClock::advance(1);
    EXPECT_EQ(workspaceUpdates, 1);
    // A long further wait shows that the refresh does not repeat.
    ViewClock::advance(1000);
    EXPECT_EQ(workspaceUpdates, 1);
}

TEST_F(HistoryPanel, WhileARenderRunsAClickChangesNothing)
{
    emit vEnvironment::instance()->renderingBegin(QStringLiteral("Rendering"));
    EXPECT_FALSE(list->isEnabled());
    // Qt delivers no mouse clicks to a disabled widget, so the index stays at 3.
    clickRow(0);
    EXPECT_EQ(view->undoStack()->index(), 3);
    emit vEnvironment::instance()->renderingFinished(false);
    EXPECT_TRUE(list->isEnabled());
    clickRow(1);
    EXPECT_EQ(view->undoStack()->index(), 1);
}

TEST_F(HistoryPanel, ARefreshDueAfterTheViewIsGoneTouchesNothing)
{
    view->undoStack()->undo();
    // The undo has left a refresh pending; the view goes before it falls due, while the panel
    // lives on until TearDown.
    view.reset();
    workspaceUpdates = 0;
    ViewClock::advance(500);
    EXPECT_EQ(workspaceUpdates, 0);
}

TEST_F(HistoryPanel, AfterTheApplicationClosedThePanelNoLongerListens)
{
    emit vEnvironment::instance()->applicationClosed();
    // The stack still moves here, but no index signal follows, and the later render start leaves
    // the list enabled.
    view->undoStack()->undo();
    EXPECT_EQ(indexSignals, 0);
    emit vEnvironment::instance()->renderingBegin(QStringLiteral("Rendering"));
    EXPECT_TRUE(list->isEnabled());
}
