#pragma once

// Pictures, their XML elements and their encoded bytes, for the picture tests.

#include "model/StorageData.h"
#include "support/ObjStreamBuilder.h"
#include "templates/TBigPict.h"
#include "templates/TPict.h"

#include <QBuffer>
#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>

namespace pictsupport {

inline QImage filled(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Opaque pixels of random colours, the same for the same seed.
inline QImage noise(int width, int height, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (rng.generate() & 0xffffffu);
    }
    return image;
}

// Same size and the same ARGB value at every pixel, whatever the formats.
inline bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray packed(const QImage& image, const char* format)
{
    return qCompress(encoded(image, format));
}

inline QDomElement savedElement(const TPict& picture, QDomDocument& doc)
{
    StorageData storage;
    return picture->createDomElement(QStringLiteral("Pict"), doc, &storage);
}

inline QDomElement imageData(const QDomElement& element)
{
    return element.firstChildElement(QStringLiteral("ImageData"));
}

// A picture element as a project file holds it, with the given payload.
inline QDomElement pictElement(QDomDocument& doc, const QByteArray& payload, const QString& format)
{
    QDomElement element = doc.createElement(QStringLiteral("Pict"));
    element.setAttribute(QStringLiteral("type"), QStringLiteral("16777728"));
    element.setAttribute(QStringLiteral("h_resolution"), QStringLiteral("1"));
    element.setAttribute(QStringLiteral("v_resolution"), QStringLiteral("1"));
    QDomElement data = doc.createElement(QStringLiteral("ImageData"));
    data.setAttribute(QStringLiteral("pict_format"), format);
    data.appendChild(doc.createCDATASection(QString::fromLatin1(payload.toBase64())));
    element.appendChild(data);
    return element;
}

// The picture read from the element; null when it does not read.
inline TPict readPicture(const QDomElement& element, bool big = false)
{
    TPict picture = big ? TPict(TBigPict::createInstance()) : TPict::createInstance();
    StorageData storage;
    if (!picture->readData(element, &storage))
        return TPict();
    return picture;
}

inline TPict reloaded(const TPict& picture)
{
    QDomDocument doc;
    return readPicture(savedElement(picture, doc), picture->objectType() == 0x1000201u);
}

// Writes an unsigned value into the bytes, most significant byte first or last.
inline void putBytes(QByteArray& bytes, int offset, quint32 value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (bigEndian ? size - 1 - i : i);
        bytes[offset + i] = char((value >> shift) & 0xffu);
    }
}

// CRC-32 of PNG chunks, bit by bit from the polynomial.
inline quint32 pngCrc(const char* data, int size)
{
    quint32 crc = 0xffffffffu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

// Rewrites the size in a PNG's header chunk, keeping the chunk valid.
inline void setPngSize(QByteArray& png, quint32 width, quint32 height)
{
    // Signature (8), chunk length (4), "IHDR" (4), then width and height.
    putBytes(png, 16, width, 4, true);
    putBytes(png, 20, height, 4, true);
    putBytes(png, 29, pngCrc(png.constData() + 12, 4 + 13), 4, true);
}

} // namespace pictsupport
