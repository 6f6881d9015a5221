/*
 * A small push button built on QFrame, whose frame shadow is its only pressed state: sunken while
 * held, raised otherwise. Mouse and pick keys follow the same course, sinking on press and raising
 * and emitting clicked() on release. Arrow keys are handed to the parent, which decides where the
 * focus goes. The paint code reads the shadow back to shift the dots.
 */
#include "dialogs/ColorPickerButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

bool isPickKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

ColorPickerButton::ColorPickerButton(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel);
}

ColorPickerButton::~ColorPickerButton() = default;

void ColorPickerButton::mousePressEvent(QMouseEvent*)
{
    setFrameShadow(QFrame::Sunken);
    update();
}

void ColorPickerButton::mouseMoveEvent(QMouseEvent*)
{
    // Without mouse tracking, moves arrive only while a mouse button is held down.
    setFocus();
    update();
}

void ColorPickerButton::mouseReleaseEvent(QMouseEvent*)
{
    setFrameShadow(QFrame::Raised);
    // Painted at once rather than scheduled, so the raised look is drawn before a receiver of
    // clicked() can block, for example in a modal dialog.
    repaint();
    emit clicked();
}

void ColorPickerButton::keyPressEvent(QKeyEvent* event)
{
    // Press and release are both passed on, synchronously; with no parent the arrow keys are
    // dropped.
    if (isArrowKey(event->key())) {
        if (parentWidget())
            QApplication::sendEvent(parentWidget(), event);
    } else if (isPickKey(event->key())) {
        setFrameShadow(QFrame::Sunken);
        update();
    } else {
        QFrame::keyPressEvent(event);
    }
}

void ColorPickerButton::keyReleaseEvent(QKeyEvent* event)
{
    if (isArrowKey(event->key())) {
        if (parentWidget())
            QApplication::sendEvent(parentWidget(), event);
    } else if (isPickKey(event->key())) {
        setFrameShadow(QFrame::Raised);
        repaint();
        emit clicked();
    } else {
        QFrame::keyReleaseEvent(event);
    }
}

void ColorPickerButton::focusInEvent(QFocusEvent* event)
{
    setFrameShadow(QFrame::Raised);
    update();
    QFrame::focusInEvent(event);
}

void ColorPickerButton::focusOutEvent(QFocusEvent* event)
{
    // Focus lost between press and release would otherwise leave the frame sunken.
    setFrameShadow(QFrame::Raised);
    update();
    QFrame::focusOutEvent(event);
}

void ColorPickerButton::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    // Only the area inside the frame is filled, so the frame just drawn by the base class
    // survives.
    p.fillRect(contentsRect(), palette().button());
    const QRect r = rect();
    const int offset = frameShadow() == QFrame::Sunken ? 1 : 0;
    QPen pen(palette().buttonText(), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    p.setPen(pen);
    // In a 16 by 14 button the centre is (7, 6), which puts the dots at x = 3, 7 and 11; sunken,
    // each moves one pixel right and down.
    const int cx = r.center().x() + offset;
    const int cy = r.center().y() + offset;
    for (int dx : {-4, 0, 4})
        p.drawRect(cx + dx, cy, 1, 1);
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(0, 0, width() - 2, height() - 2);
    }
}
