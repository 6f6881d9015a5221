#pragma once

#include "model/ExportParams.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "templates/TPict.h"

#include <QMutex>
#include <QSize>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

// The worker of the batch export: for every picture of its list it puts the
// picture in place of the source picture, renders all strokes again with a
// renderer of its own and exports the result beside the picture. It works on
// a copy of the document made when it is set up, so the document on screen
// (and the project saved from it) is never touched by a run.
class BatchThread : public QThread
{
    Q_OBJECT

public:
    explicit BatchThread(QObject* parent = nullptr);
    // Stops a run still going and waits for its end.
    ~BatchThread() override;

    // Takes what a run needs: the files, a copy of the document, the format
    // and the resolution of raster formats (-1 for the vector formats). The
    // copy's source picture gives the size every picture is stretched to.
    // Called on the GUI thread while no run is going.
    void setup(const QStringList& files, const vDocument& document, ExportFileFormat format, int dpi);
    // Lets go of the copy; called on the GUI thread once the run has ended.
    void release();

    // Ends the run after the render in progress; that picture is not exported.
    void stop() { _stopped = true; }
    bool isStopped() const { return _stopped; }

    // Called on the worker before each job is rendered, with the job's
    // index; lets a caller meet the run at a known point.
    void setJobHook(std::function<void(int)> hook) { _job_hook = std::move(hook); }

    // The copy being rendered; null outside a set-up run.
    const vDocument& document() const { return _document; }

signals:
    // Before a job and after its export, with the number of exports done before it.
    void startRender(int done);
    void finishedRender(int done);
    // A job whose picture could not be read or whose export failed, with the reason.
    void failedRender(int done, const QString& reason);

protected:
    void run() override;

private:
    // Reads the picture at the path into a picture of the copy's size;
    // false with the reason when it cannot be used.
    bool loadPicture(const QString& path, TPict& out, QString& why) const;

    QMutex _lock;
    QStringList _paths;
    TLrSection _section;
    QSize _pict_size;
    TPict _saved_pict;
    std::atomic<bool> _stopped{false};
    ExportFileFormat _format = ExportPDF;
    int _dpi = -1;
    vDocument _document;
    std::function<void(int)> _job_hook;
};
