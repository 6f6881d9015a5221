/*
 * Holds an SMTP dialogue in blocking calls meant to run in the order connectToHost(), login(),
 * sendMail(), quit(). After the greeting, each command goes out through send() and its one answer
 * is taken by expect() or reply(), which keeps commands and replies paired on the shared socket
 * and parser. A wait that runs out throws Timeout; the public operations catch it, and all but
 * quit() turn it into false. _error also holds the text of the latest reply, so it is not empty
 * after a success.
 */
#include "app/SmtpClient.h"

#include "app/MimeMessage.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>

SmtpClient::SmtpClient(const QString& host, int port)
    : _host(host)
    , _port(port)
{
}

SmtpClient::~SmtpClient()
{
    // Drops the connection at once, without waiting; a polite end needs quit() beforehand.
    _socket.abort();
}

void SmtpClient::send(const QByteArray& line, int timeout)
{
    if (timeout < 0)
        timeout = _response_timeout;
    _socket.write(line);
    // The bound holds for each wait, not for the whole write: a large message may take longer in
    // total as long as bytes keep going out.
    while (_socket.bytesToWrite() > 0) {
        if (!_socket.waitForBytesWritten(timeout))
            throw Timeout();
    }
}

int SmtpClient::reply()
{
    // The server's bytes are read in small pieces, and no more once a reply
    // is whole: what a server sends is held only up to the parser's bounds.
    constexpr int ReadChunk = 4096;
    // Set once for the whole reply, so each wait gets only what is left: 3 s into a bound of 5 s,
    // the next wait lasts at most 2 s.
    QDeadlineTimer deadline(_response_timeout);
    // Bytes that came behind the previous reply may already form a complete one; then the socket
    // is not waited for at all.
    SmtpReplyParser::Status status = _replies.status();
    while (status == SmtpReplyParser::Status::NeedMore) {
        if (_socket.bytesAvailable() == 0) {
            if (_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
                _socket.waitForReadyRead(int(deadline.remainingTime()));
            // Looked at before the state, so that bytes which arrived just before the server
            // closed are still parsed.
            if (_socket.bytesAvailable() == 0) {
                if (_socket.state() != QAbstractSocket::ConnectedState) {
                    _error = QStringLiteral("the server closed the connection");
                    return -1;
                }
                if (deadline.hasExpired())
                    throw Timeout();
                continue;
            }
        }
        status = _replies.feed(_socket.read(ReadChunk));
    }
    if (status == SmtpReplyParser::Status::Malformed) {
        _error = QStringLiteral("malformed reply: ") + _replies.error();
        return -1;
    }
    const SmtpReply answer = _replies.takeReply();
    // Stored whatever the code is: expect() and sendMail() wrap this text when the code is not the
    // one they want.
    _error = answer.text();
    return answer.code;
}

bool SmtpClient::expect(int code, const char* step)
{
    const int got = reply();
    if (got == code)
        return true;
    // Both arguments are filled in one pass, so a "%1" inside the server's text stays as it is.
    _error = QStringLiteral("%1: the server answered \"%2\"").arg(QLatin1String(step), _error);
    return false;
}

bool SmtpClient::connectToHost()
{
    _error.clear();
    if (!QSslSocket::supportsSsl()) {
        _error = QStringLiteral("no TLS library");
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!_authorities.isEmpty())
        config.setCaCertificates(_authorities);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Must precede connectToHostEncrypted(), since the handshake uses the configuration the socket
    // has by then.
    _socket.setSslConfiguration(config);
    _socket.connectToHostEncrypted(_host, static_cast<quint16>(_port));
    if (!_socket.waitForEncrypted(ConnectionTimeout)) {
        // Certificate errors say more than the socket's general message, which serves only when
        // there are none. The text is gathered before abort() resets the socket.
        QStringList why;
        const auto errors = _socket.sslHandshakeErrors();
        for (const QSslError& e : errors)
            why << e.errorString();
        if (why.isEmpty())
            why << _socket.errorString();
        _error = QStringLiteral("connection to %1:%2 failed: %3").arg(_host).arg(_port).arg(why.join(QStringLiteral("; ")));
        _socket.abort();
        return false;
    }
    try {
        if (!expect(220, "greeting"))
            return false;
        send("EHLO localhost\r\n");
        return expect(250, "EHLO");
    } catch (const Timeout&) {
        _error = QStringLiteral("the server did not answer in time");
        return false;
    }
}

bool SmtpClient::login()
{
    // PLAIN wants an authorization identity, the user and the password with NUL between them; the
    // first is left empty. User "a" with password "b" gives the bytes 0, 'a', 0, 'b', sent as
    // "AGEAYg==".
    QByteArray credentials;
    credentials += '\0';
    credentials += _user.toUtf8();
    credentials += '\0';
    credentials += _password.toUtf8();
    try {
        send("AUTH PLAIN " + credentials.toBase64() + "\r\n");
        return expect(235, "AUTH PLAIN");
    } catch (const Timeout&) {
        _error = QStringLiteral("the server did not answer in time");
        return false;
    }
}

bool SmtpClient::sendMail(const MimeMessage& message)
{
    // Removes what would end the command line or the bracketed address early: "a<b>@c" becomes
    // "ab@c".
    auto clean = [](const QString& address) {
        QByteArray a = address.toUtf8();
        a.replace('\r', "");
        a.replace('\n', "");
        a.replace('<', "");
        a.replace('>', "");
        return a;
    };
    try {
        send("MAIL FROM:<" + clean(message.sender().address) + ">\r\n");
        if (!expect(250, "MAIL FROM"))
            return false;
        send("RCPT TO:<" + clean(message.recipient().address) + ">\r\n");
        const int code = reply();
        // 251 also means accepted: the server will forward the mail. expect() knows a single code,
        // so the reply is checked here.
        if (code != 250 && code != 251) {
            _error = QStringLiteral("RCPT TO: the server answered \"%1\"").arg(_error);
            return false;
        }
        send("DATA\r\n");
        if (!expect(354, "DATA"))
            return false;
        // The dot ends the message only on a line of its own, so toWire() has to end with a line
        // end. The long bound covers the writing; the answer is awaited within the usual reply
        // bound.
        send(message.toWire() + ".\r\n", SendMessageTimeout);
        return expect(250, "message");
    } catch (const Timeout&) {
        _error = QStringLiteral("the server did not answer in time");
        return false;
    }
}

void SmtpClient::quit()
{
    try {
        send("QUIT\r\n");
        reply();
    } catch (const Timeout&) {
        // The message is delivered; a server that does not say goodbye changes nothing.
    }
    _socket.disconnectFromHost();
    // The disconnect may already be finished, and waitForDisconnected() must not be called on an
    // unconnected socket.
    if (_socket.state() != QAbstractSocket::UnconnectedState)
        _socket.waitForDisconnected(_response_timeout);
}
