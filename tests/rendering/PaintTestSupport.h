#pragma once

// Strokes groups to paint, and measures of painted images, shared by the
// QPainter and OpenGL painting tests.

#include "geometry/vCurve.h"
#include "model/RenderParameters.h"
#include "model/StorageData.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/FormCalculator.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSvgGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace painttest {

// The form and the picture cover this square of points.
const double Side = 100.0;
const double Mm = 2.83;

// Left half grey 128, right half white; one pixel per point.
inline QImage halves()
{
    QImage image(static_cast<int>(Side), static_cast<int>(Side), QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            image.setPixel(x, y, qRgb(128, 128, 128));
    return image;
}

// Lines whose widths follow the picture sample by sample: no smoothing
// across the halves.
inline TLinearStrokesTemplate linesOverHalves(double interval, double angle)
{
    TLinearStrokesTemplate t;
    t->interval = interval;
    t->angle = angle;
    t->smooth_width = 0;
    t->bsrf_smoothness = 0;
    return t;
}

// A group of linear templates over the two halves, built as a render builds it.
struct Scene
{
    FormCalculator form;
    RenderStrokesData ctx;
    TStrokesGroup group;

    Scene()
    {
        const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(Side, 0), QPointF(Side, Side),
                                              QPointF(0, Side)},
                             true);
        EXPECT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
        form._init_transform();
        ctx.formCalculator = &form;
        ctx.stepMask = 63;
        ctx.resolution = 300.0 / 72.0;
        group->setOwnSourcePict(TPict(halves(), 1.0, 1.0));
    }

    TLinearStrokesTemplate addLines(double interval, double angle)
    {
        const TLinearStrokesTemplate t = linesOverHalves(interval, angle);
        group->addTemplate(t);
        return t;
    }

    void build()
    {
        CurrentDocumentScope none{TGraphicsBase()};
        group->buildStrokes(&ctx);
    }
};

// The full width in points the thickness step gives a pixel of grey g with
// the template's default limits (brightness window 0..255, darkness 255 - g).
inline double strokeWidth(const StrokesTemplateData* t, int grey)
{
    const double maxExtra = t->multiplier - t->base_width;
    const double darkness = 255 - grey;
    return (t->base_width + maxExtra * darkness / 255.0) * 255.0 / 256.0 * Mm;
}

inline double pixelsPerPoint(double dpi)
{
    return dpi / 72.0;
}

// White page of the square at `dpi`, painted by the group's QPainter output.
inline QImage renderImage(const TStrokesGroup& group, double dpi, RenderParameters* params = nullptr)
{
    const int size = int(std::lround(Side * pixelsPerPoint(dpi)));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixelsPerPoint(dpi), pixelsPerPoint(dpi));
    group->renderTo(&painter, params);
    return image;
}

// The page through a PNG file; null when it could not be written.
inline QImage pngPage(const TStrokesGroup& group, const QTemporaryDir& dir, double dpi)
{
    const QString file = dir.path() + "/page.png";
    if (!renderImage(group, dpi).save(file))
        return QImage();
    return QImage(file);
}

// One page of the square painted in vector form by `paint`.
using VectorPaint = std::function<void(QPainter&, RenderParameters&)>;

// The page through QPdfWriter, read back by poppler; null when the reader failed.
inline QImage pdfPage(const VectorPaint& paint, const QTemporaryDir& dir, double dpi)
{
    const QString pdf = dir.path() + "/page.pdf";
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QSizeF(Side, Side), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(writer.resolution() / 72.0, writer.resolution() / 72.0);
        RenderParameters params;
        params.vectorOutput = true;
        paint(p, params);
    }
    // Read at twice the resolution and averaged down: at 300 dpi poppler
    // snaps fills a pixel or so wide to whole pixels (Qt's PDFs always ask
    // for stroke adjustment), which is the reader's rounding, not the file's.
    QProcess pp;
    pp.start(testsupport::findProgram("pdftoppm"),
             {"-r", QString::number(2 * dpi), "-png", "-singlefile", pdf, dir.path() + "/pdf"});
    if (!pp.waitForFinished(60000) || pp.exitCode() != 0)
        return QImage();
    const int size = int(std::lround(Side * pixelsPerPoint(dpi)));
    return QImage(dir.path() + "/pdf.png").scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The page through QSvgGenerator, read back by rsvg; null when the reader failed.
