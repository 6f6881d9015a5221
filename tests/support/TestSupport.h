#pragma once

#include <QString>
#include <QTemporaryDir>

// Helpers shared by the test executables.
namespace testsupport {

inline QString dataPath(const char* name)
{
    return QString::fromUtf8(QUILLION_TEST_DATA_DIR) + QLatin1Char('/') + QString::fromUtf8(name);
}

} // namespace testsupport
