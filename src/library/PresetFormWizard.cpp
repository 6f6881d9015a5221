/*
 * Gathers a source picture, page parameters and a strokes group, and hands them to the caller
 * through getters. Files, dropped images and setImage() meet in _set_image(), which stores the
 * picture and refreshes preview, parameters and buttons. Until a picture has been loaded that way,
 * _parameters_changed() supplies a blank page instead. newProject decides whether a picture keeps
 * its stated resolution or is resampled to the document's. A chosen preset becomes a group over
 * the picture's area, which the three stroke edits then adjust.
 */
#include "library/PresetFormWizard.h"

#include "geometry/LengthUnits.h"
#include "library/PresetsFrame.h"
#include "library/ProjectParams.h"
#include "library/WizardImagePreviewForm.h"
#include "library/WizardPictureFile.h"
#include "templates/PictImageCodec.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "templates/TBigPict.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

#include <cmath>

namespace {

using LengthUnits::PointsPerInch;
using LengthUnits::PointsPerMillimetre;
// Leaves the caller time to pass a picture with setImage() after construction; once one is loaded,
// the delayed blank page is skipped.
const int InitPageDelayMs = 200;
const QRgb BlankPage = 0xfffefefe;

// Pixels of a side of `mm` millimetres at `dotsPerPoint`.
double pixelsOf(double mm, double dotsPerPoint)
{
    return mm * PointsPerMillimetre * dotsPerPoint;
}

// Rounds to the nearest pixel: 210 mm at 300 dpi comes to 2480.3 and gives 2480. A side that is
// not finite or reaches 2e9 becomes -1, which makes the size invalid.
QSize wholePixels(double width, double height)
{
    // Sides beyond int are past any limit; keep them there without overflow.
    auto side = [](double v) { return std::isfinite(v) && v < 2e9 ? int(std::lround(v)) : -1; };
    return QSize(side(width), side(height));
}

} // namespace

PresetFormWizard::PresetFormWizard(bool forNewProject, QWidget* parent)
    : QDialog(parent), newProject(forNewProject)
{
    setupUi(this);
    stackedWidget->setFocus();
    stackedWidget->setCurrentIndex(0);

    presetsFrame->init(PresetsFrame::WizardMode);
    connect(presetsFrame, &PresetsFrame::presetSelected, this, &PresetFormWizard::_preset_selected);
    connect(presetsFrame, &PresetsFrame::presetCanceled, this, &PresetFormWizard::_preset_canceled);
    connect(imagePreview, &WizardImagePreviewForm::selectImage, this, &PresetFormWizard::_image_select);
    connect(projectParams, QOverload<ZevuroDiziziProjectData&>::of(&ProjectParams::parametersChanged), this,
            &PresetFormWizard::_parameters_changed);
    // Announces the slider's starting value, because on_iconSizeSlider_sliderMoved() reacts only
    // to a drag by the user.
    emit vEnvironment::instance()->iconSizeChanged(iconSizeSlider->value());

    setAcceptDrops(true);
    if (newProject) {
        validateButtons();
    } else {
        if (vGLWidget* view = vEnvironment::glWidget()) {
            const TPict page = view->document().documentPict();
            if (!page.isNull())
                _set_pict(page);
        }
        // When adding to an existing project, the page parameters belong to the document and start
        // locked.
        projectParams->setEnabled(false);
    }
    projectParams->setResampleEnbl(!newProject);
    // The project handler's drops are off while this dialog lives; the destructor turns them on
    // again, so the two calls must stay paired.
    if (vProjectHandler::_instance)
        vProjectHandler::_instance->deactivateDrops();
    // On the view's clock, so that the delay can be stepped over.
    auto* initTimer = new ViewTimer(this);
    initTimer->setSingleShot(true);
    initTimer->setInterval(InitPageDelayMs);
    connect(initTimer, &ViewTimer::timeout, this, &PresetFormWizard::_init_page);
    initTimer->start();
}

