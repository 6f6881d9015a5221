/*
 * Checks how a picture ties its pixels to a resolution in pixels per point, and what survives
 * edits, saving and loading. The tests build small images whose pixels can be computed, wrap them
 * in TPict or TBigPict, and compare the result with the same value worked out by hand or from a
 * plain QImage. Saving tests send a picture through a DOM element and back. Damaged input is made
 * by patching single header bytes of valid data, so that each case fails for one known reason. The
 * last part feeds hand-built records to the old stream reader.
 */
#include "templates/TPict.h"

#include "PictTestSupport.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "templates/PictImageCodec.h"
#include "support/ThreadCpuClock.h"
#include "templates/TBigPict.h"
#include "view/ImageBlur.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <random>

using namespace pictsupport;

// ------------------------------------------------------------ geometry

TEST(Pict, BoundsDpiAndMillimetresFollowTheResolution)
{
    struct Case {
        int width, height;
        double dpi;
    };
    // The resolution passed in is pixels per point, so dpi / 72. At 300 dpi, 1250 pixels give 1250
    // * 72 / 300 = 300 points. The widths and heights include uneven ones such as 333 x 999, where
    // the bounds are not whole numbers.
    const Case cases[] = {{1250, 1000, 300}, {640, 480, 72}, {1000, 700, 96}, {333, 999, 150}, {4000, 10, 600}};
    for (const Case& c : cases) {
        const TPict p(filled(c.width, c.height, Qt::gray), c.dpi / 72, c.dpi / 72);
        const QRectF b = p->boundingRect();
        EXPECT_DOUBLE_EQ(b.width(), c.width * 72.0 / c.dpi) << c.dpi;
        EXPECT_DOUBLE_EQ(b.height(), c.height * 72.0 / c.dpi) << c.dpi;
        EXPECT_EQ(p.resolutionDPI(), int(c.dpi));
        // Millimetres are cut to whole numbers, not rounded: 1250 pixels at 300 dpi are 105.83 mm
        // and must read as 105.
        EXPECT_EQ(p.widthMM(), int(c.width * 25.4 / c.dpi));
        EXPECT_EQ(p.heightMM(), int(c.height * 25.4 / c.dpi));
        EXPECT_EQ(p.width(), c.width);
        EXPECT_EQ(p.height(), c.height);
    }
    // A 300 dpi page of 1250 x 1000 pixels, in round numbers.
    const TPict p(filled(1250, 1000, Qt::gray), 300.0 / 72, 300.0 / 72);
    EXPECT_NEAR(p->boundingRect().width(), 300, 1e-9);
    EXPECT_NEAR(p->boundingRect().height(), 240, 1e-9);
    // The exact size is 105.83 x 84.67 mm. Rounding instead of cutting would give 106 x 85 and
    // fail here.
    EXPECT_EQ(p.sizeMM(), QSizeF(105, 84));

    // A picture made with no arguments reports 72 dpi, which is one pixel a point.
    EXPECT_EQ(TPict().resolutionDPI(), 72);
    // A resolution of 0 measures the bounds in pixels.
    const TPict raw(filled(30, 20, Qt::gray), 0, 0);
    EXPECT_EQ(raw->boundingRect(), QRectF(0, 0, 30, 20));
    // With a resolution of 0 the millimetres are taken as if at 72 dpi: 30 pixels are 10.58 mm,
    // cut to 10, and 20 pixels are 7.06 mm, cut to 7.
    EXPECT_EQ(raw.sizeMM(), QSizeF(int(30 * 25.4 / 72), int(20 * 25.4 / 72)));
}

