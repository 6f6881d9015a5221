// The crash report as a person meets it: the program, started as a child
// process with a project, is edited, then crashes; the report is asked about
// in a window of the reporter, answered with a key press, and mailed to a
// local mail server with TLS and a certificate authority made here.

#include "MainWindowTestSupport.h"
#include "TestAuthorities.h"

#include "app/BuildInfo.h"
#include "app/CrashHandler.h"
#include "support/RequiredTool.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUndoStack>

#include <csignal>
#include <functional>
#include <unistd.h>
#include <memory>
#include <ostream>

namespace {

const char* const User = "robot@example.test";
const char* const Password = "s3cret-pass";
const char* const Recipient = "support@example.test";

QString equals39()
{
    return QString(39, QLatin1Char('='));
}

// The mail server from aiosmtpd on 127.0.0.1, with a certificate signed by
// an authority made for the test (and a second authority that signed nothing).
class MailServer
{
public:
    bool start()
    {
        if (!_authorities.make())
            return false;
        const QString mail = mailFolder();
        QDir().mkpath(mail);
        _server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _server.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(QUILLION_TEST_DATA_DIR "/smtps_server.py"), mail,
                       _authorities.serverCertificate(), _authorities.serverKey(), QString::fromLatin1(User),
                       QString::fromLatin1(Password)});
        _port = testsupport::announcedPort(_server);
        return _port > 0;
    }

    ~MailServer()
    {
        _server.kill();
        _server.waitForFinished();
    }

    int port() const { return _port; }
    QString authority(const char* name) const { return _authorities.authority(name); }
    QString mailFolder() const { return _authorities.filePath(QStringLiteral("mail")); }
    QStringList messages() const
    {
        QStringList found;
        const QStringList names = QDir(mailFolder()).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        for (const QString& name : names)
            found << QDir(mailFolder()).filePath(name);
        return found;
    }

private:
    testsupport::TestAuthorities _authorities;
    QProcess _server;
    int _port = 0;
};

// A port where nothing listens: taken, then given back.
int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// The program under test and the pointer and keys that drive it live on an
// X server of their own: windows of tests running beside these can then
// neither take the focus nor lie under the pointer.
class PrivateDisplay
{
public:
    ~PrivateDisplay()
    {
        if (_server.state() != QProcess::NotRunning) {
            _server.terminate();
            if (!_server.waitForFinished(5000)) {
                _server.kill();
                _server.waitForFinished();
            }
        }
    }

    // Starts the server; it writes the number of the display it took.
    bool start()
    {
        const QString program = testsupport::findProgram("Xvfb");
        if (program.isEmpty())
            return false;
        _server.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp")});
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (!out.contains('\n') && clock.elapsed() < 30000 && _server.state() != QProcess::NotRunning) {
            _server.waitForReadyRead(200);
            out += _server.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        _name = QStringLiteral(":%1").arg(number);
        return true;
    }

    const QString& name() const { return _name; }

private:
    QProcess _server;
    QString _name;
};

// The display the program and xdotool use; set by each test's fixture.
QString gDisplay;

QProcessEnvironment onPrivateDisplay(QProcessEnvironment env)
{
    if (!gDisplay.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), gDisplay);
        env.remove(QStringLiteral("XAUTHORITY"));
    }
    return env;
}

// xdotool, as the person at the keyboard.
QString xdotool(const QStringList& arguments, int timeout = 120000)
{
    QProcess process;
    process.setProcessEnvironment(onPrivateDisplay(QProcessEnvironment::systemEnvironment()));
    process.start(testsupport::findProgram("xdotool"), arguments);
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// The first visible window whose title matches, waiting for it; empty when
// none appears in time. xdotool gives up at the first X error, and one comes
// whenever a window it is looking at goes away (the program makes and drops
// short-lived windows while it starts), so a search that ends empty-handed
// is tried again until the time is up.
QString waitForWindow(const QString& title, int timeout = 120000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = timeout - int(clock.elapsed());
        if (left <= 0)
            return QString();
        const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                     QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title},
                                    left);
        if (!ids.isEmpty())
            return ids.split(QLatin1Char('\n')).first();
        QThread::msleep(200);
    }
}

void typeInto(const QString& window, const QStringList& keys)
{
    xdotool(QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                        QStringLiteral("--delay"), QStringLiteral("50")}
            + keys);
}

