/*
 * Checks what vExportEPS writes in the EPS and AI forms: header, bounding box, layers, strokes and
 * trailer, along with the order in which the object tree is walked. Most tests build a tree with
 * group() and adopt(), write it through run() into a string, and then compare both the text and an
 * ExportLog that the RecordingGroup objects fill as the writer calls them. The groups keep a bare
 * pointer to that log, so a test declares it ahead of the tree, and entries pile up until the test
 * clears them. exportedMeshRecord() exports real meshes instead, and the last two tests hand
 * written files to Ghostscript as an independent reader.
 */
#include "project/vExportEPS.h"

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"
#include "support/CurlMeshRecords.h"
#include "support/RequiredTool.h"
#include "templates/TStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// What the strokes groups were asked to write.
struct ExportLog
{
    // Entries stand in the order of the calls, so comparing the whole list checks which templates
    // were written and also the path through the tree.
    QStringList written;     // "group:template"
    // Gets one point per call of exportEPS, not one per template.
    QVector<QPointF> origin; // where the page transform sends the model point (10, 20)
};

// A strokes group whose children stand for its templates; it writes one
// stroke per template asked for, as a free mesh does: every template for
// index -1, only the one at a given index, nothing past the last.
class RecordingGroup : public StrokesGroupData
{
public:
    // The log is borrowed and must outlive the group. The stroke rectangle is in model
    // coordinates, and its diagonal is the line drawn for each template.
    RecordingGroup(const QString& name, ExportLog* log, QRectF stroke)
        : _name(name)
        , _log(log)
        , _stroke(stroke)
    {
    }

    void exportEPS(QTextStream* stream, const ExportParams& params) override
    {
        _log->origin.append(params.transform.map(QPointF(10, 20)));
        for (int i = 0; i < getChildsCount(); ++i) {
            // A negative index never meets the first condition, so every template passes. An index
            // past the last child skips them all, and the group then writes and logs nothing,
            // which the fused sections rely on when their groups differ in length.
            if (params.templateIndex >= 0 && params.templateIndex != i)
                continue;
            _log->written.append(QStringLiteral("%1:%2").arg(_name).arg(i));
            vCurve stroke(QVector<QPointF>{_stroke.topLeft(), _stroke.bottomRight()}, false);
            // The curve goes through the page transform before it is written, so the numbers in
            // the file are page coordinates with y upwards.
            stroke->cloneMapped(params.transform)->exportEPS(stream, params);
        }
    }

private:
    QString _name;
    ExportLog* _log;
    QRectF _stroke;
};

// Makes a strokes group with the given number of templates. The children are empty groups because
// RecordingGroup uses nothing of them but their count. The default stroke starts at (10, 20), the
// same model point that the log follows through the transform.
TGraphicsBase group(const QString& name, int templates, ExportLog* log, QRectF stroke = QRectF(10, 20, 80, 30))
{
    const TGraphicsBase handle(new RecordingGroup(name, log, stroke));
    for (int i = 0; i < templates; ++i)
        handle->addChild(TGraphicsGroup());
    return handle;
}

// Sets the link in both directions, so that the child list and the owner of the child name the
// same parent.
void adopt(const TGraphicsBase& owner, const TGraphicsBase& child)
{
    owner->addChild(child);
    child->setOwner(owner);
}

// The rectangle here stays empty, since the area to export goes to the vExportEPS constructor as
// an argument of its own.
ExportParams params(ExportFileFormat format)
{
    return ExportParams(format, false, 300, QRectF(), QImage::Format_ARGB32, Qt::white);
}

// Writes the tree into a string and returns it. The result of process() is handed back only if ok
// is given, so tests that pass no pointer judge by the text or the log alone.
QString run(const TGraphicsBase& root, ExportFileFormat format, const QRectF& area, double scale = 1.0,
            bool hidden = false, bool* ok = nullptr)
{
    QString text;
    // A QTextStream over a QString appends straight to the string, so the text is complete without
    // a flush.
    QTextStream stream(&text);
    vExportEPS writer(root, area, params(format), scale, hidden);
    const bool result = writer.process(&stream);
    if (ok)
        *ok = result;
    return text;
}

// Empty parts are kept: text that ends in a line break gives an empty last item, which is why both
// trailer lists below end with an empty string.
QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

