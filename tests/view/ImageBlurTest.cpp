/*
 * Checks `blurred()` bit for bit against a slow blur that walks lists of pixel positions. Pictures
 * come from seeded generators, go through both blurs and are compared as raw 32-bit words, so a
 * rounding difference of one step in one channel fails. Both results are in premultiplied format,
 * and the reference converts before it filters. Further tests cover padded lines, input that must
 * only change format, alpha-only filtering and a uniform picture.
 */
#include "view/ImageBlur.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>
#include <QRandomGenerator>
#include <QRect>
#include <QVector>

namespace {

// The seed fixes the picture, so a failure can be repeated. Pixels are drawn row by row; another
// loop order would give another picture for the same seed.
QImage randomImage(int width, int height, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, rng.generate());
    return image;
}

// Reads the stored word without unpremultiplying it and without detaching the image. It holds for
// 32-bit formats only, and x must lie inside the line.
quint32 raw(const QImage& image, int x, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y))[x];
}

// The blur written out run by run from its definition: every run is a list
// of pixel positions, each channel a running value in sixteenths.
QImage referenceBlur(const QImage& source, const QRect& rect, int radius, bool alphaOnly)
{
    const int weights[] = {14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};
    // Weight of the new pixel in sixteenths: radius 4 gives 6, any radius above 17 gives 1, and
    // below 1 it is 16, which copies each pixel unchanged.
    const int a = radius < 1 ? 16 : radius > 17 ? 1 : weights[radius - 1];
    // The copy may share its pixels with a source that is already premultiplied; the non-const
    // `scanLine()` below detaches it, so the source stays as it was.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // With no overlap this is an empty rectangle, the loops below add no runs, and `run[0]` is
    // never read from an empty list.
    const QRect r = rect & image.rect();
    QVector<QVector<QPoint>> runs;
    // Runs are queued down, right, up, left. The order matters, since the filter works in place
    // and each pass reads what the passes before it wrote.
    for (int x = r.left(); x <= r.right(); ++x) {
        QVector<QPoint> run;
        for (int y = r.top(); y <= r.bottom(); ++y)
            run.append(QPoint(x, y));
        runs.append(run);
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QVector<QPoint> run;
        for (int x = r.left(); x <= r.right(); ++x)
            run.append(QPoint(x, y));
        runs.append(run);
    }
    for (int x = r.left(); x <= r.right(); ++x) {
        QVector<QPoint> run;
        for (int y = r.bottom(); y >= r.top(); --y)
            run.append(QPoint(x, y));
        runs.append(run);
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QVector<QPoint> run;
        for (int x = r.right(); x >= r.left(); --x)
            run.append(QPoint(x, y));
        runs.append(run);
    }
    for (const QVector<QPoint>& run : runs) {
        // The shifts 0, 8, 16 and 24 pick blue, green, red and alpha, so starting at 3 leaves the
        // colour bytes alone.
        for (int channel = alphaOnly ? 3 : 0; channel < 4; ++channel) {
            const int shift = 8 * channel;
            // Seeded from the first pixel, which is itself not written; a run of one pixel
            // therefore changes nothing.
            int acc = 16 * int((raw(image, run[0].x(), run[0].y()) >> shift) & 0xff);
            for (int i = 1; i < run.size(); ++i) {
                auto* pixel = reinterpret_cast<quint32*>(image.scanLine(run[i].y())) + run[i].x();
                const int value = int((*pixel >> shift) & 0xff);
                // The fraction stays in `acc` and only the stored byte is cut. With weight 6, 100
                // followed by 200 gives 1600 + 1600 * 6 / 16 = 2200, stored as 137. The division
                // truncates toward zero, so falling values round differently from a shift.
                acc = acc + (16 * value - acc) * a / 16;
                *pixel = (*pixel & ~(0xffu << shift)) | (quint32(acc / 16) << shift);
            }
        }
    }
    return image;
}

// Size and format are compared first, as `raw()` would otherwise read past the smaller picture or
// compare words of different meaning.
bool sameRaw(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (raw(a, x, y) != raw(b, x, y))
                return false;
    return true;
}

} // namespace