// Answers a question box with one key, as a person would who sees it still
// open: on a loaded machine the box can be mapped before it takes keys, and
// a key it never got would leave the program waiting. The key is pressed
// again only while the box with that title is still shown.
void answer(const QString& box, const QString& title, const QString& key)
{
    for (int attempt = 0; attempt < 6; ++attempt) {
        typeInto(box, {key});
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            const QString shown = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), title},
                                          10000);
            if (!shown.split(QLatin1Char('\n')).contains(box))
                return;
            QThread::msleep(200);
        }
    }
}

// Where the canvas shows the project's middle, as fractions of the window.
const double CanvasX = 0.5;
const double CanvasY = 0.5;

// One session of the program with settings and data of its own.
class Session
{
public:
    explicit Session(const QString& folder)
        : _folder(folder)
    {
        QDir().mkpath(config());
        QFile::remove(project());
        QFile::copy(QStringLiteral(QUILLION_SOURCE_DIR "/examples/example.strx"), project());
        QFile(project()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    ~Session()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString project() const { return _folder + QStringLiteral("/fixture.strx"); }
    QString config() const { return _folder + QStringLiteral("/config"); }
    std::unique_ptr<QSettings> organisation() const
    {
        return std::make_unique<QSettings>(config() + QStringLiteral("/quillion_config.conf"), QSettings::IniFormat);
    }

    void setMail(const QString& host, int port, const QString& password, const QString& authority)
    {
        auto store = organisation();
        store->setValue(QStringLiteral("crashMailHost"), host);
        store->setValue(QStringLiteral("crashMailPort"), port);
        store->setValue(QStringLiteral("crashMailUser"), QString::fromLatin1(User));
        store->setValue(QStringLiteral("crashMailPassword"), password);
        store->setValue(QStringLiteral("crashMailRecipient"), QString::fromLatin1(Recipient));
        store->setValue(QStringLiteral("crashMailCaCertificates"), authority);
    }

    void start(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_DATA_HOME"), _folder + QStringLiteral("/data"));
        // The render's timings, which tell when the first render is done,
        // are debug lines, off unless asked for.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillion.debug=true"));
        process.setProcessEnvironment(onPrivateDisplay(env));
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(QUILLION_EXECUTABLE), arguments);
        process.waitForStarted();
    }

    // What the program wrote to its debug log so far.
    const QString& log()
    {
        _log += QString::fromLocal8Bit(process.readAllStandardError());
        return _log;
    }

    // Waits for a text in the debug log: the first rendering is done when
    // the log gives its time.
    bool waitForLog(const QString& text, int times = 1, int timeout = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        while (log().count(text) < times && clock.elapsed() < timeout && process.state() == QProcess::Running)
            process.waitForFinished(100);
        return log().count(text) >= times;
    }

    // The recovery record as the program left it in its store.
    QString crashRecord() const
    {
        return organisation()->value(QStringLiteral("crashSaved")).toString();
    }

    // Waits until the program has made its crash copy ready, which it
    // announces in the store.
    bool waitForArmedCopy()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
            if (!crashRecord().isEmpty())
                return true;
            process.waitForFinished(100);
        }
        return false;
    }

    // The window shows the project; then the user drags what lies under
    // the canvas's middle a little to the right, once per edit.
    bool openAndEdit(int edits)
    {
        start({project()});
        const QString window = waitForWindow(QStringLiteral("fixture\\.strx"));
        if (window.isEmpty()) {
            ADD_FAILURE() << "no window shows the project";
            return false;
        }
        if (!waitForLog(QStringLiteral("elapsed time"))) {
            ADD_FAILURE() << "the project was not rendered: " << log().toStdString();
            return false;
        }
        const QString shape = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        const int w = QRegularExpression(QStringLiteral("WIDTH=(\\d+)")).match(shape).captured(1).toInt();
        const int h = QRegularExpression(QStringLiteral("HEIGHT=(\\d+)")).match(shape).captured(1).toInt();
        // Each edit renders the project again, which the log shows as soon
        // as the render starts; a drag the window did not take (it ignores
        // the pointer while it is busy, just after the first render) is
        // tried again, as a person would. A taken drag starts its render at
        // once, so its start is awaited briefly; its end may take many
        // seconds on a loaded machine.
        const QString started = QStringLiteral("Render mask time");
        const QString rendered = QStringLiteral("elapsed time");
        for (int i = 0; i < edits; ++i) {
            bool taken = false;
            for (int attempt = 0; attempt < 20 && !taken; ++attempt) {
                const int before = log().count(rendered);
                const int starts = log().count(started);
                QStringList moves{QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("mousemove"),
                                  QStringLiteral("--window"), window, QString::number(w * CanvasX),
                                  QString::number(h * CanvasY + i * 2), QStringLiteral("sleep"), QStringLiteral("0.2"),
                                  QStringLiteral("mousedown"), QStringLiteral("1")};
                for (int step = 0; step < 4; ++step)
                    moves << QStringLiteral("mousemove_relative") << QStringLiteral("--sync") << QStringLiteral("5")
                          << QStringLiteral("0") << QStringLiteral("sleep") << QStringLiteral("0.05");
                moves << QStringLiteral("mouseup") << QStringLiteral("1");
                xdotool(moves);
                if (waitForLog(started, starts + 1, 15000))
                    taken = waitForLog(rendered, before + 1, 120000);
            }
            if (!taken) {
                ADD_FAILURE() << "the window took no drag: " << log().toStdString();
                return false;
            }
        }
        if (waitForArmedCopy())
            return true;
        ADD_FAILURE() << "no crash copy made ready after the edits: " << log().toStdString();
        return false;
    }

    QProcess process;
    QElapsedTimer since;

