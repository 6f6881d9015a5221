#pragma once

#include "model/TLrSection.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QSlider;
class QToolButton;
class TLayer;
class vGLWidget;

// One row of view switches: the source picture shown or hidden with its
// opacity, automatic rendering, selection and bounds display, and the
// measurement unit. Every switch goes to the environment, which the view,
// the renderer and the other bars follow; the bar follows the environment's
// active layer, source visibility and unit in turn.
class ViewWidget : public QWidget
{
    Q_OBJECT

public:
    // The flags show or hide the auto-render, selection and bounds buttons.
    ViewWidget(QWidget* parent, bool autoRender, bool showSelection, bool showBounds);
    ~ViewWidget() override;

    void setShowSource(bool visible);
    void setShowSelection(bool on);
    void setVisibleBoundsButton(bool visible);

    const TLrSection& section() const { return _section; }

    // The unit a stored "measurement" stands for: a number from 0 to 2 is
    // taken as it is, anything else (absent, out of range, not a number) is
    // millimetres.
    static int boundedUnit(const QVariant& stored);

public slots:
    // The bar has no zoom buttons; these serve a caller that connects its own.
    void on_zoomToFit_clicked();
    void on_zoomOut_clicked();
    void on_zoomIn_clicked();
    void on_zoomToSelected_clicked();

private slots:
    void _active_layer_changed(const TLayer& layer);
    void _validate_controls();
    void _measurement_changed(int unit);

    void on_sourceVisible_clicked(bool checked);
    void on_sourceImageOpacity_sliderMoved(int position);
    void on_autoRenderButton_toggled(bool on);
    void on_showBoundsButton_toggled(bool on);
    void on_showSelectionButton_clicked(bool on);
    void on_measurementBox_currentIndexChanged(int index);
    void on_showSelectionButton_clicked();
    void on_sourceVisible_clicked();
    void on_showBoundsButton_clicked(bool on);

private:
    void _build_form();
    void _show_source(bool visible);
    // The view the stored section was taken from, while it still shows it.
    bool _section_alive() const;
    void _drop_section();

    TLrSection _section{vxGraphics()};
    QPointer<vGLWidget> _view;

    QHBoxLayout* _layout = nullptr;
    QToolButton* _source_visible = nullptr;
    QSlider* _source_opacity = nullptr;
    QToolButton* _auto_render = nullptr;
    QToolButton* _show_selection = nullptr;
    QToolButton* _show_bounds = nullptr;
    QComboBox* _measurement = nullptr;
};