PresetFormWizard::~PresetFormWizard()
{
    // Hiding the closing dialog takes the focus from a field, whose finished
    // edit would reach this dialog after its own part is gone.
    disconnect(projectParams, nullptr, this, nullptr);
    disconnect(presetsFrame, nullptr, this, nullptr);
    disconnect(imagePreview, nullptr, this, nullptr);
    if (vProjectHandler::_instance)
        vProjectHandler::_instance->activateDrops();
}

// ------------------------------------------------------------ results

TPict PresetFormWizard::sourcePict()
{
    // A reference to the shared record, not a copy: the form's current values are stored for the
    // whole program, even when there is no picture to return.
    ZevuroDiziziProjectData& record = vEnvironment::projectData;
    projectParams->fillData(&record);
    if (sourcePicture.isNull())
        return sourcePicture;
    sourcePicture.setResolution(record.dpi / PointsPerInch);
    const QRectF own = sourcePicture->boundingRect();
    const QRectF page(0.0, 0.0, record.size.width() * PointsPerMillimetre,
                      record.size.height() * PointsPerMillimetre);
    QPolygonF from;
    // Both corner lists run in the same order, so each picture corner lands on its page
    // counterpart. The picture is stretched to fill the page, and its proportions change if theirs
    // differ.
    from << own.topLeft() << own.topRight() << own.bottomRight() << own.bottomLeft();
    QPolygonF to;
    to << page.topLeft() << page.topRight() << page.bottomRight() << page.bottomLeft();
    QTransform placement;
    // There is no such mapping for a picture with an empty rectangle; it then keeps the transform
    // it had.
    if (QTransform::quadToQuad(from, to, placement))
        sourcePicture->setTransform(placement, false);
    return sourcePicture;
}

TStrokesGroup PresetFormWizard::mesh() const
{
    // The group last built by _preset_selected(), with later changes of the stroke edits already
    // applied.
    return presetGroup;
}

QSizeF PresetFormWizard::documentSize() const
{
    // Although const, this refreshes the shared project data from the form, as sourcePict() does.
    // The size returned is in millimetres.
    ZevuroDiziziProjectData& record = vEnvironment::projectData;
    projectParams->fillData(&record);
    return record.size;
}

int PresetFormWizard::resolutionDPI() const
{
    ZevuroDiziziProjectData& record = vEnvironment::projectData;
    projectParams->fillData(&record);
    return record.dpi;
}

// ------------------------------------------------------------ set-up

void PresetFormWizard::setImage(const QImage& image)
{
    _set_image(image);
}

void PresetFormWizard::setDocumentParams(const QSizeF& sizeMM, int dpi, bool proportional)
{
    projectParams->setResampleEnbl(false);
    projectParams->setData(sizeMM, dpi, proportional);
    // Resampling ends up on whatever it was before; a caller that wants it off has to call
    // setResample(false) afterwards.
    projectParams->setResampleEnbl(true);
}

void PresetFormWizard::setResample(bool on)
{
    projectParams->setResampleEnbl(on);
}

void PresetFormWizard::setPage(int index, QWidget* page)
{
    if (!page)
        return;
    // Taking the page out first lets a page already in the stack be moved. removeWidget() does not
    // delete it, and the index counts the pages left after the removal.
    stackedWidget->removeWidget(page);
    stackedWidget->insertWidget(index, page);
}

void PresetFormWizard::on_buttonCreateNewProject_clicked(bool)
{
    newProject = true;
    projectParams->setEnabled(true);
}

void PresetFormWizard::on_buttonAddToExistingProject_clicked(bool)
{
    // Must be set before _set_image(), which reads it to decide on resampling to the document's
    // resolution.
    newProject = false;
    if (vGLWidget* view = vEnvironment::glWidget()) {
        const TPict page = view->document().documentPict();
        if (!page.isNull())
            _set_image(page.image());
    }
    // Has to come last, since _set_image() enables the parameters when it resamples a picture for
    // an existing project.
    projectParams->setEnabled(false);
}