TEST(Pict, PointsOfTheBoundsMapToTheirPixels)
{
    // Each pixel stores its own column in red and its row in green, so a lookup that lands one
    // pixel off gives a different value. The alpha runs from 100 to 139 with the column, which
    // lets alphaAt be checked the same way.
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x, y, 7, 100 + x));
    const TPict p(image, 2.0, 3.0); // bounds 20 x 10 points

    // The two axes have different resolutions, 2 and 3, so swapped axes would show: the far corner
    // (20, 10) must land on (40, 30).
    const QTransform tx = p.toImageTx();
    EXPECT_EQ(tx.map(QPointF(0, 0)), QPointF(0, 0));
    EXPECT_NEAR(tx.map(QPointF(20, 10)).x(), 40, 1e-9);
    EXPECT_NEAR(tx.map(QPointF(20, 10)).y(), 30, 1e-9);

    // The seed is fixed so that a failure can be repeated. bounded() excludes its upper limit, so
    // x stays within 0..39 and y within 0..29, and the cast to int picks the pixel that contains
    // the point.
    QRandomGenerator rng(17);
    for (int i = 0; i < 500; ++i) {
        const QPointF q(rng.bounded(20.0), rng.bounded(10.0));
        const int x = int(q.x() * 2.0);
        const int y = int(q.y() * 3.0);
        ASSERT_EQ(p.pixelAt(q), image.pixel(x, y)) << q.x() << "," << q.y();
        // alphaAt gives the alpha as an opaque grey, so column 5 reads as qRgb(105, 105, 105).
        const int a = 100 + x;
        ASSERT_EQ(p.alphaAt(q), qRgb(a, a, a));
    }
    // Outside the bounds both lookups give plain 0. For alphaAt that differs from a transparent
    // pixel inside, which would be opaque black, 0xff000000. The infinite coordinate has no int
    // value, so it has to be rejected before any conversion to a pixel index.
    for (const QPointF& outside : {QPointF(-1, 5), QPointF(21, 5), QPointF(5, 10.5), QPointF(qInf(), 0)}) {
        EXPECT_EQ(p.pixelAt(outside), 0u);
        EXPECT_EQ(p.alphaAt(outside), 0u);
    }

    // The mapping follows a new resolution and an image replaced through the reference.
    p.setResolution(1.0);
    // At one pixel a point this point falls in pixel (30, 20). Under the earlier resolution of 2
    // it lay beyond the 20 point width, so a mapping kept from before would give 0.
    EXPECT_EQ(p.pixelAt(QPointF(30.5, 20.5)), image.pixel(30, 20));
    p.image() = image.copy(0, 0, 10, 10);
    // The image is now 10 x 10, so the point that just had a pixel lies outside.
    EXPECT_EQ(p.pixelAt(QPointF(30.5, 20.5)), 0u);
    EXPECT_EQ(p.pixelAt(QPointF(9.5, 2.5)), image.pixel(9, 2));
    EXPECT_EQ(p.cloneRect(QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
    p.setResolution(2.5);
    // cloneRect multiplies each side by the resolution and keeps fractions: x is 1 * 2.5 = 2.5 and
    // the width 3 * 2.5 = 7.5, with no rounding to whole pixels.
    EXPECT_EQ(p.cloneRect(QRectF(1, 2, 3, 4)), QRectF(2.5, 5, 7.5, 10));
}

// A clone cuts the rectangle, given in points, to the bounds and copies the pixels under it. The
// result keeps the resolution and the kind of its source, large or plain.
TEST(Pict, CloneCopiesThePixelsOfARectangle)
{
    const QImage image = noise(60, 40, 3);
    for (bool big : {false, true}) {
        const TPict p = big ? TPict(TBigPict(image, 2.0, 2.0, false)) : TPict(image, 2.0, 2.0);
        // Points 5..15 by 4..24, of which 4..20 lie inside the 30 x 20 bounds.
        const TPict part = p.clone(QRectF(5, 4, 10, 20));
        ASSERT_FALSE(part.isNull());
        EXPECT_EQ(part->objectType(), big ? 0x1000201u : 0x1000200u);
        EXPECT_EQ(part.hResolution(), 2.0);
        // The height asked for is 20 points, but 16 lie inside, so 32 rows are copied at 2 pixels
        // a point, starting at pixel (10, 8).
        ASSERT_EQ(part.image().size(), QSize(20, 32));
        EXPECT_TRUE(samePixels(part.image(), image.copy(10, 8, 20, 32)));
        // A rectangle wholly outside still gives a picture object, but one with a null image, so
        // callers have to test the image.
        EXPECT_TRUE(p.clone(QRectF(100, 100, 5, 5)).image().isNull());
        if (big) {
            // The source was made with display lists off, yet its clone has them on: the setting
            // is not carried over.
            EXPECT_TRUE(static_cast<BigPictData*>(part.data())->useDisplayList());
        }
    }
}

TEST(Pict, PaintDrawsTheImageOverItsPlacedBounds)
{
    const TPict p(filled(20, 10, Qt::red), 2.0, 2.0); // 10 x 5 points
    p->setTransform(QTransform::fromTranslate(10, 20));
    QImage canvas(60, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    {
        // The painter lives in its own block so that it has finished with the canvas before the
        // pixels are read.
        QPainter painter(&canvas);
        painter.scale(2, 2); // the picture now covers (20, 40) to (40, 50) in pixels
        p->paint(&painter);
    }
    // The first and last samples lie just inside opposite corners of the 20 x 10 pixel area. The
    // two between them lie just above its top edge at row 40 and just left of column 20, so a
    // shift of two pixels or a wrong scale fails.
    EXPECT_EQ(canvas.pixelColor(21, 41), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(38, 38), QColor(Qt::black));
    EXPECT_EQ(canvas.pixelColor(19, 45), QColor(Qt::black));
    EXPECT_EQ(canvas.pixelColor(39, 49), QColor(Qt::red));
}

// ------------------------------------------------------------ saving and loading

TEST(Pict, ResolutionSurvivesSaveAndLoadExactly)
{
    // Most of these give a fraction with no finite binary form, such as 96 / 72 = 1.333... The
    // comparison below is exact, so the resolution has to be written with enough digits to restore
    // the same double.
    for (double dpi : {72.0, 96.0, 150.0, 254.0, 300.0, 600.0, 1200.0, 2400.0}) {
        const TPict p(filled(25, 10, Qt::gray), dpi / 72, dpi / 72);
        const TPict back = reloaded(p);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.hResolution(), dpi / 72) << dpi;
        EXPECT_EQ(back.vResolution(), dpi / 72) << dpi;
        EXPECT_EQ(back.resolutionDPI(), int(dpi));
        EXPECT_EQ(back->boundingRect(), p->boundingRect());
    }
}

TEST(Pict, ResolutionsWrittenWithFourDecimalsStillReadAsTheirDpi)
{
    struct Case {
        const char* text;
        int dpi;
    };
    // Four decimals lose a little: 1.3333 * 72 = 95.9976 and 2.0833 * 72 = 149.9976, while 4.1667
    // * 72 = 300.0024. The DPI therefore has to be rounded to the nearest whole number; cutting
    // would give 95 and 149.
    const Case cases[] = {{"1.3333", 96}, {"2.0833", 150}, {"8.3333", 600}, {"4.1667", 300}, {"1", 72}};
    for (const Case& c : cases) {
        QDomDocument doc;
        QDomElement e = savedElement(TPict(filled(12, 12, Qt::gray), 1, 1), doc);
        e.setAttribute(QStringLiteral("h_resolution"), QString::fromLatin1(c.text));
        e.setAttribute(QStringLiteral("v_resolution"), QString::fromLatin1(c.text));
        const TPict back = readPicture(e);
        ASSERT_FALSE(back.isNull()) << c.text;
        // The resolution itself is kept as written and is not snapped to the exact fraction; the
        // rounding belongs to the DPI alone.
        EXPECT_EQ(back.hResolution(), QString::fromLatin1(c.text).toDouble());
        EXPECT_EQ(back.resolutionDPI(), c.dpi) << c.text;
    }
}

TEST(Pict, SaveAndLoadKeepSettingsSizeAndOpacity)
{
    const TPict p(filled(30, 20, QColor(10, 200, 30)), 2.0, 2.0);
    p->setCaption(QStringLiteral("source"));
    // The rotation by one degree puts values such as cos 1° in the matrix, which come back equal
    // only if they are stored at full precision.
    p->setTransform(QTransform::fromTranslate(3, 4).rotate(1));
    ProcessInfo info;
    info.channel = 2;
    p.processPict(info);
    p->image() = p.image(); // the stored size stays what the picture was made with
    p.setImage(filled(60, 10, Qt::gray));
    p->setPropertyVariant(7, QStringLiteral("kept"));
    const TPict back = reloaded(p);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->caption(), QStringLiteral("source"));
    EXPECT_EQ(back->transform(), p->transform());
    // Width and height are stored apart from the pixels. They stay at the 30 x 20 the picture was
    // made with, although the image set later is 60 x 10.
    EXPECT_EQ(back.width(), 30);
    EXPECT_EQ(back.height(), 20);
    EXPECT_EQ(back.image().size(), QSize(60, 10));
    EXPECT_EQ(back.processInfo().channel, 2);
    EXPECT_EQ(back.processInfo().blur, 0);
    EXPECT_EQ(back.opacity(), 1.0);

    // One third tests the precision of the stored number. Zero tests that a fully transparent
    // picture still writes the attribute, since a missing one reads as 1.
    for (double opacity : {0.25, 1.0 / 3, 0.0}) {
        p.setOpacity(opacity);
        QDomDocument doc;
        const QDomElement e = savedElement(p, doc);
        EXPECT_TRUE(e.hasAttribute(QStringLiteral("opacity")));
        EXPECT_EQ(readPicture(e).opacity(), opacity);
    }
    p.setOpacity(1.0);
    QDomDocument doc;
    // Full opacity is the default and is left out of the element, which is why the first reload
    // above gave 1.0.
    EXPECT_FALSE(savedElement(p, doc).hasAttribute(QStringLiteral("opacity")));

    // Through the object registry, as a project reads it.
    QDomElement e = savedElement(p, doc);
    StorageData storage;
    const TGraphicsPersistent object = vEnvironment::readObject(e, &storage);
    ASSERT_FALSE(object.isNull());
    EXPECT_EQ(object->objectType(), 0x1000200u);
    EXPECT_EQ(TPict(object).image().size(), QSize(60, 10));
}

