#pragma once

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QSpinBox;

// The options of a raster export: resolution, colour and antialiasing,
// remembered between exports.
class JpegDialog : public QDialog
{
    Q_OBJECT

public:
    JpegDialog(int max_dpi, QWidget* parent = nullptr);
    ~JpegDialog() override;

    // Reading the resolution also stores it and the colour choice.
    int resolution() const;
    // Reading the switch also stores it.
    bool antialiasing() const;
    QImage::Format colorFormat() const;

private slots:
    void on_comboBox_currentIndexChanged(int index);

private:
    int _max_dpi;
    QSpinBox* _resolution;
    QComboBox* _color;
    QCheckBox* _antialiasing;
};
