// Tick spacing, tick values and the drawn bands of the rulers.

#include "model/TempSettings.h"
#include "model/vEnvironment.h"
#include "support/ThreadCpuClock.h"
#include "view/vGLRuler.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QTransform>

#include <chrono>
#include <cmath>

namespace {

struct Unit
{
    int code;
    const char* name;
    double factor; // points per display unit
};

const Unit Units[] = {{0, "px", 1.0}, {1, "mm", 2.83465}, {2, "inch", 72.00011}};

bool dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 200;
}

// Columns of row y that hold a tick, given as the first column of each run.
QVector<int> darkColumns(const QImage& image, int y, int from, int to)
{
    QVector<int> columns;
    for (int x = from; x < to; ++x) {
        if (dark(image, x, y) && (x == from || !dark(image, x - 1, y)))
            columns.append(x);
    }
    return columns;
}

// A paint device that keeps every text painted on it with the rectangle it
// takes on the device, the painter's transform (a turned label) applied.
class TextRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QRectF rect;
    };

    TextRecorder(int width, int height) : _width(width), _height(height) {}
    ~TextRecorder() override = default;
    QPaintEngine* paintEngine() const override { return &_engine; }
    const QVector<Text>& texts() const { return _engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return _width;
        case PdmHeight:
            return _height;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        // Only the texts are kept: every other primitive draws nothing.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QFontMetricsF metrics(item.font());
            const QRectF rect(at.x(), at.y() - metrics.ascent(), metrics.horizontalAdvance(item.text()),
                              metrics.ascent() + metrics.descent());
            texts.append(Text{item.text(), transform.mapRect(rect)});
        }
        Type type() const override { return QPaintEngine::User; }

        QTransform transform;
        QVector<Text> texts;
    };

    int _width;
    int _height;
    mutable Engine _engine;
};

} // namespace

TEST(RulerSpacing, TheTableForPixelsPerDisplayUnit)
{
    struct Case
    {
        double pixelsPerUnit;
        double step;
        double minor;
    };
    const Case cases[] = {{1, 25, 2.5}, {10, 5, 0.5}, {0.1, 250, 25}, {1000, 0.2, 0.01}};
    for (const Case& c : cases) {
        const vGLRuler::Spacing s = vGLRuler::tickSpacing(c.pixelsPerUnit);
        ASSERT_TRUE(s.valid);
        EXPECT_NEAR(s.step, c.step, c.step * 1e-12) << c.pixelsPerUnit;
        EXPECT_NEAR(s.minor, c.minor, c.minor * 1e-12) << c.pixelsPerUnit;
    }
}

TEST(RulerTicks, EveryUnitTicksAtItsOwnRoundValues)
{
    // The table holds for every unit once the zoom is read as the pixels one
    // display unit takes.
    struct Case
    {
        double pixelsPerUnit;
        double minor;
    };
    const Case cases[] = {{1, 2.5}, {10, 0.5}, {0.1, 25}, {1000, 0.01}, {72.00011, 0.1}};
    for (const Unit& unit : Units) {
        for (const Case& c : cases) {
            const double scale = c.pixelsPerUnit / unit.factor;
            for (double origin : {0.0, 123.4, -57.0}) {
                const double limit = 900;
                const QVector<vGLRuler::Tick> ticks = vGLRuler::ticks(scale, unit.factor, origin, limit);
                ASSERT_GE(ticks.size(), 2) << unit.name;
                const double spacing = scale * c.minor * unit.factor;
                EXPECT_LT(ticks.first().offset, spacing + 1e-9) << unit.name;
                EXPECT_GT(ticks.last().offset, limit) << unit.name;
                EXPECT_LE(ticks[ticks.size() - 2].offset, limit) << unit.name;
                for (int i = 0; i < ticks.size(); ++i) {
                    const vGLRuler::Tick& t = ticks[i];
                    // Each tick sits where its value is shown and falls on a
                    // whole number of minor steps.
                    EXPECT_NEAR(t.offset, scale * (t.value * unit.factor - origin), 1e-6) << unit.name;
                    const double steps = t.value / c.minor;
                    EXPECT_NEAR(steps, std::round(steps), 1e-6) << unit.name << " " << t.value;
                    if (t.index % 10 == 0) {
                        const double labelled = t.value / (10 * c.minor);
                        EXPECT_NEAR(labelled, std::round(labelled), 1e-6) << unit.name << " " << t.value;
                    }
                    if (i > 0) {
                        EXPECT_NEAR(t.value - ticks[i - 1].value, c.minor, c.minor * 1e-9) << unit.name;
                        EXPECT_EQ(t.index, ticks[i - 1].index + 1);
                    }
                }
            }
        }
    }
}

