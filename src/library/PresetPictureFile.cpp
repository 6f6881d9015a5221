#include "library/PresetPictureFile.h"

#include "templates/PictImageCodec.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace {

// A drawing worth taking as a preview is small; a larger file is refused
// before it is parsed.
constexpr qint64 MaxSvgBytes = 16LL * 1024 * 1024;
// A drawing is rendered no larger than a preview is ever shown: a few bytes
// of SVG can give a drawing thousands of pixels a side, a gigabyte to render.
constexpr int MaxPreviewSide = 2048;

bool looksLikeSvg(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(4096);
    return head.contains("<svg") && !head.contains('\0');
}

bool decodeSvg(const QByteArray& bytes, QImage& image)
{
    if (bytes.size() > MaxSvgBytes)
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, "svg");
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!PictImageCodec::sizeAllowed(size))
        return false;
    if (std::max(size.width(), size.height()) > MaxPreviewSide)
        reader.setScaledSize(size.scaled(MaxPreviewSide, MaxPreviewSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull() || !PictImageCodec::sizeAllowed(decoded.size()))
        return false;
    image = decoded;
    return true;
}

} // namespace

bool PresetPictureFile::decode(const QByteArray& bytes, QImage& image)
{
    if (PictImageCodec::decodeAny(bytes, image))
        return true;
    return looksLikeSvg(bytes) && decodeSvg(bytes, image);
}

bool PresetPictureFile::read(const QString& path, QImage& image, QString& reason)
{
    QByteArray bytes;
    if (!PictImageCodec::readBytes(path, bytes, reason))
        return false;
    if (!decode(bytes, image)) {
        reason = QCoreApplication::translate(
            "PresetPictureFile",
            "It is no BMP, PNG, JPEG or SVG picture the program can read, or it is damaged or too large.");
        return false;
    }
    return true;
}
