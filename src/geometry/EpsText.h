#pragma once

#include <QByteArray>

class QColor;
class QPointF;
class QTextStream;

// PostScript path text gathered as bytes and handed to the stream in one
// piece. Numbers come out exactly as fmtValue(value, 6) writes them, without
// a string made for each: curves write millions of them.
class EpsText
{
public:
    // fmtValue(value, 6) as bytes: rounded to 6 decimals, then in the general
    // form with 6 significant digits.
    static void appendNumber(QByteArray& out, double value);
    // Room writePlainNumber may fill.
    static constexpr int PlainRoom = 16;
    // The text appendNumber writes, written at `to`, when the number is one
    // of the plain many (no exponent, no tie in the rounding to 6 significant
    // digits): the end of the text; otherwise nullptr, with nothing written.
    static char* writePlainNumber(char* to, double value);
    // "x y" of a point, each as appendNumber writes it.
    static void appendPoint(QByteArray& out, const QPointF& p);
    // "c m y k" of a colour, each part in the general form with 6 significant
    // digits. The last colours written are remembered: a document's curves
    // share a few.
    static void appendCmyk(QByteArray& out, const QColor& colour);
    // The text so far onto the stream; `out` is left empty.
    static void flush(QTextStream* stream, QByteArray& out);
};
