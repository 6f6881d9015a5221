/*
 * Tests reach the panel's data server through QML: qml() invokes a scene function by name, object
 * ids go in as numbers, and plain values or lists come back for comparison. A drop travels the
 * other way too: the data server's reorder request reaches the fixture, which counts it and
 * executes it as a command on the view. Direct reads of the child order, the view's selection and
 * the saved project then show what the document itself holds. A test must check treeScene before
 * anything else, since a scene that failed to load leaves it null.
 */
#pragma once

// A document of nested layers for the Layers panel's tree, installed on the
// panel fixture's view, and a QML scene that reads and drives the rows the
// way the panel does: through "dataServer" and the items it hands out.
//
// The tree (children in their own order):
//   root: A, B, C
//   A: mesh mA (linear tA1, circles tA2), section A2 (mesh mA2 (linear tA3))
//   B: mesh mB (linear tB)
//   C: mesh mC (linear tC1, linear tC2)

#include "PanelTestSupport.h"

#include "commands/commReorderObjects.h"
#include "support/CanonicalXml.h"
#include "templates/TCircleStrokesTemplate.h"

#include <QCoreApplication>
#include <QEvent>

namespace paneltest {

inline const char* treeSceneSource()
{
    // The functions return arrays of ids, levels and flags instead of item objects, so C++ can
    // compare whole results at once. An item lookup that finds nothing comes back as null, which
    // item() turns into the text "no item"; step(), drop() and itemColor() have no such check.
    return R"(
import QtQuick 2.0
import com.orvane.DataServer 1.0
import com.orvane.ModelItem 1.0

Item {
    function rows() {
        var out = []
        for (var i = 0; i < dataServer.modelItemsCount(); ++i)
            out.push([dataServer.modelItemAtObjectId(i), dataServer.modelItemAtLevel(i),
                      dataServer.modelItemAtIsShown(i)])
        return out
    }
    function rowAccess(row) {
        var item = dataServer.modelItemAt(row)
        return [item === null, dataServer.modelItemAtIsShown(row), dataServer.modelItemAtLevel(row),
                dataServer.modelItemAtObjectId(row)]
    }
    function hasItem(id) { return dataServer.modelItemByObjectId(id) !== null }
    function select(id, on, mode) { dataServer.setSelected(id, on, mode) }
    function step(id, forward, keep) {
        var item = dataServer.modelItemByObjectId(id)
        if (forward) dataServer.selectNext(item, keep)
        else dataServer.selectPrev(item, keep)
    }
    function drop(how, draggedId, targetId) {
        var dragged = dataServer.modelItemByObjectId(draggedId)
        var target = dataServer.modelItemByObjectId(targetId)
        if (how === "before") dataServer.insertBefore(dragged, target)
        else if (how === "after") dataServer.insertAfter(dragged, target)
        else dataServer.insertTo(dragged, target)
    }
    // A method of an item by name, with no argument or one.
    function item(id, name, args) {
        var it = dataServer.modelItemByObjectId(id)
        if (it === null) return "no item"
        if (args.length === 0) return it[name]()
        return it[name](args[0])
    }
    function itemColor(id, name) {
        var c = dataServer.modelItemByObjectId(id)[name]()
        return [Math.round(c.r * 255), Math.round(c.g * 255), Math.round(c.b * 255), Math.round(c.a * 255)]
    }
    function action(code) { dataServer.doAction(code) }
    function actionOn(code, on) { dataServer.doAction(code, on) }
    function selectionInfo() {
        var has = dataServer.hasSelected()
        var ids = []
        for (var i = 0; i < dataServer.selectionCount(); ++i) {
            var it = dataServer.selectedItemAt(i)
            ids.push(it === null ? 0 : it.objectId())
        }
        return [has, dataServer.selectionCount(), ids,
                dataServer.selectedItemAt(dataServer.selectionCount()) === null,
                dataServer.selectedItemAt(-1) === null]
    }
    function removeHalftone(index, id) { dataServer.removeHalftoneItem(index, id) }
    function modes() { return [DataServer.SelectOne, DataServer.SelectAdd, DataServer.SelectBetween] }
}
)";
}

