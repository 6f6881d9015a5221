#pragma once

#include "plugins/TCustomTemplate.h"

#include <QPushButton>

// The row of a plug-in template: opens the plug-in's editor of the template in
// a dock of the main window.
class EditorButton : public QPushButton
{
    Q_OBJECT

public:
    EditorButton(const QString& text, const TCustomTemplate& object, QWidget* parent = nullptr);
    ~EditorButton() override;

private slots:
    void _pressed();

private:
    // Says why no editor opens, without holding up the panel.
    void _refuse(const QString& text);

    TCustomTemplate _template;
};
