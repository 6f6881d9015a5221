/*
 * Wraps an ImageForm in a dialog with four buttons that reset, load, cancel or apply. The picture
 * being worked on lives in the ImageForm; the dialog keeps the given one as the measure for loaded
 * files. Call setPict before showing it, and read modified() after it closes.
 */
#include "dialogs/SourceImagesForm.h"

#include "dialogs/ImageForm.h"
#include "templates/PictImageCodec.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

SourceImagesForm::SourceImagesForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Form"));
    resize(741, 670);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    _image_form = new ImageForm(this);
    _image_form->setObjectName(QStringLiteral("imageForm"));
    layout->addWidget(_image_form, 100);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setContentsMargins(12, 12, 12, 12);
    // The object name is what ties a button to its slot: "loadButton" reaches
    // on_loadButton_clicked. Without focus and auto-default, Return presses none of them.
    auto button = [this](const char* name, const QString& text) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(QString::fromLatin1(name));
        made->setFocusPolicy(Qt::NoFocus);
        made->setAutoDefault(false);
        return made;
    };
    buttons->addWidget(button("resetButton", tr("Reset")));
    buttons->addWidget(button("loadButton", tr("Load")));
    buttons->addStretch(1);
    buttons->addWidget(button("cancelButton", tr("Cancel")));
    buttons->addWidget(button("applyButton", tr("Apply")));
    layout->addLayout(buttons);

    // Has to come after the buttons are made and named, as it searches the existing children.
    QMetaObject::connectSlotsByName(this);
}

SourceImagesForm::~SourceImagesForm() = default;

void SourceImagesForm::setPict(const TPict& picture, const ProcessInfo& info)
{
    _image_form->setPict(picture, info);
    _given = picture;
}

TPict SourceImagesForm::modified() const
{
    return _image_form->processedPict();
}

void SourceImagesForm::on_applyButton_clicked()
{
    accept();
}

void SourceImagesForm::on_cancelButton_clicked()
{
    reject();
}

// _given stays, so a file can still be loaded after a reset.
void SourceImagesForm::on_resetButton_clicked()
{
    _image_form->reset();
}

void SourceImagesForm::on_loadButton_clicked()
{
    QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    const QString folder = store.value(QStringLiteral("source_image_path")).toString();
    QDir dir(folder);
    // An empty path would make QDir mean the current directory, so it is tested separately.
    if (folder.isEmpty() || !dir.exists())
        dir = QDir(QDir::homePath());
    // Patterns are separated by spaces: a pattern list joined by semicolons
    // is one pattern that no file name matches.
    QFileDialog dialog(this, tr("Load image"), dir.absolutePath(),
                       tr("All Images (*.bmp *.png *.jpg *.jpeg);;Image Files (*.bmp);;PNG Files (*.png);;"
                          "Jpeg (*.jpg *.jpeg)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Without a given picture there is no size to fit, so the chosen file is not read.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || _given.isNull())
        return;
    const QString path = dialog.selectedFiles().first();
    QImage image;
    QString reason;
    if (!PictImageCodec::readFile(path, image, reason)) {
        qWarning().noquote() << "Can't open " + path;
        QMessageBox::warning(this, tr("Load image"),
                             tr("Cannot read the picture %1: %2").arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    const QSize size = _given.image().size();
    // Proportions are not kept: a file of 800 by 800 becomes 400 by 300 for a given picture of
    // that size.
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const TPict loaded(image, _given.hResolution(), _given.vResolution());
    // The loaded picture's own settings replace those shown before. _given is unchanged, so
    // another load is fitted to the same size.
    _image_form->setPict(loaded, loaded.processInfo());
}
