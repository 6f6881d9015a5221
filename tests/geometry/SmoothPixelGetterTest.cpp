/*
 * Checks the picture sampler against a slow bilinear reference and its tone corrections against
 * formulas written out again here. Random pictures in several formats go through both samplers at
 * positions inside and outside the picture, so clamping, channel order, grey weights and inversion
 * are all compared. Levels and contrast are then tried alone and combined, with settings that
 * would otherwise divide by zero or give infinity. A missing or empty picture must still yield the
 * outside colour.
 */
#include "geometry/SmoothPixelGetter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Pixels are set in ARGB32 and converted afterwards, so the formats differ only in how they store
// such data.
QImage randomImage(int w, int h, QImage::Format format, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(byte(rng), byte(rng), byte(rng), byte(rng)));
    return img.convertToFormat(format);
}

// Bilinear interpolation between pixel centres, positions clamped to the
// picture first: an independent statement of the sampler's rule.
struct Bilinear {
    // Only a reference is held, so the picture has to outlive this object.
    const QImage& img;

    template <typename F>
    double at(double x, double y, F value) const
    {
        const int w = img.width(), h = img.height();
        // Pixel i has its centre at i + 0.5. With a width of 11, x = 14 is clamped to 10 and u
        // becomes 9.5, halfway between pixels 9 and 10.
        const double u = std::clamp(x, 0.0, double(w - 1)) - 0.5;
        const double v = std::clamp(y, 0.0, double(h - 1)) - 0.5;
        // floor is needed because u can be -0.5: a plain cast would give 0 and a negative weight.
        const int i0 = int(std::floor(u)), j0 = int(std::floor(v));
        const double fu = u - i0, fv = v - j0;
        // Neighbours past an edge repeat the edge pixel, and value picks the channel before the
        // mixing.
        auto px = [&](int i, int j) {
            return value(img.pixel(std::clamp(i, 0, w - 1), std::clamp(j, 0, h - 1)));
        };
        return (px(i0, j0) * (1 - fu) + px(i0 + 1, j0) * fu) * (1 - fv)
            + (px(i0, j0 + 1) * (1 - fu) + px(i0 + 1, j0 + 1) * fu) * fv;
    }
};

double greyOf(QRgb c)
{
    // The weights add up to 32, and the integer division drops the fraction for each pixel before
    // any mixing: pure red gives 2805 / 32 = 87.
    return double((11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32);
}

TEST(SmoothPixelGetter, MatchesBilinearReference)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-3.0, 14.0);
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGBA8888}) {
        QImage img = randomImage(11, 8, format, 3 + format);
        SmoothPixelGetter getter(&img, 0x12345678u);
        const Bilinear ref{img};
        for (int k = 0; k < 2000; ++k) {
            // Exact pixel centres and edges as well as random positions.
            const double x = k < 100 ? (k % 11) + 0.5 * (k % 3) : pos(rng);
            const double y = k < 100 ? (k % 8) + 0.5 * (k % 2) : pos(rng);
            const unsigned int c = getter.smoothClAt(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                const double expected = ref.at(x, y, [&](QRgb p) { return double((p >> shift) & 0xff); });
                // The sampler truncates. The small addition keeps a reference that lands just
                // under a whole number from losing one.
                ASSERT_EQ((c >> shift) & 0xff, unsigned(expected + 1e-9)) << x << "," << y << " shift " << shift;
            }
            const double grey = ref.at(x, y, greyOf);
            EXPECT_EQ(getter.smoothGsAt(x, y), unsigned(grey + 1e-9));
            // The floating-point results keep the fraction that the integer ones drop, hence the
            // tight tolerance.
            EXPECT_NEAR(getter.smoothFlAt(x, y), grey / 255.0, 1e-12);
            EXPECT_NEAR(getter.smoothAlfaFlAt(x, y), ref.at(x, y, [](QRgb p) { return double(qAlpha(p)); }) / 255.0,
                        1e-12);
        }
    }
}

// The alpha a mask is read by, from the 32-bit formats read straight from
// their rows and from the others, plain and inverted.
TEST(SmoothPixelGetter, AlphaMatchesBilinearReferenceInEveryFormatAndInverted)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> pos(-3.0, 14.0);
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                  QImage::Format_RGB32, QImage::Format_RGBA8888}) {
        QImage img = randomImage(11, 8, format, 5 + format);
        const Bilinear ref{img};
        for (bool invert : {false, true}) {
            SmoothPixelGetter getter(&img, 0x12345678u);
            getter.setInvert(invert);
            for (int k = 0; k < 1000; ++k) {
                const double x = k < 100 ? (k % 11) + 0.5 * (k % 3) : pos(rng);
                const double y = k < 100 ? (k % 8) + 0.5 * (k % 2) : pos(rng);
                const double alpha = ref.at(x, y, [](QRgb p) { return double(qAlpha(p)); });
                // Inversion turns alpha into 255 - alpha, so the opaque RGB32 pictures read as 0
                // throughout.
                ASSERT_NEAR(getter.smoothAlfaFlAt(x, y), (invert ? 255.0 - alpha : alpha) / 255.0, 1e-12)
                    << format << " " << x << "," << y;
            }
        }
    }
}

