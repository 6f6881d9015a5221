/*
 * Takes the picture to hide and holds it until the project record is filled. A picture arrives by
 * two ways: the environment's drop signal, filtered by page number, or a file dialog opened from
 * the label's link. Both end in _take_image(), so the stored picture and the preview change
 * together. fillData() later copies the grid settings and the picture into the record.
 */
#include "legacy/HiddenImagePage.h"

#include "legacy/HiddenParamsForm.h"
#include "legacy/ZevuroDiziziProjectData.h"
#include "library/WizardImagePreviewForm.h"
#include "model/vEnvironment.h"
#include "templates/PictImageCodec.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

HiddenImagePage::HiddenImagePage(int page, QWidget* parent) : QWidget(parent), _page(page)
{
    setObjectName(QStringLiteral("HiddenImagePage"));
    setWindowTitle(tr("Form"));
    resize(552, 488);

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(6, 6, 6, 6);

    _preview = new WizardImagePreviewForm(this);
    _preview->setObjectName(QStringLiteral("imagePreview"));
    auto* previewLayout = new QHBoxLayout(_preview);
    previewLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    previewLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _drop_label = new QLabel(_preview);
    // connectSlotsByName() pairs this name with on_dropLabel_linkActivated(). Changing one without
    // the other leaves the link dead, with no compile error.
    _drop_label->setObjectName(QStringLiteral("dropLabel"));
    _drop_label->setTextFormat(Qt::RichText);
    _drop_label->setText(tr("Drop image or click <a href=\"open\">here</a>"));
    _drop_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    previewLayout->addWidget(_drop_label);
    previewLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(_preview);

    auto* side = new QFrame(this);
    side->setObjectName(QStringLiteral("frame_2"));
    side->setFixedWidth(200);
    side->setFrameShape(QFrame::StyledPanel);
    side->setFrameShadow(QFrame::Raised);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setObjectName(QStringLiteral("verticalLayout"));
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* head = new QWidget(side);
    head->setObjectName(QStringLiteral("widget"));
    head->setFixedWidth(200);
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* title = new QLabel(head);
    title->setObjectName(QStringLiteral("label_2"));
    title->setWordWrap(true);
    title->setText(tr("<html><head/><body><p><span style=\" font-size:18pt; font-weight:600;\">Step 2</span></p>"
                      "<p>Select hidden image and set parameters</p></body></html>"));
    headLayout->addWidget(title);
    sideLayout->addWidget(head);
    _params = new HiddenParamsForm(side);
    _params->setObjectName(QStringLiteral("hiddenParamsForm"));
    sideLayout->addWidget(_params);
    sideLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(side);

    // Has to come after the children are created and named, since the search covers the children
    // present at this moment. The environment is not a child, so its signal is connected by hand.
    QMetaObject::connectSlotsByName(this);
    connect(vEnvironment::instance(), &vEnvironment::imageDroppedToWizard, this,
            &HiddenImagePage::_image_dropped_to_wizard);
}

HiddenImagePage::~HiddenImagePage() = default;

// Leaves a null record alone. Before a picture is taken, the record's hiddenImage is set to a null
// image.
void HiddenImagePage::fillData(ZevuroDiziziProjectData* data) const
{
    if (!data)
        return;
    _params->fillData(data);
    data->hiddenImage = _hidden_image;
}

void HiddenImagePage::_image_dropped_to_wizard(int page, const QImage& image)
{
    // The signal carries drops for other pages too: one sent for page 1 must not replace the
    // picture of page 2.
    if (page != _page)
        return;
    _take_image(image);
}

void HiddenImagePage::_take_image(const QImage& image)
{
    _hidden_image = image;
    _preview->setImage(image);
    _drop_label->hide();
}

void HiddenImagePage::on_dropLabel_linkActivated(const QString&)
{
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    QString folder = settings.value(QStringLiteral("source_image_path")).toString();
    // A missing setting gives an empty path and a deleted folder fails isDir(); both fall back to
    // the home directory.
    folder = QDir::cleanPath(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // Patterns apart by spaces: the program's own dialog reads "*.bmp;*.png"
    // as one pattern and would list no picture.
    QFileDialog dialog(this, tr("Load image"), folder,
                       tr("All Images (*.bmp *.png *.jpg *.jpeg);;Image Files (*.bmp);;PNG Files (*.png);;Jpeg "
                          "(*.jpg *.jpeg)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    // ExistingFiles lets the user mark several files, but the page holds one picture, so a choice
    // of two or more ends here with nothing changed.
    if (files.size() != 1)
        return;
    const QImage image = _read_image(files.first());
    // The user has already been told about a failure, so a null image just leaves the earlier
    // picture in place.
    if (!image.isNull())
        _take_image(image);
}

QImage HiddenImagePage::_read_image(const QString& fileName)
{
    const QString name = QDir::toNativeSeparators(fileName);
    QImageReader reader(fileName);
    // The size from the header: a picture beyond what the program handles is
    // refused before its pixels are allocated.
    const QSize size = reader.canRead() ? reader.size() : QSize();
    // A format that gives no size before decoding yields an invalid QSize, passes this test and is
    // measured after the read instead.
    if (size.isValid() && !PictImageCodec::sizeAllowed(size)) {
        QMessageBox::warning(this, tr("Load image"),
                             tr("The picture \"%1\" is %2 by %3 pixels, larger than this program can use.")
                                 .arg(name)
                                 .arg(size.width())
                                 .arg(size.height()));
        return QImage();
    }
    QImage image;
    // The order matters: image.size() means something only after a successful read. The size is
    // tested again here for pictures whose header gave none.
    if (!reader.canRead() || !reader.read(&image) || image.isNull() || !PictImageCodec::sizeAllowed(image.size())) {
        QMessageBox::warning(this, tr("Load image"), tr("\"%1\" is not a picture this program can read.").arg(name));
        return QImage();
    }
    return image;
}
