/*
 * Exercises the group object, a container that is itself a graphic object, from plain list edits
 * up to saving and loading whole trees. The tests build small trees from box leaves, run an
 * operation, then compare child order, owners and change states with what the fakes logged. A
 * HubRecorder logs the announcements made while it exists, so where it is created or cleared
 * decides which events a test counts. The XML tests write a tree to text, read it back and compare
 * both trees pair by pair, while the old stream tests assemble the binary file byte by byte. Owner
 * links are separate from child lists, and several tests that set them finish with clearAll, which
 * drops both.
 */
#include "ModelTestKinds.h"

#include "model/GraphicsGroupMemento.h"
#include "model/ObjStreamReader.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vxObjectAcceptor.h"
#include "view/PaintParams.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

using namespace modeltest;

namespace {

using Event = HubRecorder::Event;

TEST(GraphicsGroupList, InsertionOrderAndSignals)
{
    TGraphicsGroup g;
    TGraphicsBase a = box(QRectF(), "a"), b = box(QRectF(), "b"), c = box(QRectF(), "c");
    HubRecorder rec;

    // The state is put back to 0 before an edit so that the 2 read afterwards can only come from
    // that edit.
    g->setChangeState(0);
    EXPECT_TRUE(g->add(a));
    EXPECT_EQ(g->changeState(), 2);
    EXPECT_TRUE(a->owner().isNull());
    // Indexes outside the list are clamped, not refused: -5 puts b in front of a, and 5 on a list
    // of two puts c at the end, which gives b, a, c.
    EXPECT_TRUE(g->insert(-5, b));
    EXPECT_TRUE(g->insert(2 + 3, c));
    EXPECT_EQ(g->children(), (QList<TGraphicsBase>{b, a, c}));

    ASSERT_EQ(rec.events.size(), 3);
    EXPECT_EQ(rec.events[0].kind, Event::Added);
    EXPECT_EQ(rec.events[0].object, a);
    EXPECT_EQ(rec.events[0].dest, TGraphicsBase(g));
    EXPECT_EQ(rec.events[1].kind, Event::Inserted);
    // The announcement carries the index as the caller passed it, not the clamped position, so a
    // listener cannot use it directly as a place in the list.
    EXPECT_EQ(rec.events[1].index, -5);
    EXPECT_EQ(rec.events[2].index, 5);

    TGraphicsBase d = box(QRectF(), "d");
    // Within range, the new child takes the given place and the later ones move up: d lands at 1
    // and a moves from 1 to 2.
    g->insert(1, d);
    EXPECT_EQ(g->children(), (QList<TGraphicsBase>{b, d, a, c}));
    EXPECT_EQ(g->getChildIndex(a), 2);
    EXPECT_TRUE(g->contains(a));
    EXPECT_TRUE(g->contains(a->objectId()));
    EXPECT_FALSE(g->contains(box(QRectF())));
    g->reverse();
    EXPECT_EQ(g->children(), (QList<TGraphicsBase>{c, a, d, b}));

    // Removing an object that is no child still announces it.
    rec.events.clear();
    TGraphicsBase stranger = box(QRectF());
    g->setChangeState(0);
    g->remove(stranger);
    // The removed object is told as well as the hub, and this too happens for an object that was
    // not in the list.
    EXPECT_EQ(asBox(stranger)->removals, 1);
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_EQ(rec.events[0].kind, Event::Removed);
    EXPECT_EQ(g->changeState(), 2);
    EXPECT_EQ(g->getChildsCount(), 4);

    // With four children, 7 and -1 are both out of range. Unlike insert, removeAt does not clamp:
    // nothing is removed, and the event count stays at the one left by the stranger.
    g->removeAt(7);
    g->removeAt(-1);
    EXPECT_EQ(rec.events.size(), 1);
    // The list was reversed to c, a, d, b, so place 0 now holds c.
    g->removeAt(0);
    EXPECT_EQ(g->children(), (QList<TGraphicsBase>{a, d, b}));
    EXPECT_EQ(asBox(c)->removals, 1);

    // clear: one signal per child while it is still a child, then one change mark.
    rec.events.clear();
    g->setChangeState(0);
    g->clear();
    ASSERT_EQ(rec.events.size(), 3);
    for (const Event& e : rec.events) {
        EXPECT_EQ(e.kind, Event::Removed);
        EXPECT_TRUE(e.stillChild);
    }
    EXPECT_EQ(g->getChildsCount(), 0);
    EXPECT_EQ(g->changeState(), 2);

    // The list constructor announces each object and sets no owner.
    rec.events.clear();
    TGraphicsGroup listed(QList<TGraphicsBase>{a, b});
    EXPECT_EQ(rec.events.size(), 2);
    EXPECT_TRUE(a->owner().isNull());
}

TEST(GraphicsGroupList, OwnersFollowTheChildOperations)
{
    TGraphicsGroup g;
    TGraphicsBase a = box(QRectF()), b = box(QRectF());
    g->add(a);
    // add touches only the list. addChild and insertChild also set the owner, and removeChild
    // clears it, so code that relies on owners must use the Child variants or call assignOwner
    // afterwards.
    EXPECT_TRUE(a->owner().isNull());
    g->addChild(b);
    EXPECT_EQ(b->owner(), TGraphicsBase(g));
    g->removeChild(b);
    EXPECT_TRUE(b->owner().isNull());
    EXPECT_FALSE(g->contains(b));
    g->insertChild(0, b);
    EXPECT_EQ(g->childAt(0), b);
    EXPECT_EQ(b->owner(), TGraphicsBase(g));
    // assignOwner covers the children already in the list, including a, which came in through add
    // and had no owner until now.
    g->assignOwner(TGraphicsBase(g));
    EXPECT_EQ(a->owner(), TGraphicsBase(g));
    g->clearAll();
    EXPECT_TRUE(a->owner().isNull());
    EXPECT_EQ(g->getChildsCount(), 0);
}

TEST(GraphicsGroupList, AGroupNeverContainsItself)
{
    TGraphicsGroup root, middle, inner;
    root->add(middle);
    middle->add(inner); // no owners set: the check must not rely on them
    HubRecorder rec;
    EXPECT_FALSE(root->add(root));
    // The chain is root, middle, inner, so this would close a loop. It can be detected only by
    // finding inner somewhere below root through the child lists.
    EXPECT_FALSE(inner->add(root));
    EXPECT_FALSE(inner->insert(0, middle));
    // append answers false when one of its objects is refused, yet keeps those it accepted. A
    // false result therefore does not mean that the list is unchanged.
    EXPECT_FALSE(inner->append({box(QRectF()), root}));
    EXPECT_EQ(inner->getChildsCount(), 1); // the box went in, the root did not
    // The refusal must come before the owner is set, or middle would name inner as its owner
    // without being its child.
    inner->addChild(middle);
    EXPECT_TRUE(middle->owner().isNull());
    EXPECT_FALSE(root->add(TGraphicsBase()));
    // Sharing one object in two places is fine.
    TGraphicsBase shared = box(QRectF());
    EXPECT_TRUE(root->add(shared));
    EXPECT_TRUE(inner->add(shared));
    // The three events are the box taken by append and the shared box added in two places. Refused
    // objects announce nothing, and the two adds that built the chain came before the recorder.
    EXPECT_EQ(rec.events.size(), 3);
}

TEST(GraphicsGroupGeometry, BoundsTransformsAndResize)
{
    TGraphicsGroup empty;
    EXPECT_EQ(empty->boundingRect(), QRectF(0, 0, 0, 0));
    // The second argument is a limit as well as a search radius: with nothing nearer, the limit
    // itself comes back, so 5 means no child was closer than 5.
    EXPECT_EQ(empty->distance(QPointF(1, 1), 5), 5);
    ObjectInfo info;
    // distance works in both directions: the caller fills in the tolerance before the call, and a
    // hit overwrites it with the distance found.
    info.distance = 5;
    EXPECT_FALSE(empty->getHitObject(QPointF(0, 0), info));

    TGraphicsGroup g;
    TGraphicsBase a = box(QRectF(0, 0, 10, 10));
    TGraphicsBase b = box(QRectF(0, 0, 4, 2));
    // Qt applies the last call first, so a point is scaled and then rotated: the corner (4, 2)
    // becomes (8, 4) and then (-4, 8).
    b->setTransform(QTransform().rotate(90).scale(2, 2));
    g->add(a);
    g->add(b);
    // Union of the children's rectangles mapped by their transforms: b covers x in [-4, 0], y in [0, 8].
    EXPECT_EQ(g->boundingRect(), QRectF(-4, 0, 14, 10));

    g->setTransform(QTransform::fromTranslate(9, 9));
    // The matrix is passed down to the children and the group ends with the identity. The earlier
    // shift by (9, 9) is dropped, not merged: b receives its own transform followed by (1, 2)
    // only.
    g->applyTransform(QTransform::fromTranslate(1, 2));
    EXPECT_TRUE(g->transform().isIdentity());
    ASSERT_EQ(asBox(b)->applied.size(), 1);
    EXPECT_EQ(asBox(b)->applied[0], b->transform() * QTransform::fromTranslate(1, 2));

    // Baking the group's own transform, passed by reference, hands it to the
    // children; it is not turned into the identity by the reset on the way.
    asBox(b)->applied.clear();
    g->setTransform(QTransform::fromTranslate(3, 4));
    g->applyTransform(g->transform());
    ASSERT_EQ(asBox(b)->applied.size(), 1);
    EXPECT_EQ(asBox(b)->applied[0], b->transform() * QTransform::fromTranslate(3, 4));

    // resize maps the corners of the bounds onto the target.
    asBox(a)->applied.clear();
    // The bounds are still (-4, 0) with size 14 by 10, so the mapping doubles x and halves y about
    // the corner (-4, 0). The far corner (10, 10) goes to -4 + 14 * 2 = 24 and 10 * 0.5 = 5.
    g->resize(QRectF(-4, 0, 28, 5));
    ASSERT_EQ(asBox(a)->applied.size(), 1);
    const QTransform t = asBox(a)->applied[0]; // identity child transform: t is the mapping
    EXPECT_EQ(t.map(QPointF(-4, 0)), QPointF(-4, 0));
    EXPECT_EQ(t.map(QPointF(10, 10)), QPointF(24, 5));
}

TEST(GraphicsGroupHitTest, TopMostTransparentAndSkipped)
{
    TGraphicsGroup g;
    TGraphicsBase lower = box(QRectF(0, 0, 10, 10), "lower");
    TGraphicsBase upper = box(QRectF(0, 0, 10, 10), "upper");
    g->add(lower);
    g->add(upper);
    ObjectInfo info;
    info.distance = 3;
    ASSERT_TRUE(g->getHitObject(QPointF(5, 5), info));
    // Both boxes cover the point at the same distance, and the child added last wins because it
    // lies on top.
    EXPECT_EQ(info.object, upper);
    EXPECT_EQ(info.distance, 0);

    // Hidden, locked and non-editable children are passed over.
    for (auto hide : std::vector<std::function<void(bool)>>{
             [&](bool on) { upper->setVisible(!on); }, [&](bool on) { upper->setLocked(on); },
             [&](bool on) { upper->setEditable(!on); }}) {
        // One flag is switched on for upper and off again at the end of the round, so each case is
        // tested alone. The ObjectInfo is new each time because a hit shrinks its distance to 0.
        hide(true);
        ObjectInfo i;
        i.distance = 3;
        ASSERT_TRUE(g->getHitObject(QPointF(5, 5), i));
        EXPECT_EQ(i.object, lower);
        hide(false);
    }

    // A transparent container below a hit sibling still answers with its inner hit.
    TGraphicsGroup scene;
    TGraphicsGroup container(new TransparentGroupData);
    TGraphicsBase inner = box(QRectF(0, 0, 4, 4), "inner");
    inner->setTransform(QTransform::fromTranslate(10, 10));
    container->add(inner);
    // A second child far away stretches the container's bounds well past inner, so a hit on the
    // container's rectangle alone would not be enough to name inner.
    container->add(box(QRectF(100, 100, 1, 1)));
    TGraphicsBase above = box(QRectF(0, 0, 30, 30), "above");
    scene->add(container);
    // This box also covers (12, 12) and is added last, so by the ordinary topmost rule it would be
    // the answer.
    scene->add(above);
    ObjectInfo t;
    t.distance = 2;
    ASSERT_TRUE(scene->getHitObject(QPointF(12, 12), t));
    EXPECT_EQ(t.object, inner);
    // The hit reports the transform that leads to the object found. The container has none of its
    // own, so only inner's shift remains.
    EXPECT_EQ(t.transform, QTransform::fromTranslate(10, 10));
    EXPECT_EQ(scene->distance(QPointF(12, 12), 2), 0);

    // Mapped through the child's transform before testing.
    TGraphicsGroup moved;
    TGraphicsBase far = box(QRectF(0, 0, 2, 2));
    // The box now covers x from 50 to 52, so (51, 1) hits. The point (1, 1) would hit only if the
    // child's transform were ignored.
    far->setTransform(QTransform::fromTranslate(50, 0));
    moved->add(far);
    ObjectInfo m;
    m.distance = 1;
    EXPECT_TRUE(moved->getHitObject(QPointF(51, 1), m));
    EXPECT_FALSE(moved->getHitObject(QPointF(1, 1), m));
}

// Counts the calls of both predicates below. It is shared by them and never resets itself, so each
// phase has to set it to 0 before its search.
int predicateCalls = 0;
bool rejectAll(const TGraphicsBase&)
{
    ++predicateCalls;
    return false;
}
// Rejects groups and accepts boxes, which forces the search to go on from a group into its
// children.
bool acceptLeaves(const TGraphicsBase& o)
{
    ++predicateCalls;
    return o->objectType() == BoxData::Type;
}

TEST(GraphicsGroupHitTest, PredicateDescentEnds)
{
    TGraphicsGroup root, sub;
    TGraphicsBase leaf = box(QRectF(0, 0, 4, 4), "leaf");
    leaf->setTransform(QTransform::fromTranslate(1, 0));
    sub->add(leaf);
    sub->setTransform(QTransform::fromTranslate(10, 0));
    root->add(sub);

    ObjectInfo info;
    info.distance = 1;
    predicateCalls = 0;
    // Each level takes off its own shift: x = 12 becomes 2 inside sub and 1 inside leaf, which
    // lies within the box's 0 to 4.
    ASSERT_TRUE(root->getHitObjectCmp(QPointF(12, 1), info, &acceptLeaves));
    EXPECT_EQ(info.object, leaf);
    EXPECT_EQ(predicateCalls, 2); // the sub-group, then the leaf inside it

    // A leaf the predicate rejects ends the descent instead of finding itself forever.
    ObjectInfo none;
    none.distance = 1;
    predicateCalls = 0;
    EXPECT_FALSE(root->getHitObjectCmp(QPointF(12, 1), none, &rejectAll));
    EXPECT_EQ(predicateCalls, 2);
    EXPECT_FALSE(root->getHitObjectCmp(QPointF(500, 1), none, &acceptLeaves));
}

TEST(GraphicsGroupWalks, AcceptorsVisitorsAndTags)
{
    TGraphicsGroup root;
    TGraphicsGroup clickOnly(new AcceptingGroupData);
    // The cast is valid because the handle was constructed with exactly this data type two lines
    // earlier or just above; the flag exists only there and not on the plain group.
    static_cast<AcceptingGroupData*>(clickOnly.data())->acceptsClick = true;
    // Leaves are reached only through a container that answers for itself.
    TGraphicsGroup dbl(new AcceptingGroupData);
    static_cast<AcceptingGroupData*>(dbl.data())->acceptsDblClick = true;
    root->add(clickOnly);
    root->add(dbl);

    TGraphicsBase out;
    ASSERT_TRUE(root->findClickAcceptor(nullptr, out));
    EXPECT_EQ(out, TGraphicsBase(clickOnly));
    ASSERT_TRUE(root->findDblClickAcceptor(nullptr, out));
    EXPECT_EQ(out, TGraphicsBase(dbl));
    // Neither container accepts drags or hovering, so both searches have to come back empty even
    // though the same containers answered for clicks.
    EXPECT_FALSE(root->findDragAcceptor(nullptr, out));
    EXPECT_FALSE(root->findHoverAcceptor(nullptr, out));

    // Visitor: depth first in child order, skip-children honoured and cleared.
    TGraphicsGroup tree;
    TGraphicsGroup a;
    a->setCaption("a");
    a->add(box(QRectF(), "a1"));
    tree->add(a);
    tree->add(box(QRectF(), "b"));
    // Logs the caption of each visited object. Setting skipChildren keeps the walk out of that
    // object's children, and returning true ends the whole walk, which iterate then passes on as
    // its own result.
    struct Names : vxObjectAcceptor
    {
        QStringList seen;
        QString skip, stop;
        bool acceptObject(vxGraphics& o) override
        {
            seen << o->caption();
            // The test for an empty skip matters because the root has an empty caption: without
            // it, an unset skip would match the root and cut off the whole tree. The stop test
            // below needs the same guard.
            if (o->caption() == skip && !skip.isEmpty())
                skipChildren = true;
            return o->caption() == stop && !stop.isEmpty();
        }
    } names;
    EXPECT_FALSE(tree->iterate(&names));
    // The empty string at the front is the root: iterate visits the object it is called on before
    // its children.
    EXPECT_EQ(names.seen, QStringList({"", "a", "a1", "b"}));
    names.seen.clear();
    names.skip = "a";
    EXPECT_FALSE(tree->iterate(&names));
    EXPECT_EQ(names.seen, QStringList({"", "a", "b"}));
    EXPECT_FALSE(names.skipChildren);
    names.seen.clear();
    names.skip.clear();
    names.stop = "a1";
    EXPECT_TRUE(tree->iterate(&names));
    EXPECT_EQ(names.seen, QStringList({"", "a", "a1"}));

    // Tags are captions: direct children first, then the subtrees.
    TGraphicsBase found;
    EXPECT_TRUE(tree.getObjectByTag("a1", found));
    EXPECT_EQ(found->caption(), "a1");
    EXPECT_FALSE(tree.getObjectByTag("zz", found));

    EXPECT_FALSE(tree->hasSelected());
    a->childAt(0).setSelected(true);
    EXPECT_TRUE(tree->hasSelected());
    // The selected box a1 has not changed, but it sits inside a, and a hidden group no longer
    // counts for the selection.
    a->setVisible(false);
    EXPECT_FALSE(tree->hasSelected());

    EXPECT_TRUE(tree->findObject(found, [](const TGraphicsBase& o) { return o->caption() == "b"; }));
    // findObject looks at direct children only, unlike getObjectByTag: b is found, while a1 is one
    // level deeper and is missed.
    EXPECT_FALSE(tree->findObject(found, [](const TGraphicsBase& o) { return o->caption() == "a1"; }));

    TGraphicsBase owned = box(QRectF());
    a->addChild(owned);
    a->setOwner(tree);
    // The search climbs from an object through its owners. Starting at a it reaches tree; starting
    // at tree it has no owner to follow, so owned, which lies below, is not found.
    EXPECT_TRUE(a->searchInObjectsOwners(tree));
    EXPECT_FALSE(tree->searchInObjectsOwners(owned));
    a->clearAll();
}

TEST(GraphicsGroupPasses, CheckUpdateReset)
{
    // Starting state of a child -> state after check, whether check reports it, state after update.
    struct Case { quint8 start; quint8 afterCheck; bool reported; quint8 afterUpdate; };
    // A changed child goes from 2 to 4 on check, to 5 on update and to 0 on reset. State 4 is
    // reported again if checked twice, while 5 counts as done, and 1 is left alone by all three
    // passes.
    const Case cases[] = {
        {0, 3, false, 3}, // clean, and its own check says no
        {2, 4, true, 5},
        {3, 3, false, 3},
        {4, 4, true, 5},
        {5, 5, false, 5},
        {1, 1, false, 1},
    };
    for (const Case& c : cases) {
        TGraphicsGroup g;
        TGraphicsBase child = box(QRectF());
        g->add(child);
        child->setChangeState(c.start);
        EXPECT_EQ(g->checkChanges_s(), c.reported) << int(c.start);
        EXPECT_EQ(child->changeState(), c.afterCheck) << int(c.start);
        g->update_s();
        EXPECT_EQ(child->changeState(), c.afterUpdate) << int(c.start);
        g->reset_s();
        EXPECT_EQ(child->changeState(), c.start == 1 ? 1 : 0) << int(c.start);
    }
    // A clean container whose own child changed answers true through the nested pass.
    TGraphicsGroup outer, inner;
    TGraphicsBase leaf = box(QRectF());
    outer->add(inner);
    inner->add(leaf);
    // Adding leaf marked inner as changed. Setting it back to 0 makes sure that the true answer
    // comes from leaf and not from inner's own mark.
    inner->setChangeState(0);
    leaf->setChangeState(2);
    EXPECT_TRUE(outer->checkChanges_s());
    EXPECT_EQ(inner->changeState(), 4);
    outer->update_s();
    EXPECT_EQ(inner->changeState(), 5);
    EXPECT_EQ(leaf->changeState(), 5);
    outer->reset_s();
    EXPECT_EQ(leaf->changeState(), 0);
}

TEST(GraphicsGroupMementos, RestoreNestedLists)
{
    TGraphicsGroup root, sub;
    TGraphicsBase a = box(QRectF(), "a"), b = box(QRectF(), "b"), c = box(QRectF(), "c");
    root->add(a);
    root->add(sub);
    sub->add(b);
    const QSharedDataPointer<GraphicsGroupMemento> memento = root->createMemento();
    // Only the containers among the children get a memento of their own, stored under their object
    // id. The leaf a is remembered as a list entry alone, so one entry is expected for two
    // children.
    EXPECT_EQ(memento->mementos.size(), 1);
    EXPECT_TRUE(memento->mementos.contains(sub->objectId()));

    root->remove(a);
    root->add(c);
    sub->clear();
    // The leaf a now sits in the wrong list, so restoring has to rebuild both levels: a must
    // return to root and leave sub, and c must disappear.
    sub->add(a);
    HubRecorder rec;
    root->setChangeState(0);
    root->setMemento(memento);
    EXPECT_EQ(root->children(), (QList<TGraphicsBase>{a, TGraphicsBase(sub)}));
    EXPECT_EQ(sub->children(), (QList<TGraphicsBase>{b}));
    // Restoring swaps the lists silently: it sends no announcements and leaves the change state at
    // 0, unlike the ordinary list edits.
    EXPECT_TRUE(rec.events.isEmpty());
    EXPECT_EQ(root->changeState(), 0);
}

TEST(GraphicsGroupPainting, SelectedOwnerFlagAndTransforms)
{
    // Logs the owner flag and the painter's transform at the moment of painting, since both are
    // put back before paintGl returns and could not be checked afterwards.
    struct Probe : BoxData
    {
        QVector<bool> selectedOwner;
        QVector<QTransform> painterTransform;
        void paintGl(PaintParams* p) override
        {
            selectedOwner << p->selectedOwner;
            painterTransform << p->painter->transform();
        }
    };
    TGraphicsGroup g;
    // The raw pointer is kept only to read the logs. The handle created from it on the next line
    // keeps the object alive, so probe must not be used after child is gone.
    auto* probe = new Probe;
    TGraphicsBase child(probe);
    child->setTransform(QTransform::fromTranslate(3, 4));
    TGraphicsBase hidden(new Probe);
    hidden->setVisible(false);
    g->add(child);
    g->add(hidden);
    g.setSelected(true);

    // The image is declared before the painter so that it is destroyed after it; QPainter needs
    // its device to exist until painting has ended.
    QImage image(8, 8, QImage::Format_ARGB32);
    QPainter painter(&image);
    PaintParams params;
    params.painter = &painter;
    g->paintGl(&params);
    // The flag is raised for the children of a selected group and lowered again afterwards;
    // otherwise objects painted later with the same parameters would seem to belong to a selected
    // owner.
    EXPECT_FALSE(params.selectedOwner);
    EXPECT_EQ(painter.transform(), QTransform());
    ASSERT_EQ(probe->selectedOwner.size(), 1);
    EXPECT_TRUE(probe->selectedOwner[0]);
    EXPECT_EQ(probe->painterTransform[0], QTransform::fromTranslate(3, 4));
    EXPECT_TRUE(static_cast<Probe*>(hidden.data())->selectedOwner.isEmpty());
}

TEST(GraphicsGroupPainting, RenderToNeedsTheWholeChainVisible)
{
    struct Probe : BoxData
    {
        QVector<QTransform> rendered;
        void renderTo(QPainter* p, RenderParameters*) override { rendered << p->transform(); }
    };
    TGraphicsGroup root, sub;
    auto* direct = new Probe;
    auto* nested = new Probe;
    TGraphicsBase a(direct), b(nested);
    a->setTransform(QTransform::fromTranslate(2, 0));
    sub->setTransform(QTransform::fromTranslate(0, 5));
    // addChild is used here instead of add because visibility is checked upwards through the
    // owners, and add would leave that chain empty.
    root->addChild(a);
    root->addChild(sub);
    sub->addChild(b);

    QImage image(8, 8, QImage::Format_ARGB32);
    QPainter painter(&image);
    root->renderTo(&painter, nullptr);
    ASSERT_EQ(direct->rendered.size(), 1);
    EXPECT_EQ(direct->rendered[0], QTransform::fromTranslate(2, 0));
    ASSERT_EQ(nested->rendered.size(), 1);
    // Only sub's own shift is seen. If the shift for the sibling a were not taken back first, the
    // result would be (2, 5).
    EXPECT_EQ(nested->rendered[0], QTransform::fromTranslate(0, 5));
    EXPECT_EQ(painter.transform(), QTransform());

    // A hidden owner anywhere up the chain keeps its objects out of the output.
    root->setVisible(false);
    root->renderTo(&painter, nullptr);
    // sub itself is visible and is called directly, so it can learn only from its owner that root
    // is hidden.
    sub->renderTo(&painter, nullptr);
    EXPECT_EQ(direct->rendered.size(), 1);
    EXPECT_EQ(nested->rendered.size(), 1);
    root->setVisible(true);
    sub->renderTo(&painter, nullptr);
    EXPECT_EQ(nested->rendered.size(), 2);
    root->clearAll();
}

// ---------------------------------------------------------------- XML

QString writeTree(const TGraphicsBase& root)
{
    QDomDocument doc;
    // Each write gets its own StorageData, so objects written in an earlier call are not taken as
    // already stored. The round trip below relies on this when it writes one tree twice and
    // expects identical text.
    StorageData storage;
    doc.appendChild(root->createDomElement(QStringLiteral("Root"), doc, &storage));
    return doc.toString(1);
}

TGraphicsBase readTree(const QString& text)
{
    QDomDocument doc;
    // Text that is not well-formed XML gives a null handle, so callers check for null before they
    // use the result.
    if (!doc.setContent(text))
        return TGraphicsBase();
    QDomElement root = doc.documentElement();
    StorageData storage;
    return vEnvironment::readObject(root, &storage);
}

// Ids differ from run to run of a tree; number them by first appearance.
QString canonicalIds(QString text)
{
    QMap<QString, QString> ids;
    // Both attributes go through one numbering, so a reference keeps pointing at its object. Ids
    // appearing as object_id 40, object_id 17, href_id 40 become 1, 2, 1.
    QRegularExpression re(QStringLiteral("(object_id|href_id)=\"(\\d+)\""));
    QString out;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!ids.contains(m.captured(2)))
            ids.insert(m.captured(2), QString::number(ids.size() + 1));
        // Copies the text since the previous match unchanged, then the attribute with its new
        // number. After the loop the rest of the text is appended, so text without ids comes back
        // as it was.
        out += text.mid(last, m.capturedStart() - last) + m.captured(1) + "=\"" + ids.value(m.captured(2)) + "\"";
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

// Same kinds, values and shape; shared objects shared in the same places.
void expectEqualTrees(const TGraphicsBase& a, const TGraphicsBase& b, QMap<GraphicsData*, GraphicsData*>& pairs)
{
    // An ASSERT leaves only the current call of this function. The caller's loop carries on with
    // the next child, so one broken branch does not hide differences in the others.
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // An object met a second time must be paired with the same partner as before. Returning here
    // also keeps a shared subtree from being compared again at each place where it appears.
    if (pairs.contains(a.data())) {
        EXPECT_EQ(pairs.value(a.data()), b.data()) << "sharing lost at " << a->caption().toStdString();
        return;
    }
    pairs.insert(a.data(), b.data());
    EXPECT_EQ(a->objectType(), b->objectType());
    EXPECT_EQ(a->caption(), b->caption());
    EXPECT_EQ(a->isVisible(), b->isVisible());
    EXPECT_EQ(a->lockedFlag(), b->lockedFlag());
    EXPECT_EQ(a->isExpanded(), b->isExpanded());
    EXPECT_EQ(a->isEditable(), b->isEditable());
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(a->transform(), b->transform());
    // The keys are compared as sets, so their order does not matter.
    const QList<unsigned int> ka = a->propertyVariants().keys(), kb = b->propertyVariants().keys();
    EXPECT_EQ(QSet<unsigned int>(ka.begin(), ka.end()), QSet<unsigned int>(kb.begin(), kb.end()));
    // Values are compared as text, so a property that changes its variant type passes as long as
    // it prints the same, such as 2.5 read back as a string.
    for (unsigned int id : a->propertyVariants().keys())
        EXPECT_EQ(a->propertyVariants().value(id).toString(), b->propertyVariants().value(id).toString());
    // This has to stop the function on a mismatch, since the loop below uses a's count to index
    // into b.
    ASSERT_EQ(a->getChildsCount(), b->getChildsCount());
    for (int i = 0; i < a->getChildsCount(); ++i)
        expectEqualTrees(a->childAt(i), b->childAt(i), pairs);
}

TEST(GraphicsGroupXml, NestedRoundTrip)
{
    TGraphicsGroup root;
    root->setCaption(QStringLiteral("Wurzel ✓ 根"));
    TGraphicsGroup shared;
    shared->setCaption("shared");
    // The value contains the mark that ends a CDATA section, twice and overlapping, along with
    // non-ASCII letters. Written without care, it would cut the value short or break the document.
    shared->setPropertyVariant(1, QStringLiteral("payload ]]> with ]]]]> inside — ÄÖÜ"));
    shared->setPropertyVariant(2, 2.5);
    TGraphicsGroup a, b, deep;
    a->setCaption("a");
    a->setVisible(false);
    a->setLocked(true);
    a->setExpanded(true);
    a->setEditable(false);
    a.setSelected(true);
    // The matrix entries have no short decimal form, and QTransform compares exactly, so the
    // numbers must be written with enough digits to give back the same doubles. The thirds and
    // sevenths used for b do the same for the offsets.
    a->setTransform(QTransform().rotate(1).scale(0.333, 0.333));
    b->setCaption("b");
    b->setTransform(QTransform::fromTranslate(1.0 / 3, -2.0 / 7));
    deep->setCaption("deep");
    root->addChild(a);
    root->addChild(b);
    a->addChild(shared);
    b->addChild(deep);
    deep->addChild(shared);
    // This is the third place for shared, after a and deep. It is written in full at its first
    // place and as a reference at the other two, hence two href_id below.
    root->addChild(shared);
    root->addChild(TGraphicsGroup()); // an empty group still writes its "Objects"

    const QString text = writeTree(root);
    EXPECT_EQ(text.count("href_id"), 2);
    // One is the empty group and the other is shared, which has no children and is written in full
    // only once.
    EXPECT_EQ(text.count("<Objects/>"), 2);

    const TGraphicsBase back = readTree(text);
    ASSERT_FALSE(back.isNull());
    QMap<GraphicsData*, GraphicsData*> pairs;
    expectEqualTrees(root, back, pairs);
    // Shared objects come back as one object.
    EXPECT_EQ(back->childAt(0)->childAt(0), back->childAt(2));
    EXPECT_EQ(back->childAt(1)->childAt(0)->childAt(0), back->childAt(2));
    // Owners correspond too.
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it) {
        auto* original = static_cast<GraphicsBaseData*>(it.key());
        auto* copy = static_cast<GraphicsBaseData*>(it.value());
        // The root has no owner. Looking up null in the map also gives null, so the root's copy is
        // required to have no owner either.
        EXPECT_EQ(pairs.value(original->owner().data()), copy->owner().data());
    }

