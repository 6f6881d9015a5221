/*
 * Checks the Gabor filter on its CPU path and its shader path. The kernel is compared with its
 * formula, the CPU response with directResponse(), which sums the taps without any of the filter's
 * code, and the GPU response with the CPU one, so a wrong CPU result should show in the CPU tests
 * first. Pictures are noise from fixed seeds. Other tests cover process(), which must still give a
 * response when processGpu() refuses, and the state of the caller's OpenGL context afterwards.
 */
#include "templates/advanced/Gabor.h"

#include "support/RequiredTool.h"
#include "templates/advanced/GaborTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <cmath>
#include <limits>
#include <memory>

using namespace gabortest;

namespace {

TEST(GaborKernel, SizesAndTapsFollowTheDefinition)
{
    // A wavelength gives a radius of about 1.83 times itself, rounded up and then up again to an
    // even number: 6 gives 10.98, then 11, then 12, so a side of 2 * 12 + 1 = 25 taps.
    struct Case {
        float wavelength;
        int size;
    };
    for (const Case& c : {Case{3, 13}, Case{4, 17}, Case{5, 21}, Case{6, 25}, Case{11, 45}}) {
        EXPECT_EQ(2 * Gabor::kernelRadius(c.wavelength) + 1, c.size) << c.wavelength;
        for (float angle : {0.0f, 0.3f, 1.2f, 2.9f}) {
            const QVector<float> k = Gabor::kernel(c.wavelength, angle);
            ASSERT_EQ(k.size(), c.size * c.size);
            const int e = c.size / 2;
            EXPECT_FLOAT_EQ(k[e * c.size + e], 1.0f);
            const double sigma = c.wavelength / M_PI * std::sqrt(std::log(2.0) / 2.0) * 3.0;
            for (int i = 0; i < c.size; ++i)
                for (int j = 0; j < c.size; ++j) {
                    // Rows run along u and columns along v, both counted from the middle tap. The
                    // angle is in radians here, whereas the Gabor constructor takes degrees.
                    const double u = i - e, v = j - e;
                    const double expected = std::exp(-(u * u + v * v) / (2 * sigma * sigma))
                                            * std::cos(2 * M_PI * (u * std::cos(angle) + v * std::sin(angle))
                                                       / c.wavelength);
                    ASSERT_NEAR(k[i * c.size + j], expected, 2e-5) << c.wavelength << " " << i << "," << j;
                }
        }
    }
}

TEST(GaborKernel, WavelengthsNoFilterCanHaveAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const QImage picture = noisePicture(16, 12, 1, 0.5);
    // The factor 1.01 puts one value just past the upper limit. A refused wavelength has radius -1
    // and an empty kernel, and a filter built with it must fail on both paths and leave a null
    // response.
    for (float wavelength : {0.0f, -3.0f, nan, inf, Gabor::maxWavelength * 1.01f, 1e9f}) {
        EXPECT_EQ(Gabor::kernelRadius(wavelength), -1) << wavelength;
        EXPECT_TRUE(Gabor::kernel(wavelength, 0.5f).isEmpty());
        Gabor filter(30, wavelength, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
        EXPECT_FALSE(filter.isValid());
        EXPECT_FALSE(filter.process(picture));
        EXPECT_FALSE(filter.processCpu(picture));
        EXPECT_TRUE(filter.response().isNull());
    }
    for (float angle : {nan, inf}) {
        Gabor filter(angle, 6, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
        EXPECT_FALSE(filter.process(picture));
    }
    Gabor factor(30, 6, nan, Gabor::ParityDark, Gabor::TraceNormal);
    EXPECT_FALSE(factor.process(picture));
    Gabor good(30, 6, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
    EXPECT_FALSE(good.process(QImage()));
    EXPECT_TRUE(good.response().isNull());
}

// One filter run: picture size, wavelength in pixels, angle in degrees and the noise contrast. The
// samplingFactor scales the tap offsets, so with 1.5 the tap at v = 3 reads 4.5 pixels away,
// between two pixels.
struct FilterCase {
    int w, h;
    float wavelength;
    float angle;
    float samplingFactor;
    Gabor::ParityMode parity;
    double contrast;
};

// Both sampling factors in use (whole and half-pixel offsets), both parities,
// low contrast (responses in mid range) and full contrast (clamped), a kernel
// wider than the picture (folded by the wrap) and factors of quarter pixels
// (fractions a card's interpolation holds exactly).
const FilterCase kCases[] = {
    {40, 32, 6, 0, 1.0f, Gabor::ParityDark, 0.15},    {40, 32, 6, 15, 1.5f, Gabor::ParityDark, 0.15},
    {37, 29, 6, 75, 1.0f, Gabor::ParityLight, 0.2},   {33, 35, 4, 120, 1.5f, Gabor::ParityLight, 0.15},
    {30, 26, 3, 165, 1.0f, Gabor::ParityDark, 1.0},   {31, 23, 5, 45, 1.5f, Gabor::ParityDark, 0.3},
    {20, 14, 11, 30, 1.0f, Gabor::ParityDark, 0.12},  {26, 22, 5, 90, 1.25f, Gabor::ParityLight, 0.2},
    {24, 20, 4.5f, 200, 0.75f, Gabor::ParityDark, 0.2},
};

TEST(GaborCpu, MatchesADirectConvolution)
{
    unsigned seed = 3;
    std::vector<FilterCase> cases(std::begin(kCases), std::end(kCases));
    // Offsets of every fraction: a row pass for each.
    cases.push_back({25, 21, 4, 100, 0.7f, Gabor::ParityLight, 0.2});
    cases.push_back({22, 19, 3, 10, -1.3f, Gabor::ParityDark, 0.25});
    for (const FilterCase& c : cases) {
        const QImage picture = noisePicture(c.w, c.h, seed++, c.contrast);
        Gabor filter(c.angle, c.wavelength, c.samplingFactor, c.parity, Gabor::TraceNormal);
        ASSERT_TRUE(filter.processCpu(picture));
        const QImage& response = filter.response();
        ASSERT_EQ(response.size(), picture.size());
        // directResponse() does not draw the black frame, so the comparison starts 6 pixels in. A
        // picture must be larger than 12 pixels each way for anything to be compared; the 20x14
        // case leaves 8x2.
        const QImage direct = directResponse(picture, c.wavelength, c.angle, c.samplingFactor,
                                             c.parity == Gabor::ParityDark);
        // Inside the frame: correct rounding of the exact sum, ties aside.
        EXPECT_LE(maxGreyDiff(response, direct, 6), 1) << c.w << "x" << c.h << " l=" << c.wavelength
                                                       << " a=" << c.angle << " s=" << c.samplingFactor;
        // Guards against a filter that answers black everywhere, which could pass the difference
        // check where the expected response is faint.
        int responding = 0;
        for (int y = 6; y < c.h - 6; ++y)
            for (int x = 6; x < c.w - 6; ++x) {
                const QRgb p = response.pixel(x, y);
                // maxGreyDiff() reads the blue channel alone, so the other channels are tied to it
                // here.
                EXPECT_TRUE(qRed(p) == qBlue(p) && qGreen(p) == qBlue(p) && qAlpha(p) == 255);
                responding += qBlue(p) > 0 ? 1 : 0;
            }
        EXPECT_GT(responding, 0);
        // The frame: black for about five pixels along every edge.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (std::min({x, y, c.w - 1 - x, c.h - 1 - y}) <= 3) {
                    ASSERT_EQ(qBlue(response.pixel(x, y)), 0) << x << "," << y;
                }
    }
}

// Tries a whole shader pass on an 8x8 picture with a kernel 13 taps wide, so that a context which
// exists but cannot run the shader also counts as not working.
bool gpuWorks()
{
    Gabor probe(0, 3, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
    return probe.processGpu(noisePicture(8, 8, 1, 0.5));
}

TEST(GaborGpu, AgreesWithTheCpuPathWithinTwoLevels)
{
    QUILLION_REQUIRE(gpuWorks(), "An OpenGL context for the Gabor shader");
    unsigned seed = 60;
    // Only the table is run here, without the 0.7 and -1.3 factors of the CPU test, because a
    // card's interpolation does not hold such fractions exactly. No inset is given below, so the
    // black frame must agree as well.
    for (const FilterCase& c : kCases) {
        const QImage picture = noisePicture(c.w, c.h, seed++, c.contrast);
        Gabor gpu(c.angle, c.wavelength, c.samplingFactor, c.parity, Gabor::TraceNormal);
        Gabor cpu(c.angle, c.wavelength, c.samplingFactor, c.parity, Gabor::TraceNormal);
        ASSERT_TRUE(gpu.processGpu(picture));
        ASSERT_TRUE(cpu.processCpu(picture));
        ASSERT_EQ(gpu.response().size(), picture.size());
        EXPECT_EQ(gpu.response().format(), QImage::Format_RGB32);
        EXPECT_LE(maxGreyDiff(gpu.response(), cpu.response()), 2)
            << c.w << "x" << c.h << " l=" << c.wavelength << " a=" << c.angle << " s=" << c.samplingFactor;
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

// A framebuffer or texture the card cannot make fails the shader pass
// instead of handing back undefined pixels; the CPU path still filters.
TEST(GaborGpu, APictureTooLargeForTheCardFallsBackToTheCpu)
{
    const QImage picture = noisePicture(40000, 2, 9, 0.3);
    Gabor gpu(30, 3, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
    EXPECT_FALSE(gpu.processGpu(picture));
    EXPECT_TRUE(gpu.response().isNull());
    ASSERT_TRUE(gpu.process(picture));
    Gabor cpu(30, 3, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
    ASSERT_TRUE(cpu.processCpu(picture));
    EXPECT_EQ(gpu.response(), cpu.response());
}

// Kernels too wide for a shader of constants go to the CPU path.
TEST(GaborGpu, WideKernelsTakeTheCpuPath)
{
    const float wavelength = 20;
    // Wavelength 20 needs radius 38, so 77 taps a side. If the shader limit were raised to that or
    // beyond, the test would stop here instead of blaming the fallback.
    ASSERT_GT(2 * Gabor::kernelRadius(wavelength) + 1, Gabor::maxGpuKernelSize);
    const QImage picture = noisePicture(30, 24, 5, 0.2);
    Gabor filter(60, wavelength, 1.0f, Gabor::ParityLight, Gabor::TraceNormal);
    EXPECT_FALSE(filter.processGpu(picture));
    ASSERT_TRUE(filter.process(picture));
    EXPECT_LE(maxGreyDiff(filter.response(), directResponse(picture, wavelength, 60, 1.0, false), 6), 1);
}

TEST(GaborGpu, GivesTheCallersContextBack)
{
    QUILLION_REQUIRE(gpuWorks(), "An OpenGL context for the Gabor shader");
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext mine;
    ASSERT_TRUE(mine.create());
    ASSERT_TRUE(mine.makeCurrent(&surface));
    Gabor filter(45, 4, 1.5f, Gabor::ParityDark, Gabor::TraceNormal);
    EXPECT_TRUE(filter.processGpu(noisePicture(12, 10, 4, 0.3)));
    // Both the context and its surface must be restored, since the caller's next draw would
    // otherwise go to the wrong target.
    EXPECT_EQ(QOpenGLContext::currentContext(), &mine);
    EXPECT_EQ(mine.surface(), &surface);
    mine.doneCurrent();
}

// Off the GUI thread no context is made; the CPU path gives the response.
TEST(GaborGpu, WithoutAContextTheCpuPathFilters)
{
    const QImage picture = noisePicture(30, 24, 77, 0.2);
    Gabor reference(105, 5, 1.5f, Gabor::ParityDark, Gabor::TraceNormal);
    ASSERT_TRUE(reference.processCpu(picture));

    Gabor worker(105, 5, 1.5f, Gabor::ParityDark, Gabor::TraceNormal);
    // The start values are the opposite of what is expected, so a thread body that never ran would
    // fail the checks.
    bool gpu = true, any = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        gpu = worker.processGpu(picture);
        any = worker.process(picture);
    }));
    thread->start();
    // The lambda writes through references to these locals, so they may be read only once the
    // thread has ended.
    ASSERT_TRUE(thread->wait(60000));
    EXPECT_FALSE(gpu);
    ASSERT_TRUE(any);
    EXPECT_EQ(worker.response(), reference.response());
}

} // namespace
