#include "project/vXProjectReader.h"

#include "model/GraphicsGroupMemento.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/XmlParsing.h"
#include "model/vEnvironment.h"
#include "project/vCrashSnapshot.h"
#include "templates/TPict.h"
#include "view/ViewTimer.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QSettings>

namespace {

const int MaxProgressInterval = 24 * 3600 * 1000;

int versionCode(const QString& version)
{
    if (version == QLatin1String("2.0.1"))
        return 201;
    if (version == QLatin1String("2.0.2"))
        return 202;
    return 0;
}

// Reading the document's copy of the project made the copy the owner of
// the objects both share; they go back to the project.
void adoptShared(const TGraphicsGroup& project)
{
    project->assignOwner(project);
    if (!TObjects::isSection(project->objectType()))
        return;
    const TLrSection section(project);
    for (const TGraphicsBase& picture : {TGraphicsBase(section.sourcePict(false)), TGraphicsBase(section.basreliefPict())}) {
        if (!picture.isNull())
            picture->setOwner(project);
    }
    for (const TGraphicsBase& curve : section.vectorMaskIntf()->vectorMask()) {
        if (!curve.isNull())
            curve->setOwner(project);
    }
}

// The graphic object read earlier that an element names by its id, if any.
TGraphicsBase objectNamedBy(const QDomElement& element, const StorageData& storage)
{
    const QString attribute = element.hasAttribute(QStringLiteral("href_id")) ? QStringLiteral("href_id")
                                                                               : QStringLiteral("object_id");
    bool ok = false;
    const unsigned int id = element.attribute(attribute).toUInt(&ok, 10);
    if (!ok || id == 0)
        return TGraphicsBase();
    const TGraphicsPersistent object = storage.objects.value(id);
    if (!dynamic_cast<GraphicsBaseData*>(object.vxGraphics::data()))
        return TGraphicsBase();
    return TGraphicsBase(object);
}

} // namespace

vXProjectReader::vXProjectReader(const QString& fileName, bool install, QObject* parent)
    : vProjectReader(fileName, parent)
    , _progress_timer(new ViewTimer(this))
    , _install(install)
{
    _progress_timer->setInterval(100);
    connect(_progress_timer, &ViewTimer::timeout, this, &vXProjectReader::_on_progress_timer);
}

vXProjectReader::~vXProjectReader() = default;

void vXProjectReader::releaseFile()
{
    _dom = QDomDocument();
}

