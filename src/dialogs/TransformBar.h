#pragma once

#include <QWidget>

class QToolButton;

// The context bar of the selection, placed under the row of the top tool
// bar. For now it holds the buttons it lends to the tool bar: the four panel
// switches and the four buttons that insert a row or a column into a form
// grid (hidden until a grid is under edit).
class TransformBar : public QWidget
{
    Q_OBJECT

public:
    enum Button {
        PanelHistory = 0,
        PanelLayers = 1,
        PanelProperties = 2,
        PanelPreview = 3,
        InsertRowLeft = 4,
        InsertRowRight = 5,
        InsertRowAbove = 6,
        InsertRowBelow = 7,
    };
    Q_ENUM(Button)

    explicit TransformBar(QWidget* parent = nullptr);
    ~TransformBar() override;

    // The dark look is the one the tool bar uses; without it the bar carries
    // no style sheet of its own.
    void setDarkUI(bool dark);
    bool darkUI() const { return _dark_ui; }

    // The button lent to the tool bar for the value; null for any value
    // outside the enumeration.
    QToolButton* getButton(Button which) const;

private:
    QToolButton* _buttons[8] = {};
    bool _dark_ui = false;
};