private:
    QString _folder;
    QString _log;
};

struct Ending
{
    bool finished = false;
    bool bySignal = false;
    int signal = 0;
    QString err;
};

Ending waitForEnd(Session& session, int timeout)
{
    QProcess& process = session.process;
    Ending end;
    end.finished = process.waitForFinished(timeout);
    if (!end.finished) {
        process.kill();
        process.waitForFinished();
    }
    end.bySignal = process.exitStatus() == QProcess::CrashExit;
    end.signal = process.exitCode();
    end.err = session.log();
    return end;
}

struct Message
{
    QMap<QString, QString> headers;
    QString contentType;
    QStringList parts;          // content types of the parts
    QStringList partHeaders;    // the parts' headers, whole
    QString text;               // the text part's body
};

Message parseMessage(const QString& path)
{
    QFile file(path);
    Message m;
    if (!file.open(QIODevice::ReadOnly))
        return m;
    const QString all = QString::fromUtf8(file.readAll());
    const int split = all.indexOf(QStringLiteral("\r\n\r\n"));
    const QStringList headerLines = all.left(split).split(QStringLiteral("\r\n"));
    for (const QString& line : headerLines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        m.headers.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    const QRegularExpressionMatch b =
        QRegularExpression(QStringLiteral("boundary=\"([^\"]+)\"")).match(m.headers.value(QStringLiteral("Content-Type")));
    if (!b.hasMatch())
        return m;
    const QString delimiter = QStringLiteral("\r\n--") + b.captured(1);
    const QString body = QStringLiteral("\r\n") + all.mid(split + 4);
    const QStringList pieces = body.split(delimiter);
    // Before the first delimiter: the preamble; after the last: "--" and the epilogue.
    for (int i = 1; i < pieces.size() - 1; ++i) {
        QString piece = pieces.at(i);
        piece.remove(0, 2); // the CRLF ending the delimiter line
        const int end = piece.indexOf(QStringLiteral("\r\n\r\n"));
        m.partHeaders << piece.left(end);
        m.parts << piece.left(end).section(QStringLiteral("\r\n"), 0, 0);
        m.text = piece.mid(end + 4).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    if (!pieces.isEmpty() && !pieces.last().startsWith(QStringLiteral("--")))
        m.parts << QStringLiteral("(unterminated)");
    return m;
}

class CrashReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X server scripts/test provides";
        QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
        QUILLION_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/python3")), "/usr/bin/python3");
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        QUILLION_REQUIRE(probe.waitForFinished(30000) && probe.exitCode() == 0, "python3-aiosmtpd");
        QUILLION_REQUIRE(!testsupport::findProgram("Xvfb").isEmpty(), "Xvfb");
        ASSERT_TRUE(display.start()) << "no X server of the test's own";
        gDisplay = display.name();
        ASSERT_TRUE(server.start());
    }

    void TearDown() override { gDisplay.clear(); }

    PrivateDisplay display;
    MailServer server;
    QTemporaryDir dir;
};