QString resourceText(const char* name)
{
    QFile file(QString::fromLatin1(name));
    // A failed expectation does not stop the function. A missing resource is reported here and
    // then read as an empty string.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

const QStringList AiTrailer{"%%PageTrailer",
                            "gsave annotatepage grestore showpage",
                            "%%Trailer",
                            "Adobe_Illustrator_AI3 /terminate get exec",
                            "Adobe_pattern_AI3 /terminate get exec",
                            "Adobe_customcolor /terminate get exec",
                            "Adobe_cshow /terminate get exec",
                            "Adobe_cmykcolor /terminate get exec",
                            "Adobe_packedarray /terminate get exec",
                            "%%EOF",
                            ""};

// Differs from the AI trailer in two places: the Illustrator procset has the name
// Adobe_IllustratorA_AI3, and there is no line for Adobe_pattern_AI3.
const QStringList EpsTrailer{"%%PageTrailer",
                             "gsave annotatepage grestore showpage",
                             "%%Trailer",
                             "Adobe_IllustratorA_AI3 /terminate get exec",
                             "Adobe_customcolor /terminate get exec",
                             "Adobe_cshow /terminate get exec",
                             "Adobe_cmykcolor /terminate get exec",
                             "Adobe_packedarray /terminate get exec",
                             "%%EOF",
                             ""};

// Runs Ghostscript over the file; its standard output and error, and
// whether it ended cleanly.
bool ghostscript(const QStringList& arguments, QString* output)
{
    QProcess gs;
    // The bbox device reports on standard error, so the channels are merged to get its result and
    // any error messages into the same output string.
    gs.setProcessChannelMode(QProcess::MergedChannels);
    gs.start(testsupport::findProgram("gs"), arguments);
    // Gives up after two minutes. A program that did not start also returns false here, so the
    // function then reports failure.
    const bool finished = gs.waitForFinished(120000);
    *output = QString::fromUtf8(gs.readAll());
    return finished && gs.exitStatus() == QProcess::NormalExit && gs.exitCode() == 0;
}

// Grey on the left half, white on the right.
QImage halfGrey()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            image.setPixel(x, y, qRgb(128, 128, 128));
    return image;
}

// The export of a section holding the old mesh record read as the class,
// its template built, without the creation date that changes between runs;
// the number of strokes the template holds goes to strokes.
QString exportedMeshRecord(int classId, ExportFileFormat format, int* strokes)
{
    // A null mesh leaves strokes untouched. The caller starts its counters at 0, so its check on
    // the number of strokes fails rather than comparing two empty exports.
    const TFreeMesh mesh = testsupport::curlrecords::linedMesh(classId, halfGrey());
    if (mesh.isNull())
        return QString();
    EXPECT_EQ(mesh->objectType(), classId == testsupport::curlrecords::CurlClass ? 0x1000102u : 0x1004101u);
    RenderStrokesData ctx;
    ctx.stepMask = 63;
    // 300 dots per inch over 72 points per inch, about 4.17 dots to a point; params() passes the
    // same 300.
    ctx.resolution = 300.0 / 72.0;
    {
        // The strokes are built with a null current document. The braces end this scope before the
        // section is exported.
        CurrentDocumentScope none{TGraphicsBase()};
        mesh->buildStrokes(&ctx);
    }
    *strokes = TStrokesTemplate(mesh->childAt(0))->getChildsCount();
    TLrSection section;
    adopt(section, mesh);
    QStringList kept;
    for (const QString& line : lines(run(section, format, QRectF(0, 0, 100, 60)))) {
        if (!line.startsWith(QLatin1String("%%CreationDate")))
            kept << line;
    }
    section->clearAll();
    return kept.join(QLatin1Char('\n'));
}

} // namespace

// The same record is read as two classes and exported in both forms, and the two texts must agree
// line for line.
TEST(ExportEps, ACurlMeshIsWrittenAsTheFreeMeshOfItsRecord)
{
    using testsupport::curlrecords::CurlClass;
    using testsupport::curlrecords::MeshClass;
    TLrSection empty;
    for (ExportFileFormat format : {ExportEPS, ExportAI}) {
        SCOPED_TRACE(int(format));
        int freeStrokes = 0;
        int curlStrokes = 0;
        const QString free = exportedMeshRecord(MeshClass, format, &freeStrokes);
        const QString curl = exportedMeshRecord(CurlClass, format, &curlStrokes);
        // Guards the comparisons that follow: two meshes without strokes would also export equal
        // text.
        ASSERT_GT(freeStrokes, 5);
        EXPECT_EQ(curlStrokes, freeStrokes);
        // Each stroke is a path of its own, beyond what an empty section writes.
        EXPECT_GT(lines(free).size(), lines(run(empty, format, QRectF(0, 0, 100, 60))).size() + freeStrokes);
        EXPECT_EQ(curl, free);
        if (format == ExportAI) {
            EXPECT_EQ(curl.count(QStringLiteral("%AI5_BeginLayer\n")), 1);
        }
    }
}

