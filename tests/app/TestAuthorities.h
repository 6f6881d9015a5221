#pragma once

// Two certificate authorities made for one test ("ca" and "other") and a
// certificate for 127.0.0.1 and localhost signed by "ca", with its key, for
// the local mail servers the SMTP tests talk to.

#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class TestAuthorities
{
public:
    // Makes the keys and certificates with openssl; false when it is missing
    // or fails (a failure also fails the test, with openssl's words).
    bool make()
    {
        const QString openssl = findProgram("openssl");
        if (openssl.isEmpty() || !_dir.isValid())
            return false;
        QFile ext(_dir.filePath(QStringLiteral("ext.cnf")));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
        ext.close();
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        for (const char* ca : {"ca", "other"}) {
            const QString name = QString::fromLatin1(ca);
            if (!run(openssl,
                     QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                         + QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                       name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                       QStringLiteral("-subj"), QStringLiteral("/CN=Test authority ") + name}))
                return false;
        }
        return run(openssl, QStringList{QStringLiteral("req")} + ec
                                + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                              QStringLiteral("-out"), QStringLiteral("server.csr"),
                                              QStringLiteral("-subj"), QStringLiteral("/CN=localhost")})
               && run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                                QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                                QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                                QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                                QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("ext.cnf")});
    }

    // "ca" or "other".
    QString authority(const char* name) const
    {
        return _dir.filePath(QString::fromLatin1(name) + QStringLiteral(".pem"));
    }
    QString serverCertificate() const { return _dir.filePath(QStringLiteral("server.pem")); }
    QString serverKey() const { return _dir.filePath(QStringLiteral("server.key")); }
    // A folder that lives as long as the authorities, for the server's files.
    QString filePath(const QString& name) const { return _dir.filePath(name); }

private:
    bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(_dir.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                        && process.exitCode() == 0;
        if (!ok)
            ADD_FAILURE() << program.toStdString() << ": " << process.readAll().toStdString();
        return ok;
    }

    QTemporaryDir _dir;
};

// The port a test server started as `server` announces on its first line of
// output ("PORT n"); 0 when it ends or says nothing of it within 30 s.
inline int announcedPort(QProcess& server)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (!out.contains('\n') && clock.elapsed() < 30000 && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(1000);
        out += server.readAllStandardOutput();
    }
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^PORT (\\d+)")).match(QString::fromLatin1(out));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace testsupport
