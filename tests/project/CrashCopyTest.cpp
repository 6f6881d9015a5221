/*
 * Checks the copy of a changed project that is written when the process dies and offered at the
 * next start. Once changes are reported, a snapshot is armed in vCrashSnapshot for a path ending
 * in "~saved", and that path is stored in the settings as the crash record. criticalSave() writes
 * the snapshot out, hasCriticalSaved() tells whether a copy can be offered, and
 * restoreCriticalSaved() reads it back and removes it. The clock is set by hand, so a snapshot is
 * taken only when a test advances the time.
 */
#include "ProjectTestSupport.h"

#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "view/ViewClock.h"
#include "project/vCrashSnapshot.h"
#include "templates/TPict.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace projecttest;

namespace {

// The caption goes to the model, and the one child has its own. openChanged() alters only the
// child's, so a test can tell the project's name from the edit made in it.
vDocument smallDocument(const QString& caption)
{
    vDocument document(QSizeF(50, 40), 150);
    TLrSection model(document.model());
    model->setCaption(caption);
    TLrSection layer(QStringLiteral("layer"));
    model->addChild(layer);
    layer->setOwner(model);
    return document;
}

// An unset record reads as an empty string, which is how the tests recognise that none is left.
QString crashRecord()
{
    return QSettings(QStringLiteral("quillion_config")).value(QStringLiteral("crashSaved")).toString();
}

void setCrashRecord(const QString& value)
{
    QSettings(QStringLiteral("quillion_config")).setValue(QStringLiteral("crashSaved"), value);
}

// What the shell's handler of fatal signals does with the controller.
void fatalSignalHandler(int signal)
{
    vProjectHandler* controller = vProjectHandler::_instance;
    if (controller && controller->hasUnsavedChanges())
        controller->criticalSave();
    // With the default action restored, the raised signal ends the process once the handler
    // returns, as it is blocked until then. The parent thus sees a death by the original signal
    // and not a normal exit.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

// Runs each test on a hand-driven clock and leaves it running again afterwards.
class CrashCopy : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ViewClock::setManual(true);
    }
    void TearDown() override
    {
        ViewClock::setManual(false);
        ControllerFixture::TearDown();
    }

    // Opens a document saved under `fileName` (none: never saved) and changes it.
    void openChanged(const QString& fileName, const QString& caption)
    {
        view->installDocument(smallDocument(caption));
        // A named document is saved and read back, so that the open project knows its file. One
        // never saved has no file to read, and its model is made the active project directly.
        if (!fileName.isEmpty()) {
            ASSERT_TRUE(controller->saveProject(fileName));
            ASSERT_TRUE(read(fileName).finished);
        } else {
            vEnvironment::setActiveProject(TGraphicsGroup(view->model()));
        }
        view->model()->childAt(0)->setCaption(QStringLiteral("changed"));
        emit vEnvironment::instance()->setHasChanges();
        // The snapshot is armed one second after the change is reported, so on return there is
        // something for criticalSave() to write.
        ViewClock::advance(1000);
    }
};

