#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QString>

class QByteArray;

// Reads the drawing of an SVG file as loose curves: every subpath of every
// shape becomes one curve of cubic pieces (corner, control, control, corner
// ...), in SVG pixels (1/96 inch), y downwards, transforms applied, with the
// shape's stroke as pen colour and its fill as brush colour. Paint that is
// not one plain colour (none, a gradient, a pattern) reads as transparent.
//
// The file is untrusted: it is read from its own bytes only (no external
// reference, image or entity is ever opened or expanded), its size, nesting
// depth and the number of nodes it makes are bounded before anything is
// built, and a malformed file gives an error and no curves.
class vSVGParser
{
public:
    enum Error {
        NoError = 0,
        CannotOpen = 1,
        TooLarge = 2,
        Malformed = 3,
        TooDeep = 4,
        TooManyNodes = 5,
        NoPaths = 6,
    };

    // Bounds on what one file may make.
    static const qint64 MaxFileBytes = 32 * 1024 * 1024;
    static const int MaxDepth = 256;
    static const int MaxNodes = 4 * 1000 * 1000;

    vSVGParser();

    // Appends the file's curves to `curves`; true when `curves` is not empty
    // afterwards. A failure leaves `curves` as it was and says why in
    // errorCode and errorText.
    bool parseFile(const QString& fileName);
    // The same for the bytes of an SVG file.
    bool parseData(const QByteArray& bytes);

    // The curves read, in document order.
    QList<TGraphicsBase> curves;
    // The outcome of the last parse (Error).
    int errorCode = NoError;
    // Why the last parse failed, for the user; empty after a success.
    QString errorText;

private:
    bool fail(int code, const QString& text);
};
