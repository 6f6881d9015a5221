// The batch export as a person runs it: the dialog opened as the menu command
// opens it, pictures picked in the file dialog, a format chosen, Start, and
// the files beside the pictures opened by their real readers.

#include "DialogTestSupport.h"
#include "ExampleProject.h"
#include "ProjectTestSupport.h"

#include "model/ExportParams.h"
#include "project/BatchDialog.h"
#include "project/BatchThread.h"
#include "support/RequiredTool.h"

#include <algorithm>
#include <string>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <atomic>
#include <cmath>
#include <cstdlib>

using namespace projecttest;
using namespace dialogtest;

namespace {

// One grey all over, so that the width of the strokes follows from that single value: low numbers
// are dark pictures and give wide strokes, high ones are light and give thin strokes.
QImage flatPicture(int grey, const QSize& size = QSize(90, 60))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(grey, grey, grey));
    return image;
}

// Canonical XML removes differences that carry no meaning, such as the order of attributes. The
// result is empty when the tool fails or takes over a minute, so a caller must check that it is
// not empty: two failures would otherwise compare as equal.
QByteArray canonical(const QString& file)
{
    QProcess xmllint;
    xmllint.start(testsupport::findProgram("xmllint"), {QStringLiteral("--c14n"), file});
    if (!xmllint.waitForFinished(60000) || xmllint.exitCode() != 0)
        return QByteArray();
    return xmllint.readAllStandardOutput();
}

// The elements in which two canonical files differ, a line each: what a
// failed comparison shows instead of two dumps of bytes.
std::string differingElements(const QByteArray& a, const QByteArray& b)
{
    // Putting a line break between adjoining tags gives roughly one element a line. The copies are
    // needed because replace() changes the array it is called on.
    const QList<QByteArray> left = QByteArray(a).replace("><", ">\n<").split('\n');
    const QList<QByteArray> right = QByteArray(b).replace("><", ">\n<").split('\n');
    std::string out;
    int shown = 0;
    // Lines are paired by position, so one inserted element makes all that follow it differ.
    // Stopping after 12 pairs keeps the message readable, and a missing line shows as "(none)".
    for (int i = 0; i < std::max(left.size(), right.size()) && shown < 12; ++i) {
        const QByteArray l = i < left.size() ? left.at(i) : QByteArray("(none)");
        const QByteArray r = i < right.size() ? right.at(i) : QByteArray("(none)");
        if (l == r)
            continue;
        out += "- " + l.left(300).toStdString() + "\n+ " + r.left(300).toStdString() + "\n";
        ++shown;
    }
    return out;
}

// Draws the SVG with a renderer that is not the program's own and reads the PNG it wrote. A null
// image means that the tool failed or left no readable file.
QImage rsvgRender(const QString& svg, const QString& png)
{
    QProcess rsvg;
    rsvg.start(testsupport::findProgram("rsvg-convert"), {QStringLiteral("-o"), png, svg});
    if (!rsvg.waitForFinished(60000) || rsvg.exitCode() != 0)
        return QImage();
    return QImage(png);
}

