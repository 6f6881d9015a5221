#pragma once

#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/vDocument.h"

#include <QString>
#include <QThread>

class ObjStreamReader;

// A thread that reads one project file into a new object tree and document,
// which nobody else sees until documentReaded hands them over.
class vProjectReader : public QThread
{
    Q_OBJECT

public:
    // Reading error codes.
    enum Error {
        BadStream = 3,         // old stream: bad header, or the root could not be read
        UnsupportedFormat = 4, // old stream: the root lacks the source or the tools layer
        CannotRead = 5,        // the file cannot be opened, or is no readable project
    };

    vProjectReader(const QString& fileName, QObject* parent);
    ~vProjectReader() override;

    // The file as named to the reader.
    const QString& originalFileName() const { return _original_file_name; }
    // The project file the read stands for: a crash copy names the file it
    // was made from.
    const QString& fileName() const { return _file_name; }
    const TGraphicsGroup& project() const { return _project; }
    const vDocument& document() const { return _document; }
    // The serialisation context the objects were read with.
    const StorageData& storage() const { return _storage; }

    // The name before "~saved" when that text occurs after the first character.
    static QString cutCrashSuffix(const QString& fileName);

signals:
    void readingStarted(vProjectReader* reader);
    void readingProgress(vProjectReader* reader, int progress);
    void readingFinished(vProjectReader* reader);
    void readingError(vProjectReader* reader, int code);
    void documentReaded(vProjectReader* reader);

public slots:
    void readerProgress(ObjStreamReader* reader, int progress);

protected:
    // Shows a warning on the GUI thread and returns once it was seen.
    void showWarning(const QString& title, const QString& text);

    QString _original_file_name;
    QString _file_name;
    TGraphicsGroup _project;
    vDocument _document;
    StorageData _storage;
};
