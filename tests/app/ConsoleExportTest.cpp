// The console export through the real executable, each output opened by the
// program that reads that format.

#include "ExampleProject.h"

#include "project/vProjectHandler.h"
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QResource>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

namespace {

// What one run of the program left behind. The values set here stand for a run that did not end.
// status counts only beside finished: it holds the exit code of a normal end, or -1 after a crash
// or a kill, so a test looks at finished first where a hang is possible.
struct Outcome
{
    bool finished = false;
    int status = -1;
    QString err;
    QString out;
};

// The page of the example in points, computed here from its millimetres at
// 72 / 25.4 points each.
const double PageWidthPt = example::PageWidthMM * 72 / 25.4;
const double PageHeightPt = example::PageHeightMM * 72 / 25.4;

// The tests share one temporary folder, made once for the suite, and each output stays there until
// the suite ends. A new test must therefore choose file names that no other test uses or expects
// to be absent, such as never.png.
class ConsoleExport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the first call of path(), project() or runtime(), which
        // all go through this pointer.
        _dir = new QTemporaryDir;
        QByteArray bytes;
        ASSERT_TRUE(vProjectHandler::projectFileBytes(example::exampleDocument(), Qt::white, bytes));
        QFile file(path(QStringLiteral("example.strx")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and its buffer written out, when it goes out of scope at the end of
        // this function, before a test starts the program on it.
        file.write(bytes);
        // Qt warns on standard error when the runtime folder is unset or not
        // the user's alone, and the runs are judged by all they write there.
        ASSERT_TRUE(QDir().mkpath(runtime()));
        // Owner-only access is mode 0700. It is set after mkpath because the folder must exist
        // first, and a folder made under the usual umask would be open to others.
        ASSERT_TRUE(QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    static void TearDownTestSuite()
    {
        // Deleting the object also removes the folder with everything the runs wrote into it.
        delete _dir;
        _dir = nullptr;
    }

    // Only joins the names and creates nothing, so it also serves for files that are meant to be
    // missing.
    static QString path(const QString& name) { return _dir->filePath(name); }
    static QString project() { return path(QStringLiteral("example.strx")); }
    static QString runtime() { return path(QStringLiteral("runtime")); }

    // Runs the program without a display, with settings of its own and no
    // input: a question in a window would hang it, which the time limit catches.
    static Outcome quillion(const QStringList& arguments, const QString& loggingRules = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Rules inherited from the developer's shell could add debug lines to standard error and
        // upset the tests that compare that text, so logging is set by the argument alone.
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (!loggingRules.isEmpty())
            env.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
        // Settings and data are kept under the temporary folder, so the user's own configuration
        // neither influences a run nor is changed by it.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        QProcess process;
        process.setProcessEnvironment(env);
        // Reading from the null device gives end of file at once, so the program cannot wait for
        // typing.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(QUILLION_EXECUTABLE), arguments);
        Outcome run;
        // The limit is in milliseconds, thus four minutes. The result is false as well when the
        // program could not be started.
        run.finished = process.waitForFinished(240000);
        if (!run.finished) {
            // The second wait lets the killed process be collected before its status and output
            // are read, and before the QProcess object is destroyed.
            process.kill();
            process.waitForFinished();
        }
        // An exit code has a meaning only after a normal exit. A crash becomes -1, so it cannot
        // pass for the 0 of success.
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        return run;
    }

    static Outcome exportTo(const QString& name, const QStringList& extra = {})
    {
        // The extra arguments follow the project, the switch and the destination. The destination
        // is inside the shared folder, so callers give a bare file name and read the result back
        // through path(name).
        return quillion(QStringList{project(), QStringLiteral("--export"), QStringLiteral("dst=") + path(name)} + extra);
    }

    static QTemporaryDir* _dir;
};

QTemporaryDir* ConsoleExport::_dir = nullptr;

// Runs one of the outside programs and reports whether it ended in time, normally and with code 0.
// The output is handed over on failure too, so a test can print what the program complained about.
bool tool(const char* name, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    // Standard error is joined to standard output so that readAll below gets both, error messages
    // included.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(testsupport::findProgram(name), arguments);
    // The order matters: the exit status and code are looked at only once the process is known to
    // have ended.
    const bool ok = process.waitForFinished(240000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return ok;
}

// Mean darkness of the picture laid over white: 0 blank, 1 black.
double inkCoverage(const QImage& picture)
{
    // This format has 32 bits a pixel, which lets a scan line be read as QRgb, and its colours are
    // not multiplied by alpha, so grey below is the paint's own shade.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    double ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double alpha = qAlpha(line[x]) / 255.0;
            const double grey = qGray(line[x]) / 255.0;
            // Over white a pixel shows alpha * grey + (1 - alpha), and its darkness is what is
            // missing from 1, alpha * (1 - grey). Opaque grey 128 adds 1 - 128/255, about 0.498;
            // black with alpha 128 adds about 0.502.
            ink += alpha * (1.0 - grey);
        }
    }
    // A null picture would divide by zero. It counts as blank instead, so an output that could not
    // be read fails a test that expects ink.
    return image.isNull() ? 0.0 : ink / (double(image.width()) * image.height());
}

// Asks a program other than Qt for the picture's size. Output such as "1240 1754" becomes 1240 x
// 1754; a failed run, or warnings mixed into the output, give an invalid size, which equals no
// expected one.
QSize identifiedSize(const QString& file)
{
    QString output;
    if (!tool("identify", {QStringLiteral("-format"), QStringLiteral("%w %h"), file}, &output))
        return QSize();
    const QStringList parts = output.trimmed().split(QLatin1Char(' '));
    return parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
}

// The CRC-32 of PNG chunks, bit by bit.
quint32 pngCrc(const QByteArray& bytes)
{
    // The register starts with all bits set and is inverted at the end, as CRC-32 requires. Empty
    // input therefore gives 0.
    quint32 crc = 0xffffffffu;
    for (char ch : bytes) {
        // The cast keeps a byte such as 0x89 from being sign-extended, where char is signed, and
        // flipping the upper 24 bits.
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

// A PNG whose header claims 30000 x 30000 pixels (3.6 GB of ARGB) over a few bytes.
QByteArray hugePngHeader()
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The chunk's type and data are gathered in one array because the checksum covers both, while
    // the length written before them does not count the type.
    QByteArray ihdr("IHDR", 4);
    char size[8];
    qToBigEndian<quint32>(30000, size);
    qToBigEndian<quint32>(30000, size + 4);
    // The explicit length 5 keeps the zero bytes, where a plain C string would end after two. They
    // are 8 bits a channel, colour type 6 (RGB with alpha), and zero for compression, filter and
    // interlace.
    ihdr.append(size, 8).append("\x08\x06\x00\x00\x00", 5);
    char number[4];
    // 13 is the data alone: 4 bytes of width, 4 of height and the 5 above.
    qToBigEndian<quint32>(13, number);
    png.append(number, 4).append(ihdr);
    // The checksum has to be right, or a reader could reject the header as damaged before it looks
    // at the size, which is what the test is after.
    qToBigEndian<quint32>(pngCrc(ihdr), number);
    png.append(number, 4);
    return png.append(QByteArray(64, '\0'));
}

// A file that cannot be opened gives the same empty array as an empty file, so callers must check
// the content.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Exports the same page in four formats at one resolution, then compares sizes and ink. The PNG is
// the yardstick: the JPEG is measured directly, while the PDF and the SVG are first turned into
// pixels by outside programs at that resolution.
TEST_F(ConsoleExport, RasterOutputsHaveThePageSizeAndAgreeWithThePdfInInk)
{
    QUILLION_REQUIRE(!testsupport::findProgram("identify").isEmpty(), "ImageMagick (identify)");
    QUILLION_REQUIRE(!testsupport::findProgram("pdfinfo").isEmpty(), "poppler (pdfinfo)");
    // Fine enough that the rasterisers' different treatment of the thinnest
    // strokes' edges stays small beside the ink itself.
    const int dpi = 300;
    QUILLION_REQUIRE(!testsupport::findProgram("rsvg-convert").isEmpty(), "rsvg (rsvg-convert)");
    for (const char* name : {"out.png", "out.jpg", "out.pdf", "page.svg"}) {
        const Outcome run = exportTo(QString::fromLatin1(name), {QStringLiteral("res=%1").arg(dpi)});
        ASSERT_TRUE(run.finished) << name;
        ASSERT_EQ(run.status, 0) << name << ": " << run.err.toStdString();
        // Scaling set after the application object would be ignored, with a warning.
        EXPECT_FALSE(run.err.contains(QLatin1String("must be set before QCoreApplication"))) << name;
    }
    // Points become pixels at dpi / 72 and are rounded, not cut. A page 210 mm wide would be
    // 595.28 points and, at 300 dpi, 2480.3 pixels, hence 2480.
    const QSize expected(int(std::lround(PageWidthPt * dpi / 72.0)), int(std::lround(PageHeightPt * dpi / 72.0)));
    EXPECT_EQ(identifiedSize(path(QStringLiteral("out.png"))), expected);
    EXPECT_EQ(identifiedSize(path(QStringLiteral("out.jpg"))), expected);

    // The PDF page is the document's page in points.
    QString info;
    ASSERT_TRUE(tool("pdfinfo", {path(QStringLiteral("out.pdf"))}, &info)) << info.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), PageWidthPt, 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), PageHeightPt, 1.0);
    // The line break right after the 1 keeps page counts such as 10 or 12 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();