// ------------------------------------------------------------ buttons

void PresetFormWizard::validateButtons()
{
    // Pages 0 and 1 have fixed rules; on a later page Back and Finish keep their last state. On
    // page 0 a picture is needed to go on, and Finish is offered only for a new project.
    const int page = stackedWidget->currentIndex();
    if (page == 1) {
        backButton->setEnabled(true);
        nextButton->setEnabled(false);
        finishButton->setEnabled(true);
    } else if (page == 0) {
        backButton->setEnabled(false);
        nextButton->setEnabled(!currentImage.isNull());
        finishButton->setEnabled(!currentImage.isNull() && newProject);
    }
    // Applied after the page rules, so the limit wins over a Next button enabled above.
    if (page >= pageLimit)
        nextButton->setEnabled(false);
}

void PresetFormWizard::_page_num_enabled(int page, bool enabled)
{
    // A report about a page that is not showing is dropped. On pages 0 and 1 the state set here
    // lasts until validateButtons() works it out again.
    if (page == stackedWidget->currentIndex())
        nextButton->setEnabled(enabled);
}

void PresetFormWizard::on_backButton_clicked()
{
    vEnvironment::_cancel_render = true;
    // There is no range check here; validateButtons() keeps Back disabled on page 0.
    stackedWidget->setCurrentIndex(stackedWidget->currentIndex() - 1);
    validateButtons();
}

void PresetFormWizard::on_nextButton_clicked()
{
    vEnvironment::_cancel_render = true;
    stackedWidget->setCurrentIndex(stackedWidget->currentIndex() + 1);
    // Follows the page change, because the button states are worked out from the current index.
    validateButtons();
}

void PresetFormWizard::on_finishButton_clicked()
{
    vEnvironment::_cancel_render = true;
    accept();
}

void PresetFormWizard::on_closeLabel_linkActivated(const QString&)
{
    reject();
}

void PresetFormWizard::accept()
{
    QDialog::accept();
}

void PresetFormWizard::reject()
{
    QDialog::reject();
}

// ------------------------------------------------------------ the blank page

void PresetFormWizard::_init_page()
{
    // A local record, so building the blank page does not touch the shared project data.
    ZevuroDiziziProjectData record;
    projectParams->fillData(&record);
    _parameters_changed(record);
}

void PresetFormWizard::_parameters_changed(ZevuroDiziziProjectData& data)
{
    // A loaded picture is not replaced by a blank page when its parameters are edited.
    if (imageLoaded)
        return;
    const double dotsPerPoint = data.dpi / PointsPerInch;
    const QSize pixels =
        wholePixels(pixelsOf(data.size.width(), dotsPerPoint), pixelsOf(data.size.height(), dotsPerPoint));
    if (!WizardPictureFile::sizeAllowed(pixels)) {
        // One message for a run of sizes that do not fit: further changes are refused silently
        // until a page that fits clears the flag. The previous page stays in place meanwhile.
        if (!pageRefused) {
            pageRefused = true;
            _refuse(tr("A page of %1 x %2 mm at %3 dpi would be %4 x %5 pixels, more than the program can hold.")
                        .arg(data.size.width())
                        .arg(data.size.height())
                        .arg(data.dpi)
                        .arg(pixels.width())
                        .arg(pixels.height()));
        }
        return;
    }
    pageRefused = false;
    TBigPict page(pixels, QImage::Format_ARGB32, dotsPerPoint, dotsPerPoint, true);
    page.image().fill(BlankPage);
    // imageLoaded stays false, so the next parameter change builds the page anew at its new size.
    sourcePicture = page;
    currentImage = page.image();
    imagePreview->setImage(currentImage);
    repaint();
    validateButtons();
}

// ------------------------------------------------------------ pictures

