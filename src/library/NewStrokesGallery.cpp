/*
 * Lets the user pick a folder and a name, and turns them into the path of a gallery file. The
 * folder lives in a settings store that is reopened for each access, so the constructor, the
 * folder picker and the path getter share it there. Every edit of the name runs through
 * nameProblem(), which drives both the message and the OK button. The same test guards OK and the
 * path getter. The accepted name is kept apart from the field's live text.
 */
#include "library/NewStrokesGallery.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

QSettings galleryStore()
{
    // QSettings cannot be copied; the returned temporary is built directly in the caller's
    // variable. Instances with the same names see each other's changes within the process.
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("gallery_config"));
}

const QString LocationKey = QStringLiteral("gallery_location");

} // namespace

NewStrokesGallery::NewStrokesGallery(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewStrokesGallery"));
    resize(506, 170);
    setWindowTitle(QCoreApplication::translate("NewStrokesGallery", "New Gallery"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* formLayout = new QFormLayout();
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    formLayout->setHorizontalSpacing(6);
    formLayout->setVerticalSpacing(2);

    auto* locationLabel = new QLabel(QCoreApplication::translate("NewStrokesGallery", "Location:"), this);
    locationLabel->setObjectName(QStringLiteral("label_2"));
    auto* locationRow = new QHBoxLayout();
    locationRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    locationRow->setSpacing(6);
    int left = 0, top = 0, right = 0, bottom = 0;
    // The row is nested in a form field, so the default left, top and bottom margins are dropped
    // to line it up, and only the right one is kept.
    locationRow->getContentsMargins(&left, &top, &right, &bottom);
    locationRow->setContentsMargins(0, 0, right, 0);
    _location = new QLineEdit(this);
    _location->setObjectName(QStringLiteral("galleryLocation"));
    locationRow->addWidget(_location);
    auto* select = new QPushButton(QStringLiteral("..."), this);
    select->setObjectName(QStringLiteral("selectLocation"));
    locationRow->addWidget(select);
    formLayout->setWidget(0, QFormLayout::LabelRole, locationLabel);
    formLayout->setLayout(0, QFormLayout::FieldRole, locationRow);

    auto* nameLabel = new QLabel(QCoreApplication::translate("NewStrokesGallery", "Gallery name:"), this);
    nameLabel->setObjectName(QStringLiteral("label"));
    _gallery_name = new QLineEdit(this);
    _gallery_name->setObjectName(QStringLiteral("galleryName"));
    formLayout->setWidget(2, QFormLayout::LabelRole, nameLabel);
    formLayout->setWidget(2, QFormLayout::FieldRole, _gallery_name);
    _name_problem = new QLabel(this);
    _name_problem->setObjectName(QStringLiteral("nameProblem"));
    formLayout->setWidget(3, QFormLayout::FieldRole, _name_problem);
    verticalLayout->addLayout(formLayout);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    // OK is taken by on_buttonBox_accepted, which accepts a usable name only.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    _ok = buttonBox->button(QDialogButtonBox::Ok);
    // Connects on_buttonBox_accepted() and on_selectLocation_clicked() by object name, so both
    // widgets must already exist and keep the names set above.
    QMetaObject::connectSlotsByName(this);
    connect(_gallery_name, &QLineEdit::textChanged, this, &NewStrokesGallery::_check_name);
    // An empty new field sends no textChanged, so the first check is made by hand: OK starts
    // disabled with the reason shown. It needs _ok and _name_problem to be set.
    _check_name();

    QSettings store = galleryStore();
    const QString location = galleriesLocation();
    // On first use the default folder is created and stored. galleryPathFileName() reads the key
    // without a fallback and depends on this having happened.
    if (store.value(LocationKey, QString()).toString().isEmpty()) {
        QDir().mkpath(location);
        store.setValue(LocationKey, location);
    }
    _location->setText(location);
}

NewStrokesGallery::~NewStrokesGallery() = default;

QString NewStrokesGallery::galleriesLocation()
{
    const QString stored = galleryStore().value(LocationKey, QString()).toString();
    // The program's folder is often not the user's to write in.
    return stored.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : stored;
}

QString NewStrokesGallery::nameProblem(const QString& name)
{
    // Trimming serves this test only: a name of blanks is refused, but blanks around other text
    // stay part of the name.
    if (name.trimmed().isEmpty())
        return tr("Enter a name for the gallery.");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return tr("A gallery name cannot contain / or \\.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return tr("A gallery name cannot be . or ..");
    for (const QChar c : name) {
        // Catches a tab or line break inside a name, such as one pasted in; a name made of nothing
        // else was already refused as empty.
        if (c.category() == QChar::Other_Control)
            return tr("A gallery name cannot contain control characters.");
    }
    return QString();
}

void NewStrokesGallery::_check_name()
{
    const QString problem = nameProblem(_gallery_name->text());
    _name_problem->setText(problem);
    _ok->setEnabled(problem.isEmpty());
}

// Works from the live text rather than _name, so it changes as the user types. An unusable name
// gives an empty string, which callers must test for. With the folder /data/g and the name "ink"
// the result is /data/g/ink.glrx.
QString NewStrokesGallery::galleryPathFileName() const
{
    if (!nameProblem(_gallery_name->text()).isEmpty())
        return QString();
    const QDir folder(galleryStore().value(LocationKey, QString()).toString());
    return QFileInfo(folder, _gallery_name->text() + QStringLiteral(".glrx")).absoluteFilePath();
}

void NewStrokesGallery::on_buttonBox_accepted()
{
    // Repeats the test behind the button's state, so that acceptance does not rest on the button
    // alone.
    if (!nameProblem(_gallery_name->text()).isEmpty())
        return;
    // Stored before accept(), because accept() ends the dialog and its listeners may ask for
    // name() at once. After a cancel _name stays empty.
    _name = _gallery_name->text();
    accept();
}

void NewStrokesGallery::on_selectLocation_clicked()
{
    QFileDialog dialog(this, QCoreApplication::translate("NewStrokesGallery", "Galleries location"),
                       galleryStore().value(LocationKey, QString()).toString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A cancelled or empty choice leaves both the field and the store as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()
        || dialog.selectedFiles().first().isEmpty())
        return;
    _location->setText(dialog.selectedFiles().first());
    // Saved at once, so the new folder stays in force even if this dialog is cancelled afterwards.
    galleryStore().setValue(LocationKey, _location->text());
}
