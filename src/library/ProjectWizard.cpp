/*
 * Runs the new-project dialog: it takes a picture from a file, a drop or setImage(), or a blank
 * page size, and holds the results for the caller to read after acceptance. New pictures pass
 * through _set_image, which settles the resolution, builds the source picture and fills the edits.
 * Three flags guard against re-entry: linkSizes and linking for the proportional size edits,
 * slideActive for the page slides. A chosen preset becomes a mesh group that the edits of the
 * presets page keep up to date.
 */
#include "library/ProjectWizard.h"

#include "geometry/LengthUnits.h"
#include "library/PresetsFrame.h"
#include "library/WizardImagePreviewForm.h"
#include "library/WizardPictureFile.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "templates/TBigPict.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QParallelAnimationGroup>
#include <QPolygonF>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

using LengthUnits::millimetresForPixels;
using LengthUnits::PointsPerMillimetre;
// Pictures that carry no density report this many dots per inch.
const int UnstatedDPI = 72;
// A picture wider or higher than this at 72 dpi is taken as a scan.
const double LargestUnscaledMM = 200.0;
// Scale of the white preview before it is fitted to its area: 85 mm of paper become 255 pixels.
const int PaperPixelsPerMM = 3;

} // namespace

// setupUi comes first, as it makes the widgets and connects the on_... slots; later changes to the
// widgets here already reach those slots.
ProjectWizard::ProjectWizard(bool, QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    stackedWidget->setFocus();
    stackedWidget->setCurrentIndex(0);
    presetsFrame->init(PresetsFrame::WizardMode);
    connect(presetsFrame, &PresetsFrame::presetSelected, this, &ProjectWizard::_preset_selected);
    connect(presetsFrame, &PresetsFrame::presetCanceled, this, &ProjectWizard::_preset_canceled);
    connect(imagePreview, &WizardImagePreviewForm::selectImage, this, &ProjectWizard::_image_select);
    // The slider's sliderMoved signal reports dragging, not the value it starts with, so that
    // value is announced once here.
    emit vEnvironment::instance()->iconSizeChanged(iconSizeSlider->value());

    setAcceptDrops(true);
    // Paired with activateDrops() in the destructor; the handler may be absent at either end, so
    // both places test it.
    if (vProjectHandler::_instance)
        vProjectHandler::_instance->deactivateDrops();
    finishButton->setEnabled(false);

    // Exclusive, so checking one kind unchecks the other. That is why the toggled signal of
    // buttonImageDoc alone is enough to follow both.
    auto* kinds = new QButtonGroup(this);
    kinds->setExclusive(true);
    kinds->addButton(buttonImageDoc);
    kinds->addButton(buttonPageDoc);
    // The button was unchecked until now, so this fires on_buttonImageDoc_toggled, which turns
    // typeDockPages from the page setupUi left open to the picture's.
    buttonImageDoc->setChecked(true);
    // Places the hand-laid parts once more after the event loop has started. With this as the
    // context object, the call is dropped if the dialog is gone by then.
    QTimer::singleShot(100, this, &ProjectWizard::_update_geometry);
}

ProjectWizard::~ProjectWizard()
{
    if (vProjectHandler::_instance)
        vProjectHandler::_instance->activateDrops();
}

// ------------------------------------------------------------ results

TPict ProjectWizard::sourcePict() const
{
    if (!buttonImageDoc->isChecked() || sourcePicture.isNull())
        return TPict();
    // Pixels per point: 300 dpi gives 300 / 72 = 4.1667, so a picture 1000 pixels wide is 240
    // points wide by itself. Storing it in the picture is what lets resolutionDPI() return the
    // edited value, hence the need to call this method first.
    const double resolution = imageDPI->value() / 72.0;
    sourcePicture.setResolution(resolution);
    const QRectF own(0.0, 0.0, sourcePicture.width() / resolution, sourcePicture.height() / resolution);
    const QSizeF size = documentSize();
    const QRectF page(0.0, 0.0, size.width() * PointsPerMillimetre, size.height() * PointsPerMillimetre);
    // A polygon made from a rectangle has five points, the last repeating the first, while
    // quadToQuad wants exactly four corners; mid(0, 4) drops the repeated one. When no mapping
    // exists the picture keeps the transform it has.
    QTransform placement;
    if (QTransform::quadToQuad(QPolygonF(own).mid(0, 4), QPolygonF(page).mid(0, 4), placement))
        sourcePicture->setTransform(placement, false);
    return sourcePicture;
}

