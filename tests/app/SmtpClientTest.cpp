// The SMTP client against a TLS mail server that misbehaves at one step: a
// reply dripped a byte at a time, a reply that never ends, a server that
// falls silent or hangs up halfway through a reply. The client must deliver
// what comes whole within its deadline, and otherwise give up within one
// reply's deadline with a reason, never wait on.

#include "TestAuthorities.h"

#include "app/MimeMessage.h"
#include "app/SmtpClient.h"
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslSocket>

#include <functional>
#include <ostream>

namespace {

// The server hangs up by itself after this long, so a client that would
// wait for ever shows as one that took far too long.
const int ServerLimitSeconds = 20;
// Room for the TLS handshake and a loaded machine beyond one reply's deadline.
const qint64 Slack = 4000;
// The reply's deadline the client is given, and the pause between the bytes
// of a dripped reply: the longest reply (EHLO's, 60 bytes) drips in a fifth
// of the deadline, and a reply that never ends or stalls is given up in two
// seconds rather than the program's five.
const int ReplyTimeout = 2000;
const char* const DripPause = "0.006";

enum class Outcome { Delivered, TimedOut, Closed };

struct DripCase
{
    const char* step; // the reply the server misbehaves in
    const char* mode;
    Outcome outcome;
};

std::ostream& operator<<(std::ostream& out, const DripCase& c)
{
    return out << c.step << "_" << c.mode;
}

// The operation whose reply the step is: the greeting and EHLO belong to
// connecting, the AUTH reply to the login, the last reply to the message.
int operationOf(const char* step)
{
    const QByteArray s(step);
    if (s == "greeting" || s == "ehlo")
        return 0;
    if (s == "auth")
        return 1;
    return 2;
}

class DripServer
{
public:
    bool start(const testsupport::TestAuthorities& authorities, const DripCase& c)
    {
        _server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _server.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(QUILLION_TEST_DATA_DIR "/drip_smtps_server.py"),
                       authorities.serverCertificate(), authorities.serverKey(), QString::fromLatin1(c.step),
                       QString::fromLatin1(c.mode), QString::number(ServerLimitSeconds),
                       QString::fromLatin1(DripPause)});
        _port = testsupport::announcedPort(_server);
        return _port > 0;
    }

    ~DripServer()
    {
        _server.kill();
        _server.waitForFinished();
    }

    int port() const { return _port; }

    // How many writes the misbehaving reply took, as the server reports it;
    // -1 when it says nothing within 10 s.
    int writes()
    {
        QElapsedTimer clock;
        clock.start();
        while (!_out.contains("WRITES") || !_out.endsWith('\n')) {
            if (clock.elapsed() > 10000 || _server.state() == QProcess::NotRunning)
                break;
            _server.waitForReadyRead(200);
            _out += _server.readAllStandardOutput();
        }
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("WRITES (\\d+)")).match(QString::fromLatin1(_out));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

private:
    QProcess _server;
    QByteArray _out;
    int _port = 0;
};

class SmtpClientDrip : public ::testing::TestWithParam<DripCase>
{
};

TEST_P(SmtpClientDrip, FinishesWithinOneReplysDeadline)
{
    QUILLION_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/python3")), "/usr/bin/python3");
    QUILLION_REQUIRE(!testsupport::findProgram("openssl").isEmpty(), "openssl");
    ASSERT_TRUE(QSslSocket::supportsSsl());
    const DripCase c = GetParam();
    testsupport::TestAuthorities authorities;
    ASSERT_TRUE(authorities.make());
    DripServer server;
    ASSERT_TRUE(server.start(authorities, c));

    SmtpClient client(QStringLiteral("127.0.0.1"), server.port());
    client.setUser(QStringLiteral("robot@example.test"));
    client.setPassword(QStringLiteral("s3cret-pass"));
    client.setCaCertificates(QSslCertificate::fromPath(authorities.authority("ca")));
    client.setResponseTimeout(ReplyTimeout);
    MimeMessage message;
    message.setSender({QStringLiteral("robot@example.test"), QStringLiteral("Robot")});
    message.addRecipient({QStringLiteral("support@example.test"), QStringLiteral("Support")});
    message.setSubject(QStringLiteral("Slow server"));
    message.setText(QStringLiteral("One line of text."));

    const std::function<bool()> operations[] = {
        [&client] { return client.connectToHost(); },
        [&client] { return client.login(); },
        [&client, &message] { return client.sendMail(message); },
    };
    const int failing = c.outcome == Outcome::Delivered ? -1 : operationOf(c.step);
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        const bool ok = operations[i]();
        const qint64 took = clock.elapsed();
        if (i != failing) {
            ASSERT_TRUE(ok) << "operation " << i << ": " << client.lastError().toStdString();
            continue;
        }
        EXPECT_FALSE(ok) << "operation " << i;
        const std::string why = client.lastError().toStdString();
        if (c.outcome == Outcome::TimedOut) {
            EXPECT_NE(why.find("did not answer in time"), std::string::npos) << why;
            // It waited out the reply's deadline, and not much longer.
            EXPECT_GE(took, ReplyTimeout - 100);
            EXPECT_LE(took, ReplyTimeout + Slack);
        } else {
            EXPECT_NE(why.find("closed the connection"), std::string::npos) << why;
            // A hang-up is seen when it comes, not at the deadline.
            EXPECT_LT(took, ReplyTimeout);
        }
        break;
    }
    if (c.outcome == Outcome::Delivered) {
        QElapsedTimer clock;
        clock.start();
        client.quit();
        EXPECT_LE(clock.elapsed(), ReplyTimeout + Slack);
    }
    // The reply did come in many small writes (the endless one counts none
    // until it ends).
    if (QByteArray(c.mode) != "endless") {
        EXPECT_GE(server.writes(), 5);
    }
}

const DripCase Cases[] = {
    {"greeting", "drip", Outcome::Delivered},  {"greeting", "endless", Outcome::TimedOut},
    {"greeting", "stall", Outcome::TimedOut},  {"greeting", "close", Outcome::Closed},
    {"ehlo", "drip", Outcome::Delivered},      {"ehlo", "endless", Outcome::TimedOut},
    {"ehlo", "stall", Outcome::TimedOut},      {"ehlo", "close", Outcome::Closed},
    {"auth", "drip", Outcome::Delivered},      {"auth", "endless", Outcome::TimedOut},
    {"auth", "stall", Outcome::TimedOut},      {"auth", "close", Outcome::Closed},
    {"message", "drip", Outcome::Delivered},   {"message", "endless", Outcome::TimedOut},
    {"message", "stall", Outcome::TimedOut},   {"message", "close", Outcome::Closed},
};

INSTANTIATE_TEST_SUITE_P(Servers, SmtpClientDrip, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<DripCase>& info) {
                             return std::string(info.param.step) + "_" + info.param.mode;
                         });

} // namespace