    // Writing again gives the same text: the same tree exactly, the copy up to its new ids.
    EXPECT_EQ(writeTree(root), text);
    // The copy has ids of its own, so its text can match the original only after renumbering, and
    // after the selected mark has been taken out of the original.
    const QString again = writeTree(back);
    // Selection is never read back.
    EXPECT_EQ(canonicalIds(again), canonicalIds(QString(text).remove(QStringLiteral(" selected=\"1\""))));
    EXPECT_EQ(writeTree(back), again);

    TGraphicsGroup(root)->clearAll();
    TGraphicsGroup(back)->clearAll();
}

TEST(GraphicsGroupXml, ReadingReplacesChildren)
{
    TGraphicsGroup g;
    g->add(box(QRectF()));
    g->add(box(QRectF()));
    HubRecorder rec;
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QByteArray("<G type=\"16777472\"/>")));
    StorageData storage;
    // An element without any Objects part still empties the group: the two boxes go, with one
    // event each, and the group is marked as changed.
    EXPECT_TRUE(g->readData(doc.documentElement(), &storage));
    EXPECT_EQ(g->getChildsCount(), 0);
    EXPECT_EQ(rec.events.size(), 2);
    EXPECT_EQ(g->changeState(), 2);

    // Unreadable child elements are skipped; any tag is taken.
    ASSERT_TRUE(doc.setContent(QByteArray("<G type=\"16777472\"><Objects>"
                                          "<Anything type=\"16777472\" caption=\"ok\"/>"
                                          "<X type=\"-1\"/><X/><X type=\"305419896\"/>"
                                          "<X type=\"16777472\" href_id=\"99\"/><X type=\"16777472\" object_id=\"x\"/>"
                                          "</Objects></G>")));
    // The skipped entries have a type of -1, no type, a type that gives no object, a reference to
    // an id not read before, and an id that is no number. None of them makes the read as a whole
    // fail.
    EXPECT_TRUE(g->readData(doc.documentElement(), &storage));
    ASSERT_EQ(g->getChildsCount(), 1);
    EXPECT_EQ(g->childAt(0)->caption(), "ok");
}

