#pragma once

#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"
#include "panels/ModelItem.h"
#include "panels/vDataProvider.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QVector>
#include <QWidget>

class QImage;
class QPixmap;
class QSize;
class TStrokesTemplate;
class vGLWidget;

// The bridge between the two QML side panels and the program, one per main
// window, reached from both scenes as "dataServer". It owns the eight data
// providers of the Properties panel and refills them from the selection (or
// from the default strokes when nothing is selected), and keeps the tree of
// rows that the Layers panel shows.
class vDataServer : public QObject
{
    Q_OBJECT

public:
    enum SelectionMode { SelectOne = 1, SelectAdd = 2, SelectBetween = 3 };
    Q_ENUM(SelectionMode)

    enum Actions {
        AddLayer = 1,
        AddForm = 2,
        AddTmpl = 3,
        RemoveSelected = 4,
        LockSelected = 5,
        PinSelected = 6,
        MaskTransparent = 7,
        CloneStrokes = 8,
        FusionOfTemplates = 9,
        EditingStarted = 10,
        EditingFinished = 11
    };
    Q_ENUM(Actions)

    enum Panels { LayersPanel = 1, PropertiesPanel = 2 };
    Q_ENUM(Panels)

    explicit vDataServer(vGLWidget* view = nullptr);
    ~vDataServer() override;

    vGLWidget* view() const { return _view; }
    // The provider of a control code; null for any other code.
    vDataProvider* provider(int control_code) const { return _providers.value(control_code, nullptr); }
    QWidget* panel(Panels panel) const { return _panels.value(int(panel), nullptr); }
    const QList<ModelItem*>& rows() const { return _rows; }

    // ---- panel accessors
    Q_INVOKABLE int getPanelsCount() const { return 8; }
    Q_INVOKABLE int getControlId(int index) const;
    Q_INVOKABLE vDataProvider* getDataProvider(int index) const;
    Q_INVOKABLE void setPanel(Panels panel, QWidget* container);
    Q_INVOKABLE bool isShowParametersSelection() const;

    // ---- control building
    Q_INVOKABLE void buildDefaultControls();
    Q_INVOKABLE void changeColor(uint object_id, Panels panel, int x, int y);

    // ---- the layer rows
    Q_INVOKABLE ModelItem* getModelRoot() const { return _model_root; }
    Q_INVOKABLE int modelItemsCount() const { return _rows.size(); }
    Q_INVOKABLE ModelItem* modelItemAt(int row) const;
    Q_INVOKABLE bool modelItemAtIsShown(int row) const;
    Q_INVOKABLE int modelItemAtLevel(int row) const;
    Q_INVOKABLE int modelItemAtObjectId(int row) const;
    // Counts the row rebuilds; a reader that saw the previous one can ask
    // changedRows() instead of reading every row again.
    Q_INVOKABLE int rowsSerial() const { return int(_rows_serial); }
    // The rows whose item, shown flag or level differ from what they were
    // after the previous rebuild, in increasing order; undefined when that
    // cannot be told (the row count changed, or a rebuild went by unasked),
    // and the reader must compare every row.
    Q_INVOKABLE QVariant changedRows();
    Q_INVOKABLE bool containsItem(ModelItem* item) const { return item && _rows.contains(item); }
    Q_INVOKABLE ModelItem* modelItemByObjectId(int id) const;
    Q_INVOKABLE bool hasSelected() const;
    Q_INVOKABLE int selectionCount() const;
    Q_INVOKABLE ModelItem* selectedItemAt(int index) const;
    Q_INVOKABLE void setSelected(int object_id, bool selected, SelectionMode mode);
    Q_INVOKABLE void unselectAll();
    Q_INVOKABLE void selectNext(ModelItem* model_item, bool keep_selection);
    Q_INVOKABLE void selectPrev(ModelItem* model_item, bool keep_selection);
    // Drags: the dragged object, with the selected objects of its type code,
    // goes before, after or into the target. A drop that would put a group
    // inside itself is refused whole.
    Q_INVOKABLE void insertBefore(ModelItem* object, ModelItem* target);
    Q_INVOKABLE void insertAfter(ModelItem* object, ModelItem* target);
    Q_INVOKABLE void insertTo(ModelItem* object, ModelItem* target);
    Q_INVOKABLE void notifyDragStarted() { emit dragStarted(); }
    Q_INVOKABLE void notifyDragFinished() { emit dragFinished(); }

