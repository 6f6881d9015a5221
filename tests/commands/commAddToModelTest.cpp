/*
 * Runs commAddToModel on a small sample document and checks where the added objects land, who owns
 * them, what is selected and whether a render starts. Most tests follow one path: save the
 * document as XML, execute the command through the view, then compare child lists, owners and XML
 * after undo and redo. The XML numbers object ids by first appearance, so two saves of equal
 * content compare as equal text. The last test also runs commApplyTransform, as the contrast that
 * does start renders.
 */
#include "UndoTestSupport.h"

#include "commands/commAddToModel.h"
#include "commands/commApplyTransform.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include <functional>

using namespace undotest;

namespace {

QList<TGraphicsBase> children(const TGraphicsGroup& group)
{
    return group->children();
}

} // namespace

TEST(commAddToModel, AddsAtThePlaceAskedAndUndoGivesBackTheSavedDocument)
{
    // Each value picks one constructor: append one object, insert one at an index, or insert a
    // list at an index.
    enum Form { AppendOne, InsertOne, InsertList };
    struct Case {
        Form form;
        int index;
        int count;
    };
    // The sample section has three children. Index 0 is the front, 2 lies before the form, 99 is
    // past the end and -1 asks for the end. The largest int checks that adding an offset to the
    // index does not overflow.
    const Case cases[] = {
        {AppendOne, -1, 1}, {InsertOne, 0, 1}, {InsertOne, 2, 1}, {InsertOne, 99, 1},
        {InsertList, 1, 3}, {InsertList, -1, 2}, {InsertList, 0x7fffffff, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << c.form << " index " << c.index << " count " << c.count);
        SampleDocument sample;
        vGLWidget view;
        view.installDocument(sample.document);
        const QList<TGraphicsBase> original = children(sample.model);
        const QString before = savedXml(sample.document);

        // Keeps hold of the new layers, so their owners can still be checked once undo has taken
        // them out of the tree.
        QList<TGraphicsBase> added;
        for (int i = 0; i < c.count; ++i) {
            TLayer layer;
            layer->setCaption(QStringLiteral("new %1").arg(i));
            // The points depend on i, so layers that changed places would also differ in their
            // curves.
            layer->addChild(polyline({{double(i), 0}, {0, double(i + 1)}}));
            added << layer;
        }
        QUndoCommand* command = nullptr;
        switch (c.form) {
        case AppendOne:
            command = new commAddToModel(QStringLiteral("Add Layer"), sample.model, added.first(), &view);
            break;
        case InsertOne:
            command = new commAddToModel(QStringLiteral("Add Layer"), c.index, sample.model, added.first(), &view);
            break;
        case InsertList:
            command = new commAddToModel(QStringLiteral("Add Layer"), c.index, sample.model, added, &view);
            break;
        }
        view.execute(command, true);

        QList<TGraphicsBase> expected = original;
        for (int i = 0; i < added.size(); ++i) {
            // Computed in 64 bits because 0x7fffffff + 1 does not fit an int. For index 1 and
            // three layers the positions are 1, 2 and 3, between first and second; index 99 is cut
            // to 3, the end.
            const qint64 end = expected.size();
            const qint64 position = c.index < 0 ? end : std::min<qint64>(qint64(c.index) + i, end);
            expected.insert(int(position), added.at(i));
        }
        EXPECT_EQ(children(sample.model), expected);
        for (const TGraphicsBase& layer : added)
            EXPECT_EQ(layer->owner(), TGraphicsBase(sample.model));
        const QString after = savedXml(sample.document);
        // Makes sure the add reaches the saved file, otherwise the comparison after undo would
        // prove nothing.
        EXPECT_NE(after, before);

        view.undo();
        EXPECT_EQ(children(sample.model), original);
        EXPECT_EQ(savedXml(sample.document), before);
        for (const TGraphicsBase& layer : added)
            EXPECT_TRUE(layer->owner().isNull());

        view.redo();
        EXPECT_EQ(children(sample.model), expected);
        EXPECT_EQ(savedXml(sample.document), after);
        // Undo after a redo must be as exact as the first one.
        view.undo();
        EXPECT_EQ(savedXml(sample.document), before);
    }
}

TEST(commAddToModel, TemplatesGoIntoTheStrokesGroup)
{
    // The group itself, and a group owned by a strokes group (a template
    // inside a form), both send the template to the form.
    for (int viaOwner = 0; viaOwner < 2; ++viaOwner) {
        SCOPED_TRACE(viaOwner);
        SampleDocument sample;
        vGLWidget view;
        view.installDocument(sample.document);
        const QString before = savedXml(sample.document);
        TLinearStrokesTemplate added;
        // The second pass aims at the template already in the form, whose owner is the form.
        const TGraphicsGroup target = viaOwner ? TGraphicsGroup(sample.strokes) : TGraphicsGroup(sample.form);
        view.execute(new commAddToModel(QStringLiteral("Add Linear"), 0, target, added, &view), true);
        ASSERT_EQ(sample.form->getChildsCount(), 2);
        // Index 0 counts within the form, so the new template stands before the existing one.
        EXPECT_EQ(sample.form->childAt(0), TGraphicsBase(added));
        // -1 means not a child: the template named as target must not take the new one in.
        EXPECT_EQ(sample.strokes->getChildIndex(added), -1);
        EXPECT_EQ(added->owner(), TGraphicsBase(sample.form));
        const QString after = savedXml(sample.document);

        view.undo();
        EXPECT_EQ(sample.form->getChildsCount(), 1);
        EXPECT_TRUE(added->owner().isNull());
        EXPECT_EQ(savedXml(sample.document), before);
        view.redo();
        EXPECT_EQ(savedXml(sample.document), after);
    }
}