bool vXProjectReader::readFrom(QIODevice* device)
{
    QDomDocument& dom = _dom;
    QString message;
    int line = 0;
    int column = 0;
    if (!parseXmlDocument(device, dom, MaxXmlElementDepth, &message, &line, &column)) {
        qWarning().noquote() << QStringLiteral("%1: parse error at line %2, column %3: %4")
                                    .arg(_original_file_name)
                                    .arg(line)
                                    .arg(column)
                                    .arg(message);
        return false;
    }

    QDomElement root = dom.firstChildElement(QStringLiteral("Project"));
    if (root.isNull()) {
        qWarning().noquote() << _original_file_name << "has no \"Project\" root";
        return false;
    }
    _storage._version_code = versionCode(root.attribute(QStringLiteral("version"), QStringLiteral("2.0.1")));
    _file_name = cutCrashSuffix(_original_file_name);

    // Objects read here take their defaults from the document being built.
    CurrentDocumentScope scope(_document);
    const TGraphicsPersistent project = vEnvironment::readObject(root, &_storage);
    if (_storage.depthExceeded || !dynamic_cast<GraphicsGroupData*>(project.data())) {
        qWarning().noquote() << _original_file_name << "holds no project";
        return false;
    }
    _project = TGraphicsGroup(project);
    if (_install && !vCrashSnapshot::isUnnamedProjectPath(_file_name))
        _project->setDynamicProperty("project_file_name", _file_name);

    QDomElement documentElement = root.firstChildElement(QStringLiteral("Document"));
    if (!documentElement.isNull()) {
        // The model may name an object of the project read above rather
        // than repeat the project: that object is no copy, and keeps its
        // content and its owner.
        const TGraphicsBase named = objectNamedBy(documentElement.firstChildElement(QStringLiteral("model")), _storage);
        const TGraphicsBase namedOwner = named.isNull() ? TGraphicsBase() : named->owner();
        const TGraphicsPersistent read = vEnvironment::readObject(documentElement, &_storage);
        if (!dynamic_cast<DocumentData*>(read.data())) {
            qWarning().noquote() << _original_file_name << "holds an unreadable document";
            // A failed read keeps nothing of what it built: the reader may
            // live on, and the tree can hold megabytes of pictures.
            _project.release();
            _storage.objects.clear();
            _dom.clear();
            return false;
        }
        _document = vDocument(read);
        const TGraphicsBase model = _document.model();
        if (model != _project) {
            // Only what the document took as its own model can be its copy of the project.
            const bool own = model->owner() == TGraphicsBase(_document);
            _document.setModel(_project);
            if (!named.isNull() && model == named) {
                qWarning().noquote() << _original_file_name
                                     << "names an object of the project as the document's model; the project is";
                model->setOwner(namedOwner);
            } else if (!own) {
                qWarning().noquote() << _original_file_name
                                     << "names the document's background pictures as its model; the project is";
            } else if (auto* copy = dynamic_cast<GraphicsGroupData*>(model.vxGraphics::data())) {
                // The document's own copy of the project shares the project's
                // children; it lets go of them and of the document, or the
                // handles it and they hold on each other would keep all alive.
                copy->setMemento(QSharedDataPointer<GraphicsGroupMemento>(new GraphicsGroupMemento));
                copy->setOwner(TGraphicsBase());
            }
            adoptShared(_project);
        }
    } else if (TObjects::isSection(_project->objectType())) {
        _document = vDocument(TLrSection(_project).sourcePict(true), _project);
    } else {
        _document.setModel(_project);
    }

    _has_back_color = root.hasAttribute(QStringLiteral("project_back_color"));
    _back_color = root.attribute(QStringLiteral("project_back_color"));
    return true;
}

void vXProjectReader::run()
{
    QFile file(_original_file_name);
    if (!file.open(QIODevice::ReadOnly)) {
        emit readingError(this, CannotRead);
        return;
    }
    emit readingStarted(this);
    QMetaObject::invokeMethod(this, "_start_progress", Qt::QueuedConnection);

    const bool read = readFrom(&file);
    file.close();
    // Queued like the signals below, so that no tick comes after them.
    QMetaObject::invokeMethod(this, "_stop_progress", Qt::QueuedConnection);
    if (!read) {
        releaseFile();
        emit readingError(this, CannotRead);
        return;
    }

    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    settings.setValue(QStringLiteral("project_back_color"),
                      _has_back_color ? QColor(_back_color) : QColor(0xffffff));

    emit documentReaded(this);
    emit readingFinished(this);
    emit vEnvironment::instance()->parameterChanged(0);
    releaseFile();
}

void vXProjectReader::_start_progress()
{
    _progress = 0;
    _progress_timer->setInterval(100);
    _progress_timer->start();
}

void vXProjectReader::_stop_progress()
{
    _progress_timer->stop();
}

void vXProjectReader::_on_progress_timer()
{
    const int before = _progress;
    _progress = before + 1;
    if (before >= 50) {
        // Each later tick waits longer; a day apart is far beyond any read
        // and keeps the interval a number.
        _progress_timer->setInterval(int(qMin(_progress_timer->interval() * 1.2, double(MaxProgressInterval))));
        _progress_timer->start();
        if (_progress >= 96)
            _progress = 80;
    }
    emit readingProgress(this, _progress);
}
