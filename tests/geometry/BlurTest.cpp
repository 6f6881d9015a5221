#include "geometry/Blur.h"
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

// Straight RGBA of one pixel, channels 0..3 = r, g, b, a.
struct Rgba {
    double c[4];
};

Rgba rgbaAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return {{double(qRed(p)), double(qGreen(p)), double(qBlue(p)), double(qAlpha(p))}};
}

int wrapIndex(int i, int n)
{
    return ((i % n) + n) % n;
}

// The filters written straight from their definition: every offset of the
// square, neighbours read around the borders.
Rgba referenceBlur(const QImage& img, int x, int y, int r)
{
    Rgba sum{{0, 0, 0, 0}};
    double divisor = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const double w = std::sqrt(double(dx * dx + dy * dy)) / r;
            if (w > 1)
                continue;
            const Rgba n = rgbaAt(img, wrapIndex(x + dx, img.width()), wrapIndex(y + dy, img.height()));
            for (int c = 0; c < 4; ++c)
                sum.c[c] += n.c[c] * w;
            divisor += w;
        }
    for (double& v : sum.c)
        v /= divisor;
    return sum;
}

Rgba referenceFeather(const QImage& img, int x, int y, int r)
{
    Rgba s = rgbaAt(img, x, y);
    if (s.c[3] == 255)
        return s;
    double minD = 1;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (qAlpha(img.pixel(wrapIndex(x + dx, img.width()), wrapIndex(y + dy, img.height()))) == 255)
                minD = std::min(minD, std::sqrt(double(dx * dx + dy * dy)) / (r + 1));
    s.c[3] = 255 * (1 - minD * minD);
    return s;
}

// Channels whose bit (1 red, 2 green, 4 blue, 8 alpha) is not in `varying`
// hold one value everywhere, as in painted masks. With Grey, green and blue
// repeat red (a grey picture); with NearlyGrey one pixel's green is off by one.
const int Grey = 0x10;
const int NearlyGrey = 0x20;

QImage randomImage(int w, int h, unsigned seed, double opaqueShare, int varying = 0xf)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::bernoulli_distribution opaque(opaqueShare);
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int r = byte(rng), g = byte(rng), b = byte(rng);
            const int a = opaque(rng) ? 255 : byte(rng) / 2;
            const int red = varying & 1 ? r : 10;
            const bool grey = varying & (Grey | NearlyGrey);
            img.setPixel(x, y, qRgba(red, grey ? red : varying & 2 ? g : 20, grey ? red : varying & 4 ? b : 30,
                                     varying & 8 ? a : 200));
        }
    if (varying & NearlyGrey) {
        const QRgb p = img.pixel(w / 2, h / 2);
        img.setPixel(w / 2, h / 2, qRgba(qRed(p), qGreen(p) ^ 1, qBlue(p), qAlpha(p)));
    }
    return img;
}