TEST(SmoothPixelGetter, EdgeCasesOfTheSampleRule)
{
    QImage img(2, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(0, 40, 80, 120));
    img.setPixel(1, 0, qRgba(100, 40, 0, 255));
    img.setPixel(0, 1, qRgba(200, 0, 80, 0));
    img.setPixel(1, 1, qRgba(100, 120, 0, 5));
    SmoothPixelGetter getter(&img, 0);
    // All four centres are equally far from (1, 1), so this is the plain mean: alpha is (120 + 255
    // + 0 + 5) / 4 = 95.
    EXPECT_EQ(getter.smoothClAt(1.0, 1.0), qRgba(100, 50, 40, 95));
    EXPECT_EQ(getter.smoothClAt(0.5, 0.5), img.pixel(0, 0));
    EXPECT_EQ(getter.smoothClAt(-4.0, -7.5), img.pixel(0, 0));
    // The last column and row mix half and half with the one before.
    EXPECT_EQ(getter.smoothClAt(1.0, 0.5), qRgba(50, 40, 40, 187));

    QImage colours(2, 1, QImage::Format_RGB32);
    colours.setPixel(0, 0, qRgb(255, 255, 255));
    colours.setPixel(1, 0, qRgb(255, 0, 0));
    SmoothPixelGetter c(&colours, 0);
    EXPECT_EQ(c.smoothGsAt(0.5, 0.5), 255u);
    QImage red(1, 1, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    // With one pixel each neighbour is that same pixel, so the position has no effect.
    EXPECT_EQ(SmoothPixelGetter(&red, 0).smoothGsAt(0.3, 0.8), 87u);
    c.setContrastCorrection(0);
    EXPECT_DOUBLE_EQ(c.smoothFlAt(0.5, 0.5), 1.0);

    EXPECT_EQ(c.pixelAt(1, 0, 7u), qRgb(255, 0, 0));
    // Outside the picture pixelAt gives back its own third argument, not the outside colour from
    // the constructor.
    EXPECT_EQ(c.pixelAt(2, 0, 7u), 7u);
    EXPECT_EQ(c.pixelAt(0, -1, 7u), 7u);
    c.setInvert(true);
    // Inverting flips all 32 bits, alpha included.
    EXPECT_EQ(c.pixelAt(1, 0, 7u), ~qRgb(255, 0, 0));
    EXPECT_EQ(c.smoothClAt(0.5, 0.5), ~qRgb(255, 255, 255));

    // Without a picture every sample is the outside colour.
    SmoothPixelGetter none(nullptr, qRgba(1, 2, 3, 4));
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.smoothClAt(0.5, 0.5), qRgba(1, 2, 3, 4));
    EXPECT_DOUBLE_EQ(none.smoothAlfaFlAt(3, 3), 4 / 255.0);
    QImage empty;
    SmoothPixelGetter blank(&empty, 0xff000000u);
    // With no pixels to reach, even a NaN position gives the grey of the outside colour, here
    // black.
    EXPECT_EQ(blank.smoothGsAt(std::nan(""), 1), 0u);
}

TEST(SmoothPixelGetter, NeverWritesOrDetachesThePicture)
{
    QImage img = randomImage(5, 5, QImage::Format_ARGB32, 11);
    const QImage shared = img;
    SmoothPixelGetter getter(&img, 0);
    getter.smoothClAt(2.2, 3.3);
    getter.smoothFlAt(1.2, 0.3);
    // The copy shares its pixels with img until one of them is written through. constBits does not
    // detach, so equal pointers mean that the sampler did not either.
    EXPECT_EQ(img.constBits(), shared.constBits());
}

// Levels: the value is placed in the black..white range, clipped, raised to
// the exponent of the midtone.
double referenceLevels(double v, int white, int black, int mid)
{
    const double t = std::clamp((v - black / 100.0) / (white / 100.0 - black / 100.0), 0.0, 1.0);
    const double g = (mid - black) / double(white - black);
    // The midtone's place in the range sets the exponent: for white 80, black 20 and mid 35 it is
    // 15 / 60 = 0.25, which gives 1 / (1 + 9 * 0.5) = 1 / 5.5. The middle gives 1.
    const double e = g < 0.5 ? 1 / (1 + 9 * (1 - 2 * g)) : (g > 0.5 ? 1 / (2 - 2 * g) : 1.0);
    return std::pow(t, e);
}