// A node object (16779264) inside any container is no graphic object: it is
// left out, the rest is read, and the container can be written and cleared.
TEST(GraphicsGroupXml, ChildrenThatAreNoGraphicObjectsAreSkipped)
{
    struct Case { const char* name; unsigned int type; };
    const Case cases[] = {
        {"group", 0x1000100u}, {"mask group", 0x1000103u}, {"project", 0x1000110u},
        {"layer", 0x1000180u}, {"working layer", 0x1000181u}, {"section", 0x1000182u},
        {"tool layer", 0x1000184u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The node is offered by each route into a list: directly, inside a nested group, with an
        // id, and as a reference to that id. Only the group named kept may remain.
        const QString text = QStringLiteral(
            "<G type=\"%1\"><Objects><N type=\"16779264\"/>"
            "<G type=\"16777472\" caption=\"kept\"><Objects><N type=\"16779264\"/></Objects></G>"
            "<N type=\"16779264\" object_id=\"3\"/><N type=\"16779264\" href_id=\"3\"/>"
            "</Objects></G>").arg(c.type);
        const TGraphicsBase back = readTree(text);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back->objectType(), c.type);
        ASSERT_EQ(back->getChildsCount(), 1);
        EXPECT_EQ(back->childAt(0)->caption(), QStringLiteral("kept"));
        EXPECT_EQ(back->childAt(0)->getChildsCount(), 0);
        EXPECT_EQ(back->childAt(0)->owner(), back);
        const QString again = writeTree(back);
        // Looking for the type number in the written text also catches a node that was kept
        // somewhere other than in the child lists checked above.
        EXPECT_FALSE(again.contains(QStringLiteral("16779264")));
        TGraphicsGroup(back)->clearAll();
    }

    // A section's picture slots take pictures only.
    const TGraphicsBase section = readTree(QStringLiteral(
        "<S type=\"16777602\"><Objects/><SourcePict type=\"16779264\"/>"
        "<BasreliefPict type=\"16779264\"/></S>"));
    ASSERT_FALSE(section.isNull());
    EXPECT_EQ(section->getChildsCount(), 0);
    EXPECT_FALSE(writeTree(section).contains(QStringLiteral("16779264")));
}

