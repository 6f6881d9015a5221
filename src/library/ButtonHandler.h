#pragma once

#include "model/TGraphicsBase.h"
#include "rendering/TStrokesGroup.h"

#include <QObject>

class QPushButton;
class vGLWidget;
class vPresetTemplate;

// The binding of one strip button to its strokes group: a click selects the
// group (and its templates) alone in the view, or clears the selection.
class ButtonHandlerData : public QObject, public GraphicsBaseData
{
    Q_OBJECT

public:
    ButtonHandlerData(QPushButton* button, const TStrokesGroup& group, vGLWidget* view);
    ~ButtonHandlerData() override;

    // A binding belongs to one button: it cannot be copied.
    GraphicsData* createData() const override;

    QPushButton* button;
    TStrokesGroup group;
    // True while the button's own click is applied: the selection signals it
    // causes must not take the check state the user gave the button.
    bool updating = false;
    vGLWidget* view;

public slots:
    void _button_checked(bool checked);
};

class ButtonHandler : public TGraphicsBase
{
public:
    ButtonHandler(QPushButton* button, const TGraphicsBase& group, vGLWidget* view);

    ButtonHandlerData* data() const { return static_cast<ButtonHandlerData*>(static_cast<GraphicsBaseData*>(_d)); }
    ButtonHandlerData* operator->() const { return data(); }

    TStrokesGroup mesh() const;
    // The preset the group was made from; null when it holds none.
    vPresetTemplate preset() const;
    void uncheck() const;
    void checkSelected() const;
    // The preset's preview as the icon, its caption as the tooltip.
    void updateView() const;
};