// The tool prints width and height with a space between, so "90 60" becomes 90 x 60. Failure or
// any other shape of output gives an invalid size, which equals no expected one.
QSize identifySize(const QString& file)
{
    QProcess identify;
    identify.start(testsupport::findProgram("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), file});
    if (!identify.waitForFinished(60000) || identify.exitCode() != 0)
        return QSize();
    const QStringList parts = QString::fromLatin1(identify.readAllStandardOutput()).split(QLatin1Char(' '));
    return parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
}

// Each test starts with the example document in the view and the temporary folder remembered as
// the place of the last picture. The helpers drive the dialog with mouse and keys and read its
// list; the tests then look at the files left in the folder.
class BatchExport : public ControllerFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first: it provides the view and the folder that the next lines use.
        ControllerFixture::SetUp();
        view->installDocument(example::exampleDocument());
        QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
        // The file dialog opens in this remembered folder, so addFiles() can pick by bare names
        // without changing directory.
        store.setValue(QStringLiteral("source_image_path"), dir.path());
    }

    // A row's text is also its status. It is the bare name while waiting, the name with "...."
    // once the job has begun, and the name with "ok" or "failed" at its end. Without a list widget
    // the result is empty.
    QStringList items(BatchDialog* dialog) const
    {
        QStringList texts;
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listWidget"));
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // Picks the files in the program's file dialog by clicking them in its
    // list, as a person would, and opens them.
    static void addFiles(BatchDialog* dialog, const QStringList& names)
    {
        // Armed before the click at the end, because the file dialog runs its own event loop and
        // the click does not return until that dialog is closed. The names are captured by value.
        whenShown<QFileDialog>([names](QFileDialog* files) {
            EXPECT_EQ(files->windowTitle(), QStringLiteral("Load image"));
            EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
            // "listView" and "buttonBox" are the object names inside Qt's own file dialog. The
            // platform's native dialog has no such children, which is why the option is checked
            // above.
            auto* list = files->findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_TRUE(list);
            // The folder is read in the background: the pictures are listed
            // before a person picks them.
            ASSERT_TRUE(waitFor([&] { return list->model()->rowCount(list->rootIndex()) >= names.size(); }, 20000))
                << "the pictures are not listed";
            // Each picture clicked in the list, the later ones with Ctrl held.
            QAbstractItemModel* model = list->model();
            bool first = true;
            for (const QString& n : names) {
                QModelIndex found;
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, 0, list->rootIndex());
                    if (index.data().toString() == n)
                        found = index;
                }
                ASSERT_TRUE(found.isValid()) << n.toStdString() << " is not listed";
                // A row outside the visible part has no point in the viewport to click on, so it
                // is scrolled into view first.
                list->scrollTo(found);
                // The plain first click replaces whatever was selected, and the Ctrl clicks add to
                // it.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                                  list->visualRect(found).center());
                first = false;
            }
            auto* buttons = files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(buttons);
            QPushButton* open = buttons->button(QDialogButtonBox::Open);
            ASSERT_TRUE(open && open->isEnabled());
            QTest::mouseClick(open, Qt::LeftButton);
            // Still visible means that Open did not accept the selection. Rejecting the dialog
            // ends its event loop, so the test fails with a message and does not hang.
            if (files->isVisible()) {
                ADD_FAILURE() << "the file dialog did not take the names";
                files->reject();
            }
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("buttonAddFiles")), Qt::LeftButton);
    }

    // Picks the entry by typing its first letters, as the combo box's keyboard search allows. "S"
    // is enough for SVG, while PNG and PDF share their first letter and need "PN" and "PD".
    static void chooseFormat(BatchDialog* dialog, const QString& typed)
    {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("formatCombo"));
        combo->setFocus();
        QTest::keyClicks(combo, typed);
    }

    static QPushButton* button(BatchDialog* dialog, const char* name)
    {
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Start, then wait until the dialog is idle again.
    static bool runBatch(BatchDialog* dialog)
    {
        QPushButton* start = button(dialog, "buttonStart");
        // A click on a disabled button does nothing, and the wait below would then succeed at once
        // without a batch having run.
        if (!start->isEnabled()) {
            ADD_FAILURE() << "Start is not enabled";
            return false;
        }
        QTest::mouseClick(start, Qt::LeftButton);
        // Checked right after the click, while the batch is under way: Stop can be used, and the
        // list cannot be added to.
        EXPECT_TRUE(button(dialog, "buttonStop")->isEnabled());
        EXPECT_FALSE(button(dialog, "buttonAddFiles")->isEnabled());
        // A finished thread is not enough. The dialog learns of it on the GUI thread afterwards,
        // and Start being enabled again shows that it has done so.
        return waitFor([dialog] { return !dialog->worker()->isRunning() && dialog->isVisible()
                                         && button(dialog, "buttonStart")->isEnabled(); });
    }

    void openBatch(std::function<void(BatchDialog*)> body)
    {
        // Has to be set up before exec(), which blocks until the dialog closes. The body runs
        // inside that event loop, and the click on Close after it lets exec() return. Locals that
        // a body captures by reference stay valid, since openBatch() does not return before then.
        whenShown<BatchDialog>([body](BatchDialog* dialog) {
            body(dialog);
            QTest::mouseClick(button(dialog, "buttonClose"), Qt::LeftButton);
        });
        BatchDialog dialog(view.get());
        dialog.exec();
    }
};

