#pragma once

class QString;
class QWidget;

// The grey strip under a drawn scale's handles: a gradient between black and
// white, stronger while hovered, whose direction shows which picture tones a
// setting serves.
class ScaleStrip
{
public:
    // `lightFirst` runs the gradient from white on the left to black on the
    // right; the tool tip names what that direction means for the setting.
    static void paint(QWidget* strip, bool lightFirst, const QString& toolTip);
};
