#pragma once

// Free meshes to paint and export, a paint device that records what a
// painter is asked to draw, and the EPS text of a mesh made readable by
// Ghostscript with a prolog of our own.

#include "PaintTestSupport.h"

#include "model/ExportParams.h"
#include "model/ViewServices.h"
#include "rendering/TFreeMesh.h"
#include "support/RequiredTool.h"

#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

namespace meshtest {

using namespace painttest;

// A mesh over the square with the picture's two halves, built as a render builds it.
struct MeshScene
{
    TFreeMesh mesh{QRectF(0, 0, Side, Side)};
    RenderStrokesData ctx;

    MeshScene()
    {
        ctx.stepMask = 63;
        ctx.resolution = 300.0 / 72.0;
        mesh->setOwnSourcePict(TPict(halves(), 1.0, 1.0));
    }

    TLinearStrokesTemplate addLines(double interval, double angle)
    {
        const TLinearStrokesTemplate t = linesOverHalves(interval, angle);
        mesh->addTemplate(t);
        return t;
    }

    void build()
    {
        CurrentDocumentScope none{TGraphicsBase()};
        mesh->buildStrokes(&ctx);
    }
};

// A mesh over the square holding the strokes as the rendered strokes of one
// template per list.
inline TFreeMesh meshOf(const QList<TLinearStrokesTemplate>& templates)
{
    TFreeMesh mesh(QRectF(0, 0, Side, Side));
    for (const TLinearStrokesTemplate& t : templates)
        mesh->addTemplate(t);
    return mesh;
}

// A straight stroke of `pieces` equal straight pieces with a constant width.
inline vCurve piecewiseStroke(const QPointF& from, const QPointF& to, int pieces, double width,
                              const QVector<double>* visible)
{
    QVector<QPointF> nodes;
    for (int i = 0; i <= pieces; ++i)
        nodes.append(from + (to - from) * (double(i) / pieces));
    vCurve stroke(nodes, false, QColor(0, 0, 0, 0), Qt::black);
    stroke.setThicknesFunc(constantWidth(width, pieces));
    if (visible)
        stroke->setAuxValues(6, *visible);
    stroke->updateCurve();
    return stroke;
}

// ------------------------------------------------------------ recording

// Everything drawn, in device coordinates, with the brush it was filled with.
struct Drawn
{
    QPainterPath path;
    QColor brush;
    bool polygon = false;
};

class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath& path) override
    {
        drawn.append({state->transform().map(path), state->brush().color(), false});
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QVector<QPointF>(points, points + count)));
        path.closeSubpath();
        path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        drawn.append({state->transform().map(path), state->brush().color(), true});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<Drawn> drawn;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight: return 1000;
        case PdmWidthMM:
        case PdmHeightMM: return 353;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 72;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 32;
        }
    }

    mutable RecordingEngine engine;
};

// What the mesh's QPainter output draws at `scale` device units per point.
inline QList<Drawn> record(const TFreeMesh& mesh, double scale, RenderParameters* params = nullptr)
{
    RecordingDevice device;
    {
        QPainter p(&device);
        p.scale(scale, scale);
        mesh->renderTo(&p, params);
    }
    return device.engine.drawn;
}

// ------------------------------------------------------------------ EPS

// The AI path operators the curves write, as plain PostScript: stroke and
// fill colours are kept apart, as the format keeps them. Colours become
// grey by the plain PostScript rule, so that full black is black (a colour
// managed reader prints it as dark grey).
inline const char* epsProlog()
{
    return "/_sc [0 0 0 1] def /_fc [0 0 0 1] def\n"
           "/_grey { exch 0.11 mul add exch 0.59 mul add exch 0.3 mul add\n"
           "  dup 1 gt { pop 1 } if 1 exch sub setgray } bind def\n"
           "/K { 4 array astore /_sc exch def } bind def\n"
           "/k { 4 array astore /_fc exch def } bind def\n"
           "/j { setlinejoin } bind def /J { setlinecap } bind def\n"
           "/w { setlinewidth } bind def /d { setdash } bind def\n"
           "/m { moveto } bind def /L { lineto } bind def /C { curveto } bind def\n"
           "/S { _sc aload pop _grey stroke } bind def\n"
           "/s { closepath S } bind def\n"
           "/f { closepath _fc aload pop _grey fill } bind def\n"
           "/*u { } bind def /*U { } bind def\n"
           // Ghostscript inks every pixel a fill touches, which makes a
           // hairline a pixel wide: areas are compared as painted.
           "{ 0 0 .setfilladjust2 } stopped pop\n";
}