TEST_F(BatchExport, SvgBesideEachPictureInkedAsThePictureIsDarkAndTheProjectUnchanged)
{
    QUILLION_REQUIRE(!testsupport::findProgram("rsvg-convert").isEmpty(), "rsvg (rsvg-convert)");
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    ASSERT_TRUE(flatPicture(40).save(path(QStringLiteral("a.png"))));
    ASSERT_TRUE(flatPicture(215, QSize(50, 70)).save(path(QStringLiteral("b.jpg"))));
    const TLrSection section(view->document().model());
    const TPict before = section.sourcePict(true);
    // A deep copy of the pixels. A QImage shares its data, and a change made in place could
    // otherwise appear on both sides of the later comparison.
    const QImage beforeImage = before.image().copy();
    // The project is saved before and after the batch, so that a change anywhere in the saved
    // document shows up, not just one in the picture.
    ASSERT_TRUE(controller->saveProject(path(QStringLiteral("before.strx"))));

    openBatch([this](BatchDialog* dialog) {
        addFiles(dialog, {QStringLiteral("a.png"), QStringLiteral("b.jpg")});
        EXPECT_EQ(items(dialog), QStringList({QStringLiteral("a.png"), QStringLiteral("b.jpg")}));
        chooseFormat(dialog, QStringLiteral("S"));
        // SVG has no pixels, so the resolution field is out of sight for it.
        EXPECT_FALSE(dialog->findChild<QSpinBox*>(QStringLiteral("dpiEdit"))->isVisible());
        ASSERT_TRUE(runBatch(dialog));
        // Lets the dialog handle messages still in its queue, so that the last row has its final
        // text when it is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(items(dialog), QStringList({QStringLiteral("a.png ok"), QStringLiteral("b.jpg ok")}));
    });

    QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    // The chosen format is stored as a number: 3 for SVG here, and 4 for JPEG and 5 for PNG in the
    // raster test.
    EXPECT_EQ(store.value(QStringLiteral("format_ix")).toInt(), 3);
    // The output keeps the picture's whole name and adds the new extension, so pictures that
    // differ only in their suffix do not overwrite each other's results.
    const QImage a = rsvgRender(path(QStringLiteral("a.png.svg")), path(QStringLiteral("a.rendered.png")));
    const QImage b = rsvgRender(path(QStringLiteral("b.jpg.svg")), path(QStringLiteral("b.rendered.png")));
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    const double inkA = inkCoverage(a);
    const double inkB = inkCoverage(b);
    EXPECT_GT(inkB, 0.0) << "light strokes are thin, not absent";
    EXPECT_GT(inkA, 1.5 * inkB) << "the dark picture gives wider strokes";

    // The document on screen kept its picture and its strokes' source.
    EXPECT_EQ(section.sourcePict(true), before);
    EXPECT_EQ(section.sourcePict(true).image(), beforeImage);
    ASSERT_TRUE(controller->saveProject(path(QStringLiteral("after.strx"))));
    const QByteArray c14nBefore = canonical(path(QStringLiteral("before.strx")));
    ASSERT_FALSE(c14nBefore.isEmpty());
    const QByteArray c14nAfter = canonical(path(QStringLiteral("after.strx")));
    EXPECT_TRUE(c14nBefore == c14nAfter) << differingElements(c14nBefore, c14nAfter);
}

TEST_F(BatchExport, RasterFormatsAtTheChosenResolutionHaveThePagesPixelSize)
{
    QUILLION_REQUIRE(!testsupport::findProgram("identify").isEmpty(), "ImageMagick (identify)");
    ASSERT_TRUE(flatPicture(90).save(path(QStringLiteral("face.png"))));
    // The raster export makes the page's millimetres at the resolution, to
    // the nearest pixel.
    const QSize expected(int(std::lround(example::PageWidthMM * 150 / 25.4)),
                         int(std::lround(example::PageHeightMM * 150 / 25.4)));
    const struct {
        const char* typed;
        const char* extension;
        int format;
    } cases[] = {{"J", "jpeg", 4}, {"PN", "png", 5}};
    for (const auto& c : cases) {
        openBatch([&](BatchDialog* dialog) {
            // The second format may find the picture still listed from the first. Adding it again
            // would make two rows where the check below expects one.
            if (dialog->files().isEmpty())
                addFiles(dialog, {QStringLiteral("face.png")});
            chooseFormat(dialog, QString::fromLatin1(c.typed));
            auto* dpi = dialog->findChild<QSpinBox*>(QStringLiteral("dpiEdit"));
            EXPECT_TRUE(dpi->isVisible()) << c.extension;
            // With the old number selected, the typed digits replace it and are not added to it.
            dpi->selectAll();
            QTest::keyClicks(dpi, QStringLiteral("150"));
            ASSERT_TRUE(runBatch(dialog));
            EXPECT_EQ(items(dialog), QStringList(QStringLiteral("face.png ok")));
        });
        const QString output = path(QStringLiteral("face.png.%1").arg(QLatin1String(c.extension)));
        EXPECT_EQ(identifySize(output), expected) << c.extension;
        QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
        EXPECT_EQ(store.value(QStringLiteral("format_ix")).toInt(), c.format);
        // The typed resolution is remembered as well, and is still there once the dialog has
        // closed.
        EXPECT_EQ(store.value(QStringLiteral("batch_dpi")).toInt(), 150);
    }
}

