/*
 * Checks how a project is written to disk, against a controller and view that the fixture keeps
 * ready. Tests install the small document built by sampleDocument or read a stored project, call
 * the controller to save, then look at the bytes, the settings, the active project's file name and
 * the warnings. Helpers in the anonymous namespace read and seed the persistent list of recent
 * files, so a test can compare it before and after a save. Because settings, warnings and recorded
 * questions outlive a single call, several tests reset them or count on their running totals.
 */
#include "ProjectTestSupport.h"

#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <csignal>
#include <limits>
#include <sys/resource.h>

using namespace projecttest;

namespace {

const unsigned int ResolutionProperty = 14;

// A document whose project caption is `caption`, as a read of "<caption>.strx" names it.
vDocument sampleDocument(const QString& caption)
{
    vDocument document(QSizeF(120, 80), 300);
    CurrentDocumentScope scope(document);
    TLrSection model(document.model());
    model->setCaption(caption);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(0xff336699u);
    model.setSourcePict(TPict(picture, 300.0 / 72, 300.0 / 72));
    // The section keeps its picture's resolution once asked, as in any session that showed it.
    model->getPropertyDouble(ResolutionProperty, 0);
    // The strokes group has to be added before the hidden section: the source picture test takes
    // child 0 of the model and relies on it being this group. The finished tree is the model with
    // two children, the group and "sub", and one curve inside "sub".
    TStrokesGroup group;
    group->setCaption(QStringLiteral("strokes"));
    group.data()->addTemplate(TLinearStrokesTemplate());
    model->addChild(group);
    group->setOwner(model);
    TLrSection sub(QStringLiteral("sub"));
    // One section is hidden so that the saved tree also holds something that is not shown.
    sub->setVisible(false);
    vCurve curve(QPointF(1, 2), QPointF(30, 40), Qt::red, Qt::transparent);
    sub->addChild(curve);
    // Parent and child are linked in two steps, addChild for the downward link and setOwner for
    // the upward one, and each object built here gets both.
    curve->setOwner(sub);
    model->addChild(sub);
    sub->setOwner(model);
    return document;
}

// An object that no XML parser could read back once written.
class UnwritableData : public GraphicsBaseData
{
public:
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override
    {
        // The normal data goes out first, so the element added after it is the only thing wrong.
        // Its name contains spaces, which XML does not allow in an element name.
        GraphicsBaseData::writeData(element, doc, storage);
        element.appendChild(doc.createElement(QStringLiteral("not a name")));
    }
};

// Cuts from the start of the first page picture element through its closing tag, whose 11
// characters are added because indexOf gives the position where the tag begins. Text that lacks
// either tag, or has them in the wrong order, comes back unchanged.
QString withoutPagePicture(QString xml)
{
    const int start = xml.indexOf(QStringLiteral("<doc_pict"));
    const int end = xml.indexOf(QStringLiteral("</doc_pict>"));
    if (start >= 0 && end > start)
        xml.remove(start, end - start + int(qstrlen("</doc_pict>")));
    return xml;
}

// Opens the settings anew on each call, so it gives what is stored at that moment. The array's
// stored size decides how many entries are read; with no array the size is 0 and the list is
// empty.
QStringList recentFiles()
{
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    QStringList list;
    const int count = settings.beginReadArray(QStringLiteral("recent_files"));
    for (int i = 0; i < count; ++i) {
        // The index must be set before value(), since the key is looked up inside the current
        // array entry.
        settings.setArrayIndex(i);
        list.append(settings.value(QStringLiteral("project_name")).toString());
    }
    settings.endArray();
    return list;
}

void setRecentFiles(const QStringList& names)
{
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    // Passing the size stores it at once, so a shorter list hides entries left over from a longer
    // one, and an empty list reads back as empty.
    settings.beginWriteArray(QStringLiteral("recent_files"), names.size());
    for (int i = 0; i < names.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("project_name"), names.at(i));
    }
    settings.endArray();
}

// An empty result means either that no project is active or that the active one has no file name
// yet.
QString activeFile()
{
    const TGraphicsGroup project = vEnvironment::activeProject();
    return project.isNull() ? QString() : project->dynamicProperty("project_file_name").toString();
}

} // namespace

class ProjectSaving : public ControllerFixture
{
};

