/*
 * Lets the user collect pictures, choose a format and run the batch worker over them, showing each
 * job's outcome in its list row. Start checks the open document, hands the worker the paths and
 * settings and locks the buttons; the worker's signals then come back with a job index that is
 * also the row number. This holds because paths and rows are appended together and not removed. A
 * non-null _section marks a run whose end has not been handled yet, and _finished() clears it,
 * drops the worker's copy and frees the buttons.
 */
#include "project/BatchDialog.h"

#include "model/DebugLog.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/BatchThread.h"
#include "project/vProjectHandler.h"
#include "view/vGLWidget.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const int MaxDpi = 8000;
// The row's text changes with the job's state, so the full path is kept apart under this role;
// writing and reading have to use the same one.
const int PathRole = Qt::DecorationRole;

vDocument viewDocument()
{
    vGLWidget* view = vEnvironment::glWidget();
    return view ? view->document() : vDocument();
}

} // namespace

BatchDialog::BatchDialog(QWidget* parent) : QDialog(parent)
{
    setupUi();
    // The worker emits from its own thread while the dialog lives on the GUI thread, so these
    // connections queue the calls and the slots may touch widgets.
    _thread = new BatchThread(this);
    connect(_thread, &BatchThread::startRender, this, &BatchDialog::_start_render);
    connect(_thread, &BatchThread::finishedRender, this, &BatchDialog::_finish_render);
    connect(_thread, &BatchThread::failedRender, this, &BatchDialog::_fail_render);
    connect(_thread, &QThread::finished, this, &BatchDialog::_finished);
    // Connects the on_<object name>_<signal> slots, so it has to follow setupUi(), and renaming a
    // widget's object name there cuts off its slot.
    QMetaObject::connectSlotsByName(this);

    _stop->setEnabled(false);
    _start->setEnabled(false);
    _dpi->hide();

    // A raster of the page at more than this would exceed what the program
    // can hold: the box offers no more, and says so.
    const int pageMax = vProjectHandler::maxRasterDpi(viewDocument());
    // A limit of 0 or less leaves the box at 8000. One below 72 is raised to 72, so that the
    // maximum does not fall under the box's minimum.
    if (pageMax > 0 && pageMax < MaxDpi) {
        _max_dpi = std::max(pageMax, _dpi->minimum());
        _dpi->setMaximum(_max_dpi);
    }
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    _format->setCurrentIndex(settings.value(QStringLiteral("format_ix"), QStringLiteral("1")).toInt());
    // Kept apart from the box, which clamps what it is given: with 600 stored and a page limit of
    // 400 the box shows 400, and the comparison below still sees 600 and explains the change.
    const int stored = settings.value(QStringLiteral("batch_dpi"), QStringLiteral("300")).toInt();
    _dpi->setValue(stored);
    // Called by hand because the combo box signals changes only: it already stands at 0 after
    // setupUi(), so a stored 0 would emit nothing.
    on_formatCombo_currentIndexChanged(_format->currentIndex());
    if (stored > _dpi->maximum())
        showNote(QStringLiteral("Resolution lowered to %1 dpi: a larger picture of this page would exceed the image "
                                "size limit.")
                     .arg(_dpi->maximum()));
}

BatchDialog::~BatchDialog()
{
    // Has to happen here, while the widgets that _finished() updates still exist; the base class
    // deletes them after this body.
    stopAndWait();
}

void BatchDialog::setupUi()
{
    setWindowTitle(QStringLiteral("Apply To Files"));
    resize(553, 429);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("listWidget"));
    _add = new QPushButton(QStringLiteral("Add Files"), this);
    _add->setObjectName(QStringLiteral("buttonAddFiles"));
    _format = new QComboBox(this);
    _format->setObjectName(QStringLiteral("formatCombo"));
    // The order is part of the contract: Start casts the index straight to ExportFileFormat, and
    // indices above 3, JPEG and PNG, count as raster formats.
    _format->addItems({QStringLiteral("PDF"), QStringLiteral("AI"), QStringLiteral("EPS"), QStringLiteral("SVG"),
                       QStringLiteral("JPEG"), QStringLiteral("PNG")});
    _dpi = new QSpinBox(this);
    _dpi->setObjectName(QStringLiteral("dpiEdit"));
    // The range comes before the value, since a new spin box ends at 99 and would cut 300 down.
    _dpi->setRange(72, MaxDpi);
    _dpi->setSingleStep(100);
    _dpi->setValue(300);
    _dpi->setSuffix(QStringLiteral("dpi"));
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("noteLabel"));
    _note->setWordWrap(true);
    _note->hide();
    _start = new QPushButton(QStringLiteral("Start"), this);
    _start->setObjectName(QStringLiteral("buttonStart"));
    _stop = new QPushButton(QStringLiteral("Stop"), this);
    _stop->setObjectName(QStringLiteral("buttonStop"));
    _close = new QPushButton(QStringLiteral("Close"), this);
    _close->setObjectName(QStringLiteral("buttonClose"));

    auto* side = new QVBoxLayout;
    side->addWidget(_add);
    side->addWidget(_format);
    side->addWidget(_dpi);
    side->addWidget(_note);
    side->addStretch(1);
    side->addWidget(_start);
    side->addWidget(_stop);
    auto* top = new QHBoxLayout;
    top->addWidget(_list, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
}

void BatchDialog::showNote(const QString& text)
{
    _note->setText(text);
    _note->setVisible(!text.isEmpty());
}

void BatchDialog::on_formatCombo_currentIndexChanged(int index)
{
    _dpi->setVisible(index > 3);
}

