/*
 * Paints one picture scaled into the widget and turns a mouse release into selectImage. The target
 * rectangle is worked out afresh from the widget's size at each paint, so a resize needs no stored
 * state to be updated. Without an image nothing is painted, yet a click still emits the signal.
 */
#include "library/WizardImagePreviewForm.h"

#include "geometry/GeometryUtils.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

WizardImagePreviewForm::WizardImagePreviewForm(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void WizardImagePreviewForm::setImage(const QImage& image)
{
    _image = image;
    repaint();
}

QRect WizardImagePreviewForm::imageRect() const
{
    if (_image.isNull())
        return QRect();
    // Integer division: a 400 by 300 widget gets a margin of 12, leaving 376 by 276. An 800 by 400
    // image then fits as 376 by 188.
    const int margin = std::min(width(), height()) / 25;
    const QRectF inner(margin, margin, width() - 2 * margin, height() - 2 * margin);
    if (inner.width() <= 0.0 || inner.height() <= 0.0)
        return QRect();
    const QRectF fitted = fitRectToRect(QRectF(QPointF(0, 0), QSizeF(_image.size())), inner);
    // Whole pixels: the frame falls on the image's own edge.
    const int left = int(std::lround(fitted.left()));
    const int top = int(std::lround(fitted.top()));
    // The edges are rounded, not the size: from 10.4 to 30.7 gives 10 to 31, a width of 21.
    return QRect(left, top, int(std::lround(fitted.right())) - left, int(std::lround(fitted.bottom())) - top);
}

void WizardImagePreviewForm::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    emit selectImage();
}

void WizardImagePreviewForm::paintEvent(QPaintEvent*)
{
    const QRect target = imageRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(target, _image);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::darkGray, 1.0, Qt::SolidLine));
    // A pen of one pixel outlines the rectangle's last row and column.
    painter.drawRect(target.adjusted(0, 0, -1, -1));
}