TEST(GraphicsGroupXml, HostileReferencesAreRefused)
{
    // The second element with id 5 would, read into the first object again,
    // put that group inside itself: it stands for the group as first read.
    const QString cyclic = QStringLiteral(
        "<Root type=\"16777472\"><Objects>"
        "<G type=\"16777472\" object_id=\"5\" caption=\"five\"/>"
        "<G type=\"16777472\" object_id=\"5\"><Objects><G type=\"16777472\" href_id=\"5\"/></Objects></G>"
        "</Objects></Root>");
    const TGraphicsBase root = readTree(cyclic);
    ASSERT_FALSE(root.isNull());
    ASSERT_EQ(root->getChildsCount(), 2);
    // The second element stands for the object already read, so the list holds the same group
    // twice. Its own Objects part is ignored, which is why the group stays empty and keeps the
    // caption five.
    EXPECT_EQ(root->childAt(1), root->childAt(0));
    EXPECT_EQ(root->childAt(0)->getChildsCount(), 0);
    EXPECT_EQ(root->childAt(0)->caption(), QStringLiteral("five"));

    // A repeated id of another kind is not taken for the earlier object.
    const QString retyped = QStringLiteral(
        "<Root type=\"16777472\"><Objects>"
        "<G type=\"16777472\" object_id=\"7\"/>"
        "<P type=\"16777728\" object_id=\"7\"/>"
        "<P type=\"16777728\" href_id=\"7\"/>"
        "</Objects></Root>");
    const TGraphicsBase r2 = readTree(retyped);
    ASSERT_FALSE(r2.isNull());
    // Only the group remains. The element of another type under id 7 is dropped, and so is the
    // reference, because the object stored under that id is not of the type it asks for.
    ASSERT_EQ(r2->getChildsCount(), 1);
    EXPECT_EQ(r2->childAt(0)->objectType(), 0x1000100u);
    TGraphicsGroup(root)->clearAll();
}

