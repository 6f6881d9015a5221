#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QtColorPicker;

// The "Editor" page of the preferences: the limits of stroke thickness,
// interval and terminal length, the backup switch and the two selection
// colours on one tab; the menu actions with their keyboard shortcuts on the
// other. Nothing reaches the stores or the actions before accept().
class PrefEditor : public QWidget
{
    Q_OBJECT

public:
    explicit PrefEditor(QWidget* parent = nullptr);
    ~PrefEditor() override;

    void accept();
    void fillActions(const QList<QAction*>& actions);
    // The shortcut an action will have after accept().
    QKeySequence pendingShortcut(QAction* action) const;

    QTabWidget* tabs() const { return _tabs; }
    QTableWidget* table() const { return _table; }

private slots:
    void on_thicknessMin_valueChanged(double value);
    void on_intervalMin_valueChanged(double value);
    void on_tableWidget_itemChanged(QTableWidgetItem* item);
    void on_pushButton_clicked();
    void on_comboBox_currentIndexChanged(int index);

private:
    void _build();
    void _load();
    void _fill_table();
    void _show_shortcut(QTableWidgetItem* item, const QKeySequence& shortcut);
    QAction* _holder_of(const QKeySequence& shortcut, const QAction* except) const;

    QTabWidget* _tabs = nullptr;
    QCheckBox* _save_backup = nullptr;
    QDoubleSpinBox* _thickness_min = nullptr;
    QDoubleSpinBox* _thickness_max = nullptr;
    QDoubleSpinBox* _interval_min = nullptr;
    QDoubleSpinBox* _interval_max = nullptr;
    QDoubleSpinBox* _terminal_max = nullptr;
    QLabel* _quality_label = nullptr;
    QComboBox* _quality = nullptr;
    QtColorPicker* _selected_color = nullptr;
    QtColorPicker* _frame_color = nullptr;
    QComboBox* _mask_action = nullptr;
    QTableWidget* _table = nullptr;
    QPushButton* _reset = nullptr;

    QList<QAction*> _actions;
    QHash<QAction*, QKeySequence> _pending;
    bool _filling = false;
};
