#include "geometry/AlphaTiles.h"
#include "geometry/SmoothPixelGetter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <random>

namespace {

const int S = AlphaTiles::Size;

// A picture of 5 x 4 squares and a ragged edge: an opaque block, a
// transparent block, a block of random alpha, and lone pixels of another
// alpha just outside a square (in the ring its reads reach) and just inside.
QImage patchwork(QImage::Format format)
{
    const int w = 5 * S - 3;
    const int h = 4 * S - 5;
    QImage image(w, h, QImage::Format_ARGB32);
    std::mt19937 rng(73);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int alpha;
            if (x < 2 * S)
                alpha = y < 2 * S ? 255 : 0;
            else if (x < 3 * S)
                alpha = byte(rng);
            else
                alpha = y < 2 * S ? 0 : 255;
            image.setPixel(x, y, qRgba(alpha, alpha, alpha, alpha));
        }
    }
    // Beside square (0, 0) in the ring of square (1, 0) and inside neither:
    // square (1, 0) turns mixed through its ring, square (0, 0) stays opaque.
    image.setPixel(2 * S, 5, qRgba(0, 0, 0, 0));
    // Below square (0, 1) on the first row of square (0, 2): both mixed.
    image.setPixel(3, 2 * S, qRgba(9, 9, 9, 9));
    // Alpha 254 inside square (3, 2): not opaque.
    image.setPixel(3 * S + 7, 2 * S + 7, qRgba(254, 254, 254, 254));
    return image.convertToFormat(format);
}

// The state of a square read pixel by pixel from its grown rectangle.
AlphaTiles::State expectedState(const QImage& image, int column, int row)
{
    const QRect grown = QRect(column * S - 1, row * S - 1, S + 2, S + 2).intersected(image.rect());
    bool opaque = true;
    bool transparent = true;
    for (int y = grown.top(); y <= grown.bottom(); ++y) {
        for (int x = grown.left(); x <= grown.right(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            opaque = opaque && a == 255;
            transparent = transparent && a == 0;
        }
    }
    return opaque ? AlphaTiles::Opaque : (transparent ? AlphaTiles::Transparent : AlphaTiles::Mixed);
}

TEST(AlphaTiles, StatesAreThoseOfTheGrownSquares)
{
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        const QImage image = patchwork(format);
        const AlphaTiles tiles(image);
        ASSERT_EQ(tiles.columns(), 5);
        ASSERT_EQ(tiles.rows(), 4);
        int counts[3] = {0, 0, 0};
        for (int row = 0; row < tiles.rows(); ++row) {
            for (int column = 0; column < tiles.columns(); ++column) {
                const AlphaTiles::State expected = expectedState(image, column, row);
                ++counts[expected];
                for (int y = row * S; y < std::min(image.height(), row * S + S); y += 5)
                    for (int x = column * S; x < std::min(image.width(), column * S + S); x += 5)
                        ASSERT_EQ(tiles.at(x, y), expected) << column << "," << row;
            }
        }
        // The picture holds squares of all three kinds, so the reads below
        // go through every path.
        EXPECT_GE(counts[AlphaTiles::Opaque], 2);
        EXPECT_GE(counts[AlphaTiles::Transparent], 2);
        EXPECT_GE(counts[AlphaTiles::Mixed], 4);
        EXPECT_EQ(tiles.at(0, 0), AlphaTiles::Opaque);
        EXPECT_EQ(tiles.at(S, 0), AlphaTiles::Mixed);
        EXPECT_EQ(tiles.at(0, S), AlphaTiles::Mixed);
        EXPECT_EQ(tiles.at(0, 2 * S), AlphaTiles::Mixed);
    }
}

TEST(AlphaTiles, OtherFormatsAndNullPicturesAreAllMixed)
{
    const QImage opaque = patchwork(QImage::Format_RGB32);
    const AlphaTiles tiles(opaque);
    for (int row = 0; row < tiles.rows(); ++row)
        for (int column = 0; column < tiles.columns(); ++column)
            EXPECT_EQ(tiles.at(column * S, row * S), AlphaTiles::Mixed);
    const AlphaTiles none{QImage()};
    EXPECT_EQ(none.columns(), 0);
    EXPECT_EQ(none.over(QRect(0, 0, 10, 10)), AlphaTiles::Mixed);
}

