#pragma once

#include "legacy/PropertiesBasics.h"

#include <QFrame>
#include <QPointer>
#include <QSet>

class ComboPropertyPerformer;
class QFormLayout;
class QHBoxLayout;
class QPushButton;
class QUndoCommand;
class QVBoxLayout;

// Editor of the template parameters of the templates it holds (all sharing one
// settings key): one row per parameter of the shown template's kind, and a
// button with the kind's icon that converts the held templates to another kind.
// Made by the property grouping's widget path, one per distinct setting.
class TemplatesParamsWidget : public QFrame, public PropertiesBasics
{
    Q_OBJECT

public:
    // Undo code of a parameter edit: a snapshot of the edited templates.
    static constexpr int UndoCode = 17;

    explicit TemplatesParamsWidget(QWidget* parent = nullptr);
    ~TemplatesParamsWidget() override;

    // Rebuilds every row for `object`, a stroke template.
    void updateControls(const TGraphicsBase& object) override;
    // Every row writes as it is edited: nothing is left to write here.
    void valuesChanged() override;

    // Ranges of the rows, as read when a row is built. A minimum is above 0
    // and no maximum is below its minimum, whatever the settings hold.
    static void intervalRange(double& minimum, double& maximum);
    static double cellMinimum(const TGraphicsBase& object);

private slots:
    void _double_property_changed(uint prop_id, double value);
    void _bool_property_changed(uint prop_id, bool value);
    void _int_property_changed(uint prop_id, int value);
    void _editing_started(QWidget* control);
    void _editing_finished(uint prop_id, QWidget* control);
    void _template_selected(uint type);
    void on_templateTypeButton_clicked();

private:
    QWidget* _get_template_control(const TGraphicsBase& object, uint prop_id, QWidget* parent);
    QWidget* _create_double_control(uint prop_id, const TGraphicsBase& object, double step, double minimum,
                                    double maximum, int decimals, const QString& units);
    QWidget* _create_bool_control(uint prop_id, const TGraphicsBase& object);
    QWidget* _create_parity_pos(uint prop_id, const TGraphicsBase& object);
    QWidget* _create_type_rotation(uint prop_id, const TGraphicsBase& object);
    QWidget* _create_type_morphing(uint prop_id, const TGraphicsBase& object);
    QWidget* _create_items_list(uint prop_id, const TGraphicsBase& object);
    QWidget* _create_type_convolution(uint prop_id, const TGraphicsBase& object);
    QWidget* _create_type_outlines(uint prop_id, const TGraphicsBase& object);
    QWidget* _create_editor_widget_button(uint prop_id, const TGraphicsBase& object);

    ComboPropertyPerformer* _perform_on(QWidget* box, uint prop_id, const TGraphicsBase& object);
    QWidget* _create_choice(uint prop_id, const TGraphicsBase& object, const QStringList& items);
    void _build_form();
    void _clear_rows();
    // One undo step per edit of a row: the first change of an edit records
    // it, later changes of the same edit only write, as long as that step is
    // still the last one done.
    void _store_undo_for(QObject* source, uint prop_id);
    // Shows the written value when the history step rebuilt the rows before
    // the templates took it.
    void _refresh_if_rebuilt(int generation);

    QHBoxLayout* horizontalLayout_2 = nullptr;
    QFormLayout* formLayout = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QPushButton* templateTypeButton = nullptr;
    // The chooser made by the last click of the type button; it deletes itself.
    QPointer<QWidget> _templates_popup;
    // The template the rows show, and how many times they were built.
    TGraphicsBase _shown;
    int _generation = 0;
    // The controls of the rows shown now: a row being taken down may still
    // report its end of edit, but writes no more.
    QSet<QObject*> _value_sources;
    QPointer<QObject> _edit_source;
    const QUndoCommand* _edit_command = nullptr;
};