void BatchDialog::on_buttonAddFiles_clicked()
{
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    QString folder = settings.value(QStringLiteral("source_image_path")).toString();
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        folder = QDir::homePath();
    // Patterns apart by spaces: the program's own dialog reads "*.bmp;*.png"
    // as one pattern, shows no picture and takes no picked name.
    QFileDialog dialog(this, QStringLiteral("Load image"), folder,
                       QStringLiteral("All Images (*.bmp *.png *.jpg *.jpeg);;Image Files (*.bmp);;PNG Files "
                                      "(*.png);;Jpeg (*.jpg *.jpeg)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The same dialog everywhere: the program's own, not the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList selected = dialog.selectedFiles();
    for (const QString& path : selected) {
        // A file picked twice gives two entries and two jobs. Path and row are added in the same
        // pass, which keeps the worker's index equal to the row.
        _files.append(path);
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), _list);
        item->setData(PathRole, path);
    }
    // Cannot free Start in the middle of a run, because Add Files is disabled until the run has
    // ended.
    if (!selected.isEmpty())
        _start->setEnabled(true);
}

QString BatchDialog::startProblem() const
{
    const vDocument document = viewDocument();
    // The tests build on each other: the model must exist before a section is made of it, and the
    // section's type is checked before its picture is asked for.
    if (document.isNull() || document.model().isNull())
        return QStringLiteral("There is no open document to apply.");
    const TLrSection section(document.model());
    if (!TObjects::isSection(section->objectType()) || section.sourcePict(true).isNull()
        || section.sourcePict(true).image().isNull())
        return QStringLiteral("The document has no source picture to replace.");
    if (_files.isEmpty())
        return QStringLiteral("Add the pictures to apply the design to.");
    return QString();
}

void BatchDialog::on_buttonStart_clicked()
{
    if (_thread->isRunning())
        return;
    // Saved before the checks, so a refused start still remembers the chosen format and
    // resolution.
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    settings.setValue(QStringLiteral("format_ix"), _format->currentIndex());
    settings.setValue(QStringLiteral("batch_dpi"), _dpi->value());

    const QString problem = startProblem();
    if (!problem.isEmpty()) {
        showNote(problem);
        return;
    }
    const vDocument document = viewDocument();
    // From here until _finished() clears it, this marks the run as open.
    _section = TLrSection(document.model());
    _saved_pict = _section.sourcePict(true);
    const int index = _format->currentIndex();
    // PNG (index 5) at 300 passes 300; AI (index 1) passes -1, whatever the hidden box holds.
    const int dpi = index > 3 ? _dpi->value() : -1;
    _thread->setup(_files, document, ExportFileFormat(index), dpi);
    // Wipes the "ok" and "failed" marks of an earlier run. The file list is kept, so another Start
    // goes through all of it again.
    for (int i = 0; i < _list->count(); ++i)
        _list->item(i)->setText(QFileInfo(_list->item(i)->data(PathRole).toString()).fileName());
    // The buttons may be switched after the start: even if the worker ends at once, its finished()
    // is queued and handled only after this slot returns.
    _thread->start();
    _stop->setEnabled(true);
    _start->setEnabled(false);
    _add->setEnabled(false);
}

void BatchDialog::on_buttonStop_clicked()
{
    // Only raises a flag. The buttons change when the worker has left its loop and _finished() is
    // called.
    _thread->stop();
}

void BatchDialog::on_buttonClose_clicked()
{
    accept();
}

void BatchDialog::done(int result)
{
    stopAndWait();
    QDialog::done(result);
}

void BatchDialog::stopAndWait()
{
    if (!_thread || !_thread->isRunning())
        return;
    _thread->stop();
    // Blocks the GUI thread in steps of 100 ms until the worker ends; no events are handled
    // meanwhile, so its last signals stay queued.
    while (!_thread->wait(100)) {
    }
    // Its finished() would come after the dialog is gone.
    _finished();
}

void BatchDialog::setItemText(int index, const QString& pattern, const QString& reason)
{
    QListWidgetItem* item = _list->item(index);
    if (!item)
        return;
    const QString name = QFileInfo(item->data(PathRole).toString()).fileName();
    // The two-argument form fills both places in one pass: a file named "a%2.png" keeps its "%2"
    // instead of having the reason put into it. The name comes from the stored path, so marks
    // replace each other rather than pile up.
    item->setText(reason.isEmpty() ? pattern.arg(name) : pattern.arg(name, reason));
}

void BatchDialog::_start_render(int index)
{
    qCDebug(debugLog) << "  Start render" << index;
    setItemText(index, QStringLiteral("%1...."));
}

void BatchDialog::_finish_render(int index)
{
    qCDebug(debugLog) << "  Finish render" << index;
    setItemText(index, QStringLiteral("%1 ok"));
}

void BatchDialog::_fail_render(int index, const QString& reason)
{
    qWarning() << "  Failed render" << index << reason;
    setItemText(index, QStringLiteral("%1 failed: %2"), reason);
}

void BatchDialog::_finished()
{
    // stopAndWait() calls this directly, and the queued finished() may still arrive if the dialog
    // lives on; the second call ends here.
    if (_section.isNull())
        return;
    // The run rendered a copy: the document keeps its picture and strokes.
    _thread->release();
    _section = TLrSection(vxGraphics());
    _saved_pict = TPict();
    _stop->setEnabled(false);
    _start->setEnabled(!_files.isEmpty());
    _add->setEnabled(true);
    vEnvironment::log(QStringLiteral("Finished"));
    emit vEnvironment::instance()->startRender();
}