TEST(commAddToModel, ATemplateWithNoStrokesGroupToGoToIsLeftAlone)
{
    SampleDocument sample;
    vGLWidget view;
    view.installDocument(sample.document);
    TLayer elsewhere;
    TLinearStrokesTemplate stray;
    // Gives the template an owner outside the document, so that a wrongly detached template would
    // be noticed.
    elsewhere->addChild(stray);
    const QString before = savedXml(sample.document);

    // The target is a plain layer owned by the model section, so neither it nor its owner can take
    // a template. The command is still listed but moves nothing.
    view.execute(new commAddToModel(QStringLiteral("Add"), sample.first, stray, &view), true);
    EXPECT_EQ(view.undoStack()->count(), 1);
    EXPECT_EQ(savedXml(sample.document), before);
    view.undo();
    // Undo of a real add clears the owner. Here nothing was added, so undo must leave the template
    // with the layer it came from.
    EXPECT_EQ(stray->owner(), TGraphicsBase(elsewhere));
    EXPECT_EQ(elsewhere->getChildsCount(), 1);
    EXPECT_EQ(savedXml(sample.document), before);
}

TEST(commAddToModel, RedoRestoresTheSelectionOfItsFirstRunAndUndoUnselects)
{
    SampleDocument sample;
    vGLWidget view;
    view.installDocument(sample.document);
    view.setSelection({sample.second}, false);

    // Created after setSelection, so only the signals of the command are counted.
    HubCounter hub;
    TLayer added;
    view.execute(new commAddToModel(QStringLiteral("Create Layer"), sample.model, added, &view), true);
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{sample.second});
    EXPECT_EQ(hub.selectionChanged, 1);

    view.undo();
    // Undo empties the whole selection, even though the selected layer is not the one the command
    // added.
    EXPECT_EQ(view.selection(false)->getChildsCount(), 0);
    EXPECT_FALSE(sample.second->isSelected());

    // Selects something else first, so that the selection found after redo can only come from the
    // command.
    view.setSelection({sample.first}, false);
    view.redo();
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{sample.second});
    EXPECT_TRUE(sample.second->isSelected());
    EXPECT_FALSE(sample.first->isSelected());
}

// Undo and redo draw anew only the strokes their step changes. A step that
// puts whole objects into the tree, or takes them out, changes none: after it
// the render would draw whatever else waits (a form never drawn yet) and the
// project the undo gives back would differ from the one before the step. A
// step that moves curves still has its strokes drawn anew, once per run.
TEST(commAddToModel, UndoAndRedoOfAnAddStartNoRenderWhereAChangedCurveStartsOne)
{
    struct Case {
        const char* name;
        // Builds the command for a fresh sample; the loop executes it, and the view's stack then
        // owns it.
        std::function<QUndoCommand*(const SampleDocument&, vGLWidget*)> step;
        int renders; // started by one undo and one redo
    };
    const Case cases[] = {
        {"a layer added to the section",
         [](const SampleDocument& s, vGLWidget* view) -> QUndoCommand* {
             return new commAddToModel(QStringLiteral("Create Layer"), s.model, TLayer(), view);
         },
         0},
        {"a template added to the form",
         [](const SampleDocument& s, vGLWidget* view) -> QUndoCommand* {
             return new commAddToModel(QStringLiteral("Clone"), TGraphicsGroup(s.form), TLinearStrokesTemplate(),
                                       view);
         },
         0},
        {"a curve's transform baked",
         [](const SampleDocument& s, vGLWidget* view) -> QUndoCommand* {
             const vCurve curve(s.first->childAt(0));
             const QTransform t = QTransform::fromTranslate(3, 4);
             // The curve is moved before the command is built, and the command is handed the same
             // transform.
             curve->applyTransform(t);
             return new commApplyTransform(QStringLiteral("Apply"), {curve}, t, view);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleDocument sample;
        vGLWidget view;
        view.installDocument(sample.document);
        view.execute(c.step(sample, &view), false);
        ASSERT_EQ(view.undoStack()->count(), 1);

        // Counting starts after the first run, so only the undo and the redo below are measured.
        // The context object ends with each pass and takes its connection with it.
        int renders = 0;
        QObject context;
        QObject::connect(vEnvironment::instance(), &vEnvironment::startRender, &context, [&renders] { ++renders; });
        view.undo();
        // The index proves that the step was really taken back, so a count of 0 cannot come from
        // an undo that did nothing.
        EXPECT_EQ(view.undoStack()->index(), 0);
        view.redo();
        EXPECT_EQ(view.undoStack()->index(), 1);
        EXPECT_EQ(renders, c.renders);
    }
}