    // With -singlefile the output name gets no page number. The last argument has no suffix
    // because pdftoppm adds .png itself, which gives the pdfpage.png read below.
    ASSERT_TRUE(tool("pdftoppm", {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                  QStringLiteral("-singlefile"), path(QStringLiteral("out.pdf")),
                                  path(QStringLiteral("pdfpage"))}));
    const QImage png(path(QStringLiteral("out.png")));
    const QImage jpg(path(QStringLiteral("out.jpg")));
    const QImage pdf(path(QStringLiteral("pdfpage.png")));
    ASSERT_FALSE(png.isNull());
    ASSERT_FALSE(pdf.isNull());
    // The PDF page is a whole number of points.
    EXPECT_NEAR(pdf.width(), expected.width(), 0.5 * dpi / 72.0 + 1);
    // Rounding to whole points shifts a side by up to half a point, about 2.1 pixels at 300 dpi,
    // and one more pixel is left for rounding to pixels: about 3.1 in all.
    EXPECT_NEAR(pdf.height(), expected.height(), 0.5 * dpi / 72.0 + 1);

    const double inkPng = inkCoverage(png);
    const double inkJpg = inkCoverage(jpg);
    const double inkPdf = inkCoverage(pdf);
    // The engraving covers a good part of the page, and never all of it.
    EXPECT_GT(inkPng, 0.05);
    EXPECT_LT(inkPng, 0.95);
    // The tolerance is relative, 3 percent of the PNG's ink: with a coverage of 0.20 the others
    // may differ by 0.006.
    EXPECT_NEAR(inkJpg, inkPng, 0.03 * inkPng);
    EXPECT_NEAR(inkPdf, inkPng, 0.03 * inkPng);
    // The two resolution options, horizontal and vertical, bring the SVG to the same pixel density
    // as the PNG, so that thin strokes weigh alike in both.
    ASSERT_TRUE(tool("rsvg-convert", {QStringLiteral("-d"), QString::number(dpi), QStringLiteral("-p"),
                                      QString::number(dpi), QStringLiteral("-o"), path(QStringLiteral("svgpage.png")),
                                      path(QStringLiteral("page.svg"))}));
    EXPECT_NEAR(inkCoverage(QImage(path(QStringLiteral("svgpage.png")))), inkPng, 0.03 * inkPng);

