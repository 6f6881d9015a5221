// Copy, paste and duplicate of document objects through the system
// clipboard in the program's own format: an XML document "ClipboardData"
// holding one element per copied object, as the objects write themselves.

#include "project/vProjectHandler.h"

#include "commands/commAddCurveToFreeTmpl.h"
#include "commands/commAddToModel.h"
#include "geometry/vCurve.h"
#include "model/PlacementPush.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/TLayer.h"
#include "model/TObjects.h"
#include "model/XmlParsing.h"
#include "model/XmlWriting.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "tools/vAbstractTool.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>

namespace {

const char* const OwnFormat = "orvane/quillion";
const char* const RootTag = "ClipboardData";
const unsigned int CurveType = 0x1002400;
const unsigned int FreeCurveTemplateType = 0x100110a;
const unsigned int CurveControlType = AbstractToolData::CurveEditControl;

bool isTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && TObjects::isStrokesTemplate(object->objectType());
}

bool isStrokesGroup(const TGraphicsBase& object)
{
    return !object.isNull() && TObjects::isStrokesGroup(object->objectType());
}

bool isGroup(const TGraphicsBase& object)
{
    return !object.isNull() && dynamic_cast<GraphicsGroupData*>(object.data()) != nullptr;
}

// A group that hands its own placement down to its children as a whole
// (layers, sections, plain groups), unlike strokes groups, which only
// compose it into their templates, and templates, which keep their curves
// in their own space.
bool isPlainGroup(const TGraphicsBase& object)
{
    return isGroup(object) && !isStrokesGroup(object) && !isTemplate(object);
}

// The transform the document's model would hand the object if its own
// transform were pushed down the whole tree: the object's transform and
// every owner's, the object's first.
QTransform handedTransform(const TGraphicsBase& object)
{
    QTransform transform;
    QSet<GraphicsData*> seen;
    for (TGraphicsBase at = object; !at.isNull() && !seen.contains(at.data()); at = at->owner()) {
        seen.insert(at.data());
        transform = transform * at->transform();
    }
    return transform;
}

// Gives a copy the placement its original has in the scene, baked in as the
// whole tree's transforms pushed down to it would bake it, so that the
// copied objects land where they were whatever group they are pasted into.
void placeCopy(const TGraphicsBase& original, const TGraphicsBase& copy)
{
    const TGraphicsBase owner = original->owner();
    if (owner.isNull() || copy.isNull())
        return;
    if (isPlainGroup(owner))
        PlacementPush::pushPlacement(copy, handedTransform(original), TGraphicsBase());
    else if (isStrokesGroup(owner))
        copy->setTransform(copy->transform() * handedTransform(owner), false);
    // A template's curves live in the template's own space: nothing to place.
}

// The payload carries each object placed in the scene; an object pasted
// into a group that is itself placed is placed back by the inverse, so that
// it lands where it was copied from.
void placeInto(const TGraphicsBase& object, const TGraphicsBase& group)
{
    const QTransform chain = handedTransform(group);
    bool invertible = false;
    const QTransform inverse = chain.inverted(&invertible);
    if (chain.isIdentity() || !invertible)
        return;
    if (isTemplate(object))
        object->setTransform(object->transform() * inverse, false);
    else
        PlacementPush::pushPlacement(object, object->transform() * inverse, TGraphicsBase());
}

StorageData clipboardStorage()
{
    StorageData storage;
    storage.compressCurves = false;
    storage.writePictures = false;
    storage.writePreviews = false;
    storage.rereadReferences = false;
    storage.writeTemplateCurves = true;
    return storage;
}

// Objects written into the document's root, shared objects once in full and
// then as references.
void appendObjects(QDomDocument& doc, QDomElement& root, const QList<TGraphicsBase>& objects,
                   StorageData* storage)
{
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        root.appendChild(object->createDomElement(TObjects::typeToStr(object->objectType()), doc, storage));
    }
}

} // namespace