// A locked form keeps the strokes the project's own picture gave it: every
// file of a batch shows them as the window's export does, whatever its
// picture, although the batch renders a copy read back from the project's
// XML, whose strokes lack their width functions.
TEST_F(BatchExport, ALockedFormShowsInEveryFileWhatTheWindowExports)
{
    const TLrSection section(view->document().model());
    // Starts as a null handle and is set by the loop when a child has the type code sought, so the
    // assertion below tells whether the document has such a form.
    TFreeMesh form{vxGraphics()};
    for (const TGraphicsBase& child : section->children())
        if (child->objectType() == 0x1004101u)
            form = TFreeMesh(child);
    ASSERT_FALSE(form.isNull());
    // The strokes are worked out before the lock is set. A locked form keeps the strokes it has,
    // so locking first would leave nothing to compare.
    controller->processor().run(true);
    // Locked as the Layers panel locks a form: with its templates.
    form->setLocked(true);
    for (int i = 0; i < form->getChildsCount(); ++i)
        form->childAt(i)->setLocked(true);
    const int dpi = 100;
    // The window's export is the reference for both files of the batch, so it is made at the same
    // resolution.
    ASSERT_TRUE(controller->exportProject(path(QStringLiteral("window.png")), ExportPNG, dpi));
    const QImage shown = QImage(path(QStringLiteral("window.png"))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(shown.isNull());
    // A dark picture and a light one of another shape: strokes rebuilt from either would differ
    // clearly from the reference, and from each other.
    ASSERT_TRUE(flatPicture(30).save(path(QStringLiteral("dark.png"))));
    ASSERT_TRUE(flatPicture(225, QSize(50, 70)).save(path(QStringLiteral("light.png"))));

    openBatch([&](BatchDialog* dialog) {
        addFiles(dialog, {QStringLiteral("dark.png"), QStringLiteral("light.png")});
        chooseFormat(dialog, QStringLiteral("PN"));
        auto* resolution = dialog->findChild<QSpinBox*>(QStringLiteral("dpiEdit"));
        resolution->selectAll();
        QTest::keyClicks(resolution, QString::number(dpi));
        ASSERT_TRUE(runBatch(dialog));
        EXPECT_EQ(items(dialog), QStringList({QStringLiteral("dark.png ok"), QStringLiteral("light.png ok")}));
    });

    // How dark a pixel is on white paper.
    const auto ink = [](QRgb p) { return (255 - qGray(p)) * qAlpha(p) / 255; };
    // With the formula above, opaque black counts as 255, white as 0, a fully transparent pixel as
    // 0 whatever its colour, and black at alpha 128 as 128. Pixels above 96 are taken as inked.
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            inked += ink(shown.pixel(x, y)) > 96 ? 1 : 0;
    // Guards against an almost empty page, on which any two files would agree. It also keeps the
    // allowance below at 10 pixels or more.
    ASSERT_GT(inked, 2000);
    for (const char* name : {"dark.png.png", "light.png.png"}) {
        SCOPED_TRACE(name);
        const QImage file = QImage(path(QString::fromLatin1(name))).convertToFormat(QImage::Format_ARGB32);
        // The loops read both images at the same positions, so unequal sizes have to stop the test
        // before them.
        ASSERT_EQ(file.size(), shown.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += std::abs(ink(shown.pixel(x, y)) - ink(file.pixel(x, y))) > 96 ? 1 : 0;
        // The same strokes drawn twice give the same pixels but for a few at
        // the antialiased edges; strokes at their full width, or built from
        // the file's picture, differ in a large share of the page.
        EXPECT_LT(differing, inked / 200) << "of " << inked << " inked pixels";
    }
}

TEST_F(BatchExport, StopDuringTheSecondOfThreeExportsOnlyTheFirst)
{
    for (const char* name : {"one.png", "two.png", "three.png"})
        ASSERT_TRUE(flatPicture(100).save(path(QString::fromLatin1(name))));
    const TLrSection section(view->document().model());
    const TPict before = section.sourcePict(true);

    // The two semaphores start empty and make a handshake: the worker reports through the first
    // that it has reached the job, then waits on the second until the test lets it go on. They are
    // declared outside the body so that they outlive the worker's use of them.
    QSemaphore atSecond;
    QSemaphore goOn;
    openBatch([&](BatchDialog* dialog) {
        addFiles(dialog, {QStringLiteral("one.png"), QStringLiteral("two.png"), QStringLiteral("three.png")});
        chooseFormat(dialog, QStringLiteral("PD"));
        // The worker waits at the second job until Stop was pressed.
        dialog->worker()->setJobHook([&](int index) {
            // The hook runs on the worker thread with the job's index, counted from 0, so 1 is the
            // second picture. It is set before Start, so no job can slip past it.
            if (index == 1) {
                atSecond.release();
                goOn.acquire();
            }
        });
        QTest::mouseClick(button(dialog, "buttonStart"), Qt::LeftButton);
        // Polls the count instead of acquiring it, so that the test does not block the GUI thread
        // while the first export runs.
        ASSERT_TRUE(waitFor([&] { return atSecond.available() > 0; }));
        // Mid-run, with the first picture rendered: the document on screen
        // still holds its own picture.
        EXPECT_EQ(section.sourcePict(true), before);
        // The batch works on a document of its own, which is why the one on screen can keep its
        // picture in the middle of a run.
        EXPECT_NE(dialog->worker()->document(), view->document());
        // Stop is pressed while the worker still waits. With the release first, the second export
        // could be finished before the click arrived.
        QTest::mouseClick(button(dialog, "buttonStop"), Qt::LeftButton);
        goOn.release();
        ASSERT_TRUE(waitFor([&] { return !dialog->worker()->isRunning() && button(dialog, "buttonStart")->isEnabled(); }));
        QCoreApplication::processEvents();
        // The three stages side by side: done, begun but broken off, and never begun. The row that
        // was broken off keeps its dots.
        EXPECT_EQ(items(dialog), QStringList({QStringLiteral("one.png ok"), QStringLiteral("two.png...."),
                                              QStringLiteral("three.png")}));
        EXPECT_FALSE(button(dialog, "buttonStop")->isEnabled());
        EXPECT_TRUE(button(dialog, "buttonAddFiles")->isEnabled());
    });
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("one.png.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("two.png.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("three.png.pdf"))));
    EXPECT_EQ(section.sourcePict(true), before);
}

