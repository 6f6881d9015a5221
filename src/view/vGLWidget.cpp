#include "view/vGLWidget.h"

#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"

namespace {

class SelectedCollector : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override
    {
        if (!object.isNull() && (object->objectType() & 0x1000000u) && object->isSelected())
            found.append(TGraphicsBase(object));
        return false;
    }
    QList<TGraphicsBase> found;
};

} // namespace

vGLWidget::vGLWidget(QWidget* parent) : QOpenGLWidget(parent)
{
    connect(vEnvironment::instance(), &vEnvironment::setHasChanges, this, [this] { _has_changes = true; });
}

vGLWidget::~vGLWidget() = default;

void vGLWidget::installDocument(const vDocument& document)
{
    _document = document;
    _selection->clear();
    _has_changes = false;
    vEnvironment* hub = vEnvironment::instance();
    emit hub->documentInstalled(_document);
    emit hub->modelChanged();
}

void vGLWidget::insertFromDocument(const vDocument& document)
{
    const TGraphicsBase inserted = document.isNull() ? TGraphicsBase() : document.model();
    const TGraphicsBase root = model();
    if (inserted.isNull() || root.isNull())
        return;
    root->insertChild(0, inserted);
    inserted->setOwner(root);
    _has_changes = true;
    emit vEnvironment::instance()->updateWorkspace();
}

TGraphicsBase vGLWidget::model() const
{
    return _document.isNull() ? TGraphicsBase() : _document.model();
}

void vGLWidget::updateModel() {}

void vGLWidget::zoomToFit() {}

void vGLWidget::setBackgroundPict(const TPict& picture)
{
    _background_pict = picture;
}

TGraphicsGroup vGLWidget::selection(bool topmost) const
{
    if (!topmost)
        return _selection;
    QList<TGraphicsBase> list;
    for (const TGraphicsBase& object : _selection->children()) {
        bool ownerSelected = false;
        for (const GraphicsBaseData* o = object->owner().data(); o; o = o->owner().data()) {
            if (_selection->contains(TGraphicsBase(const_cast<GraphicsBaseData*>(o)))) {
                ownerSelected = true;
                break;
            }
        }
        if (!ownerSelected)
            list.append(object);
    }
    return TGraphicsGroup(list);
}

bool vGLWidget::hasSelectedObject() const
{
    return _selection->getChildsCount() == 1;
}

bool vGLWidget::fetchSelection()
{
    SelectedCollector collector;
    const TGraphicsBase root = model();
    if (!root.isNull())
        root->iterate(&collector);
    _selection->clear();
    for (const TGraphicsBase& object : qAsConst(collector.found))
        _selection->add(object);
    return !collector.found.isEmpty();
}

void vGLWidget::setSelection(const QList<TGraphicsBase>& objects, bool notify)
{
    unselectAll(false);
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        object.setSelected(true);
        _selection->add(object);
    }
    if (notify)
        vEnvironment::notifySelectionChanged(_selection, true);
}

void vGLWidget::setSelected(const vxGraphics& object, bool select, bool notify)
{
    if (object.isNull())
        return;
    const TGraphicsBase handle(object);
    if (select == _selection->contains(handle))
        return;
    object.setSelected(select);
    if (select)
        _selection->add(handle);
    else
        _selection->remove(handle);
    if (notify)
        vEnvironment::notifySelectionChanged(_selection, true);
}

void vGLWidget::unselectAll(bool notify)
{
    const QList<TGraphicsBase> snapshot = _selection->children();
    for (const TGraphicsBase& object : snapshot)
        object.setSelected(false);
    _selection->clear();
    if (notify && !snapshot.isEmpty())
        vEnvironment::notifySelectionChanged(vxGraphics(), false);
}
