#include "dialogs/PlaceImageDialog.h"

#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

PlaceImageDialog::PlaceImageDialog(bool new_project, bool replace_current, bool new_layer, QWidget* parent)
    : QDialog(parent)
    , _new_project(new QRadioButton(tr("New Project"), this))
    , _replace_current(new QRadioButton(tr("Replace Current"), this))
    , _new_layer(new QRadioButton(tr("New Layer"), this))
{
    setWindowTitle(tr("Place Image"));
    _new_project->setObjectName(QStringLiteral("newProject"));
    _replace_current->setObjectName(QStringLiteral("replaceCurrent"));
    _new_layer->setObjectName(QStringLiteral("newLayer"));
    _new_project->setEnabled(new_project);
    _replace_current->setEnabled(replace_current);
    _new_layer->setEnabled(new_layer);
    for (QRadioButton* choice : {_new_project, _replace_current, _new_layer}) {
        if (choice->isEnabled()) {
            choice->setChecked(true);
            break;
        }
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_new_project);
    layout->addWidget(_replace_current);
    layout->addWidget(_new_layer);
    layout->addWidget(buttons);
}

PlaceImageDialog::~PlaceImageDialog() = default;

int PlaceImageDialog::action() const
{
    if (_replace_current->isChecked())
        return ReplaceCurrent;
    if (_new_layer->isChecked())
        return NewLayer;
    return NewProject;
}
