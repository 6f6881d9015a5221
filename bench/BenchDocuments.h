#pragma once

// The documents the benchmarks share, so that figures of different programs
// speak of the same strokes, and the start the benchmark programs share.
//
// - MeshSquares: 4 free meshes side by side, 400 points square each, every
//   one with 3 linear templates of about 400 lines (at 0, 60 and 120
//   degrees) over a grey ramp, built as a render builds them.
// - MeshPage: an A4 page at 300 dpi, a grey picture of 2480 x 3508 pixels
//   under 4 free meshes with curved sides, one per quarter of the page, each
//   holding 3 linear templates of about 400 lines (0, 60 and 120 degrees).
// - RampGroup: a strokes group of 3 such templates over a 400-point square
//   form and a grey ramp, built.
// - CrossingGroup: a strokes group of 5 linear templates of 400 lines over a
//   400-point square form and a 400 x 400 picture: the top template gives
//   edges, the others cross them and have dashes, and a circle vector mask
//   limits them all.

#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/FormCalculator.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QFile>
#include <QImage>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace benchdoc {

// Grey from black at the top left to white at the bottom right.
inline QImage ramp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 g = quint32((x + y) * 255 / (width + height - 2));
            line[x] = 0xff000000u | (g << 16) | (g << 8) | g;
        }
    }
    return image;
}

// Diagonal bands of grey, (3 x + 5 y) mod 256.
inline QImage bands(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 g = quint32((x * 3 + y * 5) & 255);
            line[x] = 0xff000000u | (g << 16) | (g << 8) | g;
        }
    }
    return image;
}

// Soft grey waves over a page of the given size in points, at `dpi`.
inline QImage waves(double width, double height, double dpi)
{
    const int w = int(std::lround(width * dpi / 72.0));
    const int h = int(std::lround(height * dpi / 72.0));
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double v = 0.5 + 0.25 * std::sin(x * 0.004) + 0.25 * std::cos(y * 0.003);
            const quint32 g = quint32(std::lround(255.0 * v)) & 255u;
            line[x] = 0xff000000u | (g << 16) | (g << 8) | g;
        }
    }
    return image;
}

// A closed outline of four cubic sides bulging outwards by `bulge`.
inline vCurve curvedOutline(const QRectF& r, double bulge)
{
    const QPointF tl = r.topLeft(), tr = r.topRight(), br = r.bottomRight(), bl = r.bottomLeft();
    auto side = [](const QPointF& a, const QPointF& b, const QPointF& push, QVector<vNode>& nodes) {
        nodes << vNode(a, vNode::Corner) << vNode(a + (b - a) / 3 + push, vNode::Control)
              << vNode(a + 2 * (b - a) / 3 + push, vNode::Control);
    };
    QVector<vNode> nodes;
    side(tl, tr, QPointF(0, -bulge), nodes);
    side(tr, br, QPointF(bulge, 0), nodes);
    side(br, bl, QPointF(0, bulge), nodes);
    side(bl, tl, QPointF(-bulge, 0), nodes);
    return vCurve(nodes, true);
}

// A square form of `side` points on a 2 x 2 grid.
inline void squareForm(FormCalculator& form, double side)
{
    const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(side, 0), QPointF(side, side), QPointF(0, side)},
                         true);
    form.createGrid(outline, 2, 2, 2, 2);
    form._init_transform();
}

// A linear template of about `lines` lines across a square of `side`
// whatever the angle, with widths that follow the picture.
inline TLinearStrokesTemplate squareLines(double side, double lines, double angle)
{
    TLinearStrokesTemplate t;
    const double r = angle * M_PI / 180.0;
    t->interval = side * (std::abs(std::cos(r)) + std::abs(std::sin(r))) / lines;
    t->angle = angle;
    t->multiplier = 0.25;
    t->base_width = 0.03;
    return t;
}

const double SquareAngles[] = {0.0, 60.0, 120.0};

