#pragma once

#include "model/vxGraphics.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

class QAbstractItemModel;
class QContextMenuEvent;
class QItemSelection;
class QResizeEvent;
class TGraphicsGroup;
class TemplatesList;
class vCurve;
class vGLWidget;
class vProjectTreeModel;

namespace Ui {
class vLayersForm;
}

// The layers form: the document tree of a view in a four-column tree (name,
// active section, visibility, lock) over a row of tool buttons that create a
// section, add a template, remove the selection and move the selected object
// in z order. The tree's selection and the document's follow each other.
class vLayersForm : public QWidget
{
    Q_OBJECT

public:
    explicit vLayersForm(QWidget* parent = nullptr);
    ~vLayersForm() override;

    // Installs the model and the view the panel works on; with `deleteOld`
    // the model shown before is deleted.
    void setTreeModel(QAbstractItemModel* model, vGLWidget* view, bool deleteOld);
    QAbstractItemModel* treeModel() const;
    void updateModel();

    // The angle a new template of the group gets: one its templates do not use yet.
    static int _get_available_rotation(const TGraphicsGroup& group);

public slots:
    void invalidateModel();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void _update_selection();
    void _selection_changed(const vxGraphics& group, bool isGroup);
    void _tree_selection_changed(const QItemSelection& selected, const QItemSelection& deselected);
    void _current_changed(const QModelIndex& current, const QModelIndex& previous);
    void _basic_comp_changed(const vCurve& curve);
    void _transaction_finished();
    void _strokes_render_progress(const QString& text, int percent);
    void _index_expanded(const QModelIndex& index);
    void _index_collapsed(const QModelIndex& index);
    void _template_selected(uint type);
    void _model_reset();

    void on_treeView_clicked(QModelIndex index);
    void on_iconSize_valueChanged(int value);
    void on_createSection_clicked();
    void on_removeObject_clicked();
    void on_sendToBack_clicked();
    void on_oneDown_clicked();
    void on_oneUp_clicked();
    void on_sendToFront_clicked();
    void on_createTemplate_clicked();

private:
    void _update_columns();
    void _update_controls();
    vxGraphics _update_model_selection();
    void _notify_selection_changed(const vxGraphics& object);
    void _restore_expanded();
    // Sends the view's first selected object to the display row `rowOf(n, p)`
    // of its owner (n children, the object at child position p).
    void _reorder(int (*rowOf)(int n, int p), const QString& text);
    vProjectTreeModel* _tree_model() const;
    vxGraphics _object_of(const QModelIndex& index) const;

    Ui::vLayersForm* ui;
    QPointer<vGLWidget> _view;
    bool _guard = false;
    // Object ids of the expanded rows, in the order they opened: indexes
    // would not survive the resets that follow every document change.
    QList<quint32> _expanded;
    TemplatesList* _popup = nullptr;
};
