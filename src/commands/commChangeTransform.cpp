#include "commands/commChangeTransform.h"

#include "commands/CommandIds.h"
#include "model/PlacementPush.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

namespace {

// The object's transform goes into everything it holds: a layer's own
// pictures and vector mask with its forms, so the layer moves whole.
void bake(const TGraphicsBase& object)
{
    if (!object.isNull())
        PlacementPush::pushOwn(object, TGraphicsBase());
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
