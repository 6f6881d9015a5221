#pragma once

#include "dialogs/Bar_SingleNodeUi.h"
#include "geometry/vCurve.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "view/TransformFrame.h"

#include <QList>
#include <QSet>
#include <QVector>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QWidget>

class QAction;
class QActionGroup;
class QButtonGroup;
class QToolButton;
class vAbstractTool;
class vGLWidget;
class ViewTimer;

// The context bar of the selection: position and size of the selected free
// meshes about a chosen anchor, in display units or percent, with flips and
// alignment (each edit one undo entry); node buttons for the curve under
// edit; the stroke options of a selected template and the z-mask options of
// a selected form; the pen's continue switch and the plug-in buttons. It
// re-reads the selection after every change, coalesced on a short timer.
class TransformBar : public QWidget, public Ui::Bar_SingleNode
{
    Q_OBJECT

public:
    enum Button {
        PanelHistory = 0,
        PanelLayers = 1,
        PanelProperties = 2,
        PanelPreview = 3,
        InsertRowLeft = 4,
        InsertRowRight = 5,
        InsertRowAbove = 6,
        InsertRowBelow = 7,
    };
    Q_ENUM(Button)

    explicit TransformBar(QWidget* parent = nullptr);
    ~TransformBar() override;

    // The dark look is the one the tool bar uses; without it the bar carries
    // no style sheet of its own.
    void setDarkUI(bool dark);
    bool darkUI() const { return _dark_ui; }

    // The button lent to the tool bar for the value; null for any value
    // outside the enumeration.
    QToolButton* getButton(Button which) const;

    // Shows the button exactly when the plug-in host has an action for the
    // type, and keeps button and action in step both ways.
    static void appendAction(unsigned int type, QToolButton* button);

    QTransform getTransform(double sx, double sy) const;
    QPixmap getPixmap(const QString& fileName) const;
    void performNotify(const QString& text);
    void performUpdate(const QRectF& rect);

    // What the bar gathered at its last collection, and how often it has
    // refreshed its controls.
    const QVector<TFreeMesh>& collectedMeshes() const { return _collected_meshes; }
    QRectF collectedRect() const { return _collected_rect; }
    int refreshCount() const { return _refresh_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void _selection_changed();
    void _on_timer_update_controls();
    void _update_values();
    void _transform_activated();
    void _node_selected(const vCurve& curve, int index);
    void _update_controls();
    void _update_align();
    void doUnitsW(QAction* action);
    void doUnitsH(QAction* action);
    void doSelectorCenter(TransformFrameControl center);
    void doButtonOffset(bool checked);
    void doEditX();
    void doEditY();
    void doEditW();
    void doEditH();
    void doFlipH();
    void doFlipV();
    void doDirAction(QAction* action);
    void doQualityAction(QAction* action);
    void _zorder_timeout();

    void on_buttonLink_clicked(bool checked);
    void on_buttonAlignLeft_clicked();
    void on_buttonAlignH_clicked();
    void on_buttonAlignRight_clicked();
    void on_buttonAlignTop_clicked();
    void on_buttonAlignV_clicked();
    void on_buttonAlignBottom_clicked();
    void on_nodeSmooth_clicked(bool checked);
    void on_nodeUnsmooth_clicked(bool checked);
    void on_openButton_clicked();
    void on_closeButton_clicked();
    void on_buttonCrossStrokes_clicked(bool on);
    void on_buttonLocalStrokes_clicked(bool on);
    void on_buttonCrossedStrokes_clicked(bool on);
    void on_editS_editingFinished();
    void on_editS_returnPressed();
    void on_editB_editingFinished();
    void on_editB_returnPressed();
    void on_button3d_toggled(bool on);
    void on_zOrder_sliderMoved(int value);
    void on_maskByForm_toggled(bool on);
    void on_buttonPenContinue_clicked(bool on);

private:
    void _collect_selected(const QList<TGraphicsBase>& objects, int depth);
    // Drops every form gathered a second time, keeping the first.
    void _drop_repeated_meshes();
    QRectF _meshes_bounds() const;
    // What the fields show: the bounds of the forms the bar edits, or of the
    // locked forms of the selection when it edits none.
    QRectF _shown_bounds() const;
    void _show_values(const QRectF& bounds);
    void _set_position(const QPointF& point);
    void _edit_position(QLineEdit* edit, bool horizontal);
    void _edit_size(bool width);
    // How far from the origin a typed position or size may take the forms:
    // a few hundred times the page, never beyond the geometry's own limit.
    double _coordinate_limit() const;
    // Whether the forms' bounds, moved by the transform, stay in that range.
    bool _within_limits(const QTransform& transform) const;
    // The least and the greatest factor a typed width (or height) may scale
    // the forms by, both sides with the link.
    double _least_factor(bool width, bool linked) const;
    double _greatest_factor(bool width, bool linked) const;
    // A typed text the field cannot take stays, marked, with a tip naming
    // the range (in the field's unit); nothing is applied. A key typed,
    // Escape or other forms gathered take the mark away.
    void _refuse(QLineEdit* edit, double low, double high, const QString& unit);
    void _clear_refusal(QLineEdit* edit);
    void performTransform(const QString& text, const QTransform& transform);
    void doAlignH(const QList<TGraphicsBase>& objects, int control, const QString& title);
    void doAlignV(const QList<TGraphicsBase>& objects, int control, const QString& title);
    void _align(const QList<TGraphicsBase>& objects, int control, const QString& title, bool horizontal);
    void _update_template_controls(const TStrokesTemplate& strokesTemplate);
    void _update_node_controls();
    void _smooth_nodes(bool smooth);
    void _edit_length(QLineEdit* edit, bool white);
    // Options live outside undo; the document still counts as changed.
    void _mark_modified();
    // The form's z-mask was switched or rebuilt: the view shows it and it renders again.
    void _z_mask_changed();
    void _set_selector_entry(class YSelector* selector, QActionGroup* group, int index);
    // Widens a units label to its longest entry in the font it has now.
    static void _fit_units_label(class YSelector* selector);
    // Widens the position and size fields, and the groups holding them, to
    // what the fields' current font needs.
    void _fit_fields();
    // Polishes the bar and its widgets anew from the look they are in now:
    // style sheets and the application's palette. Polished again over an
    // earlier look, a widget keeps that look's colours.
    void _polish_anew();

    // Gathered anew after every selection change: a vector keeps its room
    // between gatherings.
    QVector<TFreeMesh> _collected_meshes;
    // Forms of the selection the bar may not edit: only shown.
    QVector<TFreeMesh> _locked_meshes;
    QRectF _current_rect;
    QRectF _collected_rect;
    // The forms' bounds as the last collection measured them, which the
    // refresh that follows shows unless anything since may have moved them.
    QRectF _collected_meshes_rect;
    bool _collected_meshes_rect_fresh = false;
    QPointF _anchor_point;
    TStrokesTemplate _current_template;
    TFreeMesh _current_mesh;
    vCurve _current_curve;
    bool _edits_enabled = true;
    bool _width_in_percent = false;
    bool _height_in_percent = false;
    QActionGroup* _width_units = nullptr;
    QActionGroup* _height_units = nullptr;
    QActionGroup* _cross_directions = nullptr;
    QActionGroup* _zmask_qualities = nullptr;
    QButtonGroup* _smooth_group = nullptr;
    bool _plugins_bound = false;
    ViewTimer* _refresh_timer = nullptr;
    ViewTimer* _zorder_timer = nullptr;
    bool _dark_ui = false;
    int _refresh_count = 0;
};
