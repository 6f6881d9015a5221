#include "geometry/EpsText.h"

#include "geometry/GeometryUtils.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QTextStream>

#include <cmath>

namespace {

const double Scale = 1e6;
const int Decimals = 6;
const int Significant = 6;
// The scaled values written here: 1e-4 <= |value| < 1e5, where the general
// form with 6 significant digits is plain, never an exponent. Outside (and
// for -0, NaN and the infinities) the general formatter writes the number.
const double SmallestPlain = 100.0;
const double LargestPlain = 1e11;

const quint64 Powers[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                          100000000ull, 1000000000ull, 10000000000ull, 100000000000ull};

int digitCount(quint64 n)
{
    int count = 1;
    while (count < 12 && n >= Powers[count])
        ++count;
    return count;
}

// fmtValue(value, 6) when the number is in the plain range and its rounding
// to 6 significant digits is no tie; false to leave it to the general form.
bool appendPlain(QByteArray& out, double value)
{
    const double scaled = std::round(value * Scale);
    const double magnitude = std::abs(scaled);
    if (!(magnitude >= SmallestPlain && magnitude < LargestPlain))
        return false;
    // The written number is scaled / 1e6, the double nearest to the decimal
    // scaled x 10^-6: its first 6 significant digits are the decimal's,
    // rounded, unless the dropped digits are exactly half a unit, where the
    // double's last bits would decide.
    quint64 digits = quint64(magnitude);
    int count = digitCount(digits);
    int point = count - Decimals; // digits before the decimal point
    if (count > Significant) {
        const int dropped = count - Significant;
        const quint64 unit = Powers[dropped];
        const quint64 rest = digits % unit;
        const quint64 half = unit / 2;
        if (rest == half)
            return false;
        digits = digits / unit + (rest > half ? 1 : 0);
        if (digits == Powers[Significant]) {
            digits /= 10;
            ++point;
        }
        count = Significant;
    }
    if (point > Significant - 1)
        return false;
    int kept = count;
    while (kept > 0 && digits % 10 == 0) {
        digits /= 10;
        --kept;
    }
    char buffer[32];
    char* p = buffer;
    if (scaled < 0)
        *p++ = '-';
    char text[Significant];
    for (int i = kept - 1; i >= 0; --i) {
        text[i] = char('0' + digits % 10);
        digits /= 10;
    }
    if (point <= 0) {
        *p++ = '0';
        *p++ = '.';
        for (int i = point; i < 0; ++i)
            *p++ = '0';
        for (int i = 0; i < kept; ++i)
            *p++ = text[i];
    } else {
        for (int i = 0; i < point; ++i)
            *p++ = i < kept ? text[i] : '0';
        if (kept > point) {
            *p++ = '.';
            for (int i = point; i < kept; ++i)
                *p++ = text[i];
        }
    }
    out.append(buffer, int(p - buffer));
    return true;
}

} // namespace

void EpsText::appendNumber(QByteArray& out, double value)
{
    if (!appendPlain(out, value))
        out += fmtValue(value, Decimals).toLatin1();
}

void EpsText::appendPoint(QByteArray& out, const QPointF& p)
{
    appendNumber(out, p.x());
    out += ' ';
    appendNumber(out, p.y());
}

void EpsText::appendCmyk(QByteArray& out, const QColor& colour)
{
    struct Remembered
    {
        QColor colour;
        QByteArray text;
    };
    // Pen and brush alternate in a curve's text: two places keep both.
    thread_local Remembered remembered[2];
    thread_local int next = 0;
    // Only plain RGB colours compare exactly (a colour equals its RGB form
    // only when it is one); the others are converted each time.
    const bool plain = colour == colour.toRgb();
    if (plain) {
        for (const Remembered& r : remembered) {
            if (!r.text.isEmpty() && r.colour == colour) {
                out += r.text;
                return;
            }
        }
    }
    const QColor c = colour.toCmyk();
    const QByteArray text = QStringLiteral("%1 %2 %3 %4")
                                .arg(c.cyanF(), 0, 'g', 6)
                                .arg(c.magentaF(), 0, 'g', 6)
                                .arg(c.yellowF(), 0, 'g', 6)
                                .arg(c.blackF(), 0, 'g', 6)
                                .toLatin1();
    if (plain) {
        remembered[next] = {colour, text};
        next = 1 - next;
    }
    out += text;
}

void EpsText::flush(QTextStream* stream, QByteArray& out)
{
    if (!out.isEmpty())
        *stream << QLatin1String(out.constData(), out.size());
    out.clear();
}
