/*
 * Reads the CI variable, ignoring case and surrounding spaces, and searches the PATH for programs.
 */
#include "support/RequiredTool.h"

#include <QByteArray>
#include <QStandardPaths>

namespace testsupport {

bool onCi()
{
    return qgetenv("CI").trimmed().toLower() == "true";
}

QString findProgram(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromUtf8(name));
}

} // namespace testsupport