// JPEG loses detail each time it is encoded. A loaded picture that has not been edited must
// therefore be saved from the bytes it was read from, or repeated saves would wear it down.
TEST(Pict, LoadedJpegIsWrittenAgainByteForByte)
{
    QDomDocument doc;
    const QDomElement first = savedElement(TPict(noise(50, 40, 5), 1, 1), doc);
    EXPECT_EQ(imageData(first).attribute(QStringLiteral("pict_format")), QStringLiteral("jpg"));
    const TPict loaded = readPicture(first);
    ASSERT_FALSE(loaded.isNull());
    // Reading pixels leaves the bytes valid.
    loaded.isWhite();
    loaded.colorsCount();
    loaded.pixelAt(QPointF(3, 3));
    const QDomElement second = savedElement(loaded, doc);
    // Equal text means equal bytes, since the element holds the packed image as base64.
    EXPECT_EQ(imageData(second).text(), imageData(first).text());

    // An opaque PNG is saved as JPEG.
    const QDomElement png = pictElement(doc, packed(noise(20, 20, 6).convertToFormat(QImage::Format_RGB32), "PNG"),
                                        QStringLiteral("png"));
    const TPict fromPng = readPicture(png);
    ASSERT_FALSE(fromPng.isNull());
    EXPECT_EQ(imageData(savedElement(fromPng, doc)).attribute(QStringLiteral("pict_format")),
              QStringLiteral("jpg"));
}

TEST(Pict, TransparencyIsKeptExactly)
{
    // Alpha is 8 times the column, from 0 to 248, so each row runs from fully transparent to
    // nearly opaque. Column 0 still carries colour under its zero alpha. JPEG has no alpha, so
    // such a picture has to be stored as PNG.
    QImage mask(32, 24, QImage::Format_ARGB32);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.setPixel(x, y, qRgba(x * 7, 255 - y * 9, (x * y) & 0xff, (x * 8) & 0xff));
    for (bool big : {false, true}) {
        const TPict p = big ? TPict(TBigPict(mask, 1, 1, true)) : TPict(mask, 1, 1);
        QDomDocument doc;
        const QDomElement e = savedElement(p, doc);
        EXPECT_EQ(imageData(e).attribute(QStringLiteral("pict_format")), QStringLiteral("png"));
        const TPict back = readPicture(e, big);
        ASSERT_FALSE(back.isNull());
        EXPECT_TRUE(samePixels(back.image(), mask));
        // Loaded transparent pixels are written again as they were read.
        EXPECT_EQ(imageData(savedElement(back, doc)).text(), imageData(e).text());
    }
}

