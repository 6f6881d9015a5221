#pragma once

#include <QColor>

// The view's background: the colour around the page and the page colour.
// Only the page colour is here so far.
class vBackground
{
public:
    QColor pageColor() const { return _page_color; }
    void setPageColor(const QColor& color) { _page_color = color; }

private:
    QColor _page_color = QColor(Qt::white);
};
