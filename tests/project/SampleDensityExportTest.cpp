// The width samples of rendered strokes follow the output's pixels: one per
// device pixel of stroke length. Every export format at 300 dpi is compared
// with the same page built at the density of earlier versions (2.83 samples
// per pixel), made in the same run: the ink and the inked pixels stay.

#include "ProjectTestSupport.h"

#include "rendering/PaintTestSupport.h"

#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "support/RequiredTool.h"
#include "templates/StrokeSampleDensity.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <cmath>
#include <iterator>

using namespace projecttest;

namespace {

using painttest::binaryIoU;
using painttest::inkFraction;

const double Dpi = 300.0;
const double EarlierDensity = 2.83;
const QSizeF PageMm(70.0, 70.0);

// Soft grey waves, so that widths change all along every stroke.
QImage waves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double v = 0.5 + 0.3 * std::sin(x * 0.021) + 0.2 * std::cos(y * 0.017 + x * 0.005);
            const int g = std::max(0, std::min(255, int(std::lround(255.0 * v))));
            image.setPixel(x, y, qRgb(g, g, g));
        }
    }
    return image;
}

// A closed outline of four cubic sides bulging outwards, so that the lines curve.
vCurve curvedOutline(const QRectF& r, double bulge)
{
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const QPointF pushes[] = {{0, -bulge}, {bulge, 0}, {0, bulge}, {-bulge, 0}};
    QVector<vNode> nodes;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = corners[i], b = corners[(i + 1) % 4];
        nodes << vNode(a, vNode::Corner) << vNode(a + (b - a) / 3 + pushes[i], vNode::Control)
              << vNode(a + 2 * (b - a) / 3 + pushes[i], vNode::Control);
    }
    return vCurve(nodes, true);
}

// Sets the density for one scope and puts the default back.
struct DensityScope
{
    explicit DensityScope(double perPixel) { StrokeSampleDensity::setPerPixel(perPixel); }
    ~DensityScope() { StrokeSampleDensity::setPerPixel(1.0); }
};

