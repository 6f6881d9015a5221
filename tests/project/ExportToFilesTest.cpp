/*
 * Draws small models, exports them through exportTo or the controller's exportProject, and reads
 * the written files back to compare page size, placement and ink with values worked out from
 * points, millimetres and dpi. Pictures are measured with Qt, SVG and PostScript by matching their
 * text, and PDF with external programs, which also give a second opinion on the other formats.
 * Tests that go through the controller build a document, install it in the view and only then
 * export. Two tests write no files: they check how a file suffix and a command line are
 * interpreted.
 */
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

// QFileInfo::suffix returns what follows the last dot, so "noSuffix" reaches the function as no
// suffix and must give ExportOther. The table also pins that "JPG" is a known format while "jpeg"
// is not, which the controller test below relies on when it exports page.jpeg as ExportOther.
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

// The switch is case-sensitive: "--Export" with a .tiff destination passes because no export was
// asked for, while "--export" with a .tiff is refused. A destination needs the exact key "dst", a
// value, and no second equals sign. Resolutions from 1 to 2400 are accepted, with both ends and
// their outer neighbours 0 and 2401 in the table.
TEST(ConsoleArguments, UnusableArgumentsAreNamedAndOthersPass)
{
    const QString exe = QStringLiteral("quillion");
    const QString project = QStringLiteral("a.strx");
    const struct {
        // The program's name comes first, so a project has to stand between it and the switch; the
        // row that goes straight to "--export" reports "no project".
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
        // A row with a problem text asks only that the message contain it, so the wording around
        // it can change without touching the table.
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
    // The false leaves the curve open, which the SVG test depends on when it checks that no path
    // ends in a closing command.
    vCurve stroke(QVector<QPointF>{QPointF(60, 50), QPointF(140, 80)}, false);
    // The raster test's pen allowance is half of this width, so the two numbers have to change
    // together.
    stroke.setThickness(4.0);
    model->addChild(stroke);
    stroke->setOwner(model);
    return model;
}

// Bundles the settings the direct exportTo tests share; the area is in points. The result is a
// plain value the caller can still adjust before exporting, as the JPEG check does with the
// background.
ExportParams exportParams(ExportFileFormat format, const QRectF& area, int dpi)
{
    ExportParams params(format, false, dpi, area, QImage::Format_ARGB32, Qt::white);
    params.resolution = dpi;
    return params;
}

// The box around the pixels darker than mid grey (over white).
QRect inkBox(const QImage& picture)
{
    // One known format lets the alpha and grey tests below work alike for each picture. Alpha has
    // to be tested too, since a fully transparent pixel can hold black and would otherwise count
    // as ink.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Starts as a null rectangle, which uniting ignores, so the first inked pixel sets the box. A
    // picture without ink returns it still null. QRect's right and bottom are the last inked
    // column and row, not one past them.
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

// Adds nothing to ControllerFixture; it gives the tests below their own suite name.
class ExportToFiles : public ControllerFixture
{
};

TEST_F(ExportToFiles, RasterSizeAndPlacementFollowTheAreaAndResolution)
{
    const TLrSection model = strokeModel();
    // The area starts at (50, 40): the stroke's start lands 10 and 10 points in.
    const QRectF area(50, 40, 100, 50);
    // One pixel a point and then two, so the 100 x 50 point area must give 100 x 50 and 200 x 100
    // pixels. Placement that ignored the resolution would pass the first round and fail the
    // second.
    for (int dpi : {72, 144}) {
        const QString file = path(QStringLiteral("area%1.png").arg(dpi));
        ExportParams params = exportParams(ExportPNG, area, dpi);
        ASSERT_TRUE(TGraphicsPersistent(model)->exportTo(file, &params));
        const QImage image(file);
        const double u = dpi / 72.0;
        EXPECT_EQ(image.size(), QSize(int(100 * u), int(50 * u)));
        // The stroke falls from upper left to lower right, so the top right corner stays
        // unpainted.
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, 0)), 0) << "clear where nothing is painted";
        const QRect ink = inkBox(image);
        // Half the 4-point stroke width in pixels, as ink reaches that far around the centre line;
        // the extra 1 below allows for pixel rounding. The stroke's end (140, 80) less the area's
        // origin (50, 40) is (90, 40), so at 144 dpi the right edge is expected at 180, give or
        // take 5.
        const double pen = 2.0 * u;
        EXPECT_NEAR(ink.left(), 10 * u, pen + 1);
        EXPECT_NEAR(ink.top(), 10 * u, pen + 1);
        EXPECT_NEAR(ink.right(), 90 * u, pen + 1);
        EXPECT_NEAR(ink.bottom(), 40 * u, pen + 1);
    }
    // JPEG: the background colour where nothing is painted.
    const QString jpg = path(QStringLiteral("area.jpg"));
    ExportParams params = exportParams(ExportJPG, area, 72);
    // Replaces the helper's white with a colour that has three different channels, so swapped
    // channels or a white default would show.
    params.background = QColor(200, 220, 240);
    ASSERT_TRUE(TGraphicsPersistent(model)->exportTo(jpg, &params));
    // The last column of the 100-pixel row, away from the stroke. JPEG is lossy, hence the
    // allowance of 6 a channel.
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
    // The view box keeps the area's own origin, so the drawing's coordinates need no shift to
    // zero.
    EXPECT_NE(svg.indexOf(QStringLiteral("viewBox=\"50 40 100 50\"")), -1) << svg.toStdString();
    // The white space before the d keeps attributes that merely end in that letter, such as id,
    // from matching.
    const QRegularExpression pathData(QStringLiteral("\\sd=\"([^\"]*)\""));
    auto it = pathData.globalMatch(svg);
    int paths = 0;
    while (it.hasNext()) {
        const QString d = it.next().captured(1);
        ++paths;
        // SVG closes a subpath with Z or z alike. A closed stroke would gain a line back to its
        // start.
        EXPECT_FALSE(d.trimmed().endsWith(QLatin1Char('Z'), Qt::CaseInsensitive)) << d.toStdString();
    }
    // Without this count the loop would pass on a file that holds no path at all.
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
    // A PDF point is 1/72 inch, so the 100 x 50 point area should be reported as those same
    // numbers.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(text);
    ASSERT_TRUE(size.hasMatch()) << text.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 100, 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), 50, 1.0);

    // The page size alone would not show a misplaced drawing, so the page is rendered too. With
    // -singlefile, pdftoppm adds no page number to the name, which is why page.png can be opened
    // below.
    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
                            QStringLiteral("-singlefile"), file, path(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(path(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    const QRect ink = inkBox(page);
    // 144 dpi doubles each point: the stroke runs from (10, 10) to (90, 40) on the page, so from
    // (20, 20) to (180, 80) in pixels. Half the pen is 4 pixels, and 2 more allow for rendering.
    EXPECT_NEAR(ink.left(), 20, 6);
    EXPECT_NEAR(ink.top(), 20, 6);
    EXPECT_NEAR(ink.right(), 180, 6);
    EXPECT_NEAR(ink.bottom(), 80, 6);
}

TEST_F(ExportToFiles, TheControllerExportsThePageOfTheDocument)
{
    // A 100 x 50 mm page at 72 dpi: as many pixels as points, to the
    // nearest, 72 / 25.4 a millimetre.
    vDocument document(QSizeF(100, 50), 72);
    {
        // Lives only while the model is filled; the inner braces end it before the view takes the
        // document.
        CurrentDocumentScope scope(document);
        TLrSection model(document.model());
        vCurve stroke(QVector<QPointF>{QPointF(10, 10), QPointF(200, 100)}, false);
        model->addChild(stroke);
        stroke->setOwner(model);
    }
    view->installDocument(document);
    const QString png = path(QStringLiteral("page.png"));
    ASSERT_TRUE(controller->exportProject(png, ExportPNG, 72));
    // 100 mm is 283.46 pixels and 50 mm is 141.73, so the width rounds down and the height up.
    // Cutting off the fraction would give 141.
    EXPECT_EQ(QImage(png).size(), QSize(283, 142));

    const QString eps = path(QStringLiteral("page.eps"));
    // The vector exports that expect success here and in the table further down pass -1 in place
    // of a resolution.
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
    // At 150 dpi, a page cut to 99 mm would export 585 pixels wide instead of 590. The 6 x 4
    // picture is only about 1.06 x 0.71 mm, where any rounding of the page to whole units would be
    // plain to see.
    const struct {
        int width;
        int height;
        int dpi;
    } cases[] = {{590, 413, 150}, {2480, 3508, 300}, {6, 4, 144}};
    for (const auto& c : cases) {
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        // dpi / 72 is the picture's pixels per point: at 150 dpi that is 2.083, which makes 590
        // pixels about 283.2 points.
        const TPict picture(image, c.dpi / 72.0, c.dpi / 72.0);
        const vDocument document(picture, TLrSection());
        view->installDocument(document);
        const QString png = path(QStringLiteral("picture-%1.png").arg(c.width));
        ASSERT_TRUE(controller->exportProject(png, ExportPNG, c.dpi)) << c.width;
        // At the picture's resolution the page is the picture, pixel for pixel.
        EXPECT_EQ(QImage(png).size(), QSize(c.width, c.height)) << c.width << "x" << c.height << "@" << c.dpi;
    }
}

// The outputs' own account of their page, in points, read by their consumers.
struct PageReading
{
    QSizeF size;
    QString problem;
};

// Returns the program's standard output, or an empty string when it does not start, runs past a
// minute, crashes or exits with an error. Callers need no separate check: the empty text fails
// their pattern. Calls made for an output file ignore the result and look at the picture instead.
QString run(const char* program, const QStringList& arguments)
{
    QProcess process;
    process.start(testsupport::findProgram(program), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The pattern must capture two numbers, width first. Without a match the result is the default
// QSizeF, -1 by -1, which counts as empty and cannot equal a real page size.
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
    // The first colour is fully transparent and the second opaque black, so the ink should end at
    // the corners with no pen width beyond them.
    vCurve rect(corners, true, QColor(0, 0, 0, 0), QColor(0, 0, 0));
    model->addChild(rect);
    rect->setOwner(model);
}

// Pixels of `mm` millimetres at `dpi`, the nearest whole number.
int pixelsOf(double mm, double dpi)
{
    // An inch is 25.4 mm. For example, 150 mm at 150 dpi is 885.83 and gives 886, while 100 mm at
    // 72 dpi is 283.46 and gives 283.
    return int(std::lround(mm / 25.4 * dpi));
}

// Whether every pixel of the picture is ink.
bool allInk(const QImage& picture)
{
    // A picture that could not be loaded is null; it has to fail here, as the loops would find no
    // pixel to object to.
    if (picture.isNull())
        return false;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) < 128 || qGray(image.pixel(x, y)) >= 128)
                return false;
    return true;
}

// In every format the page is the document's size in true millimetres, as
// the format's own consumer reads it: PDF and SVG to a hundredth of a
// millimetre, pictures to the pixel, PostScript in a whole-point box around
// the exact one. A drawing that fills the page fills the file's page to its
// edges.
TEST_F(ExportToFiles, EveryFormatsPageIsThePagesSize)
{
    // Checked before anything is exported, since every program is needed by some case below.
    for (const char* program : {"identify", "pdfinfo", "pdftoppm", "rsvg-convert", "gs"})
        QUILLION_REQUIRE(!testsupport::findProgram(program).isEmpty(), program);

    // Chooses how a case's file is measured in the switch below; EPS and AI share the PostScript
    // reading.
    enum Reading { Raster, PdfInfo, SvgFile, PostScriptBox };
    struct Case
    {
        const char* file;
        ExportFileFormat format;
        // Enters the expected size only for the raster cases; the others are measured in points or
        // millimetres.
        int dpi;
        Reading reading;
    };
    const Case cases[] = {
        {"page72.png", ExportPNG, 72, Raster},   {"page600.png", ExportPNG, 600, Raster},
        {"page150.jpg", ExportJPG, 150, Raster}, {"page.pdf", ExportPDF, -1, PdfInfo},
        {"page.svg", ExportSVG, -1, SvgFile},    {"page.eps", ExportEPS, -1, PostScriptBox},
        {"page.ai", ExportAI, -1, PostScriptBox},
    };
    const double pointsPerMm = 72 / 25.4;
    // About 0.028 points, the limit for the PDF page, which pdfinfo reports in points.
    const double hundredth = 0.01 * pointsPerMm;
    // A 512-pixel picture at 72 dpi is 180.62 mm.
    const double picture = 512 * 25.4 / 72;
    // The sizes mix fractional and whole points: 150 mm is 425.2 points, the picture's page is 512
    // x 256, and 100 x 70 mm is 283.46 x 198.43. Rounding to whole points somewhere in an export
    // would show in the first and last.
    for (const QSizeF& mm : {QSizeF(150, 150), QSizeF(picture, picture / 2), QSizeF(100, 70)}) {
        const QSizeF extent = mm * pointsPerMm;
        vDocument document(mm, 72);
        {
            CurrentDocumentScope scope(document);
            // The section wraps the document's own model, so the rectangle added through it
            // becomes part of the document that is installed next.
            addFilledRect(TLrSection(document.model()), extent);
        }
        view->installDocument(document);
        for (const Case& c : cases) {
            // The page size is part of the name, so the three rounds do not overwrite each other's
            // files.
            const QString name = QStringLiteral("%1x%2-%3").arg(mm.width()).arg(mm.height()).arg(QLatin1String(c.file));
            const std::string what = name.toStdString();
            const QString file = path(name);
            ASSERT_TRUE(controller->exportProject(file, c.format, c.dpi)) << what;
            switch (c.reading) {
            case Raster: {
                // The size is read by a program other than Qt first, and Qt's reading of the same
                // file must then agree with it.
                const QSizeF pixels = numbersAfter(run("identify", {QStringLiteral("-format"), QStringLiteral("%w %h"), file}),
                                                   QStringLiteral("^(\\d+) (\\d+)"));
                EXPECT_EQ(pixels.toSize(), QSize(pixelsOf(mm.width(), c.dpi), pixelsOf(mm.height(), c.dpi))) << what;
                const QImage image(file);
                ASSERT_EQ(image.size(), pixels.toSize()) << what;
                // Ink to the edges: the last pixel is at least half covered.
                EXPECT_TRUE(allInk(image.copy(0, 0, image.width() - 1, image.height() - 1))) << what;
                // When the size was rounded up, the page ends inside the last column or row:
                // 885.83 pixels cover only 0.83 of column 886. The strict check above therefore
                // leaves out that edge, and this corner pixel gets looser limits for its blended
                // colour.
                const QRgb last = image.pixel(image.width() - 1, image.height() - 1);
                EXPECT_TRUE(qAlpha(last) > 100 && qGray(last) < 200) << what;
                break;
            }
            case PdfInfo: {
                const QSizeF page = numbersAfter(run("pdfinfo", {file}),
                                                 QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
                ASSERT_FALSE(page.isEmpty()) << what;
                EXPECT_LE(std::fabs(page.width() - extent.width()), hundredth) << what << " " << page.width();
                EXPECT_LE(std::fabs(page.height() - extent.height()), hundredth) << what << " " << page.height();
                // The drawing reaches the page's corners: at 720 dpi a point
                // is ten pixels, so a drawing off its place by a fraction of
                // a point leaves paper in a corner. The last whole pixels:
                const QSize full(int(std::floor(page.width() * 10)), int(std::floor(page.height() * 10)));
                // Each sample is 8 x 8 pixels. A page 425.197 points wide has 4251 whole pixels at
                // 720 dpi, so the far sample starts at 4243 and ends on the last whole one.
                for (const QPoint& corner : {QPoint(0, 0), QPoint(full.width() - 8, full.height() - 8)}) {
                    const QString out = path(QStringLiteral("corner"));
                    // -x, -y, -W and -H crop in pixels at the chosen resolution, so only the small
                    // corner is written, not a picture thousands of pixels wide.
                    run("pdftoppm", {QStringLiteral("-r"), QStringLiteral("720"), QStringLiteral("-x"),
                                     QString::number(corner.x()), QStringLiteral("-y"), QString::number(corner.y()),
                                     QStringLiteral("-W"), QStringLiteral("8"), QStringLiteral("-H"), QStringLiteral("8"),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), file, out});
                    EXPECT_TRUE(allInk(QImage(out + QStringLiteral(".png")))) << what << " corner " << corner.x();
                }
                break;
            }
            case SvgFile: {
                const QString svg = QString::fromUtf8(readFile(file));
                // Groups 3 and 4 are the width and height in points. The origin may be negative
                // and is not checked here.
                const QRegularExpressionMatch box =
                    QRegularExpression(QStringLiteral("viewBox=\"([-\\d.]+) ([-\\d.]+) ([\\d.]+) ([\\d.]+)\"")).match(svg);
                ASSERT_TRUE(box.hasMatch()) << what;
                EXPECT_NEAR(box.captured(3).toDouble(), extent.width(), 1e-3) << what;
                EXPECT_NEAR(box.captured(4).toDouble(), extent.height(), 1e-3) << what;
                // [^>]* keeps the search inside the svg start tag, and the pattern wants width
                // before height, both in mm. If either is missing, the size comes back as -1 and
                // both checks below fail.
                const QSizeF size = numbersAfter(svg, QStringLiteral("<svg[^>]*width=\"([\\d.]+)mm\"[^>]*height=\"([\\d.]+)mm\""));
                EXPECT_NEAR(size.width(), mm.width(), 0.01) << what;
                EXPECT_NEAR(size.height(), mm.height(), 0.01) << what;
                // rsvg at 254 dpi: ten pixels a millimetre.
                const QString png = file + QStringLiteral(".png");
                run("rsvg-convert", {QStringLiteral("-d"), QStringLiteral("254"), QStringLiteral("-p"),
                                     QStringLiteral("254"), QStringLiteral("-o"), png, file});
                const QSize drawn = QImage(png).size();
                EXPECT_NEAR(drawn.width(), mm.width() * 10, 1.0) << what;
                EXPECT_NEAR(drawn.height(), mm.height() * 10, 1.0) << what;
                break;
            }
            case PostScriptBox: {
                // The header comments stand at the start of the file, so 4096 bytes are enough to
                // find both boxes. Latin-1 maps each byte to one character, so no byte can upset
                // the conversion.
                const QString text = QString::fromLatin1(readFile(file).left(4096));
                const QString number = QStringLiteral("([-\\d.]+)");
                const QRegularExpressionMatch whole = QRegularExpression(
                    QStringLiteral("%%BoundingBox: (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)\\n")).match(text);
                // One arg call fills all four places, since QString::arg replaces every occurrence
                // of the marker.
                const QRegularExpressionMatch exact = QRegularExpression(
                    QStringLiteral("%%HiResBoundingBox: %1 %1 %1 %1\\n").arg(number)).match(text);
                ASSERT_TRUE(whole.hasMatch()) << what;
                ASSERT_TRUE(exact.hasMatch()) << what;
                // The whole-point box must contain the exact one, so its upper corner rounds up:
                // 425.2 points become 426.
                EXPECT_EQ(whole.captured(3).toInt(), int(std::ceil(extent.width()))) << what;
                EXPECT_EQ(whole.captured(4).toInt(), int(std::ceil(extent.height()))) << what;
                // Takes the difference of the corners, so the exact box may start away from zero
                // and still has to have the page's size.
                EXPECT_NEAR(exact.captured(3).toDouble() - exact.captured(1).toDouble(), extent.width(), 1e-3) << what;
                EXPECT_NEAR(exact.captured(4).toDouble() - exact.captured(2).toDouble(), extent.height(), 1e-3) << what;
                if (c.format == ExportEPS) {
                    // Ghostscript crops to the box it reads: ten pixels a
                    // millimetre at 254 dpi.
                    const QString png = file + QStringLiteral(".png");
                    // -dEPSCrop makes the page the file's bounding box. -dBATCH and -dNOPAUSE make
                    // Ghostscript finish without waiting for input, which would otherwise run into
                    // the time limit in run().
                    run("gs", {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                               QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"), QStringLiteral("-r254"),
                               QStringLiteral("-sDEVICE=pnggray"), QStringLiteral("-sOutputFile=") + png, file});
                    const QSize drawn = QImage(png).size();
                    // One pixel is tight enough to tell the boxes apart: 150 mm should give 1500
                    // pixels, while the whole-point box of 426 points would give about 1503.
                    EXPECT_NEAR(drawn.width(), mm.width() * 10, 1.0) << what;
                    EXPECT_NEAR(drawn.height(), mm.height() * 10, 1.0) << what;
                }
                break;
            }
            }
        }
    }
}

} // namespace