// The canvas renders on the GUI thread while a batch export renders and
// exports a picture on its worker: the batch item ending leaves the canvas
// render's notification open, its progress goes on to its own "finished" at
// 100 and its own end; the batch has its own beginning and ends. The batch's
// end asks for the canvas to be drawn anew: that render waits for the one
// under way and, when its timer fires before the test stops listening,
// follows it with a notification of its own.
TEST_F(BatchExport, ABatchItemEndingDuringTheCanvasRenderLeavesTheCanvasItsProgress)
{
    ASSERT_TRUE(flatPicture(100).save(path(QStringLiteral("during.png"))));
    vEnvironment* hub = vEnvironment::instance();
    QThread* gui = QThread::currentThread();
    struct Event
    {
        // Whether the notification was sent on the GUI thread, where the canvas renders, or on the
        // batch's worker. The signals are the same for both, so the thread is the one thing that
        // tells them apart.
        bool canvas;
        QString what;
    };
    // Both threads append to the same list, so each access is made under this lock.
    QMutex lock;
    QVector<Event> events;
    auto record = [&](const QString& what) {
        const QMutexLocker locker(&lock);
        events.append({QThread::currentThread() == gui, what});
    };
    QObject context;
    // A direct connection calls the lambda on the thread that emits. That makes the thread check
    // in record() meaningful and keeps the events in their true order; a queued one would bring
    // the worker's signals to the GUI thread later.
    QObject::connect(hub, &vEnvironment::renderingBegin, &context,
                     [&](const QString& title) { record(QStringLiteral("begin ") + title); }, Qt::DirectConnection);
    QObject::connect(hub, &vEnvironment::renderingProgress, &context,
                     [&](const QString& title, int percent) {
                         record(QStringLiteral("progress %1 %2").arg(title).arg(percent));
                     },
                     Qt::DirectConnection);
    QObject::connect(hub, &vEnvironment::renderingFinished, &context,
                     [&](bool ok) { record(QStringLiteral("finished %1").arg(ok)); }, Qt::DirectConnection);

    QSemaphore atJob;
    QSemaphore goOn;
    bool batchRan = false;
    openBatch([&](BatchDialog* dialog) {
        addFiles(dialog, {QStringLiteral("during.png")});
        chooseFormat(dialog, QStringLiteral("PN"));
        BatchThread* worker = dialog->worker();
        worker->setJobHook([&](int) {
            // Holds the batch's single job back until the canvas render is under way.
            atJob.release();
            goOn.acquire();
        });
        QTest::mouseClick(button(dialog, "buttonStart"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return atJob.available() > 0; }));
        // At the canvas render's first progress the batch item runs to its end.
        const QMetaObject::Connection during = QObject::connect(
            hub, &vEnvironment::renderingProgress, &context,
            [&](const QString&, int) {
                // The worker's own progress arrives here too. Only the first one from the canvas
                // may go on: the worker must not wait for itself, and a job is released just once.
                if (batchRan || QThread::currentThread() != gui)
                    return;
                batchRan = true;
                goOn.release();
                // Blocks the canvas render inside its own progress signal until the worker has
                // ended. The whole batch item therefore falls between two notifications of the
                // canvas, which is the overlap under test.
                EXPECT_TRUE(worker->wait(300000)) << "the batch item did not end";
            },
            Qt::DirectConnection);
        controller->doStartRendering(false, true);
        // Taken off once the render has returned, so that later renders run without this step.
        QObject::disconnect(during);
        ASSERT_TRUE(batchRan) << "the canvas render reported no progress";
        ASSERT_TRUE(waitFor([&] { return button(dialog, "buttonStart")->isEnabled(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(items(dialog), QStringList(QStringLiteral("during.png ok")));
    });
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("during.png.png"))));

    // Held to the end of the test, while the recorded events are read.
    const QMutexLocker locker(&lock);
    QStringList canvas;
    QStringList batch;
    int batchBegin = -1;
    int batchEnd = -1;
    // Splits the record by sender and notes where the batch lies in the common order: batchBegin
    // is its first event, and batchEnd ends up at its last "finished", since later ones overwrite
    // earlier ones.
    for (int i = 0; i < events.size(); ++i) {
        (events.at(i).canvas ? canvas : batch) << events.at(i).what;
        if (events.at(i).canvas)
            continue;
        if (batchBegin < 0)
            batchBegin = i;
        if (events.at(i).what.startsWith(QLatin1String("finished")))
            batchEnd = i;
    }
    // The whole sequence as one line, added to each check's message, because a wrong order can
    // hardly be understood from two indices.
    const std::string all = [&] {
        QStringList lines;
        for (const Event& e : events)
            lines << (e.canvas ? QStringLiteral("canvas ") : QStringLiteral("batch ")) + e.what;
        return lines.join(QLatin1Char('|')).toStdString();
    }();
    ASSERT_GE(batchBegin, 0) << all;
    ASSERT_GE(batchEnd, 0) << all;

    // The render under test: the canvas's first notification, begun before
    // the batch's and closed by its own end after the batch's end, with its
    // "finished" at 100 in between.
    int canvasBegin = -1;
    // Set to the first canvas event that starts with "finished". The progress event titled
    // "finished" does not match, since its recorded text starts with "progress".
    int canvasEnd = -1;
    for (int i = 0; i < events.size() && canvasEnd < 0; ++i) {
        if (!events.at(i).canvas)
            continue;
        if (canvasBegin < 0)
            canvasBegin = i;
        else if (events.at(i).what.startsWith(QLatin1String("finished")))
            canvasEnd = i;
    }
    ASSERT_GE(canvasBegin, 0) << all;
    EXPECT_EQ(events.at(canvasBegin).what, QStringLiteral("begin Rendering")) << all;
    EXPECT_LT(canvasBegin, batchBegin) << all;
    // If the end of the batch item closed the canvas's notification as well, this index would lie
    // before batchEnd.
    ASSERT_GT(canvasEnd, batchEnd) << "the canvas render ended with the batch: " << all;
    EXPECT_EQ(events.at(canvasEnd).what, QStringLiteral("finished 1")) << all;
    bool hundredAfterBatch = false;
    // Searches strictly between the two ends, so that a 100 reported by the batch, or by the
    // canvas before the batch ended, does not count.
    for (int i = batchEnd + 1; i < canvasEnd; ++i) {
        if (events.at(i).canvas && events.at(i).what == QLatin1String("progress finished 100"))
            hundredAfterBatch = true;
    }
    EXPECT_TRUE(hundredAfterBatch) << all;
    // Whatever the canvas reports later belongs to renders of its own, each
    // begun and ended.
    int open = 0;
    // Walks through what the canvas sent afterwards with a counter that may be just 0 or 1: a
    // beginning needs 0, and progress or an end needs 1. No further events at all also passes.
    for (int i = canvasEnd + 1; i < events.size(); ++i) {
        if (!events.at(i).canvas)
            continue;
        const QString& what = events.at(i).what;
        if (what.startsWith(QLatin1String("begin"))) {
            EXPECT_EQ(open, 0) << "renders nested: " << all;
            ++open;
        } else if (what.startsWith(QLatin1String("finished"))) {
            EXPECT_EQ(open, 1) << "an end without a beginning: " << all;
            --open;
        } else {
            EXPECT_EQ(open, 1) << "progress outside a render: " << all;
        }
    }
    EXPECT_EQ(open, 0) << all;
    // Beginnings and ends must balance over the whole record. The pattern is anchored, so the
    // progress line containing "finished" is not counted as an end.
    EXPECT_EQ(canvas.count(QStringLiteral("begin Rendering")),
              canvas.filter(QRegularExpression(QStringLiteral("^finished"))).size())
        << all;

    // The batch: its render and its export, each begun and ended.
    EXPECT_EQ(batch.count(QStringLiteral("begin Rendering")), 1) << all;
    EXPECT_EQ(batch.count(QStringLiteral("begin Export PNG/JPG")), 1) << all;
    EXPECT_TRUE(batch.contains(QStringLiteral("progress finished 100"))) << all;
    // One end for the render and one for the PNG export that follows it.
    EXPECT_EQ(batch.filter(QRegularExpression(QStringLiteral("^finished"))).size(), 2) << all;
    EXPECT_FALSE(hub->_rendering_active) << "a notification was left open";
}