class SampleDensityExport : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        document = vDocument(PageMm, Dpi);
        const QSizeF points = PageMm * 2.83;
        CurrentDocumentScope scope(document);
        TLrSection model(document.model());
        model->setSourcePict(TPict(waves(int(points.width() * Dpi / 72.0), int(points.height() * Dpi / 72.0)),
                                   Dpi / 72.0, Dpi / 72.0));
        const QRectF area(20, 20, points.width() - 40, points.height() - 40);
        mesh = TFreeMesh(area);
        mesh.setFormCurve(curvedOutline(area, 10.0), 2, 2, 2, 2);
        for (double angle : {0.0, 60.0}) {
            TLinearStrokesTemplate t;
            t->interval = area.height() / 70.0;
            t->angle = angle;
            t->multiplier = 0.6;
            t->base_width = 0.05;
            mesh->addTemplate(t);
            templates.append(t);
        }
        model->add(mesh);
        mesh->setOwner(model);
        view->installDocument(document);
    }

    void TearDown() override
    {
        templates.clear();
        mesh = TFreeMesh(static_cast<FreeMeshData*>(nullptr));
        document = vDocument();
        ControllerFixture::TearDown();
    }

    void build()
    {
        CurrentDocumentScope scope(document);
        for (const TLinearStrokesTemplate& t : templates)
            t->setNeedRender(RenderSources);
        RenderStrokesData ctx;
        ctx.resolution = document.resolution();
        ctx.stepMask = 63;
        mesh->buildStrokes(&ctx);
    }

    // Every rendered stroke's width samples: one per device pixel of its
    // length (at least two), the length as the thickness step measures it.
    void expectOneSamplePerPixel()
    {
        int strokes = 0;
        for (const TLinearStrokesTemplate& t : templates) {
            for (const TGraphicsBase& item : t->children()) {
                const vCurve stroke(item);
                const TGraphFunc f = stroke->thicknessFunc();
                ASSERT_FALSE(f.isNull());
                const double pixels = stroke.getLength(5) * Dpi / 72.0;
                const int expected = std::max(2, int(std::lround(pixels)));
                EXPECT_EQ(vCurve(TGraphicsBase(f))->nodesCount(), expected);
                ++strokes;
            }
        }
        EXPECT_GT(strokes, 50);
    }

    // The exported file read back as a grey page over white; null when its reader failed.
    QImage exported(ExportFileFormat format, const QString& name)
    {
        const QString file = path(name);
        if (!controller->exportProject(file, format, int(Dpi)))
            return QImage();
        switch (format) {
        case ExportPNG:
        case ExportJPG: {
            QImage page(QImage(file).size(), QImage::Format_ARGB32);
            page.fill(Qt::white);
            QPainter p(&page);
            p.drawImage(0, 0, QImage(file));
            return page;
        }
        case ExportPDF:
            return run("pdftoppm", {"-r", QString::number(Dpi), "-gray", "-png", "-singlefile", file, file + "-page"},
                       file + "-page.png");
        case ExportSVG:
            return run("rsvg-convert", {"-d", QString::number(Dpi), "-p", QString::number(Dpi), "-b", "white", "-o",
                                        file + ".png", file},
                       file + ".png");
        case ExportEPS:
            return ghostscript(file, true);
        case ExportAI:
            return ghostscript(withProlog(file), false);
        default:
            return QImage();
        }
    }

    QImage run(const char* tool, const QStringList& arguments, const QString& out)
    {
        QProcess process;
        process.start(testsupport::findProgram(tool), arguments);
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return QImage();
        return QImage(out);
    }

    QImage ghostscript(const QString& file, bool crop)
    {
        QStringList arguments{"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=pnggray",
                              "-r" + QString::number(Dpi), "-sOutputFile=" + file + ".png"};
        if (crop)
            arguments << "-dEPSCrop";
        return run("gs", arguments << file, file + ".png");
    }

    // The AI form names procsets it does not include: ours are those of the
    // EPS prolog, under the names the AI trailer ends.
    QString withProlog(const QString& ai)
    {
        QFile in(ai), header(QStringLiteral(":/headers/resources/files/header_eps.txt"));
        if (!in.open(QIODevice::ReadOnly) || !header.open(QIODevice::ReadOnly))
            return QString();
        const QString body = QString::fromUtf8(in.readAll()).section(QLatin1Char('\n'), 1);
        const QString aliases = QStringLiteral(
            "userdict /Adobe_Illustrator_AI3 Adobe_IllustratorA_AI3 put\n"
            "userdict /Adobe_pattern_AI3 2 dict dup begin /terminate { } def end put\n");
        QFile out(ai + ".ps");
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        out.write((QStringLiteral("%!PS-Adobe-3.0\n") + QString::fromUtf8(header.readAll()) + aliases + body).toUtf8());
        return out.fileName();
    }

    vDocument document;
    TFreeMesh mesh{static_cast<FreeMeshData*>(nullptr)};
    QList<TLinearStrokesTemplate> templates;
};

struct Format
{
    ExportFileFormat format;
    const char* suffix;
    const char* tool;
};

TEST_F(SampleDensityExport, EveryFormatKeepsTheInkOfTheDenserSampling)
{
    const Format formats[] = {{ExportPNG, "png", nullptr}, {ExportJPG, "jpg", nullptr}, {ExportPDF, "pdf", "pdftoppm"},
                              {ExportSVG, "svg", "rsvg-convert"}, {ExportEPS, "eps", "gs"}, {ExportAI, "ai", "gs"}};
    for (const Format& f : formats) {
        if (f.tool)
            QUILLION_REQUIRE(!testsupport::findProgram(f.tool).isEmpty(), f.tool);
    }

    QVector<QImage> before;
    {
        const DensityScope earlier(EarlierDensity);
        build();
        for (const Format& f : formats)
            before.append(exported(f.format, QStringLiteral("before.") + f.suffix));
    }
    build();
    expectOneSamplePerPixel();
    for (int i = 0; i < int(std::size(formats)); ++i) {
        const Format& f = formats[i];
        SCOPED_TRACE(f.suffix);
        const QImage after = exported(f.format, QStringLiteral("after.") + f.suffix);
        ASSERT_FALSE(before.at(i).isNull());
        ASSERT_FALSE(after.isNull());
        ASSERT_EQ(after.size(), before.at(i).size());
        // The AI form is read onto a whole letter page, the others onto the page's own size.
        const double ink = inkFraction(before.at(i));
        ASSERT_GT(ink, 0.02);
        EXPECT_NEAR(inkFraction(after) / ink, 1.0, 0.005);
        EXPECT_GE(binaryIoU(after, before.at(i)), 0.99);
    }
}

} // namespace
