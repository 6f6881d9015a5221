// Grouping, ungrouping, reordering and deleting, one table: the tree each
// command leaves, and the saved project after undo and after redo, judged
// by xmllint's canonical form.

#include "project/ProjectTestSupport.h"
#include "support/RequiredTool.h"

#include "commands/commDelete.h"
#include "commands/commGroupObjects.h"
#include "commands/commReorderObjects.h"
#include "commands/commUngroupObjects.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QProcess>
#include <QUndoStack>

#include <functional>

namespace {

// model: layer L (forms f0 … f4), section S (form g0), layer M (form m0).
struct Tree
{
    vDocument document{QSizeF(100, 100), 72};
    TLrSection model{QStringLiteral("model")};
    TLayer layer;
    TLrSection section{QStringLiteral("S")};
    TLayer lone;
    // forms[i] stays the form captioned "f" plus i, in creation order, however a command moves the
    // children, so a row can follow one form by its number.
    QList<TFreeMesh> forms;
    TFreeMesh inner{QRectF(0, 0, 10, 10)};
    TFreeMesh only{QRectF(50, 50, 10, 10)};

    // Adding the children in the order layer, section, lone fixes the captions L, S, M that the
    // rows compare against.
    Tree()
    {
        layer->setCaption(QStringLiteral("L"));
        lone->setCaption(QStringLiteral("M"));
        for (int i = 0; i < 5; ++i) {
            TFreeMesh form(QRectF(10 * i, 0, 10, 10));
            form->setCaption(QStringLiteral("f%1").arg(i));
            // The list and the layer share one mesh, not two copies, which is why a row can read a
            // form's new owner through t.forms.
            forms << form;
            layer->addChild(form);
        }
        inner->setCaption(QStringLiteral("g0"));
        only->setCaption(QStringLiteral("m0"));
        section->addChild(inner);
        lone->addChild(only);
        model->addChild(layer);
        model->addChild(section);
        model->addChild(lone);
        document.setModel(model);
    }
};

// Lists the direct children only, in child order. A nested group shows up as its own caption, so a
// row that cares about its content calls this again on the child.
QStringList captions(const TGraphicsBase& group)
{
    QStringList out;
    for (int i = 0; i < group->getChildsCount(); ++i)
        out << group->childAt(i)->caption();
    return out;
}

// The selection is itself a group, so its captions come in selection order and not in tree order.
QStringList selected(vGLWidget& view)
{
    return captions(view.selection(false));
}

class TreeCommands : public projecttest::ControllerFixture
{
protected:
    // The saved project in xmllint's canonical form.
    QByteArray saved(const QString& name)
    {
        // The file name is reused by later rows, which is harmless because the bytes are returned
        // before the next save overwrites it.
        const QString file = path(name + QStringLiteral(".strx"));
        EXPECT_TRUE(controller->saveProject(file));
        QProcess lint;
        // Canonical XML fixes attribute order and the way empty elements are written, so a plain
        // byte comparison reacts to content and not to layout.
        lint.start(testsupport::findProgram("xmllint"), {QStringLiteral("--c14n"), file});
        EXPECT_TRUE(lint.waitForFinished(60000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        const QByteArray out = lint.readAllStandardOutput();
        // Without this, two runs that both printed nothing would compare as equal.
        EXPECT_FALSE(out.isEmpty());
        return out;
    }
};

} // namespace

TEST_F(TreeCommands, EachCommandChangesTheTreeAndUndoRedoGiveTheSavedFilesBack)
{
    // Has to come before the rows, since each of them starts this program through saved().
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    struct Row {
        const char* name;
        // Selects and prepares what the command needs, then returns it without running it. Changes
        // made here belong to the state that undo must give back.
        std::function<QUndoCommand*(Tree&, vGLWidget&)> make;
        // Runs twice for each row, after the first run and after a redo, so it may only look at
        // the tree and not change it.
        std::function<void(Tree&, vGLWidget&)> check;
    };
    const Row rows[] = {
        {"group siblings selected out of order",
         [](Tree& t, vGLWidget& v) {
             // Selected as f4, f1, f3, yet the group must hold them as f1, f3, f4: tree order wins
             // over selection order.
             v.setSelection({t.forms[4], t.forms[1], t.forms[3]}, false);
             return new commGroupObjects(QStringLiteral("Group"), v.selection(false)->children(), &v);
         },
         [](Tree& t, vGLWidget& v) {
             EXPECT_EQ(captions(t.layer), (QStringList{"f0", "f2", "Group"}));
             const TGraphicsBase group = t.layer->childAt(2);
             // An ASSERT in here leaves only this lambda. It keeps the lines below from using a
             // null child, while the loop goes on with its undo and redo steps.
             ASSERT_FALSE(group.isNull());
             EXPECT_EQ(captions(group), (QStringList{"f1", "f3", "f4"}));
             EXPECT_EQ(t.forms[3]->owner(), group);
             EXPECT_EQ(group->owner(), TGraphicsBase(t.layer));
             EXPECT_EQ(selected(v), QStringList{"Group"});
         }},
        {"group with the selected owner",
         [](Tree& t, vGLWidget& v) {
             // g0 lies inside S and both are selected. Only S moves into the group and g0 stays
             // its child, otherwise grouping would flatten S.
             v.setSelection({t.inner, t.section}, false);
             return new commGroupObjects(QStringLiteral("Group"), v.selection(false)->children(), &v);
         },
         [](Tree& t, vGLWidget&) {
             EXPECT_EQ(captions(t.model), (QStringList{"L", "Group", "M"}));
             ASSERT_FALSE(t.model->childAt(1).isNull());
             EXPECT_EQ(captions(t.model->childAt(1)), QStringList{"S"});
             EXPECT_EQ(captions(t.section), QStringList{"g0"});
         }},
        {"ungroup appends the children",
         [](Tree& t, vGLWidget& v) {
             v.setSelection({t.layer}, false);
             return new commUngroupObjects(QStringLiteral("Ungroup"), t.layer, &v);
         },
         [](Tree& t, vGLWidget& v) {
             // L stood at index 0, but its forms go behind M instead of taking its place, and L
             // itself leaves the tree.
             EXPECT_EQ(captions(t.model), (QStringList{"S", "M", "f0", "f1", "f2", "f3", "f4"}));
             EXPECT_EQ(t.forms[0]->owner(), TGraphicsBase(t.model));
             EXPECT_EQ(selected(v), (QStringList{"f0", "f1", "f2", "f3", "f4"}));
         }},
        {"reorder to position 0 moves to the end",
         [](Tree& t, vGLWidget& v) {
             return new commReorderObjects(QStringLiteral("Insert to"), t.layer, {t.forms[1]}, 0, &v);
         },
         [](Tree& t, vGLWidget&) {
             // In this row and the next, the position equals the number of children left behind
             // the moved ones: 0 leaves none after f1, 2 leaves f3 and f4 after the moved pair.
             EXPECT_EQ(captions(t.layer), (QStringList{"f0", "f2", "f3", "f4", "f1"}));
         }},
        {"reorder from another owner",
         [](Tree& t, vGLWidget& v) {
             return new commReorderObjects(QStringLiteral("Insert before"), t.layer, {t.inner, t.only}, 2, &v);
         },
         [](Tree& t, vGLWidget&) {
             // The two forms come from different owners and keep the order of the list passed in,
             // g0 before m0.
             EXPECT_EQ(captions(t.layer), (QStringList{"f0", "f1", "f2", "g0", "m0", "f3", "f4"}));
             EXPECT_EQ(t.only->owner(), TGraphicsBase(t.layer));
             EXPECT_TRUE(captions(t.section).isEmpty());
         }},
        {"reorder never puts a container into its descendant",
         [](Tree& t, vGLWidget& v) {
             // N is added before the baseline is saved, so undo has to keep it. Moving S into N
             // would make S its own ancestor; the command drops S from the list and still moves
             // g0.
             TLrSection nested{QStringLiteral("N")};
             t.section->addChild(nested);
             return new commReorderObjects(QStringLiteral("Insert to"), nested, {t.section, t.inner}, 0, &v);
         },
         [](Tree& t, vGLWidget&) {
             EXPECT_EQ(captions(t.model), (QStringList{"L", "S", "M"}));
             EXPECT_EQ(captions(t.section), QStringList{"N"});
             EXPECT_EQ(captions(t.section->childAt(0)), QStringList{"g0"});
             EXPECT_EQ(t.section->owner(), TGraphicsBase(t.model));
         }},
        {"delete the last child of a layer",
         [](Tree& t, vGLWidget& v) {
             v.setSelection({t.only}, false);
             return new commDelete(QStringLiteral("delete 'm0'"), v.selection(false), &v);
         },
         [](Tree& t, vGLWidget& v) {
             // The emptied layer stays in the tree, and with no sibling left to select, the
             // selection falls on the layer itself.
             EXPECT_TRUE(captions(t.lone).isEmpty());
             EXPECT_EQ(selected(v), QStringList{"M"});
         }},
        {"delete 3 then 1",
         [](Tree& t, vGLWidget& v) {
             v.setSelection({t.forms[3], t.forms[1]}, false);
             return new commDelete(QStringLiteral("delete selected"), v.selection(false), &v);
         },
         [](Tree& t, vGLWidget& v) {
             EXPECT_EQ(captions(t.layer), (QStringList{"f0", "f2", "f4"}));
             // f3 stood first in the list: f4 took its place.
             EXPECT_EQ(selected(v), QStringList{"f4"});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh tree for each row. Installing another document also empties the undo stack, so
        // the undo below can only reach this row's command.
        Tree tree;
        view->installDocument(tree.document);
        // Built before the baseline is taken, because make may add objects of its own.
        QUndoCommand* command = row.make(tree, *view);
        const QStringList before = captions(tree.model);
        const QByteArray fileBefore = saved(QStringLiteral("before"));
        view->execute(command, true);
        row.check(tree, *view);
        const QByteArray fileAfter = saved(QStringLiteral("after"));
        // A command that did nothing would pass the undo comparison below without proving
        // anything, so the file must differ first.
        EXPECT_NE(fileAfter, fileBefore);

        view->undo();
        // Compares the top level only; deeper levels are covered by the file comparison that
        // follows.
        EXPECT_EQ(captions(tree.model), before);
        EXPECT_EQ(saved(QStringLiteral("undone")), fileBefore);
        view->redo();
        row.check(tree, *view);
        const QByteArray fileRedone = saved(QStringLiteral("redone"));
        // A second round shows that repeated undo and redo do not drift: the file after the second
        // redo must equal the one after the first, and that one the file of the first run.
        view->undo();
        view->redo();
        EXPECT_EQ(saved(QStringLiteral("redone2")), fileRedone);
        EXPECT_EQ(fileRedone, fileAfter);
    }
}

// Undo of a delete puts each object back at its own index whatever order the
// selection listed them in, and every object's owner with it.
TEST_F(TreeCommands, UndoOfADeleteRestoresEveryIndex)
{
    // Descending, ascending, mixed and both ends. For {4, 0, 2} only f1 and f3 remain, so putting
    // f4 back first at index 4 would not fit a list of two; the result must not depend on the
    // listed order.
    const QList<QList<int>> orders = {{3, 1}, {1, 3}, {4, 0, 2}, {0, 4}};
    for (const QList<int>& order : orders) {
        Tree tree;
        view->installDocument(tree.document);
        QList<TGraphicsBase> chosen;
        for (int i : order)
            chosen << tree.forms[i];
        view->setSelection(chosen, false);
        view->execute(new commDelete(QStringLiteral("delete selected"), view->selection(false), view.get()), true);
        EXPECT_EQ(tree.layer->getChildsCount(), 5 - order.size());
        view->undo();
        EXPECT_EQ(captions(tree.layer), (QStringList{"f0", "f1", "f2", "f3", "f4"}));
        // The captions prove only the child list. A form could be listed again and still name no
        // owner or a wrong one.
        for (const TFreeMesh& form : tree.forms)
            EXPECT_EQ(form->owner(), TGraphicsBase(tree.layer));
    }
}

// Grouping a template does nothing, yet the entry stays in the history.
TEST_F(TreeCommands, GroupingUnsuitableObjectsChangesNothing)
{
    Tree tree;
    view->installDocument(tree.document);
    TLinearStrokesTemplate strokes;
    tree.forms[0]->addTemplate(strokes);
    const QStringList before = captions(tree.forms[0]);
    view->execute(new commGroupObjects(QStringLiteral("Group"), {strokes}, view.get()), true);
    // Installing the document left the stack empty, so the one entry is the grouping itself.
    EXPECT_EQ(view->undoStack()->count(), 1);
    EXPECT_EQ(captions(tree.forms[0]), before);
    // A new group beside the forms would raise this count to 6.
    EXPECT_EQ(captions(tree.layer).size(), 5);
}