QSizeF ProjectWizard::documentSize() const
{
    if (buttonImageDoc->isChecked()) {
        // The edits show the picture's size to a hundredth of a millimetre;
        // left as they came, the page is the picture's size exactly.
        const QSizeF shown(imageWidth->value(), imageHeight->value());
        // A picture 1000 pixels wide at 300 dpi measures 84.6667 mm and shows as 84.67; untouched,
        // the page gets 84.6667. The same holds when the edits clip: one pixel shows as 1.00 mm
        // but still gives its own 0.0847 mm.
        return imageLoaded && shown == imageSizeMM ? exactSizeMM : shown;
    }
    return QSizeF(paperWidth->value(), paperHeight->value());
}

// Reads the picture and not the imageDPI edit, so an edited resolution counts only after
// sourcePict() has stored it.
int ProjectWizard::resolutionDPI() const
{
    if (sourcePicture.isNull())
        return UnstatedDPI;
    // The factor is dpi / 72 in floating point: a whole dpi times 72 may
    // come back a hair under itself, which truncation would lose.
    return int(sourcePicture.hResolution() * 72.0 + 1e-6);
}

void ProjectWizard::setDocumentParams(const QSizeF&, int, bool)
{
}

void ProjectWizard::setResample(bool)
{
}

bool ProjectWizard::isImageChecked() const
{
    return buttonImageDoc->isChecked();
}

// Removing first lets a page already in the stack move to a new index. removeWidget does not
// delete the page, and an index out of range appends it.
void ProjectWizard::setPage(int index, QWidget* page)
{
    stackedWidget->removeWidget(page);
    stackedWidget->insertWidget(index, page);
}

QString ProjectWizard::imageFileFilter()
{
    return WizardPictureFile::fileFilter();
}

// ------------------------------------------------------------ closing

void ProjectWizard::on_finishButton_clicked()
{
    // Raised before accept(), so the flag is already set when the dialog closes and the caller
    // goes on.
    vEnvironment::_cancel_render = true;
    accept();
}

void ProjectWizard::on_cancelButton_clicked()
{
    reject();
}

void ProjectWizard::accept()
{
    QDialog::accept();
}

void ProjectWizard::reject()
{
    QDialog::reject();
}

// ------------------------------------------------------------ kind and page

void ProjectWizard::on_buttonImageDoc_toggled(bool checked)
{
    // Unchecked here means that Page was checked. The loaded picture is kept in the meantime, so
    // switching back shows it again.
    if (checked) {
        typeDockPages->setCurrentIndex(0);
        _on_image_selected();
    } else {
        typeDockPages->setCurrentIndex(1);
        _update_paper();
    }
}

// Restores the picture side after a switch of kind: the held picture, or an empty preview with the
// drop hint when none is loaded.
void ProjectWizard::_on_image_selected()
{
    dropLabel->setVisible(!imageLoaded);
    dropImage->setVisible(!imageLoaded);
    imagePreview->setImage(imageLoaded ? currentImage : QImage());
    validateButtons();
}

// Draws the blank page in proportion, from whole millimetres. A page of 1000 x 500 mm asks for
// 3000 x 1500 pixels; in an area of 600 x 400 the scale is the smaller of 0.2 and 0.267, which
// gives 600 x 300. The floor of one pixel keeps a very thin page from scaling down to zero and
// making a null image.
void ProjectWizard::_update_paper()
{
    const int widthMM = int(paperWidth->value());
    const int heightMM = int(paperHeight->value());
    QSize size(std::max(1, widthMM * PaperPixelsPerMM), std::max(1, heightMM * PaperPixelsPerMM));
    // The preview never outgrows the area that shows it: a page of metres
    // would otherwise ask for gigabytes on every keystroke.
    const QSize area = imagePreview->size().expandedTo(QSize(1, 1));
    if (size.width() > area.width() || size.height() > area.height()) {
        const double scale = std::min(double(area.width()) / size.width(), double(area.height()) / size.height());
        size = QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
    }
    paperImage = QImage(size, QImage::Format_ARGB32);
    paperImage.fill(Qt::white);
    imagePreview->setImage(paperImage);
    dropLabel->hide();
    dropImage->hide();
    validateButtons();
}

// Ignored while a picture document is chosen, as the preview then shows the picture; switching to
// Page redraws from both edits anyway.
void ProjectWizard::on_paperWidth_valueChanged(double)
{
    if (buttonPageDoc->isChecked())
        _update_paper();
}

void ProjectWizard::on_paperHeight_valueChanged(double)
{
    if (buttonPageDoc->isChecked())
        _update_paper();
}

