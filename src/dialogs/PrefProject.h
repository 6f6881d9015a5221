#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QWidget;
class QtColorPicker;

// The "Project" page of the preferences: whether the current document works
// without a source picture, the page colour, how strokes are exported, the
// deprecated tools and the quick-help language. The page only shows values
// while the dialog is open; accept() stores them all and sets the
// document's flag, so that Cancel leaves everything as it was.
class PrefProject : public QWidget
{
    Q_OBJECT

public:
    explicit PrefProject(QWidget* parent = nullptr);
    ~PrefProject() override;

    void accept();

private slots:
    void on_exportStrokesMode_currentIndexChanged(int index);
    void on_sourceBox_currentIndexChanged(int index);
    void on_checkOptimization_clicked(bool checked);
    void on_expDetails_editingFinished();
    void on_expError_editingFinished();
    void on_langComboBox_currentIndexChanged(int index);

private:
    void _build();
    void _load();
    void _update_controls();
    void _accept_export_strokes_mode(int mode);
    void _raster_mask_toggled(bool on);

    QComboBox* _source = nullptr;
    QtColorPicker* _background = nullptr;
    QComboBox* _mode = nullptr;
    QLabel* _per_mm_label = nullptr;
    QDoubleSpinBox* _per_mm = nullptr;
    QCheckBox* _optimization = nullptr;
    QWidget* _details_panel = nullptr;
    QDoubleSpinBox* _details = nullptr;
    QLabel* _error_label = nullptr;
    QDoubleSpinBox* _error = nullptr;
    QCheckBox* _raster_mask = nullptr;
    QComboBox* _language = nullptr;
};