TEST(SmoothPixelGetter, LevelsAreClippedBeforeThePower)
{
    struct Case {
        int white, black, mid;
        // In the last case white lies below black, so the scale runs backwards and brighter input
        // gives darker output.
        double exponent;
    } cases[] = {{100, 0, 50, 1.0}, {100, 0, 0, 0.1}, {100, 0, 75, 2.0}, {80, 20, 35, 1 / 5.5},
                 {90, 10, 70, 2.0}, {30, 70, 50, 1.0}};
    QImage img(1, 1, QImage::Format_RGB32);
    for (const Case& c : cases) {
        SmoothPixelGetter getter(&img, 0);
        EXPECT_EQ(getter.gammaFl(0.3), 0.3); // off until set
        getter.setGammaCorrection(c.white, c.black, c.mid);
        EXPECT_NEAR(getter.gammaExponent(), c.exponent, 1e-12);
        for (int k = 0; k <= 100; ++k) {
            const double v = k / 100.0;
            const double got = getter.gammaFl(v);
            ASSERT_TRUE(std::isfinite(got)) << v;
            EXPECT_NEAR(got, referenceLevels(v, c.white, c.black, c.mid), 1e-12)
                << c.white << " " << c.black << " " << c.mid << " v=" << v;
        }
    }

    SmoothPixelGetter identity(&img, 0);
    identity.setGammaCorrection(100, 0, 50);
    for (double v : {0.0, 0.25, 0.5, 1.0})
        EXPECT_DOUBLE_EQ(identity.gammaFl(v), v);

    // Equal levels: a threshold at the black point, never a division by zero.
    SmoothPixelGetter step(&img, 0);
    // The threshold itself counts as white: 0.40 gives 1 and 0.39 gives 0.
    step.setGammaCorrection(40, 40, 40);
    EXPECT_EQ(step.gammaFl(0.39), 0.0);
    EXPECT_EQ(step.gammaFl(0.40), 1.0);
    EXPECT_EQ(step.gammaFl(0.9), 1.0);

    // A midtone past the white point saturates instead of blowing up black.
    SmoothPixelGetter past(&img, 0);
    // The midtone sits at 80 / 50 = 1.6 of the range, where the formula's exponent 1 / (2 - 3.2)
    // is negative and would send black to infinity.
    past.setGammaCorrection(50, 0, 80);
    EXPECT_EQ(past.gammaFl(0.0), 0.0);
    EXPECT_EQ(past.gammaFl(0.5), 1.0);
    EXPECT_TRUE(std::isfinite(past.gammaFl(0.2)));

    // A midtone below the black point leaves the correction off.
    SmoothPixelGetter off(&img, 0);
    off.setGammaCorrection(100, 50, 20);
    EXPECT_EQ(off.gammaFl(0.3), 0.3);
}

TEST(SmoothPixelGetter, ContrastOffUntilSetAndClamped)
{
    QImage img(1, 1, QImage::Format_RGB32);
    SmoothPixelGetter getter(&img, 0);
    for (double v : {0.0, 0.2, 0.5, 0.93, 1.0})
        EXPECT_EQ(getter.contrastFl(v), v);
    // -1 stands for off and not for a slight reduction; the formula would turn 0.2 into about
    // 0.2023. Other negative values, such as -50 below, do take effect.
    getter.setContrastCorrection(-1);
    EXPECT_EQ(getter.contrastFl(0.2), 0.2);
    getter.setContrastCorrection(0);
    EXPECT_DOUBLE_EQ(getter.contrastFactor(), 1.0);
    EXPECT_EQ(getter.contrastFl(0.2), 0.2);
    getter.setContrastCorrection(255);
    // At 255 the factor is 129.5, so 0.4 and 0.6 land far outside 0..1 and are clamped.
    EXPECT_EQ(getter.contrastFl(0.4), 0.0);
    EXPECT_EQ(getter.contrastFl(0.6), 1.0);
    for (int c : {-200, -50, 30, 128}) {
        getter.setContrastCorrection(c);
        // The factor is 1 at c = 0 and about 2.97 at c = 128; it stretches the distance from 0.5.
        const double f = (c + 255.0) * 259.0 / ((259.0 - c) * 255.0);
        for (double v : {0.0, 0.1, 0.45, 0.8, 1.0})
            EXPECT_NEAR(getter.contrastFl(v), std::clamp(0.5 + f * (v - 0.5), 0.0, 1.0), 1e-12);
    }

    // Levels and contrast together on a sample.
    QImage grey(1, 1, QImage::Format_RGB32);
    grey.setPixel(0, 0, qRgb(60, 60, 60));
    SmoothPixelGetter both(&grey, 0);
    both.setGammaCorrection(90, 10, 60);
    both.setContrastCorrection(40);
    const double f = (40 + 255.0) * 259.0 / ((259.0 - 40) * 255.0);
    // Levels come first and contrast works on their result; the other order would give another
    // value. Equal channels of 60 keep a grey of exactly 60.
    const double expected = std::clamp(0.5 + f * (referenceLevels(60 / 255.0, 90, 10, 60) - 0.5), 0.0, 1.0);
    EXPECT_NEAR(both.smoothFlAt(0.5, 0.5), expected, 1e-12);
}

} // namespace