TEST(ExportEps, TheAiFormWritesItsEnvelopeAroundOneLayerPerGroup)
{
    ExportLog log;
    TLrSection section;
    adopt(section, group(QStringLiteral("a"), 1, &log));
    adopt(section, group(QStringLiteral("b"), 2, &log));
    const QString text = run(section, ExportAI, QRectF(10, 20, 100, 50));
    const QStringList l = lines(text);

    // The header takes 25 lines, six checked one at a time and 19 in the list below. Stopping here
    // keeps at() from reading past the end.
    ASSERT_GE(l.size(), 25);
    EXPECT_EQ(l.at(0), QStringLiteral("%!PS-Adobe-3.0"));
    EXPECT_EQ(l.at(1), QStringLiteral("%%Creator: Quillion"));
    // A day of one digit is padded with a blank, and a blank also follows the year.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%%CreationDate: \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4} $"))
                    .match(l.at(2))
                    .hasMatch())
        << l.at(2).toStdString();
    EXPECT_EQ(l.at(3), QStringLiteral("%%BoundingBox: 10 20 110 70"));
    EXPECT_EQ(l.at(4), QStringLiteral("%%HiResBoundingBox: 10 20 110 70"));
    // The art size is width and height, 100 by 50, while the boxes above give corners: 10 + 100 =
    // 110 and 20 + 50 = 70.
    EXPECT_EQ(l.at(5), QStringLiteral("%AI5_ArtSize: 100 50"));
    const QStringList rest{"%%PageOrigin:0 0",
                           "%%DocumentProcessColors: Cyan Magenta Yellow Black",
                           "%%DocumentNeededResources: procset Adobe_packedarray 2.0 0",
                           "%%+ procset Adobe_cmykcolor 1.1 0",
                           "%%+ procset Adobe_cshow 1.1 0",
                           "%%+ procset Adobe_customcolor 1.0 0",
                           "%%+ procset Adobe_pattern_AI3 1.0 0",
                           "%%+ procset Adobe_Illustrator_AI3 1.0 1",
                           "%AI3_ColorUsage: Color",
                           "%AI3_DocumentPreview: None",
                           "%AI9_Flatten: 1",
                           "%AI12_CMSettings: 00.MS",
                           "%%EndComments",
                           "%%BeginProlog",
                           "%%IncludeResource: procset Adobe_packedarray 2.0 0",
                           "Adobe_packedarray /initialize get exec",
                           "%%EndProlog",
                           "%%BeginSetup",
                           "%%EndSetup"};
    EXPECT_EQ(l.mid(6, rest.size()), rest);
    EXPECT_EQ(l.mid(l.size() - AiTrailer.size()), AiTrailer);

    // One layer for each group, in order; the section writes no layer line.
    EXPECT_EQ(text.count(QStringLiteral("%AI5_BeginLayer\n1 1 1 1 0 0 1 1 255 79 79 0 50 Lb\n")), 2);
    EXPECT_EQ(text.count(QStringLiteral("%AI5_EndLayer--\n")), 2);
    EXPECT_EQ(log.written, QStringList({"a:0", "b:0", "b:1"}));
}

