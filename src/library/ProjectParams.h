#pragma once

#include "legacy/ZevuroDiziziProjectData.h"
#include "library/ProjectParamsFormUi.h"

#include <QSizeF>
#include <QWidget>

// The size and resolution of a project to create: a picture document
// ("Image") or a blank page ("Page"), width and height in millimetres and a
// resolution. For a picture, width and height keep the base proportion and,
// with Resample on, size is traded against resolution so that the number
// of pixels stays. A page reports every change at once; a picture when an
// edit is finished.
class ProjectParams : public QWidget, public Ui::ProjectParamsForm
{
    Q_OBJECT

public:
    explicit ProjectParams(QWidget* parent = nullptr);

    void fillData(ZevuroDiziziProjectData* data) const;
    // Makes the size and resolution the base of proportional and resampled
    // edits, then shows them.
    void setData(const QSizeF& sizeMM, int dpi, bool proportional);
    void setProportional(bool on);
    // Checks or unchecks Resample.
    void setResampleEnbl(bool on);
    void setResolutionEnbl(bool on);
    void setEnabledImageProps(bool on);

    double baseResolution = 0.0;
    QSizeF baseSize = QSizeF(-1.0, -1.0);
    bool proportional = false;

signals:
    void parametersChanged();
    void parametersChanged(ZevuroDiziziProjectData& data);

private slots:
    void on_widthEdit_editingFinished();
    void on_heightEdit_editingFinished();
    void on_resolutionDPI_editingFinished();
    void on_resample_clicked(bool checked);
    void on_resolutionDPI_valueChanged(int value);
    void on_resolutionDPI_valueChanged(const QString& text);
    void on_widthEdit_valueChanged(double value);
    void on_heightEdit_valueChanged(double value);
    void _image_toggled(bool checked);

private:
    void _update_resampled();
    void _emit_parameters();
    bool _is_image() const;
    // The other side of a proportional edit; false when the base has no
    // area to take a proportion from.
    bool _proportional_side(double side, bool fromWidth, double& other) const;

    bool updating = false;
    ZevuroDiziziProjectData lastParams;
};
