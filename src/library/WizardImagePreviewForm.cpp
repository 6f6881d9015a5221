#include "library/WizardImagePreviewForm.h"

#include <QPainter>

WizardImagePreviewForm::WizardImagePreviewForm(QWidget* parent) : QWidget(parent)
{
}

void WizardImagePreviewForm::setImage(const QImage& image)
{
    _image = image;
    update();
}

void WizardImagePreviewForm::paintEvent(QPaintEvent*)
{
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSize fitted = _image.size().scaled(size(), Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return;
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, _image);
}
