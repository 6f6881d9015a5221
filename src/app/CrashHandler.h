#pragma once

#include <QByteArray>
#include <QStringList>

class QUndoStack;
class vGLWidget;

// The handler of SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGINT and SIGTERM. It
// writes the crash copy of a project with unsaved changes; for a crash it
// then hands the back trace and the undo history, kept ready beforehand, to
// the reporter process, which asks the user and mails the report while the
// handler waits. Every crash ends the process by its own signal. SIGINT and
// SIGTERM ask nothing and mail nothing.
void handler(int signal);

// Mails the report lines as one message, synchronously; failures go to the
// debug log only.
void sendBackTraceByMail(const QStringList& lines);

class CrashHandler
{
public:
    // Starts the reporter process. To be called first in `main`, before any
    // thread exists; the reporter never returns from it.
    static void startReporter(int argc, char** argv);
    // A console run has nobody to ask: the reporter writes the report to
    // standard error and mails nothing.
    static void setConsole(bool console);
    // Keeps this view's undo history ready for a crash, from now until the
    // view is gone.
    static void watchView(vGLWidget* view);

    // Async-signal-safe: writes the record of a crash by this signal to the
    // file descriptor: the signal, the back trace and the history last kept.
    static void writeRecord(int fd, int signal);

    // The history part of a report: the header, then "index : text" from the
    // newest command down, at most 100 of them.
    static QStringList historyLines(const QUndoStack* stack);
    // The record the handler writes, made from these parts; the reporter
    // reads it back with `reportLines`.
    static QByteArray record(int signal, const QByteArray& frames, bool view, const QByteArray& history,
                             const QByteArray& lastCommand, bool console);
    // The report of a record: the date, the frames and, when asked and a view
    // existed, the empty line, the history header, "Last comm: ..." and the
    // numbered lines.
    static QStringList reportLines(const QByteArray& record, bool withHistory, const QString& date);
    static int recordSignal(const QByteArray& record);
    static bool recordIsConsole(const QByteArray& record);
    // Asks about a record and mails it on Yes; what the reporter process
    // runs. Answers whether a mail was attempted.
    static bool askAndSend(const QByteArray& record);
};
