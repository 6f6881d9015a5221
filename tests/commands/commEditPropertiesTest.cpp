/*
 * Covers undo of edits made in place after a commEditProperties was pushed: the push records the
 * given objects, the test then changes them directly, and undo and redo switch between the two
 * states. Plain edits are compared as saved XML, edits of forms with pictures as canonical project
 * files. Other cases check that the selection comes back too and refers to objects that are in the
 * document. Under FormsOfTemplatesId templates are recorded through the form that owns them, so
 * one outside a form leaves nothing to restore.
 */
#include "UndoTestSupport.h"

#include "commands/commEditProperties.h"
#include "project/vProjectHandler.h"
#include "support/CanonicalXml.h"
#include "templates/TCircleStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QUndoStack>

#include <functional>

using namespace undotest;

namespace {

const unsigned int PropInterval = 0x11000001u;
const unsigned int PropAngle = 0x11000002u;

// One kind of edit for the table below. The objects function may itself prepare the sample, as the
// last row does by adding a second template, so it has to run before the first snapshot is saved.
struct Edit {
    const char* name;
    int id;
    // The objects to record, picked from the sample before the edit.
    std::function<QList<TGraphicsBase>(SampleDocument&)> objects;
    // The change the editor makes in place after the command was pushed.
    std::function<void(SampleDocument&)> change;
};

} // namespace

TEST(commEditProperties, UndoGivesBackTheSavedDocumentAndRedoTheEditedOne)
{
    const Edit edits[] = {
        {"caption and visibility of a layer", 3,
         [](SampleDocument& s) { return QList<TGraphicsBase>{s.first}; },
         [](SampleDocument& s) {
             s.first->setCaption(QStringLiteral("renamed"));
             s.first->setVisible(false);
         }},
        {"a curve moved and turned", 3,
         [](SampleDocument& s) { return QList<TGraphicsBase>{s.second->childAt(0)}; },
         [](SampleDocument& s) {
             s.second->childAt(0)->setTransform(QTransform().translate(3, -2).rotate(1));
         }},
        {"children added and taken away", 0,
         [](SampleDocument& s) { return QList<TGraphicsBase>{s.first, s.second}; },
         [](SampleDocument& s) {
             s.first->addChild(polyline({{2, 2}, {4, 8}}));
             s.first->removeChild(s.first->childAt(0));
             s.second->addChild(TLayer());
         }},
        {"template parameters", 5,
         [](SampleDocument& s) { return QList<TGraphicsBase>{s.strokes}; },
         [](SampleDocument& s) {
             s.strokes->setPropertyDouble(PropAngle, 30);
             s.strokes->setPropertyDouble(PropInterval, 5.5);
         }},
        {"templates of one form replaced by another kind", commEditProperties::FormsOfTemplatesId,
         [](SampleDocument& s) {
             TLinearStrokesTemplate second;
             s.form->addTemplate(second);
             return QList<TGraphicsBase>{s.strokes, second};
         },
         [](SampleDocument& s) {
             // The form goes from two linear templates to a single circle template. Undo therefore
             // has to bring back the number and the kind of the children, not just their settings.
             const TStrokesTemplate replaced(s.form->childAt(0));
             s.form->changeTemplate(TCircleStrokesTemplate(), replaced);
             s.form->removeChild(s.form->childAt(1));
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        SampleDocument sample;
        vGLWidget view;
        view.installDocument(sample.document);
        // Called before the snapshot below; otherwise a template added by this call would count as
        // part of the edit.
        const QList<TGraphicsBase> objects = edit.objects(sample);
        const QString before = savedXml(sample.document);

        view.executeStoreUndoData(QStringLiteral("Change Template"), edit.id, objects);
        ASSERT_EQ(view.undoStack()->count(), 1);
        EXPECT_EQ(view.undoStack()->text(0), QStringLiteral("change template"));
        EXPECT_EQ(view.undoStack()->command(0)->id(), edit.id);
        // The push records and changes nothing.
        EXPECT_EQ(savedXml(sample.document), before);

        edit.change(sample);
        view.updateModel();
        // The command was pushed before this edit, so the state that redo returns to has to be
        // picked up later, by the time undo has run.
        const QString after = savedXml(sample.document);
        // An edit that leaves the XML unchanged would let the undo and redo checks pass without
        // proving anything.
        ASSERT_NE(after, before);

        view.undo();
        EXPECT_EQ(savedXml(sample.document), before);
        view.redo();
        EXPECT_EQ(savedXml(sample.document), after);
        // The second undo shows that the recorded state survives a full round and is not used up
        // by the first.
        view.undo();
        EXPECT_EQ(savedXml(sample.document), before);
    }
}

TEST(commEditProperties, UndoAndRedoReselectWhatWasSelectedBeforeAndAfterTheEdit)
{
    SampleDocument sample;
    vGLWidget view;
    view.installDocument(sample.document);
    // This selection is current when the command is pushed, so it is the one undo has to return
    // to.
    view.setSelection({sample.first}, false);
    view.executeStoreUndoData(QStringLiteral("edit"), 0, {sample.first, sample.second});

    sample.first->setCaption(QStringLiteral("edited"));
    // Selected after the push but before the undo, so this is what redo has to bring back.
    view.setSelection({sample.second}, false);

    // Created after the selections above, so it counts only signals sent from the undo on.
    HubCounter hub;
    view.undo();
    EXPECT_EQ(sample.first->caption(), QStringLiteral("first"));
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{sample.first});
    EXPECT_TRUE(sample.first->isSelected());
    EXPECT_GE(hub.selectionChanged, 1);

    view.redo();
    EXPECT_EQ(sample.first->caption(), QStringLiteral("edited"));
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{sample.second});
    EXPECT_FALSE(sample.first->isSelected());
}

