// Export of one object into a PDF, SVG, PNG or JPEG file.

#include "model/TGraphicsPersistent.h"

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

void endReport(bool success)
{
    QCoreApplication::processEvents();
    vEnvironment::instance()->_rendering_finished(success);
}

bool exportSvg(GraphicsPersistentData* object, const QString& fileName, const ExportParams& params)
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
        return false;
    }
    beginReport(QStringLiteral("Export SVG"));
    RenderParameters render = exportRenderParameters(true);
    object->renderTo(&painter, &render);
    painter.end();

    // The generator's text goes out as it stands: open strokes stay open.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.data().size() || !file.commit()) {
        qWarning() << "Failed to open svg file for writing";
        vEnvironment::instance()->_rendering_finished(false);
        return false;
    }
    endReport(true);
    return true;
}

bool exportRaster(GraphicsPersistentData* object, const QString& fileName, const ExportParams& params)
{
    const QRectF& area = params.area;
    const double u = params.resolution / 72.0;
    const double width = area.width() * u;
    const double height = area.height() * u;
    if (params.resolution <= 0 || !(width >= 1.0) || !(height >= 1.0) || width * height > double(MaxExportPixels)) {
        qWarning().noquote() << "error in writing" << fileName;
        return false;
    }
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull()) {
        qWarning().noquote() << "error in writing" << fileName;
        return false;
    }
    const int dotsPerMeter = int(params.resolution * 39.37);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    if (params.format == ExportJPG || params.imageFormat == QImage::Format_Grayscale8)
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

    QSaveFile file(fileName);
    const char* format = params.format == ExportJPG ? "JPG" : "PNG";
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit()) {
        qWarning().noquote() << "error in writing" << fileName;
        return false;
    }
    return true;
}

bool exportPdf(GraphicsPersistentData* object, const QString& fileName, const ExportParams& params)
{
    const QRectF& area = params.area;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "failed to open file";
        return false;
    }
    bool painted = false;
    {
        // One page of the area's size in points, the area's top-left corner
        // at the page's top-left corner: the drawing sits as on the canvas.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Quillion"));
        writer.setResolution(72);
        writer.setPageSize(QPageSize(area.size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter;
        if (painter.begin(&writer)) {
            beginReport(QStringLiteral("Export to PDF"));
            QTransform page;
            const double u = writer.resolution() / 72.0;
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
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qWarning() << "failed to open file";
        return false;
    }
    return true;
}

} // namespace

bool GraphicsPersistentData::exportTo(const QString& fileName, ExportParams* params)
{
    if (!params || fileName.isEmpty())
        return false;
    const bool raster = params->format == ExportJPG || params->format == ExportPNG;
    const bool svg = params->format == ExportEPS || params->format == ExportSVG;
    if (!raster && !svg && params->format != ExportPDF)
        return false;
    if (!usableArea(params->area)) {
        qWarning() << "error in export: empty area";
        return false;
    }
    if (svg)
        return exportSvg(this, fileName, *params);
    if (raster)
        return exportRaster(this, fileName, *params);
    return exportPdf(this, fileName, *params);
}