void PresetFormWizard::_set_pict(const TPict& picture)
{
    sourcePicture = picture;
    currentImage = picture.image();
    imagePreview->setImage(currentImage);
    // The form takes the picture's own size and resolution; nothing is resampled on this path.
    projectParams->setData(picture.sizeMM(), picture.resolutionDPI(), true);
    dropLabel->hide();
    validateButtons();
}

bool PresetFormWizard::_set_image(const QImage& image)
{
    // On a later page the image is passed on with the page index, a null image included, and
    // counts as taken whatever the receivers do with it.
    if (stackedWidget->currentIndex() != 0) {
        // A page a caller inserted takes it through the hub; this picture stays.
        emit vEnvironment::instance()->imageDroppedToWizard(stackedWidget->currentIndex(), image);
        validateButtons();
        return true;
    }
    if (image.isNull())
        return false;
    // The two axes are read separately, since an image may state different resolutions across and
    // down.
    const double sx = WizardPictureFile::statedDpi(image, true) / PointsPerInch;
    const double sy = WizardPictureFile::statedDpi(image, false) / PointsPerInch;
    TPict picture;
    if (newProject) {
        picture = TBigPict(image, sx, sy, true);
    } else {
        ZevuroDiziziProjectData& record = vEnvironment::projectData;
        projectParams->fillData(&record);
        const double s = record.dpi / PointsPerInch;
        const TBigPict stated(image, sx, sy, true);
        const QSizeF mm = stated.sizeMM();
        // Keeps the physical size and changes the pixel count: 600 pixels at 300 dpi are 50.8 mm,
        // which makes 300 pixels in a 150 dpi document.
        const QSize pixels = wholePixels(pixelsOf(mm.width(), s), pixelsOf(mm.height(), s));
        // Tested before the bitmap is allocated and before a member changes, so a refusal leaves
        // the earlier picture in place.
        if (!WizardPictureFile::sizeAllowed(pixels)) {
            _refuse(tr("The picture would be %1 x %2 pixels at %3 dpi, outside what the program can hold.")
                        .arg(pixels.width())
                        .arg(pixels.height())
                        .arg(record.dpi));
            return false;
        }
        TBigPict resampled(pixels, QImage::Format_ARGB32, s, s, true);
        {
            // The inner block ends the painter before the finished picture is copied out.
            QPainter painter(&resampled.image());
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), stated.image(),
                              QRectF(QPointF(0, 0), QSizeF(stated.image().size())));
        }
        picture = resampled;
        projectParams->setEnabled(true);
        projectParams->setResampleEnbl(true);
        // The size can still be edited, but the resolution is the document's and stays fixed.
        projectParams->setResolutionEnbl(false);
    }
    currentImage = image;
    // Set before setData() below, so that if the form reports its new values,
    // _parameters_changed() returns at once instead of putting a blank page over this picture.
    imageLoaded = true;
    sourcePicture = picture;
    imagePreview->setImage(currentImage);
    projectParams->setData(sourcePicture.sizeMM(), sourcePicture.resolutionDPI(), true);
    dropLabel->hide();
    validateButtons();
    return true;
}

void PresetFormWizard::_refuse(const QString& text)
{
    QMessageBox::warning(this, tr("Load image"), text);
}

bool PresetFormWizard::_load_image(const QString& path)
{
    QImage image;
    QString message;
    if (!WizardPictureFile::read(path, image, message)) {
        _refuse(message);
        return false;
    }
    if (!_set_image(image))
        return false;
    // The path is recorded only for a picture that was really taken; a failed read or a refused
    // size keeps the earlier one.
    imagePath = path;
    validateButtons();
    return true;
}

void PresetFormWizard::_image_select()
{
    QFileDialog dialog(this, tr("Load image"), WizardPictureFile::startFolder(), WizardPictureFile::fileFilter());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    // Several files can be marked, but only the first is loaded. If that fails, the remembered
    // folder does not change.
    if (!_load_image(files.first()))
        return;
    WizardPictureFile::rememberFolderOf(files.first());
}

