/*
 * Holds a project's bytes and its encoded paths ready in memory, so that a crash handler can save
 * them with plain system calls. publish does the allocating, encoding and folder creation
 * beforehand and swaps the result in through an atomic pointer; write only reads it, and clear
 * disarms it.
 */
#include "project/vCrashSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Everything the handler touches, owned by one allocation so that the handler
// reads plain memory only.
struct Snapshot
{
    QByteArray path;
    QByteArray temp;
    QByteArray bytes;
    QString pathText;
};

std::atomic<Snapshot*> current{nullptr};
// Set while a handler writes; a snapshot replaced meanwhile is not freed
// under its feet.
std::atomic<bool> writing{false};

void replace(Snapshot* next)
{
    Snapshot* previous = current.exchange(next);
    if (!writing.load())
        delete previous;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // One call may take only part: if 4096 of 10000 bytes go out, data advances by 4096 and
        // 5904 remain for the next pass.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

const char* const UnnamedName = "Untitled.strx";

} // namespace

void vCrashSnapshot::publish(const QByteArray& bytes, const QString& copyPath)
{
    if (copyPath.isEmpty()) {
        clear();
        return;
    }
    QDir().mkpath(QFileInfo(copyPath).absolutePath());
    auto* snapshot = new Snapshot;
    snapshot->pathText = copyPath;
    snapshot->path = QFile::encodeName(copyPath);
    snapshot->temp = QFile::encodeName(copyPath + QStringLiteral(".part"));
    snapshot->bytes = bytes;
    replace(snapshot);
}

void vCrashSnapshot::clear()
{
    replace(nullptr);
}

bool vCrashSnapshot::isArmed()
{
    return current.load() != nullptr;
}

QString vCrashSnapshot::armedPath()
{
    const Snapshot* snapshot = current.load();
    return snapshot ? snapshot->pathText : QString();
}

bool vCrashSnapshot::write()
{
    // exchange returns the earlier value, so a call that arrives during a write leaves at once and
    // does not touch the flag.
    if (writing.exchange(true))
        return false;
    const Snapshot* snapshot = current.load();
    bool done = false;
    if (snapshot) {
        const int fd = ::open(snapshot->temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // The data is flushed before the rename, so the final name is not given to a file
            // whose bytes are still unwritten. The .part file lies in the same folder, which lets
            // rename replace the old copy in one step.
            const bool written = writeAll(fd, snapshot->bytes.constData(), size_t(snapshot->bytes.size()))
                                 && ::fsync(fd) == 0;
            const bool closed = ::close(fd) == 0;
            done = written && closed && ::rename(snapshot->temp.constData(), snapshot->path.constData()) == 0;
            if (!done)
                ::unlink(snapshot->temp.constData());
        }
    }
    writing.store(false);
    return done;
}

QString vCrashSnapshot::unnamedCopyPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QLatin1String(UnnamedName) + QStringLiteral("~saved"));
}

bool vCrashSnapshot::isUnnamedProjectPath(const QString& projectPath)
{
    // Cutting the six characters of "~saved" turns "Untitled.strx~saved" back into
    // "Untitled.strx".
    const QString unnamed = unnamedCopyPath();
    return QFileInfo(projectPath).absoluteFilePath()
           == QFileInfo(unnamed.left(unnamed.size() - int(qstrlen("~saved")))).absoluteFilePath();
}
