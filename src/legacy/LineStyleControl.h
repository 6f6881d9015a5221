#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

class QComboBox;
class QEvent;

// Editor of the line style of the templates it holds: four picture boxes for
// the curvature of the width, the terminal nodes, the caps and the smoothing
// of the width. The terminals and smoothing boxes take a typed number once
// their second item is chosen. Made by the property grouping's widget path,
// one per distinct setting.
class LineStyleControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit LineStyleControl(QWidget* parent = nullptr);
    ~LineStyleControl() override;

    void updateControls(const TGraphicsBase& object) override;
    // Writes what differs from what the boxes showed, as one undo step; a
    // form whose boxes show what the templates hold writes nothing.
    void valuesChanged() override;

    // Return or Enter confirms a typed number; so does leaving the box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_curvatureBox_currentIndexChanged(int index);
    void on_terminalsBox_currentIndexChanged(int index);
    void on_curveCup_currentIndexChanged(int index);
    void on_smoothThicknessBox_currentIndexChanged(int index);
    void _changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject);

private:
    struct Values
    {
        int curvature = 0;
        double terminals = 0;
        int cap = 0;
        int smoothing = 0;
    };

    Values _collect() const;
    void _choice_changed(QComboBox* box, int index);
    // Takes the typed text of an editable box as its number when it is one
    // and writes it; otherwise the box shows its number again.
    void _confirm(QComboBox* box);
    void _set_editable(QComboBox* box, bool editable);

    QComboBox* _curvature_box = nullptr;
    QComboBox* _terminals_box = nullptr;
    QComboBox* _cup_box = nullptr;
    QComboBox* _smooth_box = nullptr;
    // What the boxes showed when they were last loaded or written.
    Values _shown;
};
