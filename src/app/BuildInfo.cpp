/*
 * Turns the macros of the build stamp into strings and joins them into one line. The build
 * platform is picked by the preprocessor, while the running platform is asked of Qt at each call.
 */
#include "app/BuildInfo.h"

#include "app/BuildStamp.h"

#include <QSysInfo>

QString BuildInfo::version()
{
    return QStringLiteral(QUILLION_BUILD_VERSION);
}

QString BuildInfo::commit()
{
    return QStringLiteral(QUILLION_BUILD_COMMIT);
}

QString BuildInfo::commitDate()
{
    return QStringLiteral(QUILLION_BUILD_COMMIT_DATE);
}

QString BuildInfo::stamp()
{
    return QStringLiteral("%1 (%2, %3)").arg(version(), commit(), commitDate());
}

QString BuildInfo::buildPlatform()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("Mac");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    // On other systems the kernel's name stands in, asked at run time.
    return QSysInfo::kernelType();
#endif
}

QString BuildInfo::platform()
{
    return QStringLiteral("%1, %2").arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture());
}