// The counterpart of the byte-for-byte test: once the pixels change by any of these routes, the
// bytes kept from loading must no longer be written. Each case starts from a freshly loaded red
// picture.
TEST(Pict, EditedPictureIsSavedWithItsNewContent)
{
    QImage halfTransparent(40, 30, QImage::Format_Grayscale8);
    halfTransparent.fill(255);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            halfTransparent.setPixel(x, y, 0);

    struct Edit {
        const char* name;
        std::function<void(const TPict&)> apply;
    };
    const Edit edits[] = {
        {"setImage", [](const TPict& p) { p.setImage(filled(40, 30, Qt::blue)); }},
        {"fill", [](const TPict& p) { p.fill(Qt::blue); }},
        {"reference", [](const TPict& p) {
             // Drawing through the image reference calls no method of the picture that names the
             // change, so handing out the reference has to be enough to make the saved bytes
             // stale.
             QPainter painter(&p.image());
             painter.fillRect(p.image().rect(), Qt::blue);
         }},
        {"blur", [](const TPict& p) {
             p.fill(Qt::blue);
             p.blur(QRect(0, 0, 40, 30), 3, false);
         }},
        {"processPict", [](const TPict& p) {
             ProcessInfo info;
             info.channel = 3; // red (255, 0, 0) has no blue: black
             p.processPict(info);
         }},
        {"setAlphaChannel", [&](const TPict& p) { p.setAlphaChannel(halfTransparent); }},
    };
    for (const Edit& edit : edits) {
        QDomDocument doc;
        const TPict loaded = readPicture(savedElement(TPict(filled(40, 30, Qt::red), 1, 1), doc));
        ASSERT_FALSE(loaded.isNull());
        edit.apply(loaded);
        // Taken after the edit and before the save, this is the content the file has to hold,
        // whatever the edit made of it.
        const QImage expected = loaded.image();
        const TPict back = readPicture(savedElement(loaded, doc));
        ASSERT_FALSE(back.isNull()) << edit.name;
        ASSERT_EQ(back.image().size(), expected.size()) << edit.name;
        // One sample lies in each half of the mask used by the setAlphaChannel case, whose halves
        // meet at column 20. Colours may differ by 6 levels because an opaque result goes through
        // JPEG again; alpha has to match exactly.
        for (const QPoint& at : {QPoint(5, 5), QPoint(30, 20)}) {
            const QColor got = back.image().pixelColor(at);
            const QColor want = expected.pixelColor(at);
            EXPECT_NEAR(got.red(), want.red(), 6) << edit.name;
            EXPECT_NEAR(got.green(), want.green(), 6) << edit.name;
            EXPECT_NEAR(got.blue(), want.blue(), 6) << edit.name;
            EXPECT_EQ(got.alpha(), want.alpha()) << edit.name;
        }
    }
}

TEST(Pict, UnreadableImageDataFailsTheRead)
{
    QDomDocument doc;
    const QByteArray good = packed(filled(8, 8, Qt::gray), "PNG");

    QByteArray lying = qCompress(QByteArray(64, 'x'));
    // qCompress puts the unpacked length in the first four bytes, high byte first. Only that
    // number is changed, so the reader has to doubt the length before it reserves memory for it.
    putBytes(lying, 0, 0x7fffffffu, 4, true); // states 2 GiB from a few bytes

    // A real PNG whose header claims 100000 x 100000 pixels.
    QByteArray huge = encoded(filled(8, 8, Qt::gray), "PNG");
    // At four bytes a pixel that would be 40 GB.
    setPngSize(huge, 100000, 100000);

    struct Case {
        const char* name;
        QDomElement element;
    };
    QDomElement noData = pictElement(doc, good, QStringLiteral("png"));
    noData.removeChild(imageData(noData));
    QDomElement notBase64 = pictElement(doc, good, QStringLiteral("png"));
    imageData(notBase64).firstChild().setNodeValue(QStringLiteral("@@not base64@@"));
    // The cases fail at successive stages of reading: the element is absent, its text is not
    // base64, the bytes do not unpack, the unpacked bytes are no picture, or the picture is not in
    // the format named. The element's format is binding, so a valid PNG labelled jpg is refused
    // too.
    const Case cases[] = {
        {"missing", noData},
        {"not base64", notBase64},
        {"not compressed", pictElement(doc, QByteArray("plain bytes, no zlib"), QStringLiteral("png"))},
        {"not a picture", pictElement(doc, qCompress(QByteArray(500, 'q')), QStringLiteral("png"))},
        {"jpeg named but png held", pictElement(doc, good, QStringLiteral("jpg"))},
        {"impossible length", pictElement(doc, lying, QStringLiteral("png"))},
        {"huge picture", pictElement(doc, qCompress(huge), QStringLiteral("png"))},
        {"empty", pictElement(doc, QByteArray(), QStringLiteral("jpg"))},
    };
    const testsupport::ThreadCpuClock timer;
    for (const Case& c : cases) {
        TPict p = TPict::createInstance();
        StorageData storage;
        EXPECT_FALSE(p->readData(c.element, &storage)) << c.name;
    }
    // The limit covers all the cases together. A reader that tried to allocate or decode the
    // claimed sizes would be likely to exceed it.
    EXPECT_LT(timer.elapsed(), std::chrono::seconds(5));
    // The same bytes, well formed, read.
    EXPECT_FALSE(readPicture(pictElement(doc, good, QStringLiteral("png"))).isNull());
    // A picture without pixels is written as one and reads as one.
    const TPict empty = reloaded(TPict::createInstance());
    // No pixels is a valid state and differs from the "empty" case above, where image data is
    // named but holds no bytes.
    ASSERT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.image().isNull());
}