TEST_F(CrashReport, YesMailsOneMessageWithTheHistoryAndTheCrashCopyIsOfferedNextTime)
{
    Session session(dir.path());
    session.setMail(QStringLiteral("127.0.0.1"), server.port(), QString::fromLatin1(Password), server.authority("ca"));
    ASSERT_TRUE(session.openAndEdit(3));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ::kill(static_cast<pid_t>(session.process.processId()), SIGSEGV);
    const QString box = waitForWindow(QStringLiteral("^Critical$"));
    ASSERT_FALSE(box.isEmpty()) << "the report is shown";
    EXPECT_EQ(session.process.state(), QProcess::Running) << "the program waits for the answer";
    answer(box, QStringLiteral("^Critical$"), QStringLiteral("y"));
    const Ending end = waitForEnd(session, 60000);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_TRUE(end.finished);
    EXPECT_TRUE(end.bySignal);
    EXPECT_EQ(end.signal, SIGSEGV) << end.err.toStdString();

    const QStringList mails = server.messages();
    ASSERT_EQ(mails.size(), 1) << end.err.toStdString();
    QFile envelopeFile(QString(mails.first()).replace(QStringLiteral(".eml"), QStringLiteral(".json")));
    ASSERT_TRUE(envelopeFile.open(QIODevice::ReadOnly));
    const QJsonObject envelope = QJsonDocument::fromJson(envelopeFile.readAll()).object();
    EXPECT_EQ(envelope.value(QStringLiteral("from")).toString(), QString::fromLatin1(User));
    EXPECT_EQ(envelope.value(QStringLiteral("to")).toArray(), QJsonArray{QString::fromLatin1(Recipient)});

    const Message m = parseMessage(mails.first());
    EXPECT_EQ(m.headers.value(QStringLiteral("From")), QStringLiteral("Quillion Back Trace <%1>").arg(QLatin1String(User)));
    EXPECT_EQ(m.headers.value(QStringLiteral("To")), QStringLiteral("Question <%1>").arg(QLatin1String(Recipient)));
    EXPECT_EQ(m.headers.value(QStringLiteral("Subject")),
              QStringLiteral("Back trace for %1 build %2").arg(BuildInfo::platform(), BuildInfo::stamp()));
    EXPECT_EQ(m.headers.value(QStringLiteral("MIME-Version")), QStringLiteral("1.0"));
    EXPECT_TRUE(m.headers.value(QStringLiteral("Content-Type")).startsWith(QStringLiteral("multipart/related;")));
    ASSERT_EQ(m.parts, QStringList{QStringLiteral("Content-Type: text/plain; charset=utf-8")});
    EXPECT_TRUE(m.partHeaders.first().contains(QStringLiteral("Content-Transfer-Encoding: 8bit")));

    const QStringList lines = m.text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 7);
    const QDateTime date = QDateTime::fromString(lines.at(0), Qt::TextDate);
    ASSERT_TRUE(date.isValid()) << lines.at(0).toStdString();
    EXPECT_GE(date, before);
    EXPECT_LE(date, after);
    const int blank = lines.indexOf(QString());
    ASSERT_GT(blank, 1);
    EXPECT_LE(blank - 1, 61) << "frames";
    EXPECT_EQ(lines.mid(blank + 1, 2),
              (QStringList{QStringLiteral("History stack 3 items ") + equals39(), QStringLiteral("Last comm: ")}));
    const QStringList numbered = lines.mid(blank + 3);
    ASSERT_EQ(numbered.size(), 3) << m.text.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QString prefix = QStringLiteral("%1 : ").arg(2 - i);
        EXPECT_TRUE(numbered.at(i).startsWith(prefix)) << numbered.at(i).toStdString();
        EXPECT_GT(numbered.at(i).size(), prefix.size()) << "a command's text";
    }
    EXPECT_FALSE(m.text.contains(QLatin1String(Password)));
    EXPECT_FALSE(end.err.contains(QLatin1String(Password)));

    // The crash copy is on disk and the next start offers it back.
    const QString copy = session.crashRecord();
    EXPECT_EQ(copy, session.project() + QStringLiteral("~saved"));
    EXPECT_TRUE(QFile::exists(copy));
    Session next(dir.path());
    next.start({});
    const QString question = waitForWindow(QStringLiteral("^Restore Autosaved Project$"));
    EXPECT_FALSE(question.isEmpty());
    if (!question.isEmpty())
        answer(question, QStringLiteral("^Restore Autosaved Project$"), QStringLiteral("y"));
    // Started without a project, the window shows the rescued one.
    EXPECT_FALSE(waitForWindow(QStringLiteral("fixture\\.strx")).isEmpty()) << "the copy is open";
    next.process.kill();
    next.process.waitForFinished();
    EXPECT_EQ(server.messages().size(), 1);
}