TEST_F(BatchExport, UnreadablePicturesAndFailedWritesAreMarkedFailedAndNotExported)
{
    // It has a picture's suffix and so is listed by the file dialog, but its bytes cannot be read
    // as one. The failure thus arises in the batch and not while picking.
    ASSERT_TRUE(writeFile(path(QStringLiteral("broken.png")), QByteArray("not a picture at all")));
    ASSERT_TRUE(flatPicture(60).save(path(QStringLiteral("good.png"))));
    ASSERT_TRUE(flatPicture(60).save(path(QStringLiteral("blocked.png"))));
    // A folder where the output would go: the file cannot be written.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.png.eps")));

    openBatch([&](BatchDialog* dialog) {
        // The good picture stands between the two that fail, so its "ok" shows that a failure does
        // not stop the jobs after it.
        addFiles(dialog, {QStringLiteral("broken.png"), QStringLiteral("good.png"), QStringLiteral("blocked.png")});
        chooseFormat(dialog, QStringLiteral("E"));
        ASSERT_TRUE(runBatch(dialog));
        QCoreApplication::processEvents();
        const QStringList texts = items(dialog);
        ASSERT_EQ(texts.size(), 3);
        // Only the start of the text is compared, since more may follow the word "failed".
        EXPECT_TRUE(texts.at(0).startsWith(QStringLiteral("broken.png failed"))) << texts.at(0).toStdString();
        EXPECT_EQ(texts.at(1), QStringLiteral("good.png ok"));
        EXPECT_TRUE(texts.at(2).startsWith(QStringLiteral("blocked.png failed"))) << texts.at(2).toStdString();
    });
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("broken.png.eps"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("good.png.eps"))).size() > 0);
}

