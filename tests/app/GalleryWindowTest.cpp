// Gallery docks beside the document: an item double-clicked gives the
// selected strokes groups its templates in one undo step or becomes the
// default strokes, an item dragged onto the canvas lands under the drop
// point, and "Add to Gallery" into a folder not shown saves the gallery.

#include "MainWindowTestSupport.h"

#include "support/CanonicalXml.h"

#include "library/vGalleriesManager.h"
#include "library/vGallery.h"
#include "library/vGalleryWidget.h"
#include "model/StorageData.h"
#include "model/TLayer.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "view/InProgramDrag.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QDockWidget>
#include <QDrag>
#include <QDomDocument>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QUndoStack>

#include <functional>

namespace {

using testsupport::canonicalXml;
using testsupport::renumberedIds;
using windowtest::MainWindowTest;
using windowtest::waitFor;

// Appends the strokes groups below an object in depth-first child order and adds to what the list
// already holds. The walk ends at a group, so a group nested inside another is not listed on its
// own, and a null object adds nothing.
void strokesGroups(const TGraphicsBase& object, QList<TStrokesGroup>& out)
{
    if (object.isNull())
        return;
    // Every bit of the mask must be set, while bits outside it are ignored. A free mesh,
    // 0x1004101, therefore passes too: masked with 0x1004100 it gives 0x1004100.
    if ((object->objectType() & 0x1004100u) == 0x1004100u) {
        out.append(TStrokesGroup(object));
        return;
    }
    for (int i = 0; i < object->getChildsCount(); ++i)
        strokesGroups(object->childAt(i), out);
}

// Writes one object to XML through a fresh StorageData, so nothing carries over from one call to
// the next. Ids are renumbered and the text made canonical before the bytes are returned, which
// lets a test compare the state before a step with the state after its undo by plain equality.
QByteArray xmlOf(const TGraphicsBase& object)
{
    QDomDocument doc;
    StorageData storage;
    doc.appendChild(object->createDomElement(QStringLiteral("Object"), doc, &storage));
    return canonicalXml(renumberedIds(doc.toByteArray()));
}

// Reads the angles of the linear templates directly below a group, in child order. Children of
// another kind are skipped by the cast, so the list may be shorter than the child count. The group
// must not be null.
QList<double> angles(const TGraphicsBase& group)
{
    QList<double> out;
    for (int i = 0; i < group->getChildsCount(); ++i)
        if (auto* lines = dynamic_cast<LinearStrokesTemplateData*>(group->childAt(i).data()))
            out << lines->angle;
    return out;
}

// Each test calls openWithGallery() first: until then the handles are null and the pointers unset.
// Afterwards the document with its groups and the gallery's dock are both on screen, and a test
// works the list and checks the view's tree and undo stack.
class GalleryWindow : public MainWindowTest
{
protected:
    // The order matters: the document tree is completed before its groups are collected, and the
    // gallery is filled before its dock is made. The method returns void because ASSERT macros can
    // only be used in such functions.
    void openWithGallery()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        // The example holds one strokes group; a copy of its first section
        // gives the cases two to select.
        TGraphicsGroup root(view->document().model());
        ASSERT_FALSE(root.isNull());
        ASSERT_GT(root->getChildsCount(), 0);
        root->addChild(TGraphicsBase(root->childAt(0).clone()));
        view->updateModel();
        // Collected after the clone was added and the model updated, so that the groups under the
        // copy are in the list as well.
        strokesGroups(view->model(), groups);
        ASSERT_GE(groups.size(), 2);

        file = path(QStringLiteral("G.glrx"));
        gallery = vGalleriesManager::newGallery(QStringLiteral("G"), file);
        ASSERT_FALSE(gallery.isNull());
        // The folder goes into the gallery but is not opened. The list keeps showing the top
        // level, which gives the last case a folder that is not shown.
        folder = vGallery(QStringLiteral("F"), gallery);
        gallery.addGallery(folder);
        // The member began as a null handle. This assignment gives it a real group, without which
        // the caption could not be set on the next line.
        item = TStrokesGroup();
        item->setCaption(QStringLiteral("item"));
        // The two angles are the item's mark: wherever its templates arrive, angles() must give
        // exactly 12 and 77 in this order.
        for (double angle : {12.0, 77.0}) {
            TLinearStrokesTemplate lines;
            lines->angle = angle;
            lines->interval = 2.5;
            item->add(lines);
        }
        gallery.addItem(item);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        // An entry that is no strokes group, for the case in which a double click must change
        // nothing.
        other = TPict(picture, 72, 72);
        other->setCaption(QStringLiteral("picture"));
        gallery.addItem(other);
        vGalleriesManager::checkGalleryWindow(gallery, false, true, window.get());
        // The dock is looked up by the gallery's id, so this has to follow the call above that
        // brings the gallery's window up.
        QDockWidget* dock = vGalleriesManager::galleryWindow(gallery.galleryId());
        ASSERT_NE(dock, nullptr);
        content = qobject_cast<vGalleryWidget*>(dock->widget());
        ASSERT_NE(content, nullptr);
        list = content->itemsList();
        // Clicks are aimed by an entry's rectangle in the list, so the tests may go on only when
        // the list is visible and the entry is in it.
        ASSERT_TRUE(waitFor([this] { return list->isVisible() && entryFor(QStringLiteral("item")); }));
    }

