/*
 * Presents one document object tree to Qt views and turns drags within it into reorder requests. A
 * hidden wrapper group holds the shown object, and a tree of vTreeItem nodes rooted at that
 * wrapper stands behind the indexes, which carry plain pointers to nodes the model owns. Signals
 * of the environment hub lead to refresh, which discards the nodes inside a model reset so that no
 * view keeps a dangling pointer. A rename writes the caption straight to the object, whereas a
 * drop checks its payload against the live tree and then only emits a request through the hub.
 */
#include "legacy/vProjectTreeModel.h"

#include "legacy/vPreview.h"
#include "legacy/vTreeItem.h"
#include "model/RenderParameters.h"
#include "model/SectionPreviewStamp.h"
#include "model/TLrSection.h"
#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"

#include <QDataStream>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPainter>
#include <QSet>

const QString vProjectTreeModel::MimeType = QStringLiteral("application/x-quillion-tree-objects");
const QString vProjectTreeModel::DropText = QStringLiteral("Order changed");

namespace {

constexpr int ColumnCount = 4;
constexpr int SelectedRole = Qt::UserRole + 1;
constexpr int IdRole = Qt::UserRole + 2;
// Two int32 fields a record.
constexpr int RecordSize = 8;

// True when all the given bits are set, so a type with further bits passes as well: 0x1004101
// passes for 0x1004100, but 0x1004100 fails for 0x1004101.
bool hasBits(unsigned int type, unsigned int bits)
{
    return (type & bits) == bits;
}

bool isBuiltInTemplate(unsigned int type)
{
    // Both ends belong to the range, which makes ten type codes.
    return type >= 0x1001101u && type <= 0x100110au;
}

bool showsPreview(unsigned int type)
{
    return type == 0x1004100u || type == 0x1004101u || type == 0x1000182u;
}

bool isEditableKind(unsigned int type)
{
    return type == 0x1000181u || type == 0x1000182u || type == 0x1004100u || type == 0x1004101u;
}

// The line colour of a template, or none for other objects.
bool templateColor(const vxGraphics& object, QColor& out)
{
    // Whenever the answer is false, `out` keeps the value the caller gave it.
    if (!hasBits(object->objectType(), 0x1001100u))
        return false;
    // A plug-in kind may carry the bits without being built on the template base.
    auto* data = dynamic_cast<StrokesTemplateData*>(object.data());
    if (!data)
        return false;
    out = QColor::fromRgba(data->color());
    return true;
}

// The picture comes by value: QPixmap shares its data until it is painted on, so the caller's
// pixmap stays as it was.
QPixmap withDot(QPixmap picture, const QColor& color)
{
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(Qt::gray));
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.drawEllipse(QRect(2, 2, 20, 20));
    return picture;
}

// What a row without an item shows.
const vxGraphics& noObject()
{
    // data() binds a reference to this handle, so it has to outlive the call; a temporary would
    // not.
    static const vxGraphics none;
    return none;
}

// Needs a non-null object built on GraphicsBaseData, as the cast is not checked at run time. When
// the object gives no picture the result is a null TPict, which callers test for.
TPict storedPreview(const vxGraphics& object)
{
    RenderParameters params;
    TGraphicsBase picture;
    if (!static_cast<GraphicsBaseData*>(object.data())->getPreviewPict(picture, &params))
        return TPict();
    return TPict(picture);
}

class IdCollector : public vxObjectAcceptor
{
public:
    explicit IdCollector(const QSet<quint32>& ids) : _ids(ids) {}

    bool acceptObject(vxGraphics& object) override
    {
        // An object that never had an id cannot be in a payload; asking
        // would hand it one.
        if (!object.isNull() && object->hasObjectId() && _ids.contains(object->objectId()))
            found.insert(object->objectId(), object);
        // `found` is keyed by id, so it reaches the size of the wanted set exactly when each id
        // has its object.
        return found.size() == _ids.size();
    }

    QHash<quint32, vxGraphics> found;

private:
    // Held by reference, so the set must outlive the collector, as it does in objectsById.
    const QSet<quint32>& _ids;
};

} // namespace

