#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QTransform>

// Export format number; the values are those of the export dialogs' format lists.
enum ExportFileFormat : qint32 {
    ExportPDF = 0,
    ExportAI = 1,
    ExportEPS = 2,
    ExportSVG = 3,
    ExportJPG = 4,
    ExportPNG = 5,
    ExportOther = 6,
};

// Settings of one export, built once by the project controller and handed by
// value to the writers. The controller overwrites members after construction
// as its export options require.
class ExportParams
{
public:
    // Reads the two reduction settings from the project settings store each time.
    ExportParams(ExportFileFormat format, bool optimization, int resolution, const QRectF& area,
                 QImage::Format imageFormat, const QColor& background);

    ExportFileFormat format;
    bool optimization;           // stroke optimisation of the vector export
    bool antialiasing = true;
    int resolution;              // dots per inch of raster exports
    QRectF area;                 // part of the document to export, in points
    QImage::Format imageFormat;
    double reduceDetails;        // "export_reduce_details"
    double reduceError;          // "export_reduce_error"
    QTransform transform;
    qint32 templateIndex = -1;   // -1 every template of a group, otherwise only that position
    qint32 strokesMode = 0;
    qint32 linesOnMm = 1;
    qint32 zigzagOnMm = 1;
    QColor background;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double factor = 1.0;
};