QByteArray vProjectHandler::clipboardPayload(const QList<TGraphicsBase>& objects)
{
    // The objects are copied and the copies placed: copying must leave the
    // document as it is.
    QDomDocument scratch;
    QDomElement scratchRoot = scratch.createElement(QString::fromLatin1(RootTag));
    scratch.appendChild(scratchRoot);
    QString refusal;
    {
        StorageData storage = clipboardStorage();
        appendObjects(scratch, scratchRoot, objects, &storage);
        refusal = storage.refusal;
    }
    QList<TGraphicsBase> copies;
    {
        StorageData storage;
        int i = 0;
        QSet<GraphicsData*> placed;
        for (QDomElement e = scratchRoot.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++i) {
            while (i < objects.size() && objects.at(i).isNull())
                ++i;
            const TGraphicsPersistent read = vEnvironment::readObject(e, &storage);
            const TGraphicsBase copy = dynamic_cast<GraphicsBaseData*>(read.data()) ? TGraphicsBase(read)
                                                                                    : TGraphicsBase();
            if (copy.isNull())
                continue;
            copies.append(copy);
            // A copy that is also a child of another copied object is placed
            // with it, and one met twice is placed once.
            if (i < objects.size() && copy->owner().isNull() && !placed.contains(copy.data())) {
                placed.insert(copy.data());
                placeCopy(objects.at(i), copy);
            }
        }
    }
    QDomDocument doc;
    QDomElement root = doc.createElement(QString::fromLatin1(RootTag));
    doc.appendChild(root);
    StorageData storage = clipboardStorage();
    appendObjects(doc, root, copies, &storage);
    QByteArray bytes;
    QString error = refusal.isEmpty() ? storage.refusal : refusal;
    if (!error.isEmpty() || !writeXmlDocument(doc, bytes, 1, &error)) {
        qWarning().noquote() << QStringLiteral("clipboard: the copied objects cannot be written: %1").arg(error);
        // An empty list still tells a paste that nothing was copied.
        QDomDocument empty;
        empty.appendChild(empty.createElement(QString::fromLatin1(RootTag)));
        writeXmlDocument(empty, bytes, 1);
    }
    return bytes;
}

bool vProjectHandler::readClipboardPayload(const QByteArray& payload, QList<TGraphicsBase>& objects)
{
    objects.clear();
    if (payload.size() > MaxClipboardBytes) {
        qWarning().noquote() << QStringLiteral("clipboard: %1 bytes, more than the %2 a paste reads")
                                    .arg(payload.size())
                                    .arg(MaxClipboardBytes);
        return false;
    }
    const int zero = payload.indexOf('\0');
    const QString text = QString::fromUtf8(zero >= 0 ? payload.left(zero) : payload);
    QDomDocument doc;
    if (!parseXmlDocument(text.toUtf8(), doc, MaxXmlElementDepth))
        return false;
    const QDomElement root = doc.firstChildElement(QString::fromLatin1(RootTag));
    if (root.isNull())
        return true;
    int elements = 0;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (++elements > MaxClipboardObjects) {
            qWarning().noquote() << QStringLiteral("clipboard: more than %1 objects").arg(MaxClipboardObjects);
            return false;
        }
    }

    StorageData storage;
    QList<TGraphicsBase> read;
    QSet<GraphicsData*> seen;
    bool ok = true;
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        QDomElement element = node.toElement();
        const TGraphicsPersistent object = vEnvironment::readObject(element, &storage);
        if (storage.depthExceeded) {
            ok = false;
            break;
        }
        if (!dynamic_cast<GraphicsBaseData*>(object.data()))
            continue;
        // An element that names an object read before (its id again, or a
        // reference) is that same object: it goes into the document once.
        if (seen.contains(object.data()))
            continue;
        seen.insert(object.data());
        read.append(TGraphicsBase(object));
    }
    // An object that became the child of another pasted object comes with it.
    for (const TGraphicsBase& object : read) {
        if (ok && object->owner().isNull())
            objects.append(object);
    }
    if (!ok)
        qWarning().noquote() << QStringLiteral("clipboard: objects nested deeper than %1 levels")
                                    .arg(StorageData::maxDepth);
    return ok;
}

void vProjectHandler::clipboardCopy()
{
    if (!_view)
        return;
    QList<TGraphicsBase> objects;
    TGraphicsBase control;
    if (_view->getControl(CurveControlType, control)) {
        const vCurve curve = vCurveControl(control).curve();
        if (!curve.isNull()) {
            const TGraphicsBase owner = curve->owner();
            if (!owner.isNull() && owner->objectType() == FreeCurveTemplateType)
                objects.append(curve);
        }
    }
    if (objects.isEmpty())
        objects = _view->selection(false)->children();

    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(OwnFormat), clipboardPayload(objects));
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    emit vEnvironment::instance()->validateActions();
}

void vProjectHandler::clipboardPaste(int position)
{
    TLayer layer;
    if (!_view || !_view->getActiveLayer(layer) || layer.isNull())
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return;
    if (mime->hasFormat(QString::fromLatin1(OwnFormat))) {
        _paste_quillion(layer, position, mime);
        return;
    }
    _paste_adobe_aicb(layer, mime);
}

void vProjectHandler::clipboardDuplicate(int position)
{
    clipboardCopy();
    clipboardPaste(position);
}

