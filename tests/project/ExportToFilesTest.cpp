#include "ProjectTestSupport.h"

#include "geometry/vCurve.h"
#include "model/ExportParams.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "support/RequiredTool.h"
#include "templates/TPict.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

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
    // A 100 x 50 mm page at 72 dpi: as many pixels as whole points, 2.83 a
    // millimetre.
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
    EXPECT_EQ(QImage(png).size(), QSize(int(100 * 2.83), int(50 * 2.83)));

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

// A page made from a picture exports at the picture's own size: 590 x 413
// pixels at 150 dpi are a page of 99.9 x 69.9 mm, not of 99 x 69.
TEST_F(ExportToFiles, APageMadeFromAPictureExportsAtThePicturesSize)
{
    const struct {
        int width;
        int height;
        int dpi;
    } cases[] = {{590, 413, 150}, {2480, 3508, 300}, {6, 4, 144}};
    for (const auto& c : cases) {
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        const TPict picture(image, c.dpi / 72.0, c.dpi / 72.0);
        const vDocument document(picture, TLrSection());
        view->installDocument(document);
        const QString png = path(QStringLiteral("picture-%1.png").arg(c.width));
        ASSERT_TRUE(controller->exportProject(png, ExportPNG, c.dpi)) << c.width;
        // The page's millimetres at 2.83 points each, in pixels of the
        // resolution: the picture's pixels, give or take the 2.83's rounding.
        const double perPixel = 25.4 / c.dpi * 2.83 * c.dpi / 72.0;
        const QSize expected(int(c.width * perPixel), int(c.height * perPixel));
        EXPECT_EQ(QImage(png).size(), expected) << c.width << "x" << c.height << "@" << c.dpi;
    }
}

// The outputs' own account of their page, in points, read by their consumers.
struct PageReading
{
    QSizeF size;
    QString problem;
};

QString run(const char* program, const QStringList& arguments)
{
    QProcess process;
    process.start(testsupport::findProgram(program), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QSizeF numbersAfter(const QString& text, const QString& pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// A filled rectangle from the origin to `extent`, no outline.
void addFilledRect(const TLrSection& model, const QSizeF& extent)
{
    const QVector<QPointF> corners{QPointF(0, 0), QPointF(extent.width(), 0),
                                   QPointF(extent.width(), extent.height()), QPointF(0, extent.height())};
    vCurve rect(corners, true, QColor(0, 0, 0, 0), QColor(0, 0, 0));
    model->addChild(rect);
    rect->setOwner(model);
}

// In every format the page is the page the drawing is measured on (the
// document's millimetres at 2.83 points each): a drawing that fills that page
// fills the file's page to its edges and leaves nothing of it over.
TEST_F(ExportToFiles, EveryFormatsPageIsTheExtentOfTheDrawing)
{
    for (const char* program : {"identify", "pdfinfo"})
        QUILLION_REQUIRE(!testsupport::findProgram(program).isEmpty(), program);

    enum Reading { Raster, PdfInfo, SvgFile, PostScriptBox };
    struct Case
    {
        const char* file;
        ExportFileFormat format;
        int dpi;
        Reading reading;
    };
    const Case cases[] = {
        {"page72.png", ExportPNG, 72, Raster},   {"page150.png", ExportPNG, 150, Raster},
        {"page150.jpg", ExportJPG, 150, Raster}, {"page.pdf", ExportPDF, -1, PdfInfo},
        {"page.svg", ExportSVG, -1, SvgFile},    {"page.eps", ExportEPS, -1, PostScriptBox},
        {"page.ai", ExportAI, -1, PostScriptBox},
    };
    for (const QSizeF& mm : {QSizeF(210, 297), QSizeF(100, 70)}) {
        const QSizeF extent(mm.width() * 2.83, mm.height() * 2.83);
        vDocument document(mm, 72);
        {
            CurrentDocumentScope scope(document);
            addFilledRect(TLrSection(document.model()), extent);
        }
        view->installDocument(document);
        for (const Case& c : cases) {
            const QString name = QStringLiteral("%1x%2-%3").arg(mm.width()).arg(mm.height()).arg(QLatin1String(c.file));
            const std::string what = name.toStdString();
            const QString file = path(name);
            ASSERT_TRUE(controller->exportProject(file, c.format, c.dpi)) << what;
            switch (c.reading) {
            case Raster: {
                // Whole pixels: the page ends within the last pixel the
                // drawing reaches, and that pixel is ink.
                const QSizeF pixels = numbersAfter(run("identify", {QStringLiteral("-format"), QStringLiteral("%w %h"), file}),
                                                   QStringLiteral("^(\\d+) (\\d+)"));
                ASSERT_FALSE(pixels.isEmpty()) << what;
                const double u = c.dpi / 72.0;
                EXPECT_LE(pixels.width(), extent.width() * u) << what;
                EXPECT_GT(pixels.width() + 1, extent.width() * u) << what;
                EXPECT_LE(pixels.height(), extent.height() * u) << what;
                EXPECT_GT(pixels.height() + 1, extent.height() * u) << what;
                const QImage image(file);
                ASSERT_EQ(image.size(), pixels.toSize()) << what;
                const QRgb corner = image.pixel(image.width() - 1, image.height() - 1);
                EXPECT_GT(qAlpha(corner), 250) << what;
                EXPECT_LT(qGray(corner), 40) << what;
                break;
            }
            case PdfInfo: {
                // The page is a whole number of points.
                const QSizeF page = numbersAfter(run("pdfinfo", {file}),
                                                 QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
                ASSERT_FALSE(page.isEmpty()) << what;
                EXPECT_LE(std::fabs(page.width() - extent.width()), 0.5) << what;
                EXPECT_LE(std::fabs(page.height() - extent.height()), 0.5) << what;
                break;
            }
            case SvgFile: {
                // The view box is the page exactly; the document's size is
                // the page in whole points, given in millimetres.
                const QString svg = QString::fromUtf8(readFile(file));
                const QRegularExpressionMatch box =
                    QRegularExpression(QStringLiteral("viewBox=\"([-\\d.]+) ([-\\d.]+) ([\\d.]+) ([\\d.]+)\"")).match(svg);
                ASSERT_TRUE(box.hasMatch()) << what;
                EXPECT_NEAR(box.captured(3).toDouble(), extent.width(), 1e-3) << what;
                EXPECT_NEAR(box.captured(4).toDouble(), extent.height(), 1e-3) << what;
                const QSizeF size = numbersAfter(svg, QStringLiteral("<svg[^>]*width=\"([\\d.]+)mm\"[^>]*height=\"([\\d.]+)mm\""));
                ASSERT_FALSE(size.isEmpty()) << what;
                EXPECT_LE(std::fabs(size.width() / 25.4 * 72 - extent.width()), 0.5) << what;
                EXPECT_LE(std::fabs(size.height() / 25.4 * 72 - extent.height()), 0.5) << what;
                break;
            }
            case PostScriptBox: {
                const QString text = QString::fromLatin1(readFile(file).left(4096));
                const QRegularExpressionMatch box = QRegularExpression(QStringLiteral(
                    "%%BoundingBox: ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+)\\n")).match(text);
                ASSERT_TRUE(box.hasMatch()) << what;
                EXPECT_NEAR(box.captured(3).toDouble() - box.captured(1).toDouble(), extent.width(), 1e-3) << what;
                EXPECT_NEAR(box.captured(4).toDouble() - box.captured(2).toDouble(), extent.height(), 1e-3) << what;
                break;
            }
            }
        }
    }
}

} // namespace
