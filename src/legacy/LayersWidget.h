#pragma once

#include "model/TGraphicsBase.h"

#include <QPointer>
#include <QWidget>

class ListWidget;
class QHBoxLayout;
class QKeyEvent;
class QResizeEvent;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TGraphicsGroup;
class vGLWidget;

// The layer list with a row of tool buttons under it: create a section, add
// a template at a free angle, remove the selection, move the selected object
// in the z-order and switch its mask's transparency. The buttons follow the
// view's selection; the list scrolls to the selected object.
class LayersWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LayersWidget(QWidget* parent);
    ~LayersWidget() override;

    // Nothing acts before the view is given, nor after it is gone.
    void init(vGLWidget* view);

    ListWidget* list() const { return _list; }
    // The template-kind chooser while it is open.
    QWidget* popup() const { return _popup; }

    // The angle for a new template in the group: one no template below it uses.
    static int _get_available_rotation(const TGraphicsGroup& group);

signals:
    void attachInfoChanged(bool noneSelected, int y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private slots:
    void _selection_changed();
    void _template_selected(uint tmpl_type);
    void _validate_controls();
    void on_createSection_clicked();
    void on_createTemplate_clicked();
    void on_removeObject_clicked();
    void on_sendToBack_clicked();
    void on_oneDown_clicked();
    void on_oneUp_clicked();
    void on_sendToFront_clicked();
    void on_transparentMaskButton_clicked(bool checked);
    void on_LayersWidget_customContextMenuRequested(QPoint pos);

private:
    void _build_form();
    // The one selected object that has an owner, for the z-order buttons.
    bool _single_owned(TGraphicsBase& object, TGraphicsGroup& owner) const;
    void _reorder(int (*index)(int count, int position), const QString& text);

    QPointer<vGLWidget> _view;
    ListWidget* _list = nullptr;
    QPointer<QWidget> _popup;

    QVBoxLayout* _vertical = nullptr;
    QScrollArea* _scroll = nullptr;
    QHBoxLayout* _buttons = nullptr;
    QToolButton* _create_section = nullptr;
    QToolButton* _create_template = nullptr;
    QToolButton* _remove_object = nullptr;
    QToolButton* _send_to_back = nullptr;
    QToolButton* _one_down = nullptr;
    QToolButton* _one_up = nullptr;
    QToolButton* _send_to_front = nullptr;
    QToolButton* _transparent_mask = nullptr;
};
