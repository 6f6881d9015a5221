/*
 * Base for threads that load a project: it sets up the names, an empty result and the storage
 * settings before the read starts, passes progress on under its own identity, and takes warnings
 * to the parent object.
 */
#include "project/vProjectReader.h"

#include "model/ObjStreamReader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

vProjectReader::vProjectReader(const QString& fileName, QObject* parent)
    : QThread(parent)
    , _original_file_name(fileName)
    , _file_name(fileName)
    , _document(vDocument::createInstance())
{
    _storage.writePictures = true;
    _storage.writeTemplateCurves = true;
    _storage.rereadReferences = false;
    _storage._version_code = 0;
}

vProjectReader::~vProjectReader()
{
    wait();
}

QString vProjectReader::cutCrashSuffix(const QString& fileName)
{
    const int at = fileName.indexOf(QStringLiteral("~saved"));
    // Testing for above zero, not for found, keeps the name from becoming empty: "a~saved1.qlp"
    // gives "a", "~saved.qlp" stays whole.
    return at > 0 ? fileName.left(at) : fileName;
}

void vProjectReader::readerProgress(ObjStreamReader*, int progress)
{
    emit readingProgress(this, progress);
}

void vProjectReader::showWarning(const QString& title, const QString& text)
{
    QObject* receiver = parent();
    if (!receiver || receiver->metaObject()->indexOfMethod("_show_warning(QString,QString)") < 0) {
        qWarning().noquote() << title << text;
        return;
    }
    // The box is modal and belongs to the GUI thread; the reader waits for it
    // so that the user has seen it before the error itself is handled.
    const Qt::ConnectionType type = receiver->thread() == QThread::currentThread()
                                        ? Qt::DirectConnection
                                        : Qt::BlockingQueuedConnection;
    // The call is direct on the receiver's own thread, because a blocking queued call to the
    // thread that makes it would deadlock.
    QMetaObject::invokeMethod(receiver, "_show_warning", type, Q_ARG(QString, title), Q_ARG(QString, text));
}
