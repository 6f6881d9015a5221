#pragma once

// The program run from the console on a saved project, exporting it as a
// person would in a shell: no display, no standard input, settings of its
// own; and the window's own export beside it. For the window tests that
// compare what the window exports with what a fresh render of the saved file
// gives.

#include "model/ExportParams.h"
#include "project/vProjectHandler.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace windowtest {

struct ConsoleRun
{
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

inline ConsoleRun exportFromConsole(const QString& project, const QString& destination, int dpi,
                                    const QString& configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUILLION_EXECUTABLE),
                  {project, QStringLiteral("--export"), QStringLiteral("dst=") + destination,
                   QStringLiteral("res=%1").arg(dpi)});
    ConsoleRun run;
    run.finished = process.waitForFinished(240000);
    run.exitCode = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// A copy of the file kept for a look in QUILLION_SCREENSHOT_DIR, its name
// after the prefix, when that is set.
inline void keepForALook(const QString& file, const QString& prefix)
{
    const QString dir = qEnvironmentVariable("QUILLION_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QFile::copy(file, QStringLiteral("%1/%2%3").arg(dir, prefix, QFileInfo(file).fileName()));
}

// The open project exported by the window to a PNG file at dpi, read back.
inline QImage exportedFromWindow(const QString& file, int dpi, const QString& keptAs)
{
    EXPECT_TRUE(vProjectHandler::_instance->exportProject(file, ExportPNG, dpi));
    keepForALook(file, keptAs);
    return QImage(file).convertToFormat(QImage::Format_ARGB32);
}

// The saved project exported from the console to a PNG file at dpi, read back.
inline QImage exportedFromConsole(const QString& project, const QString& file, int dpi, const QString& configHome,
                                  const QString& keptAs)
{
    const ConsoleRun run = exportFromConsole(project, file, dpi, configHome);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    keepForALook(file, keptAs);
    return QImage(file).convertToFormat(QImage::Format_ARGB32);
}

} // namespace windowtest
