#pragma once

#include "rendering/TFreeMesh.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;
class ViewTimer;
class vGLWidget;

// Switches and tunes the z-mask of the first selected free mesh: whether its
// cells hide one another, their stacking order and the mask's quality. A
// drag of the order slider rebuilds the mask once it rests. Writes straight
// into the mesh with no undo step.
class GatherWidget : public QWidget
{
    Q_OBJECT

public:
    // The view is also the panel's parent.
    explicit GatherWidget(vGLWidget* view);
    ~GatherWidget() override;

    const TFreeMesh& mesh() const { return _mesh; }
    // The debounce of the order slider; its interval is 200 ms.
    ViewTimer* rebuildTimer() const { return _timer; }

    void _update_controls();

    static constexpr int RebuildDelay = 200;

public slots:
    void _selection_changed();
    void _create_mask();

private slots:
    void on_gatherSwitcher_clicked(bool on);
    void on_mode_sliderPressed();
    void on_mode_sliderMoved(int value);
    void on_mode_sliderReleased();
    void on_quality_currentIndexChanged(int index);

private:
    // The order and quality the controls ask for, within what the mesh takes.
    int _order() const;
    int _quality(int index) const;
    void _refresh_view();

    vGLWidget* _view = nullptr;
    TFreeMesh _mesh;
    int _pressed_value = 0;
    ViewTimer* _timer = nullptr;
    bool _updating = false;

    QLabel* _label = nullptr;
    QSlider* _mode = nullptr;
    QComboBox* _quality_combo = nullptr;
    QToolButton* _gather_switcher = nullptr;
};
