/*
 * Reports a crash through a second process forked beforehand, so that the dialog and the mail do
 * not depend on the crashed one. While the program works, the undo history and the running command
 * are kept as ready-made bytes. On a crash signal, handler saves unsaved work, sends a marked
 * record through a pipe, waits for the answer and ends the process by the same signal. The
 * reporter splits the record into lines, then prints them or asks the user and mails them. Without
 * an earlier startReporter there is no report, and without watchView no history.
 */
#include "app/CrashHandler.h"

#include "app/BuildInfo.h"
#include "app/CrashMailSettings.h"
#include "app/MimeMessage.h"
#include "app/SmtpClient.h"
#include "project/vCrashSnapshot.h"
#include "project/vProjectHandler.h"
#include "view/vGLWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QMessageBox>
#include <QTextEdit>
#include <QUndoStack>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Record markers: lines of their own that no frame or command text holds.
const char MarkSignal[] = "\x01" "SIGNAL ";
// The literal is split because C is a hex digit: written in one piece, the escape would take it
// in. The same holds for the F of FRAMES and the E of END.
const char MarkConsole[] = "\x01" "CONSOLE\n";
const char MarkFrames[] = "\x01" "FRAMES\n";
const char MarkView[] = "\x01" "VIEW\n";
const char MarkLast[] = "\x01" "LAST\n";
const char MarkEnd[] = "\x01" "END\n";

// Limits both the frames taken in the handler and the frame lines a report shows.
const int MaxFrames = 61;
const int MaxHistoryLines = 100;

// What a crash reports of the view, made on the GUI thread whenever it
// changes, in two slots: the handler reads the one published last, which is
// never the one being written.
struct TextSlot
{
    // Fixed storage, so that the handler reads it without allocating.
    static constexpr size_t Capacity = 32 * 1024;
    char data[Capacity];
    size_t size;
};
// The index beside each pair names the slot to read, 0 or 1, and -1 says there is nothing to
// report.
TextSlot g_history[2];
std::atomic<int> g_history_current{-1}; // -1: no view
TextSlot g_command[2];
std::atomic<int> g_command_current{-1}; // -1: no command being pushed

// The program's ends of the two pipes; they stay -1 when no reporter could be started, and the
// handler then skips the report.
int g_report_fd = -1;
int g_answer_fd = -1;
std::atomic<bool> g_console{false};
std::atomic<bool> g_entered{false};
vGLWidget* g_view = nullptr;

void publish(TextSlot* pair, std::atomic<int>& current, const QByteArray& text)
{
    // From -1 or 1 the next slot is 0, from 0 it is 1, so the published slot is not written to.
    const int next = current.load() == 0 ? 1 : 0;
    TextSlot& slot = pair[next];
    size_t size = std::min(static_cast<size_t>(text.size()), TextSlot::Capacity);
    // Cut at a line's end, never inside a character.
    if (size < static_cast<size_t>(text.size())) {
        // A text of 40000 bytes is first limited to 32768, then shortened to just after the last
        // line break within them. A single line longer than the capacity has no such break and
        // leaves an empty slot.
        while (size > 0 && text.at(static_cast<int>(size) - 1) != '\n')
            --size;
    }
    std::memcpy(slot.data, text.constData(), size);
    slot.size = size;
    // Stored last: a crash during the copy still finds the earlier slot whole.
    current.store(next);
}

// Keeps a command's text on one line and free of the marker byte; otherwise its text could open a
// new section when the record is parsed.
QByteArray oneLine(const QString& text)
{
    QByteArray b = text.toUtf8();
    b.replace('\n', ' ');
    b.replace('\r', ' ');
    b.replace('\x01', ' ');
    return b;
}

// Rebuilds the whole history text from the undo stack, each line ended by a line break, as the
// marker written after it must start a line.
void refreshHistory()
{
    if (!g_view) {
        g_history_current.store(-1);
        return;
    }
    QByteArray text;
    const QStringList lines = CrashHandler::historyLines(g_view->undoStack());
    for (const QString& line : lines)
        text += oneLine(line) + '\n';
    publish(g_history, g_history_current, text);
}

void watchExecute(vGLWidget* view, const QString& text)
{
    if (view != g_view)
        return;
    // An empty text says that the command has ended: it is withdrawn and the history is read anew.
    // Any other text names the command now running.
    if (text.isEmpty()) {
        g_command_current.store(-1);
        refreshHistory();
    } else {
        publish(g_command, g_command_current, oneLine(text));
    }
}

