// The preview of a frame pattern of 5,000 curves covering an A4 page against
// the floor: the same paths, made beforehand, drawn with the same pen into a
// picture of 1000 x 1000. The floor does less work: it neither asks the
// curves for their paths nor fits the drawing into the picture.

#include "BenchDocuments.h"

#include "geometry/vCurve.h"
#include "legacy/PatternRec.h"
#include "model/TGraphicsGroup.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <random>

namespace {

const int Curves = 5000;
const QSizeF A4(595.276, 841.89);

// Short wavy polylines strewn over the page, fixed seed.
TGraphicsGroup pageOfCurves()
{
    std::mt19937 rng(5000);
    std::uniform_real_distribution<double> x(0.0, A4.width());
    std::uniform_real_distribution<double> y(0.0, A4.height());
    std::uniform_real_distribution<double> step(-12.0, 12.0);
    QList<TGraphicsBase> curves;
    for (int i = 0; i < Curves; ++i) {
        QVector<QPointF> points;
        QPointF p(x(rng), y(rng));
        for (int k = 0; k < 8; ++k) {
            points.append(p);
            p += QPointF(step(rng), step(rng));
        }
        curves.append(vCurve(points, false));
    }
    return TGraphicsGroup(curves);
}

QPen previewPen()
{
    QPen pen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

void BM_PatternPreview(benchmark::State& state)
{
    const TGraphicsGroup group = pageOfCurves();
    for (auto _ : state) {
        PatternRec pattern;
        pattern.setObject(group);
        const QImage icon = pattern.getPreview();
        benchmark::DoNotOptimize(icon.constBits());
    }
}
BENCHMARK(BM_PatternPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawPathsFloor(benchmark::State& state)
{
    const TGraphicsGroup group = pageOfCurves();
    QList<QPainterPath> paths;
    for (const TGraphicsBase& child : group->children())
        paths.append(vCurve(child).getPath());
    const QRectF box = group->boundingRect();
    const double scale = 1000.0 / qMax(box.width(), box.height());
    const QTransform toPicture = QTransform::fromTranslate(-box.left(), -box.top()) * QTransform::fromScale(scale, scale);
    for (auto _ : state) {
        QImage image(1000, 1000, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(previewPen());
        painter.setBrush(Qt::NoBrush);
        painter.setTransform(toPicture);
        for (const QPainterPath& path : paths)
            painter.drawPath(path);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DrawPathsFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QGuiApplication>(argc, argv, true);
}