TEST(ExportEps, TheEpsFormCarriesItsPrologAndFooter)
{
    ExportLog log;
    TLrSection section;
    adopt(section, group(QStringLiteral("a"), 1, &log));
    const QString text = run(section, ExportEPS, QRectF(10, 20, 100, 50), 2.0);
    const QStringList l = lines(text);
    ASSERT_GE(l.size(), 5);
    // The scale of 2 stretches the size but leaves the lower left corner where it is: 10 + 2 * 100
    // = 210 and 20 + 2 * 50 = 120.
    EXPECT_EQ(l.mid(0, 5), QStringList({"%!PS-Adobe-3.0 EPSF-3.0", "%%Creator: Adobe Illustrator(TM) 3.2",
                                        "%%AI8_CreatorVersion: 16.0.0", "%%BoundingBox: 10 20 210 120",
                                        "%%HiResBoundingBox: 10 20 210 120"}));
    const QString prolog = resourceText(":/headers/resources/files/header_eps.txt");
    // The five joined lines lack the last line break, so one more character is skipped to reach
    // the start of the prolog.
    EXPECT_TRUE(text.mid(l.mid(0, 5).join(QLatin1Char('\n')).size() + 1).startsWith(prolog));
    // Without a closing line break, whatever is written after the prolog would run on from its
    // last line.
    EXPECT_TRUE(prolog.endsWith(QLatin1Char('\n')));
    for (const char* line : {"%%BeginProlog", "%%EndProlog", "%%BeginSetup", "Adobe_IllustratorA_AI3 /initialize get exec",
                             "%%BeginResource: procset Adobe_IllustratorA_AI3 1.1 3", "%%EndSetup"})
        EXPECT_TRUE(prolog.contains(QString::fromLatin1(line) + QLatin1Char('\n'))) << line;
    EXPECT_EQ(l.mid(l.size() - EpsTrailer.size()), EpsTrailer);
    EXPECT_FALSE(text.contains(QStringLiteral("%AI5_")));
    EXPECT_EQ(log.written, QStringList({"a:0"}));
}

// Readers take the bounding box in whole points: it is rounded outwards, and
// the exact box follows it.
TEST(ExportEps, TheBoundingBoxIsInWholePointsAroundTheExactBox)
{
    // 150 millimetres in points, about 425.197, so the whole-point box has to grow to 426.
    const double mm150 = 150 * 72 / 25.4;
    // The lower left is rounded down and the upper right up, also below zero: the third area runs
    // from (-3.5, -2.2) to (6.5, 7.8) and gives -4 -3 7 8. In the fourth, the scale is applied
    // before rounding: 10 + 2 * 100.25 = 210.5, which becomes 211.
    const struct
    {
        QRectF area;
        double scale;
        const char* box;
        const char* exact;
    } cases[] = {
        {QRectF(0, 0, mm150, mm150), 1.0, "0 0 426 426", "0 0 425.197 425.197"},
        {QRectF(10.5, 20.25, 100.3, 50.6), 1.0, "10 20 111 71", "10.5 20.25 110.8 70.85"},
        {QRectF(-3.5, -2.2, 10, 10), 1.0, "-4 -3 7 8", "-3.5 -2.2 6.5 7.8"},
        {QRectF(10, 20, 100.25, 50), 2.0, "10 20 211 120", "10 20 210.5 120"},
        // A hair of rounding noise is no extra point.
        {QRectF(0, 0, 100 + 1e-9, 50 - 1e-9), 1.0, "0 0 100 50", "0 0 100 50"},
    };
    for (ExportFileFormat format : {ExportEPS, ExportAI}) {
        for (const auto& c : cases) {
            const QString text = run(TLrSection(), format, c.area, c.scale);
            // One string with line breaks around both lines checks that they are whole lines and
            // that the exact box comes directly after the rounded one.
            const QString expected =
                QStringLiteral("\n%%BoundingBox: %1\n%%HiResBoundingBox: %2\n").arg(QLatin1String(c.box), QLatin1String(c.exact));
            EXPECT_TRUE(text.contains(expected)) << c.box << " in " << text.left(200).toStdString();
        }
    }
}