TEST_F(ProjectSaving, SaveLoadSaveWritesTheSameProject)
{
    // The copies differ by folder and not by file name, because a read names the project after its
    // file. Another base name would change the caption and make the comparisons fail.
    QDir().mkpath(path(QStringLiteral("a")));
    QDir().mkpath(path(QStringLiteral("b")));
    const QString first = path(QStringLiteral("a/work.strx"));
    const QString second = path(QStringLiteral("b/work.strx"));
    view->installDocument(sampleDocument(QStringLiteral("work")));
    // Rendered as in any session, and as the read renders it again.
    controller->doStartRendering(false, true);
    // Marks the project as changed first, so that the check after the save shows that saving
    // cleared the mark.
    emit vEnvironment::instance()->setHasChanges();
    ASSERT_TRUE(controller->saveProject(first));
    EXPECT_FALSE(controller->hasUnsavedChanges());
    EXPECT_EQ(activeFile(), first);

    ASSERT_TRUE(read(first).finished);
    ASSERT_TRUE(controller->saveProject(second));
    const QByteArray a = readFile(first);
    const QByteArray b = readFile(second);
    // The page picture is a cache composed from the document's pictures; a
    // document read from a file has it composed, a new one not yet.
    EXPECT_EQ(withoutPagePicture(canonicalXml(a)).toStdString(), withoutPagePicture(canonicalXml(b)).toStdString());
    // Once read back, a project writes itself the same, byte for byte but for the ids.
    const QString third = path(QStringLiteral("a/third/work.strx"));
    QDir().mkpath(path(QStringLiteral("a/third")));
    ASSERT_TRUE(read(second).finished);
    ASSERT_TRUE(controller->saveProject(third));
    // Here the page picture stays in the comparison: both files were written from a document that
    // had been read, so both have it composed.
    EXPECT_EQ(canonicalXml(b).toStdString(), canonicalXml(readFile(third)).toStdString());

    // The envelope: no declaration, the root's own attributes, the project's
    // tree under the root and "Document" last, referring back to it.
    EXPECT_FALSE(a.startsWith("<?xml"));
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(a));
    const QDomElement root = dom.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("Project"));
    EXPECT_EQ(root.attribute(QStringLiteral("version")), QStringLiteral("2.0.2"));
    EXPECT_EQ(root.attribute(QStringLiteral("app")), QStringLiteral("quillion"));
    EXPECT_EQ(root.attribute(QStringLiteral("project_back_color")), QStringLiteral("#ffffff"));
    EXPECT_EQ(root.attribute(QStringLiteral("type")).toUInt(), 0x1000182u);
    EXPECT_EQ(root.attribute(QStringLiteral("caption")), QStringLiteral("work"));
    // Taking the last child, not searching by name, is what proves that "Document" comes after the
    // project's tree.
    const QDomElement document = root.lastChildElement();
    EXPECT_EQ(document.tagName(), QStringLiteral("Document"));
    EXPECT_EQ(document.attribute(QStringLiteral("width_mm")).toDouble(), 120.0);
    EXPECT_EQ(document.attribute(QStringLiteral("dpi")).toDouble(), 300.0);
    const QDomElement model = document.firstChildElement(QStringLiteral("model"));
    ASSERT_FALSE(model.isNull());
    EXPECT_EQ(model.attribute(QStringLiteral("caption")), QStringLiteral("work"));
    EXPECT_FALSE(a.contains("\n   <") && !a.contains("\n  <")) << "indented by two";
    EXPECT_FALSE(model.firstChildElement().isNull());
    EXPECT_TRUE(a.contains("href_id="));
}

