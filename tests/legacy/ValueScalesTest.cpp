// The drawn value scales alone: where the layout puts their parts, the
// ranges they take from the values they are given, and that no width, range
// or value makes them divide by zero.

#include "legacy/DashControl.h"
#include "legacy/LineControl.h"
#include "legacy/OneStyleBack.h"
#include "legacy/RiseAdvancedControl.h"
#include "legacy/RiseControl.h"
#include "legacy/ThicknessAdvancedControl.h"
#include "legacy/ThicknessControl.h"
#include "legacy/ThresholdControl.h"
#include "model/TempSettings.h"
#include "support/WindowFocus.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QSettings>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// A shown window holding one scale at a given size.
struct Host
{
    // Scales are created with this window as parent, so they are deleted with it. No layout is
    // set, so the geometry a test gives a scale is not overruled by the window's size.
    QWidget window;
    Host() { window.resize(600, 80); }
    bool show() { return testsupport::showAndWait(window); }
};

QWidget* child(QWidget* scale, const char* name)
{
    auto* w = scale->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// True when grabbing produced an image at all; the pixels are not examined.
bool isFiniteImage(const QImage& image)
{
    return !image.isNull();
}

// Collects what Qt warns about while it lives: a path given a point that is
// no number, or infinite, is refused with a warning.
QStringList* g_warnings = nullptr;
// Qt takes a plain function as message handler, so the lambda cannot capture and reaches the list
// through the global pointer. Therefore one log may live at a time. While it lives, messages of
// any severity are stored and not passed on to the previous handler.
struct WarningLog
{
    QStringList lines;
    QtMessageHandler previous;
    WarningLog()
    {
        g_warnings = &lines;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (g_warnings)
                g_warnings->append(text);
        });
    }
    ~WarningLog()
    {
        // The old handler goes back before the pointer is cleared, because the list dies with this
        // object.
        qInstallMessageHandler(previous);
        g_warnings = nullptr;
    }
};

} // namespace