TEST(RulerTicks, AnInchRulerTicksAtFractionsOfAnInch)
{
    // At zoom 1 an inch is 72 pixels: ticks a tenth of an inch apart,
    // labelled at every inch.
    const QVector<vGLRuler::Tick> ticks = vGLRuler::ticks(1.0, 72.00011, 0, 500);
    ASSERT_GE(ticks.size(), 60);
    EXPECT_NEAR(ticks[1].offset - ticks[0].offset, 7.2, 1e-3);
    for (const vGLRuler::Tick& t : ticks) {
        if (t.index % 10 == 0) {
            EXPECT_NEAR(t.value, std::round(t.value), 1e-9);
        }
    }
}

TEST(RulerTicks, ZeroReadsZero)
{
    for (const Unit& unit : Units) {
        for (double ppu : {1.0, 3.0, 10.0, 72.0, 250.0, 1000.0}) {
            const double scale = ppu / unit.factor;
            const QVector<vGLRuler::Tick> ticks = vGLRuler::ticks(scale, unit.factor, -33.3 / scale, 800);
            bool sawZero = false;
            for (const vGLRuler::Tick& t : ticks) {
                if (std::fabs(t.value) < 1e-9) {
                    sawZero = true;
                    EXPECT_EQ(t.value, 0.0);
                    EXPECT_FALSE(std::signbit(t.value));
                    EXPECT_EQ(QString::number(t.value, 'g', 6), "0");
                }
            }
            EXPECT_TRUE(sawZero) << unit.name << " " << ppu;
        }
    }
}

TEST(RulerTicks, ZoomsWithoutAFiniteSpacingGiveNoTicks)
{
    const double nan = std::nan("");
    for (double scale : {0.0, -1.0, nan, double(INFINITY), -double(INFINITY), 1e-320}) {
        EXPECT_FALSE(vGLRuler::tickSpacing(scale).valid) << scale;
        EXPECT_TRUE(vGLRuler::ticks(scale, 2.83465, 0, 1000).isEmpty()) << scale;
    }
    // A zoom whose pixels per unit overflow gives none either.
    EXPECT_TRUE(vGLRuler::ticks(1e308, 2.83465, 0, 1000).isEmpty());
    EXPECT_TRUE(vGLRuler::ticks(1.0, 0.0, 0, 1000).isEmpty());
    EXPECT_TRUE(vGLRuler::ticks(1.0, nan, 0, 1000).isEmpty());
    EXPECT_TRUE(vGLRuler::ticks(1.0, 1.0, nan, 1000).isEmpty());

    // Drawn with such views the bands come and go at once.
    TempSettings settings;
    vGLRuler ruler;
    QImage image(400, 300, QImage::Format_ARGB32);
    const testsupport::ThreadCpuClock clock;
    for (const QTransform& t : {QTransform::fromScale(0, 0), QTransform(nan, 0, 0, nan, 0, 0),
                                QTransform::fromScale(-3, -3), QTransform::fromScale(1e-300, 1e-300),
                                QTransform::fromScale(1e300, 1e300)}) {
        image.fill(Qt::white);
        QPainter painter(&image);
        ruler.drawRuler(&painter, QRect(16, 16, 384, 284), t);
    }
    EXPECT_LT(clock.elapsed(), std::chrono::seconds(5));
}

