/*
 * Tests the text a curve exports as EPS drawing commands, and then the picture that text produces.
 * Output in EPS format has a fixed layout that the tests index into: five stroke settings, the
 * fill colour, the path lines, and one paint operator at the end. The text tests get it as a list
 * of lines through eps(). The last test puts the same export behind a PostScript prolog that
 * defines the short operators, runs Ghostscript on it, and compares bounds and pixel coverage with
 * Qt's own geometry and painter.
 */
#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "model/ExportParams.h"
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

namespace {

ExportParams params(ExportFileFormat format)
{
    return ExportParams(format, false, 300, QRectF(), QImage::Format_ARGB32, Qt::white);
}

// Splitting text that ends in a line feed leaves an empty last entry. It is checked and removed
// here, so that last() on the result is the paint operator. Were the final line feed missing, the
// removal would take that operator instead.
QStringList eps(const vCurve& curve, ExportFileFormat format = ExportEPS)
{
    QString text;
    QTextStream stream(&text);
    curve->exportEPS(&stream, params(format));
    stream.flush();
    QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.last(), QString()) << "every line ends with a line feed";
    lines.removeLast();
    return lines;
}

// The width is set explicitly so that the expected "1 w" does not rest on the default; colours,
// caps and joins are left at their defaults.
vCurve line(const QPointF& a, const QPointF& b)
{
    vCurve c(a, b);
    c.setThickness(1.0);
    return c;
}

} // namespace

TEST(vCurveEpsTest, StraightCurveAsGiven)
{
    const vCurve c = line(QPointF(0, 0), QPointF(100, 50));
    // The first five entries are the stroke settings. expected.mid(5) drops just these, so for the
    // other formats the comparison starts at the fill colour "0 0 0 1 k".
    const QStringList expected{"0 0 0 1 K", "1 j", "0 J", "1 w", "[]0 d",
                               "0 0 0 1 k", "0 0 m", "100 50 L", "S"};
    EXPECT_EQ(eps(c, ExportEPS), expected);
    EXPECT_EQ(eps(c, ExportAI), expected);
    // Other formats leave the stroke settings to the page.
    for (ExportFileFormat f : {ExportPDF, ExportSVG, ExportPNG, ExportOther})
        EXPECT_EQ(eps(c, f), expected.mid(5)) << int(f);
}

TEST(vCurveEpsTest, ColoursCapsAndNumbers)
{
    vCurve c(QVector<vNode>{vNode(0.1234567, -2.5, vNode::Corner), vNode(1e-7, 3, vNode::Corner)}, false,
             QColor::fromCmykF(0.2, 0.4, 0.6, 0.1), QColor::fromCmykF(1, 0, 0.5, 0));
    c.setThickness(2.25);
    c.setRoundCups(true);
    const QStringList out = eps(c);
    ASSERT_EQ(out.size(), 9);
    // The colour's own CMYK components, six significant digits.
    const QColor pen = c.penColor().toCmyk();
    EXPECT_EQ(out[0], QStringLiteral("%1 %2 %3 %4 K")
                          .arg(pen.cyanF(), 0, 'g', 6)
                          .arg(pen.magentaF(), 0, 'g', 6)
                          .arg(pen.yellowF(), 0, 'g', 6)
                          .arg(pen.blackF(), 0, 'g', 6));
    EXPECT_EQ(out[2], "1 J");
    EXPECT_EQ(out[3], "2.25 w");
    EXPECT_TRUE(out[5].endsWith(" k"));
    const QStringList brush = out[5].split(' ');
    ASSERT_EQ(brush.size(), 5);
    EXPECT_NEAR(brush[0].toDouble(), 1.0, 1e-4);
    EXPECT_NEAR(brush[2].toDouble(), 0.5, 1e-4);
    EXPECT_EQ(out[6], "0.123457 -2.5 m");
    // 1e-7 has to be written as a plain 0; the 'g' format alone would give 1e-07.
    EXPECT_EQ(out[7], "0 3 L");
}

