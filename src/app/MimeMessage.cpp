#include "app/MimeMessage.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

QByteArray header(const char* name, const MimeMessage::Address& a)
{
    QByteArray line(name);
    line += ": ";
    if (!a.name.isEmpty())
        line += a.name.toUtf8() + ' ';
    line += '<' + a.address.toUtf8() + '>';
    return line;
}

// No CR or LF may reach a header from a value.
QByteArray oneLine(const QString& s)
{
    QByteArray b = s.toUtf8();
    b.replace('\r', ' ');
    b.replace('\n', ' ');
    return b;
}

} // namespace

QByteArray MimeMessage::toWire() const
{
    // A boundary that cannot occur in the body it encloses.
    const QByteArray body = _text.toUtf8();
    QByteArray boundary =
        "=_" + QCryptographicHash::hash(body + QByteArray::number(QDateTime::currentMSecsSinceEpoch()),
                                        QCryptographicHash::Sha1)
                   .toHex();
    while (body.contains(boundary))
        boundary += 'x';

    QByteArray out;
    auto line = [&out](const QByteArray& l) { out += l + "\r\n"; };
    Address from = _sender;
    from.address = QString::fromUtf8(oneLine(from.address));
    from.name = QString::fromUtf8(oneLine(from.name));
    Address to = _recipient;
    to.address = QString::fromUtf8(oneLine(to.address));
    to.name = QString::fromUtf8(oneLine(to.name));
    line(header("From", from));
    line(header("To", to));
    line("Subject: " + oneLine(_subject));
    line("MIME-Version: 1.0");
    line("Content-Type: multipart/related; boundary=\"" + boundary + '"');
    line(QByteArray());
    line("--" + boundary);
    line("Content-Type: text/plain; charset=utf-8");
    line("Content-Transfer-Encoding: 8bit");
    line(QByteArray());
    QByteArray text = body;
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& l : lines)
        line(l.startsWith('.') ? '.' + l : l);
    line("--" + boundary + "--");
    return out;
}