TEST(ExportEps, ThePageTransformPutsTheAreaOnTheBoundingBox)
{
    struct Case {
        QRectF area;
        double scale;
    };
    const Case cases[] = {{QRectF(0, 0, 100, 50), 1}, {QRectF(10, 20, 100, 50), 1}, {QRectF(-30, 5, 40, 60), 2.5}};
    // For the last case the box runs from (-30, 5) to (-30 + 2.5 * 40, 5 + 2.5 * 60) = (70, 155),
    // so the top left of the area, (-30, 5), lands on (-30, 155).
    for (const Case& c : cases) {
        const QTransform t = vExportEPS::pageTransform(c.area, c.scale);
        // The box of the header: (left, top) to (left + s*width, top + s*height), y upwards.
        const QPointF lowerLeft(c.area.left(), c.area.top());
        const QPointF upperRight(c.area.left() + c.scale * c.area.width(), c.area.top() + c.scale * c.area.height());
        EXPECT_EQ(t.map(c.area.topLeft()), QPointF(lowerLeft.x(), upperRight.y()));
        EXPECT_EQ(t.map(c.area.bottomRight()), QPointF(upperRight.x(), lowerLeft.y()));
        EXPECT_EQ(t.map(c.area.bottomLeft()), lowerLeft);
        // Distances scale by s and heights turn over.
        const QPointF a = t.map(QPointF(1, 1)) - t.map(QPointF(0, 0));
        // Taking the difference of two mapped points removes the shift, which leaves scale and
        // direction alone.
        EXPECT_DOUBLE_EQ(a.x(), c.scale);
        EXPECT_DOUBLE_EQ(a.y(), -c.scale);
    }
    // The strokes groups get the same transform.
    ExportLog log;
    TLrSection section;
    adopt(section, group(QStringLiteral("a"), 1, &log));
    run(section, ExportEPS, QRectF(10, 20, 100, 50));
    ASSERT_EQ(log.origin.size(), 1);
    // The logged point (10, 20) is the top left of this area, so it goes to the upper edge of the
    // box: y = 20 + 50 = 70.
    EXPECT_EQ(log.origin.first(), QPointF(10, 70));
}

TEST(ExportEps, HiddenObjectsAreLeftOutUnlessAsked)
{
    ExportLog log;
    TLrSection root;
    TLrSection shown(QStringLiteral("shown"));
    TLrSection hidden(QStringLiteral("hidden"));
    TGraphicsGroup plain;
    // The group added below this section stays visible itself. Its absence from the log shows that
    // a hidden parent takes its whole subtree out.
    hidden->setVisible(false);
    adopt(root, shown);
    adopt(root, hidden);
    adopt(root, plain);
    adopt(shown, group(QStringLiteral("s"), 1, &log));
    adopt(hidden, group(QStringLiteral("h"), 1, &log));
    const TGraphicsBase hiddenGroup = group(QStringLiteral("g"), 1, &log);
    // The opposite case: the group itself is hidden while its parent is visible.
    hiddenGroup->setVisible(false);
    adopt(plain, hiddenGroup);
    adopt(plain, vCurve(QPointF(0, 0), QPointF(1, 1), Qt::black, Qt::transparent));

    const QString text = run(root, ExportAI, QRectF(0, 0, 100, 100));
    EXPECT_EQ(log.written, QStringList({"s:0"}));
    // The plain group ends its layer even when it wrote nothing.
    EXPECT_EQ(text.count(QStringLiteral("%AI5_EndLayer--\n")), 2);

    // The log keeps its entries from one run to the next, so it is emptied before the second
    // export.
    log.written.clear();
    run(root, ExportAI, QRectF(0, 0, 100, 100), 1.0, true);
    EXPECT_EQ(log.written, QStringList({"s:0", "h:0", "g:0"}));
}

TEST(ExportEps, FusedSectionsWriteTheirTemplatesLevelByLevel)
{
    ExportLog log;
    TLrSection fused;
    fused.setFusionOfTemplates(true);
    adopt(fused, group(QStringLiteral("one"), 3, &log));
    adopt(fused, group(QStringLiteral("two"), 1, &log));
    TLrSection inner;
    inner.setFusionOfTemplates(true);
    adopt(inner, group(QStringLiteral("in"), 2, &log));
    adopt(fused, inner);

    // Level 0 takes the first template of each group, level 1 finds none left in two, and level 2
    // is reached by one alone. If the inner section started its own count of levels, in:0 and in:1
    // would come out together.
    run(fused, ExportEPS, QRectF(0, 0, 100, 100));
    // The inner section keeps the level it was given.
    EXPECT_EQ(log.written, QStringList({"one:0", "two:0", "in:0", "one:1", "in:1", "one:2"}));

    // A plain section writes every template of each group in turn.
    log.written.clear();
    // The inner section is still fused, but with a single group inside it, going by levels gives
    // the same order as going by groups.
    fused.setFusionOfTemplates(false);
    run(fused, ExportEPS, QRectF(0, 0, 100, 100));
    EXPECT_EQ(log.written, QStringList({"one:0", "one:1", "one:2", "two:0", "in:0", "in:1"}));
}