// One case a test: each runs the program from its start to its crash, which
// takes minutes under the sanitizers on a loaded machine.
struct NoMailCase
{
    const char* name;
    const char* key;
    bool rightPassword;
    const char* authority;
    bool listening;
    const char* log;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const NoMailCase& c, std::ostream* out)
{
    *out << c.name;
}

class CrashReportNoMail : public CrashReport, public ::testing::WithParamInterface<NoMailCase>
{
};

TEST_P(CrashReportNoMail, NothingIsMailedWithoutYesAndAWorkingVerifiedServerYetTheCopyIsWritten)
{
    const NoMailCase& c = GetParam();
    QTemporaryDir own;
    Session session(own.path());
    session.setMail(QStringLiteral("127.0.0.1"), c.listening ? server.port() : closedPort(),
                    c.rightPassword ? QString::fromLatin1(Password) : QStringLiteral("wr0ng-Pa55"),
                    server.authority(c.authority));
    ASSERT_TRUE(session.openAndEdit(1));
    ::kill(static_cast<pid_t>(session.process.processId()), SIGSEGV);
    const QString box = waitForWindow(QStringLiteral("^Critical$"));
    ASSERT_FALSE(box.isEmpty());
    answer(box, QStringLiteral("^Critical$"), QString::fromLatin1(c.key));
    QElapsedTimer answered;
    answered.start();
    const Ending end = waitForEnd(session, 60000);
    ASSERT_TRUE(end.finished);
    // The mail's waits are bounded: a connection and a few replies.
    EXPECT_LT(answered.elapsed(), 30000);
    EXPECT_TRUE(end.bySignal);
    EXPECT_EQ(end.signal, SIGSEGV);
    EXPECT_TRUE(server.messages().isEmpty());
    if (c.log) {
        EXPECT_TRUE(end.err.contains(QLatin1String(c.log))) << end.err.toStdString();
    }
    EXPECT_FALSE(end.err.contains(QStringLiteral("wr0ng-Pa55"))) << "the password never reaches the log";
    EXPECT_TRUE(QFile::exists(session.project() + QStringLiteral("~saved")));
    EXPECT_EQ(session.crashRecord(), session.project() + QStringLiteral("~saved"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrashReportNoMail,
    ::testing::Values(NoMailCase{"AnswerNo", "n", true, "ca", true, nullptr},
                      NoMailCase{"AuthRefused", "y", false, "ca", true, "Failed to login!"},
                      NoMailCase{"CertificateFromAnotherAuthority", "y", true, "other", true, "Failed to connect to host!"},
                      NoMailCase{"NothingListens", "y", true, "ca", false, "Failed to connect to host!"}),
    [](const ::testing::TestParamInfo<NoMailCase>& info) { return std::string(info.param.name); });

TEST_F(CrashReport, InterruptAndTerminationAskNothingMailNothingKeepTheWorkAndEndByTheirSignal)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir own;
        Session session(own.path());
        session.setMail(QStringLiteral("127.0.0.1"), server.port(), QString::fromLatin1(Password), server.authority("ca"));
        ASSERT_TRUE(session.openAndEdit(1));
        ::kill(static_cast<pid_t>(session.process.processId()), signal);
        // A question would keep the process waiting, and this limit would end it.
        const Ending end = waitForEnd(session, 30000);
        ASSERT_TRUE(end.finished) << "the process waited for something";
        EXPECT_TRUE(end.bySignal);
        EXPECT_EQ(end.signal, signal);
        EXPECT_TRUE(QFile::exists(session.project() + QStringLiteral("~saved")));
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

// A line of the kernel's status of a process: empty once the process is
// gone.
QString procStatus(qint64 pid, const char* field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^%1:\\s*(.*)$").arg(QString::fromLatin1(field)),
                           QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Stops the process where it is and waits until the kernel has it stopped:
// true when it is held, false when it ended first. A stopped process runs no
// further; a signal sent to it is handled when it goes on.
bool holdStill(qint64 pid)
{
    ::kill(static_cast<pid_t>(pid), SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        const QString state = procStatus(pid, "State");
        if (state.startsWith(QLatin1Char('T')))
            return true;
        if (state.isEmpty() || state.startsWith(QLatin1Char('Z')) || state.startsWith(QLatin1Char('X')))
            return false;
        QThread::msleep(2);
    }
    return false;
}

// The export is crashed while it is under way: held still between its
// saying that it has read the project (its handlers are in place by then)
// and the file it writes, so that it cannot end before the signal comes. An
// export quick enough to end, or to write its file, before it was held is run
// again.
TEST_F(CrashReport, ACrashedConsoleExportWaitsForNoWindowAndDoesNotLookSuccessful)
{
    const QString out = dir.filePath(QStringLiteral("out.png"));
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        QFile::remove(out);
        Session session(dir.path());
        session.setMail(QStringLiteral("127.0.0.1"), server.port(), QString::fromLatin1(Password),
                        server.authority("ca"));
        session.start({session.project(), QStringLiteral("--export"), QStringLiteral("dst=") + out});
        const qint64 pid = session.process.processId();
        ASSERT_GT(pid, 0);
        const bool reading = session.waitForLog(QStringLiteral("Read: ") + session.project(), 1, 60000);
        if (session.process.state() != QProcess::Running || !holdStill(pid)) {
            // Only a clean end, which a quick export is, lets the run be
            // repeated; any other end is a fault of its own.
            ASSERT_TRUE(session.process.waitForFinished(30000));
            ASSERT_EQ(session.process.exitStatus(), QProcess::NormalExit) << session.log().toStdString();
            ASSERT_EQ(session.process.exitCode(), 0) << session.log().toStdString();
            continue;
        }
        ASSERT_TRUE(reading) << "the export did not say it read the project: " << session.log().toStdString();
        // Held after its file was written: it is past the point it means to
        // crash at, and is ended with the session.
        if (QFile::exists(out))
            continue;
        ::kill(static_cast<pid_t>(pid), SIGSEGV);
        ::kill(static_cast<pid_t>(pid), SIGCONT);
        const Ending end = waitForEnd(session, 30000);
        ASSERT_TRUE(end.finished) << "nothing waits for a window";
        EXPECT_TRUE(end.bySignal);
        EXPECT_EQ(end.signal, SIGSEGV);
        EXPECT_TRUE(end.err.contains(QStringLiteral("quillion: crashed; back trace:"))) << end.err.toStdString();
        EXPECT_TRUE(server.messages().isEmpty());
        return;
    }
    FAIL() << "the export ended every time before it could be held";
}

// ---- the report's text, in this process

QStringList readRecordLines(int signal, bool withHistory)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    CrashHandler::writeRecord(fds[1], signal);
    close(fds[1]);
    QByteArray record;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        record.append(buffer, static_cast<int>(n));
    close(fds[0]);
    EXPECT_EQ(CrashHandler::recordSignal(record), signal);
    return CrashHandler::reportLines(record, withHistory, QStringLiteral("the date"));
}

class TextCommand : public QUndoCommand
{
public:
    TextCommand(const QString& text, std::function<void()> onRedo = {})
        : QUndoCommand(text)
        , _on_redo(std::move(onRedo))
    {
    }
    void redo() override
    {
        if (_on_redo)
            _on_redo();
    }
    void undo() override {}

private:
    std::function<void()> _on_redo;
};

TEST(CrashReportText, HistoryHoldsTheNewestHundredCommandsFromTheTopDown)
{
    for (const int count : {0, 1, 100, 101, 250}) {
        SCOPED_TRACE(count);
        QUndoStack stack;
        for (int i = 0; i < count; ++i)
            stack.push(new TextCommand(QStringLiteral("edit number %1").arg(i)));
        const QStringList lines = CrashHandler::historyLines(&stack);
        QStringList expected{QStringLiteral("History stack %1 items %2").arg(count).arg(equals39())};
        const int lowest = std::max(0, count - 100);
        for (int i = count - 1; i >= lowest; --i)
            expected << QString::number(i) + QStringLiteral(" : edit number ") + QString::number(i);
        EXPECT_EQ(lines, expected);
        if (count == 250) {
            EXPECT_EQ(lines.at(1), QStringLiteral("249 : edit number 249"));
            EXPECT_EQ(lines.last(), QStringLiteral("150 : edit number 150"));
        }
    }
}

TEST(CrashReportText, RecordRoundTripsFramesHistoryAndTheCommandBeingPushed)
{
    const QByteArray frames = "prog(+0x1) [0x1]\nprog(+0x2) [0x2]\n";
    const QByteArray history = "History stack 2 items " + equals39().toLatin1() + "\n1 : b\n0 : a\n";
    struct Case
    {
        const char* name;
        bool view;
        bool withHistory;
        QStringList expected;
    };
    const QStringList head{QStringLiteral("the date"), QStringLiteral("prog(+0x1) [0x1]"), QStringLiteral("prog(+0x2) [0x2]")};
    const Case cases[] = {
        {"no view", false, true, head},
        {"answer no", true, false, head},
        {"answer yes", true, true,
         head + QStringList{QString(), QStringLiteral("History stack 2 items ") + equals39(),
                            QStringLiteral("Last comm: move"), QStringLiteral("1 : b"), QStringLiteral("0 : a")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray record = CrashHandler::record(SIGFPE, frames, c.view, history, "move", false);
        EXPECT_EQ(CrashHandler::recordSignal(record), SIGFPE);
        EXPECT_FALSE(CrashHandler::recordIsConsole(record));
        EXPECT_EQ(CrashHandler::reportLines(record, c.withHistory, QStringLiteral("the date")), c.expected);
    }
    EXPECT_TRUE(CrashHandler::recordIsConsole(CrashHandler::record(SIGSEGV, frames, false, {}, {}, true)));
}

TEST(CrashReportText, TheSignalSafeRecordCarriesRealFramesAndNoViewUntilOneIsWatched)
{
    CrashHandler::watchView(nullptr);
    const QStringList lines = readRecordLines(SIGSEGV, true);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("the date"));
    EXPECT_LE(lines.size() - 1, 61);
    EXPECT_FALSE(lines.contains(QString())) << "no history without a view";
    // The frames name this test program.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(lines.mid(1).join(QLatin1Char('\n')).contains(program));
}

} // namespace

// The window's view keeps its history ready: a crash inside a command's first
// execution names that command; a crash elsewhere names none.
using CrashReportWindow = windowtest::MainWindowTest;

TEST_F(CrashReportWindow, TheRecordOfTheWindowsViewNamesTheCommandBeingPushedAndTheStack)
{
    start();
    vGLWidget* view = vEnvironment::glWidget();
    ASSERT_TRUE(view);
    view->execute(new TextCommand(QStringLiteral("First Edit")));
    QStringList during;
    view->execute(new TextCommand(QStringLiteral("Crashing Edit"), [&during] { during = readRecordLines(SIGSEGV, true); }));
    const QString header = QStringLiteral("History stack %1 items ") + equals39();
    // Inside the push the crashing command is not on the stack yet.
    EXPECT_EQ(during.mid(during.indexOf(QString())),
              (QStringList{QString(), header.arg(1), QStringLiteral("Last comm: Crashing Edit"), QStringLiteral("0 : first edit")}));
    const QStringList afterwards = readRecordLines(SIGSEGV, true);
    EXPECT_EQ(afterwards.mid(afterwards.indexOf(QString())),
              (QStringList{QString(), header.arg(2), QStringLiteral("Last comm: "), QStringLiteral("1 : crashing edit"),
                           QStringLiteral("0 : first edit")}));
    // Without the answer Yes the report is the date and the frames.
    EXPECT_FALSE(readRecordLines(SIGSEGV, false).contains(QString()));
    window.reset();
    EXPECT_FALSE(readRecordLines(SIGSEGV, true).contains(QString())) << "no view, no history";
}