TEST(vCurveEpsTest, PaintOperatorFollowsClosedFlagAndBrush)
{
    const QVector<vNode> square{vNode(0, 0, vNode::Corner), vNode(10, 0, vNode::Corner),
                                vNode(10, 10, vNode::Corner), vNode(0, 10, vNode::Corner)};
    struct Case
    {
        bool closed;
        QColor brush;
        const char* op;
    };
    // An open curve is stroked whatever its brush. For a closed one the brush alpha decides: 1 out
    // of 255 is already enough for a fill, and only 0 gives the closing stroke "s".
    for (const Case& k : {Case{false, QColor(255, 0, 0), "S"}, Case{true, QColor(255, 0, 0), "f"},
                          Case{true, QColor(255, 0, 0, 1), "f"}, Case{true, QColor(255, 0, 0, 0), "s"}}) {
        const vCurve c(square, k.closed, Qt::black, k.brush);
        const QStringList out = eps(c);
        EXPECT_EQ(out.last(), k.op);
        // A closed curve has its closing piece in the path.
        EXPECT_EQ(out.filter(QRegularExpression(" L$")).size(), k.closed ? 4 : 3);
    }
}

TEST(vCurveEpsTest, CubicAndSplinePiecesWriteTheirBezierPoints)
{
    // Two Control nodes between Corner nodes are the inner Bezier points of one cubic, so they
    // appear unchanged in its "C" line. The SplineNode part has no such points to copy and is
    // checked by calculation below.
    const QVector<vNode> nodes{vNode(0, 0, vNode::Corner), vNode(10, 20, vNode::Control),
                               vNode(30, 20, vNode::Control), vNode(40, 0, vNode::Corner),
                               vNode(60, 10, vNode::SplineNode), vNode(80, -5, vNode::SplineNode),
                               vNode(100, 0, vNode::Corner)};
    const vCurve c(nodes, false);
    const QVector<vSegment> pieces = c.getSegments();
    const QStringList out = eps(c);
    // Drops the six settings lines in front and the operator at the end, hence size - 7. What
    // remains is one "m" followed by one line per piece, which is why piece i is found at path[i +
    // 1].
    const QStringList path = out.mid(6, out.size() - 7);
    ASSERT_EQ(path.size(), pieces.size() + 1);
    EXPECT_EQ(path[0], "0 0 m");
    EXPECT_EQ(path[1], "10 20 30 20 40 0 C");
    for (int i = 1; i < pieces.size(); ++i) {
        const vSegment& s = pieces[i];
        ASSERT_EQ(s.type, vSegment::Spline);
        // Independent Bezier points: P(1/3) and P(2/3) of the piece fix the
        // inner control points of the same cubic.
        const QPointF q1 = s.point(1.0 / 3.0), q2 = s.point(2.0 / 3.0);
        const QPointF p0 = s.point(0), p3 = s.point(1);
        // Solves 27*q1 = 8*p0 + 12*b1 + 6*b2 + p3 and 27*q2 = p0 + 6*b1 + 12*b2 + 8*p3 for b1 and
        // b2. Check with evenly spaced values 0, 1, 2, 3: b1 = (18 - 18 + 6) / 6 = 1 and b2 = (-9
        // + 36 - 15) / 6 = 2.
        const QPointF b1 = (-5.0 * p0 + 18.0 * q1 - 9.0 * q2 + 2.0 * p3) / 6.0;
        const QPointF b2 = (2.0 * p0 - 9.0 * q1 + 18.0 * q2 - 5.0 * p3) / 6.0;
        const QStringList v = path[i + 1].split(' ');
        ASSERT_EQ(v.size(), 7) << path[i + 1].toStdString();
        EXPECT_EQ(v[6], "C");
        const double got[6] = {v[0].toDouble(), v[1].toDouble(), v[2].toDouble(),
                               v[3].toDouble(), v[4].toDouble(), v[5].toDouble()};
        // Rounding to six digits shifts a value by at most 5e-6 of its size, so a relative
        // tolerance of 1e-5 leaves room. Below 1 the tolerance stays absolute, or coordinates near
        // zero would need an almost exact match.
        const double want[6] = {b1.x(), b1.y(), b2.x(), b2.y(), p3.x(), p3.y()};
        // Six significant digits.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(got[k], want[k], 1e-5 * std::max(1.0, std::abs(want[k])));
    }
}