TEST(AlphaTiles, OverRectanglesAgreesWithTheSquaresTheyMeet)
{
    const QImage image = patchwork(QImage::Format_ARGB32_Premultiplied);
    const AlphaTiles tiles(image);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coordinate(-20, 5 * S + 20);
    std::uniform_int_distribution<int> extent(1, 2 * S);
    for (int k = 0; k < 3000; ++k) {
        const QRect r(coordinate(rng), coordinate(rng), extent(rng), extent(rng));
        const QRect held = r.intersected(image.rect());
        AlphaTiles::State expected = AlphaTiles::Mixed;
        if (!held.isEmpty()) {
            // Every square the held pixels reach, state by state.
            bool first = true;
            bool same = true;
            AlphaTiles::State shared = AlphaTiles::Mixed;
            for (int y = held.top(); y <= held.bottom(); ++y) {
                for (int x = held.left(); x <= held.right(); ++x) {
                    const AlphaTiles::State s = expectedState(image, x / S, y / S);
                    if (first)
                        shared = s;
                    same = same && s == shared;
                    first = false;
                }
            }
            expected = same ? shared : AlphaTiles::Mixed;
        }
        ASSERT_EQ(tiles.over(r), expected) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
    EXPECT_EQ(tiles.over(QRect(2, 2, S - 4, S - 4)), AlphaTiles::Opaque);
    EXPECT_EQ(tiles.over(QRect(-30, -30, 10, 10)), AlphaTiles::Mixed);
}

// Reads through the summary give the very numbers the plain reads of the
// rows give, at random places, pixel centres and edges, and beyond the
// picture, plain and inverted.
TEST(AlphaTiles, SummarisedReadsEqualPlainReads)
{
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage image = patchwork(format);
        const AlphaTiles tiles(image);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> px(-3.0, image.width() + 3.0);
        std::uniform_real_distribution<double> py(-3.0, image.height() + 3.0);
        for (bool invert : {false, true}) {
            SmoothPixelGetter plain(&image, 0);
            SmoothPixelGetter summarised(&image, 0);
            plain.setInvert(invert);
            summarised.setInvert(invert);
            summarised.setAlphaTiles(&tiles);
            int uniformReads = 0;
            for (int k = 0; k < 40000; ++k) {
                double x, y;
                if (k < 10000) {
                    x = (k % image.width()) + 0.5 * ((k / 7) % 3);
                    y = ((k / image.width()) * 3 % image.height()) + 0.5 * ((k / 11) % 3);
                } else {
                    x = px(rng);
                    y = py(rng);
                }
                const int cx = std::clamp(int(x), 0, image.width() - 1);
                const int cy = std::clamp(int(y), 0, image.height() - 1);
                if (expectedState(image, cx / S, cy / S) != AlphaTiles::Mixed)
                    ++uniformReads;
                const double a = plain.smoothAlfaFlAt(x, y);
                const double b = summarised.smoothAlfaFlAt(x, y);
                // Bit for bit, not nearly.
                ASSERT_EQ(a, b) << x << "," << y << " invert " << invert;
            }
            EXPECT_GT(uniformReads, 4000);
        }
    }
}

TEST(AlphaTiles, SummaryOfAnotherSizeIsNotUsed)
{
    QImage image = patchwork(QImage::Format_ARGB32_Premultiplied);
    QImage blank(S, S, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    const AlphaTiles empty(blank);
    SmoothPixelGetter getter(&image, 0);
    getter.setAlphaTiles(&empty);
    // The picture is opaque there; the summary of the blank one would say 0.
    EXPECT_EQ(getter.smoothAlfaFlAt(5.5, 5.5), 1.0);
}

TEST(AlphaTiles, KeptSummaryFollowsChangesToThePicture)
{
    QImage image = patchwork(QImage::Format_ARGB32_Premultiplied);
    const QSharedPointer<const AlphaTiles> first = AlphaTiles::of(image);
    EXPECT_EQ(AlphaTiles::of(image), first);
    const QImage copy = image;
    EXPECT_EQ(AlphaTiles::of(copy), first);
    EXPECT_EQ(first->at(0, 0), AlphaTiles::Opaque);
    image.setPixel(3, 3, qRgba(0, 0, 0, 0));
    const QSharedPointer<const AlphaTiles> second = AlphaTiles::of(image);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->at(0, 0), AlphaTiles::Mixed);
    // The untouched copy keeps its own summary.
    EXPECT_EQ(AlphaTiles::of(copy)->at(0, 0), AlphaTiles::Opaque);
}

} // namespace