// Builds groups nested depth levels deep, each the only child of the one around it. The innermost
// has an empty list, and the outermost counts as level 1.
QString nested(int depth)
{
    QString text;
    // A level takes 42 characters, opening and closing tags together, so 64 each is enough to
    // build even the deepest text without growing the buffer.
    text.reserve(depth * 64);
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<G type=\"16777472\"><Objects>");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</Objects></G>");
    return text;
}

// Follows the first child down and counts the starting object as 1. It is a loop and not a
// recursion, so thousands of levels cost no stack.
int treeDepth(TGraphicsBase g)
{
    int depth = 0;
    while (!g.isNull()) {
        ++depth;
        g = g->getChildsCount() > 0 ? g->childAt(0) : TGraphicsBase();
    }
    return depth;
}

TEST(GraphicsGroupXml, DepthIsBounded)
{
    QTemporaryDir dir;
    struct Case { int depth; bool ok; };
    // The limit lies somewhere between 3990 and 4500 levels; the exact value is not fixed here.
    // The case of 100000 has to come back as false instead of running out of stack.
    for (const Case c : {Case{3990, true}, Case{4500, false}, Case{100000, false}}) {
        const QString path = dir.filePath(QString("deep%1.xml").arg(c.depth));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nested(c.depth).toUtf8());
        // The file must be closed before it is read by name, as buffered text might otherwise not
        // have reached the disk.
        f.close();
        TGraphicsGroup g;
        EXPECT_EQ(g->readDataFromFile(path), c.ok) << c.depth;
        if (c.ok) {
            EXPECT_EQ(treeDepth(g), c.depth);
        }
        g->clearAll();
    }
}