TEST(RulerDrawing, TicksLandWhereTheirValuesAreShown)
{
    TempSettings settings;
    QSettings("quillion_config").setValue("measurement", 0);
    vGLRuler ruler;
    EXPECT_EQ(ruler._get_current_dimension_text(), "px");
    EXPECT_EQ(ruler._get_current_dimension(), 1.0);

    // Eight pixels a point: a tick every half point, 4 px apart, starting at
    // the view's left edge where scene x is 0.
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QRect view(16, 16, 384, 284);
    {
        QPainter painter(&image);
        ruler.drawRuler(&painter, view, QTransform::fromScale(8, 8));
    }
    const double w = QFontMetricsF(QFont("Arial", 9)).horizontalAdvance("px");
    const int labelLimit = int(view.width() - (w + 2) - 1);
    const QVector<int> columns = darkColumns(image, 13, 17, 400);
    ASSERT_FALSE(columns.isEmpty());
    QVector<int> expected;
    for (int x = 16 + 4; x < labelLimit; x += 4)
        expected.append(x);
    ASSERT_EQ(columns.size(), expected.size());
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_LE(std::abs(columns[i] - expected[i]), 1) << i;
    // Every tenth tick is a long one: value 5, 10, ... at 40 px steps.
    for (int x = 16 + 40; x < labelLimit; x += 40)
        EXPECT_TRUE(dark(image, x, 4) || dark(image, x - 1, 4) || dark(image, x + 1, 4)) << x;
    // No tick beyond where the unit's name begins.
    for (int x = labelLimit + 1; x < 400; ++x)
        EXPECT_FALSE(dark(image, x, 14)) << x;

    // The vertical band follows the same rule downwards.
    const QVector<int> rows = [&] {
        QVector<int> r;
        for (int y = 17; y < 300; ++y)
            if (dark(image, 13, y) && !dark(image, 13, y - 1))
                r.append(y);
        return r;
    }();
    ASSERT_GE(rows.size(), 60);
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_LE(std::abs(rows[i] - rows[i - 1] - 4), 1) << i;
}

TEST(RulerDrawing, TheUnitComesFromTheSettings)
{
    TempSettings settings;
    for (const Unit& unit : Units) {
        QSettings("quillion_config").setValue("measurement", unit.code);
        vGLRuler ruler;
        EXPECT_EQ(ruler._get_current_dimension(), unit.factor);
        EXPECT_EQ(ruler._get_current_dimension_text(), unit.name);
    }
    QSettings("quillion_config").setValue("measurement", 7);
    vGLRuler ruler;
    EXPECT_EQ(ruler._get_current_dimension(), 1.0);
    EXPECT_TRUE(ruler._get_current_dimension_text().isEmpty());
}