    // The PNG is see-through where nothing is painted; the JPEG shows the
    // page colour (white) there.
    const QImage argb = png.convertToFormat(QImage::Format_ARGB32);
    const QImage rgb = jpg.convertToFormat(QImage::Format_RGB32);
    qint64 clear = 0;
    double light = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            // Only fully transparent pixels count. Half-covered ones at the edges of strokes would
            // bring ink into the average.
            if (qAlpha(argb.pixel(x, y)) == 0) {
                ++clear;
                light += qGray(rgb.pixel(x, y));
            }
        }
    }
    // Shows that the PNG has transparent places at all, and guards the division in the next check.
    ASSERT_GT(clear, 0);
    // The bound is below 255 because JPEG compression is lossy and smears some of the dark strokes
    // into the white beside them.
    EXPECT_GT(light / clear, 235.0);
}

// Hands each vector format to a program that interprets it, so a file that is merely present but
// malformed does not pass. No resolution is given, so the exports use the program's default.
TEST_F(ConsoleExport, VectorOutputsAreReadByTheirConsumers)
{
    const QString gs = testsupport::findProgram("gs");
    QUILLION_REQUIRE(!gs.isEmpty(), "Ghostscript (gs)");
    QUILLION_REQUIRE(!testsupport::findProgram("rsvg-convert").isEmpty(), "rsvg (rsvg-convert)");
    for (const char* name : {"out.svg", "out.eps", "out.ai"}) {
        const Outcome run = exportTo(QString::fromLatin1(name));
        ASSERT_TRUE(run.finished) << name;
        ASSERT_EQ(run.status, 0) << name << ": " << run.err.toStdString();
    }

    // SVG: rsvg renders the page with the engraving on it.
    ASSERT_TRUE(tool("rsvg-convert", {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"),
                                      path(QStringLiteral("svg.png")), path(QStringLiteral("out.svg"))}));
    const QImage svg(path(QStringLiteral("svg.png")));
    ASSERT_FALSE(svg.isNull());
    // rsvg gives 96 pixels an inch for a size in millimetres.
    EXPECT_NEAR(svg.width(), PageWidthPt * 96.0 / 72.0, 2.0);
    EXPECT_NEAR(svg.height(), PageHeightPt * 96.0 / 72.0, 2.0);
    EXPECT_GT(inkCoverage(svg), 0.05);

    // EPS: Ghostscript cut to the bounding box finds ink inside it.
    QString output;
    // At 72 dots an inch one pixel is one point, so the picture's size can be compared with the
    // page in points directly. EPSCrop takes the size from the file's bounding box, which puts
    // that box to the test too.
    ASSERT_TRUE(tool("gs", {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                            QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"), QStringLiteral("-r72"),
                            QStringLiteral("-sDEVICE=png16m"),
                            QStringLiteral("-sOutputFile=") + path(QStringLiteral("eps.png")),
                            path(QStringLiteral("out.eps"))},
                     &output))
        << output.toStdString();
    const QImage eps(path(QStringLiteral("eps.png")));
    ASSERT_FALSE(eps.isNull());
    EXPECT_NEAR(eps.width(), PageWidthPt, 2.0);
    EXPECT_NEAR(eps.height(), PageHeightPt, 2.0);
    EXPECT_GT(inkCoverage(eps), 0.05);

    // AI: its envelope, and with our prolog it runs as PostScript.
    const QString ai = QString::fromUtf8(readAll(path(QStringLiteral("out.ai"))));
    EXPECT_TRUE(ai.startsWith(QStringLiteral("%!PS-Adobe-3.0\n%%Creator: Quillion\n")));
    EXPECT_TRUE(ai.endsWith(QStringLiteral("Adobe_packedarray /terminate get exec\n%%EOF\n")));
    EXPECT_NE(ai.indexOf(QStringLiteral("%%Trailer\nAdobe_Illustrator_AI3 /terminate get exec\n")), -1);
    // The prolog comes from the resources built into this test program, not from a file on disk.
    QFile prologFile(QStringLiteral(":/headers/resources/files/header_eps.txt"));
    ASSERT_TRUE(prologFile.open(QIODevice::ReadOnly));
    const QString prolog = QString::fromUtf8(prologFile.readAll());
    QFile withProlog(path(QStringLiteral("ai.ps")));
    ASSERT_TRUE(withProlog.open(QIODevice::WriteOnly));
    // The new first line replaces the file's own, which section(…, 1) drops, so the prolog can
    // stand between header and body. The userdict lines must follow the prolog and precede the
    // body: they make its dictionary known under the name the trailer uses, and add a pattern
    // dictionary whose terminate does nothing.
    withProlog.write((QStringLiteral("%!PS-Adobe-3.0\n") + prolog
                      + QStringLiteral("userdict /Adobe_Illustrator_AI3 Adobe_IllustratorA_AI3 put\n"
                                       "userdict /Adobe_pattern_AI3 2 dict dup begin /terminate { } def end put\n")
                      + ai.section(QLatin1Char('\n'), 1))
                         .toUtf8());
    // Closing writes out the buffer; Ghostscript opens the file by name and would otherwise find
    // it incomplete.
    withProlog.close();
    // The nullpage device draws nothing, so this checks only that the PostScript runs to its end
    // without an error.
    EXPECT_TRUE(tool("gs", {QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                            QStringLiteral("-sDEVICE=nullpage"), withProlog.fileName()},
                     &output))
        << output.toStdString();
}

