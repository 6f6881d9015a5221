#pragma once

#include <QByteArray>
#include <QString>

// One mail message: a sender, one To recipient, a subject and one plain
// UTF-8 text, laid out as a multipart/related container holding the text.
class MimeMessage
{
public:
    struct Address
    {
        QString address;
        QString name;
    };

    void setSender(const Address& sender) { _sender = sender; }
    void addRecipient(const Address& recipient) { _recipient = recipient; }
    void setSubject(const QString& subject) { _subject = subject; }
    void setText(const QString& text) { _text = text; }

    const Address& sender() const { return _sender; }
    const Address& recipient() const { return _recipient; }

    // The message as it goes over the wire: CRLF line ends, no line of the
    // body starting with a lone dot left unstuffed, without the closing dot.
    QByteArray toWire() const;

private:
    Address _sender;
    Address _recipient;
    QString _subject;
    QString _text;
};
