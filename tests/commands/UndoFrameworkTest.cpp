/*
 * Drives the undo stack of vGLWidget through execute, undo and redo and checks what each leaves
 * behind. A pushed command runs its redo at once, then its text is lowered for the list, and the
 * hub is told when asked. ProbeCommand writes its runs into a log and HubCounter counts the hub's
 * signals, so a test compares the order of runs and the number of announcements.
 */
#include "UndoTestSupport.h"

#include "commands/CommandIds.h"
#include "commands/commAddToModel.h"
#include "commands/commEditProperties.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QUndoStack>

using namespace undotest;

TEST(UndoFramework, ExecuteRunsRedoOnceAndListsTheTextInLowerCase)
{
    struct Case {
        const char* text;
        const char* listed;
        bool notify;
    };
    const Case cases[] = {
        {"Create Layer", "create layer", true},
        {"Insert from file", "insert from file", false},
        {"edit Color", "edit color", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        vGLWidget view;
        HubCounter hub;
        QStringList log;
        view.execute(new ProbeCommand(QString::fromUtf8(c.text), &log), c.notify);
        // The log keeps the capitals because redo runs during the push, before the text is
        // lowered: "redo Create Layer" is logged, "create layer" is listed.
        EXPECT_EQ(log, QStringList{QStringLiteral("redo ") + QString::fromUtf8(c.text)}) << c.text;
        ASSERT_EQ(view.undoStack()->count(), 1);
        EXPECT_EQ(view.undoStack()->text(0), QString::fromUtf8(c.listed));
        EXPECT_TRUE(view.hasChanges());
        EXPECT_EQ(hub.commandExecuted, c.notify ? 1 : 0) << c.text;
    }
}

TEST(UndoFramework, UndoAndRedoStepTheStackAndLeaveHasChangesSet)
{
    vGLWidget view;
    HubCounter hub;
    QStringList log;
    EXPECT_FALSE(view.canUndo());
    EXPECT_FALSE(view.canRedo());
    // An exhausted stack changes nothing but still announces.
    view.undo();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(hub.commandExecuted, 1);
    EXPECT_EQ(hub.selectionChanged, 1);
    EXPECT_FALSE(view.hasChanges());

    view.execute(new ProbeCommand(QStringLiteral("A"), &log), false);
    view.execute(new ProbeCommand(QStringLiteral("B"), &log), false);
    view.undo();
    view.undo();
    EXPECT_FALSE(view.canUndo());
    EXPECT_TRUE(view.canRedo());
    // The stack keeps no clean state of its own: back at the start the
    // document still counts as changed until it is saved.
    EXPECT_TRUE(view.hasChanges());
    view.redo();
    // Only the first runs see the capitals; later steps read the lowered text.
    EXPECT_EQ(log, (QStringList{"redo A", "redo B", "undo b", "undo a", "redo a"}));
    // One for the undo on the empty stack, two for the undos and one for the redo. The two execute
    // calls passed false and add nothing.
    EXPECT_EQ(hub.commandExecuted, 4);
    EXPECT_EQ(hub.selectionChanged, 4);

    // A new push drops what could be redone.
    view.execute(new ProbeCommand(QStringLiteral("C"), &log), false);
    EXPECT_FALSE(view.canRedo());
    // The stack held a and the undone b; c replaces b, so two entries remain and not three.
    ASSERT_EQ(view.undoStack()->count(), 2);
    EXPECT_EQ(view.undoStack()->text(1), QStringLiteral("c"));
}

TEST(UndoFramework, CommandsOfOneKindStayApart)
{
    vGLWidget view;
    const TLayer layer;
    // Equal ids are what makes QUndoStack offer a merge, so four separate entries show that these
    // commands decline it.
    view.executeStoreUndoData(QStringLiteral("change template"), 7, {layer});
    view.executeStoreUndoData(QStringLiteral("change template"), 7, {layer});
    view.execute(new commAddToModel(QStringLiteral("Add"), layer, TLayer(), &view), false);
    view.execute(new commAddToModel(QStringLiteral("Add"), layer, TLayer(), &view), false);
    ASSERT_EQ(view.undoStack()->count(), 4);
    EXPECT_EQ(view.undoStack()->command(0)->id(), 7);
    EXPECT_EQ(view.undoStack()->command(2)->id(), int(CommandIds::AddToModel));
    EXPECT_EQ(layer->getChildsCount(), 2);
}

TEST(UndoFramework, ACommandThatMergesAwayIsNotTouchedAfterThePush)
{
    // No command of the system merges; one that did would be deleted by the
    // push, and the entry must then lower the text of the one it joined.
    vGLWidget view;
    QStringList log;
    // The stack asks the older command to take in the newer one, so the merging flag belongs on
    // the first. Both need the same id other than -1, or no merge is tried.
    view.execute(new ProbeCommand(QStringLiteral("First"), &log, 9, true), false);
    view.execute(new ProbeCommand(QStringLiteral("Second"), &log, 9), true);
    ASSERT_EQ(view.undoStack()->count(), 1);
    EXPECT_EQ(view.undoStack()->text(0), QStringLiteral("first"));
    EXPECT_EQ(log, (QStringList{"redo First", "redo Second"}));
}

TEST(UndoFramework, ACompoundCommandRunsItsChildrenInOrderAndUndoesThemInReverse)
{
    vGLWidget view;
    QStringList log;
    auto* parent = new QUndoCommand(QStringLiteral("Colour Mode"));
    new ProbeCommand(QStringLiteral("one"), &log, -1, false, parent);
    new ProbeCommand(QStringLiteral("two"), &log, -1, false, parent);
    new ProbeCommand(QStringLiteral("three"), &log, -1, false, parent);
    // Only the parent is pushed; it owns the three children, and they take no entries of their
    // own.
    view.execute(parent, true);
    ASSERT_EQ(view.undoStack()->count(), 1);
    EXPECT_EQ(view.undoStack()->text(0), QStringLiteral("colour mode"));
    view.undo();
    view.redo();
    EXPECT_EQ(log, (QStringList{"redo one", "redo two", "redo three", "undo three", "undo two", "undo one",
                                "redo one", "redo two", "redo three"}));
}

TEST(UndoFramework, InstallingAnotherDocumentEmptiesTheStack)
{
    vGLWidget view;
    SampleDocument sample;
    view.installDocument(sample.document);
    QStringList log;
    view.execute(new ProbeCommand(QStringLiteral("A"), &log), false);

    // Installing the document already shown keeps the history.
    view.installDocument(sample.document);
    EXPECT_EQ(view.undoStack()->count(), 1);
    EXPECT_TRUE(view.hasChanges());

    // Built with the same content as sample, so it is the change of object, not of content, that
    // empties the stack.
    SampleDocument other;
    view.installDocument(other.document);
    EXPECT_EQ(view.undoStack()->count(), 0);
    EXPECT_FALSE(view.hasChanges());
    EXPECT_FALSE(view.canUndo());
}