// ---- async-signal-safe pieces of the handler

void writeAll(int fd, const char* data, size_t size)
{
    // A pipe may take only part of the data, so the rest is offered again. An interrupted call is
    // repeated; any other failure drops the remainder without a word.
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

void writeNumber(int fd, int value)
{
    char digits[16];
    int n = 0;
    unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
    // Digits come out lowest first and are turned round below: 15 gives 5, 1 and is written as
    // "15". The loop runs at least once, so zero gives "0"; a negative value is written as zero
    // too.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 15);
    char out[16];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    writeAll(fd, out, static_cast<size_t>(n));
}

// Writes the same layout that CrashHandler::record builds in memory; the two and the parser in
// reportLines have to change together.
void recordTo(int fd, int signal)
{
    writeText(fd, MarkSignal);
    writeNumber(fd, signal);
    writeText(fd, "\n");
    if (g_console.load())
        writeText(fd, MarkConsole);
    writeText(fd, MarkFrames);
    void* frames[MaxFrames];
    const int count = backtrace(frames, MaxFrames);
    // Writes one line per frame straight to the descriptor, where backtrace_symbols would allocate
    // memory.
    backtrace_symbols_fd(frames, count, fd);
    const int history = g_history_current.load();
    if (history >= 0) {
        writeText(fd, MarkView);
        writeAll(fd, g_history[history].data, g_history[history].size);
        writeText(fd, MarkLast);
        // No command running leaves an empty line here, which the parser reads as an empty last
        // command.
        const int command = g_command_current.load();
        if (command >= 0)
            writeAll(fd, g_command[command].data, g_command[command].size);
        writeText(fd, "\n");
    }
    // The end marker tells the reporter that the record is complete, as the pipe stays open while
    // the program waits for its answer.
    writeText(fd, MarkEnd);
}

void endBySignal(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // The default action must be back before the signal is raised or unblocked, or the handler
    // would be entered again.
    sigaction(signal, &action, nullptr);
    raise(signal);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    // If the signal is blocked while its handler runs, raise only leaves it pending, and this call
    // delivers it.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    // A fault returns to the instruction that caused it, which now ends the
    // process by the default action.
}

// ---- the reporter process

[[noreturn]] void runReporter(int in, int out, char* program)
{
    // An interrupt from the terminal reaches the whole process group: the
    // program decides what it means, the reporter waits for its word.
    std::signal(SIGINT, SIG_IGN);
    // Collects pieces until the end marker or the end of the pipe. The marker is looked for in the
    // whole record, so it may arrive split over two reads.
    QByteArray record;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        record.append(buffer, static_cast<int>(n));
        if (record.endsWith(MarkEnd))
            break;
    }
    // The pipe closed without a full record, as when the program ends normally: there is nothing
    // to report.
    if (!record.endsWith(MarkEnd))
        _exit(0);
    {
        // QApplication keeps a reference to argc, so argc and argv are declared before it and
        // outlive it.
        int argc = 1;
        char* argv[] = {program, nullptr};
        std::unique_ptr<QApplication> app;
        // Only the message box needs an application object; a console report is just printed.
        if (!CrashHandler::recordIsConsole(record) && !QCoreApplication::instance())
            app = std::make_unique<QApplication>(argc, argv);
        CrashHandler::askAndSend(record);
        // Any byte will do: the handler waits for its arrival and does not look at its value.
        const char done = 1;
        writeAll(out, &done, 1);
    }
    // _exit skips the exit handlers and stdio buffers that the fork copied from the program.
    _exit(0);
}

