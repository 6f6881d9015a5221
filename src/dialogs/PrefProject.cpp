/*
 * Builds the project settings page by hand and moves its values between a settings store, the
 * current document and the controls. The constructor creates the controls, connects the slots by
 * object name and only then loads, so loading already runs slots. While the page is open, a
 * changed control at most shows or hides others, reloads a count or brings up a notice. accept()
 * writes the controls back, the store first and the document's flag last. Loading and saving use
 * the same keys, which must stay in step.
 */
#include "dialogs/PrefProject.h"

#include "dialogs/PreferencesMessageBox.h"
#include "dialogs/QtColorPicker.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QVBoxLayout>

namespace {

QSettings projectStore()
{
    // QSettings cannot be copied; returning the fresh object directly builds it in the caller.
    // Objects opened on the same two names in one process see each other's changes at once, before
    // any sync().
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

QFont sizedFont(int points, bool bold = false)
{
    QFont font;
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QLabel* heading(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(sizedFont(13, true));
    return label;
}

QLabel* fieldLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(sizedFont(11));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The document whose single-workspace flag "Source:" shows, if one is
// installed in the current view.
bool currentDocument(vDocument& document)
{
    vGLWidget* view = vEnvironment::glWidget();
    if (!view || view->document().isNull())
        return false;
    // Written only on success, so a caller must look at the result before it uses its document.
    document = view->document();
    return true;
}

} // namespace

PrefProject::PrefProject(QWidget* parent) : QWidget(parent)
{
    _build();
    // Needs the controls and their object names from _build(): a slot such as
    // on_sourceBox_currentIndexChanged is tied to the child named sourceBox, and renaming either
    // side breaks the link without a compile error. The combo boxes are filled before this, so
    // filling them runs no slot.
    QMetaObject::connectSlotsByName(this);
    _load();
}

PrefProject::~PrefProject() = default;

void PrefProject::_build()
{
    setWindowTitle(tr("Project"));
    resize(596, 388);
    setStyleSheet(QStringLiteral("QWidget { background: #5b5c6b; color: #ffffff; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    auto* project = new QGridLayout();
    project->setSpacing(4);
    project->setContentsMargins(0, 0, 0, 0);
    QLabel* projectHeading = heading(tr("Project"), "label_7", this);
    projectHeading->setMinimumWidth(60);
    project->addWidget(projectHeading, 0, 0, 1, 2);
    QLabel* sourceLabel = fieldLabel(tr("Source:"), "label_8", this);
    sourceLabel->setMinimumWidth(71);
    _source = new QComboBox(this);
    _source->setObjectName(QStringLiteral("sourceBox"));
    _source->setFont(sizedFont(11));
    _source->addItems({tr("None"), tr("Image")});
    project->addWidget(sourceLabel, 2, 0);
    project->addWidget(_source, 2, 1);
    project->setColumnStretch(2, 1);
    outer->addLayout(project);

    auto* background = new QGridLayout();
    background->setSpacing(4);
    background->setContentsMargins(0, 12, 0, 4);
    background->addWidget(heading(tr("Background"), "label_12", this), 0, 0, 1, 3);
    background->addWidget(fieldLabel(tr("Color:"), "label_2", this), 1, 0);
    _background = new QtColorPicker(this, 16, true);
    _background->setObjectName(QStringLiteral("backgroundColor"));
    _background->setFixedSize(22, 22);
    _background->setIconSize(QSize(22, 22));
    background->addWidget(_background, 1, 1);
    background->setColumnStretch(2, 1);
    outer->addLayout(background);

    auto* exportGrid = new QGridLayout();
    exportGrid->setContentsMargins(0, 0, 0, 12);
    exportGrid->addWidget(heading(tr("Export"), "label", this), 0, 0, 1, 5);
    exportGrid->addWidget(fieldLabel(tr("Ziduviv:"), "label_3", this), 2, 0);
    _mode = new QComboBox(this);
    _mode->setObjectName(QStringLiteral("exportStrokesMode"));
    _mode->setFont(sizedFont(11));
    _mode->addItems({tr("Filled shapes"), tr("Stroked shapes"), tr("Zigzag")});
    exportGrid->addWidget(_mode, 2, 2);
    // One label and one box serve both line counts; on_exportStrokesMode_currentIndexChanged()
    // sets their text, value and visibility, and replaces this text before it shows them.
    _per_mm_label = new QLabel(QStringLiteral("param:"), this);
    _per_mm_label->setObjectName(QStringLiteral("expLabel"));
    _per_mm_label->setFont(sizedFont(11));
    exportGrid->addWidget(_per_mm_label, 2, 3);
    _per_mm = new QDoubleSpinBox(this);
    _per_mm->setObjectName(QStringLiteral("expParam"));
    _per_mm->setFont(sizedFont(11));
    _per_mm->setDecimals(0);
    // The export divides a millimetre by this count.
    _per_mm->setRange(1, 100);
    _per_mm->setSingleStep(1);
    exportGrid->addWidget(_per_mm, 2, 4);

    _optimization = new QCheckBox(tr("Optimization"), this);
    _optimization->setObjectName(QStringLiteral("checkOptimization"));
    _optimization->setFont(sizedFont(11));
    _optimization->setStyleSheet(QStringLiteral("margin-left: 12px;"));
    exportGrid->addWidget(_optimization, 4, 0);
    // Label and box share one panel, so _update_controls() hides them together; the error label
    // and box sit directly in the grid and are hidden one by one.
    _details_panel = new QWidget(this);
    _details_panel->setObjectName(QStringLiteral("widgetOptimization"));
    _details_panel->setMinimumWidth(111);
    auto* detailsRow = new QHBoxLayout(_details_panel);
    detailsRow->setContentsMargins(0, 0, 0, 0);
    detailsRow->addWidget(fieldLabel(tr("details:"), "labelDetails", _details_panel));
    _details = new QDoubleSpinBox(_details_panel);
    _details->setObjectName(QStringLiteral("expDetails"));
    _details->setFont(sizedFont(11));
    _details->setDecimals(2);
    // setValue() clamps to this range, so a stored 0 loads as 0.01 and accept() writes nothing
    // below that.
    _details->setRange(0.01, 10);
    _details->setSingleStep(1);
    detailsRow->addWidget(_details);
    exportGrid->addWidget(_details_panel, 4, 2);
    _error_label = fieldLabel(tr("error:"), "labelError", this);
    exportGrid->addWidget(_error_label, 4, 3);
    _error = new QDoubleSpinBox(this);
    _error->setObjectName(QStringLiteral("expError"));
    _error->setFont(sizedFont(11));
    _error->setDecimals(3);
    _error->setRange(0.01, 10);
    _error->setSingleStep(0.1);
    exportGrid->addWidget(_error, 4, 4);
    exportGrid->setColumnStretch(5, 1);
    outer->addLayout(exportGrid);

    auto* tools = new QGridLayout();
    tools->setContentsMargins(0, 6, 0, 0);
    tools->addWidget(heading(tr("Tools"), "label_4", this), 0, 0);
    _raster_mask = new QCheckBox(tr("Deprecated tools and options"), this);
    _raster_mask->setObjectName(QStringLiteral("rasterMask"));
    _raster_mask->setFont(sizedFont(11));
    _raster_mask->setStyleSheet(QStringLiteral("margin-left: 12px;"));
    tools->addWidget(_raster_mask, 1, 0);
    outer->addLayout(tools);

    auto* help = new QVBoxLayout();
    help->setContentsMargins(0, 12, 0, 0);
    help->addWidget(heading(tr("Quick Help"), "label_5", this));
    auto* languageRow = new QHBoxLayout();
    languageRow->setContentsMargins(12, 0, 0, 0);
    auto* languageLabel = new QLabel(tr("Language:"), this);
    languageLabel->setObjectName(QStringLiteral("label_6"));
    languageLabel->setFont(sizedFont(11));
    _language = new QComboBox(this);
    _language->setObjectName(QStringLiteral("langComboBox"));
    _language->setFrame(true);
    _language->addItems({tr("English"), tr("Russian")});
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(_language);
    languageRow->addStretch(1);
    help->addLayout(languageRow);
    outer->addLayout(help);
    outer->addStretch(1);
}

void PrefProject::_load()
{
    const QSettings store = projectStore();
    _background->setPhotoshopColors();
    QColor back(Qt::white);
    // accept() stores a colour, which may come back as one; any other value, such as the text
    // #ff0000, is parsed as a colour name. With no key the page shows white.
    if (store.contains(QStringLiteral("project_back_color"))) {
        const QVariant value = store.value(QStringLiteral("project_back_color"), QStringLiteral("#ffffff"));
        back = value.userType() == QMetaType::QColor ? value.value<QColor>() : QColor(value.toString());
    }
    _background->showColor(back);

    // Text that is no number reads as 0, and an index outside the three entries, such as 7, falls
    // back to 0 as well: filled shapes.
    const int mode = store.value(QStringLiteral("export_strokes_mode"), QStringLiteral("0")).toInt();
    _mode->setCurrentIndex(mode >= 0 && mode < _mode->count() ? mode : 0);
    // The combo already stands at 0 after _build(), so selecting 0 sends no signal; the direct
    // call hides the count then. For 1 or 2 the slot simply runs twice with the same result.
    on_exportStrokesMode_currentIndexChanged(_mode->currentIndex());

    _details->setValue(store.value(QStringLiteral("export_reduce_details"), QStringLiteral("1")).toDouble());
    _error->setValue(store.value(QStringLiteral("export_reduce_error"), QStringLiteral("0.1")).toDouble());

    vDocument document;
    if (currentDocument(document)) {
        _source->setCurrentIndex(document.isSigleWorkspace() ? 0 : 1);
    } else {
        // Nothing to switch: the flag belongs to a document.
        _source->setCurrentIndex(1);
        _source->setEnabled(false);
    }

    // A missing or unknown language shows what the help would use.
    int language = store.value(QStringLiteral("language"), QStringLiteral("0")).toInt();
    // The store counts languages from 1 and the combo from 0: a stored 2 selects entry 1, Russian.
    // Text that is no number reads as 0 and so takes the country's language.
    if (language != 1 && language != 2)
        language = vEnvironment::languageForCountry(QLocale::system().country());
    _language->setCurrentIndex(language - 1);

    // setChecked() does not send clicked(), so the dependent controls are updated by hand.
    _optimization->setChecked(store.value(QStringLiteral("optimization_on"), QStringLiteral("0")).toBool());
    _update_controls();

    _raster_mask->setChecked(store.value(QStringLiteral("raster_mask_tools"), QStringLiteral("0")).toBool());
    // Connected only after the stored state is set: setChecked() sends toggled(), and an earlier
    // connection would raise the warning each time the page opens with the tools on.
    connect(_raster_mask, &QCheckBox::toggled, this, &PrefProject::_raster_mask_toggled);
}

// Shows the count that belongs to the mode and loads it from that mode's own key, because both
// share one box. A count typed but not accepted is therefore replaced by the stored one whenever a
// change of mode shows the box. Index -1, no selection, changes nothing.
void PrefProject::on_exportStrokesMode_currentIndexChanged(int index)
{
    const QSettings store = projectStore();
    switch (index) {
    case 0:
        _per_mm_label->hide();
        _per_mm->hide();
        break;
    case 1:
        _per_mm_label->show();
        _per_mm->show();
        _per_mm_label->setText(QStringLiteral("Lines on 1 mm:"));
        _per_mm->setValue(store.value(QStringLiteral("lines_on_mm"), QStringLiteral("5")).toInt());
        break;
    case 2:
        _per_mm_label->show();
        _per_mm->show();
        _per_mm_label->setText(QStringLiteral("Zigzag on 1 mm:"));
        _per_mm->setValue(store.value(QStringLiteral("zigzag_on_mm"), QStringLiteral("5")).toInt());
        break;
    default:
        break;
    }
}

// The flag is set on the document by accept(), not here.
void PrefProject::on_sourceBox_currentIndexChanged(int) {}

void PrefProject::on_checkOptimization_clicked(bool)
{
    _update_controls();
}

// Stored by accept() with the rest of the page.
void PrefProject::on_expDetails_editingFinished() {}
void PrefProject::on_expError_editingFinished() {}
void PrefProject::on_langComboBox_currentIndexChanged(int) {}

void PrefProject::_update_controls()
{
    // Hidden boxes keep their values, and accept() stores them whether optimization is on or not.
    const bool on = _optimization->isChecked();
    _details_panel->setVisible(on);
    _error_label->setVisible(on);
    _error->setVisible(on);
}

void PrefProject::_raster_mask_toggled(bool on)
{
    // Parented to the dialog, so that it stays in front of it. The tools
    // follow the stored choice as soon as the dialog is closed with OK.
    PreferencesMessageBox::warning(
        window(), tr("Deprecated Tools"),
        on ? tr("Mask Lasso, Mask Painter and Vector Mask are deprecated and may be removed in a later version. "
                "They appear in the Tools menu and the tool bar when you close Preferences with OK.")
           : tr("Mask Lasso, Mask Painter and Vector Mask leave the Tools menu and the tool bar when you close "
                "Preferences with OK."));
}

// Writes the chosen mode and the count under that mode's own key; the other count stays as stored.
// Zigzag with 8 writes zigzag_on_mm = 8 and mode 2 and leaves lines_on_mm alone, while mode 0
// writes no count at all.
void PrefProject::_accept_export_strokes_mode(int mode)
{
    QSettings store = projectStore();
    const double perMillimetre = qRound(_per_mm->value());
    switch (mode) {
    case 0:
        store.setValue(QStringLiteral("export_strokes_mode"), 0);
        break;
    case 1:
        store.setValue(QStringLiteral("lines_on_mm"), perMillimetre);
        store.setValue(QStringLiteral("export_strokes_mode"), 1);
        break;
    case 2:
        store.setValue(QStringLiteral("zigzag_on_mm"), perMillimetre);
        store.setValue(QStringLiteral("export_strokes_mode"), 2);
        break;
    default:
        break;
    }
}

void PrefProject::accept()
{
    {
        QSettings store = projectStore();
        store.setValue(QStringLiteral("project_back_color"), _background->currentColor());
    }
    _accept_export_strokes_mode(_mode->currentIndex());
    QSettings store = projectStore();
    store.setValue(QStringLiteral("export_reduce_details"), _details->value());
    store.setValue(QStringLiteral("export_reduce_error"), _error->value());
    store.setValue(QStringLiteral("optimization_on"), _optimization->isChecked());
    // Back to counting from 1, as _load() expects: entry 0, English, is stored as 1.
    store.setValue(QStringLiteral("language"), _language->currentIndex() + 1);
    store.setValue(QStringLiteral("raster_mask_tools"), _raster_mask->isChecked());
    store.sync();

    vDocument document;
    // The document is fetched again rather than remembered from _load(), so the flag goes to
    // whichever one is in the view at this moment. A page that loaded without a document skips
    // this, as its box is still disabled.
    if (_source->isEnabled() && currentDocument(document)) {
        const bool single = _source->currentIndex() == 0;
        // On the data itself: the dialog announces every change of its OK
        // at once.
        document->setSigleWorkspace(single);
    }
}