struct MeshSquares
{
    static constexpr double Side = 400.0;
    static constexpr int Columns = 2;
    static constexpr int Meshes = 4;
    static constexpr double Lines = 400.0;

    QList<TFreeMesh> meshes;
    QRectF page;

    MeshSquares()
    {
        const int rows = (Meshes + Columns - 1) / Columns;
        page = QRectF(0, 0, Columns * Side, rows * Side);
        CurrentDocumentScope none{TGraphicsBase()};
        for (int i = 0; i < Meshes; ++i) {
            const QRectF cell((i % Columns) * Side, (i / Columns) * Side, Side, Side);
            TFreeMesh mesh(cell);
            mesh->setOwnSourcePict(TPict(ramp(int(page.width()), int(page.height())), 1.0, 1.0));
            for (double angle : SquareAngles) {
                TLinearStrokesTemplate t = squareLines(Side, Lines, angle);
                t->smooth_width = 0;
                mesh->addTemplate(t);
            }
            RenderStrokesData ctx;
            ctx.stepMask = 63;
            ctx.resolution = 300.0 / 72.0;
            mesh->buildStrokes(&ctx);
            meshes.append(mesh);
        }
    }

    int strokes() const
    {
        int n = 0;
        for (const TFreeMesh& mesh : meshes) {
            for (const TGraphicsBase& t : mesh->GraphicsGroupData::children())
                n += TStrokesTemplate(t)->itemsCount();
        }
        return n;
    }
};

// Counts of strokes and of the nodes of their width functions (one a sample
// of the thickness step).
inline int strokesOf(const QList<TLinearStrokesTemplate>& templates)
{
    int count = 0;
    for (const TLinearStrokesTemplate& t : templates)
        count += t->getChildsCount();
    return count;
}

inline qint64 samplesOf(const QList<TLinearStrokesTemplate>& templates)
{
    qint64 count = 0;
    for (const TLinearStrokesTemplate& t : templates) {
        for (const TGraphicsBase& item : t->children()) {
            const vCurve stroke(item);
            const TGraphFunc f = stroke->thicknessFunc();
            if (!f.isNull())
                count += vCurve(TGraphicsBase(f))->nodesCount();
        }
    }
    return count;
}

struct MeshPage
{
    static constexpr double Width = 210.0 / 25.4 * 72.0;
    static constexpr double Height = 297.0 / 25.4 * 72.0;
    static constexpr double Dpi = 300.0;
    static constexpr int Lines = 400;
    static constexpr int TemplatesPerMesh = 3;

    vDocument document;
    TLrSection model;
    QList<TFreeMesh> meshes;
    QList<TLinearStrokesTemplate> templates;

    // `scale` 2 gives an A2 page: four times the area, meshes and lines.
    explicit MeshPage(int scale = 1) : document(QSizeF(210.0 * scale, 297.0 * scale), Dpi)
    {
        model->setSourcePict(TPict(waves(Width * scale, Height * scale, Dpi), Dpi / 72.0, Dpi / 72.0));
        document.setModel(model);
        CurrentDocumentScope scope(document);
        const double w = Width / 2, h = Height / 2;
        const int side = 2 * scale;
        for (int q = 0; q < side * side; ++q) {
            const QRectF area((q % side) * w, (q / side) * h, w, h);
            TFreeMesh mesh(area);
            mesh.setFormCurve(curvedOutline(area, 12.0), 2, 2, 2, 2);
            for (int k = 0; k < TemplatesPerMesh; ++k) {
                TLinearStrokesTemplate t;
                t->interval = h / Lines;
                t->angle = 60.0 * k;
                mesh->addTemplate(t);
                templates.append(t);
            }
            model->add(mesh);
            mesh->setOwner(model);
            meshes.append(mesh);
        }
    }

