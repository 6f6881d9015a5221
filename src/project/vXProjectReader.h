#pragma once

#include "project/vProjectReader.h"

#include <QDomDocument>

class QIODevice;
class ViewTimer;

// Reads a project file of the XML format (".strx", ".qlpx", crash copies).
class vXProjectReader : public vProjectReader
{
    Q_OBJECT

public:
    vXProjectReader(const QString& fileName, bool install, QObject* parent);
    ~vXProjectReader() override;

    // Parses the bytes and builds the project and its document, on the
    // calling thread and without signals; false when the bytes are no
    // well-formed project.
    bool readFrom(QIODevice* device);
    // Frees the parsed file, which readFrom keeps: freeing a large tree
    // takes a while, and the reader does it once the document is handed over.
    void releaseFile();

    // The root's "project_back_color", and whether the root had one.
    const QString& backColor() const { return _back_color; }
    bool hasBackColor() const { return _has_back_color; }

protected:
    void run() override;

private slots:
    void _on_progress_timer();
    // The progress timer runs beside the reading, on the thread the reader
    // object lives on, so that its ticks come while the file is parsed.
    void _start_progress();
    void _stop_progress();

private:
    QDomDocument _dom;
    ViewTimer* _progress_timer;
    int _progress = 0;
    bool _install;
    QString _back_color;
    bool _has_back_color = false;
};
