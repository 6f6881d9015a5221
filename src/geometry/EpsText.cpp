#include "geometry/EpsText.h"

#include "geometry/GeometryUtils.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QTextCodec>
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

// std::round where |x| < 1e12, without the library call: x less its
// truncation is exact there, and halves go away from zero. The sign of a
// zero may differ, which no plain number shows.
double roundSmall(double x)
{
    double r = double(static_cast<long long>(x));
    const double fraction = x - r;
    if (fraction >= 0.5)
        r += 1.0;
    else if (fraction <= -0.5)
        r -= 1.0;
    return r;
}

// n / 10^k and its remainder for 1 <= k <= 5, with constant divisors the
// compiler turns into multiplications.
quint64 divideByPower(quint64 n, int k, quint64& rest)
{
    quint64 q = 0;
    switch (k) {
    case 1: q = n / 10ull; break;
    case 2: q = n / 100ull; break;
    case 3: q = n / 1000ull; break;
    case 4: q = n / 10000ull; break;
    default: q = n / 100000ull; break;
    }
    rest = n - q * Powers[k];
    return q;
}

} // namespace

char* EpsText::writePlainNumber(char* to, double value)
{
    const double x = value * Scale;
    if (!(std::abs(x) < 1e12))
        return nullptr;
    const double scaled = roundSmall(x);
    const double magnitude = std::abs(scaled);
    if (!(magnitude >= SmallestPlain && magnitude < LargestPlain))
        return nullptr;
    // The written number is scaled / 1e6, the double nearest to the decimal
    // scaled x 10^-6: its first 6 significant digits are the decimal's,
    // rounded, unless the dropped digits are exactly half a unit, where the
    // double's last bits would decide.
    quint64 digits = quint64(magnitude);
    int count = digitCount(digits);
    int point = count - Decimals; // digits before the decimal point
    if (count > Significant) {
        const int dropped = count - Significant;
        const quint64 half = Powers[dropped] / 2;
        quint64 rest = 0;
        const quint64 kept = divideByPower(digits, dropped, rest);
        if (rest == half)
            return nullptr;
        digits = kept + (rest > half ? 1 : 0);
        if (digits == Powers[Significant]) {
            digits /= 10;
            ++point;
        }
        count = Significant;
    }
    if (point > Significant - 1)
        return nullptr;
    // Six digits at most from here on.
    quint32 small = quint32(digits);
    int kept = count;
    while (kept > 0 && small % 10u == 0) {
        small /= 10u;
        --kept;
    }
    char* p = to;
    if (scaled < 0)
        *p++ = '-';
    char text[Significant];
    for (int i = kept - 1; i >= 0; --i) {
        text[i] = char('0' + small % 10u);
        small /= 10u;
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
    return p;
}

void EpsText::appendNumber(QByteArray& out, double value)
{
    char buffer[PlainRoom];
    if (char* end = writePlainNumber(buffer, value))
        out.append(buffer, int(end - buffer));
    else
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

namespace {

const int Utf8Mib = 106;
const int Latin1Mib = 4;
const int AsciiMib = 3;

bool isAscii(const QByteArray& text)
{
    const char* p = text.constData();
    const char* end = p + text.size();
    unsigned char high = 0;
    for (; p != end; ++p)
        high |= static_cast<unsigned char>(*p);
    return high < 0x80;
}

// Whether the stream would write ASCII text onto its device unchanged: its
// codec keeps ASCII as it is, it pads nothing and adds no byte order mark.
bool writesAsciiAsIs(QTextStream* stream)
{
    if (!stream->device() || stream->fieldWidth() != 0 || stream->generateByteOrderMark())
        return false;
    const QTextCodec* codec = stream->codec();
    if (!codec)
        return false;
    const int mib = codec->mibEnum();
    return mib == Utf8Mib || mib == Latin1Mib || mib == AsciiMib;
}

} // namespace

void EpsText::flush(QTextStream* stream, QByteArray& out)
{
    if (out.isEmpty())
        return;
    // Millions of curves pass here: their text goes onto the device as it
    // is, after what the stream holds, instead of through the stream's
    // conversion to characters and back.
    if (writesAsciiAsIs(stream) && isAscii(out)) {
        stream->flush();
        if (stream->status() == QTextStream::Ok && stream->device()->write(out) != out.size())
            stream->setStatus(QTextStream::WriteFailed);
    } else {
        *stream << QLatin1String(out.constData(), out.size());
    }
    out.clear();
}