void PresetFormWizard::on_dropLabel_linkActivated(const QString&)
{
    _image_select();
}

// ------------------------------------------------------------ drops

void PresetFormWizard::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Judged by format alone while the drag is under way; whether the content is usable is settled
    // in dropEvent().
    if (data && (data->hasFormat(QStringLiteral("text/uri-list")) || data->hasImage()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PresetFormWizard::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    bool taken = false;
    // Image data goes first when a drop carries both kinds, so the file list is not tried even if
    // the image is then refused.
    if (data && data->hasImage())
        taken = _drop_image(data);
    else if (data && data->hasFormat(QStringLiteral("text/uri-list")))
        taken = _drop_from_uri_list(data);
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
}

bool PresetFormWizard::_drop_image(const QMimeData* data)
{
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return false;
    // Dropped pixels do not pass through WizardPictureFile::read(), so the size limit is applied
    // here.
    if (!WizardPictureFile::sizeAllowed(image.size())) {
        _refuse(PictImageCodec::tooLargeText(image.size()));
        return false;
    }
    return _set_image(image);
}

bool PresetFormWizard::_drop_from_uri_list(const QMimeData* data)
{
    const QString file = WizardPictureFile::droppedPictureFile(data);
    // A drop without a usable picture file is turned down without a message; a file that fails to
    // load is reported by _load_image().
    return !file.isEmpty() && _load_image(file);
}

// ------------------------------------------------------------ presets page

void PresetFormWizard::_preset_selected(const vPresetTemplate& chosen)
{
    preset = chosen;
    QRectF area;
    if (!sourcePicture.isNull()) {
        area = sourcePicture->boundingRect();
    } else {
        // With no picture the group covers the page as the form describes it, converted from
        // millimetres to points. The local record leaves the shared data alone.
        ZevuroDiziziProjectData record;
        projectParams->fillData(&record);
        area = QRectF(0.0, 0.0, record.size.width() * PointsPerMillimetre,
                      record.size.height() * PointsPerMillimetre);
    }
    const TFreeMesh group(area);
    // A null preset still yields a group over the area, just without templates.
    if (!chosen.isNull())
        group->addTemplates(chosen.templates(), false);
    presetGroup = group;
    // The new group carries what the three edits show: the caller would
    // otherwise get other values than the page offers.
    _apply_stroke_parameters();
    validateButtons();
}

void PresetFormWizard::_preset_canceled()
{
    preset = vPresetTemplate();
    validateButtons();
}

void PresetFormWizard::_apply_stroke_parameters()
{
    // Before a preset is chosen there is nothing to adjust. The edits keep their values, and
    // _preset_selected() applies them to the group it builds.
    if (presetGroup.isNull())
        return;
    presetGroup->setDetalization(intervalEdit->value());
    presetGroup->setIntensity(thicknessEdit->value());
    // The group turns opposite to the sign shown: 30 in the edit is stored as -30, the same
    // convention as in on_angleEdit_valueChanged().
    presetGroup->setExtRotation(-angleEdit->value());
}

void PresetFormWizard::on_intervalEdit_valueChanged(double)
{
    if (presetGroup.isNull())
        return;
    presetGroup->setDetalization(intervalEdit->value());
    // Sends the intensity again after the interval, in the same order as
    // _apply_stroke_parameters().
    presetGroup->setIntensity(thicknessEdit->value());
}

void PresetFormWizard::on_thicknessEdit_valueChanged(double)
{
    if (presetGroup.isNull())
        return;
    presetGroup->setIntensity(thicknessEdit->value());
}

void PresetFormWizard::on_angleEdit_valueChanged(double)
{
    if (presetGroup.isNull())
        return;
    presetGroup->setExtRotation(-angleEdit->value());
}

void PresetFormWizard::on_iconSizeSlider_sliderMoved(int position)
{
    emit vEnvironment::instance()->iconSizeChanged(position);
}