TEST(commEditProperties, TemplatesOutsideAFormRecordNothingUnderTheFormsId)
{
    SampleDocument sample;
    vGLWidget view;
    view.installDocument(sample.document);
    // The template sits directly in a layer, with no form as its owner.
    TLayer loose;
    TLinearStrokesTemplate outside;
    loose->addChild(outside);
    sample.model->addChild(loose);
    const QString before = savedXml(sample.document);

    // None of the three entries leads to a form: a template in a plain layer, a layer, and a null
    // handle.
    view.executeStoreUndoData(QStringLiteral("edit"), commEditProperties::FormsOfTemplatesId,
                              {outside, sample.first, TGraphicsBase()});
    outside->setPropertyDouble(PropAngle, 45);
    const QString after = savedXml(sample.document);
    view.undo();
    // Nothing was recorded, so nothing is put back.
    EXPECT_EQ(savedXml(sample.document), after);
    // Shows that the angle really changed the document, so the unchanged XML after undo means that
    // the edit was left in place.
    EXPECT_NE(after, before);
    view.redo();
    EXPECT_EQ(savedXml(sample.document), after);
}

namespace {

// Gives an empty array when the project cannot be written. Two failed writes would compare equal,
// so the test that uses this first checks that its first result is not empty.
QByteArray canonicalProject(const vDocument& document)
{
    QByteArray bytes;
    if (!vProjectHandler::projectFileBytes(document, QColor(Qt::white), bytes))
        return QByteArray();
    return testsupport::canonicalXml(bytes);
}

// Two templates of one form, each with a processed picture of its own.
struct FormWithPictures
{
    // The view is declared after the sample and the second template, so it is destroyed before
    // these handles let go of their objects.
    SampleDocument sample;
    TLinearStrokesTemplate second;
    vGLWidget view;