// The largest resolution whose raster of the page stays within the
// program's picture limit (2^28 pixels, 32767 a side), by trying every one.
int bruteMaxDpi(const QSizeF& sizeMM)
{
    // Tries each value and keeps the last that fits, without relying on the formula under test.
    // For 210 x 297 mm the answer is 1666: 13774 x 19480 pixels stay below 2^28, while 1667 gives
    // 13782 x 19492, which exceeds it.
    int best = 0;
    for (int dpi = 1; dpi <= 100000; ++dpi) {
        const qint64 pw = std::llround(sizeMM.width() * dpi / 25.4);
        const qint64 ph = std::llround(sizeMM.height() * dpi / 25.4);
        if (pw <= 32767 && ph <= 32767 && pw * ph <= (qint64(1) << 28))
            best = dpi;
    }
    return best;
}

TEST_F(BatchExport, TheResolutionIsCappedToWhatThePageCanHoldAndTheDialogSaysSo)
{
    // The sizes meet different limits. The 1000 mm strip reaches 32767 pixels along its length at
    // 832 dpi, long before its area matters, while the other two are stopped by the number of
    // pixels.
    for (const QSizeF& size : {QSizeF(210, 297), QSizeF(1000, 20), QSizeF(30, 20)}) {
        vDocument document(size, 150);
        EXPECT_EQ(vProjectHandler::maxRasterDpi(document), bruteMaxDpi(size)) << size.width() << "x" << size.height();
    }
    view->installDocument(vDocument(QSizeF(210, 297), 150));
    {
        QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
        // A remembered resolution far above the page's cap, with format 5, for which the
        // resolution is shown. The dialog has to lower the value as it opens and explain that in
        // its note.
        store.setValue(QStringLiteral("batch_dpi"), 8000);
        store.setValue(QStringLiteral("format_ix"), 5);
    }
    const int cap = bruteMaxDpi(QSizeF(210, 297));
    ASSERT_LT(cap, 8000);
    openBatch([&](BatchDialog* dialog) {
        auto* dpi = dialog->findChild<QSpinBox*>(QStringLiteral("dpiEdit"));
        EXPECT_TRUE(dpi->isVisible());
        EXPECT_EQ(dpi->maximum(), cap);
        EXPECT_EQ(dpi->value(), cap);
        auto* note = dialog->findChild<QLabel*>(QStringLiteral("noteLabel"));
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().contains(QString::number(cap))) << note->text().toStdString();
        dpi->selectAll();
        QTest::keyClicks(dpi, QStringLiteral("7000"));
        // The spin box turns away a digit that would exceed its maximum, so the typed number
        // cannot get past the cap even for a moment.
        EXPECT_LE(dpi->value(), cap) << "no larger value can be typed";
    });
}