    // Every mesh built by its own build pass, as the renderer builds it.
    void build()
    {
        CurrentDocumentScope scope(document);
        for (const TFreeMesh& mesh : qAsConst(meshes)) {
            RenderStrokesData ctx;
            ctx.resolution = document.resolution();
            ctx.stepMask = 63;
            mesh->buildStrokes(&ctx);
        }
    }

    int strokes() const { return strokesOf(templates); }
    qint64 samples() const { return samplesOf(templates); }

    // The samples the thickness step would take at `perPixel` samples per
    // device pixel of every rendered stroke's length (2.83 was the density of
    // earlier versions), so that figures of builds with different densities
    // can be set side by side.
    qint64 samplesAt(double perPixel) const
    {
        qint64 count = 0;
        for (const TLinearStrokesTemplate& t : templates) {
            for (const TGraphicsBase& item : t->children()) {
                const double n = std::round(document.resolution() * vCurve(item).getLength(5) * perPixel);
                count += std::max<qint64>(2, qint64(n));
            }
        }
        return count;
    }
};

struct RampGroup
{
    static constexpr double Side = 400.0;
    static constexpr double Lines = 400.0;
    static constexpr double Dpi = 300.0;

    FormCalculator form;
    RenderStrokesData ctx;
    TStrokesGroup group;
    QList<TLinearStrokesTemplate> templates;

    RampGroup()
    {
        squareForm(form, Side);
        ctx.formCalculator = &form;
        ctx.stepMask = 63;
        ctx.resolution = Dpi / 72.0;
        group->setOwnSourcePict(TPict(ramp(int(Side), int(Side)), 1.0, 1.0));
        CurrentDocumentScope none{TGraphicsBase()};
        for (double angle : SquareAngles) {
            const TLinearStrokesTemplate t = squareLines(Side, Lines, angle);
            group->addTemplate(t);
            templates.append(t);
        }
        group->buildStrokes(&ctx);
    }
};

struct CrossingGroup
{
    static constexpr double Side = 400.0;
    static constexpr int Templates = 5;

    FormCalculator form;
    RenderStrokesData ctx;
    TStrokesGroup group;
    QList<TLinearStrokesTemplate> templates;

    // Set up, not built.
    CrossingGroup()
    {
        squareForm(form, Side);
        ctx.formCalculator = &form;
        ctx.stepMask = 63;
        const TPict picture(bands(int(Side)), 1.0, 1.0);
        ctx.sourcePict = picture;
        group->setOwnSourcePict(picture);
        CurrentDocumentScope none{TGraphicsBase()};
        for (int i = 0; i < Templates; ++i) {
            TLinearStrokesTemplate t;
            t->interval = Side / 400.0;
            t->angle = 90.0 * i / Templates;
            t->is_edge = i == Templates - 1;
            t->edged_strokes = i < Templates - 1;
            t->crossed_dir = i % 2;
            t->enbl_dotted = i < Templates - 1;
            group->addTemplate(t);
            templates.append(t);
        }
        QPainterPath circle;
        circle.addEllipse(QPointF(Side / 2, Side / 2), Side * 0.4, Side * 0.4);
        QList<TGraphicsBase> curves;
        vCurve::convertPath(circle, curves, true, QColor(Qt::red), QColor(0, 0, 0, 0), 1.0);
        group->appendVectorMask(curves);
        group->vectorMaskIntf()->paintMask(ctx.resolution, QRectF(), group->getCombinedVectorMask(TGraphicsBase()));
    }

    void build() { group->buildStrokes(&ctx); }
    int strokes() const { return strokesOf(templates); }
};

// Peak resident memory of the process (Linux): `resetPeakResident` starts a
// new peak from what is resident now; `peakResidentBytes` reads it, 0 where
// the system does not tell.
inline void resetPeakResident()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

inline qint64 peakResidentBytes()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The start of a benchmark program that needs no display: offscreen unless
// a platform is named, unknown arguments refused. `quiet` silences the
// program's log lines, which would drown the figures.
template <class Application>
int runOffscreen(int argc, char** argv, bool quiet = false)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (quiet)
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchdoc
