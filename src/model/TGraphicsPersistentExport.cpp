// Export of one object into a PDF, SVG, PNG or JPEG file.

#include "model/TGraphicsPersistent.h"

#include "geometry/LengthUnits.h"
#include "model/ExportParams.h"
#include "model/RenderParameters.h"
#include "model/vEnvironment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cmath>

namespace {

// The largest raster the export allocates: 1 GB of ARGB pixels.
const qint64 MaxExportPixels = qint64(1) << 28;

RenderParameters exportRenderParameters(bool vectorOutput)
{
    RenderParameters render;
    render.vectorOutput = vectorOutput;
    render.coarseSteps = false;
    render.templateIndex = -1;
    render.exporting = true;
    return render;
}

bool usableArea(const QRectF& area)
{
    return area.isValid() && std::isfinite(area.left()) && std::isfinite(area.top()) && std::isfinite(area.width())
           && std::isfinite(area.height());
}

void beginReport(const QString& title)
{
    vEnvironment::instance()->_rendering_begin(title);
    vEnvironment::progressTime.restart();
}

// Why a file could not be written, for the person who asked for it.
void fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

// The file system's reason, or a plain one when it gives none.
QString reasonOf(const QSaveFile& file)
{
    return file.error() == QFileDevice::NoError || file.errorString().isEmpty()
               ? QCoreApplication::translate("GraphicsPersistentData", "the file could not be written")
               : file.errorString();
}

void endReport(bool success)
{
    QCoreApplication::processEvents();
    vEnvironment::instance()->_rendering_finished(success);
}

// The generator states the document's size from a whole number of pixels:
// the page's own size replaces it, in millimetres to well under 0.01 mm.
void stateSvgPageSize(QByteArray& svg, const QSizeF& points)
{
    const int open = svg.indexOf("<svg");
    const int close = open < 0 ? -1 : svg.indexOf('>', open);
    if (close < 0)
        return;
    QByteArray element = svg.mid(open, close - open);
    auto replace = [&element](const char* name, double side) {
        const QByteArray key = QByteArray(" ") + name + "=\"";
        const int start = element.indexOf(key);
        const int end = start < 0 ? -1 : element.indexOf('"', start + key.size());
        if (end < 0)
            return;
        const double mm = side / LengthUnits::PointsPerMillimetre;
        element.replace(start + key.size(), end - start - key.size(), QByteArray::number(mm, 'f', 4) + "mm");
    };
    replace("width", points.width());
    replace("height", points.height());
    svg.replace(open, close - open, element);
}

bool exportSvg(GraphicsPersistentData* object, const QString& fileName, const ExportParams& params, QString* error)
{
    const QRectF& area = params.area;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(72);
    generator.setSize(QSize(qRound(area.width()), qRound(area.height())));
    generator.setViewBox(area);

    QPainter painter;
    if (!painter.begin(&generator)) {
        qWarning() << "Failed to open svg buffer";
        fail(error, QCoreApplication::translate("GraphicsPersistentData", "the drawing could not be made"));
        return false;
    }
    beginReport(QStringLiteral("Export SVG"));
    RenderParameters render = exportRenderParameters(true);
    object->renderTo(&painter, &render);
    painter.end();

    // The generator's drawing goes out as it stands: open strokes stay open.
    QByteArray svg = buffer.data();
    stateSvgPageSize(svg, area.size());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size() || !file.commit()) {
        qWarning() << "Failed to open svg file for writing";
        fail(error, reasonOf(file));
        vEnvironment::instance()->_rendering_finished(false);
        return false;
    }
    endReport(true);
    return true;
}

bool exportRaster(GraphicsPersistentData* object, const QString& fileName, const ExportParams& params,
                  QString* error)
{
    const QRectF& area = params.area;
    const double u = params.resolution / 72.0;
    // The page to the nearest pixel.
    const double width = std::round(area.width() * u);
    const double height = std::round(area.height() * u);
    if (params.resolution <= 0 || !(width >= 1.0) || !(height >= 1.0) || width * height > double(MaxExportPixels)) {
        qWarning().noquote() << "error in writing" << fileName;
        fail(error, QCoreApplication::translate("GraphicsPersistentData",
                                                "a picture of the page at %1 dpi would be too large")
                        .arg(params.resolution));
        return false;
    }
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull()) {
        qWarning().noquote() << "error in writing" << fileName;
        fail(error,
             QCoreApplication::translate("GraphicsPersistentData", "there is not enough memory for the picture"));
        return false;
    }
    const int dotsPerMeter = int(std::lround(params.resolution * 1000.0 / LengthUnits::MillimetresPerInch));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const bool grey = params.imageFormat == QImage::Format_Grayscale8;
    if (params.format == ExportJPG || grey)
        image.fill(params.background);
    else
        image.fill(Qt::transparent);

    beginReport(QStringLiteral("Export PNG/JPG"));
    QPainter painter;
    if (painter.begin(&image)) {
        QTransform page;
        page.scale(u, u);
        page.translate(-area.left(), -area.top());
        painter.setTransform(page);
        painter.setRenderHint(QPainter::Antialiasing, params.antialiasing);
        RenderParameters render = exportRenderParameters(false);
        object->renderTo(&painter, &render);
        painter.end();
    }
    endReport(true);
    // Painted in colour, written in the grey the person chose: one 8-bit
    // channel, the page colour under the strokes.
    if (grey)
        image = image.convertToFormat(QImage::Format_Grayscale8);

    QSaveFile file(fileName);
    const char* format = params.format == ExportJPG ? "JPG" : "PNG";
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit()) {
        qWarning().noquote() << "error in writing" << fileName;
        fail(error, reasonOf(file));
        return false;
    }
    return true;
}

