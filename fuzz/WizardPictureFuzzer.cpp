// Fuzz target of the reader of the picture files the wizards take (chosen in
// the file dialog or dropped): the bytes of the file, in any format the
// picture reader knows. Whatever reads must be a picture the program holds,
// with a density it can divide by.

#include "FuzzSupport.h"
#include "MemoryFile.h"

#include "library/WizardPictureFile.h"

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool writeSeeds(const QString& dir)
{
    QImage image(9, 4, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(25 * x, 60 * y, 140, 255 - 10 * x));
    image.setDotsPerMeterX(23622);
    image.setDotsPerMeterY(11811);
    bool ok = true;
    for (const char* format : {"png", "jpg", "bmp", "ppm", "xpm"})
        ok &= fuzzsupport::writeSeed(dir, QStringLiteral("picture.%1").arg(QString::fromLatin1(format)),
                                     fuzzsupport::encodedImage(image, format));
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
    static MemoryFile file;
    if (!file.fill(data, size))
        return 0;
    QImage image;
    QString message;
    if (!WizardPictureFile::read(file.path(), image, message)) {
        if (message.isEmpty()) {
            std::fprintf(stderr, "wizard_picture: a refusal without a message\n");
            std::abort();
        }
        return 0;
    }
    if (!WizardPictureFile::sizeAllowed(image.size())) {
        std::fprintf(stderr, "wizard_picture: read a %d x %d picture\n", image.width(), image.height());
        std::abort();
    }
    if (WizardPictureFile::statedDpi(image, true) <= 0 || WizardPictureFile::statedDpi(image, false) <= 0) {
        std::fprintf(stderr, "wizard_picture: a density of nothing\n");
        std::abort();
    }
    return 0;
}
