/*
 * Writes a property value to many objects and keeps each object's former value beside it. The
 * constructors differ only in the kind of value: each passes a prototype to _init, which reads the
 * old values and makes one copy of the prototype per object. Redo writes the new list forwards and
 * undo the old list backwards, both through _write. Commands made within one gesture share a
 * number, by which mergeWith joins them into one step.
 */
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

// The argument's type picks the constructor and so the setter used later: 1.0 is written by
// setPropertyDouble, 1 by setPropertyInt.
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

commSetProperty::commSetProperty(const QString& text, long long key, unsigned int id, bool value,
                                 const QList<TGraphicsBase>& objects, vGLWidget* view, bool select,
                                 QUndoCommand* parent)
    : QUndoCommand(text, parent), _view(view), _key(key), _select(select)
{
    Value prototype;
    prototype.id = id;
    prototype.kind = KindBool;
    prototype.b = value;
    _init(objects, prototype);
}

commSetProperty::~commSetProperty() = default;

// Shared by all commands. The last number counts up so that each gesture gets a new one, while the
// current number is 0 between gestures.
int commSetProperty::_current_gesture = 0;
int commSetProperty::_last_gesture = 0;

void commSetProperty::beginGesture()
{
    // Gestures don't nest: a second begin replaces the current number, and a single end closes it.
    _current_gesture = ++_last_gesture;
}

void commSetProperty::endGesture()
{
    _current_gesture = 0;
}

void commSetProperty::_init(const QList<TGraphicsBase>& objects, const Value& prototype)
{
    _objects = objects;
    // Fixed at construction, so a command made during the gesture can still merge if it is pushed
    // after the end.
    _gesture = _current_gesture;
    if (_view)
        _selection = _view->selection(false)->children();
    _old.reserve(objects.size());
    _new.reserve(objects.size());
    for (const TGraphicsBase& object : objects) {
        // Null objects get an entry as well, so entry k of the old and the new list belongs to the
        // same object, as changesAnything expects.
        _old.append(_read(object, prototype));
        Value next = prototype;
        next.object = object;
        _new.append(next);
    }
}

// Takes id and kind from the given value, so the result can be compared by _same or written back
// by _write. A null object gives the default values.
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
    case KindBool:
        value.b = object->getPropertyBool(like.id, false);
        break;
    default:
        value.v = object->getPropertyVariant(like.id, QVariant(QStringLiteral("")));
        break;
    }
    // For other ids hasColor stays false, and _write then leaves the colours alone.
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
    case KindBool: value.object->setPropertyBool(value.id, value.b); break;
    default: value.object->setPropertyDouble(value.id, value.d); break;
    }
    // Comes after the setter, which may itself change mode and colour and would otherwise spoil
    // the restored pair. New values are copies of a prototype without colour, so this step runs
    // for old values only.
    if (value.hasColor) {
        if (StrokesTemplateData* strokes = PropertiesControl::templateOf(value.object))
            strokes->restoreColor(value.colorMode, value.colorArgb);
    }
}

bool commSetProperty::_same(const Value& a, const Value& b)
{
    // The colour pair counts as part of the value, so a change of mode alone is a difference.
    // Doubles are compared exactly, without a tolerance.
    if (a.hasColor != b.hasColor || (a.hasColor && (a.colorMode != b.colorMode || a.colorArgb != b.colorArgb)))
        return false;
    switch (a.kind) {
    case KindDouble: return a.d == b.d;
    case KindInt: return a.i == b.i;
    case KindBool: return a.b == b.b;
    default: return a.v == b.v;
    }
}

bool commSetProperty::changesAnything() const
{
    for (int k = 0; k < _new.size(); ++k) {
        const Value& before = _old.at(k);
        if (before.object.isNull())
            continue;
        // The method is const for the command, not for the objects, which are really written and
        // read back. If a setter rounds 49.6 to 50 and the old value was 50, the object counts as
        // unchanged and the next one is tried.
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

bool commSetProperty::mergeWith(const QUndoCommand* other)
{
    // Only the commands of one panel gesture, and never a step with steps of its own.
    const auto* next = dynamic_cast<const commSetProperty*>(other);
    // Gesture 0 is refused first, or two unrelated commands made outside gestures would match by
    // their equal zeros.
    if (!next || _gesture == 0 || next->_gesture != _gesture || childCount() > 0 || next->childCount() > 0)
        return false;
    // Redo writes in the order of the gesture, undo in the reverse order, so a
    // property written twice comes back to its value from before the gesture.
    _old += next->_old;
    // The lists grow in step to keep their indexes paired. The selection isn't merged, so undo
    // gives back the one from the gesture's first command.
    _new += next->_new;
    _objects += next->_objects;
    return true;
}

void commSetProperty::redo()
{
    for (const Value& value : qAsConst(_new))
        _write(value);
    // The first run touches the selection only if asked to. Later redos set it in either case,
    // since it may have changed in between.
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
    // After a merge of 1 to 2 and 2 to 3, the old list holds 1, 2. Going backwards writes 2 and
    // then 1, the value before the gesture; going forwards would end at 2.
    for (int k = _old.size() - 1; k >= 0; --k)
        _write(_old.at(k));
    if (_view)
        _view->setSelection(_selection, true);
    emit vEnvironment::instance()->startRender();
}