TEST_F(BatchExport, ClosingWhileRunningStopsAndWaitsForTheWorker)
{
    for (const char* name : {"c1.png", "c2.png"})
        ASSERT_TRUE(flatPicture(120).save(path(QString::fromLatin1(name))));
    QSemaphore atFirst;
    QSemaphore goOn;
    // Picked up inside the dialog's event loop and used after exec() has returned, to look at the
    // worker's final state.
    BatchThread* worker = nullptr;
    // Set up here and not through openBatch(), which would go on to click Close; this dialog has
    // to be ended by Escape in the middle of a run.
    whenShown<BatchDialog>([&](BatchDialog* dialog) {
        worker = dialog->worker();
        addFiles(dialog, {QStringLiteral("c1.png"), QStringLiteral("c2.png")});
        chooseFormat(dialog, QStringLiteral("S"));
        dialog->worker()->setJobHook([&](int index) {
            if (index == 0) {
                atFirst.release();
                goOn.acquire();
            }
        });
        QTest::mouseClick(button(dialog, "buttonStart"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return atFirst.available() > 0; }));
        // Let go before Escape is pressed. Closing waits for the worker on this same thread, and a
        // worker still held at the semaphore would never end.
        goOn.release();
        // Escape closes the dialog whatever runs.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    {
        // The dialog stays in scope for the checks below, because the worker was obtained from it
        // and the pointer is not used once the dialog is gone.
        BatchDialog dialog(view.get());
        dialog.exec();
        ASSERT_TRUE(worker);
        EXPECT_TRUE(worker->isFinished());
        EXPECT_TRUE(worker->document().isNull()) << "the copy is let go";
    }
    // Neither picture leaves a file, not even the first, whose job had already been reached when
    // the dialog was closed.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("c1.png.svg"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("c2.png.svg"))));
}

} // namespace