vProjectTreeModel::vProjectTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    vEnvironment* hub = vEnvironment::instance();
    // These signals may arrive before a model is set; refresh then returns at once because there
    // is no root yet.
    connect(hub, &vEnvironment::commandExecuted, this, &vProjectTreeModel::refresh);
    connect(hub, &vEnvironment::modelChanged, this, &vProjectTreeModel::refresh);
    connect(hub, &vEnvironment::itemsAdded, this, &vProjectTreeModel::refresh);
    connect(hub, &vEnvironment::documentInstalled, this, &vProjectTreeModel::refresh);
}

vProjectTreeModel::vProjectTreeModel(const TGraphicsBase& model, QObject* parent) : vProjectTreeModel(parent)
{
    // No reset is announced here: no view can be attached while the model is still being
    // constructed.
    _install(model);
}

vProjectTreeModel::~vProjectTreeModel()
{
    delete _root;
}

void vProjectTreeModel::setModel(TGraphicsBase model)
{
    // The old nodes are deleted between the two reset calls, since existing indexes point straight
    // at them and views must drop those indexes along with the nodes.
    beginResetModel();
    _install(model);
    endResetModel();
}

void vProjectTreeModel::_install(const TGraphicsBase& model)
{
    delete _root;
    _root = nullptr;
    // Starting from a new wrapper leaves the shown object as its one child, at row 0. With a null
    // model the wrapper stays empty, yet a root is still made, so the tree simply has no rows.
    _wrapper = TGraphicsGroup();
    if (!model.isNull())
        _wrapper->add(model);
    _root = new vTreeItem(_wrapper, nullptr);
}

void vProjectTreeModel::refresh()
{
    if (!_root)
        return;
    // The wrapper stays, so the same object is shown afterwards. New nodes are made only as views
    // ask for rows; icons kept by the old nodes go with them, while `_shared_icons` survives the
    // reset.
    beginResetModel();
    delete _root;
    _root = new vTreeItem(_wrapper, nullptr);
    endResetModel();
}

TGraphicsBase vProjectTreeModel::shownObject() const
{
    if (_wrapper->getChildsCount() == 0)
        return TGraphicsBase();
    return _wrapper->childAt(0);
}

int vProjectTreeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

int vProjectTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as Qt's tree models expect. The invalid index of the top level
    // has column -1 and so passes this test.
    if (parent.column() > 0)
        return 0;
    vTreeItem* item = parent.isValid() ? itemOf(parent) : _root;
    return item ? item->childsCount() : 0;
}

QModelIndex vProjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // The child lookup checks the row; asking rowCount first would read
    // the child list twice for every index a view makes.
    if (row < 0 || column < 0 || column >= ColumnCount || parent.column() > 0)
        return QModelIndex();
    vTreeItem* item = parent.isValid() ? itemOf(parent) : _root;
    vTreeItem* child = item ? item->child(row) : nullptr;
    if (!child)
        return QModelIndex();
    // The node's address travels in the index as its internal pointer, which itemOf reads back.
    return createIndex(row, column, child);
}

QModelIndex vProjectTreeModel::parent(const QModelIndex& index) const
{
    vTreeItem* item = itemOf(index);
    if (!item)
        return QModelIndex();
    vTreeItem* parentItem = item->parent();
    // The hidden root is never handed to a view: its children are the top level, whose parent is
    // the invalid index.
    if (!parentItem || parentItem == _root)
        return QModelIndex();
    // The row can be -1 under a leaf, or the child count when the object is no longer listed, so
    // both ends are checked before an index is made.
    const int row = parentItem->row();
    // An object that left its owner has no place in the tree any more.
    if (row < 0 || !parentItem->parent() || row >= parentItem->parent()->childsCount())
        return QModelIndex();
    return createIndex(row, 0, parentItem);
}

QVariant vProjectTreeModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags vProjectTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
                                Qt::ItemIsEnabled;
    vTreeItem* item = itemOf(index);
    if (index.column() != 0 || !item || item->objectRef().isNull())
        return plain;
    // This compares exact type codes, not bits, so templates and other kinds can be selected and
    // dragged but not renamed.
    if (isEditableKind(item->objectRef()->objectType()))
        return plain | Qt::ItemIsEditable;
    return plain;
}