// A page can be finished at any time, since its edits cannot go below 1 mm. A picture document
// needs a loaded picture.
void ProjectWizard::validateButtons()
{
    finishButton->setEnabled(buttonPageDoc->isChecked() || (buttonImageDoc->isChecked() && imageLoaded));
}

void ProjectWizard::checkPaper()
{
}

// ------------------------------------------------------------ pictures

void ProjectWizard::setImage(const QImage& image)
{
    // A null image changes nothing: an earlier picture stays in place.
    if (image.isNull())
        return;
    loadedImage = image;
    imageLoaded = true;
    _set_image(loadedImage, false);
}

void ProjectWizard::_image_select()
{
    QFileDialog dialog(this, tr("Load image"), WizardPictureFile::startFolder(), imageFileFilter());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Several files can be selected, but only the first is loaded.
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    // On failure the user has already seen the message. The folder is remembered only after a
    // successful read.
    if (!_load_image(files.first()))
        return;
    imageLoaded = true;
    WizardPictureFile::rememberFolderOf(files.first());
}

void ProjectWizard::on_dropLabel_linkActivated(const QString&)
{
    _image_select();
}

void ProjectWizard::_refuse(const QString& text)
{
    QMessageBox::warning(this, tr("Load image"), text);
}

// Reads into locals and touches the members only after success, which is how a failed read keeps
// the former picture and its path.
bool ProjectWizard::_load_image(const QString& path)
{
    QImage image;
    QString message;
    if (!WizardPictureFile::read(path, image, message)) {
        _refuse(message);
        return false;
    }
    imagePath = path;
    loadedImage = std::move(image);
    _set_image(loadedImage, false);
    validateButtons();
    return true;
}

// Settles the picture's resolution and, unless keepSizes is set, resets the edits to its natural
// size. With keepSizes the edits, the exact size and imageLoaded are all left alone.
void ProjectWizard::_set_image(const QImage& image, bool keepSizes)
{
    int dpi = WizardPictureFile::statedDpi(image);
    // A picture that states 72 dpi itself is treated like one that states nothing. 1000 pixels at
    // 72 dpi would be 352.8 mm, over the limit, so 300 dpi is taken and the width becomes 84.67
    // mm; 500 pixels give 176.4 mm and stay at 72.
    if (dpi == UnstatedDPI) {
        const double widthMM = millimetresForPixels(image.width(), UnstatedDPI);
        const double heightMM = millimetresForPixels(image.height(), UnstatedDPI);
        if (widthMM > LargestUnscaledMM || heightMM > LargestUnscaledMM)
            dpi = 300;
    }
    currentImage = image;
    if (forNewProject)
        sourcePicture = TBigPict(currentImage, dpi / 72.0, dpi / 72.0, true);
    imagePreview->setImage(currentImage);
    if (!keepSizes) {
        // The link is off while both edits are filled, or setting the height could recompute the
        // width from a rounded value.
        linkSizes = false;
        exactSizeMM = QSizeF(millimetresForPixels(image.width(), dpi), millimetresForPixels(image.height(), dpi));
        imageWidth->setValue(exactSizeMM.width());
        imageHeight->setValue(exactSizeMM.height());
        // Read back from the edits rather than computed, so it carries their rounding and
        // clipping; documentSize() compares against it to tell whether the user changed the size.
        imageSizeMM = QSizeF(imageWidth->value(), imageHeight->value());
        imageDPI->setValue(dpi);
        linkSizes = true;
        imageLoaded = true;
    }
    dropLabel->hide();
    dropImage->hide();
    finishButton->setEnabled(true);
}

// Until a picture is loaded both sides are -1, so the ratio is 1 and one edit copies the other.
QSizeF ProjectWizard::_ratio_source() const
{
    // The picture's exact proportion: its shown size is rounded, and a
    // picture under a hundredth of a millimetre would show a side of zero.
    return exactSizeMM;
}

// Keeps the height in proportion: for a picture of 1000 x 500 pixels, typing 100 sets 50. Setting
// the height fires its own valueChanged, and linking stops that handler from writing back into the
// edit being typed in.
void ProjectWizard::on_imageWidth_valueChanged(double value)
{
    if (linking || !linkSizes)
        return;
    const QSizeF ratio = _ratio_source();
    linking = true;
    imageHeight->setValue(value * ratio.height() / ratio.width());
    linking = false;
}

// The mirror of the width handler, under the same two guards.
void ProjectWizard::on_imageHeight_valueChanged(double value)
{
    if (linking || !linkSizes)
        return;
    const QSizeF ratio = _ratio_source();
    linking = true;
    imageWidth->setValue(value * ratio.width() / ratio.height());
    linking = false;
}

