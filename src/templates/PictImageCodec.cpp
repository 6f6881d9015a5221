/*
 * Packs pictures for storage and turns stored, chosen or streamed bytes back into images under
 * fixed limits. Pixels are made in decode alone: decodeAny picks its format from the leading
 * bytes, readFile goes through readBytes and decodeAny, and readBmp first gathers one whole BMP
 * from the stream. Checks run from cheap to costly, from stated lengths through header sizes to
 * the pixels themselves. No state is kept between calls.
 */
#include "templates/PictImageCodec.h"

#include "model/ObjStreamReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <cstdlib>

namespace {

// zlib cannot expand data by more than about this factor; a stated length
// beyond it is a lie that would only make the reader allocate.
const qint64 MaxInflateRatio = 1032;

const int BmpFileHeaderBytes = 14;
// From the oldest core header to the newest info header.
const quint32 MinBmpInfoBytes = 12;
const quint32 MaxBmpInfoBytes = 124;

// The compression values whose data length readBmp can work out; it refuses the rest.
const quint32 BmpRgb = 0;
const quint32 BmpRle8 = 1;
const quint32 BmpRle4 = 2;
const quint32 BmpBitFields = 3;

// How many pixels `bytes` of an encoded picture can stand for. A PNG's rows
// (a filter byte and at least one bit a pixel each) all come out of one zlib
// stream; a JPEG codes every 8 x 8 block of its full-resolution component
// with at least one bit. A header that claims more is refused before the
// picture is allocated: those pixels could only be made up.
bool bytesCanHold(const QSize& size, qint64 bytes, const QByteArray& format)
{
    const qint64 width = size.width();
    const qint64 height = size.height();
    // A 10000 x 10000 PNG needs at least 10000 * (1250 + 1) = 12510000 unpacked bytes, so fewer
    // than 12122 encoded bytes are refused. The 1024 is slack for very small files.
    if (format == "png")
        return height * ((width + 7) / 8 + 1) <= bytes * MaxInflateRatio + 1024;
    // For 100 x 50 pixels this is 13 * 7 = 91 blocks, so at least 12 bytes.
    if (format == "jpg" || format == "jpeg")
        return ((width + 7) / 8) * ((height + 7) / 8) <= bytes * 8;
    // Other formats, BMP among them, are bounded only by sizeAllowed.
    return true;
}

// Copes with unaligned addresses, which the header fields need: the info header starts at byte 14.
quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

quint16 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

} // namespace

QSize PictImageCodec::statedSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&buffer);
    return reader.size();
}

bool PictImageCodec::sizeAllowed(const QSize& size)
{
    // The pixel limit bites before both sides reach theirs: 16384 x 16384 is exactly MaxPixels and
    // passes, 16384 x 16385 does not.
    return size.width() > 0 && size.height() > 0 && size.width() <= MaxSide && size.height() <= MaxSide
        && qint64(size.width()) * size.height() <= MaxPixels;
}

QString PictImageCodec::tooLargeText(const QSize& size, const QString& name)
{
    if (name.isEmpty())
        return QCoreApplication::translate("PictImageCodec", "The picture is too large (%1 x %2 pixels).")
            .arg(size.width())
            .arg(size.height());
    return QCoreApplication::translate("PictImageCodec", "The picture %1 is too large (%2 x %3 pixels).")
        .arg(name)
        .arg(size.width())
        .arg(size.height());
}

QByteArray PictImageCodec::pack(const QImage& image, const char* format)
{
    if (image.isNull())
        return QByteArray();
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format))
        return QByteArray();
    buffer.close();
    return qCompress(encoded);
}

bool PictImageCodec::unpack(const QByteArray& packed, QByteArray& bytes)
{
    if (packed.size() < 4)
        return false;
    // qCompress puts the unpacked length in front as four big-endian bytes, and qUncompress
    // allocates by it, so it is judged first. With 104 packed bytes, at most 100 * 1032 + 1024 =
    // 104224 may be stated.
    const qint64 stated = qFromBigEndian<quint32>(packed.constData());
    if (stated > MaxEncodedBytes || stated > (packed.size() - 4) * MaxInflateRatio + 1024)
        return false;
    bytes = qUncompress(packed);
    // A block that unpacks to nothing counts as a failure too.
    return !bytes.isEmpty();
}

bool PictImageCodec::decode(const QByteArray& bytes, const char* format, QImage& image)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, format);
    // Keeps the reader to the named format, so that the check in bytesCanHold is made for the
    // format really decoded.
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!sizeAllowed(size) || !bytesCanHold(size, bytes.size(), QByteArray(format).toLower()))
        return false;
    QImage decoded;
    // The first check rests on the header alone, so the size of the image actually made is checked
    // as well.
    if (!reader.read(&decoded) || decoded.isNull() || !sizeAllowed(decoded.size()))
        return false;
    // Assigned only here, so a failed decode leaves the caller's image as it was.
    image = decoded;
    return true;
}

bool PictImageCodec::decodeAny(const QByteArray& bytes, QImage& image)
{
    const char* format = nullptr;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        format = "png";
    else if (bytes.startsWith("\xff\xd8\xff"))
        format = "jpg";
    else if (bytes.startsWith("BM"))
        format = "bmp";
    return format && decode(bytes, format, image);
}

