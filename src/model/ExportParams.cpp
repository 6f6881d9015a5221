#include "model/ExportParams.h"

#include <QSettings>
#include <QVariant>

#include <cmath>

namespace {

// A stored value that is no number, NaN or infinity included, reads as 0 so that
// the reduction never works with an undefined tolerance.
double readSetting(const QSettings& settings, const QString& key, const char* fallback)
{
    const double v = settings.value(key, QString::fromLatin1(fallback)).toDouble();
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

ExportParams::ExportParams(ExportFileFormat format, bool optimization, int resolution,
                           const QRectF& area, QImage::Format imageFormat, const QColor& background)
    : format(format),
      optimization(optimization),
      resolution(resolution),
      area(area),
      imageFormat(imageFormat),
      background(background)
{
    const QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    reduceDetails = readSetting(settings, QStringLiteral("export_reduce_details"), "1");
    reduceError = readSetting(settings, QStringLiteral("export_reduce_error"), "0.001");
}
