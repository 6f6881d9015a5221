// Gallery items dropped on the view: copies of the stored objects they stand
// for, placed under the drop point and handed on with `objectsArrived`.

#include "view/vGLWidget.h"

#include "geometry/vCurve.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/PlacementPush.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "view/DropItemReader.h"
#include "view/InProgramDrag.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMap>
#include <QMimeData>
#include <QVariant>

namespace {

const QString ItemListFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");
const int KindRole = Qt::UserRole + 11;
const int IdRole = Qt::UserRole + 10;
const int StoredObjectKind = 3;
// A deep copy of the stored object the item stands for, its own transform
// pushed into its content; empty when the item stands for none.
TGraphicsBase copyOfItem(const QMap<int, QVariant>& roles)
{
    bool ok = false;
    if (roles.value(KindRole).toInt(&ok) != StoredObjectKind || !ok)
        return TGraphicsBase();
    const unsigned int id = roles.value(IdRole).toUInt(&ok);
    if (!ok)
        return TGraphicsBase();
    const TGraphicsPersistent stored = vEnvironment::_stored_objects.value(id);
    if (stored.isNull() || !dynamic_cast<GraphicsBaseData*>(stored.data()))
        return TGraphicsBase();
    TGraphicsBase copy = TObjects::duplicate(TGraphicsBase(stored));
    if (copy.isNull() || !dynamic_cast<GraphicsBaseData*>(copy.vxGraphics::data()))
        return TGraphicsBase();
    PlacementPush::pushOwn(copy, TGraphicsBase());
    return copy;
}

bool fuzzyEqual(const QRectF& a, const QRectF& b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width())
           && qFuzzyCompare(a.height(), b.height());
}

} // namespace

void vGLWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Other data keeps the answer it came with: files and pictures are
    // accepted for the whole application before the view sees them, and
    // refusing them here would keep their drop from ever arriving.
    if (event->mimeData() && event->mimeData()->hasFormat(ItemListFormat))
        event->acceptProposedAction();
}

void vGLWidget::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasFormat(ItemListFormat)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();

    // A drag that began in this program carries our own item data; any
    // other is read as untrusted.
    const bool trusted = event->source() != nullptr || InProgramDrag::isOwn(data);
    QList<TGraphicsBase> copies;
    for (const QMap<int, QVariant>& roles : DropItemReader::readItems(data->data(ItemListFormat), trusted)) {
        const TGraphicsBase copy = copyOfItem(roles);
        if (!copy.isNull())
            copies.append(copy);
    }

    vEnvironment* hub = vEnvironment::instance();
    emit hub->applyChanges();

    const TGraphicsBase root = model();
    QRectF sourceBounds;
    if (!root.isNull() && TObjects::isSection(root->objectType())) {
        const TPict source = TLrSection(root).sourcePict(true);
        if (!source.isNull())
            sourceBounds = source->boundingRect();
    }
    // The copies join the active layer: the drop point is taken into its
    // coordinates, so that they land under the pointer whatever the
    // transforms above it.
    const QPointF pos = event->posF();
    QPointF point = mapToGl(QPoint(qRound(pos.x()), qRound(pos.y())));
    TLayer active;
    if (getActiveLayer(active) && !active.isNull()) {
        bool invertible = false;
        const QTransform toLayer = active->transformTo(TGraphicsBase()).inverted(&invertible);
        if (invertible)
            point = toLayer.map(point);
    }
    for (const TGraphicsBase& copy : copies) {
        if (TObjects::isFreeMesh(copy->objectType()) && !sourceBounds.isNull()) {
            const vCurve form = TFreeMesh(copy).formCurve();
            if (!form.isNull() && fuzzyEqual(form->boundingRect(), sourceBounds))
                continue;
        }
        copy->translate(point - copy->boundingRect().center());
    }

    emit objectsArrived(copies);
    emit hub->applyChanges();
}