bool PictImageCodec::readBytes(const QString& path, QByteArray& bytes, QString& reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    if (file.size() > MaxEncodedBytes) {
        reason = QCoreApplication::translate("PictImageCodec", "The file is too large.");
        return false;
    }
    bytes = file.readAll();
    // readAll has no failure result of its own; a length that differs from the file's shows a read
    // cut short.
    if (bytes.size() != file.size()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

bool PictImageCodec::readFile(const QString& path, QImage& image, QString& reason)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("PictImageCodec", text); };
    QByteArray bytes;
    if (!readBytes(path, bytes, reason))
        return false;
    if (!decodeAny(bytes, image)) {
        // The header is read again only to choose the message: a valid size beyond the limits gets
        // the exact figures, anything else the general text.
        const QSize stated = statedSize(bytes);
        if (stated.isValid() && !sizeAllowed(stated))
            reason = tr("The picture is too large: %1 x %2 pixels, where the program takes at most %3 pixels "
                        "and %4 pixels a side.")
                         .arg(stated.width())
                         .arg(stated.height())
                         .arg(MaxPixels)
                         .arg(MaxSide);
        else
            reason = tr("It is no BMP, PNG or JPEG picture the program can read, or it is damaged or too large.");
        return false;
    }
    return true;
}

bool PictImageCodec::readBmp(ObjStreamReader* reader, QImage& image)
{
    if (!reader)
        return false;
    char fileHeader[BmpFileHeaderBytes];
    char infoSize[4];
    if (!reader->readBuffer(fileHeader, BmpFileHeaderBytes) || !reader->readBuffer(infoSize, 4))
        return false;
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return false;
    const quint32 fileSize = le32(fileHeader + 2);
    const quint32 pixelsOffset = le32(fileHeader + 10);
    const quint32 infoBytes = le32(infoSize);
    // Bounds the next allocation to between 8 and 120 bytes.
    if (infoBytes < MinBmpInfoBytes || infoBytes > MaxBmpInfoBytes)
        return false;
    QByteArray file(fileHeader, BmpFileHeaderBytes);
    file.append(infoSize, 4);
    QByteArray info(int(infoBytes - 4), Qt::Uninitialized);
    if (!reader->readBuffer(info.data(), info.size()))
        return false;
    file.append(info);
    // Offsets below are those of the info header itself.
    const char* h = file.constData() + BmpFileHeaderBytes;

    qint64 width = 0;
    qint64 height = 0;
    quint32 bits = 0;
    quint32 compression = BmpRgb;
    quint32 imageBytes = 0;
    // The oldest header has unsigned 16-bit sides and no compression field, so compression stays
    // BmpRgb.
    if (infoBytes == MinBmpInfoBytes) {
        width = le16(h + 4);
        height = le16(h + 6);
        bits = le16(h + 10);
    } else {
        // The compression field ends at byte 20 of the header and the image size at byte 24;
        // shorter headers do not hold them.
        if (infoBytes < 20)
            return false;
        width = qint32(le32(h + 4));
        height = qint32(le32(h + 8));
        bits = le16(h + 14);
        compression = le32(h + 16);
        imageBytes = infoBytes >= 24 ? le32(h + 20) : 0;
    }
    // A negative height marks rows stored top down. Taken in 64 bits, even -2147483648 has an
    // absolute value, and the limits are checked before narrowing to int.
    height = std::llabs(height);
    if (width > MaxSide || height > MaxSide || !sizeAllowed(QSize(int(width), int(height))))
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;

    const qint64 headerEnd = BmpFileHeaderBytes + qint64(infoBytes);
    if (pixelsOffset < headerEnd)
        return false;
    qint64 total = 0;
    if (compression == BmpRgb || compression == BmpBitFields) {
        // Rows are padded to four bytes: 10 pixels of 24 bits take 30 bytes, and (240 + 31) / 32 *
        // 4 gives 32.
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        total = qint64(pixelsOffset) + rowBytes * height;
    } else if (compression == BmpRle8 || compression == BmpRle4) {
        // Run-length data has no size of its own: the file's or the image's stated size frames it.
        if (fileSize > pixelsOffset)
            total = fileSize;
        else if (imageBytes > 0)
            total = qint64(pixelsOffset) + imageBytes;
        else
            return false;
    } else {
        return false;
    }
    // What is still in the stream after the headers: palette, masks, any gap and the pixels. It is
    // positive, since the pixels start no earlier than headerEnd and have some length.
    const qint64 rest = total - headerEnd;
    // The pixels of the largest picture, and room for a palette and gaps.
    if (rest > MaxPixels * 4 + (1 << 20) || !reader->fits(rest, 1))
        return false;
    // The limit above, 1074790400 bytes, keeps this cast within int.
    QByteArray tail(int(rest), Qt::Uninitialized);
    if (!reader->readBuffer(tail.data(), rest))
        return false;
    // Appending may move the buffer, so h must not be used from here on.
    file.append(tail);
    // The stream already stands after the picture here, even if decoding fails; the earlier
    // failures do not move it back.
    return decode(file, "BMP", image);
}