// Largest difference of any channel between two pictures of one size.
int maxChannelDiff(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

struct FilterCase {
    int w, h;
    float radius;
    bool feather;
    int varying;
};

// Small pictures, radii that fit and radii that wrap the picture several
// times; tall pictures with one or three varying channels are cut into bands
// of rows by the CPU path; grey pictures (filtered as one colour channel)
// and one that is grey but for one pixel.
const FilterCase kCases[] = {
    {13, 11, 1.0f, false, 0xf}, {13, 11, 2.0f, false, 0xf}, {16, 9, 3.5f, false, 0xf},
    {31, 17, 6.0f, false, 0xf}, {7, 5, 9.0f, false, 0xf},   {13, 4, 5.0f, false, 0xf},
    {1, 6, 2.0f, false, 0xf},   {20, 150, 3.0f, false, 0x8}, {21, 150, 3.0f, false, 0x7},
    {23, 19, 3.0f, false, Grey | 0x9}, {40, 150, 4.0f, false, Grey | 0x1}, {17, 13, 2.0f, false, NearlyGrey | 0x9},
    {13, 11, 1.0f, true, 0xf},  {16, 9, 3.0f, true, 0xf},    {31, 17, 6.0f, true, 0xf},
    {7, 5, 9.0f, true, 0xf},    {13, 4, 5.0f, true, 0xf},    {20, 150, 4.0f, true, 0xf},
    {19, 15, 3.0f, true, Grey | 0x9},
};

TEST(BlurCpu, MatchesTheDefinitionPixelForPixel)
{
    unsigned seed = 1;
    for (const FilterCase& c : kCases) {
        const QImage img = randomImage(c.w, c.h, seed++, c.feather ? 0.15 : 0.5, c.varying);
        Blur blur(c.radius, c.feather);
        ASSERT_TRUE(blur.processCpu(img));
        const QImage& out = blur.result();
        ASSERT_EQ(out.size(), img.size());
        EXPECT_EQ(out.format(), QImage::Format_ARGB32);
        const int r = int(c.radius);
        double worst = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const Rgba ref = c.feather ? referenceFeather(img, x, y, r) : referenceBlur(img, x, y, r);
                const Rgba got = rgbaAt(out, x, y);
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::abs(got.c[k] - ref.c[k]));
            }
        // Correct rounding of the exact value, ties aside.
        EXPECT_LE(worst, 0.5 + 1e-6) << c.w << "x" << c.h << " r=" << c.radius << " feather=" << c.feather;
    }
}

TEST(BlurCpu, EdgeCases)
{
    const QImage img = randomImage(12, 10, 99, 0.3);
    for (bool feather : {false, true}) {
        // Below 1 nothing is filtered.
        Blur small(0.9f, feather);
        ASSERT_TRUE(small.processCpu(img));
        EXPECT_EQ(maxChannelDiff(small.result(), img), 0);
        // Only the integer part counts.
        Blur a(2.7f, feather), b(2.0f, feather);
        ASSERT_TRUE(a.processCpu(img));
        ASSERT_TRUE(b.processCpu(img));
        EXPECT_EQ(a.result(), b.result());
    }

    QImage opaque = randomImage(9, 9, 5, 1.0);
    Blur feather(4.0f, true);
    ASSERT_TRUE(feather.processCpu(opaque));
    EXPECT_EQ(maxChannelDiff(feather.result(), opaque), 0);

    QImage clear(9, 9, QImage::Format_ARGB32);
    clear.fill(qRgba(10, 20, 30, 0));
    ASSERT_TRUE(feather.processCpu(clear));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(feather.result().pixel(x, y), qRgba(10, 20, 30, 0));

    // A line on the left border reaches the right border through the wrap.
    QImage line(20, 8, QImage::Format_ARGB32);
    line.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 8; ++y)
        line.setPixel(0, y, qRgba(255, 255, 255, 255));
    Blur blur(3.0f, false);
    ASSERT_TRUE(blur.processCpu(line));
    EXPECT_GT(qAlpha(blur.result().pixel(19, 4)), 0);
    EXPECT_GT(qAlpha(blur.result().pixel(17, 4)), 0);
    EXPECT_EQ(qAlpha(blur.result().pixel(10, 4)), 0);
}

TEST(BlurCpu, RadiusAndInputLimits)
{
    EXPECT_EQ(Blur(0.99f, false).effectiveRadius(), 0);
    EXPECT_EQ(Blur(-3.0f, false).effectiveRadius(), 0);
    EXPECT_EQ(Blur(std::nanf(""), false).effectiveRadius(), 0);
    EXPECT_EQ(Blur(20.9f, true).effectiveRadius(), 20);
    EXPECT_EQ(Blur(1e30f, false).effectiveRadius(), Blur::maxRadius);

    Blur blur(3.0f, false);
    ASSERT_TRUE(blur.processCpu(randomImage(5, 5, 3, 0.5)));
    const QImage before = blur.result();
    EXPECT_FALSE(blur.process(QImage()));
    EXPECT_FALSE(blur.processCpu(QImage()));
    EXPECT_EQ(blur.result(), before);
}

