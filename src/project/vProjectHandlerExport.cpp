// Export of the open document to files, and the console export.

#include "project/vProjectHandler.h"

#include "geometry/LengthUnits.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vEnvironment.h"
#include "project/JpegDialog.h"
#include "project/vExportEPS.h"
#include "project/vProjectReader.h"
#include "templates/PictImageCodec.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <cstdio>

namespace {

// Writes a document to a file in the format its suffix names, either from the export dialog or
// from a command line without any user. Both routes end in exportDocument(), which sets up the
// page and the saved options, then sends AI and EPS to vExportEPS and the other formats to the
// model's own exportTo(). On the console route _init_vparams() checks the arguments and stores
// them in the _export_ fields. _run_console_export() later swaps the picture if asked, runs the
// processor and exports. Failures there go to stderr, and the process ends with status 1, or 0 on
// success.
const int MinConsoleDpi = 1;
const int MaxConsoleDpi = 2400;

// What the console-export arguments ask for.
struct ConsoleArguments
{
    bool requested = false;
    QString file;
    // Stays in force when no res= is given, so a console export to JPG or PNG never has to ask for
    // a resolution.
    int dpi = 300;
    bool dpiGiven = false;
    // True by default so that a missing res= is not reported as a bad number.
    bool dpiIsNumber = true;
    QString dpiText;
    // Remains ExportOther without a usable dst=, which consoleExportProblem() refuses.
    ExportFileFormat format = ExportOther;
    QString image;
};

// Only collects; the checks are in consoleExportProblem(). An argument counts when it has exactly
// one equals sign and a known key, so the program name, the project path and other switches
// normally drop out. When a key is repeated, the last one wins.
ConsoleArguments parseConsoleArguments(const QStringList& arguments)
{
    ConsoleArguments parsed;
    parsed.requested = arguments.contains(QStringLiteral("--export"));
    if (!parsed.requested)
        return parsed;
    for (const QString& argument : arguments) {
        const QStringList parts = argument.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        const QString& key = parts.at(0);
        const QString& value = parts.at(1);
        if (key == QLatin1String("dst")) {
            parsed.file = value;
            parsed.format = exportFormatFromSuffix(QFileInfo(value).suffix());
        } else if (key == QLatin1String("res")) {
            bool ok = false;
            const int dpi = value.toInt(&ok, 10);
            // For "res=abc" this stores 0, with dpiIsNumber false and the text "abc" kept for the
            // message.
            parsed.dpi = ok ? dpi : 0;
            parsed.dpiGiven = true;
            parsed.dpiIsNumber = ok;
            parsed.dpiText = value;
        } else if (key == QLatin1String("img")) {
            parsed.image = value;
        }
    }
    return parsed;
}

void writeToStderr(const QString& text)
{
    const QByteArray bytes = (QStringLiteral("quillion: ") + text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Ends the event loop with the status once it runs, also when asked before
// it started.
void exitLater(int status)
{
    // QCoreApplication::exit() does nothing while no event loop runs; the zero timer holds the
    // call back until one does.
    QTimer::singleShot(0, QCoreApplication::instance(), [status] { QCoreApplication::exit(status); });
}

} // namespace

// Takes the suffix without its dot and in either case: "pdf" and "PDF" both give ExportPDF. The
// match is on the whole suffix, so "jpeg" gives ExportOther.
ExportFileFormat exportFormatFromSuffix(const QString& suffix)
{
    const QString upper = suffix.toUpper();
    if (upper == QLatin1String("PDF"))
        return ExportPDF;
    if (upper == QLatin1String("EPS"))
        return ExportEPS;
    if (upper == QLatin1String("SVG"))
        return ExportSVG;
    if (upper == QLatin1String("JPG"))
        return ExportJPG;
    if (upper == QLatin1String("PNG"))
        return ExportPNG;
    if (upper == QLatin1String("AI"))
        return ExportAI;
    return ExportOther;
}

// ------------------------------------------------------------ export

void vProjectHandler::exportProject()
{
    QFileDialog dialog(_view, tr("Export"), QString(), QString());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The export makes a new file: a name that does not exist yet is accepted.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Adobe Illustrator (*.ai)"), QStringLiteral("Scalable Vector Graphics (*.svg)"),
                           QStringLiteral("Portable Document Format (*.pdf)"), QStringLiteral("PostScript (*.eps)"),
                           QStringLiteral("Portable Network Graphics (*.png)"), QStringLiteral("JPEG (*.jpg)")});
    QSettings settings(QStringLiteral("project_config"), QStringLiteral("project_settings"));
    const QString folder = settings.value(QStringLiteral("export_path")).toString();
    const QString filter = settings.value(QStringLiteral("selected_filter")).toString();
    if (!filter.isEmpty())
        dialog.selectNameFilter(filter);
    // The open project's folder and name, with the suffix of the format
    // chosen last; the dialog changes the suffix along with the format.
    const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    // For the filter "PostScript (*.eps)" this captures "eps".
    const QString suffix = pattern.match(dialog.selectedNameFilter()).captured(1);
    const QFileInfo start(dialogFile(folder, suffix));
    // A folder alone means there is no file name to suggest, so only the directory is set.
    if (start.isDir()) {
        dialog.setDirectory(start.absoluteFilePath());
    } else {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Filter and folder are remembered before the export runs, so they are kept even if it fails.
    settings.setValue(QStringLiteral("selected_filter"), dialog.selectedNameFilter());
    const QFileInfo chosen(dialog.selectedFiles().first());
    settings.setValue(QStringLiteral("export_path"), chosen.absolutePath());
    QString why;
    // The -1 makes exportDocument() ask for the resolution of a JPG or PNG. Cancelling that
    // question returns false with an empty reason, and so no warning is shown.
    if (!exportProject(chosen.filePath(), exportFormatFromSuffix(chosen.suffix()), -1, &why) && !why.isEmpty())
        prompts().warning(tr("Export"), tr("Can't export to %1\n%2").arg(chosen.filePath(), why));
}

// Without a view this passes a null document, which exportDocument() turns down with its own
// message.
bool vProjectHandler::exportProject(const QString& file_name, ExportFileFormat format, int image_dpi, QString* error)
{
    return exportDocument(_view ? _view->document() : vDocument(), file_name, format, image_dpi, error);
}

// Finds the highest whole resolution at which the page still fits the side and pixel limits of
// PictImageCodec. It computes a close estimate, then steps down until the rounded pixel sizes fit.
// A result of 0 means no document, no usable page size, or a page too large even for 1 dpi.
int vProjectHandler::maxRasterDpi(const vDocument& document)
{
    if (document.isNull())
        return 0;
    const QSizeF size = document.sizeMM();
    const double width = size.width() * LengthUnits::PointsPerMillimetre;
    const double height = size.height() * LengthUnits::PointsPerMillimetre;
    // Written as a negated comparison so that a NaN size is turned away too.
    if (!(width > 0) || !(height > 0))
        return 0;
    // The raster export makes the nearest whole number of pixels a side.
    auto fits = [width, height](int dpi) {
        // A page is measured in points, 72 to the inch: a width of 595.3 at 300 dpi is 2480.4,
        // which rounds to 2480 pixels. The sides are tested before the product, so the product is
        // only formed for sides within the limit.
        const double u = dpi / 72.0;
        const qint64 w = std::llround(width * u);
        const qint64 h = std::llround(height * u);
        return w <= PictImageCodec::MaxSide && h <= PictImageCodec::MaxSide && w * h <= PictImageCodec::MaxPixels;
    };
    // The pixel count grows with the square of the resolution, hence the root; each side grows in
    // step with it and gives a plain quotient. The smallest of the three bounds applies.
    double estimate = 72.0 * std::sqrt(double(PictImageCodec::MaxPixels) / (width * height));
    estimate = std::min({estimate, 72.0 * PictImageCodec::MaxSide / width, 72.0 * PictImageCodec::MaxSide / height});
    // Starts just above the estimate, because rounding to whole pixels can let a slightly higher
    // value fit: 349.8 starts the search at 350. The cap keeps the conversion to int in range for
    // very small pages.
    int dpi = int(std::min(estimate, 1e6)) + 1;
    while (dpi > 0 && !fits(dpi))
        --dpi;
    return dpi;
}

// Returns true once the file is written. `error` may be null; otherwise it is cleared first, so
// false with an empty text means that the user cancelled or that the exporter gave no reason.
bool vProjectHandler::exportDocument(const vDocument& document, const QString& file_name, ExportFileFormat format,
                                     int image_dpi, QString* error)
{
    if (error)
        error->clear();
    if (document.isNull() || document.model().isNull()) {
        qWarning() << "error in export: no document";
        if (error)
            *error = tr("No project is open.");
        return false;
    }
    ExportParams params(format, true, 300, QRectF(0, 0, 100, 100), QImage::Format_ARGB32, Qt::white);
    const QSizeF size = document.sizeMM();
    // The page is the size the user entered, in true millimetres.
    params.area = QRectF(0, 0, size.width() * LengthUnits::PointsPerMillimetre,
                         size.height() * LengthUnits::PointsPerMillimetre);
    params.reduceDetails = document.resolution();
    {
        // These options are read anew at each export, from a different settings store than the
        // dialog's folder and filter.
        QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
        params.strokesMode = settings.value(QStringLiteral("export_strokes_mode"), QStringLiteral("0")).toInt();
        params.linesOnMm = settings.value(QStringLiteral("lines_on_mm"), QStringLiteral("1")).toInt();
        params.zigzagOnMm = settings.value(QStringLiteral("zigzag_on_mm"), QStringLiteral("1")).toInt();
        params.optimization = settings.value(QStringLiteral("optimization_on"), QStringLiteral("0")).toBool();
    }
    vEnvironment::log(QStringLiteral("Export to: ") + file_name);

    const double width = params.area.width();
    const double height = params.area.height();
    // The upper limit handed to the resolution dialog; a page without a size gives 0. For 1000 by
    // 500 points the quotients are 589.8 and 1179.6, so the limit is 589.
    const int max_dpi = width > 0 && height > 0 ? int(qMin(589824.0 / width, 589824.0 / height)) : 0;

    // AI and EPS finish here, before the document scope and the overshadow signals that the other
    // formats use.
    if (format == ExportAI || format == ExportEPS) {
        // The same page as every other format, not the picture's extent.
        vExportEPS writer(document.model(), params.area, params, 1.0, false);
        const bool written = writer.process(file_name, error);
        if (!written)
            qWarning() << "error in export";
        return written;
    }
    // What the groups look up as their document is the one exported, also
    // on the batch thread.
    const CurrentDocumentScope scope(document);
    if (format == ExportJPG || format == ExportPNG) {
        // Widgets may only be used on the thread of the application object, so elsewhere a missing
        // resolution is an error instead of a question.
        const bool guiThread = QCoreApplication::instance()
                               && QThread::currentThread() == QCoreApplication::instance()->thread();
        if (image_dpi < 0 && !guiThread) {
            qWarning() << "error in export: no resolution given";
            if (error)
                *error = tr("no resolution was given for the picture");
            return false;
        }
        if (image_dpi < 0) {
            JpegDialog dialog(max_dpi, _view);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            params.resolution = dialog.resolution();
            params.imageFormat = dialog.colorFormat();
            params.antialiasing = dialog.antialiasing();
        } else {
            params.resolution = image_dpi;
        }
        // Overrides the saved option: pictures are exported with it off.
        params.optimization = false;
    }

    vEnvironment* hub = vEnvironment::instance();
    // Paired with hideOvershadow() below. A return added between the two would leave the
    // overshadow showing, which is why the dialog and its cancel path come earlier.
    emit hub->showOvershadow(true);
    params.background = document.color();
    const bool written = TGraphicsPersistent(document.model())->exportTo(file_name, &params, error);
    if (written)
        vEnvironment::log(QStringLiteral("Export done."));
    else
        qWarning() << "error in export";
    emit hub->hideOvershadow();
    return written;
}

// ------------------------------------------------------------ console export

QString vProjectHandler::consoleExportProblem(const QStringList& arguments)
{
    // An empty result means no problem, and also that no console export was asked for, so a caller
    // has to test for the request itself. The first problem found is the one reported.
    const ConsoleArguments parsed = parseConsoleArguments(arguments);
    if (!parsed.requested)
        return QString();
    // The project has to come straight after the program name: "quillion --export dst=a.pdf" is
    // refused here.
    if (arguments.size() < 2 || arguments.at(1) == QLatin1String("--export"))
        return QStringLiteral("no project file given; usage: quillion PROJECT --export dst=FILE [res=DPI] [img=PICTURE]");
    if (parsed.file.isEmpty())
        return QStringLiteral("no destination given (dst=FILE)");
    if (parsed.format == ExportOther)
        return QStringLiteral("cannot export to \"%1\": the name must end in .pdf, .ai, .eps, .svg, .png or .jpg")
            .arg(parsed.file);
    // Both ends are included, so 1 and 2400 pass while 0, 2401 and "abc" do not. The message
    // quotes the text as typed, since the number of an unreadable value is already lost.
    if (parsed.dpiGiven && (!parsed.dpiIsNumber || parsed.dpi < MinConsoleDpi || parsed.dpi > MaxConsoleDpi))
        return QStringLiteral("resolution \"%1\" is not a number of dots per inch from %2 to %3")
            .arg(parsed.dpiText)
            .arg(MinConsoleDpi)
            .arg(MaxConsoleDpi);
    return QString();
}

// _console_export ends up true only for a request without problems. In the other cases the method
// returns before the prompts are replaced, and the normal ones stay in use.
void vProjectHandler::_init_vparams()
{
    const QStringList arguments = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    const ConsoleArguments parsed = parseConsoleArguments(arguments);
    _console_export = parsed.requested;
    if (!_console_export)
        return;
    _export_file = parsed.file;
    _export_format = parsed.format;
    _export_dpi = parsed.dpi;
    _export_image = parsed.image;
    _console_export = consoleExportProblem(arguments).isEmpty();
    if (!_console_export)
        return;

    // Nobody is there to answer a box: warnings go to stderr, and a read
    // that fails ends the run.
    Prompts console;
    console.warning = [](const QString& title, const QString& text) { writeToStderr(title + QStringLiteral(": ") + text); };
    console.saveFileName = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    setPrompts(console);
    connect(this, &vProjectHandler::readingError, this, &vProjectHandler::_console_reading_error);
}

// Only schedules the end of the program and then returns, so callers must return themselves
// instead of carrying on with the export.
void vProjectHandler::consoleExportFailed(const QString& reason)
{
    writeToStderr(reason);
    exitLater(1);
}

// Connected to readingError for console runs only. The reader may be null, which leaves the file
// name in the message empty.
void vProjectHandler::_console_reading_error(vProjectReader* reader, int code)
{
    const QString file = reader ? reader->originalFileName() : QString();
    QString why;
    switch (code) {
    case vProjectReader::BadStream:
        why = QStringLiteral("the old project stream is damaged");
        break;
    case vProjectReader::UnsupportedFormat:
        why = QStringLiteral("the old project lacks its source picture or tools layer");
        break;
    default:
        why = QStringLiteral("the file is missing, unreadable or not a project");
        break;
    }
    consoleExportFailed(QStringLiteral("cannot read project \"%1\": %2 (error %3)").arg(file, why).arg(code));
}

// The order is fixed: check the new picture, build the locked strokes while the old picture is
// still in place, swap the picture, run the processor, export. Each failure returns before
// exitLater(0), so that the status of 1 stands.
void vProjectHandler::_run_console_export()
{
    const TGraphicsBase model = _view ? _view->model() : TGraphicsBase();
    if (!_export_image.isEmpty()) {
        QImageReader reader(_export_image);
        QImage image;
        QString why;
        // The size comes from the header; nothing larger than the program
        // handles is decoded.
        if (model.isNull() || !TObjects::isSection(model->objectType()))
            why = QStringLiteral("the project has no source picture to replace");
        else if (!reader.canRead())
            why = reader.errorString();
        else if (!PictImageCodec::sizeAllowed(reader.size()))
            why = QStringLiteral("the picture is empty or larger than %1 pixels").arg(PictImageCodec::MaxPixels);
        else if (!reader.read(&image) || image.isNull() || image.width() <= 0 || image.height() <= 0)
            why = reader.errorString();
        // An empty `why` means that the picture passed each test above and `image` holds it
        // decoded.
        if (!why.isEmpty()) {
            vEnvironment::log(QStringLiteral("Image can't be used ") + _export_image);
            consoleExportFailed(QStringLiteral("the picture \"%1\" cannot be used: %2").arg(_export_image, why));
            return;
        }
        // Locked forms keep the strokes the project's own picture gives.
        _processor.buildLockedStrokesFromFile();
        TLrSection(model).setSourcePict(TPict(image, 1, 1));
    }
    _processor.run(true);
    QString why;
    if (!exportProject(_export_file, _export_format, _export_dpi, &why)) {
        // exportDocument() can fail without giving a reason, so the message has a form for that
        // case.
        consoleExportFailed(why.isEmpty() ? QStringLiteral("export to \"%1\" failed").arg(_export_file)
                                          : QStringLiteral("export to \"%1\" failed: %2").arg(_export_file, why));
        return;
    }
    exitLater(0);
}