// ------------------------------------------------------------ drops

void ProjectWizard::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Any list of files is accepted at this point without looking into it; whether it holds a
    // usable picture is decided on the drop.
    if (data && (data->hasFormat(QStringLiteral("text/uri-list")) || data->hasImage()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ProjectWizard::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    bool taken = false;
    // Image data is preferred to a file list. When it is present but cannot be used, the list is
    // not tried in its place.
    if (data && data->hasImage())
        taken = _drop_image(data);
    else if (data && data->hasFormat(QStringLiteral("text/uri-list")))
        taken = _drop_from_uri_list(data);
    if (!taken) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    validateButtons();
}

bool ProjectWizard::_drop_image(const QMimeData* data)
{
    // The cast yields a null image when the data does not convert to one, and the drop is then
    // refused.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return false;
    _set_image(image, false);
    imageLoaded = true;
    return true;
}

// An empty name means the list offers no picture to load. A file that fails to read has already
// been reported by _load_image.
bool ProjectWizard::_drop_from_uri_list(const QMimeData* data)
{
    const QString file = WizardPictureFile::droppedPictureFile(data);
    if (file.isEmpty() || !_load_image(file))
        return false;
    imageLoaded = true;
    return true;
}

// ------------------------------------------------------------ geometry

void ProjectWizard::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    _update_geometry();
}

// Places by hand what the layouts do not. The order matters: the content first, then the
// parameters column, because the button frame is positioned from that column's width.
void ProjectWizard::_update_geometry()
{
    contentWidget->setGeometry(rect());
    // Layouts of hidden widgets wait for the widget to show before they
    // place anything: the bar and the parameters column are placed now, or
    // the buttons would follow the sizes of a dialog not yet laid out (a
    // wizard opened on its presets page put Cancel off the window's edge).
    contentLayout->setGeometry(contentWidget->rect());
    welcomePage->resize(stackedWidget->contentsRect().size());
    welcomeLayout->setGeometry(welcomePage->rect());
    navigatorWidget->move(stackedWidget->width() / 2 - navigatorWidget->width() / 2, 0);

    // The buttons keep their whole captions in any font, and the frame
    // stays inside the bar however narrow the dialog is made.
    const int barWidth = bottomWidget->width();
    const int frameWidth = std::min(barWidth, std::max(200, buttonLayout->sizeHint().width()));
    const int frameHeight = std::max(40, buttonLayout->sizeHint().height());
    // Centres the buttons under the parameters column, then keeps them inside the bar. With a bar
    // of 800, a column of 250 and buttons of 200, x is 800 - 125 - 100 = 575. Buttons 260 wide
    // would start at 545 and are pulled back to 540.
    const int centred = barWidth - rightParametersFrame->width() / 2 - frameWidth / 2;
    buttonFrame->setGeometry(std::max(0, std::min(centred, barWidth - frameWidth)), 0, frameWidth, frameHeight);
}

// ------------------------------------------------------------ slides

void ProjectWizard::on_navbtnParameters_clicked(bool)
{
    slideInIdx(0, SlideAuto);
}

void ProjectWizard::on_navbtnPresets_clicked(bool)
{
    slideInIdx(1, SlideAuto);
}

// An index outside the stack wraps round and fixes the direction. With two pages, 3 becomes 1 from
// the right and -1 becomes 1 from the left. The second modulo is for indexes below -count: for -5,
// (2 - 5) % 2 is -1 in C++, and adding the count makes it 1.
void ProjectWizard::slideInIdx(int index, Direction direction)
{
    const int count = stackedWidget->count();
    if (count == 0)
        return;
    if (index >= count) {
        index %= count;
        direction = SlideFromRight;
    } else if (index < 0) {
        index = ((count + index) % count + count) % count;
        direction = SlideFromLeft;
    }
    slideInWgt(stackedWidget->widget(index), direction);
}

// Stops at the last page instead of wrapping, as slideInPrev does at the first.
void ProjectWizard::slideInNext()
{
    const int current = stackedWidget->currentIndex();
    if (current < stackedWidget->count() - 1)
        slideInIdx(current + 1, SlideAuto);
}

void ProjectWizard::slideInPrev()
{
    const int current = stackedWidget->currentIndex();
    if (current > 0)
        slideInIdx(current - 1, SlideAuto);
}