TEST_F(CrashCopy, TheSnapshotFollowsTheDocumentWhileItHasChanges)
{
    // Stands for a record left by an earlier crash. It is replaced while this document has a
    // snapshot and must be back once the document is saved.
    setCrashRecord(QStringLiteral("/earlier/copy.strx~saved"));
    const QString file = path(QStringLiteral("follow.strx"));
    view->installDocument(smallDocument(QStringLiteral("follow")));
    ASSERT_TRUE(controller->saveProject(file));
    ViewClock::advance(5000);
    EXPECT_FALSE(vCrashSnapshot::isArmed()) << "nothing to save";

    emit vEnvironment::instance()->setHasChanges();
    // One millisecond short of the delay, nothing may be armed yet. The next step completes the
    // 1000.
    ViewClock::advance(999);
    EXPECT_FALSE(vCrashSnapshot::isArmed());
    ViewClock::advance(1);
    ASSERT_TRUE(vCrashSnapshot::isArmed());
    EXPECT_EQ(vCrashSnapshot::armedPath(), file + QStringLiteral("~saved"));
    EXPECT_EQ(crashRecord(), file + QStringLiteral("~saved"));

    // Steady editing does not keep postponing the snapshot.
    view->model()->setCaption(QStringLiteral("first edit"));
    int snapshots = 0;
    // Twelve edits, 500 ms apart, cover six seconds. If each edit restarted the one-second wait,
    // no new snapshot would ever be taken and the count would stay 0.
    for (int i = 0; i < 12; ++i) {
        emit vEnvironment::instance()->commandExecuted();
        controller->criticalSave();
        const QByteArray copy = readFile(file + QStringLiteral("~saved"));
        if (copy.contains("first edit"))
            ++snapshots;
        ViewClock::advance(500);
    }
    EXPECT_GT(snapshots, 0);

    // Saving leaves nothing to recover and gives the record back.
    ASSERT_TRUE(controller->saveProject(file));
    EXPECT_FALSE(vCrashSnapshot::isArmed());
    EXPECT_EQ(crashRecord(), QStringLiteral("/earlier/copy.strx~saved"));
}

TEST_F(CrashCopy, AWriteReplacesTheCopyOnlyWhenComplete)
{
    const QString copy = path(QStringLiteral("w.strx~saved"));
    ASSERT_TRUE(writeFile(copy, "previous copy"));
    vCrashSnapshot::publish("new snapshot", copy);
    EXPECT_TRUE(vCrashSnapshot::write());
    EXPECT_EQ(readFile(copy), QByteArray("new snapshot"));
    // The .part file beside the copy must be gone after a successful write, and below after a
    // failed one too.
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));

    // A file system that refuses the write keeps the previous copy.
    vCrashSnapshot::publish("a larger snapshot that does not fit", copy);
    // Exceeding the file size limit raises this signal, which would end the process. Ignored, it
    // lets the write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Eight bytes are fewer than the snapshot has, so the write breaks off partway.
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = vCrashSnapshot::write();
    // The limit holds for the whole process, so it is lifted before any check can write output.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(copy), QByteArray("new snapshot"));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));

    vCrashSnapshot::clear();
    EXPECT_FALSE(vCrashSnapshot::write());
}