TEST(ExportEps, TreesWithoutGroupsAndOtherFormats)
{
    ExportLog log;
    TGraphicsGroup outer;
    TGraphicsGroup innerGroup;
    adopt(outer, innerGroup);
    bool ok = false;
    const QString ai = run(outer, ExportAI, QRectF(0, 0, 10, 10), 1.0, false, &ok);
    EXPECT_TRUE(ok);
    // Both plain groups end a layer, though neither begins one.
    EXPECT_EQ(ai.count(QStringLiteral("%AI5_EndLayer--\n")), 2);
    EXPECT_FALSE(ai.contains(QStringLiteral("BeginLayer")));
    EXPECT_TRUE(ai.endsWith(AiTrailer.join(QLatin1Char('\n'))));

    // With a strokes group in the tree, the empty text below is due to the format and not to a
    // lack of things to write.
    adopt(innerGroup, group(QStringLiteral("g"), 1, &log));
    for (ExportFileFormat format : {ExportPDF, ExportSVG, ExportJPG, ExportPNG, ExportOther}) {
        // Reset in each round, so that a true value must come from this run and not from the one
        // before.
        ok = false;
        EXPECT_TRUE(run(outer, format, QRectF(0, 0, 10, 10), 1.0, false, &ok).isEmpty()) << int(format);
        EXPECT_TRUE(ok);
    }
    EXPECT_TRUE(log.written.isEmpty());

    // The list form writes its objects in list order.
    QString text;
    QTextStream stream(&text);
    vExportEPS list(QList<TGraphicsBase>{group(QStringLiteral("y"), 1, &log), group(QStringLiteral("x"), 1, &log)},
                    QRectF(0, 0, 10, 10), params(ExportEPS), 1.0, false);
    EXPECT_TRUE(list.process(&stream));
    EXPECT_EQ(log.written, QStringList({"y:0", "x:0"}));
}

TEST(ExportEps, ProgressCountsTheGroups)
{
    ExportLog log;
    TLrSection root;
    for (int i = 0; i < 4; ++i)
        adopt(root, group(QString::number(i), 1, &log));
    QVector<int> progress;
    QStringList captions;
    // The lambdas hold references to locals of this test, while the environment is a shared
    // instance. The connections are kept so that they can be cut before those locals go; otherwise
    // an export in a later test would call into dead variables.
    auto c1 = QObject::connect(vEnvironment::instance(), &vEnvironment::renderingProgress,
                               [&](const QString& caption, int p) { progress.append(p); captions.append(caption); });
    bool finished = false;
    auto c2 = QObject::connect(vEnvironment::instance(), &vEnvironment::renderingFinished,
                               [&](bool success) { finished = success; });
    run(root, ExportEPS, QRectF(0, 0, 10, 10));
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    // Four groups share the range in five parts, 100 / 5 = 20 for each. 100 itself is not sent as
    // progress; the end is told by renderingFinished.
    EXPECT_EQ(progress, QVector<int>({20, 40, 60, 80}));
    EXPECT_EQ(captions.count(QStringLiteral("Export")), captions.size());
    EXPECT_TRUE(finished);
}

