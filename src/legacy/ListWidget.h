#pragma once

#include "legacy/ListRowWidget.h"
#include "model/TGraphicsBase.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/vxObjectAcceptor.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QVector>

class QMoveEvent;
class QSpacerItem;
class QVBoxLayout;
class TGraphicsGroup;
class ViewTimer;

// The document's layer tree as a stack of rows: the model section on top,
// under each expanded section its sub-sections and free meshes, under each
// expanded free mesh its templates, the last child first. Rows are kept by
// object id across rebuilds; a rebuild moves, adds and deletes rows and
// redoes the look of those whose object changed.
class ListWidget : public QFrame
{
    Q_OBJECT

public:
    // Clears the expanded flag of every strokes group it visits.
    class TemplatesCollapser : public vxObjectAcceptor
    {
    public:
        ~TemplatesCollapser() override;
        bool acceptObject(vxGraphics& object) override;
    };

    // Delay of the request that the view announce the selection's details
    // again after a click.
    static constexpr int DetailsDelay = 100;

    explicit ListWidget(QWidget* parent);
    ~ListWidget() override;

    // Expands the containers down to the first selected object, rebuilds and
    // gives the top of its row; false when nothing is selected.
    bool findSelectedRow(int& top);

    // The rows in display order.
    QList<ListRowWidget*> rows() const;
    ListRowWidget* rowOf(const TGraphicsBase& object) const;
    const TLrSection& root() const { return _root; }
    ViewTimer* detailsTimer() const { return _details_timer; }

    void _update_list();
    void _update_attach_info();

signals:
    void attachInfoChanged(bool noneSelected, int y);

protected:
    void moveEvent(QMoveEvent* event) override;

private slots:
    void _active_layer_changed(const TLayer& layer);
    void _changed_object(const TGraphicsBase& old_object, const TGraphicsBase& new_object);
    void _document_installed(const TGraphicsBase& object);
    void _rendering_finished(bool success);
    void _row_selected(ListRowWidget* row, Qt::KeyboardModifiers modifiers);

private:
    void _emit_attach_info(const QList<ListRowWidget*>& selected);
    bool _find_selected(const TGraphicsGroup& group);
    // Each step gives what the rows below its object inherit, so that no
    // row walks up its chain of owners; the top row has no such state.
    ListRowWidget::OwnerLook _row_step(const TGraphicsBase& object, int depth, bool& anySelected,
                                       const ListRowWidget::OwnerLook* owners);
    void _add_section_rows(const TGraphicsBase& object, int depth, bool& anySelected,
                           const ListRowWidget::OwnerLook* owners);
    void _add_mesh_rows(const TGraphicsBase& object, int depth, bool& anySelected,
                        const ListRowWidget::OwnerLook* owners);
    void _add_template_row(const TGraphicsBase& object, int depth, bool& anySelected,
                           const ListRowWidget::OwnerLook* owners);

    // What the last rebuild met at each place of the list. While the same
    // object is at the same place, the next rebuild takes its row from here
    // instead of looking it up by id, and checks its look and indent
    // against the copy here instead of asking the row: a list of thousands
    // of unchanged rows then touches none of their widgets nor the id table.
    // A place only ever names a row the rebuild that wrote it showed, and
    // the places are dropped whenever rows are; the object cannot be another
    // at the same address because the row holds it.
    struct Place
    {
        const GraphicsData* object = nullptr;
        ListRowWidget* row = nullptr;
        StrokesGroupData* group = nullptr;
        StrokesTemplateData* templ = nullptr;
        ListRowWidget::MeshCache mesh;
        ListRowWidget::Look look;
        int depth = -1;
        bool styled = false;
    };

    TLrSection _root;
    // Every row there is, by its object's id.
    QHash<uint, ListRowWidget*> _rows;
    QVector<Place> _places;
    // ListRowWidget::lookGeneration() after the last rebuild: when a row was
    // restyled or lost its preview in between, every row is asked again.
    quint64 _look_generation = 0;
    QVBoxLayout* _layout = nullptr;
    QSpacerItem* _spacer = nullptr;
    // Guarded: a rebuild or a replaced template deletes rows, and a Shift
    // click must then find no anchor rather than a freed row.
    QPointer<ListRowWidget> _anchor;
    TGraphicsBase _first_selected;
    int _first_selected_top = 0;
    int _running_height = 0;
    // Whether the rebuild under way found every object at the place it had
    // in the last one; then the rows are the same as after it.
    bool _places_kept = false;
    bool _updating = false;
    // The rows the rebuild under way shows, in order, and those of them
    // that are selected.
    QVector<ListRowWidget*> _shown;
    // The rows in the layout's order after the last rebuild.
    QVector<ListRowWidget*> _placed;
    QList<ListRowWidget*> _selected_rows;
    ViewTimer* _details_timer = nullptr;
};