TEST(ImageBlur, FollowsTheFourPassRecurrence)
{
    struct Case {
        QRect rect;
        int radius;
        bool alphaOnly;
    };
    // Includes a radius past the weight table, a rectangle larger than the picture and one a
    // single column wide, where the sideways passes have nothing to do.
    const Case cases[] = {
        {QRect(0, 0, 31, 17), 1, false},  {QRect(0, 0, 31, 17), 4, false},  {QRect(0, 0, 31, 17), 17, false},
        {QRect(0, 0, 31, 17), 40, false}, {QRect(3, 2, 20, 9), 6, false},   {QRect(-5, -5, 100, 100), 2, true},
        {QRect(10, 4, 1, 8), 3, false},   {QRect(0, 0, 31, 17), 9, true},
    };
    const QImage source = randomImage(31, 17, 5);
    for (const Case& c : cases) {
        const QImage got = blurred(source, c.rect, c.radius, c.alphaOnly);
        EXPECT_EQ(got.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(sameRaw(got, referenceBlur(source, c.rect, c.radius, c.alphaOnly)))
            << c.radius << " alpha only " << c.alphaOnly;
    }
}

// Pictures wider and taller than the blocks the filter works in, with
// rectangles that cut blocks at odd places or reach past the picture.
TEST(ImageBlur, MatchesTheRecurrenceOverSizesAndRectangles)
{
    struct Setting {
        int radius;
        bool alphaOnly;
    };
    const Setting settings[] = {{1, false}, {4, false}, {17, false}, {40, false}, {4, true}, {11, true}};
    const QSize sizes[] = {{1, 1}, {1, 23}, {29, 1}, {300, 37}, {67, 90}, {1100, 5}};
    for (const QSize& size : sizes) {
        const QImage source = randomImage(size.width(), size.height(), quint32(size.width() * 131 + size.height()));
        const int w = size.width();
        const int h = size.height();
        // Each rectangle still meets the picture at every size: for 1 x 1 the third spans -7 to 0
        // across and -3 to 0 down, which leaves the one pixel.
        const QRect rects[] = {
            QRect(0, 0, w, h),
            QRect(w / 3, h / 4, std::max(1, w / 2), std::max(1, h / 2)),
            QRect(-7, -3, w / 2 + 8, h / 2 + 4),
            QRect(w / 5, h / 6, w + 40, h + 40),
            QRect(0, h / 2, w, 1),
            QRect(w / 2, 0, 1, h),
        };
        for (const QRect& rect : rects)
            for (const Setting& s : settings)
                ASSERT_TRUE(sameRaw(blurred(source, rect, s.radius, s.alphaOnly),
                                    referenceBlur(source, rect, s.radius, s.alphaOnly)))
                    << w << "x" << h << " rect " << rect.x() << "," << rect.y() << " " << rect.width() << "x"
                    << rect.height() << " radius " << s.radius << " alpha only " << s.alphaOnly;
    }
}

// Lines padded past their pixels: only the pixels are read and filtered.
TEST(ImageBlur, PaddedLinesAreFilteredLikePackedOnes)
{
    const int width = 70;
    const int height = 21;
    const int wordsPerLine = 77;
    QVector<quint32> buffer(wordsPerLine * height);
    QRandomGenerator rng(23);
    // The 7 spare words of each line are random too, so a filter that took them for pixels would
    // give a different result.
    for (quint32& word : buffer)
        word = rng.generate();
    // The image only borrows `buffer`, which must outlive it and keep its size.
    const QImage padded(reinterpret_cast<const uchar*>(buffer.constData()), width, height, wordsPerLine * 4,
                        QImage::Format_ARGB32_Premultiplied);
    const QImage packed = padded.copy();
    // Makes sure the reference works on lines of 280 bytes, not on the padded 308.
    ASSERT_EQ(packed.bytesPerLine(), width * 4);
    for (bool alphaOnly : {false, true}) {
        const QRect rect(3, 2, 60, 18);
        const QImage got = blurred(padded, rect, 3, alphaOnly);
        EXPECT_TRUE(sameRaw(got, referenceBlur(packed, rect, 3, alphaOnly))) << alphaOnly;
    }
}

TEST(ImageBlur, EdgeCasesLeaveWhatTheyShould)
{
    const QImage source = randomImage(20, 12, 8);
    const QImage premultiplied = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // No radius, no rectangle: only the format changes.
    for (int radius : {0, -3})
        EXPECT_TRUE(sameRaw(blurred(source, source.rect(), radius, false), premultiplied));
    EXPECT_TRUE(sameRaw(blurred(source, QRect(50, 50, 4, 4), 5, false), premultiplied));
    EXPECT_TRUE(blurred(QImage(), QRect(0, 0, 4, 4), 5, false).isNull());

    // Alpha only: the colour bytes are untouched; outside the rectangle nothing is.
    const QRect inside(4, 3, 10, 6);
    // Alpha is smoothed without rescaling the colours, so inside the rectangle a colour byte may
    // end up above its alpha.
    const QImage alphaOnly = blurred(source, inside, 5, true);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(raw(alphaOnly, x, y) & 0xffffffu, raw(premultiplied, x, y) & 0xffffffu);
            if (!inside.contains(x, y)) {
                ASSERT_EQ(raw(alphaOnly, x, y), raw(premultiplied, x, y));
            }
        }

    // A uniform picture stays uniform.
    QImage flat(15, 15, QImage::Format_ARGB32);
    // Equal neighbours make the difference in the recurrence zero, so the result must match
    // exactly, without rounding drift.
    flat.fill(qRgba(30, 60, 90, 200));
    const QImage flatBlurred = blurred(flat, flat.rect(), 7, false);
    EXPECT_TRUE(sameRaw(flatBlurred, flat.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
}
