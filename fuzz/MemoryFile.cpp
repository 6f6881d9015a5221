/*
 * Keeps one anonymous memfd that readers reopen through /proc and fill() rewrites in place.
 */
#include "MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

MemoryFile::MemoryFile()
    : _fd(memfd_create("quillion-fuzz-input", MFD_CLOEXEC))
{
    if (_fd >= 0)
        _path = QStringLiteral("/proc/self/fd/%1").arg(_fd);
}

MemoryFile::~MemoryFile()
{
    if (_fd >= 0)
        close(_fd);
}

bool MemoryFile::fill(const uint8_t* data, size_t size)
{
    // Emptying first keeps a longer previous input's tail from surviving.
    if (_fd < 0 || ftruncate(_fd, 0) != 0)
        return false;
    size_t done = 0;
    while (done < size) {
        // A short write resumes at done; the descriptor's offset never moves.
        const ssize_t n = pwrite(_fd, data + done, size - done, off_t(done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}
