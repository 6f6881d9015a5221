#include "ProjectTestSupport.h"

#include "geometry/vCurve.h"
#include "model/ExportParams.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "support/RequiredTool.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

using namespace projecttest;

namespace {

TEST(ExportFormat, TheSuffixGivesTheFormatInAnyLetterCase)
{
    const struct {
        const char* file;
        ExportFileFormat format;
    } cases[] = {
        {"picture.JPG", ExportJPG}, {"picture.jpeg", ExportOther}, {"drawing.Ai", ExportAI},
        {"page.pdf", ExportPDF},    {"page.PDF", ExportPDF},       {"art.eps", ExportEPS},
        {"art.svg", ExportSVG},     {"shot.png", ExportPNG},       {"scan.tiff", ExportOther},
        {"noSuffix", ExportOther},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportFormatFromSuffix(QFileInfo(QString::fromLatin1(c.file)).suffix()), c.format) << c.file;
}

TEST(ConsoleArguments, UnusableArgumentsAreNamedAndOthersPass)
{
    const QString exe = QStringLiteral("quillion");
    const QString project = QStringLiteral("a.strx");
    const struct {
        QStringList arguments;
        const char* problem; // empty: usable, or no console export at all
    } cases[] = {
        {{exe, project}, ""},
        {{exe, project, "--Export", "dst=a.tiff"}, ""},
        {{exe, project, "--export", "dst=out.PDF"}, ""},
        {{exe, project, "--export", "dst=out.png", "res=1", "img=p.png"}, ""},
        {{exe, project, "--export", "dst=out.png", "res=2400"}, ""},
        {{exe, project, "--export", "dst=x.tiff"}, "cannot export"},
        {{exe, project, "--export", "dst =out.pdf"}, "no destination"},
        {{exe, project, "--export", "dst="}, "no destination"},
        {{exe, project, "--export", "dst=a=b.pdf"}, "no destination"},
        {{exe, project, "--export", "dst=out.png", "res=letters"}, "resolution"},
        {{exe, project, "--export", "dst=out.png", "res=0"}, "resolution"},
        {{exe, project, "--export", "dst=out.png", "res=2401"}, "resolution"},
        {{exe, project, "--export", "dst=out.png", "res=-5"}, "resolution"},
        {{exe, "--export", "dst=out.png"}, "no project"},
        // A later key replaces an earlier one.
        {{exe, project, "--export", "dst=x.tiff", "dst=out.svg"}, ""},
    };
    for (const auto& c : cases) {
        const QString problem = vProjectHandler::consoleExportProblem(c.arguments);
        if (*c.problem)
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << c.arguments.join(' ').toStdString() << ": "
                                                                   << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << c.arguments.join(' ').toStdString() << ": " << problem.toStdString();
    }
}

// A section with one open black stroke from (60, 50) to (140, 80), 4 points wide.
TLrSection strokeModel()
{
    TLrSection model;
    vCurve stroke(QVector<QPointF>{QPointF(60, 50), QPointF(140, 80)}, false);
    stroke.setThickness(4.0);
    model->addChild(stroke);
    stroke->setOwner(model);
    return model;
}

ExportParams exportParams(ExportFileFormat format, const QRectF& area, int dpi)
{
    ExportParams params(format, false, dpi, area, QImage::Format_ARGB32, Qt::white);
    params.resolution = dpi;
    return params;
}

// The box around the pixels darker than mid grey (over white).
QRect inkBox(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 128 && qGray(p) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class ExportToFiles : public ControllerFixture
{
};

TEST_F(ExportToFiles, RasterSizeAndPlacementFollowTheAreaAndResolution)
{
    const TLrSection model = strokeModel();
    // The area starts at (50, 40): the stroke's start lands 10 and 10 points in.
    const QRectF area(50, 40, 100, 50);
    for (int dpi : {72, 144}) {
        const QString file = path(QStringLiteral("area%1.png").arg(dpi));
        ExportParams params = exportParams(ExportPNG, area, dpi);
        ASSERT_TRUE(TGraphicsPersistent(model)->exportTo(file, &params));
        const QImage image(file);
        const double u = dpi / 72.0;
        EXPECT_EQ(image.size(), QSize(int(100 * u), int(50 * u)));
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, 0)), 0) << "clear where nothing is painted";
        const QRect ink = inkBox(image);
        const double pen = 2.0 * u;
        EXPECT_NEAR(ink.left(), 10 * u, pen + 1);
        EXPECT_NEAR(ink.top(), 10 * u, pen + 1);
        EXPECT_NEAR(ink.right(), 90 * u, pen + 1);
        EXPECT_NEAR(ink.bottom(), 40 * u, pen + 1);
    }
    // JPEG: the background colour where nothing is painted.
    const QString jpg = path(QStringLiteral("area.jpg"));
    ExportParams params = exportParams(ExportJPG, area, 72);
    params.background = QColor(200, 220, 240);
    ASSERT_TRUE(TGraphicsPersistent(model)->exportTo(jpg, &params));
    const QColor corner = QImage(jpg).pixelColor(99, 0);
    EXPECT_NEAR(corner.red(), 200, 6);
    EXPECT_NEAR(corner.green(), 220, 6);
    EXPECT_NEAR(corner.blue(), 240, 6);
}