// Exports the project twice, replacing its picture through img= with an almost black and then an
// almost white one. If the argument were ignored, both results would hold the same ink and the
// comparison would fail.
TEST_F(ConsoleExport, AnotherPictureChangesTheEngraving)
{
    QImage dark(200, 150, QImage::Format_RGB32);
    dark.fill(QColor(30, 30, 30));
    QImage light(200, 150, QImage::Format_RGB32);
    light.fill(QColor(240, 240, 240));
    ASSERT_TRUE(dark.save(path(QStringLiteral("dark.png"))));
    ASSERT_TRUE(light.save(path(QStringLiteral("light.png"))));
    for (const char* name : {"dark", "light"}) {
        const Outcome run = exportTo(QStringLiteral("%1-out.png").arg(QLatin1String(name)),
                                 {QStringLiteral("res=72"), QStringLiteral("img=") + path(QLatin1String(name) + QStringLiteral(".png"))});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
    }
    const double inkDark = inkCoverage(QImage(path(QStringLiteral("dark-out.png"))));
    const double inkLight = inkCoverage(QImage(path(QStringLiteral("light-out.png"))));
    // The fills are far apart, with a darkness of about 0.88 against 0.06, so a factor of 1.5
    // leaves ample room for how the engraving turns shade into strokes.
    EXPECT_GT(inkDark, inkLight * 1.5) << inkDark << " " << inkLight;
}