TEST(vCurveEpsTest, PiecesThatAreNotNumbersAreSkipped)
{
    const double nan = std::nan("");
    struct Case
    {
        QVector<vNode> nodes;
        QStringList path;
    };
    // A NaN in either coordinate spoils both pieces that touch the node. In the second case the
    // node at index 2 removes the pieces before and after it, leaving 0 0 to 5 5 and 20 0 to 30 0.
    const Case cases[] = {
        {{vNode(nan, 0, vNode::Corner), vNode(5, 5, vNode::Corner), vNode(10, 0, vNode::Corner)},
         {"5 5 m", "10 0 L"}},
        // A gap in the middle starts a new subpath instead of drawing across it.
        {{vNode(0, 0, vNode::Corner), vNode(5, 5, vNode::Corner), vNode(nan, 1, vNode::Corner),
          vNode(20, 0, vNode::Corner), vNode(30, 0, vNode::Corner)},
         {"0 0 m", "5 5 L", "20 0 m", "30 0 L"}},
        {{vNode(nan, 0, vNode::Corner), vNode(1, nan, vNode::Corner)}, {}},
    };
    for (const Case& k : cases) {
        const QStringList out = eps(vCurve(k.nodes, false));
        // With every piece skipped, the settings and the operator are still written: seven lines,
        // so mid(6, 0) is the empty path.
        EXPECT_EQ(out.mid(6, out.size() - 7), k.path);
        EXPECT_EQ(out.last(), "S");
    }
}

// ---------------------------------------------------------------------------
// Rendering the output with Ghostscript.

namespace {

// K and k only store their colour, because PostScript has a single current colour; S, s and f set
// the right one just before painting. Stroke and fill adjustment are turned off so that shapes are
// not widened or shifted to whole pixels, which would spoil the coverage comparison. writeEps()
// fills %1 and %2 with the page size.
const char* const Prolog = R"(%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 0 0 %1 %2
false setstrokeadjust 0.05 setflat
/.setfilladjust2 where { pop 0 0 .setfilladjust2 } if
/K { 4 array astore /penc exch def } def
/k { 4 array astore /brushc exch def } def
/j { setlinejoin } def /J { setlinecap } def /w { setlinewidth } def /d { setdash } def
/m { moveto } def /L { lineto } def /C { curveto } def
/S { penc aload pop setcmykcolor stroke } def
/s { closepath penc aload pop setcmykcolor stroke } def
/f { closepath brushc aload pop setcmykcolor fill } def
)";

QString ghostscript()
{
    return testsupport::findProgram("gs");
}

// -dBATCH and -dNOPAUSE make Ghostscript exit by itself instead of waiting for input. err is
// filled before the exit code is judged, so a failed run can still be explained; after a timeout
// or failed start it is left untouched.
bool runGs(const QStringList& args, QByteArray* err = nullptr)
{
    QProcess p;
    p.start(ghostscript(), QStringList{"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q"} + args);
    if (!p.waitForFinished(60000))
        return false;
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString writeEps(const QString& dir, const vCurve& curve, int w, int h)
{
    QString text = QString::fromLatin1(Prolog).arg(w).arg(h);
    QTextStream stream(&text);
    curve->exportEPS(&stream, params(ExportEPS));
    // Ghostscript puts out a page only at showpage, and the curve's export does not end the page
    // itself.
    stream << "showpage\n";
    stream.flush();
    const QString name = dir + QStringLiteral("/curve.eps");
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(text.toLatin1());
    return name;
}

} // namespace