QVariant vProjectTreeModel::data(const QModelIndex& index, int role) const
{
    if (index.column() != 0)
        return QVariant();
    vTreeItem* item = itemOf(index);
    const vxGraphics& object = item ? item->objectRef() : noObject();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (object.isNull())
            return QStringLiteral("empty");
        const unsigned int type = item->objectType();
        // Kinds are told apart by their bits, so 0x1004101 without a caption reads "Form" just
        // like 0x1004100. A template shows its caption even when that is empty; only the other two
        // kinds have a fallback name.
        if (hasBits(type, 0x1001100u))
            return object->caption();
        if (hasBits(type, 0x1004100u))
            return object->caption().isEmpty() ? QStringLiteral("Form") : object->caption();
        if (hasBits(type, 0x1000182u))
            return object->caption().isEmpty() ? QStringLiteral("Layer") : object->caption();
        return QStringLiteral("empty");
    }
    case Qt::DecorationRole:
        if (!item || object.isNull())
            return QIcon();
        return _row_icon(item);
    case Qt::FontRole:
        return getFont(object);
    case SelectedRole:
        return !object.isNull() && object->isSelected();
    case IdRole:
        // Reading this role can give an object its first id, since objectId hands one out when
        // there is none.
        return object.isNull() ? 0u : object->objectId();
    default:
        return QVariant();
    }
}

bool vProjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    vTreeItem* item = itemOf(index);
    // The base class changes nothing and returns false, which tells the view that the edit was not
    // taken.
    if (role != Qt::EditRole || index.column() != 0 || !item || item->objectRef().isNull())
        return QAbstractItemModel::setData(index, value, role);
    // A handle of its own rather than a reference into the item: should one of the calls below set
    // off a refresh, the item would be deleted while the object is still needed.
    const vxGraphics object = item->object();
    object->setCaption(value.toString());
    object->doChanged_s();
    emit vEnvironment::instance()->setHasChanges();
    emit dataChanged(index, index, QVector<int>());
    return true;
}

QFont vProjectTreeModel::getFont(const vxGraphics&)
{
    // The object plays no part here: one font is built on the first call and returned from then
    // on.
    static const QFont font(QStringLiteral("Arial"), 10, 2, false);
    return font;
}

QIcon vProjectTreeModel::getIcon(const vxGraphics& object, IconRole role)
{
    if (role != PreviewIcon || object.isNull())
        return QIcon();
    const unsigned int type = object->objectType();
    QColor color;
    // Built-in types come first because they also carry the template bits but have a picture of
    // their own. Other templates fall through to the end, where their colour dot goes onto the
    // empty picture.
    if (isBuiltInTemplate(type)) {
        templateColor(object, color);
        return QIcon(withDot(TStrokesTemplate::getTemplatePixmap(type), color));
    }
    if (showsPreview(type)) {
        const TPict preview = storedPreview(object);
        if (!preview.isNull() && !preview.image().isNull())
            return QIcon(QPixmap::fromImage(preview.image()));
        return QIcon(QStringLiteral(":/images/empty.png"));
    }
    if (type == 0x502u) {
        TGraphicsBase component(object);
        return QIcon(QPixmap::fromImage(vPreview::getPreview(component, QSize(30, 30))));
    }
    const QPixmap empty = QPixmap::fromImage(vEnvironment::emptyIcon().image());
    // Only templates have a line colour to show; other kinds keep the
    // plain empty picture.
    if (templateColor(object, color))
        return QIcon(withDot(empty, color));
    return QIcon(empty);
}

