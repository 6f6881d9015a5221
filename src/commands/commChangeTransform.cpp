#include "commands/commChangeTransform.h"

#include "commands/CommandIds.h"
#include "model/FinitePlacement.h"
#include "model/PlacementPush.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

namespace {

// The object's transform goes into everything it holds: a layer's own
// pictures and vector mask with its forms, so the layer moves whole. One
// that flattens the geometry or sends a point to infinity, which the push
// would refuse, is baked as it is: the command keeps such a one unbaked
// where it knows the transforms before, and undo relies on what it baked.
void bake(const TGraphicsBase& object)
{
    GraphicsBaseData* data = object.data();
    if (!data)
        return;
    // A copy: a group resets its own transform before it hands the one it
    // was given down to its children.
    const QTransform own = data->transform();
    if (FinitePlacement::keepsEverythingFinite(data, own, true))
        PlacementPush::pushOwn(object, TGraphicsBase());
    else
        data->applyTransform(own);
}

} // namespace

commChangeTransform::commChangeTransform(const QString& text, const QList<TGraphicsBase>& objects,
                                         const QTransform& transform, vGLWidget* view, bool,
                                         QUndoCommand* parent)
    : QUndoCommand(text, parent), _view(view), _objects(objects), _transform(transform), _invertible(false)
{
    _inverted = transform.inverted(&_invertible);
}

commChangeTransform::commChangeTransform(const QString& text, const TGraphicsBase& object,
                                         const QTransform& transform, vGLWidget* view, bool flag,
                                         QUndoCommand* parent)
    : commChangeTransform(text, QList<TGraphicsBase>{object}, transform, view, flag, parent)
{
}

commChangeTransform::~commChangeTransform() = default;

void commChangeTransform::setTransformsBefore(const QList<QTransform>& before)
{
    _before = before;
}

int commChangeTransform::id() const
{
    return CommandIds::ChangeTransform;
}

bool commChangeTransform::_kept_unbaked() const
{
    // Baking a transform without an inverse would flatten the geometry for
    // good; with the transforms before known, the geometry is left alone and
    // the transforms alone switch between before and after.
    return !_invertible && _before.size() == _objects.size();
}

void commChangeTransform::redo()
{
    const bool unbaked = _kept_unbaked();
    for (int i = 0; i < _objects.size(); ++i) {
        const TGraphicsBase& object = _objects.at(i);
        if (object.isNull())
            continue;
        if (unbaked) {
            if (_first_redo_done)
                object->setTransform(_before.at(i) * _transform);
            continue;
        }
        if (_first_redo_done)
            object->setTransform(object->transform() * _transform);
        bake(object);
    }
    _first_redo_done = true;
    _finish();
}

void commChangeTransform::undo()
{
    const bool unbaked = _kept_unbaked();
    for (int i = 0; i < _objects.size(); ++i) {
        const TGraphicsBase& object = _objects.at(i);
        if (object.isNull())
            continue;
        if (unbaked) {
            object->setTransform(_before.at(i));
            continue;
        }
        object->setTransform(object->transform() * _inverted);
        bake(object);
    }
    _finish();
}

void commChangeTransform::_finish()
{
    for (const TGraphicsBase& object : dependent) {
        if (!object.isNull() && StrokesTemplateData::isTemplateType(object->objectType()))
            TStrokesTemplate(object).setNeedRender(RenderAll);
    }
    emit vEnvironment::instance()->startRender();
}
