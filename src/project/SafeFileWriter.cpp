/*
 * Writes a byte array through QSaveFile, where only a successful commit replaces the target, and
 * passes back the first failure's reason if asked.
 */
#include "project/SafeFileWriter.h"

#include <QSaveFile>

bool SafeFileWriter::write(const QString& fileName, const QByteArray& bytes, QString* error, bool* opened)
{
    QSaveFile file(fileName);
    const bool open = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (opened)
        *opened = open;
    if (!open) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A count below the full size is a failure too, not only -1.
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