// Moves both pages side by side without changing the stack's current index, which
// animationDoneSlot does at the end. A null page, a page not in the stack or the current page ends
// the call with slideActive cleared again, so later slides are not blocked.
void ProjectWizard::slideInWgt(QWidget* page, Direction direction)
{
    if (slideActive)
        return;
    slideActive = true;
    const int from = stackedWidget->currentIndex();
    const int to = stackedWidget->indexOf(page);
    if (!page || to < 0 || to == from) {
        slideActive = false;
        return;
    }
    if (direction == SlideAuto)
        direction = to > from ? SlideFromRight : SlideFromLeft;
    const QSize frame = stackedWidget->frameRect().size();
    // The stack lays out only its current page, so the entering one may still have an old size.
    page->setGeometry(0, 0, frame.width(), frame.height());
    // The way both pages travel. In a frame 800 wide, SlideFromRight gives -800: the new page runs
    // from 800 to 0 while the old one runs from 0 to -800.
    const QPoint offset = direction == SlideFromLeft ? QPoint(frame.width(), 0) : QPoint(-frame.width(), 0);

    QWidget* current = stackedWidget->widget(from);
    slideFromPos = current->pos();
    const QPoint target = page->pos();
    page->move(target - offset);
    page->show();
    page->raise();

    auto* group = new QParallelAnimationGroup(this);
    auto* leaving = new QPropertyAnimation(current, "pos", group);
    leaving->setDuration(slideSpeed);
    leaving->setEasingCurve(slideEasing);
    leaving->setStartValue(slideFromPos);
    leaving->setEndValue(slideFromPos + offset);
    auto* entering = new QPropertyAnimation(page, "pos", group);
    entering->setDuration(slideSpeed);
    entering->setEasingCurve(slideEasing);
    entering->setStartValue(target - offset);
    entering->setEndValue(target);
    group->addAnimation(leaving);
    group->addAnimation(entering);

    slideFrom = from;
    slideTo = to;
    connect(group, &QParallelAnimationGroup::finished, this, &ProjectWizard::animationDoneSlot);
    // The group deletes itself and its two animations when done, so what animationDoneSlot needs
    // is kept in members.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// Makes the new page current, then hides the old one and puts it back where it stood, or it would
// stay outside the frame. slideActive is cleared before the signal, so a listener can start the
// next slide at once.
void ProjectWizard::animationDoneSlot()
{
    stackedWidget->setCurrentIndex(slideTo);
    if (QWidget* left = stackedWidget->widget(slideFrom)) {
        left->hide();
        left->move(slideFromPos);
    }
    slideActive = false;
    validateButtons();
    emit animationFinished();
}

// ------------------------------------------------------------ presets page

void ProjectWizard::_preset_selected(const vPresetTemplate& chosen)
{
    preset = chosen;
    // The caller reads only the group's multipliers, so without a picture
    // the page stands in for its rectangle.
    const QRectF area = sourcePicture.isNull()
                            ? QRectF(0.0, 0.0, paperWidth->value() * PointsPerMillimetre,
                                     paperHeight->value() * PointsPerMillimetre)
                            : sourcePicture->boundingRect();
    // Each choice builds a new group in place of the former one. A null preset leaves the group
    // without templates.
    const TFreeMesh group(area);
    if (!chosen.isNull())
        group->addTemplates(chosen.templates(), false);
    // The edits keep what the user typed before choosing: the new group
    // takes it, or Ok would give other values than the page shows.
    group->setDetalization(intervalEdit->value());
    group->setIntensity(thicknessEdit->value());
    // The sign is turned here and in on_angleEdit_valueChanged alike: 30 in the edit is a rotation
    // of -30. Changing only one of them would flip the pattern at the next choice of preset.
    group->setExtRotation(-angleEdit->value());
    presetGroup = group;
    validateButtons();
}

void ProjectWizard::_preset_canceled()
{
    preset = vPresetTemplate();
    validateButtons();
}

// Before a preset is chosen there is no group to update, and the typed value waits in the edit for
// _preset_selected. The intensity is applied again after the detalization, in the order used
// there.
void ProjectWizard::on_intervalEdit_valueChanged(double)
{
    if (presetGroup.isNull())
        return;
    presetGroup->setDetalization(intervalEdit->value());
    presetGroup->setIntensity(thicknessEdit->value());
}

void ProjectWizard::on_thicknessEdit_valueChanged(double)
{
    if (presetGroup.isNull())
        return;
    presetGroup->setIntensity(thicknessEdit->value());
}

void ProjectWizard::on_angleEdit_valueChanged(double)
{
    if (presetGroup.isNull())
        return;
    presetGroup->setExtRotation(-angleEdit->value());
}

// Passes the position on through vEnvironment, as the constructor does with the starting value.
void ProjectWizard::on_iconSizeSlider_sliderMoved(int position)
{
    emit vEnvironment::instance()->iconSizeChanged(position);
}
