// Gallery items dropped on the view: copies of the stored objects they stand
// for, placed under the drop point and handed on with `objectsArrived`.

#include "view/vGLWidget.h"

#include "geometry/vCurve.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMap>
#include <QMetaType>
#include <QMimeData>
#include <QVariant>

namespace {

const QString ItemListFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");
const int KindRole = Qt::UserRole + 11;
const int IdRole = Qt::UserRole + 10;
const int StoredObjectKind = 3;
// Bounds on what one drop may ask for: a gallery drag carries a handful of
// items with a dozen roles each.
const int MaxItems = 10000;
const quint32 MaxRolesPerItem = 1024;

// One role value. Data of another program is read only for plain kinds whose
// reading is bounded by the bytes present; anything else ends the reading.
bool readValue(QDataStream& in, bool trusted, QVariant& out)
{
    if (trusted) {
        in >> out;
        return in.status() == QDataStream::Ok;
    }
    quint32 type = 0;
    qint8 isNull = 0;
    in >> type >> isNull;
    if (in.status() != QDataStream::Ok)
        return false;
    switch (type) {
    case QMetaType::UnknownType:
        out = QVariant();
        return true;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        QVariant value(int(type), nullptr);
        if (!QMetaType::load(in, int(type), value.data()) || in.status() != QDataStream::Ok)
            return false;
        out = value;
        return true;
    }
    default:
        return false;
    }
}

// The roles of the items, in order, as far as the data can be read.
QList<QMap<int, QVariant>> readItems(const QByteArray& bytes, bool trusted)
{
    QList<QMap<int, QVariant>> items;
    QDataStream in(bytes);
    while (!in.atEnd() && items.size() < MaxItems) {
        qint32 row = 0;
        qint32 column = 0;
        quint32 count = 0;
        in >> row >> column >> count;
        if (in.status() != QDataStream::Ok || count > MaxRolesPerItem)
            break;
        QMap<int, QVariant> roles;
        bool whole = true;
        for (quint32 i = 0; i < count && whole; ++i) {
            qint32 role = 0;
            QVariant value;
            in >> role;
            whole = in.status() == QDataStream::Ok && readValue(in, trusted, value);
            if (whole)
                roles.insert(role, value);
        }
        if (!whole)
            break;
        items.append(roles);
    }
    return items;
}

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
    copy->applyTransform(copy->transform());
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
    if (event->mimeData() && event->mimeData()->hasFormat(ItemListFormat))
        event->acceptProposedAction();
    else
        event->ignore();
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
    const bool trusted = event->source() != nullptr;
    QList<TGraphicsBase> copies;
    for (const QMap<int, QVariant>& roles : readItems(data->data(ItemListFormat), trusted)) {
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
