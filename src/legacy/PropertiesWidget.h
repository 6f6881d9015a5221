/*
 * Holds what the panel carries from one selection to the next: the group, a template selected on
 * its own and the id of the page. The accessors hand out child widgets that the panel owns through
 * Qt's parent chain, so callers must not delete them.
 */
#pragma once

#include "model/TGraphicsGroup.h"
#include "templates/TStrokesTemplate.h"

#include <QSet>
#include <QWidget>

class LineControl;
class QComboBox;
class QHBoxLayout;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The widget properties panel: a combo box offers the property ids of the
// selected templates, and under it a page shows the editors of the chosen
// group, one framed editor per set of equal settings.
class PropertiesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PropertiesWidget(QWidget* parent);
    ~PropertiesWidget() override;

    const TStrokesTemplate& currentTemplate() const { return _template; }
    unsigned int currentPageId() const { return _page_id; }
    const TGraphicsGroup& selectionGroup() const { return _group; }

    QWidget* propertiesButtons() const { return _buttons; }
    QComboBox* propertiesCombo() const { return _combo; }
    QToolButton* refreshButton() const { return _refresh; }
    QStackedWidget* stackedWidget() const { return _stack; }

public slots:
    void _selection_group_changed(const TGraphicsGroup& group);
    void _line_control_editing_started(LineControl* control);
    void _line_control_editing_finished(LineControl* control);

private slots:
    // Connected by name: the middle part must match the child's object name.
    void on_propertiesCombo_currentIndexChanged(int index);
    void on_toolButton_clicked();

private:
    void _build_form();
    void _build_properties_combo_box();
    bool _collect_properties(const TGraphicsGroup& group, QSet<unsigned int>& ids);
    void _build_properties_page(unsigned int id);
    void _hide_pages();
    void _show_properties_page();
    void _insert_properties_widget(QWidget* widget);

    // Set when the selection is exactly one template; any other non-null selection resets it to a
    // default-constructed value.
    TStrokesTemplate _template;
    // 0 until a page is first asked for. It outlives a change of selection, so the same id can be
    // chosen again.
    unsigned int _page_id = 0;
    TGraphicsGroup _group;

    QVBoxLayout* _layout = nullptr;
    QWidget* _buttons = nullptr;
    QComboBox* _combo = nullptr;
    QToolButton* _refresh = nullptr;
    QStackedWidget* _stack = nullptr;
    QWidget* _properties_page = nullptr;
    QWidget* _hide_page = nullptr;
};