// ---------------------------------------------------------- old stream

QByteArray i32(qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    // The length is given explicitly because the bytes often include zeros: 1 is stored as 01 00
    // 00 00, which would otherwise end after the first byte.
    return QByteArray(b, 4);
}

QByteArray oldStream(const QByteArray& body, const QVector<QPair<QByteArray, qint32>>& classes)
{
    QByteArray file("ACSTREAM");
    // The middle number is the offset of the class table behind the body: 8 bytes of mark, 12 for
    // these three numbers and 4 * 21 = 84 for the text fields make 104, plus the body. It must
    // change if the header layout does.
    file += i32(0) + i32(104 + body.size()) + i32(0);
    for (const QByteArray& text : {QByteArray("a"), QByteArray("VR104000"), QByteArray("c"), QByteArray("d")}) {
        // Each field is a length byte followed by 20 bytes of text padded with zeros, so a text
        // may have at most 20 characters. VR104000 is stored as 8, its eight characters and twelve
        // zeros.
        QByteArray field(21, '\0');
        field[0] = char(text.size());
        memcpy(field.data() + 1, text.constData(), size_t(text.size()));
        file += field;
    }
    file += body + i32(classes.size());
    // An entry is a length byte, the name and the class number. TGraphGroup with number 1 takes 1
    // + 11 + 4 = 16 bytes.
    for (const auto& c : classes)
        file += char(c.first.size()) + c.first + i32(c.second);
    return file;
}

