#pragma once

#include <QImage>
#include <QWidget>

// The picture preview of a wizard page: the image scaled to fit, centred,
// keeping its proportions, on the widget's own background.
class WizardImagePreviewForm : public QWidget
{
    Q_OBJECT

public:
    explicit WizardImagePreviewForm(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return _image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage _image;
};
