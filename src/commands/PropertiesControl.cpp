/*
 * Keeps one editor per settings key and routes objects to it. control works out the object's key,
 * has the subclass create an editor if the map holds none, and adds the object to it; basics and
 * objects look up what control stored and create nothing. Keys are computed afresh on each call,
 * so an object whose settings changed may lead to another editor than before. forGroup picks the
 * subclass for a property group.
 */
#include "commands/PropertiesControl.h"

#include "commands/BasreliefPropertiesAgg.h"
#include "commands/ColorPropertiesAgg.h"
#include "commands/ContinuityAgg.h"
#include "commands/DashedLinePropertiesAgg.h"
#include "commands/LineStylePropertiesAgg.h"
#include "commands/MaskPropertiesAgg.h"
#include "commands/TemplatePropertiesAgg.h"
#include "commands/ThicknessPropertiesAgg.h"
#include "legacy/PropertiesBasics.h"
#include "templates/TStrokesTemplate.h"

PropertiesControl::PropertiesControl() = default;

PropertiesControl::~PropertiesControl() = default;

QWidget* PropertiesControl::control(const TGraphicsBase& object, QWidget* parent)
{
    const qint64 k = key(object);
    // Key 0 is treated like any other: the objects for which key returns 0 share one editor.
    PropertiesBasics* editor = _editors.value(k);
    if (!editor) {
        editor = createEditor(parent);
        _editors.insert(k, editor);
    }
    editor->appendObject(object);
    return editor->editor();
}

PropertiesControlNotifier* PropertiesControl::basics(const TGraphicsBase& object)
{
    PropertiesBasics* editor = _editors.value(key(object));
    return editor ? editor->notifier() : nullptr;
}

QList<TGraphicsBase> PropertiesControl::objects(qint64 key)
{
    PropertiesBasics* editor = _editors.value(key);
    return editor ? editor->objects() : QList<TGraphicsBase>();
}

PropertiesControl* PropertiesControl::forGroup(unsigned int id)
{
    // Rotated, so that low bits set land far from the eight slots.
    const quint32 d = id - 0x2010000u;
    // Swapping the halves makes whole steps of 0x10000 small: 0x2030000 gives d = 0x20000 and slot
    // 2, but 0x2030001 gives slot 0x10002, which matches no case. An id below the base wraps
    // round, so 0x2000000 gives slot 0xFFFF and null.
    const quint32 slot = (d >> 16) | (d << 16);
    switch (slot) {
    case 0: return new ContinuityAgg;
    case 1: return new ThicknessPropertiesAgg;
    case 2: return new LineStylePropertiesAgg;
    case 3: return new ColorPropertiesAgg;
    case 4: return new DashedLinePropertiesAgg;
    case 5: return new BasreliefPropertiesAgg;
    case 6: return new TemplatePropertiesAgg;
    case 7: return new MaskPropertiesAgg;
    default: return nullptr;
    }
}

StrokesTemplateData* PropertiesControl::templateOf(const TGraphicsBase& object)
{
    if (object.isNull() || !StrokesTemplateData::isTemplateType(object->objectType()))
        return nullptr;
    return dynamic_cast<StrokesTemplateData*>(object.data());
}