// Export settings of an EPS file whose page is `box`: y up, the box's
// top-left corner at (0, height).
inline ExportParams epsParams(const QRectF& box, int strokesMode = 0)
{
    ExportParams params(ExportEPS, false, 300, box, QImage::Format_ARGB32, Qt::white);
    params.transform = QTransform(1, 0, 0, -1, -box.left(), box.bottom());
    params.strokesMode = strokesMode;
    // The user's reduction settings do not reach the tests.
    params.reduceError = 0.001;
    params.reduceDetails = 1.0;
    return params;
}

inline QString epsBody(const TFreeMesh& mesh, const ExportParams& params)
{
    QString body;
    QTextStream out(&body);
    mesh->exportEPS(&out, params);
    out.flush();
    return body;
}

// A whole EPS file around the mesh's text, its bounding box the form's.
inline QString epsFile(const TFreeMesh& mesh, const ExportParams& params)
{
    const QRectF box = mesh->formCurve()->boundingRect();
    QString text;
    QTextStream out(&text);
    out << "%!PS-Adobe-3.0 EPSF-3.0\n"
        << "%%BoundingBox: 0 0 " << int(std::ceil(box.width())) << ' ' << int(std::ceil(box.height())) << '\n'
        << "%%EndComments\n"
        << epsProlog() << epsBody(mesh, params) << "showpage\n%%EOF\n";
    out.flush();
    return text;
}

// The file read by Ghostscript at `dpi` in grey; null when that fails.
// Without antialiasing a pixel is inked when its centre is inside, which
// for the areas and the half-dark pixels compared here is what an
// antialiased page says, without the few levels of Ghostscript's antialiasing.
inline QImage ghostscriptPage(const QString& eps, const QTemporaryDir& dir, double dpi)
{
    const QString in = dir.path() + "/page.eps";
    const QString out = dir.path() + "/eps.png";
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QImage();
    file.write(eps.toUtf8());
    file.close();
    QFile::remove(out);
    QProcess gs;
    gs.start(testsupport::findProgram("gs"),
             {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=pnggray", "-r" + QString::number(dpi),
              "-dEPSCrop", "-sOutputFile=" + out, in});
    if (!gs.waitForFinished(120000) || gs.exitCode() != 0)
        return QImage();
    return QImage(out);
}

// The raster page as Ghostscript lays out an EPS page: the box's bottom on
// the bottom row of a page of whole pixels, so a box of no whole number of
// pixels leaves its top fraction of a pixel above the first row.
inline QImage renderImageAsGhostscriptPlacesIt(const TFreeMesh& mesh, double dpi)
{
    const double k = pixelsPerPoint(dpi);
    const int size = int(std::ceil(Side * k - 1e-9));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, size - Side * k);
    painter.scale(k, k);
    mesh->renderTo(&painter, nullptr);
    return image;
}

// One path of the EPS text: its points (the ends of its pieces, control
// points left out), its painting operator and its stroke setup.
struct EpsPath
{
    QVector<QPointF> points;
    int cubics = 0;
    QString paint;
    double width = 0.0;
    bool roundCaps = false;
    QString strokeColour;
};

inline QList<EpsPath> parseEps(const QString& text, int* brackets = nullptr)
{
    QList<EpsPath> paths;
    EpsPath current;
    if (brackets)
        *brackets = 0;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        const QStringList t = line.split(' ', Qt::SkipEmptyParts);
        const QString op = t.last();
        if (op == "K") {
            current.strokeColour = t.mid(0, 4).join(' ');
        } else if (op == "J") {
            current.roundCaps = t.first() == "1";
        } else if (op == "w") {
            current.width = t.first().toDouble();
        } else if (op == "m" || op == "L") {
            current.points.append(QPointF(t.at(0).toDouble(), t.at(1).toDouble()));
        } else if (op == "C") {
            current.points.append(QPointF(t.at(4).toDouble(), t.at(5).toDouble()));
            ++current.cubics;
        } else if (op == "S" || op == "s" || op == "f") {
            current.paint = op;
            paths.append(current);
            current = EpsPath();
        } else if (op == "*u" && brackets) {
            ++*brackets;
        }
    }
    return paths;
}

} // namespace meshtest
