#include "view/ImageBlur.h"

#include <QImage>
#include <QRect>

namespace {

// Share of the new pixel in the running value, in sixteenths, for radii 1 to 17.
const int RadiusWeights[17] = {14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};

int weightOf(int radius)
{
    if (radius < 1)
        return 16;
    if (radius > 17)
        return 1;
    return RadiusWeights[radius - 1];
}

// One run of pixels, `count` of them `step` apart, filtered in place. Each
// channel keeps a running value with four fractional bits.
void blurRun(quint32* first, int count, qptrdiff step, int weight, int firstChannel)
{
    int acc[4] = {0, 0, 0, 0};
    for (int c = firstChannel; c < 4; ++c)
        acc[c] = int((*first >> (8 * c)) & 0xffu) << 4;
    quint32* p = first;
    for (int i = 1; i < count; ++i) {
        p += step;
        quint32 v = *p;
        for (int c = firstChannel; c < 4; ++c) {
            const int shift = 8 * c;
            const int value = int((v >> shift) & 0xffu) << 4;
            acc[c] += (value - acc[c]) * weight / 16;
            v = (v & ~(0xffu << shift)) | (quint32((acc[c] >> 4) & 0xff) << shift);
        }
        *p = v;
    }
}

} // namespace

QImage blurred(const QImage& image, const QRect& rect, int radius, bool alphaOnly)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect area = rect.intersected(result.rect());
    if (result.isNull() || area.isEmpty())
        return result;
    const int weight = weightOf(radius);
    if (weight == 16)
        return result;
    // ARGB32 pixels are whole 32-bit words: alpha is the top byte on every host.
    const int firstChannel = alphaOnly ? 3 : 0;
    const qptrdiff stride = result.bytesPerLine() / 4;
    quint32* origin = reinterpret_cast<quint32*>(result.bits()) + area.top() * stride + area.left();
    const int width = area.width();
    const int height = area.height();

    for (int x = 0; x < width; ++x)
        blurRun(origin + x, height, stride, weight, firstChannel);
    for (int y = 0; y < height; ++y)
        blurRun(origin + y * stride, width, 1, weight, firstChannel);
    for (int x = 0; x < width; ++x)
        blurRun(origin + (height - 1) * stride + x, height, -stride, weight, firstChannel);
    for (int y = 0; y < height; ++y)
        blurRun(origin + y * stride + width - 1, width, -1, weight, firstChannel);
    return result;
}
