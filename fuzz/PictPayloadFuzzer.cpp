// Fuzz target of the picture payload decoders: how a picture reads its
// encoded image from a file. The first byte picks the path, the rest is the
// payload:
//   0, 1  a PNG or JPEG file, packed as the program packs it and read from
//         the picture element of the XML (`PictData::readData`);
//   2     the packed block as given, read from the XML (the stated length of
//         the block is the reader's to check);
//   3     a BMP file as the old stream holds it (`PictImageCodec::readBmp`);
//   4     a BMP block of a stated size (`PictImageCodec::decode`).
// Whatever reads must be a picture the program handles.

#include "FuzzSupport.h"
#include "MemoryFile.h"

#include "model/ObjStreamReader.h"
#include "model/PreviewPictures.h"
#include "model/StorageData.h"
#include "model/XmlParsing.h"
#include "model/vEnvironment.h"
#include "templates/PictImageCodec.h"
#include "templates/TPict.h"

#include <QBuffer>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

enum Path : uint8_t { XmlPng = 0, XmlJpeg = 1, XmlPacked = 2, StreamBmp = 3, BlockBmp = 4, PathCount = 5 };

const QByteArray PayloadMark = "@PAYLOAD@";
const QByteArray FormatMark = "@FORMAT@";

QImage sample(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(37 * x % 256, 53 * y % 256, (x * y) % 256, alpha ? 255 - 9 * x % 256 : 255));
    return image;
}

// The picture element as the program writes it, its payload and format
// left as marks.
QByteArray elementTemplate()
{
    const TPict picture(sample(3, 2, false), 2.0, 2.0);
    QDomDocument doc;
    StorageData storage;
    doc.appendChild(picture->createDomElement(QStringLiteral("Pict"), doc, &storage));
    QDomElement data = doc.documentElement().firstChildElement(QStringLiteral("ImageData"));
    while (data.hasChildNodes())
        data.removeChild(data.firstChild());
    data.appendChild(doc.createTextNode(QString::fromLatin1(PayloadMark)));
    data.setAttribute(QStringLiteral("pict_format"), QString::fromLatin1(FormatMark));
    return doc.toByteArray(1);
}

// The image file the program packs into a picture element.
QByteArray encoded(const QImage& image, const char* format)
{
    return qUncompress(PictImageCodec::pack(image, format));
}

QByteArray bmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

bool writeSeeds(const QString& dir)
{
    bool ok = true;
    auto seed = [&](const QString& name, Path path, const QByteArray& payload) {
        ok &= !payload.isEmpty() && fuzzsupport::writeSeed(dir, name, char(path) + payload);
    };
    const QImage opaque = sample(5, 4, false);
    const QImage clear = sample(4, 3, true);
    seed(QStringLiteral("xml-png.bin"), XmlPng, encoded(clear, "png"));
    seed(QStringLiteral("xml-png-opaque.bin"), XmlPng, encoded(opaque, "png"));
    seed(QStringLiteral("xml-png-grey.bin"), XmlPng, encoded(opaque.convertToFormat(QImage::Format_Grayscale8), "png"));
    seed(QStringLiteral("xml-png-mono.bin"), XmlPng, encoded(opaque.convertToFormat(QImage::Format_Mono), "png"));
    seed(QStringLiteral("xml-jpg.bin"), XmlJpeg, encoded(opaque, "jpg"));
    seed(QStringLiteral("xml-jpg-grey.bin"), XmlJpeg, encoded(opaque.convertToFormat(QImage::Format_Grayscale8), "jpg"));
    seed(QStringLiteral("xml-packed.bin"), XmlPacked, PictImageCodec::pack(clear, "png"));
    for (const auto& [name, format] : {std::pair<const char*, QImage::Format>{"32", QImage::Format_RGB32},
                                       {"24", QImage::Format_RGB888},
                                       {"8", QImage::Format_Indexed8},
                                       {"1", QImage::Format_Mono}}) {
        const QByteArray file = bmp(opaque.convertToFormat(format));
        seed(QStringLiteral("stream-bmp-%1.bin").arg(name), StreamBmp, file);
        seed(QStringLiteral("block-bmp-%1.bin").arg(name), BlockBmp, file);
    }
    return ok;
}

void check(const QImage& image, const char* path)
{
    if (!image.isNull() && !PictImageCodec::sizeAllowed(image.size())) {
        std::fprintf(stderr, "pict_payload: %s read a %d x %d picture\n", path, image.width(), image.height());
        std::abort();
    }
}

void readElement(const QByteArray& packed, const char* format)
{
    static const QByteArray element = elementTemplate();
    QByteArray xml = element;
    xml.replace(FormatMark, format).replace(PayloadMark, packed.toBase64());
    QDomDocument doc;
    if (!parseXmlDocument(xml, doc, MaxXmlElementDepth))
        return;
    QDomElement root = doc.documentElement();
    const TGraphicsPersistent object = vEnvironment::readObject(root);
    if (!object.isNull()) {
        if (!isPictureType(object->objectType())) {
            std::fprintf(stderr, "pict_payload: a picture element read as another kind\n");
            std::abort();
        }
        check(TPict(object).image(), "the XML");
        fuzzsupport::saveAndReload(object);
    }
}

void readStreamBmp(const uint8_t* data, size_t size)
{
    static MemoryFile memory;
    if (!memory.fill(data, size))
        return;
    QFile file(memory.path());
    if (!file.open(QIODevice::ReadOnly))
        return;
    ObjStreamReader reader(&file);
    QImage image;
    if (PictImageCodec::readBmp(&reader, image))
        check(image, "the old stream");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize();
    fuzzsupport::writeSeedsIfAsked(*argc, *argv, &writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t path = data[0] % PathCount;
    const QByteArray payload = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), int(size - 1));
    switch (path) {
    case XmlPng:
        readElement(qCompress(payload), "png");
        break;
    case XmlJpeg:
        readElement(qCompress(payload), "jpg");
        break;
    case XmlPacked:
        readElement(payload, "png");
        break;
    case StreamBmp:
        readStreamBmp(data + 1, size - 1);
        break;
    case BlockBmp: {
        QImage image;
        if (PictImageCodec::decode(payload, "BMP", image))
            check(image, "a BMP block");
        break;
    }
    }
    return 0;
}
