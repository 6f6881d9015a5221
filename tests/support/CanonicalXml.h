#pragma once

// Canonical XML (xmllint --c14n) of a file's bytes, so that two saves are
// compared by content rather than by the writer's layout.

#include "support/RequiredTool.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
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

} // namespace testsupport
