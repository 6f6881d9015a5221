#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// A file in memory that readers open by name, as they open a user's file;
// refilled for every input, so fuzzing never touches the disk.
class MemoryFile
{
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the contents; false when the file could not take them.
    bool fill(const uint8_t* data, size_t size);
    // The name that opens the file, for as long as this object lives.
    const QString& path() const { return _path; }

private:
    int _fd = -1;
    QString _path;
};
