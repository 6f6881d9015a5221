/*
 * Holds the text that EpsText writes for numbers, points, colours and streams to what fmtValue and
 * QTextStream give for the same input. The helpers fast and general turn one double into bytes by
 * the two routes, and the number tests compare those bytes over fixed, random and tie values. The
 * stream tests mix flushed text with ordinary stream output and demand the same bytes in the same
 * order, and the same status once the device refuses. The random engines have fixed seeds, so a
 * failing value comes back when the same build runs again.
 */
#include "geometry/EpsText.h"
#include "geometry/GeometryUtils.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPointF>
#include <QTextStream>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// appendNumber adds to the end of its array, so starting from an empty one leaves just the
// number's own text.
QByteArray fast(double v)
{
    QByteArray out;
    EpsText::appendNumber(out, v);
    return out;
}

// The text the writers used before: a string made for each number.
QByteArray general(double v)
{
    // Six decimals is the precision the fast route is held to. The text is plain ASCII, so
    // toLatin1 loses nothing.
    return fmtValue(v, 6).toLatin1();
}

} // namespace

TEST(EpsTextTest, NumbersMatchTheGeneralFormOnAwkwardValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The values crowd the places where the text changes shape: 4e-7 rounds to zero at six
    // decimals but 5e-7 does not, exponents start below 1e-4 and from 1e6, and 999999.5 carries
    // into a seventh digit and so becomes 1e+06.
    const double values[] = {
        0.0, -0.0, 1e-9, -1e-9, 4e-7, 5e-7, -5e-7, 1e-6, -1e-6, 1.5e-6, 9.9e-5, 9.99999e-5, 1e-4, -1e-4,
        0.00010049, 0.0001005, 0.00012345, 0.1, 0.1234567, -0.1234567, 0.5, 1.0, -1.0, 2.5, 3.0000005,
        9.9999995, 9.99999949, 99.99995, 99.999949, 123.456789, 123.4565, 123.4575, -123.4565, 399.802066,
        400.0, 999.9995, 999.99949, 1000.0005, 12345.65, 12345.75, 12345.55, 99999.5, 99999.4, 99999.49,
        99999.95, 100000.0, 100000.5, 123456.0, 999999.0, 999999.5, 1e6, 1234567.0, 1e12, -1e12, 1e15, 1e300,
        -1e300, 4.9e-324, 1.0 / 3.0, 2.0 / 3.0, 1000.0 / 3.0, -1000.0 / 3.0, 1000.015625, 2047.9999995,
        inf, -inf, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(), std::numeric_limits<double>::min()};
    // Texts are compared rather than numbers, so NaN can match itself.
    for (double v : values)
        EXPECT_EQ(fast(v), general(v)) << v;
}

TEST(EpsTextTest, NumbersMatchTheGeneralFormOnRandomValuesAndTies)
{
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> decade(-8, 8);
    for (int i = 0; i < 400000; ++i) {
        // Magnitudes stay below 1e8 and reach far under 5e-7, so the draws cover zero results,
        // plain decimals and both kinds of exponent.
        const double v = (unit(random) < 0.5 ? -1.0 : 1.0) * unit(random) * std::pow(10.0, decade(random));
        ASSERT_EQ(fast(v), general(v)) << v;
    }
    // Coordinates on a page, the common case, and values whose digits past
    // the sixth significant one are exactly half a unit.
    std::uniform_int_distribution<long long> micro(-2000000000LL, 2000000000LL);
    for (int i = 0; i < 400000; ++i) {
        const long long n = micro(random);
        // At most six decimals and a magnitude up to 2000, so rounding to six decimals has nothing
        // to drop.
        const double onGrid = double(n) / 1e6;
        ASSERT_EQ(fast(onGrid), general(onGrid)) << n;
        // Integer division drops the last three digits and 500 puts a half in their place: n =
        // 123456789 gives 123456500, hence 123.4565, which lies midway between two six-digit
        // results.
        const double tie = (double(n / 1000) * 1000 + 500) / 1e6;
        ASSERT_EQ(fast(tie), general(tie)) << n;
        // The shift stays below 2.45e-7, less than half of the 1e-6 step, so the value leaves the
        // grid but still rounds back to n / 1e6.
        const double between = onGrid + 4.9e-7 * (unit(random) - 0.5);
        ASSERT_EQ(fast(between), general(between)) << n;
    }
}

TEST(EpsTextTest, PointsColoursAndTheStream)
{
    QByteArray out;
    EpsText::appendPoint(out, QPointF(-0.1234567, 400.0));
    EXPECT_EQ(out, general(-0.1234567) + ' ' + general(400.0));

    // Black and (10, 20, 30) return after other colours, so a result that leaned on the previous
    // call would show. The list also has a translucent colour, CMYK and HSV sources, and an
    // invalid colour.
    const QColor colours[] = {QColor(Qt::black), QColor(10, 20, 30), QColor(Qt::black), QColor(255, 0, 128, 40),
                              QColor::fromCmykF(0.1, 0.2, 0.3, 0.4), QColor::fromHsv(200, 100, 50),
                              QColor(10, 20, 30), QColor()};
    for (const QColor& colour : colours) {
        const QColor c = colour.toCmyk();
        // Components go straight to six significant digits, without the rounding to six decimals
        // that fmtValue does first. Alpha has no place in the text.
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
    // "before " may still sit in the stream's buffer here, so flush has to keep its text behind
    // it.
    EpsText::flush(&stream, text);
    EXPECT_TRUE(text.isEmpty());
    stream << "after";
    stream.flush();
    EXPECT_EQ(written, QStringLiteral("before 1 2 m\nafter"));
}

namespace {

// A device that takes a few bytes and then refuses.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room)
        : _room(room)
    {
    }
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // A write that does not fit is refused whole and leaves the room as it was, so a shorter
        // one could still succeed later.
        if (size > _room)
            return -1;
        _room -= size;
        written.append(data, int(size));
        return size;
    }

private:
    qint64 _room;
};