    // ---- the action bar
    Q_INVOKABLE void doAction(int action);
    Q_INVOKABLE void doAction(int action, bool on);
    // mouseX, mouseY: the click in the panel view's own coordinates.
    Q_INVOKABLE void requestContextMenu(Panels panel, int mouseX, int mouseY);
    Q_INVOKABLE void requestAddHalftoneItemTo(int index, int objectId);
    Q_INVOKABLE void removeHalftoneItem(int index, int objectId);

    // Item trees of replaced documents not yet deleted (tests count them).
    int trashedTreesCount() const { return _trash.size(); }

public slots:
    void buildControls();

signals:
    void controlsBuilded(bool has_controls);
    void modelInstalled();
    void updateUIRequest();
    void selectionChanged();
    void modelChanged();
    void itemsRemoved();
    void itemsAdded();
    void renderingStarted();
    void renderingProgress();
    void renderingFinished();
    void parameterChanged(int paramId);
    void dragStarted();
    void dragFinished();
    // Declared for the panels; the bridge never emits them.
    void hideProperties();
    void showProperties();
    void duskyProperties();
    void hideLayers();
    void showLayers();
    void duskyLayers();
    // Escape was pressed on the canvas (relayed from the view).
    void pressedEsc();

private slots:
    void _selection_group_changed(const TGraphicsGroup& selection);
    void _selection_changed();
    void _changed_template(const TGraphicsBase& old_template, const TGraphicsBase& new_template);
    void _document_installed(const TGraphicsBase& model);
    void _model_changed();
    void _rendering_started(const QString& title);
    void _rendering_progress(const QString& title, int progress);
    void _rendering_finished(bool success);
    void _rendering_done(uint object_id);
    void _selected_removed();
    void _items_added();
    void _parameter_changed(int paramId);
    void _preview_changed(const TGraphicsBase& object);
    void _gather_changed(const TGraphicsBase& object);

private:
    void _build_controls();
    // Refills every provider from the group; whether any now has a key.
    bool _fill(const TGraphicsGroup& group);
    void _clear_templates();
    void _update_model_items();
    void _visit(ModelItem* item);
    void _clear_trash();
    // The dragged object and the selected objects of its type code, in the
    // selection's order; empty when the drop would make a cycle in `group`.
    QList<TGraphicsBase> _moving_list(const TGraphicsBase& dragged, const TGraphicsBase& group) const;
    void _insert_beside(ModelItem* object, ModelItem* target, bool after);

    QMap<int, vDataProvider*> _providers;
    vGLWidget* _view = nullptr;
    ModelItem* _model_root = nullptr;
    QList<ModelItem*> _trash;
    QList<ModelItem*> _rows;
    // The item of every object the last rebuild reached, by object id. The
    // table is kept from one rebuild to the next (rows rarely change between
    // commands): each entry carries the mark of the rebuild that last met
    // it, and entries no rebuild met any more are swept out.
    struct IdEntry
    {
        ModelItem* item = nullptr;
        quint32 mark = 0;
    };
    QHash<int, IdEntry> _items_by_id;
    int _fresh_ids = 0;
    ModelItem* _item_by_id(int id) const;
    QSet<ModelItem*> _preview_set;
    QMap<int, QWidget*> _panels;
    bool _panel_selecting = false;
    int _anchor_row = -1;
    quint32 _visit_mark = 0;
    // What each row showed when changedRows() last looked, and after which
    // rebuild that was.
    struct RowState
    {
        ModelItem* item = nullptr;
        bool shown = false;
        int level = 0;
        bool operator!=(const RowState& other) const
        {
            return item != other.item || shown != other.shown || level != other.level;
        }
    };
    QVector<RowState> _row_states;
    quint32 _rows_serial = 0;
    quint32 _states_serial = 0;
    QVariant _changed_rows;

    // ---- preview images: kind icons, halftone item previews, row previews
public:
    // The icon of a built-in template kind; empty for any other type code.
    static QString getTemplateIconSource(int type);
    // Every picture the panels' image provider hands out, by image id.
    QPixmap _request_pixmap(const QString& id, QSize* size, const QSize& requested);
    QPixmap _request_template_icon(const QStringList& parts, QSize* size, const QSize& requested);
    QPixmap _request_template_item_preview(const QStringList& parts, QSize* size, const QSize& requested);
    // The kind's row mask in the template's colour.
    static QImage _get_template_preview(const TStrokesTemplate& strokes);

private:
    void _notify_update_preview();
};
