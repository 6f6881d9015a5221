#pragma once

#include "app/SmtpReplyParser.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslSocket>
#include <QString>

class MimeMessage;

// A small SMTP client for one message: TLS from the first byte, EHLO, AUTH
// PLAIN, the message, QUIT. Every wait is bounded; the server's certificate
// must be valid for the host and signed by the given authorities (the
// system's when none are given). Each operation blocks the calling thread
// and answers whether it succeeded; nothing is thrown out of it.
class SmtpClient
{
public:
    // Bounds of the waits, in milliseconds.
    static constexpr int ConnectionTimeout = 5000;
    static constexpr int ResponseTimeout = 5000;
    static constexpr int SendMessageTimeout = 60000;

    SmtpClient(const QString& host, int port);
    ~SmtpClient();

    void setUser(const QString& user) { _user = user; }
    void setPassword(const QString& password) { _password = password; }
    // Empty: the system's certificate authorities.
    void setCaCertificates(const QList<QSslCertificate>& certificates) { _authorities = certificates; }
    // The bound of the wait for one reply (ResponseTimeout unless set): a
    // test's misbehaving server need not be waited out for seconds.
    void setResponseTimeout(int milliseconds) { _response_timeout = milliseconds; }
    int responseTimeout() const { return _response_timeout; }

    // The TLS connection, the server's greeting and the EHLO exchange.
    bool connectToHost();
    bool login();
    bool sendMail(const MimeMessage& message);
    void quit();

    // Why the last operation failed, for the debug log; never holds the
    // password.
    const QString& lastError() const { return _error; }

private:
    struct Timeout
    {
    };

    // Sends one command line; waits until it is written, within the reply
    // bound when no other is given.
    void send(const QByteArray& line, int timeout = -1);
    // Reads one whole reply, several lines or one, within the reply bound
    // however slowly its bytes come, and gives its code (-1 when the bytes
    // break the protocol or the connection closes).
    int reply();
    bool expect(int code, const char* step);

    QString _host;
    int _port;
    QString _user;
    QString _password;
    QList<QSslCertificate> _authorities;
    int _response_timeout = ResponseTimeout;
    QSslSocket _socket;
    SmtpReplyParser _replies;
    QString _error;
};
