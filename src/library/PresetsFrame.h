#pragma once

#include "library/vPresetTemplate.h"

#include <QString>
#include <QWidget>

class QKeyEvent;
class QResizeEvent;

namespace Ui {
class PresetsFrame;
}

// The four built-in preset packages as tabs of icons; forwards the preset the
// user picks. The mode decides what a pick and Escape do besides.
class PresetsFrame : public QWidget
{
    Q_OBJECT

public:
    enum Mode {
        PopupMode = 0,
        EditMode = 1,
        WizardMode = 2,
    };
    Q_ENUM(Mode)

    explicit PresetsFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PresetsFrame() override;

    // Stores the mode and adds the built-in packages; called once.
    void init(Mode mode);
    // Adds one tab for the package at the path (also when it cannot be read).
    void addPackage(const QString& path);
    void unselectItems();

    Mode mode() const { return _mode; }

signals:
    void presetSelected(vPresetTemplate preset);
    void presetCanceled();
    void requestUnselectItems();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void _preset_selected(const vPresetTemplate& preset);

private:
    void _layout_tab_labels(int width);

    Ui::PresetsFrame* ui;
    Mode _mode = PopupMode;
};
