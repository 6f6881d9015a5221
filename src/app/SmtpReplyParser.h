#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One reply of an SMTP server: its three-digit code and the text of each of
// its lines (without the code, the separator and the line end).
struct SmtpReply
{
    int code = 0;
    QList<QByteArray> lines;

    // The last line as the server wrote it ("250 OK"), for the debug log;
    // control characters the server sent show as '?'.
    QString text() const;
};

// Reads the replies of an SMTP server out of the bytes it sends, however
// they are cut into reads. A reply is one line "ddd text" or several lines
// "ddd-text" ending with "ddd text" (or a bare "ddd"), every line ended by
// CR LF and all of one code from 200 to 599. Lines are held to
// MaxLineLength bytes and one reply to MaxReplySize bytes, so a server can
// make the reader neither wait nor hold more than that for a line or a
// reply; both are decided as soon as the bytes received exceed them. Once a
// reply is malformed the parser stays so: the connection is of no further
// use.
class SmtpReplyParser
{
public:
    // Bytes of one line with its CR LF: the longest line of text the mail
    // protocol allows (its replies are meant to be shorter still).
    static constexpr int MaxLineLength = 1000;
    // Bytes of one whole reply, line ends included.
    static constexpr int MaxReplySize = 64 * 1024;

    enum class Status {
        NeedMore, // the reply is not complete yet
        Complete, // a whole reply waits in takeReply()
        Malformed, // the bytes break the protocol; see error()
    };

    // Adds received bytes and reads as far as they go. Once a reply is
    // complete the bytes after it wait, unread, for the next one.
    Status feed(const QByteArray& bytes);
    Status feed(const char* data, int size);
    Status status() const { return _status; }

    // The complete reply; reading goes on with the bytes left after it
    // (which may already hold the next one). Empty unless Complete.
    SmtpReply takeReply();

    // Why the bytes are malformed, for the debug log.
    const QString& error() const { return _error; }

private:
    Status advance();
    Status fail(const QString& why);

    QByteArray _buffer; // bytes received, read up to _start
    int _start = 0;
    int _scanned = 0; // bytes of _buffer known to hold no line feed
    int _replySize = 0; // bytes of the lines of the current reply read so far
    SmtpReply _reply;
    Status _status = Status::NeedMore;
    QString _error;
};