// Fixture that owns the document, its objects and the QML scene, so each test starts from a newly
// built tree with no requests counted.
struct LayerTree : PanelScene
{
    LayerTree()
    {
        sectionA->setCaption(QStringLiteral("A"));
        sectionA2->setCaption(QStringLiteral("A2"));
        sectionB->setCaption(QStringLiteral("B"));
        sectionC->setCaption(QStringLiteral("C"));
        mA->addTemplate(tA1);
        mA->addTemplate(tA2);
        sectionA->addChild(mA);
        mA2->addTemplate(tA3);
        sectionA2->addChild(mA2);
        sectionA->addChild(sectionA2);
        mB->addTemplate(tB);
        sectionB->addChild(mB);
        mC->addTemplate(tC1);
        mC->addTemplate(tC2);
        sectionC->addChild(mC);
        // Rows run from the last child to the first, so adding A, B, C makes C row 0 and A the
        // lowest of the three sections.
        for (const TGraphicsBase& s : {TGraphicsBase(sectionA), TGraphicsBase(sectionB), TGraphicsBase(sectionC)})
            treeRoot->addChild(s);
        // The main window's handling of a drop: one undo step.
        reorder = QObject::connect(vEnvironment::instance(), &vEnvironment::requestReorder,
                                   [this](const TGraphicsBase& group, const QList<TGraphicsBase>& objects,
                                          int position, const QString& text) {
                                       // Counted before the command runs, so a test can tell a
                                       // refused drop, which leaves the number as it was, from one
                                       // that asked for a reorder.
                                       ++requests;
                                       view.execute(new commReorderObjects(text, TGraphicsGroup(group), objects,
                                                                           position, &view),
                                                    true);
                                   });
        view.installDocument(tree);
        view.setHasChanges(false);
        QQmlComponent component(&engine);
        component.setData(QByteArray(treeSceneSource()), QUrl(QStringLiteral("qrc:/LayerTreeScene.qml")));
        treeScene.reset(component.create());
        // The component is local to the constructor, so its error text is copied out here for the
        // tests to print when create() returned null.
        treeSceneErrors = component.errorString();
    }
    ~LayerTree() override
    {
        // The lambda captures this, while the environment is a shared instance that does not
        // belong to the fixture: left connected, a later request would call into a destroyed
        // object.
        QObject::disconnect(reorder);
        treeScene.reset();
    }

    // At most three arguments are passed on and further ones are dropped. A failed invocation
    // leaves the result an invalid QVariant.
    QVariant qml(const char* function, const QVariantList& args = {})
    {
        QVariant result;
        QGenericArgument a[3];
        // Each Q_ARG only points at its element of args, which outlives the call. Slots left unset
        // have no name, and invokeMethod ignores them: with one argument, a[1] and a[2] do not
        // count towards the function's signature.
        for (int i = 0; i < args.size() && i < 3; ++i)
            a[i] = Q_ARG(QVariant, args.at(i));
        QMetaObject::invokeMethod(treeScene.get(), function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2]);
        return plain(result);
    }
    QVariant item(const TGraphicsBase& object, const char* name, const QVariantList& args = {})
    {
        // The inner list is wrapped in a QVariant so that it arrives as the single parameter args;
        // the scene then passes on its first element at most.
        return qml("item", {id(object), QString::fromLatin1(name), QVariant(args)});
    }
    static int id(const TGraphicsBase& object) { return int(object->objectId()); }
    // The object's address as the tree's handles hold it (a free mesh's data
    // starts with another base, so its own pointer differs).
    static const void* key(const TGraphicsBase& object) { return object.data(); }

    // The saved project, canonical and with ids numbered by appearance.
    QByteArray saved() const
    {
        QByteArray bytes;
        // A failed save gives an empty array. Two empty results compare equal, so a test should
        // make sure its reference is not empty before relying on it.
        if (!vProjectHandler::projectFileBytes(tree, QColor(Qt::white), bytes))
            return QByteArray();
        return testsupport::renumberedIds(testsupport::canonicalXml(bytes));
    }
    // The objects the view has selected, in its order.
    QList<const void*> viewSelection() const
    {
        QList<const void*> out;
        // A null group counts as nothing selected and gives an empty list.
        const TGraphicsGroup selection = view.selection(false);
        if (!selection.isNull()) {
            for (const TGraphicsBase& object : selection->children())
                out << object.data();
        }
        return out;
    }
    // Lists children from first to last, the reverse of the order in which the panel shows them as
    // rows.
    static QList<const void*> childOrder(const TGraphicsBase& group)
    {
        QList<const void*> out;
        for (int i = 0; i < group->getChildsCount(); ++i)
            out << group->childAt(i).data();
        return out;
    }

    vDocument tree{QSizeF(300, 200), 72};
    // Initialised from tree, so it has to stay declared after it.
    TGraphicsBase treeRoot = tree.model();
    TLrSection sectionA, sectionA2, sectionB, sectionC;
    // The meshes stand side by side without overlapping: mA spans x 10 to 50, mA2 starts at 60,
    // and mC ends at 200, inside the width of 300.
    TFreeMesh mA{QRectF(10, 10, 40, 40)}, mA2{QRectF(60, 10, 40, 40)}, mB{QRectF(110, 10, 40, 40)},
        mC{QRectF(160, 10, 40, 40)};
    TLinearStrokesTemplate tA1, tA3, tB, tC1, tC2;
    // The one template of another type: a drag of several selected line templates must leave it in
    // place.
    TCircleStrokesTemplate tA2;
    QMetaObject::Connection reorder;
    int requests = 0;
    std::unique_ptr<QObject> treeScene;
    QString treeSceneErrors;
};

} // namespace paneltest
