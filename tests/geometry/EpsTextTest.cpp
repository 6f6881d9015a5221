#include "geometry/EpsText.h"
#include "geometry/GeometryUtils.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPointF>
#include <QTextStream>

#include <cmath>
#include <limits>
#include <random>

namespace {

QByteArray fast(double v)
{
    QByteArray out;
    EpsText::appendNumber(out, v);
    return out;
}

// The text the writers used before: a string made for each number.
QByteArray general(double v)
{
    return fmtValue(v, 6).toLatin1();
}

} // namespace

TEST(EpsTextTest, NumbersMatchTheGeneralFormOnAwkwardValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {
        0.0, -0.0, 1e-9, -1e-9, 4e-7, 5e-7, -5e-7, 1e-6, -1e-6, 1.5e-6, 9.9e-5, 9.99999e-5, 1e-4, -1e-4,
        0.00010049, 0.0001005, 0.00012345, 0.1, 0.1234567, -0.1234567, 0.5, 1.0, -1.0, 2.5, 3.0000005,
        9.9999995, 9.99999949, 99.99995, 99.999949, 123.456789, 123.4565, 123.4575, -123.4565, 399.802066,
        400.0, 999.9995, 999.99949, 1000.0005, 12345.65, 12345.75, 12345.55, 99999.5, 99999.4, 99999.49,
        99999.95, 100000.0, 100000.5, 123456.0, 999999.0, 999999.5, 1e6, 1234567.0, 1e12, -1e12, 1e15, 1e300,
        -1e300, 4.9e-324, 1.0 / 3.0, 2.0 / 3.0, 1000.0 / 3.0, -1000.0 / 3.0, 1000.015625, 2047.9999995,
        inf, -inf, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(), std::numeric_limits<double>::min()};
    for (double v : values)
        EXPECT_EQ(fast(v), general(v)) << v;
}

TEST(EpsTextTest, NumbersMatchTheGeneralFormOnRandomValuesAndTies)
{
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> decade(-8, 8);
    for (int i = 0; i < 400000; ++i) {
        const double v = (unit(random) < 0.5 ? -1.0 : 1.0) * unit(random) * std::pow(10.0, decade(random));
        ASSERT_EQ(fast(v), general(v)) << v;
    }
    // Coordinates on a page, the common case, and values whose digits past
    // the sixth significant one are exactly half a unit.
    std::uniform_int_distribution<long long> micro(-2000000000LL, 2000000000LL);
    for (int i = 0; i < 400000; ++i) {
        const long long n = micro(random);
        const double onGrid = double(n) / 1e6;
        ASSERT_EQ(fast(onGrid), general(onGrid)) << n;
        const double tie = (double(n / 1000) * 1000 + 500) / 1e6;
        ASSERT_EQ(fast(tie), general(tie)) << n;
        const double between = onGrid + 4.9e-7 * (unit(random) - 0.5);
        ASSERT_EQ(fast(between), general(between)) << n;
    }
}

TEST(EpsTextTest, PointsColoursAndTheStream)
{
    QByteArray out;
    EpsText::appendPoint(out, QPointF(-0.1234567, 400.0));
    EXPECT_EQ(out, general(-0.1234567) + ' ' + general(400.0));

    const QColor colours[] = {QColor(Qt::black), QColor(10, 20, 30), QColor(Qt::black), QColor(255, 0, 128, 40),
                              QColor::fromCmykF(0.1, 0.2, 0.3, 0.4), QColor::fromHsv(200, 100, 50),
                              QColor(10, 20, 30), QColor()};
    for (const QColor& colour : colours) {
        const QColor c = colour.toCmyk();
        const QString expected = QStringLiteral("%1 %2 %3 %4")
                                     .arg(c.cyanF(), 0, 'g', 6)
                                     .arg(c.magentaF(), 0, 'g', 6)
                                     .arg(c.yellowF(), 0, 'g', 6)
                                     .arg(c.blackF(), 0, 'g', 6);
        QByteArray text;
        EpsText::appendCmyk(text, colour);
        EXPECT_EQ(text, expected.toLatin1()) << colour.name().toStdString();
    }

    QString written;
    QTextStream stream(&written);
    stream << "before ";
    QByteArray text("1 2 m\n");
    EpsText::flush(&stream, text);
    EXPECT_TRUE(text.isEmpty());
    stream << "after";
    stream.flush();
    EXPECT_EQ(written, QStringLiteral("before 1 2 m\nafter"));
}