// Sends the bytes through a real file and returns the group even when reading fails, so that
// callers can check what was kept; success is reported through ok alone.
TGraphicsGroup readOld(const QByteArray& bytes, bool& ok)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("old.bin"));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    // Opening the file again puts the position back at the start, where the header is expected.
    f.open(QIODevice::ReadOnly);
    ObjStreamReader reader(&f);
    TGraphicsGroup g;
    // The header has to be checked first, and the group is not read at all if that fails. ok is
    // then false and the group is empty.
    ok = reader.validateHeader() && g->readFromStream(&reader);
    return g;
}

TEST(GraphicsGroupStream, RecordsFailuresAndNestedRecords)
{
    // Object records name their class by the number given here. Number 2 belongs to a name for
    // which no object can be made, which gives the tests a record that is certain to fail.
    const QVector<QPair<QByteArray, qint32>> classes = {{"TGraphGroup", 1}, {"TNoSuchClass", 2}};
    const QByteArray emptyGroup = i32(1) + i32(-1) + i32(0);
    bool ok = false;

    TGraphicsGroup two = readOld(oldStream(i32(2) + emptyGroup + emptyGroup, classes), ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(two->getChildsCount(), 2);
    EXPECT_EQ(two->childAt(1)->owner(), TGraphicsBase(two));

    // The second object fails: false, with the first one kept.
    TGraphicsGroup broken = readOld(oldStream(i32(2) + emptyGroup + i32(2) + i32(-1), classes), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(broken->getChildsCount(), 1);

    // A hostile count fails before anything is reserved for it.
    readOld(oldStream(i32(0x7fffffff) + emptyGroup, classes), ok);
    EXPECT_FALSE(ok);
    readOld(oldStream(i32(-3), classes), ok);
    EXPECT_FALSE(ok);

    // 28673 opens a nested record whose children join this group; more
    // objects may follow, and the first that cannot be read ends it.
    TGraphicsGroup merged = readOld(oldStream(i32(28673) + i32(2) + emptyGroup + emptyGroup + emptyGroup, classes), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(merged->getChildsCount(), 3);
    // Nested records inside nested records are bounded.
    QByteArray chain;
    // Each number opens another record inside the one before. Reading has to give up at some depth
    // and return false, since following 100000 levels could exhaust the stack.
    for (int i = 0; i < 100000; ++i)
        chain += i32(28673);
    readOld(oldStream(chain, classes), ok);
    EXPECT_FALSE(ok);
}

} // namespace
