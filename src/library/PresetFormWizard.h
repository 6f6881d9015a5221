#pragma once

#include "legacy/ZevuroDiziziProjectData.h"
#include "library/PresetFormWizardUi.h"
#include "library/vPresetTemplate.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"

#include <QDialog>
#include <QImage>
#include <QSizeF>
#include <QString>

class QMimeData;

// A two-step wizard for a new strokes form: first a picture (dropped or
// chosen in a file dialog) or, without one, a blank page of the entered
// size and resolution; then a preset and three stroke parameters. For a new
// project a picture keeps its own resolution; for adding to the open
// project every picture is resampled to the document's resolution. The
// caller runs it modally and reads the results after acceptance. While it
// exists, dropped pictures are its own.
class PresetFormWizard : public QDialog, public Ui::PresetFormWizard
{
    Q_OBJECT

public:
    explicit PresetFormWizard(bool newProject, QWidget* parent = nullptr);
    ~PresetFormWizard() override;

    // Results, read after acceptance.
    TPict sourcePict();
    TStrokesGroup mesh() const;
    QSizeF documentSize() const;
    int resolutionDPI() const;

    // Set-up by the caller.
    void setImage(const QImage& image);
    void setDocumentParams(const QSizeF& sizeMM, int dpi, bool proportional);
    void setResample(bool on);
    void setPage(int index, QWidget* page);

    // Plain members, not slots: the form has no buttons of these names, and
    // a slot named for one would be looked for among its widgets.
    void on_buttonCreateNewProject_clicked(bool checked);
    void on_buttonAddToExistingProject_clicked(bool checked);

    const QImage& shownImage() const { return currentImage; }
    const QString& lastImagePath() const { return imagePath; }
    const vPresetTemplate& chosenPreset() const { return preset; }
    bool isNewProject() const { return newProject; }
    bool isImageLoaded() const { return imageLoaded; }

    int pageLimit = 99999;

public slots:
    void validateButtons();
    void _page_num_enabled(int page, bool enabled);
    void accept() override;
    void reject() override;

private slots:
    void on_backButton_clicked();
    void on_nextButton_clicked();
    void on_finishButton_clicked();
    void on_closeLabel_linkActivated(const QString& link);
    void on_dropLabel_linkActivated(const QString& link);
    void on_iconSizeSlider_sliderMoved(int position);
    void on_intervalEdit_valueChanged(double value);
    void on_thicknessEdit_valueChanged(double value);
    void on_angleEdit_valueChanged(double value);
    void _preset_selected(const vPresetTemplate& chosen);
    void _preset_canceled();
    void _image_select();
    void _parameters_changed(ZevuroDiziziProjectData& data);
    void _init_page();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void _set_pict(const TPict& picture);
    // False, with a message and the former picture kept, when the picture
    // cannot be taken; true also when it was handed to an inserted page.
    bool _set_image(const QImage& image);
    bool _load_image(const QString& path);
    bool _drop_image(const QMimeData* data);
    bool _drop_from_uri_list(const QMimeData* data);
    void _refuse(const QString& text);
    void _apply_stroke_parameters();

    QImage currentImage;
    TPict sourcePicture;
    QString imagePath;
    vPresetTemplate preset;
    TFreeMesh presetGroup{vxGraphics()};
    bool newProject = true;
    bool imageLoaded = false;
    // A blank page past the picture limit is told once, not at every step
    // of the edit that keeps it there.
    bool pageRefused = false;
};