TEST_F(ProjectSaving, ABackupIsKeptOnlyWhenAskedAndKeepsTheOldestVersion)
{
    struct Case {
        bool backup;
        bool existing;
    };
    // The pairs are backup wanted and file already there. Wanting no backup with no file present
    // is left out.
    const Case cases[] = {{false, true}, {true, false}, {true, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The temporary settings object is gone at the end of the statement, before the save. Each
        // round sets the key again, so no round inherits the choice of the one before.
        QSettings(QStringLiteral("quillion_config")).setValue(QStringLiteral("saveBackup"), c.backup ? "1" : "0");
        const QString file = path(QStringLiteral("p%1.v1.strx").arg(n));
        // Only the last suffix changes, from strx to ~strx. The extra dot in "p0.v1.strx" checks
        // that the rest of the name is kept.
        const QString backup = path(QStringLiteral("p%1.v1.~strx").arg(n));
        ++n;
        if (c.existing) {
            ASSERT_TRUE(writeFile(file, "oldest"));
        }
        view->installDocument(sampleDocument(QStringLiteral("x")));
        ASSERT_TRUE(controller->saveProject(file));
        // The first save can back up only a file that was there before it, so a backup now needs
        // both flags.
        EXPECT_EQ(QFileInfo::exists(backup), c.backup && c.existing);
        const QByteArray firstSave = readFile(file);
        ASSERT_TRUE(controller->saveProject(file));
        // The second save has a file to back up; an existing backup stays.
        EXPECT_EQ(QFileInfo::exists(backup), c.backup);
        if (c.backup) {
            // With "oldest" on disk, the first save moves that content to the backup and the
            // second must not replace it. With no file at the start, the first save has nothing to
            // keep, so the second one backs up the result of the first.
            EXPECT_EQ(readFile(backup), c.existing ? QByteArray("oldest") : firstSave);
        }
    }
    // Nothing but the projects and their backups was made.
    const QStringList names = QDir(dir.path()).entryList(QStringList() << QStringLiteral("*strx*"), QDir::Files);
    // The rounds leave one, two and two files: a project alone, then twice a project with its
    // backup. That makes 5, and a stray temporary file whose name contains strx would raise the
    // count.
    EXPECT_EQ(names.size(), 5) << names.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ProjectSaving, AFailedSaveSaysSoAndLeavesTheOldFileWhole)
{
    const QString target = path(QStringLiteral("kept.strx"));
    const QByteArray old = "<Project/>\n the previous project, whole";
    view->installDocument(sampleDocument(QStringLiteral("kept")));
    emit vEnvironment::instance()->setHasChanges();
    // A good save first gives the project a known file name and a place in the recent list. The
    // failing saves below must leave both as they are, and the change mark set again afterwards
    // must survive too.
    ASSERT_TRUE(controller->saveProject(path(QStringLiteral("named.strx"))));
    emit vEnvironment::instance()->setHasChanges();
    const QStringList recentBefore = recentFiles();

    // A regular file stands where the path needs a folder, so opening "plain/x.strx" fails
    // whatever rights the user has.
    ASSERT_TRUE(writeFile(path(QStringLiteral("plain")), "a file, not a folder"));
    enum Failure { NoFolder, Unwritable, FileTooLarge, InfiniteNode, NodeNotANumber };
    struct Case {
        Failure failure;
        QString file;
        const char* message;
        const char* reason; // what the message goes on to say, when it matters
    };
    // The curve is named, or where it lies when it has no caption.
    const Case cases[] = {
        {NoFolder, path(QStringLiteral("plain/x.strx")), "Warning: Can't open file for writing: ", nullptr},
        {Unwritable, target, "Warning: Can't write file: ", nullptr},
        {FileTooLarge, target, "Warning: Can't write file: ", nullptr},
        {InfiniteNode, target, "Warning: Can't write file: ",
         "a curve has a node that is not a finite number: Curve \"bad\""},
        {NodeNotANumber, target, "Warning: Can't write file: ",
         "a curve has a node that is not a finite number: Curve in Layer \"kept\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.failure));
        warnings.clear();
        // The old content is put back for each case, so a file damaged in one case cannot affect
        // the next.
        ASSERT_TRUE(writeFile(target, old));
        // Stays null in the cases that need no bad object, and the cleanup after the save tests
        // for that.
        TGraphicsBase bad;
        if (c.failure == Unwritable) {
            bad = TGraphicsBase(new UnwritableData);
            view->model()->addChild(bad);
        }
        if (c.failure == InfiniteNode || c.failure == NodeNotANumber) {
            // No reader takes such a number back.
            const double value = c.failure == InfiniteNode ? std::numeric_limits<double>::infinity()
                                                           : std::numeric_limits<double>::quiet_NaN();
            // Only the x of the middle node is bad; its neighbours are ordinary, so the check has
            // to look past the first node.
            bad = vCurve(QVector<vNode>{vNode(0, 0, 1), vNode(value, 5, 1), vNode(10, 10, 1)}, false);
            bad->setCaption(c.failure == InfiniteNode ? QStringLiteral("bad") : QString());
            view->model()->addChild(bad);
            bad->setOwner(view->model());
        }
        rlimit saved{};
        if (c.failure == FileTooLarge) {
            // Writes past 100 bytes fail; the project is larger.
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            // Only the soft limit is lowered. The hard limit stays, which lets an unprivileged
            // process raise the soft one again afterwards.
            small.rlim_cur = 100;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        // The result is held, not checked at once, because a failed ASSERT leaves the test. The
        // size limit must be restored and the bad object removed before that can happen, or later
        // cases and tests would run with them.
        const bool saved_ok = controller->saveProject(c.file);
        if (c.failure == FileTooLarge)
            setrlimit(RLIMIT_FSIZE, &saved);
        if (!bad.isNull())
            view->model()->removeChild(bad);

        EXPECT_FALSE(saved_ok);
        // The list was cleared at the start of the round, so one entry means one message for this
        // save. ASSERT is needed because first() below requires a list that is not empty.
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().startsWith(QString::fromLatin1(c.message) + c.file)) << warnings.first().toStdString();
        if (c.reason) {
            EXPECT_TRUE(warnings.first().endsWith(QLatin1Char('\n') + QString::fromLatin1(c.reason)))
                << warnings.first().toStdString();
        }
        if (c.failure == NoFolder) {
            // The reason follows the name, as the file system gives it.
            QSaveFile probe(c.file);
            ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
            ASSERT_FALSE(probe.errorString().isEmpty());
            EXPECT_EQ(warnings.first(),
                      QString::fromLatin1(c.message) + c.file + QLatin1Char('\n') + probe.errorString());
        }
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(activeFile(), path(QStringLiteral("named.strx")));
        EXPECT_EQ(recentFiles(), recentBefore);
        EXPECT_TRUE(controller->hasUnsavedChanges());
        // The question mark demands at least one character after "kept.strx", so the target itself
        // does not match but a temporary file named after it, as QSaveFile makes, does.
        const QStringList leftovers = QDir(dir.path()).entryList(QStringList() << QStringLiteral("kept.strx?*"));
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(ProjectSaving, SaveAsksForAStrxNameWhenTheProjectHasNone)
{
    view->installDocument(sampleDocument(QStringLiteral("q")));
    const QString qlpx = path(QStringLiteral("q.qlpx"));
    ASSERT_TRUE(controller->saveProject(qlpx));
    ASSERT_TRUE(read(qlpx).finished);
    EXPECT_EQ(activeFile(), qlpx);

    // With no name given in answer, the save returns false, and the recorded question shows that
    // it did ask.
    saveAnswer.clear();
    EXPECT_FALSE(controller->saveProject());
    EXPECT_EQ(saveQuestions, QStringList() << QStringLiteral("Save Project"));

    saveAnswer = path(QStringLiteral("q.strx"));
    EXPECT_TRUE(controller->saveProject());
    EXPECT_EQ(saveQuestions.size(), 2);
    EXPECT_EQ(activeFile(), saveAnswer);
    EXPECT_TRUE(QFileInfo::exists(saveAnswer));

    EXPECT_TRUE(controller->saveProject());
    // The questions add up over the test: one for the refused save, a second for the accepted
    // name, and none for the last save, as the project now has a .strx name.
    EXPECT_EQ(saveQuestions.size(), 2) << "a .strx project saves without asking";
}

TEST_F(ProjectSaving, RecentFilesHoldTheCurrentProjectFirstAndOnlyFilesThatExist)
{
    QStringList seeded;
    for (int i = 0; i < 30; ++i) {
        const QString name = path(QStringLiteral("r%1.strx").arg(i));
        // Numbers 3, 8, 13, 18, 23 and 28 are listed but never created, which leaves 24 of the 30
        // files on disk.
        if (i % 5 != 3) {
            ASSERT_TRUE(writeFile(name, "x"));
        }
        seeded << name;
    }
    // Adds r7 a second time, near the front. It must then appear once, at its first position, and
    // everything after it moves down by one.
    seeded.insert(2, seeded.at(7));
    setRecentFiles(seeded);

    // Because of the inserted duplicate, index 10 is r9, which exists on disk.
    const QString current = seeded.at(10);
    TGraphicsGroup project;
    project->setDynamicProperty("project_file_name", current);
    vEnvironment::setActiveProject(project);
    controller->updateRecentFilesSettings();

    // Builds the expected order: the current project first, then the seeded names in order,
    // without repeats or missing files. It begins r9, r0, r1, r7, r2, r4.
    QStringList expected{current};
    for (const QString& name : seeded) {
        if (!expected.contains(name) && QFileInfo::exists(name))
            expected << name;
    }
    // The 24 distinct names that exist fit within these 26.
    expected = expected.mid(0, 26);
    EXPECT_EQ(recentFiles(), expected);

    QFile::remove(current);
    // Index 5 is r4, an ordinary entry. Together with r9 this shows that a deleted file leaves the
    // list even when it belongs to the active project, and 22 names remain in their old order.
    QFile::remove(expected.at(5));
    controller->updateRecentFilesSettings();
    QStringList after = expected;
    after.removeAll(current);
    after.removeAll(expected.at(5));
    EXPECT_EQ(recentFiles(), after);
}

TEST_F(ProjectSaving, TheSourcePictureOfASelectedSectionSavesAsPng)
{
    view->installDocument(sampleDocument(QStringLiteral("s")));
    const TGraphicsBase group = view->model()->childAt(0);

    saveAnswer = path(QStringLiteral("picture.png"));
    // The answer is already set, so if the save did go on to ask, the question would be recorded
    // and the check below would fail.
    view->setSelection(QList<TGraphicsBase>() << group, false);
    EXPECT_FALSE(controller->saveSourceImage());
    EXPECT_TRUE(saveQuestions.isEmpty()) << "a strokes group is no section";

    view->setSelection(QList<TGraphicsBase>() << view->model(), false);
    EXPECT_TRUE(controller->saveSourceImage());
    const QImage written(saveAnswer);
    ASSERT_EQ(written.size(), QSize(30, 20));
    // PNG is lossless, so the pixel must come back with exactly the colour the sample picture was
    // filled with.
    EXPECT_EQ(written.pixel(5, 5), 0xff336699u);

    saveAnswer = path(QStringLiteral("picture.png/inside.png"));
    // Overwrites the picture with plain text. The new target lies beneath that file as if it were
    // a folder, so it cannot be created.
    ASSERT_TRUE(writeFile(path(QStringLiteral("picture.png")), "taken"));
    EXPECT_FALSE(controller->saveSourceImage());
    EXPECT_EQ(warnings.size(), 1);
}

// A project that holds no page of its own (no "Document" element, or an old
// stream) takes the page from its picture. Saved and opened again, the page
// keeps the picture's pixels, however small the picture or far its size from
// whole millimetres.
TEST_F(ProjectSaving, APageTakenFromThePictureKeepsItsSizeThroughSaveAndOpen)
{
    const char* const fixtures[] = {"page-size-no-document.strx", "page-size-old-stream.qlp"};
    int n = 0;
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        // The test works on a copy in its own folder, leaving the stored fixture alone. The number
        // and fixture name keep the copies apart, which matters because QFile::copy does not
        // overwrite.
        const QString source = path(QStringLiteral("source-%1-%2").arg(n).arg(QString::fromLatin1(fixture)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLION_TEST_DATA_DIR "/") + QString::fromLatin1(fixture), source));
        ASSERT_TRUE(read(source).finished);
        const vDocument opened = view->document();
        ASSERT_FALSE(opened.isNull());
        ASSERT_EQ(opened.backgroundPicts().size(), 1);
        const TPict picture(opened.backgroundPicts().first());
        const QSize pixels = picture.image().size();
        ASSERT_FALSE(pixels.isEmpty());
        EXPECT_EQ(opened->pagePictSize(), pixels);
        const int dpi = picture.resolutionDPI();
        // Pixels divided by dots per inch give inches, and 25.4 turns them into millimetres: 150
        // pixels at 300 dpi make 12.7 mm. The tiny tolerance leaves no room for rounding to whole
        // millimetres.
        EXPECT_NEAR(opened.sizeMM().width(), pixels.width() * 25.4 / dpi, 1e-9);
        EXPECT_NEAR(opened.sizeMM().height(), pixels.height() * 25.4 / dpi, 1e-9);

        const QString saved = path(QStringLiteral("saved-%1.strx").arg(n));
        ASSERT_TRUE(controller->saveProject(saved));
        ASSERT_TRUE(read(saved).finished);
        const vDocument reopened = view->document();
        ASSERT_FALSE(reopened.isNull());
        // The pixel size is checked again after the round trip, since it would be off if the
        // stored millimetres and resolution no longer gave the same whole number of pixels.
        EXPECT_EQ(reopened->pagePictSize(), pixels);
        EXPECT_EQ(reopened.documentPict().image().size(), pixels);
        EXPECT_EQ(reopened.sizeMM(), opened.sizeMM());
        EXPECT_EQ(reopened.resolutionDPI(), opened.resolutionDPI());

        // And the second save writes the same page as the first.
        const QString again = path(QStringLiteral("again-%1.strx").arg(n));
        ASSERT_TRUE(controller->saveProject(again));
        QDomDocument first;
        QDomDocument second;
        ASSERT_TRUE(first.setContent(readFile(saved)));
        ASSERT_TRUE(second.setContent(readFile(again)));
        const QDomElement a = first.documentElement().lastChildElement(QStringLiteral("Document"));
        const QDomElement b = second.documentElement().lastChildElement(QStringLiteral("Document"));
        ASSERT_FALSE(a.isNull());
        // The attributes are compared as text, so even a small drift in the written digits between
        // the two saves shows up.
        for (const char* attribute : {"width_mm", "height_mm", "dpi"})
            EXPECT_EQ(a.attribute(QLatin1String(attribute)), b.attribute(QLatin1String(attribute))) << attribute;
        ++n;
    }
}
