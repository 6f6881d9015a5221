#pragma once

#include "library/ButtonHandler.h"
#include "library/vPresetTemplate.h"

#include <QFrame>
#include <QList>

class PresetsFrame;
class QEvent;
class QPushButton;
class vGLWidget;

namespace Ui {
class MiniBrowserTemplates;
}

// A strip of large buttons, one per strokes group directly under the
// document model, each showing the preview of the preset its group was made
// from. Checking a button selects that group alone; "Add strokes" opens the
// preset browser as a popup and adds a group made from the chosen preset;
// "Remove strokes" deletes the selected groups as one undo step.
class MiniBrowserTemplates : public QFrame
{
    Q_OBJECT

public:
    explicit MiniBrowserTemplates(QWidget* parent = nullptr);
    ~MiniBrowserTemplates() override;

    // Follows the view's document from its next model change on.
    void setWorkspace(vGLWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void _update_model();
    void _add_button_clicked();
    void _remove_button_clicked();
    void _edit_preset_button_clicked();
    void _preset_selected(const vPresetTemplate& preset);
    void _unselect_all();
    void _selection_changed(const vxGraphics& object, bool group);
    void _preset_canceled();
    void _check_selection();
    void _preset_changed(const TGraphicsBase& object);

private:
    void _update_list(const QList<TGraphicsBase>& objects);
    void _remove_selected();
    bool _have_selected();
    vPresetTemplate _get_selected_preset() const;
    void _update_preset_button(const vPresetTemplate& preset);
    int _get_available_rotation();

    Ui::MiniBrowserTemplates* ui;
    vGLWidget* view = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    PresetsFrame* presetsPopup = nullptr;
    QList<ButtonHandler> buttons;
};