TEST(vCurveEpsTest, GhostscriptDrawsWhatThePainterDraws)
{
    QUILLION_REQUIRE(!ghostscript().isEmpty(), "Ghostscript (gs)");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int W = 240, H = 200;

    struct Case
    {
        QVector<vNode> nodes;
        bool closed;
        double thickness;
    };
    const Case cases[] = {
        {{vNode(20, 30, vNode::Corner), vNode(60, 170, vNode::Control), vNode(110, 170, vNode::Control),
          vNode(120, 100, vNode::Corner), vNode(150, 40, vNode::SplineNode),
          vNode(190, 90, vNode::SplineNode), vNode(215, 170, vNode::Corner)},
         false, 12.0},
        {{vNode(30, 30, vNode::Corner), vNode(200, 40, vNode::Corner), vNode(170, 120, vNode::SplineNode),
          vNode(120, 180, vNode::SplineNode), vNode(40, 160, vNode::Corner)},
         true, 1.0},
    };
    for (const Case& k : cases) {
        vCurve c(k.nodes, k.closed, Qt::black, k.closed ? QColor(0, 0, 0) : QColor(0, 0, 0, 0));
        // Bounds of the drawn ink against the curve's exact bounds, with a
        // hairline so that caps and joins add nothing worth measuring.
        c.setThickness(0.2);
        QString file = writeEps(dir.path(), c, W, H);
        ASSERT_FALSE(file.isEmpty());
        QByteArray err;
        ASSERT_TRUE(runGs({"-sDEVICE=bbox", file}, &err)) << err.constData();
        // The bbox device reports on the error stream. The HiRes line is used because the plain
        // bounding box is rounded to whole units.
        const QRegularExpressionMatch m =
            QRegularExpression(R"(%%HiResBoundingBox:\s*(\S+)\s+(\S+)\s+(\S+)\s+(\S+))").match(QString::fromLatin1(err));
        ASSERT_TRUE(m.hasMatch()) << err.constData();
        const QRectF bounds = c->boundingRect();
        // A stroke reaches half its width beyond the path, 0.2 / 2 = 0.1, while a fill adds
        // nothing. top() is the smallest y and so pairs with the second number, PostScript's lower
        // edge, without any flip.
        const double grow = k.closed ? 0.0 : 0.1;
        EXPECT_NEAR(m.captured(1).toDouble(), bounds.left() - grow, 1.0);
        EXPECT_NEAR(m.captured(2).toDouble(), bounds.top() - grow, 1.0);
        EXPECT_NEAR(m.captured(3).toDouble(), bounds.right() + grow, 1.0);
        EXPECT_NEAR(m.captured(4).toDouble(), bounds.bottom() + grow, 1.0);

        // Coverage against our own raster of the same path.
        c.setThickness(k.thickness);
        file = writeEps(dir.path(), c, W, H);
        const QString png = dir.path() + QStringLiteral("/curve.png");
        // At 72 dpi one PostScript unit is one pixel, so the page matches the unscaled QImage
        // below. pngalpha leaves the background transparent, which lets alpha serve as coverage.
        ASSERT_TRUE(runGs({"-sDEVICE=pngalpha", "-dGraphicsAlphaBits=4", "-r72", QStringLiteral("-g%1x%2").arg(W).arg(H),
                           "-sOutputFile=" + png, file}));
        QImage theirs(png);
        ASSERT_FALSE(theirs.isNull());
        theirs = theirs.convertToFormat(QImage::Format_ARGB32);
        QImage ours(W, H, QImage::Format_ARGB32);
        ours.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is mirrored and read.
            QPainter p(&ours);
            p.setRenderHint(QPainter::Antialiasing);
            if (k.closed) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
            } else {
                // Flat caps and round joins correspond to the "0 J" and "1 j" that a curve exports
                // by default.
                p.setPen(QPen(Qt::black, k.thickness, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
            }
            p.drawPath(c->getPath());
        }
        // PostScript's y runs up the page.
        ours = ours.mirrored(false, true);
        // Intersection over union of the coverage, pixel by pixel.
        double both = 0, either = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const int a = qAlpha(theirs.pixel(x, y));
                const int b = qAlpha(ours.pixel(x, y));
                // Partly covered edge pixels count by their alpha: 200 against 250 adds 200 to
                // both and 250 to either.
                both += std::min(a, b);
                either += std::max(a, b);
            }
        }
        // Requires ink worth at least 100 opaque pixels, so two blank images stop here and the
        // division below never has a zero divisor.
        ASSERT_GT(either, 100 * 255.0);
        EXPECT_GT(both / either, 0.98) << "closed " << k.closed;
    }
}