    // Gives the first entry whose text matches exactly, or null. The null result also serves as
    // "not yet" in the wait of openWithGallery().
    QListWidgetItem* entryFor(const QString& text) const
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text)
                return list->item(i);
        return nullptr;
    }

    // Scrolls the entry into view before asking for its rectangle, since visualItemRect() gives
    // viewport coordinates and a point outside the viewport would miss the entry. The events go to
    // the viewport, where an item view takes its mouse input.
    void doubleClick(const QString& text)
    {
        QListWidgetItem* entry = entryFor(text);
        ASSERT_NE(entry, nullptr);
        list->scrollToItem(entry);
        const QPoint at = list->visualItemRect(entry).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    vGLWidget* view = nullptr;
    QList<TStrokesGroup> groups;
    QString file;
    // Built from vxGraphics() to start as a null handle; openWithGallery() puts the real object
    // in.
    vGallery gallery{vxGraphics()};
    vGallery folder{vxGraphics()};
    TStrokesGroup item{vxGraphics()};
    TPict other;
    vGalleryWidget* content = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(GalleryWindow, AnItemGivesTheSelectedGroupsCopiesOfItsTemplatesInOneStep)
{
    openWithGallery();
    const TStrokesGroup a = groups.at(0);
    const TStrokesGroup b = groups.at(1);
    // Selecting a mesh without a centre writes one (outside the history), so
    // the state undo must return to is the one after the selection.
    view->setSelection({a, b}, true);
    QCoreApplication::processEvents();
    const QByteArray beforeA = xmlOf(a);
    const QByteArray beforeB = xmlOf(b);
    ASSERT_FALSE(beforeA.isEmpty());
    // The count before the action is also the index of the next command: with 3 steps on the
    // stack, the new one is number 3 counted from zero, which is why its text is read at this
    // index below.
    const int steps = view->undoStack()->count();

    doubleClick(QStringLiteral("item"));
    ASSERT_TRUE(waitFor([&] { return view->undoStack()->count() == steps + 1; }));
    EXPECT_EQ(view->undoStack()->text(steps), QStringLiteral("change templates"));
    for (const TStrokesGroup& group : {a, b}) {
        // Equality with exactly two angles shows that the templates were replaced: a linear
        // template left over from before would make the list longer.
        EXPECT_EQ(angles(group), (QList<double>{12.0, 77.0}));
        for (int i = 0; i < group->getChildsCount(); ++i) {
            // Different data pointers mean separate objects, so a later edit in the document
            // cannot reach the gallery's item.
            EXPECT_NE(group->childAt(i).data(), item->childAt(0).data());
            EXPECT_NE(group->childAt(i).data(), item->childAt(1).data());
        }
    }
    EXPECT_NE(a->childAt(0).data(), b->childAt(0).data()) << "each group its own copies";
    EXPECT_EQ(item->getChildsCount(), 2) << "the gallery keeps its item";

    // One undo has to bring back both groups, as the change to both was a single step.
    view->undoStack()->undo();
    EXPECT_EQ(xmlOf(a), beforeA);
    EXPECT_EQ(xmlOf(b), beforeB);
}

TEST_F(GalleryWindow, ASelectedLayerPassesTheItemToEachGroupInIt)
{
    openWithGallery();
    TLayer layer;
    ASSERT_TRUE(view->getActiveLayer(layer));
    QList<TStrokesGroup> inLayer;
    strokesGroups(layer, inLayer);
    // With an empty list the loop at the end would check nothing and the test would pass without
    // proof.
    ASSERT_FALSE(inLayer.isEmpty());
    view->setSelection({layer}, true);
    QCoreApplication::processEvents();
    const int steps = view->undoStack()->count();
    doubleClick(QStringLiteral("item"));
    ASSERT_TRUE(waitFor([&] { return view->undoStack()->count() == steps + 1; }));
    for (const TStrokesGroup& group : inLayer)
        EXPECT_EQ(angles(group), (QList<double>{12.0, 77.0}));
}

TEST_F(GalleryWindow, WithNothingSelectedTheItemBecomesTheDefaultStrokesAsACopy)
{
    openWithGallery();
    view->setSelection({}, true);
    QCoreApplication::processEvents();
    const int steps = view->undoStack()->count();
    doubleClick(QStringLiteral("item"));
    // The null check comes first because angles() dereferences the handle it is given.
    ASSERT_TRUE(waitFor([&] { return vEnvironment::instance()->defaultStrokes().data() != nullptr
                                      && angles(TGraphicsBase(vEnvironment::instance()->defaultStrokes())) == QList<double>{12.0, 77.0}; }));
    const TGraphicsBase strokes(vEnvironment::instance()->defaultStrokes());
    EXPECT_NE(strokes.data(), item.data());
    // The default strokes are no part of the document, so setting them must leave the undo history
    // as it was.
    EXPECT_EQ(view->undoStack()->count(), steps);

    // Editing the default strokes leaves the gallery's item (and its file) alone.
    dynamic_cast<LinearStrokesTemplateData*>(strokes->childAt(0).data())->angle = 5.0;
    strokes->setCaption(QStringLiteral("edited"));
    EXPECT_EQ(angles(item), (QList<double>{12.0, 77.0}));
    EXPECT_EQ(item->caption(), QStringLiteral("item"));
}

TEST_F(GalleryWindow, AnItemThatIsNoStrokesGroupDoesNothing)
{
    openWithGallery();
    const TGraphicsPersistent before = vEnvironment::instance()->defaultStrokes();
    view->setSelection({groups.at(0)}, true);
    QCoreApplication::processEvents();
    const QByteArray xml = xmlOf(groups.at(0));
    const int steps = view->undoStack()->count();
    doubleClick(QStringLiteral("picture"));
    // Nothing is expected to happen, so there is no condition to wait for; a fixed pause gives an
    // unwanted change the time to show.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->undoStack()->count(), steps);
    EXPECT_EQ(xmlOf(groups.at(0)), xml);
    // With nothing selected a strokes group would become the default strokes. This second half
    // takes that path with the picture and compares the data pointer with the one held before.
    view->setSelection({}, true);
    doubleClick(QStringLiteral("picture"));
    QCoreApplication::processEvents();
    EXPECT_EQ(vEnvironment::instance()->defaultStrokes().data(), before.data());
}

// The drag begins in the gallery list as a person begins it (press on the
// item, move past the drag distance); the window system's drag loop, which
// follows the shared pointer, is replaced by the enter and drop events sent
// to the canvas here, with the data the gallery's drag carries.
TEST_F(GalleryWindow, AnItemDroppedOnTheCanvasLandsUnderThePointer)
{
    openWithGallery();
    TLayer layer;
    ASSERT_TRUE(view->getActiveLayer(layer));
    const int children = layer->getChildsCount();
    const int steps = view->undoStack()->count();
    QListWidgetItem* entry = entryFor(QStringLiteral("item"));
    ASSERT_NE(entry, nullptr);
    list->scrollToItem(entry);

    // A point off the view's centre: in a view 900 wide it lies at x = 300 and not 450, so an item
    // merely put in the middle would fail the position check.
    const QPoint at(view->width() / 3, view->height() / 2);
    int drags = 0;
    bool accepted = false;
    InProgramDrag::setRunner([&](QDrag& drag, Qt::DropActions actions, Qt::DropAction) {
        ++drags;
        const QMimeData* data = drag.mimeData();
        EXPECT_TRUE(actions & Qt::CopyAction);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
        // Acceptance is cleared before sending, so a true value afterwards can only come from the
        // canvas. The drop follows only if the enter event was accepted, as in a real drag.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(view, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
        drop.setAccepted(false);
        QCoreApplication::sendEvent(view, &drop);
        accepted = drop.isAccepted();
        return accepted ? drop.dropAction() : Qt::IgnoreAction;
    });
    // The runner holds references to locals of this test. The guard removes it on every way out,
    // including the early return of a failed ASSERT.
    const auto restore = qScopeGuard([] { InProgramDrag::setRunner({}); });

    QWidget* surface = list->viewport();
    const QPoint from = list->visualItemRect(entry).center();
    // A move carries no button of its own, only the buttons held, while press and release name the
    // left one. The held buttons are those after the event, hence none for the release.
    auto mouse = [&](QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, surface->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, {});
        QCoreApplication::sendEvent(surface, &event);
    };
    // Moves go straight to the list: QTest would move the shared pointer.
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // One pixel is too short to begin a drag; the next move goes 2 beyond the drag distance, for
    // instance 12 pixels where the distance is 10. The count of 1 below shows that the drag began
    // only once.
    mouse(QEvent::MouseMove, from + QPoint(1, 0), Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 2, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPoint(QApplication::startDragDistance() + 2, 0), Qt::NoButton);
    ASSERT_EQ(drags, 1) << "the gallery began a drag";
    EXPECT_TRUE(accepted);
    ASSERT_TRUE(waitFor([&] { return layer->getChildsCount() == children + 1; }));
    EXPECT_EQ(view->undoStack()->count(), steps + 1);

    TGraphicsBase landed;
    for (int i = 0; i < layer->getChildsCount(); ++i)
        if (layer->childAt(i)->caption() == QStringLiteral("item"))
            landed = layer->childAt(i);
    ASSERT_FALSE(landed.isNull());
    EXPECT_NE(landed.data(), item.data());
    EXPECT_EQ(angles(landed), (QList<double>{12.0, 77.0}));
    bool invertible = false;
    // The pointer is mapped to the canvas and then by the inverse transform into the layer's own
    // coordinates, where the landed object's transform places it. With a layer shifted by 10, a
    // pointer at 50 is expected at 40.
    const QPointF expected = layer->transformTo(TGraphicsBase()).inverted(&invertible).map(view->mapToGl(at));
    ASSERT_TRUE(invertible);
    // A strokes group not yet rendered has bounds without area: its centre
    // is what was placed under the pointer.
    const QRectF bounds = landed->transform().mapRect(landed->boundingRect());
    // The tolerance grows with the object: at a width of 1000 it is 0.001 + 0.001 = 0.002.
    EXPECT_NEAR(bounds.center().x(), expected.x(), 1e-3 + bounds.width() * 1e-6);
    EXPECT_NEAR(bounds.center().y(), expected.y(), 1e-3 + bounds.height() * 1e-6);

    // The saved project holds the copy, with the item's templates.
    action("actionSave")->trigger();
    QFile saved(fixture());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&saved));
    QList<QDomElement> copies;
    // A std::function and not a plain lambda, because the walk has to call itself by name.
    std::function<void(const QDomElement&)> walk = [&](const QDomElement& element) {
        if (element.attribute(QStringLiteral("caption")) == QStringLiteral("item"))
            copies.append(element);
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            walk(child);
    };
    walk(doc.documentElement());
    ASSERT_EQ(copies.size(), 1);
    QStringList savedAngles;
    const QDomNodeList lines = copies.first().elementsByTagName(QStringLiteral("LinearStrokesTmpl"));
    for (int i = 0; i < lines.size(); ++i)
        savedAngles << lines.at(i).toElement().attribute(QStringLiteral("angle"));
    EXPECT_EQ(savedAngles, (QStringList{QStringLiteral("12"), QStringLiteral("77")}));
}