// A few hundred bytes must not make the reader allocate a gigabyte: a PNG
// or JPEG whose header claims far more pixels than its bytes can code is
// refused from the header, while real pictures that compress as well as
// those formats allow still read.
TEST(Pict, HeadersClaimingMorePixelsThanTheirBytesCodeAreRefused)
{
    // Encodes a real 16 x 16 picture and then overwrites only the size in its header, so
    // everything but the claimed size stays well formed.
    auto claiming = [](const char* format, int width, int height) {
        QByteArray bytes = encoded(filled(16, 16, Qt::gray), format);
        if (QByteArray(format) == "PNG") {
            setPngSize(bytes, quint32(width), quint32(height));
        } else {
            // Baseline frame header: marker, length, precision, then height and width.
            const int frame = bytes.indexOf("\xff\xc0");
            EXPECT_GT(frame, 0);
            // The marker and the length take two bytes each and the precision one, so the height
            // starts at 2 + 2 + 1 = 5 and the width two bytes later, both high byte first.
            putBytes(bytes, frame + 5, quint32(height), 2, true);
            putBytes(bytes, frame + 7, quint32(width), 2, true);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* format;
        QSize size; // empty: refused
    };
    // Uniform pictures, the best either format compresses: one bit a pixel
    // for the PNG, the fewest bits a block for the JPEG.
    const QImage blankMono = filled(4000, 4000, Qt::white).convertToFormat(QImage::Format_Mono);
    const QImage blank = filled(1024, 1024, Qt::white);
    const Case cases[] = {
        {"png claiming 16000 x 16000", claiming("PNG", 16000, 16000), "PNG", QSize()},
        {"jpeg claiming 12000 x 12000", claiming("JPG", 12000, 12000), "JPG", QSize()},
        {"uniform png", encoded(blankMono, "PNG"), "PNG", blankMono.size()},
        {"uniform jpeg", encoded(blank, "JPG"), "JPG", blank.size()},
    };
    const testsupport::ThreadCpuClock timer;
    QDomDocument doc;
    for (const Case& c : cases) {
        QImage image;
        EXPECT_EQ(PictImageCodec::decode(c.bytes, c.format, image), !c.size.isEmpty()) << c.name;
        // A refused decode must leave the image null, whose size is 0 x 0. The default QSize() in
        // the table is -1 x -1, so it cannot be compared directly.
        EXPECT_EQ(image.size(), c.size.isEmpty() ? QSize(0, 0) : c.size) << c.name;
        // The same bytes go through the project reader too, which must refuse and accept exactly
        // as the codec does.
        const TPict read = readPicture(pictElement(doc, qCompress(c.bytes), QString::fromLatin1(c.format).toLower()));
        EXPECT_EQ(read.isNull(), c.size.isEmpty()) << c.name;
    }
    EXPECT_LT(timer.elapsed(), std::chrono::seconds(5));
}

// ------------------------------------------------------------ pixel operations

TEST(Pict, IsWhiteLooksAtEveryPixel)
{
    QImage whiteWithDot = filled(50, 50, Qt::white);
    whiteWithDot.setPixel(13, 27, qRgb(254, 255, 255)); // between any sampled rows and columns
    // The alpha is ignored: white that is fully transparent still counts as white.
    QImage clearWhite(20, 20, QImage::Format_ARGB32);
    clearWhite.fill(qRgba(255, 255, 255, 0));
    QImage grey8(30, 30, QImage::Format_Grayscale8);
    grey8.fill(255);
    QImage grey8Dot = grey8;
    // The dark pixel is the very last one, so a scan that stops a row or a column early misses it.
    grey8Dot.setPixel(29, 29, 200);
    struct Case {
        const char* name;
        QImage image;
        bool white;
    };
    const Case cases[] = {
        {"white", filled(50, 50, Qt::white), true},
        {"uniform grey", filled(50, 50, QColor(128, 128, 128)), false},
        {"uniform black", filled(7, 3, Qt::black), false},
        {"one pixel off", whiteWithDot, false},
        {"transparent white", clearWhite, true},
        {"8-bit white", grey8, true},
        {"8-bit with a dark pixel", grey8Dot, false},
        {"null", QImage(), false},
    };
    for (const Case& c : cases) {
        const TPict p(c.image, 1, 1);
        EXPECT_EQ(p.isWhite(), c.white) << c.name;
    }
    // The answer follows edits, even through the image reference.
    const TPict p(filled(40, 40, Qt::white), 1, 1);
    EXPECT_TRUE(p.isWhite());
    // Again the last pixel, changed through the reference after isWhite() has already answered
    // once. An answer remembered from the first call would be wrong here.
    p.image().setPixel(39, 39, qRgb(0, 0, 0));
    EXPECT_FALSE(p.isWhite());
    p.fill(Qt::white);
    EXPECT_TRUE(p.isWhite());
}

TEST(Pict, PixelOperationsReadTheRealFormatOfEightBitPictures)
{
    // The width of 37 is not a multiple of four, so each 8-bit row ends in padding bytes. Code
    // that reads rows as 32-bit pixels, or ignores the padding, gives different results from the
    // wide copy.
    QImage grey(37, 23, QImage::Format_Grayscale8);
    QImage indexed(37, 23, QImage::Format_Indexed8);
    QVector<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.append(qRgb(i, 255 - i, (i * 3) & 0xff));
    // The palette maps index i to red i, green 255 - i and blue 3i modulo 256, so an index taken
    // for a colour gives a wrong answer.
    indexed.setColorTable(palette);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            grey.setPixel(x, y, uint((x * 5 + y * 3) & 0xff));
            indexed.setPixel(x, y, uint((x * 11 + y) & 0xff));
        }
    // The same pictures read from an 8-bit PNG of a project file.
    QDomDocument doc;
    const TPict greyPng = readPicture(pictElement(doc, packed(grey, "PNG"), QStringLiteral("png")));
    ASSERT_FALSE(greyPng.isNull());
    // If the reader widened the picture to 32 bits, the loop below would no longer test an 8-bit
    // picture that came from a file.
    ASSERT_EQ(greyPng.image().depth(), 8);

    for (const QImage& source : {grey, indexed, greyPng.image()}) {
        const QImage wide = source.convertToFormat(QImage::Format_ARGB32);
        const TPict narrow(source, 1, 1);
        const TPict reference(wide, 1, 1);
        EXPECT_EQ(narrow.isWhite(), reference.isWhite());
        EXPECT_EQ(narrow.colorsCount(), reference.colorsCount());
        EXPECT_EQ(narrow.colorsTable(), reference.colorsTable());
        EXPECT_TRUE(samePixels(narrow.indexed(40, 200, 0).image(), reference.indexed(40, 200, 0).image()));
        // The colour searched for is taken from pixel (3, 4), so at least one pixel matches.
        EXPECT_TRUE(samePixels(narrow.indexed(source.pixel(3, 4), 0).image(),
                               reference.indexed(source.pixel(3, 4), 0).image()));
        ProcessInfo info;
        info.channel = 1;
        // This step changes both pictures in place, so it comes after the checks that need the
        // unprocessed pixels.
        narrow.processPict(info);
        reference.processPict(info);
        EXPECT_TRUE(samePixels(narrow.image(), reference.image()));
    }
}