// Straight alpha: a half-transparent uniform colour comes back as it went in,
// and converting the result does not change it.
void expectStraightUniform(const QImage& result, QRgb colour)
{
    ASSERT_EQ(result.format(), QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            ASSERT_EQ(result.pixel(x, y), colour) << x << "," << y;
    const QImage back = result.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .convertToFormat(QImage::Format_ARGB32);
    EXPECT_LE(maxChannelDiff(back, result), 2);
}

TEST(BlurCpu, ResultHoldsStraightAlpha)
{
    const QRgb colour = qRgba(200, 100, 50, 128);
    QImage img(10, 7, QImage::Format_ARGB32);
    img.fill(colour);
    Blur blur(2.0f, false);
    ASSERT_TRUE(blur.processCpu(img));
    expectStraightUniform(blur.result(), colour);
}

bool gpuWorks()
{
    QImage probe(4, 4, QImage::Format_ARGB32);
    probe.fill(Qt::white);
    return Blur(1.0f, false).processGpu(probe);
}

TEST(BlurGpu, MatchesTheCpuPathWithinOneLevel)
{
    QUILLION_REQUIRE(gpuWorks(), "An OpenGL context for the blur shader");
    unsigned seed = 40;
    for (const FilterCase& c : kCases) {
        const QImage img = randomImage(c.w, c.h, seed++, c.feather ? 0.15 : 0.5, c.varying);
        Blur gpu(c.radius, c.feather), cpu(c.radius, c.feather);
        ASSERT_TRUE(gpu.processGpu(img));
        ASSERT_TRUE(cpu.processCpu(img));
        ASSERT_EQ(gpu.result().size(), img.size());
        EXPECT_EQ(gpu.result().format(), QImage::Format_ARGB32);
        EXPECT_LE(maxChannelDiff(gpu.result(), cpu.result()), 1)
            << c.w << "x" << c.h << " r=" << c.radius << " feather=" << c.feather;
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

TEST(BlurGpu, ResultHoldsStraightAlpha)
{
    QUILLION_REQUIRE(gpuWorks(), "An OpenGL context for the blur shader");
    const QRgb colour = qRgba(200, 100, 50, 128);
    QImage img(10, 7, QImage::Format_ARGB32);
    img.fill(colour);
    Blur blur(2.0f, false);
    ASSERT_TRUE(blur.processGpu(img));
    expectStraightUniform(blur.result(), colour);
}

// A caller drawing with its own context gets it back current.
TEST(BlurGpu, GivesTheCallersContextBack)
{
    QUILLION_REQUIRE(gpuWorks(), "An OpenGL context for the blur shader");
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext mine;
    ASSERT_TRUE(mine.create());
    ASSERT_TRUE(mine.makeCurrent(&surface));
    Blur blur(2.0f, true);
    EXPECT_TRUE(blur.processGpu(randomImage(8, 8, 4, 0.3)));
    EXPECT_EQ(QOpenGLContext::currentContext(), &mine);
    EXPECT_EQ(mine.surface(), &surface);
    mine.doneCurrent();
}

// Off the GUI thread no context is made; the mask still comes back filtered.
TEST(BlurGpu, WithoutAContextTheCpuPathFilters)
{
    const QImage img = randomImage(24, 16, 77, 0.4);
    for (bool feather : {false, true}) {
        Blur reference(4.0f, feather);
        ASSERT_TRUE(reference.processCpu(img));

        Blur worker(4.0f, feather);
        bool gpu = true, any = false;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            gpu = worker.processGpu(img);
            any = worker.process(img);
        }));
        thread->start();
        ASSERT_TRUE(thread->wait(60000));
        EXPECT_FALSE(gpu);
        ASSERT_TRUE(any);
        EXPECT_EQ(worker.result(), reference.result());

        // On the GUI thread, whichever path runs, the result is there.
        Blur main(4.0f, feather);
        ASSERT_TRUE(main.process(img));
        EXPECT_LE(maxChannelDiff(main.result(), reference.result()), 1);
    }
}

} // namespace