TEST_F(CrashCopy, AFatalSignalWritesTheCopyThatTheNextStartOffers)
{
    const QString file = path(QStringLiteral("crashing.strx"));
    openChanged(file, QStringLiteral("crashing"));
    ASSERT_TRUE(vCrashSnapshot::isArmed());
    const QString copy = file + QStringLiteral("~saved");
    EXPECT_FALSE(controller->hasCriticalSaved()) << "no copy before a crash";

    // The crash happens in a child process, which inherits the snapshot.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The crash is intended, so the child should leave no core file.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        struct sigaction action{};
        action.sa_handler = fatalSignalHandler;
        sigemptyset(&action.sa_mask);
        sigaction(SIGSEGV, &action, nullptr);
        std::raise(SIGSEGV);
        // Reached only if the signal did not end the child. It leaves without running the parent's
        // remaining tests or cleanup, and the WIFSIGNALED check then fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(readFile(copy).contains("caption=\"changed\""));

    // The next start: the copy is offered and read back as the project it
    // was made from, modified, and then the copy and its record are gone.
    // The crashed process left the record as it stood; this one, ending
    // normally, would put it back.
    const QString recordAtCrash = crashRecord();
    // The old controller goes before the view it was set up with is replaced. Its end changes the
    // record, which is why the value read above is written again.
    delete vProjectHandler::_instance;
    setCrashRecord(recordAtCrash);
    view = std::make_unique<vGLWidget>();
    vProjectHandler::init(view.get());
    controller = vProjectHandler::_instance;
    view->installDocument(smallDocument(QStringLiteral("empty")));
    ASSERT_TRUE(controller->hasCriticalSaved());
    EXPECT_EQ(crashRecord(), copy);

    bool finished = false;
    QObject::connect(controller, &vProjectHandler::readingFinished, [&] { finished = true; });
    ASSERT_TRUE(controller->restoreCriticalSaved());
    // Reading goes on after restoreCriticalSaved() has returned, so events are processed until the
    // signal arrives, and once more for what was queued behind it.
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();

    EXPECT_EQ(view->model()->childAt(0)->caption(), QStringLiteral("changed"));
    EXPECT_TRUE(controller->hasUnsavedChanges());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(crashRecord().isEmpty());
    EXPECT_FALSE(controller->hasCriticalSaved());
    const TGraphicsGroup project = vEnvironment::activeProject();
    // The restored project carries the name of the original file, not that of the copy, so a later
    // save goes to the right place. The recent files below follow the same rule.
    EXPECT_EQ(project->dynamicProperty("project_file_name").toString(), file);
    EXPECT_EQ(project->caption(), QStringLiteral("crashing"));
    QSettings recent(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    ASSERT_GE(recent.beginReadArray(QStringLiteral("recent_files")), 1);
    recent.setArrayIndex(0);
    EXPECT_EQ(recent.value(QStringLiteral("project_name")).toString(), file);
    recent.endArray();
}

TEST_F(CrashCopy, CopiesOfQlpxAndUnsavedProjectsAreOfferedBackToo)
{
    struct Case {
        const char* file; // null: never saved
        const char* caption;
        // Whether a save without a given name has to ask for one: expected for the .qlpx and the
        // unsaved project, not for the .strx.
        bool saveAsks;
    };
    const Case cases[] = {
        {"older.qlpx", "older", true},
        {nullptr, "Untitled", true},
        {"plain.strx", "plain", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const QString file = c.file ? path(QString::fromLatin1(c.file)) : QString();
        openChanged(file, QString::fromLatin1(c.caption));
        const QString copy = controller->crashCopyPath();
        EXPECT_EQ(copy, c.file ? file + QStringLiteral("~saved") : vCrashSnapshot::unnamedCopyPath());
        controller->criticalSave();
        ASSERT_TRUE(controller->hasCriticalSaved());

        // Another document takes the place of the changed one, so the captions checked below can
        // only come from the copy.
        view->installDocument(smallDocument(QStringLiteral("other")));
        vEnvironment::setActiveProject(TGraphicsGroup(view->model()));
        bool finished = false;
        auto connection = QObject::connect(controller, &vProjectHandler::readingFinished, [&] { finished = true; });
        ASSERT_TRUE(controller->restoreCriticalSaved());
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
        // The lambda refers to this round's finished, which ends with the round, so it must not be
        // called in the next one.
        QObject::disconnect(connection);

        EXPECT_EQ(view->model()->childAt(0)->caption(), QStringLiteral("changed"));
        const TGraphicsGroup project = vEnvironment::activeProject();
        EXPECT_EQ(project->caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(project->dynamicProperty("project_file_name").toString(), file);
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(controller->hasCriticalSaved());

        saveQuestions.clear();
        saveAnswer.clear();
        controller->saveProject();
        EXPECT_EQ(!saveQuestions.isEmpty(), c.saveAsks);
    }
}

TEST_F(CrashCopy, NothingIsWrittenWithoutChangesOrWithoutACopy)
{
    const QString file = path(QStringLiteral("clean.strx"));
    view->installDocument(smallDocument(QStringLiteral("clean")));
    ASSERT_TRUE(controller->saveProject(file));
    ViewClock::advance(2000);
    controller->criticalSave();
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("~saved")));
    EXPECT_FALSE(controller->hasCriticalSaved());
    EXPECT_FALSE(controller->restoreCriticalSaved());

    // A record alone is not enough: when the file it names does not exist, nothing is offered or
    // restored.
    setCrashRecord(path(QStringLiteral("gone.strx~saved")));
    EXPECT_FALSE(controller->hasCriticalSaved());
    EXPECT_FALSE(controller->restoreCriticalSaved());
}