TEST_F(ExportToFiles, SvgKeepsOpenStrokesOpenAndTakesTheAreaAsItsViewBox)
{
    const TLrSection model = strokeModel();
    const QString file = path(QStringLiteral("stroke.svg"));
    ExportParams params = exportParams(ExportSVG, QRectF(50, 40, 100, 50), 72);
    ASSERT_TRUE(TGraphicsPersistent(model)->exportTo(file, &params));
    const QString svg = QString::fromUtf8(readFile(file));
    EXPECT_NE(svg.indexOf(QStringLiteral("viewBox=\"50 40 100 50\"")), -1) << svg.toStdString();
    const QRegularExpression pathData(QStringLiteral("\\sd=\"([^\"]*)\""));
    auto it = pathData.globalMatch(svg);
    int paths = 0;
    while (it.hasNext()) {
        const QString d = it.next().captured(1);
        ++paths;
        EXPECT_FALSE(d.trimmed().endsWith(QLatin1Char('Z'), Qt::CaseInsensitive)) << d.toStdString();
    }
    EXPECT_GE(paths, 1);
}

TEST_F(ExportToFiles, PdfPageIsTheAreaWithTheDrawingWhereItIsOnThePage)
{
    const QString pdftoppm = testsupport::findProgram("pdftoppm");
    QUILLION_REQUIRE(!pdftoppm.isEmpty() && !testsupport::findProgram("pdfinfo").isEmpty(), "poppler");
    const TLrSection model = strokeModel();
    const QString file = path(QStringLiteral("stroke.pdf"));
    ExportParams params = exportParams(ExportPDF, QRectF(50, 40, 100, 50), 72);
    ASSERT_TRUE(TGraphicsPersistent(model)->exportTo(file, &params));

    QProcess info;
    info.start(testsupport::findProgram("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(text);
    ASSERT_TRUE(size.hasMatch()) << text.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 100, 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), 50, 1.0);

    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
                            QStringLiteral("-singlefile"), file, path(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(path(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    const QRect ink = inkBox(page);
    EXPECT_NEAR(ink.left(), 20, 6);
    EXPECT_NEAR(ink.top(), 20, 6);
    EXPECT_NEAR(ink.right(), 180, 6);
    EXPECT_NEAR(ink.bottom(), 80, 6);
}

TEST_F(ExportToFiles, TheControllerExportsThePageOfTheDocument)
{
    // A 100 x 50 mm page at 72 dpi: as many pixels as whole points.
    vDocument document(QSizeF(100, 50), 72);
    {
        CurrentDocumentScope scope(document);
        TLrSection model(document.model());
        vCurve stroke(QVector<QPointF>{QPointF(10, 10), QPointF(200, 100)}, false);
        model->addChild(stroke);
        stroke->setOwner(model);
    }
    view->installDocument(document);
    const QString png = path(QStringLiteral("page.png"));
    ASSERT_TRUE(controller->exportProject(png, ExportPNG, 72));
    EXPECT_EQ(QImage(png).size(), QSize(int(100 / 25.4 * 72), int(50 / 25.4 * 72)));

    const QString eps = path(QStringLiteral("page.eps"));
    ASSERT_TRUE(controller->exportProject(eps, ExportEPS, -1));
    EXPECT_TRUE(readFile(eps).startsWith("%!PS-Adobe-3.0 EPSF-3.0\n"));

    // No known format: nothing is written.
    const QString other = path(QStringLiteral("page.jpeg"));
    EXPECT_FALSE(controller->exportProject(other, ExportOther, 300));
    EXPECT_FALSE(QFileInfo::exists(other));
    // A folder that does not exist: the export says it failed.
    EXPECT_FALSE(controller->exportProject(path(QStringLiteral("no/such/page.svg")), ExportSVG, 300));
    EXPECT_FALSE(controller->exportProject(path(QStringLiteral("no/such/page.pdf")), ExportPDF, 300));
    EXPECT_FALSE(controller->exportProject(path(QStringLiteral("no/such/page.png")), ExportPNG, 300));
}

} // namespace