TEST(Pict, ProcessingTakesOneChannelAndBlurs)
{
    const QImage source = noise(30, 20, 9);
    for (int channel : {1, 2, 3, 7}) {
        // A QRgb holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Channel 7 has no
        // colour of its own and falls back to blue, as 3 does.
        const int shift = channel == 1 ? 16 : channel == 2 ? 8 : 0;
        const TPict p(source, 300.0 / 72, 300.0 / 72);
        ProcessInfo info;
        info.channel = channel;
        const TPict copy = p.processed(info);
        // The copy measures its bounds in pixels; the source stays as it was.
        EXPECT_EQ(copy.hResolution(), 1.0);
        EXPECT_EQ(copy->boundingRect(), QRectF(0, 0, 30, 20));
        EXPECT_TRUE(samePixels(p.image(), source));
        EXPECT_EQ(copy.processInfo().channel, channel);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const int g = (source.pixel(x, y) >> shift) & 0xff;
                ASSERT_EQ(copy.image().pixel(x, y), qRgb(g, g, g)) << channel;
            }
        info.blur = 3;
        const TPict blurredCopy = p.processed(info);
        // The channel is taken first and the grey result blurred after. The second copy starts
        // again from the unchanged source, so it has to equal the first copy blurred over its
        // whole area.
        EXPECT_TRUE(samePixels(blurredCopy.image(), blurred(copy.image(), copy.image().rect(), 3, false)));
        EXPECT_EQ(blurredCopy.processInfo().blur, 3);
    }
}

TEST(Pict, IndexedStretchesAWindowOfLevels)
{
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int e = 0; e < 256; ++e)
        ramp.setPixel(e, 0, qRgb(255 - e, e / 2, e)); // only the blue byte counts
    struct Case {
        unsigned int lo, hi;
    };
    // The last three are edge cases: a window of two levels, a window of one, and one whose bounds
    // are reversed and so holds no level, leaving the whole result white.
    const Case cases[] = {{0, 255}, {40, 200}, {100, 101}, {77, 77}, {200, 40}};
    for (const Case& c : cases) {
        const TPict p(ramp, 2.0, 3.0);
        const TPict out = p.indexed(c.lo, c.hi, 0);
        EXPECT_EQ(out.hResolution(), 2.0);
        EXPECT_EQ(out.vResolution(), 3.0);
        for (unsigned int e = 0; e < 256; ++e) {
            QRgb want = 0xffffffffu;
            if (e >= c.lo && e <= c.hi) {
                // Levels in the window are stretched to 0..255 and cut to whole numbers: with
                // 40..200, level 120 gives 80 * 255 / 160 = 127.5, so 127. A window of one level
                // would divide by zero and gives black instead. Levels outside stay white.
                const int g = c.hi == c.lo ? 0 : int(std::floor((double(e) - c.lo) * 255.0 / (double(c.hi) - c.lo)));
                want = qRgb(g, g, g);
            }
            ASSERT_EQ(out.image().pixel(int(e), 0), want) << c.lo << ".." << c.hi << " e=" << e;
        }
        if (c.lo < c.hi) {
            EXPECT_EQ(out.image().pixel(int(c.lo), 0), qRgb(0, 0, 0));
            EXPECT_EQ(out.image().pixel(int(c.hi), 0), qRgb(255, 255, 255));
        }
    }
    // With a blur the stretched copy is blurred as a whole.
    const TPict p(noise(20, 20, 4), 1, 1);
    const QImage plain = p.indexed(30, 220, 0).image();
    EXPECT_TRUE(samePixels(p.indexed(30, 220, 4).image(), blurred(plain, plain.rect(), 4, false)));
}

