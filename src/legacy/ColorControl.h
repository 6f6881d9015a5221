#pragma once

#include "legacy/PropertiesBasics.h"

#include <QColor>
#include <QWidget>

class QComboBox;
class QtColorPicker;

// Editor of the colour of the templates it holds: black, white or a colour
// of the palette, chosen in a box, with a colour button beside it in palette
// mode. Every change is one undo step and is announced through the hub's
// colorChanged, on which the other editors repaint their scales. Made by the
// property grouping's widget path, one per distinct setting.
class ColorControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit ColorControl(QWidget* parent = nullptr);
    ~ColorControl() override;

    // Shows the template's mode and, in palette mode, its colour; a colour
    // outside the swatches joins them as "Custom". Writes nothing.
    void updateControls(const TGraphicsBase& object) override;
    // Writes the mode and, in palette mode, the button's colour where they
    // differ from what the form showed, as one undo step.
    void valuesChanged() override;

private slots:
    void on_colorMode_currentIndexChanged(int index);
    void _color_picker_changed(const QColor& color);
    void _changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject);

private:
    // Writes, and when something was written tells the renderer and the
    // other editors.
    void _commit();

    QComboBox* _mode_box = nullptr;
    QtColorPicker* _picker = nullptr;
    // What the form showed when it was last loaded or written.
    int _shown_mode = -1;
    QRgb _shown_color = 0;
    bool _written = false;
};
