#pragma once

// Canonical XML (xmllint --c14n) of a file's bytes, so that two saves are
// compared by content rather than by the writer's layout.

#include "support/RequiredTool.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace testsupport {

// The canonical form of the XML bytes; empty when xmllint is missing or
// rejects them.
inline QByteArray canonicalXml(const QByteArray& bytes)
{
    const QString xmllint = findProgram("xmllint");
    if (xmllint.isEmpty())
        return QByteArray();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QByteArray();
    file.close();
    QProcess process;
    process.start(xmllint, {QStringLiteral("--c14n"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// The bytes with object ids numbered by first appearance: an undo that reads
// an object back from its XML gives its parts new ids, which is no change to
// what the file says.
inline QByteArray renumberedIds(const QByteArray& bytes)
{
    static const QRegularExpression id(QStringLiteral("(object_id|href_id)=\"(\\d+)\""));
    QString text = QString::fromUtf8(bytes);
    QHash<QString, int> numbers;
    QString out;
    int last = 0;
    QRegularExpressionMatchIterator it = id.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.midRef(last, m.capturedStart() - last);
        const QString old = m.captured(2);
        if (!numbers.contains(old))
            numbers.insert(old, numbers.size() + 1);
        out += QStringLiteral("%1=\"%2\"").arg(m.captured(1)).arg(numbers.value(old));
        last = m.capturedEnd();
    }
    out += text.midRef(last);
    return out.toUtf8();
}

} // namespace testsupport