TEST(Pict, IndexedColourMatchMarksThePixelsOfOneColour)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    // Pixels that should not match differ from the colour by as little as one level of blue (31
    // against 30), so an approximate comparison would fail.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, (x + y) % 3 == 0 ? qRgba(10, 20, 30, 255) : qRgba(10, 20, 31 + x, 255));
    image.setPixel(9, 0, qRgba(10, 20, 30, 0)); // the alpha does not count
    // The colour asked for has alpha 77, while the matching pixels have 255 or 0, so only the
    // colour channels may be compared. Matches come out black and the rest white.
    const TPict out = TPict(image, 1, 1).indexed(qRgba(10, 20, 30, 77), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool match = (x + y) % 3 == 0 || (x == 9 && y == 0);
            ASSERT_EQ(out.image().pixel(x, y), match ? 0xff000000u : 0xffffffffu) << x << "," << y;
        }
}

TEST(Pict, ColourTableHoldsTheMostFrequent255Colours)
{
    // Colour i appears i + 1 times, so frequency order is the reverse of i.
    const int distinct = 300;
    QVector<QRgb> pixels;
    // The index is split over red and green because 300 does not fit in one byte. The counts 1 to
    // 300 all differ, so no two colours tie and the expected order is fixed. They add up to 45150
    // pixels, which is 301 full rows of 150.
    for (int i = 0; i < distinct; ++i)
        for (int n = 0; n <= i; ++n)
            pixels.append(qRgb(i & 0xff, i >> 8, 99));
    // Shuffled so that the order in which colours are first met cannot stand in for their
    // frequency; the fixed seed keeps the picture the same on each run.
    std::shuffle(pixels.begin(), pixels.end(), std::mt19937(3));
    const int width = 150;
    const int height = (pixels.size() + width - 1) / width;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 99)); // the few fill pixels add to colour 0
    for (int k = 0; k < pixels.size(); ++k)
        image.setPixel(k % width, k / width, pixels[k]);

    const TPict p(image, 1, 1);
    EXPECT_EQ(p.colorsCount(), 255);
    const QList<unsigned int> table = p.colorsTable();
    ASSERT_EQ(table.size(), 255);
    // Entry 0 is colour 299, stored as red 43 and green 1, and entry 254 is colour 45. The 45
    // rarest colours, 0 to 44, are dropped.
    for (int k = 0; k < 255; ++k)
        ASSERT_EQ(table[k], qRgb((distinct - 1 - k) & 0xff, (distinct - 1 - k) >> 8, 99)) << k;

    const TPict few(filled(9, 9, Qt::green), 1, 1);
    EXPECT_EQ(few.colorsTable(), QList<unsigned int>{qRgb(0, 255, 0)});
    few.image().setPixel(0, 0, qRgb(1, 2, 3));
    // The table was already asked for once, so it has to be counted again after an edit through
    // the reference.
    EXPECT_EQ(few.colorsTable().size(), 2);
    EXPECT_EQ(TPict(QImage(), 1, 1).colorsCount(), 0);
}

TEST(Pict, BlurredCopiesAreKeptPerRadius)
{
    const TPict p(noise(1250, 1000, 2), 300.0 / 72, 300.0 / 72);
    const TPict three = p.blurred(3);
    // Asking again for the same radius must give back the copy made before, while another radius
    // gets its own copy and leaves the first one in place.
    EXPECT_EQ(p.blurred(3), three);
    const TPict five = p.blurred(5);
    EXPECT_NE(five, three);
    EXPECT_EQ(three.image().size(), QSize(1250, 1000));
    EXPECT_EQ(three.hResolution(), p.hResolution());
    EXPECT_TRUE(samePixels(three.image(), blurred(p.image(), p.image().rect(), 3, false)));
    EXPECT_TRUE(samePixels(five.image(), blurred(p.image(), p.image().rect(), 5, false)));
    EXPECT_TRUE(samePixels(p.image(), noise(1250, 1000, 2)));

    // A changed picture is blurred afresh.
    p.fill(Qt::white);
    const TPict again = p.blurred(3);
    EXPECT_NE(again, three);
    // White blurred is still white, so this shows that the new copy was made from the filled
    // picture and not from the noise.
    EXPECT_TRUE(TPict(again).isWhite());
}

// ------------------------------------------------------------ old stream

