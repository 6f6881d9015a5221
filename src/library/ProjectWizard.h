#pragma once

#include "library/ProjectWizardUi.h"
#include "library/vPresetTemplate.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"

#include <QDialog>
#include <QEasingCurve>
#include <QImage>
#include <QPoint>
#include <QSizeF>

class QMimeData;

// The new-project wizard: an image document (a source picture with its size
// on the page and its resolution) or a page document (an empty page of a
// given size). It only collects the choices and builds the source picture;
// the project controller makes the document from them. While it is open,
// dropped pictures are its own.
class ProjectWizard : public QDialog, public Ui::ProjectWizard
{
    Q_OBJECT

public:
    // Where the page a slide brings in enters from; SlideAuto enters from
    // the right when the page lies after the current one, else from the left.
    enum Direction { SlideFromLeft = 0, SlideFromRight = 1, SlideAuto = 2 };

    // The flag is the caller's new-project flag; the wizard makes a new
    // project either way.
    ProjectWizard(bool new_project, QWidget* parent = nullptr);
    ~ProjectWizard() override;

    void setImage(const QImage& image);
    // Kept for callers that hand over the open document's page; no effect.
    void setDocumentParams(const QSizeF& size, int dpi, bool flag);
    void setResample(bool on);
    bool isImageChecked() const;
    void setPage(int index, QWidget* page);

    // Results, read after acceptance; sourcePict first.
    TPict sourcePict() const;
    // Millimetres, as typed.
    QSizeF documentSize() const;
    int resolutionDPI() const;
    TFreeMesh mesh() const { return presetGroup; }

    // The file dialog's filter: every format the picture reader knows first.
    static QString imageFileFilter();

    // The white page shown for a page document.
    const QImage& pagePreview() const { return paperImage; }

    bool forNewProject = true;
    bool imageLoaded = false;
    vPresetTemplate preset;

    // Page slides of the page stack: the current page leaves while the new
    // one enters over slideSpeed milliseconds. A slide asked for while one
    // runs is dropped. Plain members, not slots: the form has no buttons
    // named for the two navigation calls, and a slot named for one would be
    // looked for among the form's widgets.
    void slideInIdx(int index, Direction direction = SlideAuto);
    void slideInWgt(QWidget* page, Direction direction = SlideAuto);
    void slideInNext();
    void slideInPrev();
    void on_navbtnParameters_clicked(bool checked = false);
    void on_navbtnPresets_clicked(bool checked = false);
    bool isSliding() const { return slideActive; }

signals:
    void animationFinished();

public slots:
    void validateButtons();
    void checkPaper();

private slots:
    void on_finishButton_clicked();
    void on_cancelButton_clicked();
    void on_buttonImageDoc_toggled(bool checked);
    void on_imageWidth_valueChanged(double value);
    void on_imageHeight_valueChanged(double value);
    void on_paperWidth_valueChanged(double value);
    void on_paperHeight_valueChanged(double value);
    void on_dropLabel_linkActivated(const QString& link);
    void on_intervalEdit_valueChanged(double value);
    void on_thicknessEdit_valueChanged(double value);
    void on_angleEdit_valueChanged(double value);
    void on_iconSizeSlider_sliderMoved(int position);
    void _image_select();
    void _update_geometry();
    void _preset_selected(const vPresetTemplate& chosen);
    void _preset_canceled();
    void animationDoneSlot();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public slots:
    void accept() override;
    void reject() override;

private:
    void _on_image_selected();
    void _update_paper();
    bool _drop_image(const QMimeData* data);
    bool _drop_from_uri_list(const QMimeData* data);
    // Reads a picture file; false (with a message, the former picture kept)
    // when it cannot be read or is too large.
    bool _load_image(const QString& path);
    void _set_image(const QImage& image, bool keepSizes);
    void _refuse(const QString& text);
    QSizeF _ratio_source() const;

    QImage currentImage;
    QImage loadedImage;
    QImage paperImage;
    TPict sourcePicture;
    QString imagePath;
    // Null until a preset is chosen.
    TFreeMesh presetGroup{vxGraphics()};
    // The picture's size as the edits show it, rounded to their decimals.
    QSizeF imageSizeMM = QSizeF(-1.0, -1.0);
    // The picture's exact size in millimetres: the page while the edits
    // still show it, and the proportion of the linked edits.
    QSizeF exactSizeMM = QSizeF(-1.0, -1.0);
    bool linking = false;
    bool linkSizes = true;
    bool slideActive = false;
    int slideSpeed = 500;
    QEasingCurve::Type slideEasing = QEasingCurve::OutQuart;
    int slideFrom = 0;
    int slideTo = 0;
    QPoint slideFromPos;
};
