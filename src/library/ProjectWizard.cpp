#include "library/ProjectWizard.h"

#include "project/vProjectHandler.h"
#include "templates/TPict.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const double MillimetresPerInch = 25.4;
const double PointsPerMillimetre = 2.83465;

} // namespace

ProjectWizard::ProjectWizard(bool new_project, QWidget* parent)
    : QDialog(parent)
    , _width(new QDoubleSpinBox(this))
    , _height(new QDoubleSpinBox(this))
    , _dpi(new QSpinBox(this))
    , _use_picture(new QCheckBox(tr("Use the picture as source"), this))
    , _new_project(new QRadioButton(tr("Create new project"), this))
    , _add_to_project(new QRadioButton(tr("Add to the current project"), this))
{
    if (vProjectHandler::_instance)
        vProjectHandler::_instance->deactivateDrops();
    setWindowTitle(tr("Wizard"));
    _width->setObjectName(QStringLiteral("paperWidth"));
    _height->setObjectName(QStringLiteral("paperHeight"));
    _dpi->setObjectName(QStringLiteral("resolution"));
    _use_picture->setObjectName(QStringLiteral("usePicture"));
    _new_project->setObjectName(QStringLiteral("newProject"));
    _add_to_project->setObjectName(QStringLiteral("addToProject"));
    for (QDoubleSpinBox* side : {_width, _height}) {
        side->setRange(1.0, 5000.0);
        side->setDecimals(1);
        side->setSuffix(QStringLiteral(" mm"));
    }
    _width->setValue(210.0);
    _height->setValue(297.0);
    _dpi->setRange(36, 2400);
    _dpi->setValue(300);
    _use_picture->setEnabled(false);
    _new_project->setChecked(true);
    // Extending the open project is offered only when the wizard was not
    // asked for a new one.
    _add_to_project->setEnabled(!new_project);
    connect(_dpi, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { _fit_paper_to_image(); });

    auto* form = new QFormLayout;
    form->addRow(tr("Width:"), _width);
    form->addRow(tr("Height:"), _height);
    form->addRow(tr("Resolution:"), _dpi);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_new_project);
    layout->addWidget(_add_to_project);
    layout->addLayout(form);
    layout->addWidget(_use_picture);
    layout->addWidget(buttons);
}

ProjectWizard::~ProjectWizard()
{
    if (vProjectHandler::_instance)
        vProjectHandler::_instance->activateDrops();
}

void ProjectWizard::setImage(const QImage& image)
{
    if (image.isNull())
        return;
    _image = image;
    _picture_chosen = true;
    _use_picture->setEnabled(true);
    _use_picture->setChecked(true);
    _fit_paper_to_image();
}

void ProjectWizard::_fit_paper_to_image()
{
    if (_image.isNull())
        return;
    const double dpi = _dpi->value();
    _width->setValue(_image.width() / dpi * MillimetresPerInch);
    _height->setValue(_image.height() / dpi * MillimetresPerInch);
}

TPict ProjectWizard::sourcePict() const
{
    if (_image.isNull() || !_use_picture->isChecked())
        return TPict();
    const QSizeF paper = documentSize() * PointsPerMillimetre;
    if (paper.width() <= 0.0 || paper.height() <= 0.0)
        return TPict();
    // Pixels per point: the smaller ratio makes the picture cover the paper.
    const double resolution = std::min(_image.width() / paper.width(), _image.height() / paper.height());
    return TPict(_image, resolution, resolution);
}

QSizeF ProjectWizard::documentSize() const
{
    return QSizeF(_width->value(), _height->value());
}

int ProjectWizard::resolutionDPI() const
{
    return _dpi->value();
}

bool ProjectWizard::createNewProject() const
{
    return !_add_to_project->isChecked();
}

void ProjectWizard::setDocumentParams(const QSizeF&, int, bool)
{
}
