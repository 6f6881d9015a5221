#pragma once

#include "templates/TStrokesTemplate.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// The edge settings of the first selected stroke template: whether its
// strokes form an edge, are taken globally, whether strokes and dashes are
// cut where they cross, the orientation of the crossing dashes and the edge
// multiplier. Follows the selection; writes straight into the template with
// no undo step.
class EdgesTmplForm : public QWidget
{
    Q_OBJECT

public:
    explicit EdgesTmplForm(QWidget* parent = nullptr);
    ~EdgesTmplForm() override;

    const TStrokesTemplate& editedTemplate() const { return _template; }

public slots:
    void _validate_controls();

private slots:
    void on_edgeButton_clicked(bool checked);
    void on_edgeGlobal_clicked(bool checked);
    void on_edgedStrokes_clicked(bool checked);
    void on_edgedDashes_clicked(bool checked);
    void on_edgeOrientation_currentIndexChanged(int index);
    void on_multiplierSpin_editingFinished();

private:
    QList<QWidget*> _controls() const;
    bool _line_mode() const;
    // The document is modified; the view repaints and renders again.
    void _finish(bool written);

    TStrokesTemplate _template;
    // The multiplier as the field showed it after the last load: a value the
    // field cannot hold is not rewritten by merely leaving it.
    double _shown_multiplier = 1.0;

    QCheckBox* _edge_button = nullptr;
    QCheckBox* _edge_global = nullptr;
    QCheckBox* _edged_strokes = nullptr;
    QCheckBox* _edged_dashes = nullptr;
    QLabel* _label = nullptr;
    QDoubleSpinBox* _multiplier_spin = nullptr;
    QComboBox* _edge_orientation = nullptr;
};
