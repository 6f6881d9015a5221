#pragma once

#include "model/Shape.h"

#include <QWidget>

#include <memory>

class QAction;
class QActionGroup;
class QHBoxLayout;
class QKeySequence;
class QSettings;
class QToolButton;

// Four exclusive buttons choose the shape the form creator drags out. The
// choice is remembered between runs in the ("ui", "values") store, announced
// through formMaskChanged, follows choices made elsewhere, and each button's
// tool tip names the shape's current shortcut.
class FormCreatorToolPanel : public QWidget
{
    Q_OBJECT

public:
    explicit FormCreatorToolPanel(QWidget* parent);
    ~FormCreatorToolPanel() override;

    // Restores the stored shape, announces it once and starts following the
    // environment; the owner calls it once after construction.
    void init();

    // Writes the four keys, in the order rectangle, circle, free shape, empty form.
    void updateSettings(bool rectangle, bool circle, bool freeShape, bool emptyForm);

    // The shape whose action is checked, rectangle first.
    Shape currentShape() const;

signals:
    void formMaskChanged(const Shape& shape);

private slots:
    void on_actionSqare_triggered(bool checked);
    void on_actionCircle_triggered(bool checked);
    void on_actionFree_Form_triggered(bool checked);
    void on_actionEmptyRect_triggered(bool checked);
    void _tool_shape_changed(const Shape& shape);
    void _shortcut_changed(const QString& tag, const QKeySequence& sequence);

private:
    void _build_form();
    void _store(const Shape& shape);
    QAction* _action(int shape) const;
    QSettings& _settings();

    QActionGroup* _group = nullptr;
    QAction* _empty_rect = nullptr;
    QAction* _square = nullptr;
    QAction* _circle = nullptr;
    QAction* _free_form = nullptr;
    QHBoxLayout* _layout = nullptr;
    QToolButton* _empty_rect_button = nullptr;
    QToolButton* _square_button = nullptr;
    QToolButton* _circle_button = nullptr;
    QToolButton* _free_form_button = nullptr;
    // One store for the panel's life: Qt writes a burst of changes to disk
    // once, from the event loop, instead of once per choice.
    std::unique_ptr<QSettings> _store_object;
    bool _initialized = false;
};