TEST(ValueScales, LayoutPutsHandlesStripAndBackgroundWhereTheFormulasSay)
{
    struct Row
    {
        const char* name;
        // Builds the scale as a child of the given window and sets its values, so the window owns
        // the result.
        std::function<QWidget*(QWidget*)> make;
        QSize size;
        // child name -> expected rectangle (x, y, w, h; w or h < 0 means not checked)
        QList<QPair<const char*, QRect>> expected;
    };
    // The formulas of each scale, written out here for the sizes used; a
    // background is at most 16 pixels high.
    const auto lineRow = [](int w, int h, double up, double down) {
        // For 400 x 26 the travel is 389, so up 128 stands at 195 (195.26 cut) and down 28 at 42.
        // The strip starts at y 11 and the background at y 5. At width 17 the travel would be 6
        // and is raised to 7.
        const double L = std::max(w - 11.0, 7.0);
        return QList<QPair<const char*, QRect>>{
            {"upButton", QRect(int(up * L / 255.0), 3, -1, -1)},
            {"downButton", QRect(int(down * L / 255.0), 3, -1, -1)},
            {"scaleWidget", QRect(5, int((h - 4) * 0.5), int(L), 4)},
            {"backWidget", QRect(0, int((h - 16) * 0.5), w, -1)}};
    };
    const auto thresholdRow = [](int w, int h, int threshold) {
        // Here the margin is 10, not 11: at width 300 the travel is 290 and threshold 128 stands
        // at 145. At width 12 the travel is raised from 2 to 7, which puts the handle at 3.
        const double L = std::max(w - 10.0, 7.0);
        return QList<QPair<const char*, QRect>>{{"thresholdButton", QRect(int(L * threshold / 255.0), 0, 20, 20)},
                                                {"scaleWidget", QRect(5, 8, int(L), 4)},
                                                {"backWidget", QRect(0, 2, w, std::min(h - 2, 16))}};
    };
    const auto thicknessRow = [](int w, int h, double base, double thick, double maximum) {
        // At width 300 the travel is 289, so with a maximum of 2 the value 1.5 stands at 216 and
        // 0.5 at 72. The widget that draws the thickness covers the whole scale.
        const double L = std::max(w - 11.0, 7.0);
        return QList<QPair<const char*, QRect>>{{"thickButton", QRect(int(thick * L / maximum), 3, -1, -1)},
                                                {"baseButton", QRect(int(L * base / maximum), 3, -1, -1)},
                                                {"scaleWidget", QRect(5, int((h - 4) * 0.5), int(L), 4)},
                                                {"thickWidget", QRect(0, 0, w, h)}};
    };
    const auto dashRow = [](int w, int h, double value, double maximum) {
        // The handle's travel and the strip differ in this scale: at width 300 the handle moves
        // over 282 pixels and the strip is 292 wide. The value 0.3 of 1.2 stands at 70. A maximum
        // of 0 cannot be divided by, so the handle is put at 0.
        const double L = std::max(w - 18.0, 7.0);
        const int x = maximum > 0 ? int(value * L / maximum) : 0;
        return QList<QPair<const char*, QRect>>{{"valueButton", QRect(x, 0, -1, -1)},
                                                {"scaleWidget", QRect(4, 7, w - 8, 4)},
                                                {"backWidget", QRect(0, 1, w, std::min(h - 1, 16))}};
    };
    const auto riseRow = [](int w, int h, double rise, double maximum) {
        // The range runs from minus to plus the maximum, with zero in the middle. At width 200 the
        // travel is 189, and -1 of 5 lies at four tenths of it, which is 75. There is no lower
        // limit on the travel in this formula because the one row using it is wide.
        const double L = w - 11.0;
        return QList<QPair<const char*, QRect>>{{"riseButton", QRect(int(L * 0.5 * (maximum + rise) / maximum), 0, -1, -1)},
                                                {"scaleWidget", QRect(5, int((h - 4) * 0.5), int(L), 4)},
                                                {"riseWidget", QRect(0, 0, w, h)}};
    };
    // Rows that set no values also pin down the starting state: 128 and 28 for the line scale and
    // 128 for the threshold. The rise row relies on the starting range of 5.
    const Row rows[] = {
        {"line 400 x 26, up 128, down 28", [](QWidget* p) { return new LineControl(p); }, QSize(400, 26),
         lineRow(400, 26, 128, 28)},
        {"line 17 x 26 keeps a 7 px strip", [](QWidget* p) { return new LineControl(p); }, QSize(17, 26),
         lineRow(17, 26, 128, 28)},
        {"line 250 x 26, 200 and 100",
         [](QWidget* p) {
             auto* s = new LineControl(p);
             s->setValues(200, 100);
             return s;
         },
         QSize(250, 26), lineRow(250, 26, 200, 100)},
        {"threshold 300 x 19 at 128", [](QWidget* p) { return new ThresholdControl(p); }, QSize(300, 19),
         thresholdRow(300, 19, 128)},
        {"threshold 12 x 19 keeps a 7 px strip", [](QWidget* p) { return new ThresholdControl(p); },
         QSize(12, 19), thresholdRow(12, 19, 128)},
        {"thickness 300 x 26, 0.5 to 1.5 of 2",
         [](QWidget* p) {
             auto* s = new ThicknessControl(p);
             s->setMinValue(0);
             // The maximum is set before the values, because a scale without one derives it from
             // the first upper value.
             s->setMaxValue(2);
             s->setValues(0.5, 1.5);
             return s;
         },
         QSize(300, 26), thicknessRow(300, 26, 0.5, 1.5, 2)},
        {"thickness 17 x 26 keeps a 7 px strip",
         [](QWidget* p) {
             auto* s = new ThicknessControl(p);
             s->setMaxValue(2);
             s->setValues(1, 2);
             return s;
         },
         QSize(17, 26), thicknessRow(17, 26, 1, 2, 2)},
        {"dash 300 x 18, 0.3 of 1.2",
         [](QWidget* p) {
             auto* s = new DashControl(p);
             s->setMinMax(0.3, 1.2);
             return s;
         },
         QSize(300, 18), dashRow(300, 18, 0.3, 1.2)},
        {"dash with a maximum of 0 stands at the left",
         [](QWidget* p) {
             auto* s = new DashControl(p);
             s->setMinMax(0.3, 0);
             return s;
         },
         QSize(300, 18), dashRow(300, 18, 0.3, 0)},
        {"rise 200 x 20 at -1 of 5",
         [](QWidget* p) {
             auto* s = new RiseControl(p);
             s->setRise(-1);
             return s;
         },
         QSize(200, 20), riseRow(200, 20, -1, 5)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own window, so no state passes from one scale to the next.
        Host host;
        QWidget* scale = row.make(&host.window);
        scale->setGeometry(QRect(QPoint(0, 0), row.size));
        ASSERT_TRUE(host.show());
        // A size limit inside the scale could change the geometry asked for, and then the expected
        // rectangles would be computed for the wrong size.
        ASSERT_EQ(scale->size(), row.size);
        for (const auto& part : row.expected) {
            SCOPED_TRACE(part.first);
            const QWidget* w = child(scale, part.first);
            ASSERT_NE(w, nullptr);
            // The position is relative to the part's parent, not to the screen.
            EXPECT_EQ(w->pos(), part.second.topLeft());
            if (part.second.width() >= 0) {
                EXPECT_EQ(w->width(), part.second.width());
            }
            if (part.second.height() >= 0) {
                EXPECT_EQ(w->height(), part.second.height());
            }
        }
    }
}

TEST(ValueScales, LineSettersKeepTheBandInsideTheScale)
{
    LineControl scale;
    // Both ends are held to 0..255, so 300 becomes 255 and -5 becomes 0.
    scale.setValues(300, -5);
    EXPECT_EQ(scale.up(), 255);
    EXPECT_EQ(scale.down(), 0);
    // When both are set at once the upper value wins, and a lower value above it is pulled down:
    // 10 and 50 give 10 and 10.
    scale.setValues(10, 50);
    EXPECT_EQ(scale.up(), 10);
    EXPECT_EQ(scale.down(), 10);
    scale.setValues(100, 20);
    // A single setter stops at the other end instead of pushing it: 180 stops at the upper value
    // 100. The lower value is then 100, so asking for an upper value of 5 also ends at 100.
    scale.setDownValue(180);
    EXPECT_EQ(scale.down(), 100);
    scale.setUpValue(5);
    EXPECT_EQ(scale.up(), 100);
}

TEST(ValueScales, ThicknessScaleWithoutMaximumDerivesItFromTheFirstUpperValue)
{
    struct Row
    {
        double first;
        double maximum;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 2 x ceil(v / 2), or 2 when that is 0 (or no number).
    const Row rows[] = {{0.3, 2}, {2.5, 4}, {4, 4}, {0, 2}, {nan, 2}, {7.1, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first);
        // A fresh scale is needed for each row, since the maximum comes from the first value it is
        // given.
        ThicknessControl scale;
        scale.setThickValue(row.first);
        EXPECT_EQ(scale.maxValue(), row.maximum);
        // For the row without a number this shows that the value itself is replaced too, not just
        // the maximum.
        EXPECT_TRUE(std::isfinite(scale.thickValue()));
        EXPECT_LE(scale.thickValue(), scale.maxValue());
    }
}

TEST(ValueScales, RiseRangeIsAboveZeroAndCoversTheRiseWhateverIsLoaded)
{
    struct Row
    {
        const char* name;
        QList<double> loads;
        double maximum;  // < 0: not fixed, only bounded
    };
    // Loading a rise r: setMaxRise(r), then setRise(r), as the editor does.
    const Row rows[] = {
        {"2 gives +-2", {2}, 2},
        {"0.5 keeps +-5 (the rise 1 is above 0.5)", {0.5}, 5},
        {"-7 grows to +-11 (10.5 rounded away from zero)", {-7}, 11},
        {"0 on a fresh scale keeps +-5", {0}, 5},
        {"0 after -2 has a range", {-2, 0}, -1},
        {"-0.2 after -2 has a range", {-2, -0.2}, -1},
        {"-0.2 after 0 after -2 has a range", {-2, 0, -0.2}, -1},
        {"0.1 after -2", {-2, 0.1}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Host host;
        auto* control = new RiseAdvancedControl(&host.window);
        control->setGeometry(0, 0, 220, 23);
        ASSERT_TRUE(host.show());
        for (double r : row.loads) {
            // The new range arrives while the old rise is still held, so it is judged against that
            // one: after -2, loading 0 asks for an empty range with the rise still at -2. The
            // range must come out above zero and wide enough for the new rise.
            control->setMaxRise(r);
            control->setRise(r);
            const double m = control->scale()->maxRise();
            EXPECT_GT(m, 0.0) << r;
            EXPECT_GE(m, std::fabs(r)) << r;
            // The handle stands on the scale.
            const QWidget* handle = child(control->scale(), "riseButton");
            // An unusable range would show here as a handle off the scale, even if the numbers
            // themselves looked right.
            EXPECT_GE(handle->x(), 0);
            EXPECT_LE(handle->x(), control->scale()->width());
        }
        if (row.maximum > 0) {
            EXPECT_EQ(control->scale()->maxRise(), row.maximum);
        }
        // The rise is kept exactly as loaded; rounding applies to the range.
        EXPECT_EQ(control->scale()->rise(), row.loads.last());
        EXPECT_TRUE(isFiniteImage(control->grab().toImage()));
    }
}

TEST(ValueScales, NoWidthOrRangeMakesAScaleDivideByZero)
{
    TempSettings settings;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A "thicknessMax" of nothing, below nothing or no number gives the
    // default range 2.
    for (const QString& stored : {QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("nan"),
                                  QStringLiteral("x")}) {
        SCOPED_TRACE(stored.toStdString());
        // The temporary settings object is destroyed at the end of the statement, which writes the
        // value out before it is read below.
        QSettings(QStringLiteral("quillion_config")).setValue(QStringLiteral("thicknessMax"), stored);
        // The function is checked first and then the scale inside a new editor, to show that the
        // default also reaches the control that divides by it.
        EXPECT_EQ(ThicknessAdvancedControl::thicknessMaximum(), 2.0);
        Host host;
        auto* editor = new ThicknessAdvancedControl(&host.window);
        editor->setGeometry(0, 0, 300, 26);
        ASSERT_TRUE(host.show());
        auto* scale = editor->findChild<ThicknessControl*>();
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->maxValue(), 2.0);
    }
    // The key is removed so that the last bad value does not stay behind in the settings.
    QSettings(QStringLiteral("quillion_config")).remove(QStringLiteral("thicknessMax"));

    // Scales of no width and scales whose range is nothing paint, and their
    // handles stand at the left end.
    Host host;
    // Each scale below is brought to its worst state before it is shown: an empty range, no
    // number, or a negative maximum. The line and threshold scales keep their starting values, so
    // for them the width alone is tested.
    auto* thickness = new ThicknessControl(&host.window);
    thickness->setMaxValue(0);
    thickness->setValues(0, 0);
    auto* dash = new DashControl(&host.window);
    dash->setMinMax(nan, 0);
    auto* rise = new RiseControl(&host.window);
    rise->setMaxRise(-1);
    rise->setRise(nan);
    auto* line = new LineControl(&host.window);
    auto* threshold = new ThresholdControl(&host.window);
    ASSERT_TRUE(host.show());
    // The log starts after the window is shown, so it collects what the resizing and painting
    // below produce.
    WarningLog log;
    // Widths 0 and 5 are smaller than the margins the scales subtract, so the bare travel would be
    // negative: 5 - 11 = -6 for the thickness scale. Width 300 tests the empty ranges with normal
    // room.
    for (int width : {0, 5, 300}) {
        SCOPED_TRACE(width);
        thickness->setGeometry(0, 0, width, 26);
        dash->setGeometry(0, 26, width, 18);
        rise->setGeometry(0, 44, width, 20);
        line->setGeometry(0, 0, width, 26);
        threshold->setGeometry(0, 0, width, 19);
        for (QWidget* scale : {static_cast<QWidget*>(thickness), static_cast<QWidget*>(dash),
                               static_cast<QWidget*>(rise), static_cast<QWidget*>(line),
                               static_cast<QWidget*>(threshold)}) {
            for (QWidget* part : scale->findChildren<QWidget*>()) {
                EXPECT_GE(part->width(), 0);
                EXPECT_GE(part->height(), 0);
            }
            scale->repaint();
            // Some of these scales lie on top of each other. Grabbing renders a widget into a
            // picture of its own, whatever covers it in the window.
            scale->grab();
        }
        // Values of 0 and a maximum of 0 put these handles at the left end for each width,
        // including the one with plenty of room.
        EXPECT_EQ(child(thickness, "thickButton")->x(), 0);
        EXPECT_EQ(child(thickness, "baseButton")->x(), 0);
        EXPECT_EQ(child(dash, "valueButton")->x(), 0);
        // The range -1 and the rise that is no number must both have been turned into usable
        // values, or the rise formula would divide by a bad maximum.
        EXPECT_GT(rise->maxRise(), 0.0);
        EXPECT_TRUE(std::isfinite(rise->rise()));
    }
    // Just the warnings about bad coordinates count as failures; other messages may occur.
    for (const QString& line : log.lines)
        EXPECT_FALSE(line.contains(QLatin1String("invalid coordinates"))) << line.toStdString();
}

TEST(ValueScales, BackgroundKeepsItsStyleAndOurPicturesLoad)
{
    OneStyleBack back;
    EXPECT_EQ(back.style(), 0);
    back.setStyle(1);
    EXPECT_EQ(back.style(), 1);
    // Styles 0 and 1 are accepted here. An unknown style is ignored, so the scale keeps 1 and does
    // not fall back to 0.
    back.setStyle(2);
    EXPECT_EQ(back.style(), 1);
    // The pictures are ours and all load.
    for (const char* name : {"scale_a_back_l", "scale_a_back_m", "scale_a_back_r", "scale_b_back_l",
                             "scale_b_back_m", "scale_b_back_r", "handler_a", "handler_a_h", "handler_b",
                             "handler_b_h", "handler_d", "handler_d_h", "handler_eb", "handler_eb_h"}) {
        SCOPED_TRACE(name);
        // An image that is missing from the resources or cannot be decoded comes back null without
        // raising an error, so each name is checked on its own.
        EXPECT_FALSE(QImage(QStringLiteral(":/one/resources/styles/one/%1.png").arg(QLatin1String(name))).isNull());
    }
}
