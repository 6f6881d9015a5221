#pragma once

#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QHash>
#include <QIcon>

class QItemSelection;
class QItemSelectionModel;
class vTreeItem;

// A document object tree as an item model: one row per object, the children
// of a container under it with the top-most (last) child first. Column 0
// carries the name, icon and font; columns 1 to 3 are drawn by the layers
// form's delegates. Drags carry object references of this tree only; drops
// onto sections and free meshes become the hub's reorder request.
//
// The item tree is thrown away and the model reset whenever the document
// changes shape (a command ran, the model changed, a document was
// installed), so no index keeps an item of an object that moved away.
class vProjectTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum IconRole { PreviewIcon = 0, NoIcon = 1 };

    // Our own drag type: drags from other views never reach the drop.
    static const QString MimeType;
    // The undo text of the reorder a drop asks for.
    static const QString DropText;

    explicit vProjectTreeModel(QObject* parent = nullptr);
    vProjectTreeModel(const TGraphicsBase& model, QObject* parent = nullptr);
    ~vProjectTreeModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    static QFont getFont(const vxGraphics& object);
    // A fresh icon for the object; the rows use a cached copy of the same.
    static QIcon getIcon(const vxGraphics& object, IconRole role);
    // Copies the selected flags of the shown tree into the selection model.
    void updateSelection(QItemSelectionModel* selection);
    // The objects of the shown tree that carry one of the ids.
    QHash<quint32, vxGraphics> objectsById(const QSet<quint32>& ids) const;

    // The item behind an index, or null. Inline: a view asks it several
    // times for every row it reads.
    vTreeItem* itemOf(const QModelIndex& index) const
    {
        if (!index.isValid() || index.model() != this)
            return nullptr;
        return static_cast<vTreeItem*>(index.internalPointer());
    }
    // The column-0 index of an object of the shown tree; invalid for an
    // object that is not in it.
    QModelIndex indexOfObject(const vxGraphics& object) const;
    // The object shown as the single top-level row.
    TGraphicsBase shownObject() const;

public slots:
    void setModel(TGraphicsBase model);
    // Forgets every item and tells the views to read the tree again.
    void refresh();

private:
    void _install(const TGraphicsBase& model);
    // The row's decoration, kept by the item (or, for a component, in
    // `_scratch_icon` until the next call).
    const QIcon& _row_icon(vTreeItem* item) const;

    vTreeItem* _root = nullptr;
    TGraphicsGroup _wrapper;
    mutable QHash<quint64, QIcon> _shared_icons;
    mutable QIcon _scratch_icon;
};

// One step of vProjectTreeModel::updateSelection: marks the item's row when
// its object is selected and goes on with the item's children.
void update_selection(vTreeItem* item, vProjectTreeModel* model, QItemSelectionModel* selection,
                      const QModelIndex& parent);
