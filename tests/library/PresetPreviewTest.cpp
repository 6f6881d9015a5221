// The preview a preset renders for itself when it has none: its strokes over
// a ramp from dark at the top left to light at the bottom right.

#include "PresetTestSupport.h"
#include "library/PresetPictureFile.h"
#include "model/RenderParameters.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QColor>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

using namespace presettest;

namespace {

// Summed opacity of a block of pixels.
double ink(const QImage& image, const QRect& block)
{
    double sum = 0;
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            sum += qAlpha(image.pixel(x, y)) / 255.0;
    return sum;
}

vPresetTemplate linesPreset(double interval)
{
    vPresetTemplate preset = vPresetTemplate::createInstance();
    preset->setCaption(QStringLiteral("lines"));
    TLinearStrokesTemplate lines;
    lines->angle = 0.0;
    lines->interval = interval;
    lines->base_width = 0.1;
    lines->multiplier = 1.0;
    preset->templatesGroup()->add(lines);
    return preset;
}

TEST(PresetPreview, RendersOnceWithMoreInkWhereTheRampIsDark)
{
    vPresetTemplate preset = linesPreset(1.5);
    const TGraphicsBase own = preset->templatesGroup()->children().first();
    const QString before = objectXml(preset->templatesGroup());
    const GraphicsBaseData* ownerBefore = own->ownerData();

    RenderParameters params;
    params.buildPreviews = true;
    TGraphicsBase picture;
    ASSERT_TRUE(preset->getPreviewPict(picture, &params));
    const QImage image = TPict(picture)->image();
    ASSERT_EQ(image.size(), QSize(256, 256));

    const double topLeft = ink(image, QRect(0, 0, 96, 96));
    const double bottomRight = ink(image, QRect(160, 160, 96, 96));
    EXPECT_GT(topLeft, 0.0);
    EXPECT_GT(topLeft, bottomRight * 1.2) << topLeft << " " << bottomRight;

    // Kept: asked again, the same picture comes back without a new render.
    TGraphicsBase again;
    ASSERT_TRUE(preset->getPreviewPict(again, &params));
    EXPECT_EQ(again.data(), picture.data());

    // The preset's own templates took no part in the render.
    EXPECT_EQ(preset->templatesGroup()->children().size(), 1);
    EXPECT_EQ(preset->templatesGroup()->children().first().data(), own.data());
    EXPECT_EQ(own->ownerData(), ownerBefore);
    EXPECT_EQ(objectXml(preset->templatesGroup()), before);
}

TEST(PresetPreview, SmallAndEmptySizes)
{
    vPresetTemplate preset = linesPreset(2.0);
    for (const QSize size : {QSize(4, 4), QSize(1, 1), QSize(7, 3)}) {
        const QImage image = preset->renderPreview(size, nullptr);
        EXPECT_EQ(image.size(), size);
    }
    EXPECT_TRUE(preset->renderPreview(QSize(0, 0), nullptr).isNull());
}

} // namespace

// A drawing without a size of its own takes that of what it draws: 47 bytes
// give a circle 16,000 pixels across. It is read at preview size, keeping its
// shape; a drawing that declares more than the program handles is refused.
TEST(PresetPictureFile, ADrawingOfAFewBytesIsReadNoLargerThanAPreview)
{
    QImage image;
    ASSERT_TRUE(PresetPictureFile::decode(
        QByteArrayLiteral("<svg><circle cx=\"8\" cy=\"\" r=\"08162\"/></svg>"), image));
    EXPECT_LE(std::max(image.width(), image.height()), 2048);
    EXPECT_GT(std::min(image.width(), image.height()), 1000) << image.width() << " x " << image.height();

    ASSERT_TRUE(PresetPictureFile::decode(
        QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"1000\">"
                          "<rect width=\"4000\" height=\"1000\" fill=\"red\"/></svg>"),
        image));
    EXPECT_EQ(image.size(), QSize(2048, 512));
    EXPECT_EQ(QColor(image.pixel(1024, 256)), QColor(Qt::red));

    ASSERT_TRUE(PresetPictureFile::decode(
        QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"/>"), image));
    EXPECT_EQ(image.size(), QSize(30, 20));

    EXPECT_FALSE(PresetPictureFile::decode(
        QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"10\"/>"), image));
}
