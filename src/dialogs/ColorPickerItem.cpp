/*
 * Paints a colour cell with its selection and focus rings, and turns a mouse release into
 * selected(). Press and drag only move the focus. A cell knows nothing of its neighbours, so
 * clearing an earlier selection is left to the receiver of the signal.
 */
#include "dialogs/ColorPickerItem.h"

#include <QMouseEvent>
#include <QPainter>

ColorPickerItem::ColorPickerItem(const QColor& color, const QString& text, QWidget* parent)
    : QFrame(parent), _color(color), _text(text)
{
    setToolTip(_text);
    setFixedSize(16, 14);
}

ColorPickerItem::~ColorPickerItem() = default;

void ColorPickerItem::setSelected(bool selected)
{
    _selected = selected;
    update();
}

void ColorPickerItem::setColor(const QColor& color, const QString& text)
{
    _color = color;
    _text = text;
    setToolTip(_text);
    update();
}

void ColorPickerItem::mousePressEvent(QMouseEvent*)
{
    setFocus();
    update();
}

void ColorPickerItem::mouseMoveEvent(QMouseEvent*)
{
    setFocus();
    update();
}

void ColorPickerItem::mouseReleaseEvent(QMouseEvent*)
{
    // Set before the signal, so a receiver already finds isSelected() true.
    _selected = true;
    emit selected();
}

void ColorPickerItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(QRect(0, 0, w - 1, h - 1), _color);
    // The comparison takes in the colour components too, so only transparent black gets the red
    // cross.
    if (_color == QColor(Qt::transparent)) {
        // Saved and restored to keep antialiasing off the one-pixel outlines below.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::red));
        p.drawLine(0, 0, w - 1, h - 1);
        p.drawLine(w - 1, 0, 0, h - 1);
        p.restore();
    }
    // The right and bottom edges of the outline are the grid lines.
    p.setPen(QPen(Qt::lightGray, 1));
    // In a 16 by 14 cell this outline runs from -1 to column 15 and row 13. Its left and top edges
    // are clipped, so adjoining cells share a single line.
    p.drawRect(QRect(QPoint(-1, -1), QPoint(w - 2, h - 2)));
    if (_selected) {
        p.setPen(QPen(Qt::white, 1));
        // The white ring spans columns 0 to 14 and rows 0 to 12, and the black one lies one pixel
        // inside it.
        p.drawRect(QRect(QPoint(0, 0), QPoint(w - 3, h - 3)).adjusted(0, 0, 0, 0));
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRect(QPoint(1, 1), QPoint(w - 4, h - 4)));
    }
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1));
        // Same rectangle as the white ring, so a cell both selected and focused shows two black
        // rings.
        p.drawRect(QRect(QPoint(0, 0), QPoint(w - 3, h - 3)));
    }
}