// The usage text that every start prints: what a run that stops at once on
// its arguments writes before its reason.
QStringList usageLines(const Outcome& refused)
{
    // The text ends with a line break, so the split leaves an empty last item. Peeling from the
    // end drops that and the reason; the usage heading stays, since its capital "Quillion " does
    // not match the lower-case prefix.
    QStringList lines = refused.err.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && (lines.last().isEmpty() || lines.last().startsWith(QLatin1String("quillion: "))))
        lines.removeLast();
    return lines;
}

TEST_F(ConsoleExport, AGoodRunPrintsTheUsageTextAndNothingMore)
{
    // Without a destination the run stops at its arguments, which yields the usage text to compare
    // with; the test need not hold a copy of it.
    const Outcome refused = quillion({project(), QStringLiteral("--export")});
    ASSERT_NE(refused.status, 0);
    const QStringList usage = usageLines(refused);
    // An empty list here would let runs that print nothing pass as correct.
    ASSERT_FALSE(usage.isEmpty());
    ASSERT_TRUE(usage.first().startsWith(QLatin1String("Quillion "))) << refused.err.toStdString();
    for (const char* name : {"quiet.pdf", "quiet.png", "quiet.svg"}) {
        SCOPED_TRACE(name);
        const Outcome run = exportTo(QString::fromLatin1(name), {QStringLiteral("res=72")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(QFileInfo(path(QString::fromLatin1(name))).size() > 0);
        QStringList printed = run.err.split(QLatin1Char('\n'));
        // Only empty lines are dropped here, not those starting with "quillion: ", so a message
        // from a successful run shows up as a difference.
        while (!printed.isEmpty() && printed.last().isEmpty())
            printed.removeLast();
        EXPECT_EQ(printed, usage) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }

    // The program's own debug lines are there for whoever asks for them.
    const Outcome told = quillion({project(), QStringLiteral("--export"),
                                   QStringLiteral("dst=") + path(QStringLiteral("told.pdf"))},
                                  QStringLiteral("quillion.debug=true"));
    EXPECT_EQ(told.status, 0);
    EXPECT_TRUE(told.err.contains(QStringLiteral("Read: ") + project())) << told.err.toStdString();
}

TEST_F(ConsoleExport, FailuresEndWithAStatusAndAReasonAndWriteNothing)
{
    QFile broken(path(QStringLiteral("broken.strx")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<Project><unclosed");
    // Each file is closed before the runs begin, since the program reads it from another process
    // and would not see bytes still in the buffer.
    broken.close();
    QFile notPicture(path(QStringLiteral("not-a-picture.png")));
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("no pixels here");
    notPicture.close();
    QFile huge(path(QStringLiteral("huge.png")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(hugePngHeader());
    huge.close();

    // One command line and a piece of text that must occur in what the program writes to standard
    // error.
    struct Case {
        QStringList arguments;
        const char* reason;
    };
    const QString dst = QStringLiteral("dst=") + path(QStringLiteral("never.png"));
    const QString exportSwitch = QStringLiteral("--export");
    // Most cases share never.png as destination and differ from a good command in one respect, so
    // the reason points to that. The name never.jpeg is refused although .jpg is accepted
    // elsewhere, and res=2401 shows a refusal at the upper end.
    const Case cases[] = {
        {{path(QStringLiteral("missing.strx")), exportSwitch, dst}, "cannot read project"},
        {{path(QStringLiteral("broken.strx")), exportSwitch, dst}, "error 5"},
        {{path(QStringLiteral("example.txt")), exportSwitch, dst}, "cannot open"},
        {{exportSwitch, dst}, "no project file"},
        {{project(), exportSwitch}, "no destination"},
        {{project(), exportSwitch, QStringLiteral("dst=") + path(QStringLiteral("never.tiff"))}, "cannot export"},
        {{project(), exportSwitch, QStringLiteral("dst=") + path(QStringLiteral("never.jpeg"))}, "cannot export"},
        {{project(), exportSwitch, dst, QStringLiteral("res=0")}, "resolution"},
        {{project(), exportSwitch, dst, QStringLiteral("res=2401")}, "resolution"},
        {{project(), exportSwitch, dst, QStringLiteral("res=abc")}, "resolution"},
        {{project(), exportSwitch, dst, QStringLiteral("img=") + path(QStringLiteral("nothere.png"))}, "cannot be used"},
        {{project(), exportSwitch, dst, QStringLiteral("img=") + path(QStringLiteral("not-a-picture.png"))},
         "cannot be used"},
        {{project(), exportSwitch, dst, QStringLiteral("img=") + path(QStringLiteral("huge.png"))}, "larger than"},
        {{project(), exportSwitch, QStringLiteral("dst=") + path(QStringLiteral("no/such/folder/x.png"))},
         "export to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome run = quillion(c.arguments);
        ASSERT_TRUE(run.finished) << "the run did not end";
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.indexOf(QLatin1String("quillion: ")), -1) << run.err.toStdString();
        EXPECT_NE(run.err.indexOf(QLatin1String(c.reason)), -1) << run.err.toStdString();
        // Checked after every case, so the first one to leave a file behind is the one named in
        // the trace.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("never.png"))));
    }

    // A destination where no file can be made, for every user: the message
    // says why, as the file system gives the reason, for each format.
    QFile plain(path(QStringLiteral("plain")));
    // An ordinary file used as a folder stops even the superuser, whom missing write permission
    // would not.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("a file, not a folder");
    plain.close();
    for (const char* suffix : {"pdf", "svg", "ai", "eps", "png", "jpg"}) {
        SCOPED_TRACE(suffix);
        const QString target = path(QStringLiteral("plain/x.")) + QLatin1String(suffix);
        // The test tries the same destination itself to learn the system's wording, which depends
        // on the platform, and expects the program to repeat it. The two assertions make sure
        // there is a failure and a text to compare.
        QSaveFile probe(target);
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
        ASSERT_FALSE(probe.errorString().isEmpty());
        const Outcome run = quillion({project(), QStringLiteral("--export"), QStringLiteral("dst=") + target});
        ASSERT_TRUE(run.finished) << "the run did not end";
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("export to \"%1\" failed: %2").arg(target, probe.errorString())))
            << run.err.toStdString();
    }

    // The bounds themselves are accepted.
    const Outcome smallest = exportTo(QStringLiteral("one-dpi.png"), {QStringLiteral("res=1")});
    EXPECT_EQ(smallest.status, 0) << smallest.err.toStdString();
    // At 1 dpi a pixel is a whole inch: a page of 210 x 297 mm would be 8.27 x 11.69 inches and
    // come out as 8 x 12 pixels.
    EXPECT_EQ(QImage(path(QStringLiteral("one-dpi.png"))).size(),
              QSize(int(std::lround(PageWidthPt / 72.0)), int(std::lround(PageHeightPt / 72.0))));
}

} // namespace