// The same entry's data made outside a drag (as another program would hand
// it over) is not read past the entry's picture: nothing lands.
TEST_F(GalleryWindow, ItemDataFromOutsideADragBegunHereLandsNothing)
{
    openWithGallery();
    TLayer layer;
    ASSERT_TRUE(view->getActiveLayer(layer));
    const int children = layer->getChildsCount();
    const int steps = view->undoStack()->count();
    QListWidgetItem* entry = entryFor(QStringLiteral("item"));
    ASSERT_NE(entry, nullptr);
    // The list's model makes the same data a drag would carry, but no drag is running. The caller
    // owns what mimeData() returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(list->model()->mimeData({list->model()->index(list->row(entry), 0)}));
    // Shows that the data is really there, so that nothing landing below is not explained by empty
    // data.
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")));

    const QPoint at(view->width() / 3, view->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &drop);
    QCoreApplication::processEvents();
    EXPECT_EQ(layer->getChildsCount(), children);
    EXPECT_EQ(view->undoStack()->count(), steps);
}

TEST_F(GalleryWindow, AddToGalleryIntoAFolderNotShownRebuildsTheShownOneAndSaves)
{
    openWithGallery();
    view->setSelection({groups.at(0)}, true);
    QCoreApplication::processEvents();
    // Kept only to compare addresses. The rebuild may delete this entry, so it must not be
    // dereferenced after the action has run.
    const QListWidgetItem* first = list->item(0);
    QAction entry(QStringLiteral("F"), nullptr);
    // The menu entry names its target folder through its data, as a stored object handle; the slot
    // called next gets nothing but this action.
    entry.setData(vEnvironment::storeObject(folder));
    window->_add_to_gallery_action_triggered(&entry);
    ASSERT_EQ(folder.items().size(), 1);
    EXPECT_NE(list->item(0), first) << "the shown top level was built again";
    EXPECT_TRUE(content->hasPendingSave());
    // Moves the test clock on by the whole save delay, so the pending save runs without real
    // waiting and the file can be read back.
    ViewClock::advance(vGalleryWidget::SaveDelayMs);
    vGallery read{vxGraphics()};
    ASSERT_TRUE(read.read(file));
    ASSERT_EQ(read.galleries().size(), 1);
    EXPECT_EQ(vGallery(read.galleries().first()).items().size(), 1);
    // The top level still holds the strokes item and the picture; the added group went into the
    // folder alone.
    EXPECT_EQ(read.items().size(), 2);
}

} // namespace
