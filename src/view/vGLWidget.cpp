#include "view/vGLWidget.h"

vGLWidget::vGLWidget(QWidget* parent) : QOpenGLWidget(parent) {}

vGLWidget::~vGLWidget() = default;

void vGLWidget::installDocument(const vDocument& document)
{
    _document = document;
    _selection->clear();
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
