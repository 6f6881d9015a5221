#pragma once

// The program run from the console on a saved project, exporting it as a
// person would in a shell: no display, no standard input, settings of its
// own. For the window tests that compare what the window exports with what a
// fresh render of the saved file gives.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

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

} // namespace windowtest
