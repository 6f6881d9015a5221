/*
 * Replaces pictures on a batch of objects, where a slot number decides how each picture is read
 * and written. add collects old and new values and changes nothing; _apply then writes the list
 * forward for redo or backward for undo and emits its signals once for the whole batch. _read and
 * _write have to agree on what a slot means.
 */
#include "commands/commChangePictures.h"

#include "commands/CommandIds.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"

namespace {

// The render step that makes a group take its source picture again.
constexpr int SourceStep = 1;

} // namespace

commChangePictures::commChangePictures(const QString& text) : QUndoCommand(text) {}

commChangePictures::~commChangePictures() = default;

int commChangePictures::id() const
{
    return CommandIds::ChangePictures;
}

TPict commChangePictures::_read(const TGraphicsBase& object, unsigned int slot)
{
    switch (slot) {
    case SectionSource:
        // With false an inheriting section reads as null, and that null later sends undo into the
        // clearing branch of _write.
        return TLrSection(object).sourcePict(false);
    case GroupOwnSource:
        return TStrokesGroup(object)->ownSourcePict();
    default: {
        vxGraphics picture;
        if (!object->getPropertyObject(slot, picture))
            return TPict();
        return TPict(picture);
    }
    }
}

void commChangePictures::_write(const TGraphicsBase& object, unsigned int slot, const TPict& picture)
{
    switch (slot) {
    case SectionSource: {
        const TLrSection section(object);
        // A null picture lets the section inherit again; setting one would
        // make the section the owner of a picture from above.
        if (picture.isNull())
            section->clearSourceImage();
        else
            section.setSourcePict(picture);
        break;
    }
    case GroupOwnSource: {
        const TStrokesGroup group(object);
        group->setOwnSourcePict(picture);
        group->setNeedRender(SourceStep);
        break;
    }
    default:
        object->setPropertyObject(slot, picture);
        break;
    }
    object->doChanged_s();
}

void commChangePictures::add(const TGraphicsBase& object, unsigned int slot, const TPict& picture)
{
    if (object.isNull())
        return;
    const unsigned int type = object->objectType();
    // A slot that doesn't fit the object's type is dropped silently. Any slot other than the two
    // named ones is passed on as a property id and needs a stroke template.
    if ((slot == SectionSource && !TObjects::isSection(type))
        || (slot == GroupOwnSource && !TObjects::isStrokesGroup(type))
        || (slot != SectionSource && slot != GroupOwnSource && !TObjects::isStrokesTemplate(type)))
        return;
    // Nothing is written until redo, so adding A and then B to a slot that holds O records O both
    // times: redo ends with B, undo with O.
    const TPict before = _read(object, slot);
    // Compares the data objects, not their content: an equal picture held in another data object
    // still counts as a change.
    if (before.data() == picture.data())
        return;
    _changes.append(Change{object, slot, before, picture});
}

void commChangePictures::_apply(bool forward)
{
    bool sections = false;
    if (forward) {
        for (const Change& change : qAsConst(_changes))
            _write(change.object, change.slot, change.after);
    } else {
        for (int i = _changes.size() - 1; i >= 0; --i)
            _write(_changes[i].object, _changes[i].slot, _changes[i].before);
    }
    // One section in the batch is enough for the extra signal, which goes out after all the
    // writes.
    for (const Change& change : qAsConst(_changes))
        sections |= change.slot == SectionSource;
    vEnvironment* hub = vEnvironment::instance();
    if (sections)
        emit hub->sourcePictChanged();
    emit hub->updateWorkspace();
    emit hub->startRender();
}

void commChangePictures::redo()
{
    _apply(true);
}

void commChangePictures::undo()
{
    _apply(false);
}
