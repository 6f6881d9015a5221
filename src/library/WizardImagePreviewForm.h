#pragma once

#include "library/WizardImagePreviewFormUi.h"

#include <QImage>
#include <QRect>
#include <QWidget>

// The picture area of the new-project wizard: one image fitted, centred and
// keeping its proportions, inside a margin of a twenty-fifth of the smaller
// side, outlined in dark grey. A click asks for a picture file.
class WizardImagePreviewForm : public QWidget, public Ui::WizardImagePreviewForm
{
    Q_OBJECT

public:
    explicit WizardImagePreviewForm(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return _image; }
    // Where the image is drawn at the widget's present size; empty without
    // an image.
    QRect imageRect() const;

signals:
    void selectImage();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage _image;
};
