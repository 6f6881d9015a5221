#include "project/BatchThread.h"

#include "model/PlacementPush.h"
#include "model/StorageData.h"
#include "model/ViewServices.h"
#include "project/SetNeedAllRender.h"
#include "project/vProjectHandler.h"
#include "rendering/vStrokesProcessor.h"
#include "templates/PictImageCodec.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>

#include <memory>

namespace {

QString extensionOf(ExportFileFormat format)
{
    switch (format) {
    case ExportPDF: return QStringLiteral("pdf");
    case ExportAI: return QStringLiteral("ai");
    case ExportEPS: return QStringLiteral("eps");
    case ExportSVG: return QStringLiteral("svg");
    case ExportJPG: return QStringLiteral("jpeg");
    case ExportPNG: return QStringLiteral("png");
    default: return QString();
    }
}

// A deep copy of the document, made as a clone is made but without asking
// the document itself for an object id: a copy leaves nothing behind in the
// project saved afterwards.
vDocument copyOf(const vDocument& document)
{
    if (document.isNull())
        return vDocument();
    QDomDocument doc;
    StorageData writeStorage;
    QDomElement element = doc.createElement(QStringLiteral("clone"));
    element.setAttribute(QStringLiteral("type"), QString::number(document->objectType()));
    document->writeData(element, doc, &writeStorage);
    vDocument copy(static_cast<DocumentData*>(document->createData()));
    StorageData readStorage;
    if (copy.isNull() || !copy->readData(element, &readStorage))
        return vDocument();
    return copy;
}

} // namespace

BatchThread::BatchThread(QObject* parent) : QThread(parent) {}

BatchThread::~BatchThread()
{
    stop();
    wait();
}

void BatchThread::setup(const QStringList& files, const vDocument& document, ExportFileFormat format, int dpi)
{
    QMutexLocker locker(&_lock);
    _paths = files;
    _format = format;
    _dpi = dpi;
    _stopped = false;
    _document = copyOf(document);
    _section = _document.isNull() ? TLrSection(vxGraphics()) : TLrSection(_document.model());
    _saved_pict = _section.isNull() ? TPict() : _section.sourcePict(true);
    _pict_size = _saved_pict.isNull() ? QSize() : _saved_pict.image().size();
}

void BatchThread::release()
{
    QMutexLocker locker(&_lock);
    _document = vDocument();
    _section = TLrSection(vxGraphics());
    _saved_pict = TPict();
}

bool BatchThread::loadPicture(const QString& path, TPict& out, QString& why) const
{
    QImageReader reader(path);
    QImage image;
    // The size comes from the header; nothing larger than the program
    // handles is decoded.
    if (!reader.canRead())
        why = reader.errorString();
    else if (!PictImageCodec::sizeAllowed(reader.size()))
        why = QStringLiteral("the picture is empty or larger than %1 pixels").arg(PictImageCodec::MaxPixels);
    else if (!reader.read(&image) || image.isNull())
        why = reader.errorString();
    if (!why.isEmpty())
        return false;
    image = image.scaled(_pict_size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    out = TPict(image, _saved_pict.hResolution(), _saved_pict.vResolution());
    // It lies where the picture it stands in for lay.
    out->setTransform(_saved_pict->transform(), false);
    return true;
}

void BatchThread::run()
{
    {
        QMutexLocker locker(&_lock);
        if (_document.isNull() || _section.isNull() || _saved_pict.isNull() || _pict_size.isEmpty())
            return;
        // The copy may take its transform into its geometry: the document on
        // screen keeps its own.
        PlacementPush::pushOwn(_document.model(), _document);
    }
    // Locked forms keep the strokes the project's own picture gives, in
    // every file: those read back with the copy are built once before any
    // picture is replaced.
    {
        vStrokesProcessor renderer;
        {
            QMutexLocker locker(&_lock);
            renderer.init(TGraphicsGroup(_section), false, false, false, true);
        }
        const CurrentDocumentScope scope(_document);
        renderer.buildLockedStrokesFromFile();
    }
    vProjectHandler* controller = vProjectHandler::_instance;
    int index = 0;
    while (!_stopped) {
        QString path;
        {
            QMutexLocker locker(&_lock);
            if (_paths.isEmpty())
                break;
            path = _paths.takeFirst();
        }
        emit startRender(index);
        if (_job_hook)
            _job_hook(index);

        std::unique_ptr<vStrokesProcessor> renderer;
        QString why;
        {
            QMutexLocker locker(&_lock);
            TPict picture;
            if (loadPicture(path, picture, why)) {
                _section.setSourcePict(picture);
                SetNeedAllRender flagAll;
                _section->iterate(&flagAll);
                renderer.reset(new vStrokesProcessor());
                renderer->init(TGraphicsGroup(_section), false, false, false, true);
            }
        }
        // A picture that cannot be read is no picture to render: the job fails.
        if (!renderer) {
            qWarning().noquote() << "Image can't be used" << path << why;
            emit failedRender(index, QStringLiteral("cannot read the picture: %1").arg(why));
            ++index;
            continue;
        }
        const CurrentDocumentScope scope(_document);
        renderer->run(true);
        renderer.reset();
        if (_stopped)
            break;

        const QString extension = extensionOf(_format);
        if (extension.isEmpty()) {
            emit failedRender(index, QStringLiteral("no export format chosen"));
            ++index;
            continue;
        }
        const QString output = QStringLiteral("%1.%2").arg(path, extension);
        bool written = false;
        {
            QMutexLocker locker(&_lock);
            written = controller && controller->exportDocument(_document, output, _format, _dpi);
        }
        if (written)
            emit finishedRender(index);
        else
            emit failedRender(index, QStringLiteral("cannot write %1").arg(QFileInfo(output).fileName()));
        ++index;
    }
}