// The writer gives its page a whole number of points. The page box is set to
// the area's own size here, written over the writer's numbers in no more
// characters than they take (padded with spaces), so that no offset in the
// file moves. False when the box is not where the writer puts it.
bool statePdfPageSize(QByteArray& pdf, const QSizeF& points)
{
    const QByteArray key("/MediaBox [");
    const int start = pdf.indexOf(key);
    const int end = start < 0 ? -1 : pdf.indexOf(']', start);
    if (end < 0 || pdf.indexOf(key, end) >= 0)
        return false;
    const int from = start + key.size();
    const QByteArray written = pdf.mid(from, end - from);
    const QList<QByteArray> numbers = written.simplified().split(' ');
    if (numbers.size() != 4)
        return false;
    for (int decimals = 6; decimals >= 2; --decimals) {
        QByteArray box = numbers.at(0) + ' ' + numbers.at(1) + ' ' + QByteArray::number(points.width(), 'f', decimals)
                         + ' ' + QByteArray::number(points.height(), 'f', decimals);
        if (box.size() <= written.size()) {
            pdf.replace(from, written.size(), box.leftJustified(written.size(), ' '));
            return true;
        }
    }
    return false;
}

bool exportPdf(GraphicsPersistentData* object, const QString& fileName, const ExportParams& params, QString* error)
{
    const QRectF& area = params.area;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "failed to open file";
        fail(error, reasonOf(file));
        return false;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        // One page of the area's size in points, the area's top-left corner
        // at the page's top-left corner: the drawing sits as on the canvas.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quillion"));
        writer.setResolution(72);
        writer.setPageSize(QPageSize(area.size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter;
        if (painter.begin(&writer)) {
            beginReport(QStringLiteral("Export to PDF"));
            QTransform page;
            const double u = writer.resolution() / 72.0;
            // The writer's y axis starts at the top of its whole-point page;
            // the page's own top is as far from the file's bottom edge as
            // its exact height.
            const double wholeHeight = writer.pageLayout().fullRectPoints().height();
            page.translate(0, (wholeHeight - area.height()) * u);
            page.scale(u, u);
            page.translate(-area.left(), -area.top());
            painter.setTransform(page);
            painter.setRenderHint(QPainter::Antialiasing, true);
            RenderParameters render = exportRenderParameters(true);
            object->renderTo(&painter, &render);
            painted = painter.end();
            endReport(painted);
        }
    }
    if (!painted) {
        qWarning() << "failed to open file";
        fail(error, QCoreApplication::translate("GraphicsPersistentData", "the drawing could not be made"));
        file.cancelWriting();
        return false;
    }
    QByteArray pdf = buffer.data();
    if (!statePdfPageSize(pdf, area.size()))
        qWarning() << "pdf export: the page keeps whole points";
    if (file.write(pdf) != pdf.size() || !file.commit()) {
        qWarning() << "failed to open file";
        fail(error, reasonOf(file));
        return false;
    }
    return true;
}

} // namespace

bool GraphicsPersistentData::exportTo(const QString& fileName, ExportParams* params, QString* error)
{
    if (!params || fileName.isEmpty()) {
        fail(error, QCoreApplication::translate("GraphicsPersistentData", "no file name was given"));
        return false;
    }
    const bool raster = params->format == ExportJPG || params->format == ExportPNG;
    const bool svg = params->format == ExportEPS || params->format == ExportSVG;
    if (!raster && !svg && params->format != ExportPDF) {
        fail(error, QCoreApplication::translate("GraphicsPersistentData",
                                                "the name must end in .pdf, .ai, .eps, .svg, .png or .jpg"));
        return false;
    }
    if (!usableArea(params->area)) {
        qWarning() << "error in export: empty area";
        fail(error, QCoreApplication::translate("GraphicsPersistentData", "the page is empty"));
        return false;
    }
    if (svg)
        return exportSvg(this, fileName, *params, error);
    if (raster)
        return exportRaster(this, fileName, *params, error);
    return exportPdf(this, fileName, *params, error);
}