QString joinReport(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void handler(int signal)
{
    // The first thread to get here takes the report; exchange lets exactly one see false.
    if (g_entered.exchange(true)) {
        // Another thread is reporting; it ends the process.
        for (;;)
            pause();
    }
    // Unsaved work first: whatever happens to this process while the user
    // thinks about the question, the copy is on disk.
    vProjectHandler* controller = vProjectHandler::_instance;
    if (controller && controller->hasUnsavedChanges())
        controller->criticalSave();
    // An interrupt or a request to terminate still saves the work, but is not reported as a crash.
    const bool crash = signal != SIGINT && signal != SIGTERM;
    if (crash && g_report_fd >= 0) {
        // A reporter that is gone must not end this process by SIGPIPE.
        struct sigaction ignore;
        std::memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
        recordTo(g_report_fd, signal);
        char done;
        // Waits until the reporter is done. If the reporter has died, read returns 0 at the closed
        // pipe and the loop ends as well.
        while (read(g_answer_fd, &done, 1) < 0 && errno == EINTR) {
        }
    }
    endBySignal(signal);
}

void CrashHandler::startReporter(int argc, char** argv)
{
    // The first back trace loads the unwinder, which allocates: do it now,
    // not in the handler.
    void* frames[4];
    backtrace(frames, 4);
    int report[2];
    int answer[2];
    // Close-on-exec keeps programs started later from inheriting the pipe ends; a write end held
    // there would hide the program's exit from the reporter.
    if (pipe2(report, O_CLOEXEC) != 0)
        return;
    if (pipe2(answer, O_CLOEXEC) != 0) {
        close(report[0]);
        close(report[1]);
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The child drops its copy of the write end, or it would never see the pipe close.
        // runReporter does not return, so the code below runs in the program alone.
        close(report[1]);
        close(answer[0]);
        runReporter(report[0], answer[1], argc > 0 ? argv[0] : nullptr);
    }
    // Closing these copies lets the program notice a dead reporter: its writes fail and its read
    // ends.
    close(report[0]);
    close(answer[1]);
    if (pid < 0) {
        close(report[1]);
        close(answer[0]);
        return;
    }
    g_report_fd = report[1];
    g_answer_fd = answer[0];
}

void CrashHandler::writeRecord(int fd, int signal)
{
    recordTo(fd, signal);
}

void CrashHandler::setConsole(bool console)
{
    g_console.store(console);
}

void CrashHandler::watchView(vGLWidget* view)
{
    // One view is watched at a time. Connections to an earlier view stay, and their handlers do
    // nothing because they compare their view with g_view first.
    g_view = view;
    vGLWidget::executeWatcher = &watchExecute;
    g_command_current.store(-1);
    if (!view) {
        g_history_current.store(-1);
        return;
    }
    QObject::connect(view->undoStack(), &QUndoStack::indexChanged, view, [view] {
        if (view == g_view)
            refreshHistory();
    });
    // The pointer is only compared here, not followed, as the widget's own part is already
    // destroyed when this signal comes.
    QObject::connect(view, &QObject::destroyed, [view] {
        if (g_view != view)
            return;
        g_view = nullptr;
        g_command_current.store(-1);
        g_history_current.store(-1);
    });
    refreshHistory();
}

// A heading with the full count, then the newest commands first. With 250 commands the lines run
// from 249 down to 150; a null stack gives the heading with 0 alone.
QStringList CrashHandler::historyLines(const QUndoStack* stack)
{
    const int count = stack ? stack->count() : 0;
    QStringList lines;
    lines << QStringLiteral("History stack %1 items =======================================").arg(count);
    for (int i = count - 1; i >= 0 && i >= count - MaxHistoryLines; --i)
        lines << QStringLiteral("%1 : %2").arg(i).arg(stack->text(i));
    return lines;
}

// Frames and history must be empty or end with a line break, so that the next marker starts a
// line. Without a view, history and lastCommand are left out.
QByteArray CrashHandler::record(int signal, const QByteArray& frames, bool view, const QByteArray& history,
                                const QByteArray& lastCommand, bool console)
{
    QByteArray r = MarkSignal + QByteArray::number(signal) + '\n';
    if (console)
        r += MarkConsole;
    r += MarkFrames + frames;
    if (view)
        r += MarkView + history + MarkLast + lastCommand + '\n';
    r += MarkEnd;
    return r;
}

int CrashHandler::recordSignal(const QByteArray& record)
{
    if (!record.startsWith(MarkSignal))
        return 0;
    // For signal 11 the marker takes 8 bytes and the line break stands at 10, so the two bytes
    // between are read. A record without the marker gives 0.
    const int eol = record.indexOf('\n');
    return record.mid(int(std::strlen(MarkSignal)), eol - int(std::strlen(MarkSignal))).toInt();
}

bool CrashHandler::recordIsConsole(const QByteArray& record)
{
    return record.contains(MarkConsole);
}

// Walks the record line by line; a marker line switches the section and is not itself copied. The
// history appears only if it is asked for and the record holds a view.
QStringList CrashHandler::reportLines(const QByteArray& record, bool withHistory, const QString& date)
{
    enum Section { None, Frames, History, Last };
    QStringList frames;
    QStringList history;
    QString last;
    bool view = false;
    Section section = None;
    const QList<QByteArray> lines = record.split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith('\x01')) {
            // The split took the line break away, while the marker constants include it.
            const QByteArray mark = line + '\n';
            if (mark == MarkFrames)
                section = Frames;
            else if (mark == MarkView)
                view = true, section = History;
            else if (mark == MarkLast)
                section = Last;
            else
                section = None;
            continue;
        }
        switch (section) {
        case Frames:
            if (frames.size() < MaxFrames)
                frames << QString::fromUtf8(line);
            break;
        case History:
            history << QString::fromUtf8(line);
            break;
        case Last:
            last = QString::fromUtf8(line);
            // Only the first line after the marker is the command.
            section = None;
            break;
        case None:
            break;
        }
    }
    QStringList report;
    report << date << frames;
    if (withHistory && view) {
        report << QString();
        // The heading goes first, then the last command, then the entries, so the heading is taken
        // off the list here.
        if (!history.isEmpty())
            report << history.takeFirst();
        else
            report << historyLines(nullptr);
        report << QStringLiteral("Last comm: %1").arg(last);
        report << history;
    }
    return report;
}

