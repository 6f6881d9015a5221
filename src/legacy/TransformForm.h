#pragma once

#include <QPointF>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QToolButton;
class vDocument;

// A one-row panel for positioning and aligning the selection: anchor and
// null axis, the selection's position and two deltas, eight alignment
// buttons, a unit choice and two switches. Only the enabling by the size of
// the selection and the zeroing of the position by "Relative coordinates"
// act; the other handlers leave the document alone and no unit is
// converted.
class TransformForm : public QWidget
{
    Q_OBJECT

public:
    explicit TransformForm(QWidget* parent = nullptr);
    ~TransformForm() override;

    void checkEditControls(const vDocument& document);
    void applyPosition();
    QPointF getEditPosition() const;
    QPointF getSignEditPosition() const;

private slots:
    void on_actionAlign_Left_triggered();
    void on_actionAlign_Right_triggered();
    void on_actionAlign_Top_triggered();
    void on_actionAlign_Bottom_triggered();
    void on_actionAlign_Vertical_triggered();
    void on_actionAlign_Horizontal_triggered();
    void on_actionAlign_Horizontal_2_triggered();
    void on_actionAlign_Vertical_2_triggered();
    void on_editDeltaH_editingFinished();
    void on_editDeltaV_editingFinished();
    void on_editSelectedX_editingFinished();
    void on_editSelectedY_editingFinished();
    void on_anchor_currentIndexChanged(int index);
    void on_nullAxis_currentIndexChanged(int index);
    void on_checkRelativeWorkspace_toggled(bool checked);
    void on_toolButton_AlignHorizontalLine_clicked();
    void on_toolButton_AlignHorizontalLine_triggered(QAction* action);
    void on_relativeCoordinates_clicked(bool checked);
    void on_metricsCombo_activated(int index);
    void on_metricsCombo_currentIndexChanged(int index);
    void on_toolButton_AlignLeft_clicked();

    // Nothing connects these; a host calls them.
    void _selection_changed();
    void _reference_point_changed();
    void _project_changed();

private:
    QAction* _action(const char* name, const QString& text, const QString& icon);
    QToolButton* _button(const char* name, QAction* action);
    QComboBox* _anchor_box(const char* name);
    QDoubleSpinBox* _position_box(const char* name);

    QAction* _align_left = nullptr;
    QAction* _align_right = nullptr;
    QAction* _align_top = nullptr;
    QAction* _align_bottom = nullptr;
    QAction* _align_vertical = nullptr;
    QAction* _align_horizontal = nullptr;
    QAction* _align_horizontal_2 = nullptr;
    QAction* _align_vertical_2 = nullptr;

    QComboBox* _null_axis = nullptr;
    QComboBox* _anchor = nullptr;
    QDoubleSpinBox* _edit_selected_x = nullptr;
    QDoubleSpinBox* _edit_selected_y = nullptr;
    QDoubleSpinBox* _edit_delta_h = nullptr;
    QDoubleSpinBox* _edit_delta_v = nullptr;
    QComboBox* _metrics = nullptr;
    QCheckBox* _relative_coordinates = nullptr;
    QCheckBox* _relative_workspace = nullptr;
};
