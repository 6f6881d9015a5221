#include "UndoTestSupport.h"

#include "commands/commEditProperties.h"
#include "templates/TCircleStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include <functional>

using namespace undotest;

namespace {

const unsigned int PropInterval = 0x11000001u;
const unsigned int PropAngle = 0x11000002u;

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
        const QString after = savedXml(sample.document);
        ASSERT_NE(after, before);

        view.undo();
        EXPECT_EQ(savedXml(sample.document), before);
        view.redo();
        EXPECT_EQ(savedXml(sample.document), after);
        view.undo();
        EXPECT_EQ(savedXml(sample.document), before);
    }
}

TEST(commEditProperties, UndoAndRedoReselectWhatWasSelectedBeforeAndAfterTheEdit)
{
    SampleDocument sample;
    vGLWidget view;
    view.installDocument(sample.document);
    view.setSelection({sample.first}, false);
    view.executeStoreUndoData(QStringLiteral("edit"), 0, {sample.first, sample.second});

    sample.first->setCaption(QStringLiteral("edited"));
    view.setSelection({sample.second}, false);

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
    TLayer loose;
    TLinearStrokesTemplate outside;
    loose->addChild(outside);
    sample.model->addChild(loose);
    const QString before = savedXml(sample.document);

    view.executeStoreUndoData(QStringLiteral("edit"), commEditProperties::FormsOfTemplatesId,
                              {outside, sample.first, TGraphicsBase()});
    outside->setPropertyDouble(PropAngle, 45);
    const QString after = savedXml(sample.document);
    view.undo();
    // Nothing was recorded, so nothing is put back.
    EXPECT_EQ(savedXml(sample.document), after);
    EXPECT_NE(after, before);
    view.redo();
    EXPECT_EQ(savedXml(sample.document), after);
}