inline QImage svgPage(const VectorPaint& paint, const QTemporaryDir& dir, double dpi)
{
    const QString svg = dir.path() + "/page.svg";
    {
        QSvgGenerator gen;
        gen.setFileName(svg);
        gen.setSize(QSize(int(Side), int(Side)));
        gen.setViewBox(QRectF(0, 0, Side, Side));
        gen.setResolution(72);
        QPainter p(&gen);
        p.setRenderHint(QPainter::Antialiasing);
        RenderParameters params;
        params.vectorOutput = true;
        paint(p, params);
    }
    QProcess rs;
    rs.start(testsupport::findProgram("rsvg-convert"),
             {"-d", QString::number(dpi), "-p", QString::number(dpi), "-b", "white", "-o",
              dir.path() + "/svg.png", svg});
    if (!rs.waitForFinished(60000) || rs.exitCode() != 0)
        return QImage();
    return QImage(dir.path() + "/svg.png");
}

inline double darknessOf(QRgb p)
{
    return (255 - qGray(p)) / 255.0;
}

// Mean darkness over a rectangle given in points.
inline double inkFraction(const QImage& image, const QRectF& points, double dpi)
{
    const double k = pixelsPerPoint(dpi);
    const QRect r = QRectF(points.topLeft() * k, points.bottomRight() * k).toAlignedRect() & image.rect();
    double sum = 0.0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += darknessOf(image.pixel(x, y));
    return r.isEmpty() ? 0.0 : sum / (double(r.width()) * r.height());
}

inline double inkFraction(const QImage& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += darknessOf(image.pixel(x, y));
    return sum / (double(image.width()) * image.height());
}

// Intersection over union of the pixels at least half dark.
inline double binaryIoU(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 0.0;
    long long both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool u = darknessOf(a.pixel(x, y)) >= 0.5;
            const bool v = darknessOf(b.pixel(x, y)) >= 0.5;
            both += u && v;
            either += u || v;
        }
    }
    return either ? double(both) / double(either) : 1.0;
}

// One page of a group or mesh at `dpi`, made through one of the outputs and
// read back as an image (null when the reader failed); `tool` is the program
// that reads it, none for PNG.
template <class Handle>
struct PageOutput
{
    const char* name;
    std::function<QImage(const Handle&, const QTemporaryDir&)> make;
    const char* tool;
};

template <class Handle>
QVector<PageOutput<Handle>> pageOutputs(double dpi)
{
    auto vector = [dpi](QImage (*page)(const VectorPaint&, const QTemporaryDir&, double)) {
        return [dpi, page](const Handle& object, const QTemporaryDir& dir) {
            return page([&](QPainter& p, RenderParameters& params) { object->renderTo(&p, &params); }, dir, dpi);
        };
    };
    return {{"png", [dpi](const Handle& object, const QTemporaryDir& dir) { return pngPage(object, dir, dpi); }, nullptr},
            {"pdf", vector(pdfPage), "pdftoppm"},
            {"svg", vector(svgPage), "rsvg-convert"}};
}

// The canvas read back against the image it should look like: ink within
// 3 % and the binarised images' IoU at least 0.95.
inline void expectLooksLike(const QImage& canvas, const QImage& expected)
{
    ASSERT_EQ(canvas.size(), expected.size());
    const double ink = inkFraction(expected);
    ASSERT_GT(ink, 0.05);
    EXPECT_NEAR(inkFraction(canvas) / ink, 1.0, 0.03);
    EXPECT_GE(binaryIoU(canvas, expected), 0.95);
}

// Everything of the group as it would be saved.
inline QString savedForm(const TStrokesGroup& group)
{
    QDomDocument doc;
    StorageData storage;
    doc.appendChild(group->createDomElement(QStringLiteral("Group"), doc, &storage));
    return doc.toString();
}

// A constant-width thickness function of `pieces` pieces.
inline vCurve constantWidth(double width, int pieces = 4)
{
    QVector<QPointF> nodes;
    for (int i = 0; i <= pieces; ++i)
        nodes.append(QPointF(0.0, width));
    return vCurve(nodes, false);
}

// A straight stroke with a constant width, black, drawn where `visible` says
// (its parameter runs from 0 to 1); no set at all means never cut.
inline vCurve straightStroke(const QPointF& from, const QPointF& to, double width,
                             const QVector<double>* visible)
{
    vCurve stroke(from, to, QColor(0, 0, 0, 0), Qt::black);
    stroke.setThicknesFunc(constantWidth(width));
    if (visible)
        stroke->setAuxValues(6, *visible);
    return stroke;
}

// A template holding the strokes as its rendered strokes.
inline TLinearStrokesTemplate templateOf(const QList<vCurve>& strokes, int style = 1)
{
    TLinearStrokesTemplate t;
    t->style = style;
    for (const vCurve& s : strokes)
        t->add(s);
    return t;
}

} // namespace painttest