TEST(Pict, ReadsPicturesOfTheOldStream)
{
    const QImage first = noise(13, 7, 1).convertToFormat(QImage::Format_RGB32);
    const QImage second = noise(5, 9, 2).convertToFormat(QImage::Format_RGB32);
    // A record refers to its class by the number given to cls(), so record(2) is a TPict. It holds
    // the caption, two floats for the position and then the bitmap with no length in front. The
    // second record starts right after the first bitmap, so it reads properly only if the reader
    // consumes exactly that bitmap.
    testsupport::StreamBuilder b(104005);
    b.cls("TGraphGroup", 1).cls("TPict", 2);
    b.group(1, -1, "pictures", 2, [&] {
        b.record(2).base("first").f32(2.5f).f32(-4).raw(testsupport::bmpFile(first));
        b.record(2).base("second").f32(0).f32(0).raw(testsupport::bmpFile(second));
    });
    TGraphicsPersistent root;
    ASSERT_TRUE(testsupport::readRoot(b.build(), root));
    const TGraphicsBase group(root);
    ASSERT_EQ(group->getChildsCount(), 2);
    const TPict a(group->childAt(0));
    const TPict c(group->childAt(1));
    EXPECT_EQ(a->objectType(), 0x1000200u);
    EXPECT_TRUE(samePixels(a.image(), first));
    EXPECT_TRUE(samePixels(c.image(), second));
    // The two floats become a translation. Both 2.5 and -4 are exact in a float, so an exact
    // comparison is possible.
    EXPECT_EQ(a->transform(), QTransform::fromTranslate(2.5, -4));
    EXPECT_EQ(a->caption(), QStringLiteral("first"));
    EXPECT_EQ(a.width(), 13);
}

TEST(Pict, BrokenOldStreamBitmapsFailTheRead)
{
    QByteArray bmp = testsupport::bmpFile(noise(16, 16, 3).convertToFormat(QImage::Format_RGB32));
    QByteArray notBmp = bmp;
    notBmp[0] = 'X';
    QByteArray hugeBmp = bmp;
    // In a BMP file the width is at byte 18, the height at 22 and the bits per pixel at 28, all
    // low byte first, unlike the PNG header.
    putBytes(hugeBmp, 18, 100000, 4, false);
    putBytes(hugeBmp, 22, 100000, 4, false);
    QByteArray badDepth = bmp;
    putBytes(badDepth, 28, 7, 2, false);
    QByteArray tall = bmp;
    // Only the height changes: 5000 rows are claimed while the file holds 16, so the size has to
    // be checked against the bytes present.
    putBytes(tall, 22, 5000, 4, false);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The last case ends at byte 20, in the middle of the width field, so even the header cannot
    // be read in full.
    const Case cases[] = {
        {"not a bitmap", notBmp},
        {"huge", hugeBmp},
        {"bad depth", badDepth},
        {"taller than the file", tall},
        {"header only", bmp.left(20)},
    };
    for (const Case& c : cases) {
        testsupport::StreamBuilder b(104005);
        b.cls("TPict", 2);
        b.record(2).base("broken").f32(0).f32(0).raw(c.bytes);
        TGraphicsPersistent root;
        EXPECT_FALSE(testsupport::readRoot(b.build(), root)) << c.name;
    }
}

TEST(BigPict, ReadsItsOldStreamRecord)
{
    const QImage image = noise(11, 6, 8).convertToFormat(QImage::Format_RGB32);
    const QByteArray bmp = testsupport::bmpFile(image);
    struct Case {
        const char* name;
        QByteArray pixels;
        qint32 size;
        bool ok;
    };
    // Unlike a TPict record, this one states the size of its bitmap. Zero is valid and means no
    // pixels, whereas a negative size, or one that reaches past the end of the stream, has to fail
    // the read.
    const Case cases[] = {
        {"bitmap", bmp, qint32(bmp.size()), true},
        {"no pixels", QByteArray(), 0, true},
        {"garbage", QByteArray(40, 'g'), 40, false},
        {"size beyond the file", bmp, qint32(bmp.size() + 100000), false},
        {"negative size", QByteArray(), -5, false},
    };
    for (const Case& c : cases) {
        testsupport::StreamBuilder b(104005);
        b.cls("TBigPict", 3);
        b.record(3).base("page").f32(1).f32(2);
        b.f32(300.0f / 72).f32(150.0f / 72).f32(1250).f32(1000);
        b.str("kept text").u8(0).boolean(true).boolean(false);
        // The pixels come last, after the resolution, the stated size and the other fields, all of
        // which must be consumed even when no pixels follow.
        b.i32(c.size).raw(c.pixels);
        TGraphicsPersistent root;
        const bool read = testsupport::readRoot(b.build(), root);
        EXPECT_EQ(read, c.ok) << c.name;
        // A refused record leaves no picture to look at.
        if (!read)
            continue;
        const TBigPict p(root);
        EXPECT_EQ(p->objectType(), 0x1000201u);
        // 300 / 72 is not exact in a float, so the DPI comes out as 300 only when it is rounded.
        // The vertical resolution below is compared as a float for the same reason.
        EXPECT_EQ(p.resolutionDPI(), 300);
        EXPECT_FLOAT_EQ(float(p.vResolution()), 150.0f / 72);
        // Width and height come from the record and not from the bitmap, which is only 11 x 6
        // here; they hold even in the case with no pixels.
        EXPECT_EQ(p.width(), 1250);
        EXPECT_EQ(p.height(), 1000);
        EXPECT_EQ(p->transform(), QTransform::fromTranslate(1, 2));
        if (c.size > 0) {
            EXPECT_TRUE(samePixels(p.image(), image));
        } else {
            EXPECT_TRUE(p.image().isNull());
        }
    }
}