void vProjectHandler::_paste_quillion(const TLayer& layer, int position, const QMimeData* mime)
{
    if (!_view || layer.isNull() || !mime)
        return;
    const QByteArray payload = mime->data(QString::fromLatin1(OwnFormat));
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QList<TGraphicsBase> objects;
    if (!readClipboardPayload(payload, objects)) {
        QGuiApplication::restoreOverrideCursor();
        return;
    }

    const TGraphicsGroup selection = _view->selection(false);
    const TGraphicsBase selected = selection->getChildsCount() > 0 ? selection->childAt(0) : TGraphicsBase();
    const bool singleSelected = _view->hasSelectedObject();
    const bool append = position == AppendPosition;

    QList<TGraphicsBase> pasted;
    TGraphicsBase lastGroup;
    TGraphicsBase lastPasted;
    for (const TGraphicsBase& object : objects) {
        const unsigned int type = object->objectType();

        if (type == CurveType && singleSelected && !selected.isNull()
            && selected->objectType() == FreeCurveTemplateType) {
            const vCurve curve(object);
            const TFreeStrokesTemplate freeTemplate(selected);
            _view->execute(new commAddCurveToFreeTmpl(QStringLiteral("paste curve"), curve, freeTemplate, _view, true),
                           false);
            const TGraphicsBase owner = freeTemplate->owner();
            QTransform placement;
            if (!TObjects::isFreeMesh(owner.isNull() ? 0u : owner->objectType())
                || !TFreeMesh(owner).getAffineTransform(placement))
                continue;
            const vCurveControl control(_view);
            control.setCurve(curve, placement);
            control->setOwner(owner);
            _view->clearControls(CurveControlType);
            _view->appendControl(control);
            break;
        }

        if (isTemplate(object)) {
            const TGraphicsBase target = isTemplate(selected) ? selected->owner() : selected;
            if (!isStrokesGroup(target))
                continue;
            placeInto(object, target);
            QUndoCommand* command = nullptr;
            if (append) {
                command = new commAddToModel(QStringLiteral("paste template"), TGraphicsGroup(target), object, _view);
            } else {
                // Beside the selected template; with the form itself
                // selected, in front of all its templates or behind them.
                int index = 0;
                if (target == lastGroup && !lastPasted.isNull())
                    index = target->getChildIndex(lastPasted) + 1;
                else if (selected == target)
                    index = position > 0 ? -1 : 0;
                else
                    index = target->getChildIndex(selected) + position;
                command = new commAddToModel(QStringLiteral("paste template"), index, TGraphicsGroup(target),
                                             object, _view);
            }
            _view->execute(command, true);
            pasted.append(object);
            lastGroup = target;
            lastPasted = object;
            continue;
        }

        if (!object->caption().contains(QStringLiteral("clone")))
            object->setCaption(object->caption() + QStringLiteral(" clone"));
        object->doChanged_s();
        // Beside the selected object; a template stands for its form, which
        // cannot hold anything but templates. With nothing to stand beside,
        // the object joins the active layer.
        TGraphicsBase beside = append ? TGraphicsBase() : selected;
        QSet<GraphicsData*> climbed;
        while (!beside.isNull() && isStrokesGroup(beside->owner()) && !climbed.contains(beside.data())) {
            climbed.insert(beside.data());
            beside = beside->owner();
        }
        const TGraphicsBase group = beside.isNull() ? TGraphicsBase() : beside->owner();
        placeInto(object, isPlainGroup(group) ? group : TGraphicsBase(layer));
        QUndoCommand* command = nullptr;
        if (isPlainGroup(group)) {
            // Several objects keep their order: each after the one before.
            const int index = group == lastGroup && !lastPasted.isNull() ? group->getChildIndex(lastPasted) + 1
                                                                        : group->getChildIndex(beside) + position;
            command = new commAddToModel(QStringLiteral("paste item"), index, TGraphicsGroup(group), object, _view);
            lastGroup = group;
            lastPasted = object;
        } else {
            command = new commAddToModel(QStringLiteral("paste item"), TGraphicsGroup(layer), object, _view);
        }
        _view->execute(command, true);
        pasted.append(object);
    }

    if (!pasted.isEmpty())
        _view->setSelection(pasted, true);
    QGuiApplication::restoreOverrideCursor();
    vEnvironment* hub = vEnvironment::instance();
    emit hub->modelChanged();
    emit hub->transactionFinished();
    emit hub->itemsAdded();
    emit hub->updateWorkspace();
    // The pasted forms are the selection, which the render builds: they
    // show their strokes where they now lie, under the masks above them
    // there, rather than the ones copied with them.
    if (!pasted.isEmpty())
        emit hub->startRender();
}
