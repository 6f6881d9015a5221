// Fuzz target of the reader of a mail server's replies (`SmtpReplyParser`),
// fed the bytes a server sends. Read whole and cut into small reads the bytes
// must give the same replies and the same end; every reply handed out keeps
// the protocol's shape and bounds, and written back out reads as itself.
//
// The seeds are what the test mail server (aiosmtpd, as the crash report's
// tests run it) answers to the client's commands, and to a few others.

#include "app/SmtpReplyParser.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Status = SmtpReplyParser::Status;

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "smtp_reply: %s\n", what);
    std::abort();
}

const char* const Greeting = "220 localhost Python SMTP 1.4.3\r\n";
const char* const Ehlo = "250-localhost\r\n250-SIZE 33554432\r\n250-8BITMIME\r\n250-AUTH LOGIN PLAIN\r\n250 HELP\r\n";

// Each reply of the test server, and whole sessions of them as one stream.
QList<QByteArray> seeds()
{
    const QList<QByteArray> replies = {
        Greeting,
        Ehlo,
        "235 2.7.0 Authentication successful\r\n",
        "535 5.7.8 Authentication credentials invalid\r\n",
        "530 5.7.0 Authentication required\r\n",
        "250 OK\r\n",
        "354 End data with <CR><LF>.<CR><LF>\r\n",
        "221 Bye\r\n",
        "500 Error: command \"FOO\" not recognized\r\n",
        "501 Syntax: HELO hostname\r\n",
        "503 Error: need RCPT command\r\n",
        "503 Error: need MAIL command\r\n",
        "503 Already authenticated\r\n",
    };
    QList<QByteArray> all = replies;
    all.append(QByteArray(Greeting) + Ehlo + "235 2.7.0 Authentication successful\r\n250 OK\r\n250 OK\r\n"
               + "354 End data with <CR><LF>.<CR><LF>\r\n250 OK\r\n221 Bye\r\n");
    all.append(QByteArray(Greeting) + Ehlo + "535 5.7.8 Authentication credentials invalid\r\n");
    return all;
}

QByteArray dictionary()
{
    QByteArray d;
    for (const char* token : {"\\x0d\\x0a", "\\x0d", "\\x0a", "250-", "250 ", "220 ", "235 ", "354 ", "221 ", "535 ",
                              "199 ", "600 ", "0", "9"})
        d += QByteArray("\"") + token + "\"\n";
    return d;
}

bool writeSeeds(const QString& dir)
{
    if (!QDir().mkpath(dir))
        return false;
    const QList<QByteArray> all = seeds();
    bool ok = true;
    for (int i = 0; i < all.size(); ++i) {
        QFile f(QDir(dir).filePath(QStringLiteral("reply-%1").arg(i)));
        ok &= f.open(QIODevice::WriteOnly) && f.write(all[i]) == all[i].size();
    }
    QFile dict(dir + QStringLiteral(".dict"));
    const QByteArray d = dictionary();
    return ok && dict.open(QIODevice::WriteOnly) && dict.write(d) == d.size();
}

struct Reading
{
    QList<SmtpReply> replies;
    Status end = Status::NeedMore;
};

// Reads the stream in reads of the given sizes (cycled; empty: one read),
// taking each reply as soon as it is whole.
Reading readStream(const uint8_t* data, size_t size, const QByteArray& sizes)
{
    SmtpReplyParser parser;
    Reading reading;
    size_t at = 0;
    int next = 0;
    while (at < size || (at == 0 && size == 0)) {
        size_t n = size - at;
        if (!sizes.isEmpty())
            n = std::min<size_t>(n, size_t(1 + static_cast<unsigned char>(sizes.at(next++ % sizes.size())) % 16));
        Status status = parser.feed(reinterpret_cast<const char*>(data + at), int(n));
        at += n;
        while (status == Status::Complete) {
            reading.replies.append(parser.takeReply());
            status = parser.status();
        }
        if (status == Status::Malformed || size == 0)
            break;
    }
    reading.end = parser.status();
    return reading;
}

void checkReply(const SmtpReply& reply)
{
    if (reply.code < 200 || reply.code > 599)
        fault("a reply code out of range");
    if (reply.lines.isEmpty())
        fault("a reply without lines");
    int bytes = 0;
    QByteArray written;
    for (int i = 0; i < reply.lines.size(); ++i) {
        const QByteArray& line = reply.lines[i];
        if (line.contains('\r') || line.contains('\n'))
            fault("a line end inside a reply line");
        if (line.size() + 6 > SmtpReplyParser::MaxLineLength)
            fault("a reply line over its bound");
        bytes += line.size() + 6;
        written += QByteArray::number(reply.code) + (i + 1 < reply.lines.size() ? '-' : ' ') + line + "\r\n";
    }
    if (bytes > SmtpReplyParser::MaxReplySize)
        fault("a reply over its bound");
    const QString text = reply.text();
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            fault("a control character in the logged text");
    }
    // Written back out, the reply reads as itself.
    SmtpReplyParser again;
    if (again.feed(written) != Status::Complete)
        fault("a reply written back out does not read");
    const SmtpReply back = again.takeReply();
    if (back.code != reply.code || back.lines != reply.lines || again.status() != Status::NeedMore)
        fault("a reply written back out reads otherwise");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i) {
        const char* prefix = "--write-seeds=";
        if (std::strncmp((*argv)[i], prefix, std::strlen(prefix)) == 0)
            std::exit(writeSeeds(QString::fromLocal8Bit((*argv)[i] + std::strlen(prefix))) ? 0 : 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Reading whole = readStream(data, size, {});
    for (const SmtpReply& reply : whole.replies)
        checkReply(reply);
    // Cut into reads of 1 to 16 bytes, sized by the stream's own first bytes.
    const QByteArray sizes = QByteArray(reinterpret_cast<const char*>(data), int(std::min<size_t>(size, 8))) + '\0';
    const Reading cut = readStream(data, size, sizes);
    if (cut.end != whole.end)
        fault("read in pieces the stream ends otherwise");
    if (cut.replies.size() != whole.replies.size())
        fault("read in pieces the stream gives another number of replies");
    for (int i = 0; i < cut.replies.size(); ++i) {
        if (cut.replies[i].code != whole.replies[i].code || cut.replies[i].lines != whole.replies[i].lines)
            fault("read in pieces the stream gives another reply");
    }
    return 0;
}
