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
    // "x y" of a point, each as appendNumber writes it.
    static void appendPoint(QByteArray& out, const QPointF& p);
    // "c m y k" of a colour, each part in the general form with 6 significant
    // digits. The last colours written are remembered: a document's curves
    // share a few.
    static void appendCmyk(QByteArray& out, const QColor& colour);
    // The text so far onto the stream; `out` is left empty.
    static void flush(QTextStream* stream, QByteArray& out);
};
