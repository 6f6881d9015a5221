// The property requests of the side panels: one undo step per edit that
// changes something, nothing otherwise.

#include "project/vProjectHandler.h"

#include "commands/commSetProperty.h"
#include "commands/vProperties.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "rendering/TStrokesGroup.h"
#include "view/vGLWidget.h"

#include <QRectF>
#include <QUndoCommand>

#include <memory>

namespace {

// Property ids that _change_property_int_request handles together: a change of ColorMode to 0 or 1
// also writes that value to the three inversions.
enum : unsigned int {
    ColorMode = 0x11000040u,
    ContinuityInverted = 0x1301001Fu,
    ThicknessInverted = 0x13020022u,
    DashInverted = 0x13050029u,
};

// A type matches when all bits of the constant are set, so compare the masked value with the
// constant, not with zero. The two constants share 0x1000100, and a nonzero test would take a
// section for a strokes group. A free mesh, 0x1004101, passes the StrokesGroupBits test.
const unsigned int SectionBits = 0x1000182u;
const unsigned int StrokesGroupBits = 0x1004100u;

QString editText(unsigned int id)
{
    return QStringLiteral("edit %1").arg(vProperties::compositeCaption(id).toLower());
}

// Null handles hold every value: there is nothing in them to change.
template <typename T, typename Get>
bool everyObjectHolds(const QList<TGraphicsBase>& objects, T value, Get get)
{
    // An empty list also counts as holding the value, so a request without objects ends before a
    // command is built. Doubles are compared exactly, without tolerance.
    for (const TGraphicsBase& object : objects) {
        if (!object.isNull() && get(object) != value)
            return false;
    }
    return true;
}

// One history step writing the value to the objects; none when it would
// change nothing.
template <class Value>
void pushPropertyEdit(vGLWidget* view, qlonglong key, uint prop_id, const Value& value,
                      const QList<TGraphicsBase>& objects)
{
    // The smart pointer deletes the command when it turns out to change nothing; release() gives
    // up ownership only at the moment the view executes it.
    std::unique_ptr<commSetProperty> command(
        new commSetProperty(editText(prop_id), key, prop_id, value, objects, view, false));
    if (!command->changesAnything())
        return;
    view->execute(command.release(), false);
}

} // namespace

void vProjectHandler::_change_property_double_request(qlonglong key, uint prop_id, double value,
                                                      const QList<TGraphicsBase>& objects)
{
    if (!_view)
        return;
    // The requested value is the default: an object without the property holds it already.
    if (everyObjectHolds(objects, value,
                         [&](const TGraphicsBase& o) { return o->getPropertyDouble(prop_id, value); }))
        return;
    pushPropertyEdit(_view, key, prop_id, value, objects);
}

void vProjectHandler::_change_property_int_request(qlonglong key, uint prop_id, int value,
                                                   const QList<TGraphicsBase>& objects)
{
    if (!_view)
        return;
    // For ColorMode this test looks at the mode alone: if every object already has it, the
    // inversions are left as they are, even where they differ.
    if (everyObjectHolds(objects, value,
                         [&](const TGraphicsBase& o) { return o->getPropertyInt(prop_id, value); }))
        return;
    const QString text = editText(prop_id);
    if (prop_id != ColorMode) {
        pushPropertyEdit(_view, key, prop_id, value, objects);
        return;
    }

    // White strokes follow the inverted picture, black ones the picture: the
    // three inversions change with the mode, in one step of the history.
    std::unique_ptr<QUndoCommand> parent(new QUndoCommand(text));
    // Only 0 and 1 carry over to the inversions. A value of 2, say, changes the mode and leaves
    // the three flags untouched.
    if (value == 0 || value == 1) {
        // The commands belong to the parent through its constructor argument, which is why the
        // result of new is not stored. QUndoCommand redoes children in the order they were made
        // and undoes them in reverse, so the mode is written last and taken back first.
        for (unsigned int inverted : {ContinuityInverted, ThicknessInverted, DashInverted})
            new commSetProperty(QString(), key, inverted, value, objects, _view, false, parent.get());
    }
    auto* mode = new commSetProperty(QString(), key, ColorMode, value, objects, _view, true, parent.get());
    // Returning here destroys the parent and with it all the children, so no inversion is written
    // without a change of mode.
    if (!mode->changesAnything())
        return;
    _view->execute(parent.release(), true);
}

void vProjectHandler::changePropertyBoolRequest(qlonglong key, uint prop_id, bool value,
                                                const QList<TGraphicsBase>& objects)
{
    if (!_view)
        return;
    if (everyObjectHolds(objects, value,
                         [&](const TGraphicsBase& o) { return o->getPropertyBool(prop_id, value); }))
        return;
    pushPropertyEdit(_view, key, prop_id, value, objects);
}

void vProjectHandler::changePropertyVariantRequest(qlonglong key, uint prop_id, const QVariant& value,
                                                   const QList<TGraphicsBase>& objects)
{
    if (!_view)
        return;
    if (everyObjectHolds(objects, value,
                         [&](const TGraphicsBase& o) { return o->getPropertyVariant(prop_id, value); }))
        return;
    pushPropertyEdit(_view, key, prop_id, value, objects);
}

void vProjectHandler::_lock_selected_request(bool) {}

void vProjectHandler::_pin_selected_request(bool pinned)
{
    if (!_view)
        return;
    const QList<TGraphicsBase> selected = _view->selection(false)->children();
    for (const TGraphicsBase& object : selected) {
        // The flag is set directly on the group, without a command. Only selected strokes groups
        // are touched; a selected template does not lead to its group here, as it does in
        // MaskAcceptor.
        if (!object.isNull() && (object->objectType() & StrokesGroupBits) == StrokesGroupBits)
            TStrokesGroup(object)->setMaskPinned(pinned);
    }
}

void vProjectHandler::_mask_transparent_request(bool transparent)
{
    if (!_view)
        return;
    QRectF bounds;
    const QList<TGraphicsBase> selected = _view->selection(false)->children();
    for (const TGraphicsBase& object : selected) {
        if (object.isNull())
            continue;
        const unsigned int type = object->objectType();
        if ((type & SectionBits) == SectionBits) {
            TLrSection(object).setMaskIsTransparent(transparent);
        } else if ((type & StrokesGroupBits) == StrokesGroupBits) {
            StrokesGroupData* group = TStrokesGroup(object).data();
            // Groups that already have the requested state keep their mask rectangle and get no
            // render request. Sections are set without such a comparison.
            if (group->isTransparentMask() != transparent) {
                group->setTransparentMask(transparent);
                group->setMaskChanged(true);
                group->clearMaskRect();
                group->setNeedRender(8);
            }
        }
        // Every non-null selected object widens the area, even one whose type matched neither
        // branch. Uniting with the initial null rectangle simply yields the first object's bounds.
        bounds = bounds.united(object->boundingRect());
    }
    _view->setNeedRenderAll(bounds);
}