const QIcon& vProjectTreeModel::_row_icon(vTreeItem* item) const
{
    const vxGraphics& object = item->objectRef();
    const unsigned int type = item->objectType();
    if (type == 0x502u) {
        // This kind is painted anew on every read, with no key to compare. The member is there
        // because the function returns a reference, which needs something that outlives the call.
        _scratch_icon = getIcon(object, PreviewIcon);
        return _scratch_icon;
    }
    if (showsPreview(type)) {
        // A section paints its picture afresh from its children each time
        // it is asked; its stamp tells without painting whether the icon
        // made last time still shows it. Other kinds show their stored
        // picture, read without asking for one to be made.
        quint64 key;
        if (LrSectionData* section = item->sectionData()) {
            // Section keys are made odd here and stored-picture keys even below, with 0 for no
            // picture, so the two sorts cannot meet: a stamp of 6 becomes 7, a cache key of 6
            // becomes 12.
            key = sectionPreviewStamp(*section) | 1u;
        } else {
            const TPict preview = storedPreview(object);
            key = preview.isNull() ? 0 : quint64(preview.image().cacheKey()) << 1;
        }
        if (const QIcon* cached = item->cachedIcon(key))
            return *cached;
        // The icon is stored under the very key that is looked up next, so that lookup cannot
        // return null and may be dereferenced.
        item->setCachedIcon(key, getIcon(object, PreviewIcon));
        return *item->cachedIcon(key);
    }
    // Templates of one kind and colour share one picture, as do all other
    // objects of one kind.
    const StrokesTemplateData* templ = item->templateData();
    // The type fills the upper 32 bits and the colour the lower: type 0x1001101 with colour
    // 0xff0000ff gives 0x01001101ff0000ff. Objects that are not templates have 0 in the lower
    // half.
    const quint64 key = (quint64(type) << 32) | (templ ? quint64(templ->color()) : 0u);
    if (const QIcon* cached = item->cachedIcon(key))
        return *cached;
    // The second level of the cache: the item's own icon was tried first, and a new one is painted
    // only when no row has yet needed this kind and colour.
    auto found = _shared_icons.constFind(key);
    if (found == _shared_icons.constEnd())
        found = _shared_icons.insert(key, getIcon(object, PreviewIcon));
    // The item keeps its own QIcon, which shares its data with the one in the hash, so the
    // returned reference does not depend on later changes to the hash.
    item->setCachedIcon(key, found.value());
    return *item->cachedIcon(key);
}

void update_selection(vTreeItem* item, vProjectTreeModel* model, QItemSelectionModel* selection,
                      const QModelIndex& parent)
{
    // `parent` must be the index of this item's parent, or invalid for a top-level item, because
    // the row found here is looked up beneath it.
    const int row = item->parent() ? item->parent()->indexOf(item->objectRef()) : 0;
    const QModelIndex index = model->index(row, 0, parent);
    const vxGraphics& object = item->objectRef();
    // With the Rows flag, selecting column 0 marks all the columns of the row.
    if (!object.isNull() && object->isSelected() && index.isValid())
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Going on with an invalid index would make the children look like top-level rows, as index()
    // takes an invalid parent to mean the root.
    if (!index.isValid())
        return;
    for (vTreeItem* child : item->childs())
        update_selection(child, model, selection, index);
}

void vProjectTreeModel::updateSelection(QItemSelectionModel* selection)
{
    if (!selection)
        return;
    // Starting from an empty selection also drops the rows of objects that have lost their
    // selected flag since the last call.
    selection->clear();
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        if (vTreeItem* item = itemOf(index(i, 0)))
            update_selection(item, this, selection, QModelIndex());
    }
}

QModelIndex vProjectTreeModel::indexOfObject(const vxGraphics& object) const
{
    const TGraphicsBase shown = shownObject();
    if (object.isNull() || shown.isNull())
        return QModelIndex();
    QList<TGraphicsBase> chain;
    // Climbs from the object through its owners and collects them top down: an object in layer L
    // of the shown object S gives S, L, object.
    for (TGraphicsBase at(object); !at.isNull(); at = at->owner()) {
        chain.prepend(at);
        if (at == shown)
            break;
    }
    // If the climb ran out of owners before meeting the shown object, the chain starts with some
    // other root and the object is not in this tree.
    if (chain.first() != shown)
        return QModelIndex();
    QModelIndex index = this->index(0, 0);
    // Entry 0 is the shown object itself, already at row 0. Each later entry is searched among the
    // children of the one before, which creates the nodes on the way as needed.
    for (int i = 1; i < chain.size() && index.isValid(); ++i) {
        vTreeItem* item = itemOf(index);
        const int row = item->indexOf(chain.at(i));
        // indexOf answers -1 for a leaf and the child count for an object that is not listed;
        // neither is a usable row.
        if (row < 0 || row >= item->childsCount())
            return QModelIndex();
        index = this->index(row, 0, index);
    }
    return index;
}

QStringList vProjectTreeModel::mimeTypes() const
{
    return QStringList{MimeType};
}

