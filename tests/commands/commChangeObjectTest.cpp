/*
 * Builds a commChangeObject, edits the document in place, and hands the command to the view with
 * endTransaction called either before or after the push. Both orders must give one history step
 * whose undo and redo match the saved XML taken before and after the edit. Object identity is
 * checked separately, because a form holding an equal copy would save to the same XML.
 */
#include "UndoTestSupport.h"

#include "commands/commChangeObject.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QUndoStack>

using namespace undotest;

// The converter ends the transaction and then pushes; the form-generator
// host pushes and then ends it. Both leave the same history.
TEST(commChangeObject, EndingBeforeOrAfterThePushGivesTheSameSteps)
{
    for (bool endFirst : {true, false}) {
        SCOPED_TRACE(endFirst ? "end, then push" : "push, then end");
        SampleDocument sample;
        vGLWidget view;
        view.installDocument(sample.document);
        view.setSelection({sample.form}, false);
        const QString before = savedXml(sample.document);

        // Built before the edits below, so the state that undo returns to is the unedited one.
        auto* command = new commChangeObject(QStringLiteral("Convert To Handmade"), sample.form, &view);
        TLinearStrokesTemplate added;
        sample.form->addTemplate(added);
        sample.strokes->setPropertyDouble(0x11000002u, 12);
        view.updateModel();
        const QString after = savedXml(sample.document);
        // Guards the later comparisons: if the edit did not show in the XML, undo and redo would
        // pass without doing anything.
        ASSERT_NE(after, before);
        if (endFirst) {
            command->endTransaction();
            view.execute(command, false);
        } else {
            view.execute(command, false);
            command->endTransaction();
        }
        ASSERT_EQ(view.undoStack()->count(), 1);
        EXPECT_EQ(view.undoStack()->text(0), QStringLiteral("convert to handmade"));
        EXPECT_EQ(view.undoStack()->command(0)->id(), 38);
        EXPECT_EQ(savedXml(sample.document), after);

        view.undo();
        EXPECT_EQ(savedXml(sample.document), before);
        // The form's first template is the one the document held: not a copy.
        EXPECT_TRUE(sample.form->childAt(0) == sample.strokes);
        EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{sample.form});
        view.redo();
        EXPECT_EQ(savedXml(sample.document), after);
        EXPECT_TRUE(sample.form->childAt(1) == added);
    }
}
