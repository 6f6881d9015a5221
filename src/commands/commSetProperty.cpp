#include "commands/commSetProperty.h"

#include "commands/CommandIds.h"
#include "commands/PropertiesControl.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "templates/StoredPropertyWrite.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

namespace {

const unsigned int PropColorMode = 0x11000040u;
const unsigned int GroupColor = 0x2040000u;

} // namespace

commSetProperty::commSetProperty(const QString& text, long long key, unsigned int id, double value,
                                 const QList<TGraphicsBase>& objects, vGLWidget* view, bool select,
                                 QUndoCommand* parent)
    : QUndoCommand(text, parent), _view(view), _key(key), _select(select)
{
    Value prototype;
    prototype.id = id;
    prototype.kind = KindDouble;
    prototype.d = value;
    _init(objects, prototype);
}

commSetProperty::commSetProperty(const QString& text, long long key, unsigned int id, int value,
                                 const QList<TGraphicsBase>& objects, vGLWidget* view, bool select,
                                 QUndoCommand* parent)
    : QUndoCommand(text, parent), _view(view), _key(key), _select(select)
{
    Value prototype;
    prototype.id = id;
    prototype.kind = KindInt;
    prototype.i = value;
    _init(objects, prototype);
}

commSetProperty::commSetProperty(const QString& text, long long key, unsigned int id, const QVariant& value,
                                 const QList<TGraphicsBase>& objects, vGLWidget* view, bool select,
                                 QUndoCommand* parent)
    : QUndoCommand(text, parent), _view(view), _key(key), _select(select)
{
    Value prototype;
    prototype.id = id;
    prototype.kind = KindVariant;
    prototype.v = value;
    _init(objects, prototype);
}

commSetProperty::~commSetProperty() = default;

void commSetProperty::_init(const QList<TGraphicsBase>& objects, const Value& prototype)
{
    _objects = objects;
    if (_view)
        _selection = _view->selection(false)->children();
    _old.reserve(objects.size());
    _new.reserve(objects.size());
    for (const TGraphicsBase& object : objects) {
        _old.append(_read(object, prototype));
        Value next = prototype;
        next.object = object;
        _new.append(next);
    }
}

commSetProperty::Value commSetProperty::_read(const TGraphicsBase& object, const Value& like)
{
    Value value;
    value.object = object;
    value.id = like.id;
    value.kind = like.kind;
    if (object.isNull())
        return value;
    // What is held, not what a getter shows in its place: undo writes it back.
    StrokesTemplateData* strokes = PropertiesControl::templateOf(object);
    switch (like.kind) {
    case KindDouble:
        value.d = strokes ? strokes->storedPropertyDouble(like.id, 0.0) : object->getPropertyDouble(like.id, 0.0);
        break;
    case KindInt:
        value.i = strokes ? strokes->storedPropertyInt(like.id, 0) : object->getPropertyInt(like.id, 0);
        break;
    default:
        value.v = object->getPropertyVariant(like.id, QVariant(QStringLiteral("")));
        break;
    }
    if (strokes && (like.id == PropColorMode || like.id == GroupColor)) {
        value.hasColor = true;
        value.colorMode = strokes->color_mode;
        value.colorArgb = strokes->color_argb;
    }
    return value;
}

void commSetProperty::_write(const Value& value)
{
    if (value.object.isNull())
        return;
    // The recorded value is the held one, which may equal a stand-in shown.
    const StoredPropertyWrite held;
    switch (value.kind) {
    case KindVariant: value.object->setPropertyVariant(value.id, value.v); break;
    case KindInt: value.object->setPropertyInt(value.id, value.i); break;
    default: value.object->setPropertyDouble(value.id, value.d); break;
    }
    if (value.hasColor) {
        if (StrokesTemplateData* strokes = PropertiesControl::templateOf(value.object))
            strokes->restoreColor(value.colorMode, value.colorArgb);
    }
}

bool commSetProperty::_same(const Value& a, const Value& b)
{
    if (a.hasColor != b.hasColor || (a.hasColor && (a.colorMode != b.colorMode || a.colorArgb != b.colorArgb)))
        return false;
    switch (a.kind) {
    case KindDouble: return a.d == b.d;
    case KindInt: return a.i == b.i;
    default: return a.v == b.v;
    }
}

bool commSetProperty::changesAnything() const
{
    for (int k = 0; k < _new.size(); ++k) {
        const Value& before = _old.at(k);
        if (before.object.isNull())
            continue;
        _write(_new.at(k));
        const bool changed = !_same(_read(before.object, before), before);
        if (changed) {
            _write(before);
            return true;
        }
    }
    return false;
}

int commSetProperty::id() const
{
    return CommandIds::SetProperty;
}

bool commSetProperty::mergeWith(const QUndoCommand*)
{
    return false;
}

void commSetProperty::redo()
{
    for (const Value& value : qAsConst(_new))
        _write(value);
    if (_view) {
        if (!_first_run)
            _view->setSelection(_selection, _select);
        else if (_select)
            _view->setSelection(_selection, true);
    }
    _first_run = false;
    emit vEnvironment::instance()->startRender();
}

void commSetProperty::undo()
{
    for (const Value& value : qAsConst(_old))
        _write(value);
    if (_view)
        _view->setSelection(_selection, true);
    emit vEnvironment::instance()->startRender();
}
