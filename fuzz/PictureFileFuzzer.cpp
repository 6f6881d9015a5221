// Fuzz target of the reader of picture files a user chooses (Place Image and
// the source-image dialog's Load): the bytes of the file, whatever format
// they claim. Whatever reads must be a picture the program handles.

#include "FuzzSupport.h"

#include "templates/PictImageCodec.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool writeSeeds(const QString& dir)
{
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(30 * x, 40 * y, 90, 255 - 20 * x));
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    bool ok = true;
    for (const char* format : {"png", "jpg", "bmp"})
        ok &= fuzzsupport::writeSeed(dir, QStringLiteral("picture.%1").arg(QString::fromLatin1(format)),
                                     fuzzsupport::encodedImage(image, format));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("grey.png"),
                                 fuzzsupport::encodedImage(image.convertToFormat(QImage::Format_Grayscale8), "png"));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("mono.bmp"),
                                 fuzzsupport::encodedImage(image.convertToFormat(QImage::Format_Mono), "bmp"));
    return ok;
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
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QImage image;
    if (PictImageCodec::decodeAny(bytes, image) && !PictImageCodec::sizeAllowed(image.size())) {
        std::fprintf(stderr, "picture_file: read a %d x %d picture\n", image.width(), image.height());
        std::abort();
    }
    // A refused file's header is read once more, for the size the message
    // names: that reading too must survive any bytes.
    const QSize stated = PictImageCodec::statedSize(bytes);
    (void)stated;
    return 0;
}