QMimeData* vProjectTreeModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // A view may pass one index for each column of a selected row, so up to four indexes can name
    // the same object; it is written once.
    QSet<quint32> seen;
    for (const QModelIndex& index : indexes) {
        vTreeItem* item = itemOf(index);
        if (!item || item->objectRef().isNull())
            continue;
        // An object without an id receives one here, which is what lets objectsById find it when
        // the drop arrives.
        const quint32 id = item->objectRef()->objectId();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // Type first, then id, four bytes each, in the order dropMimeData reads them: two objects
        // make 16 bytes.
        stream << qint32(item->objectRef()->objectType()) << qint32(id);
    }
    auto* data = new QMimeData;
    data->setData(MimeType, bytes);
    return data;
}

Qt::DropActions vProjectTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QHash<quint32, vxGraphics> vProjectTreeModel::objectsById(const QSet<quint32>& ids) const
{
    const TGraphicsBase shown = shownObject();
    if (shown.isNull() || ids.isEmpty())
        return {};
    IdCollector collector(ids);
    shown->iterate(&collector);
    return collector.found;
}

bool vProjectTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                     const QModelIndex& parent)
{
    if (!data || !data->hasFormat(MimeType))
        return false;
    vTreeItem* targetItem = parent.isValid() ? itemOf(parent) : _root;
    const TGraphicsBase target = targetItem ? TGraphicsBase(targetItem->object()) : TGraphicsBase();
    if (action == Qt::IgnoreAction)
        return true;
    const QByteArray bytes = data->data(MimeType);
    // The payload must consist of whole records: 16 bytes hold two, while 20 bytes leave a
    // remainder of 4 and are refused.
    if (bytes.isEmpty() || bytes.size() % RecordSize != 0)
        return false;

    struct Record {
        quint32 type;
        quint32 id;
    };
    QList<Record> records;
    QSet<quint32> ids;
    QDataStream stream(bytes);
    while (!stream.atEnd()) {
        qint32 type = 0;
        qint32 id = 0;
        stream >> type >> id;
        if (stream.status() != QDataStream::Ok)
            return false;
        // The casts back to unsigned restore the bits written by mimeData, so ids and types above
        // the signed range survive the trip.
        records.append(Record{quint32(type), quint32(id)});
        ids.insert(quint32(id));
    }
    if (target.isNull())
        return true;

    // Objects are looked up in the shown tree alone: an id of a deleted
    // object, or of another document, finds nothing.
    const QHash<quint32, vxGraphics> objects = objectsById(ids);
    const unsigned int targetType = target->objectType();
    const bool toSection = hasBits(targetType, 0x1000182u);
    const bool toMesh = targetType == 0x1004101u;
    auto* group = dynamic_cast<GraphicsGroupData*>(target.data());
    QList<TGraphicsBase> accepted;
    QSet<quint32> taken;
    for (const Record& record : qAsConst(records)) {
        const vxGraphics object = objects.value(record.id);
        // The type must still match the one recorded at the drag. Unknown, mismatched and repeated
        // records are skipped without failing the rest of the drop.
        if (object.isNull() || object->objectType() != record.type || taken.contains(record.id))
            continue;
        const unsigned int type = object->objectType();
        // Sections take sections and 0x1004100 kinds; a target of exactly 0x1004101 takes
        // templates. For any other target nothing fits, so the drop ends below without a request.
        const bool fits = (toSection && (hasBits(type, 0x1000182u) || hasBits(type, 0x1004100u))) ||
                          (toMesh && hasBits(type, 0x1001100u));
        if (!fits)
            continue;
        // A container dropped into itself or below itself would leave the
        // tree with everything it holds: such a drop is refused whole.
        if (!group || group->wouldCreateCycle(TGraphicsBase(object)))
            return false;
        taken.insert(record.id);
        accepted.append(TGraphicsBase(object));
    }
    if (accepted.isEmpty())
        return true;
    if (toMesh) {
        // The templates are flagged before the request goes out, so its receivers already find the
        // flag set.
        for (const TGraphicsBase& object : qAsConst(accepted))
            TStrokesTemplate(object).setNeedRender(RenderSources);
    }
    // The row is passed on as the view counts it, with the last child at 0; Qt gives -1 for a drop
    // directly onto an item.
    emit vEnvironment::instance()->requestReorder(target, accepted, row, DropText);
    return true;
}