// Colours given to the ruler paint its parts: the bands and the corner
// square their backgrounds, the ticks, the bands' inner edges and the
// corner's cross, and the numbers and unit.
TEST(RulerDrawing, GivenColoursPaintTheirParts)
{
    TempSettings settings;
    QSettings("quillion_config").setValue("measurement", 0);
    const QColor band(200, 30, 30), corner(30, 200, 30), tick(30, 30, 200), edge(200, 200, 30), text(200, 30, 200);
    vGLRuler ruler;
    ruler.setColors(QBrush(band), QBrush(corner), QPen(QBrush(tick), 1), QPen(edge), QPen(text));
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        ruler.drawRuler(&painter, QRect(16, 16, 384, 284), QTransform::fromScale(8, 8));
    }
    const auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    EXPECT_EQ(at(2, 2), corner);
    EXPECT_EQ(at(8, 8), edge) << "the corner's cross";
    EXPECT_EQ(at(200, 15), edge) << "the top band's inner edge";
    EXPECT_EQ(at(15, 200), edge) << "the left band's inner edge";
    // Ticks every 4 pixels from x 20: between two of them the band shows.
    EXPECT_EQ(at(22, 13), band);
    EXPECT_EQ(at(2, 150), band);
    int ticks = 0;
    for (int x = 17; x < 300; ++x)
        ticks += at(x, 13) == tick;
    EXPECT_GE(ticks, 60);
    // The numbers: somewhere in the top band a pixel nearer the text colour
    // than anything else given.
    int lettered = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 17; x < 380; ++x) {
            const QColor c = at(x, y);
            const auto gap = [&](const QColor& o) {
                return std::abs(c.red() - o.red()) + std::abs(c.green() - o.green()) + std::abs(c.blue() - o.blue());
            };
            if (gap(text) < 60)
                ++lettered;
        }
    }
    EXPECT_GT(lettered, 10);
}

// Whatever the zoom, the unit and the place shown, the numbers of a ruler
// never run into one another: each begins clear of the one before, along
// the band. They stay on round values, evenly spaced, and there are always
// some. (About 4 pixels a millimetre, a page of 143 by 201 mm fitted in the
// view, once ran "100105110115120" together.)
TEST(RulerDrawing, LabelsNeverRunIntoOneAnother)
{
    TempSettings settings;
    const QRect view(16, 16, 784, 584);
    for (const Unit& unit : Units) {
        QSettings("quillion_config").setValue("measurement", unit.code);
        vGLRuler ruler;
        // Pixels a display unit from a hundredth up to a hundred, in steps
        // of about 7 %, and the issue's own zoom; shown from three places.
        QVector<double> pixelsPerUnit{4.0, 3.86};
        for (double p = 0.01; p < 100; p *= 1.07)
            pixelsPerUnit.append(p);
        for (const double perUnit : pixelsPerUnit) {
            for (const double originUnits : {0.0, -37.0, 12345.0}) {
                SCOPED_TRACE(std::string(unit.name) + " " + std::to_string(perUnit) + " px/unit from " +
                             std::to_string(originUnits));
                const double scale = perUnit / unit.factor;
                // The view's left and top edges show the scene point originUnits.
                const double o = originUnits * unit.factor;
                const QTransform t(scale, 0, 0, scale, -o * scale, -o * scale);
                TextRecorder device(800, 600);
                {
                    QPainter painter(&device);
                    ruler.drawRuler(&painter, view, t);
                }
                QVector<QRectF> top;
                QVector<QRectF> left;
                QVector<double> topValues;
                for (const TextRecorder::Text& text : device.texts()) {
                    if (text.text == QLatin1String(unit.name))
                        continue;
                    bool number = false;
                    const double value = text.text.toDouble(&number);
                    ASSERT_TRUE(number) << text.text.toStdString();
                    if (text.rect.top() < 16 && text.rect.left() >= 16) {
                        top.append(text.rect);
                        topValues.append(value);
                    } else {
                        left.append(text.rect);
                    }
                }
                ASSERT_GE(top.size(), 3);
                ASSERT_GE(left.size(), 2);
                for (int i = 1; i < top.size(); ++i) {
                    EXPECT_GE(top[i].left(), top[i - 1].right() + 2)
                        << topValues[i - 1] << " then " << topValues[i];
                    // Evenly spaced values.
                    if (i > 1) {
                        const double step = topValues[1] - topValues[0];
                        EXPECT_NEAR(topValues[i] - topValues[i - 1], step, std::fabs(step) * 1e-6);
                    }
                }
                std::sort(left.begin(), left.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
                for (int i = 1; i < left.size(); ++i)
                    EXPECT_GE(left[i].top(), left[i - 1].bottom() + 2) << i;
            }
        }
    }
}
