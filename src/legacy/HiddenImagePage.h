#pragma once

#include <QImage>
#include <QWidget>

class HiddenParamsForm;
class QLabel;
class WizardImagePreviewForm;
struct ZevuroDiziziProjectData;

// The wizard step where the user gives the picture to hide and sets the
// grids: a picture dropped on the wizard for this page, or chosen from a
// file, shows in the preview.
class HiddenImagePage : public QWidget
{
    Q_OBJECT

public:
    explicit HiddenImagePage(int page, QWidget* parent = nullptr);
    ~HiddenImagePage() override;

    void fillData(ZevuroDiziziProjectData* data) const;
    const QImage& hiddenImage() const { return _hidden_image; }
    HiddenParamsForm* paramsForm() const { return _params; }

private slots:
    void _image_dropped_to_wizard(int page, const QImage& image);
    void on_dropLabel_linkActivated(const QString& link);

private:
    void _take_image(const QImage& image);
    // The picture in the file, or a null image after telling the user why
    // there is none.
    QImage _read_image(const QString& fileName);

    int _page;
    QImage _hidden_image;
    WizardImagePreviewForm* _preview;
    QLabel* _drop_label;
    HiddenParamsForm* _params;
};
