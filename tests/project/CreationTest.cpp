// Layers, forms and templates added through the hub's requests, as the
// Layers panel's buttons send them: where each lands, what it is made of,
// its undo entry, and the saved project after undo.

#include "CanvasControllerScene.h"

#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "templates/TLinearStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>

using namespace inputtest;

namespace {

using CreationScene = CanvasControllerScene;

} // namespace

// Add Template puts the new linear template at the top of a selected form,
// and with the form's first template selected after all of them; with two
// objects selected it does nothing. Each is one "Add …" step that undo takes
// back to the very file.
TEST_F(CreationScene, AddTemplateInsertsOrAppends)
{
    TFreeMesh form(QRectF(10, 10, 100, 60));
    const TLinearStrokesTemplate first, second;
    form->addTemplate(first);
    form->addTemplate(second);
    root()->addChild(form);
    const QByteArray before = saved();
    QSignalSpy added(hub(), SIGNAL(itemsAdded()));

    struct Case
    {
        TGraphicsBase selected;
        int index;
    };
    for (const Case& c : {Case{form, 0}, Case{first, 2}}) {
        canvas.view.setSelection(QList<TGraphicsBase>{c.selected}, true);
        const int entries = history()->index();
        emit hub()->addTemplate();
        ASSERT_EQ(form->getChildsCount(), 3);
        const TGraphicsBase made = form->childAt(c.index);
        EXPECT_NE(made, first);
        EXPECT_NE(made, second);
        EXPECT_EQ(made->objectType(), TLinearStrokesTemplate()->objectType());
        ASSERT_EQ(history()->index(), entries + 1);
        // A new template has no caption: the step names its kind, as the
        // Layers panel does.
        ASSERT_TRUE(made->caption().isEmpty());
        EXPECT_EQ(history()->text(entries), QStringLiteral("add linear"));
        EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{made});
        canvas.view.undo();
        EXPECT_EQ(form->getChildsCount(), 2);
        EXPECT_EQ(saved(), before);
    }
    EXPECT_EQ(added.count(), 2);

    canvas.view.setSelection(QList<TGraphicsBase>{first, second}, true);
    const int entries = history()->index();
    emit hub()->addTemplate();
    EXPECT_EQ(history()->index(), entries);
    EXPECT_EQ(form->getChildsCount(), 2);
}

// Add Form covers the page with a movable form whose rectangle mask is off
// and which holds one linear template; Add Layer puts an empty section in
// the current one. Undo gives back the file.
TEST_F(CreationScene, AddFormCoversThePageAndAddLayerNests)
{
    TLrSection inner;
    root()->addChild(inner);
    const QByteArray before = saved();
    canvas.view.unselectAll(false);
    const int children = root()->getChildsCount();
    emit hub()->addForm();
    ASSERT_EQ(root()->getChildsCount(), children + 1);
    ASSERT_EQ(history()->count(), 1);
    EXPECT_EQ(history()->text(0), QStringLiteral("create layer"));
    const TFreeMesh form(root()->childAt(children));
    ASSERT_TRUE(TObjects::isFreeMesh(form->objectType()));
    EXPECT_EQ(form->boundingRect(), canvas.document->boundingRect());
    EXPECT_FALSE(form->isMaskEnabled());
    EXPECT_TRUE(form->enbl_move);
    ASSERT_EQ(form->getChildsCount(), 1);
    EXPECT_EQ(form->childAt(0)->objectType(), TLinearStrokesTemplate()->objectType());
    ASSERT_EQ(form->maskObjects()->getChildsCount(), 1);
    EXPECT_EQ(form->maskObjects()->childAt(0)->boundingRect(), canvas.document->boundingRect());
    EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{form});
    canvas.view.undo();
    EXPECT_EQ(saved(), before);

    // The current section is the selection's: a layer added there nests.
    const TFreeMesh held(QRectF(0, 0, 20, 20));
    inner->addChild(held);
    // Saved before the selection is made: undo of an addition leaves nothing
    // selected, and the file keeps the selection marks.
    const QByteArray withHeld = saved();
    canvas.view.setSelection(QList<TGraphicsBase>{held}, true);
    emit hub()->addLayer();
    ASSERT_EQ(history()->text(history()->index() - 1), QStringLiteral("create layer"));
    ASSERT_EQ(inner->getChildsCount(), 2);
    EXPECT_TRUE(TObjects::isSection(inner->childAt(1)->objectType()));
    EXPECT_EQ(root()->getChildsCount(), children);
    canvas.view.undo();
    EXPECT_EQ(saved(), withHeld);
}