TEST(ExportEps, AFileThatCannotBeWrittenFailsAndAFileWrittenIsWhole)
{
    QTemporaryDir dir;
    ExportLog log;
    TLrSection root;
    adopt(root, group(QStringLiteral("g"), 1, &log));
    vExportEPS writer(root, QRectF(0, 0, 100, 100), params(ExportEPS), 1.0, false);
    // The folders on the way do not exist, so the file cannot be opened. The same writer is used
    // again below, which shows that the failure does not spoil it.
    EXPECT_FALSE(writer.process(dir.filePath(QStringLiteral("missing/folder/out.eps"))));
    const QString file = dir.filePath(QStringLiteral("out.eps"));
    EXPECT_TRUE(writer.process(file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Read while the writer is still alive, so process() must have brought the file to disk by the
    // time it returned. The first and last lines show that nothing is cut off.
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("%!PS-Adobe-3.0 EPSF-3.0\n"));
    EXPECT_TRUE(bytes.endsWith("%%EOF\n"));
}

TEST(ExportEps, GhostscriptReadsTheEpsAndFindsTheInkInsideItsBox)
{
    const QString gs = testsupport::findProgram("gs");
    QUILLION_REQUIRE(!gs.isEmpty(), "Ghostscript (gs)");
    QTemporaryDir dir;
    ExportLog log;
    TLrSection root;
    // Both templates draw the same diagonal, so the ink box is that of a single stroke.
    adopt(root, group(QStringLiteral("a"), 2, &log, QRectF(30, 40, 100, 60)));
    // A box away from the origin: the strokes must still land inside it.
    const QRectF area(20, 30, 200, 100);
    const QString file = dir.filePath(QStringLiteral("strokes.eps"));
    vExportEPS writer(root, area, params(ExportEPS), 1.0, false);
    ASSERT_TRUE(writer.process(file));

    QString output;
    // The nullpage device runs the PostScript without producing a picture, which brings out errors
    // in the program itself. The bbox run after it measures the marks.
    EXPECT_TRUE(ghostscript({"-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", file}, &output))
        << output.toStdString();
    ASSERT_TRUE(ghostscript({"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", file}, &output))
        << output.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("%%HiResBoundingBox: ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+)")).match(output);
    ASSERT_TRUE(m.hasMatch()) << output.toStdString();
    // The stroke from (30, 40) to (130, 100) in the model, width 1 and round
    // caps, drawn upside down inside the box (20, 30)-(220, 130).
    const QRectF ink(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                     QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    const QTransform t = vExportEPS::pageTransform(area, 1.0);
    // Here y goes to 160 - y, so the stroke covers (30, 60) to (130, 120). As y points upwards on
    // the page, top() of both rectangles holds the lower edge.
    const QRectF expected = t.mapRect(QRectF(30, 40, 100, 60));
    // One point of tolerance covers the half point by which a line of width 1 reaches beyond its
    // ends.
    EXPECT_NEAR(ink.left(), expected.left(), 1.0);
    EXPECT_NEAR(ink.right(), expected.right(), 1.0);
    EXPECT_NEAR(ink.top(), expected.top(), 1.0);
    EXPECT_NEAR(ink.bottom(), expected.bottom(), 1.0);
    EXPECT_TRUE(QRectF(20, 30, 200, 100).contains(ink));
}

TEST(ExportEps, GhostscriptReadsTheAiFormWithOurProlog)
{
    const QString gs = testsupport::findProgram("gs");
    QUILLION_REQUIRE(!gs.isEmpty(), "Ghostscript (gs)");
    QTemporaryDir dir;
    ExportLog log;
    TLrSection root;
    TGraphicsGroup layer;
    adopt(root, layer);
    adopt(layer, group(QStringLiteral("a"), 2, &log));
    QString ai;
    {
        QTextStream stream(&ai);
        vExportEPS writer(root, QRectF(0, 0, 200, 100), params(ExportAI), 1.0, false);
        ASSERT_TRUE(writer.process(&stream));
    }
    // The AI form names the procsets it needs and includes none: a reader
    // supplies them. Ours are those of the EPS prolog, under the names the
    // AI trailer ends.
    const QString prolog = resourceText(":/headers/resources/files/header_eps.txt");
    // The first line files the dictionary of the EPS prolog under the name that the AI trailer
    // looks up. The second gives the pattern procset a terminate that does nothing, so that its
    // trailer line finds something to run.
    const QString aliases = QStringLiteral(
        "userdict /Adobe_Illustrator_AI3 Adobe_IllustratorA_AI3 put\n"
        "userdict /Adobe_pattern_AI3 2 dict dup begin /terminate { } def end put\n");
    // Drops the first line of the export, because the combined file below writes that line itself,
    // ahead of the prolog.
    const QString body = ai.section(QLatin1Char('\n'), 1);
    auto write = [&](const QString& name, const QString& text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // The QFile closes as the lambda returns, so the text is on disk before Ghostscript opens
        // the file by this name.
        return file.fileName();
    };
    const QString withProlog = write(QStringLiteral("with.ps"), QStringLiteral("%!PS-Adobe-3.0\n") + prolog + aliases + body);
    const QString without = write(QStringLiteral("without.ps"), ai);

    QString output;
    EXPECT_TRUE(ghostscript({"-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", withProlog}, &output))
        << output.toStdString();
    // Without a prolog the painting operators are unknown: the check can fail.
    EXPECT_FALSE(ghostscript({"-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", without}, &output));
    // Makes sure the run failed on an unknown operator and not, for instance, because the program
    // did not start.
    EXPECT_TRUE(output.contains(QStringLiteral("undefined"))) << output.toStdString();
}