// Mixed writes through the stream and through flush, onto a byte array with
// the given codec, against the same text put through the stream alone.
struct StreamCase
{
    const char* codec;
    int fieldWidth;
    bool byteOrderMark;
};

} // namespace

TEST(EpsTextTest, FlushWritesWhatTheStreamWouldWrite)
{
    // The third piece has bytes above 0x7f. Each counts as one Latin-1 character, so under UTF-8
    // the byte e9 must come out as two bytes and cannot be copied as it is.
    const QByteArray pieces[] = {QByteArray("0 0 0 1 K\n1 j\n"), QByteArray("12.5 -3 m\n1 2 3 4 5 6 C\n"),
                                 QByteArray("caf\xc3\xa9 \xe9 S\n"), QByteArray("f\n")};
    const StreamCase cases[] = {{"UTF-8", 0, false}, {"ISO-8859-1", 0, false}, {"UTF-8", 12, false},
                                {"UTF-8", 0, true},  {"UTF-16", 0, false},     {"System", 0, false}};
    for (const StreamCase& c : cases) {
        QByteArray viaFlush, plain;
        {
            // The inner block ends the streams' lives before the comparison, because their
            // destructors push the remaining text into the arrays.
            QTextStream a(&viaFlush, QIODevice::WriteOnly);
            QTextStream b(&plain, QIODevice::WriteOnly);
            for (QTextStream* s : {&a, &b}) {
                s->setCodec(c.codec);
                s->setGenerateByteOrderMark(c.byteOrderMark);
            }
            // Later rounds meet streams that have already written, where a byte order mark must
            // not appear again.
            for (int round = 0; round < 3; ++round) {
                for (const QByteArray& piece : pieces) {
                    // A width of 12 pads each item separately: the two characters of the last
                    // piece gain ten blanks.
                    a.setFieldWidth(c.fieldWidth);
                    b.setFieldWidth(c.fieldWidth);
                    a << 0.75 << ' ';
                    b << 0.75 << ' ';
                    // flush empties its argument, so it gets a copy and the piece survives for the
                    // other stream and the next round.
                    QByteArray text = piece;
                    EpsText::flush(&a, text);
                    EXPECT_TRUE(text.isEmpty());
                    b << QLatin1String(piece.constData(), piece.size());
                }
            }
        }
        EXPECT_EQ(viaFlush, plain) << c.codec << ' ' << c.fieldWidth << ' ' << c.byteOrderMark;
    }
}

TEST(EpsTextTest, FlushReportsAFailedWrite)
{
    FailingDevice device(20);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    QTextStream stream(&device);
    stream.setCodec("UTF-8");
    QByteArray text("1 2 m\n");
    EpsText::flush(&stream, text);
    EXPECT_EQ(stream.status(), QTextStream::Ok);
    // No stream.flush() has run yet, so flush itself must have brought these six bytes to the
    // device. They leave room for 14, too little for the 100 that follow.
    EXPECT_EQ(device.written, QByteArray("1 2 m\n"));
    text = QByteArray(100, '7');
    EpsText::flush(&stream, text);
    EXPECT_EQ(stream.status(), QTextStream::WriteFailed);
    // Nothing more reaches the device once a write has failed.
    text = "S\n";
    // These two bytes would fit in the room left, so their absence shows that the failed status
    // holds them back.
    EpsText::flush(&stream, text);
    stream.flush();
    EXPECT_EQ(device.written, QByteArray("1 2 m\n"));
}

TEST(EpsTextTest, PlainNumbersAreTheGeneralFormOrLeftAlone)
{
    std::mt19937_64 random(1312);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> decade(-10, 14);
    std::vector<double> values = {0.0,        -0.0,         5e-7,          -5e-7,         1.5e-6,       0.0001,
                                  -0.0001,    0.00009999995, 99999.4999994, 99999.9999996, -99999.9999996, 99999.99999949,
                                  999999.4,   1e11,         -1e12,         1e12 - 1.0,    123.4565,     0.1234565,
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 200000; ++i)
        values.push_back(unit(random) * std::pow(10.0, decade(random)));
    int plain = 0;
    for (double v : values) {
        // Four spare bytes keep a slight overrun inside the array, where the length check below
        // can report it.
        char buffer[EpsText::PlainRoom + 4];
        std::memset(buffer, '#', sizeof(buffer));
        const char* end = EpsText::writePlainNumber(buffer, v);
        if (!end) {
            // A null result means the number was declined, and then the first byte must still be
            // the filler.
            EXPECT_EQ(buffer[0], '#') << v;
            continue;
        }
        ++plain;
        ASSERT_LE(end - buffer, EpsText::PlainRoom) << v;
        ASSERT_EQ(QByteArray(buffer, int(end - buffer)), general(v)) << v;
    }
    // The decades from 1e-4 to 1e5 are plain: a third of the values drawn.
    EXPECT_GT(plain, 50000);
}
