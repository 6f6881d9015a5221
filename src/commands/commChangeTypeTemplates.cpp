/*
 * Exchanges stroke templates for counterparts of another type. The constructor builds every
 * replacement up front, fills it from the old template's written data and links the two by object
 * id in a pair of maps. redo and undo then only swap these existing objects in their groups, so
 * the same instances serve the whole history, and they trade the matching entries in the view's
 * selection.
 */
#include "commands/commChangeTypeTemplates.h"

#include "commands/CommandIds.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QDomDocument>

commChangeTypeTemplates::commChangeTypeTemplates(const QString& text, const QList<TGraphicsBase>& templates,
                                                 unsigned int type, vGLWidget* view)
    : QUndoCommand(text), _view(view), _templates(templates)
{
    for (const TGraphicsBase& old : templates) {
        // Templates that already have the wanted type get no entry and are left alone by redo and
        // undo.
        if (old.isNull() || !TObjects::isStrokesTemplate(old->objectType()) || old->objectType() == type)
            continue;
        // A template listed twice gets one replacement. A second would take over the link in
        // _new_by_old while the first stayed behind in _old_by_new.
        if (_new_by_old.contains(old->objectId()))
            continue;
        QDomDocument doc;
        QDomElement element = doc.createElement(QStringLiteral("template"));
        doc.appendChild(element);
        StorageData storage;
        storage.writePictures = false;
        // Settings cross between the types through this element: the old template writes it and
        // the new one reads what it understands.
        old->writeData(element, doc, &storage);
        const TGraphicsPersistent made = TObjects::createObject(type);
        // Skipped before either map is touched, so the maps keep matching pairs and the old
        // template stays in place.
        if (made.isNull() || !TObjects::isStrokesTemplate(made->objectType())
            || !dynamic_cast<StrokesTemplateData*>(made.data()))
            continue;
        const TGraphicsBase created(made);
        StorageData reading;
        created->readData(element, &reading);
        _old_by_new.insert(created->objectId(), old);
        _new_by_old.insert(old->objectId(), created);
        _old_captions.insert(old->objectId(), old->caption());
        // redo finds the group through the old template and undo through the new one, so both have
        // to name it as owner.
        created->setOwner(old->owner());
    }
}

commChangeTypeTemplates::~commChangeTypeTemplates() = default;

int commChangeTypeTemplates::id() const
{
    return CommandIds::ChangeTypeTemplates;
}

void commChangeTypeTemplates::redo()
{
    QList<TGraphicsBase> selection = _view ? _view->selection(false)->children() : QList<TGraphicsBase>();
    // The map is ordered by the new templates' ids.
    for (auto it = _old_by_new.constBegin(); it != _old_by_new.constEnd(); ++it) {
        const TGraphicsBase& old = it.value();
        const TGraphicsBase created = _new_by_old.value(old->objectId());
        const TGraphicsBase group = old->owner();
        if (!group.isNull() && TObjects::isStrokesGroup(group->objectType()))
            TStrokesGroup(group)->changeTemplate(TStrokesTemplate(created), TStrokesTemplate(old));
        // A replacement is selected only if its old template was. It goes to the end of the list,
        // so the order can change.
        if (selection.removeOne(old))
            selection.append(created);
        emit vEnvironment::instance()->changedTemplate(old, created);
    }
    if (_view) {
        _view->unselectAll(false);
        _view->setSelection(selection, true);
    }
    emit vEnvironment::instance()->startRender();
}

void commChangeTypeTemplates::undo()
{
    // Read afresh and not kept from redo, so objects selected in between stay selected.
    QList<TGraphicsBase> selection = _view ? _view->selection(false)->children() : QList<TGraphicsBase>();
    // Ordered by the old templates' ids, so the pairs may come in another order than in redo; each
    // swap stands by itself.
    for (auto it = _new_by_old.constBegin(); it != _new_by_old.constEnd(); ++it) {
        const TGraphicsBase& created = it.value();
        const TGraphicsBase old = _old_by_new.value(created->objectId());
        const TGraphicsBase group = created->owner();
        if (!group.isNull() && TObjects::isStrokesGroup(group->objectType()))
            TStrokesGroup(group)->changeTemplate(TStrokesTemplate(old), TStrokesTemplate(created));
        // Puts back the caption noted at construction, whatever the old template carries by now.
        old->setCaption(_old_captions.value(old->objectId()));
        if (selection.removeOne(created))
            selection.append(old);
        emit vEnvironment::instance()->changedTemplate(created, old);
    }
    if (_view) {
        _view->unselectAll(false);
        _view->setSelection(selection, true);
    }
    emit vEnvironment::instance()->startRender();
}