    FormWithPictures()
    {
        sample.form->addTemplate(second);
        int shade = 40;
        // The colours differ so that swapped pictures would show: shade 40 gives (40, 80, 215) and
        // shade 100 gives (100, 200, 155).
        for (const TGraphicsBase& t : {TGraphicsBase(sample.strokes), TGraphicsBase(second)}) {
            // QImage leaves the pixels of a new image uninitialised; without the fill the saved
            // picture could differ from run to run.
            QImage image(6, 4, QImage::Format_RGB32);
            image.fill(qRgb(shade, shade * 2, 255 - shade));
            shade += 60;
            t->setPropertyObject(0x11000101u, TPict(image, 72, 72));
        }
        sample.strokes->setPropertyDouble(0x11000002u, 30);
        view.installDocument(sample.document);
    }
    // What the template panel does when the kind is changed: the first
    // template becomes a circle template, the second goes.
    void replaceKinds()
    {
        const TStrokesTemplate replaced(sample.form->childAt(0));
        sample.form->changeTemplate(TCircleStrokesTemplate(), replaced);
        // changeTemplate put the circle template in place 0, so the second linear template is
        // still at place 1 and is the one removed.
        sample.form->removeChild(sample.form->childAt(1));
        view.updateModel();
    }
};

} // namespace

TEST(commEditProperties, TheFormOfTwoTemplatesComesBackWholeWithItsPictures)
{
    // The comparison relies on canonical XML, so the xmllint program is asked for before anything
    // is built.
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    FormWithPictures f;
    const QByteArray before = canonicalProject(f.sample.document);
    ASSERT_FALSE(before.isEmpty());
    // Makes sure the pictures are in the saved bytes; without them the comparisons below would say
    // nothing about pictures.
    ASSERT_TRUE(before.contains("continuity_pict"));

    f.view.executeStoreUndoData(QStringLiteral("change template"), commEditProperties::FormsOfTemplatesId,
                                {f.sample.strokes, f.second});
    f.replaceKinds();
    const QByteArray after = canonicalProject(f.sample.document);
    ASSERT_NE(after, before);

    f.view.undo();
    EXPECT_EQ(canonicalProject(f.sample.document), before);
    f.view.redo();
    EXPECT_EQ(canonicalProject(f.sample.document), after);
    f.view.undo();
    EXPECT_EQ(canonicalProject(f.sample.document), before);
}

// The selection taken before the edit names the templates in the document
// after undo and redo, so the next command acts on the document.
TEST(commEditProperties, AfterUndoAndRedoTheSelectionIsTheDocumentsObjects)
{
    FormWithPictures f;
    f.view.setSelection({f.sample.strokes, f.second}, false);
    f.view.executeStoreUndoData(QStringLiteral("change template"), commEditProperties::FormsOfTemplatesId,
                                {f.sample.strokes, f.second});
    f.replaceKinds();
    f.view.setSelection({f.sample.form->childAt(0)}, false);

    // The second round starts from a redone document, so it also checks the objects that a redo
    // followed by an undo puts in place.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        f.view.undo();
        ASSERT_EQ(f.sample.form->getChildsCount(), 2);
        const QList<TGraphicsBase> selected = f.view.selection(false)->children();
        ASSERT_EQ(selected.size(), 2);
        // Moves the objects through the selection and reads the result through the form. If the
        // selection named objects that are no longer in the form, dx there would stay 0.
        for (const TGraphicsBase& object : selected)
            object->translate(QPointF(5, 0));
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(f.sample.form->childAt(i)->isSelected());
            // 5 in both rounds, not 10 in the second: undo returns to the recorded state, which
            // does not contain the move made in the round before.
            EXPECT_EQ(f.sample.form->childAt(i)->transform().dx(), 5.0);
        }

        f.view.redo();
        ASSERT_EQ(f.sample.form->getChildsCount(), 1);
        const QList<TGraphicsBase> after = f.view.selection(false)->children();
        ASSERT_EQ(after.size(), 1);
        EXPECT_TRUE(after.first() == f.sample.form->childAt(0));
    }
}
