// Picture files a user chooses: read whole when they are pictures, refused
// with a reason, before any pixel is made, when they are not.

#include "templates/PictImageCodec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Checks that PNG, JPEG and BMP bytes decode with their size and resolution, and that cut,
// falsified or foreign bytes are refused with the image left null. One small gradient is encoded
// in memory, then shortened or given a false size in its header, so the tests need no stored
// pictures. The bytes go straight to decodeAny, or through a temporary directory to readFile,
// which must also give a reason when it refuses.
QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

QImage sample()
{
    // The steps keep each channel within a byte: the last column gives 10 * 23 = 230 and the last
    // row 15 * 15 = 225.
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(10 * x, 15 * y, 100));
    // 11811 * 0.0254 is about 300 dpi and 5906 * 0.0254 about 150; the two differ so that swapped
    // axes would show.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(5906);
    return image;
}

// The PNG with the width and height of its header replaced.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray png = encode(sample(), "png");
    // Eight signature bytes, a four-byte length and the four-byte chunk type come before the
    // width. The header checksum is not worked out again, so it no longer matches.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    return png;
}

QByteArray bmpClaiming(qint32 width, qint32 height)
{
    QByteArray bmp = encode(sample(), "bmp");
    // The size follows a 14-byte file header and the 4-byte length of the info header; both
    // numbers are signed.
    qToLittleEndian(width, bmp.data() + 18);
    qToLittleEndian(height, bmp.data() + 22);
    return bmp;
}

TEST(PictureFile, PicturesOfEachFormatReadWithTheirResolution)
{
    for (const char* format : {"png", "jpg", "bmp"}) {
        SCOPED_TRACE(format);
        QImage image;
        ASSERT_TRUE(PictImageCodec::decodeAny(encode(sample(), format), image));
        EXPECT_EQ(image.size(), QSize(24, 16));
        EXPECT_EQ(image.physicalDpiX(), 300);
        EXPECT_EQ(image.physicalDpiY(), 150);
    }
}

TEST(PictureFile, BrokenPicturesAreRefused)
{
    const QByteArray png = encode(sample(), "png");
    const QByteArray jpg = encode(sample(), "jpg");
    const QByteArray bmp = encode(sample(), "bmp");
    // Cutting the PNG at 20 bytes keeps the width but loses the height. The GIF needs its length
    // given, as its zero bytes would otherwise end the string.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", "no picture at all"},
        {"png signature only", png.left(8)},
        {"png cut in its header", png.left(20)},
        {"png cut in its pixels", png.left(png.size() - 20)},
        {"png claiming 60000 x 60000", pngClaiming(60000, 60000)},
        {"png claiming zero width", pngClaiming(0, 16)},
        {"png claiming 2^31 rows", pngClaiming(24, 0x80000000u)},
        {"jpeg cut after its marker", jpg.left(3)},
        {"jpeg cut in its header", jpg.left(40)},
        {"bmp cut in its header", bmp.left(20)},
        {"bmp claiming 40000 x 40000", bmpClaiming(40000, 40000)},
        {"bmp claiming a negative width", bmpClaiming(-24, 16)},
        {"a gif", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QImage image;
        EXPECT_FALSE(PictImageCodec::decodeAny(test.bytes, image));
        EXPECT_TRUE(image.isNull());
    }
}

TEST(PictureFile, FilesThatCannotBeReadSayWhy)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.png"));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        // Leaving this block closes both files, so their bytes are on disk before readFile opens
        // them.
        QFile out(good);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(encode(sample(), "png"));
        QFile bad(broken);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(pngClaiming(60000, 60000));
    }
    QImage image;
    QString reason;
    ASSERT_TRUE(PictImageCodec::readFile(good, image, reason));
    EXPECT_EQ(image.size(), QSize(24, 16));
    const QString garbled = dir.filePath(QStringLiteral("garbled.png"));
    {
        QFile out(garbled);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("\x89PNG\r\n\x1a\nno header follows", 25));
    }
    // A header whose checksum fails tells no size: such a file is damaged.
    // (A sound header past the limit is named too large, with its size: the
    // source-image dialog's tests cover that.)
    const struct
    {
        QString file;
        QString says;
    } cases[] = {
        {broken, QStringLiteral("damaged")},
        {garbled, QStringLiteral("damaged")},
        {dir.filePath(QStringLiteral("missing.png")), QString()},
        {dir.path(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QImage none;
        // Cleared so that a reason left by the case before cannot pass for this one.
        reason.clear();
        EXPECT_FALSE(PictImageCodec::readFile(c.file, none, reason));
        EXPECT_FALSE(reason.isEmpty());
        // An empty text is contained in any string, so the last two cases ask only for some
        // reason.
        EXPECT_TRUE(reason.contains(c.says)) << reason.toStdString();
        EXPECT_TRUE(none.isNull());
    }
}

} // namespace
