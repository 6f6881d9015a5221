#pragma once

#include <QByteArray>
#include <QString>

// Puts bytes into a file whole or not at all: they go to a temporary file
// beside it, which replaces the file only once every byte is written.
// Written unbuffered, so that a short write (a full disk, a size limit)
// is seen at once; a buffered save file can report such a write as done.
class SafeFileWriter
{
public:
    // False, with the reason, when the file could not be opened or written;
    // `opened` tells which. The old file is then as it was.
    static bool write(const QString& fileName, const QByteArray& bytes, QString* error = nullptr,
                      bool* opened = nullptr);
};
