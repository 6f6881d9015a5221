/*
 * Turns a stream of bytes into replies, one at a time. feed() appends to the buffer and advance()
 * takes whole lines off it until a reply ends, a rule is broken or more bytes are needed;
 * takeReply() hands the reply over and runs advance() again on the rest. The status steers this:
 * advance() works only while it is NeedMore, and fail() sets Malformed, which nothing resets.
 */
#include "app/SmtpReplyParser.h"

#include <algorithm>

QString SmtpReply::text() const
{
    QByteArray last = QByteArray::number(code);
    if (!lines.isEmpty())
        last += ' ' + lines.last();
    for (char& c : last) {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed,
        // and UTF-8 text would turn into '?'.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            c = '?';
    }
    return QString::fromUtf8(last);
}

SmtpReplyParser::Status SmtpReplyParser::feed(const QByteArray& bytes)
{
    return feed(bytes.constData(), bytes.size());
}

SmtpReplyParser::Status SmtpReplyParser::feed(const char* data, int size)
{
    if (_status == Status::Malformed)
        return _status;
    // The bytes read so far go before new ones come: each byte is moved at
    // most once per read, never once per line.
    if (_start > 0) {
        _buffer.remove(0, _start);
        // Shifts with the removed bytes. Lines found at once leave _scanned behind _start, as in 4
        // and 10, so the difference is held at 0.
        _scanned = std::max(0, _scanned - _start);
        _start = 0;
    }
    if (size > 0)
        _buffer.append(data, size);
    return advance();
}

SmtpReply SmtpReplyParser::takeReply()
{
    if (_status != Status::Complete)
        return {};
    SmtpReply reply = std::move(_reply);
    // An empty list of lines marks the start of a reply; left filled, it would force the old code
    // on the next one.
    _reply = {};
    _replySize = 0;
    _status = Status::NeedMore;
    advance();
    return reply;
}

SmtpReplyParser::Status SmtpReplyParser::fail(const QString& why)
{
    _status = Status::Malformed;
    _error = why;
    _buffer.clear();
    _start = 0;
    _scanned = 0;
    _reply = {};
    return _status;
}

SmtpReplyParser::Status SmtpReplyParser::advance()
{
    while (_status == Status::NeedMore) {
        // Goes on where the last search stopped, so a line that arrives in many pieces is not
        // searched again from its start.
        const int lf = _buffer.indexOf('\n', std::max(_scanned, _start));
        if (lf < 0) {
            // No line end yet: the bytes left are all of one line, which
            // must still fit in both bounds once its CR LF arrives.
            _scanned = _buffer.size();
            const int pending = _buffer.size() - _start;
            // Counts the line end still to come: "250 OK" is 6 bytes and needs 2 more, while with
            // its CR it is 7 and needs 1, so both give 8.
            const int complete = pending + (pending > 0 && _buffer.endsWith('\r') ? 1 : 2);
            if (complete > MaxLineLength)
                return fail(QStringLiteral("a reply line longer than %1 bytes").arg(MaxLineLength));
            if (_replySize + complete > MaxReplySize)
                return fail(QStringLiteral("a reply longer than %1 bytes").arg(MaxReplySize));
            return _status;
        }
        const int length = lf + 1 - _start;
        if (length > MaxLineLength)
            return fail(QStringLiteral("a reply line longer than %1 bytes").arg(MaxLineLength));
        if (_replySize + length > MaxReplySize)
            return fail(QStringLiteral("a reply longer than %1 bytes").arg(MaxReplySize));
        if (length < 2 || _buffer.at(lf - 1) != '\r')
            return fail(QStringLiteral("a reply line ended by a line feed without a carriage return"));
        const QByteArray line = _buffer.mid(_start, length - 2);
        _start = lf + 1;
        // Counts the CR LF as well, as the size check above does.
        _replySize += length;
        if (line.contains('\r'))
            return fail(QStringLiteral("a carriage return inside a reply line"));

        if (line.size() < 3)
            return fail(QStringLiteral("a reply line shorter than its code"));
        int code = 0;
        for (int i = 0; i < 3; ++i) {
            const char c = line.at(i);
            if (c < '0' || c > '9')
                return fail(QStringLiteral("a reply code that is not three digits"));
            code = code * 10 + (c - '0');
        }
        if (code < 200 || code > 599)
            return fail(QStringLiteral("the reply code %1 is out of range").arg(code));
        if (!_reply.lines.isEmpty() && code != _reply.code)
            return fail(QStringLiteral("the reply code %1 in a reply of code %2").arg(code).arg(_reply.code));
        const char separator = line.size() > 3 ? line.at(3) : ' ';
        if (separator != ' ' && separator != '-')
            return fail(QStringLiteral("a reply code followed by neither a space nor a hyphen"));
        _reply.code = code;
        // For a bare "250" mid(4) is empty, but the line is still appended, so a complete reply
        // has at least one line.
        _reply.lines.append(line.mid(4));
        if (separator == ' ')
            _status = Status::Complete;
    }
    return _status;
}