// Returns true when the user agreed to send, whether or not the mail went out; a console report
// gives false.
bool CrashHandler::askAndSend(const QByteArray& record)
{
    const QString date = QDateTime::currentDateTime().toString(Qt::TextDate);
    if (recordIsConsole(record)) {
        // Nobody to ask: the report goes to the log of the console run.
        const QByteArray text = joinReport(reportLines(record, false, date)).toUtf8();
        std::fprintf(stderr, "quillion: crashed; back trace:\n%s\n", text.constData());
        std::fflush(stderr);
        return false;
    }
    const QStringList full = reportLines(record, true, date);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Critical"),
                    QStringLiteral("The program has unexpectedly finished.\nDo you want send a report to the "
                                   "developers ?"),
                    QMessageBox::No | QMessageBox::Yes);
    box.setObjectName(QStringLiteral("crashReportBox"));
    box.setDefaultButton(QMessageBox::No);
    // The user reads what would be sent before deciding.
    box.setDetailedText(joinReport(full));
    // This text field is made by setDetailedText, so it can be found only after that call.
    if (auto* text = box.findChild<QTextEdit*>()) {
        text->setLineWrapMode(QTextEdit::NoWrap);
        text->setMinimumSize(640, 320);
    }
    const auto buttons = box.buttons();
    for (QAbstractButton* button : buttons) {
        // The button that unfolds the details has the action role; clicking it opens the box with
        // the report in view.
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click();
    }
    if (box.exec() != QMessageBox::Yes)
        return false;
    sendBackTraceByMail(full);
    return true;
}

// Connects, logs in and sends, in that order. A failing step is logged and ends the attempt, and
// the caller is not told.
void sendBackTraceByMail(const QStringList& lines)
{
    const CrashMailSettings settings = CrashMailSettings::load();
    SmtpClient client(settings.host, settings.port);
    client.setUser(settings.user);
    client.setPassword(settings.password);
    if (!settings.caCertificates.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(settings.caCertificates);
        // A certificate path that yields no certificate stops here, before any connection is
        // tried.
        if (authorities.isEmpty()) {
            qDebug().noquote() << QStringLiteral("No certificate in \"%1\"").arg(settings.caCertificates);
            qDebug() << "Failed to connect to host!";
            return;
        }
        client.setCaCertificates(authorities);
    }
    MimeMessage message;
    message.setSender({settings.user, QStringLiteral("Quillion Back Trace")});
    message.addRecipient({settings.recipient, QStringLiteral("Question")});
    message.setSubject(QStringLiteral("Back trace for %1 build %2").arg(BuildInfo::platform(), BuildInfo::stamp()));
    message.setText(joinReport(lines));
    if (!client.connectToHost()) {
        qDebug().noquote() << client.lastError();
        qDebug() << "Failed to connect to host!";
        return;
    }
    if (!client.login()) {
        qDebug().noquote() << client.lastError();
        qDebug() << "Failed to login!";
        return;
    }
    if (client.sendMail(message))
        client.quit();
    else
        qDebug() << "Failed to send mail!";
}
