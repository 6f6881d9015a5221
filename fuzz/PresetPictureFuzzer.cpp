// Fuzz target of the reader of preview pictures a user loads into a preset
// (the package editor's Load preview, the preset properties' Load pixmap):
// the bytes of the file, BMP, PNG, JPEG or SVG. Whatever it reads must be a
// picture the program handles.

#include "FuzzSupport.h"

#include "library/PresetPictureFile.h"
#include "templates/PictImageCodec.h"

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool writeSeeds(const QString& dir)
{
    QImage image(9, 6, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(25 * x, 40 * y, 120, 255 - 10 * x));
    bool ok = true;
    for (const char* format : {"png", "jpg", "bmp"})
        ok &= fuzzsupport::writeSeed(dir, QStringLiteral("preview.%1").arg(QString::fromLatin1(format)),
                                     fuzzsupport::encodedImage(image, format));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("preview.svg"),
                                 QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" "
                                                   "height=\"8\" viewBox=\"0 0 24 16\"><rect width=\"24\" "
                                                   "height=\"16\" fill=\"#3080c0\"/><circle cx=\"8\" cy=\"8\" "
                                                   "r=\"5\" fill=\"red\"/></svg>"));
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
    if (PresetPictureFile::decode(bytes, image) && !PictImageCodec::sizeAllowed(image.size())) {
        std::fprintf(stderr, "preset_picture: read a %d x %d picture\n", image.width(), image.height());
        std::abort();
    }
    return 0;
}
