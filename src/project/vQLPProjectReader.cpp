#include "project/vQLPProjectReader.h"

#include "model/GraphicsGroupMemento.h"
#include "model/ObjStreamReader.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "templates/TPict.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const SourceLayerTag = "ID_ENGRAVINGS_SOURCE_LAYER";
const char* const ToolsLayerTag = "ID_ENGRAVINGS_TOOLS";

// Streams up to this version carry no captions, so no child bears a tag.
const int LastUntaggedVersion = 104000;

GraphicsGroupData* asGroup(const TGraphicsBase& object)
{
    return dynamic_cast<GraphicsGroupData*>(object.vxGraphics::data());
}

bool isPicture(const TGraphicsBase& object)
{
    return dynamic_cast<PictData*>(object.vxGraphics::data()) != nullptr;
}

// Without tags the two layers are known by their shape: the root holds two
// groups, the source layer being the one whose first child is a picture.
bool findUntaggedLayers(const TGraphicsGroup& root, TGraphicsBase& source, TGraphicsBase& tools)
{
    QList<TGraphicsBase> groups;
    for (const TGraphicsBase& child : root->children()) {
        if (asGroup(child))
            groups.append(child);
    }
    if (groups.size() != 2)
        return false;
    auto startsWithPicture = [](const TGraphicsBase& group) {
        return asGroup(group)->getChildsCount() > 0 && isPicture(asGroup(group)->childAt(0));
    };
    const bool first = startsWithPicture(groups.at(0));
    const bool second = startsWithPicture(groups.at(1));
    if (first == second) {
        // Both or neither: the stored order decides, source layer first.
        source = groups.at(0);
        tools = groups.at(1);
    } else {
        source = first ? groups.at(0) : groups.at(1);
        tools = first ? groups.at(1) : groups.at(0);
    }
    return true;
}

} // namespace

vQLPProjectReader::vQLPProjectReader(const QString& fileName, QObject* parent)
    : vProjectReader(fileName, parent)
{
}

vQLPProjectReader::~vQLPProjectReader() = default;

int vQLPProjectReader::readFrom(ObjStreamReader& reader)
{
    TGraphicsPersistent read;
    {
        CurrentDocumentScope scope(_document);
        if (!reader.readObject(read) || read.isNull())
            return BadStream;
    }
    // Only a graphic object can be the root; anything else is checked before
    // any graphic object's operation touches it.
    if (!dynamic_cast<GraphicsBaseData*>(read.data())) {
        qWarning().noquote() << _original_file_name << "holds no project: its root is no graphic object";
        read->clearAll();
        return UnsupportedFormat;
    }
    const TGraphicsBase root(read);

    if (_install) {
        _file_name = cutCrashSuffix(_original_file_name);
        root->setDynamicProperty("project_file_name", _file_name);
    }

    TGraphicsBase source;
    TGraphicsBase tools;
    bool found = false;
    if (asGroup(root)) {
        const TGraphicsGroup group(root);
        found = group.getObjectByTag(QLatin1String(SourceLayerTag), source)
                && group.getObjectByTag(QLatin1String(ToolsLayerTag), tools);
        if (!found && reader.version() <= LastUntaggedVersion)
            found = findUntaggedLayers(group, source, tools);
    }
    // The document is made from the source layer's picture; without one there
    // is nothing to size the page by.
    if (!found || !asGroup(source) || !asGroup(tools) || asGroup(source)->getChildsCount() == 0
        || !isPicture(asGroup(source)->childAt(0))) {
        root->clearAll();
        return UnsupportedFormat;
    }

    TLrSection section;
    const TGraphicsBase sectionHandle(section);
    const QList<TGraphicsBase> children = TGraphicsGroup(tools)->children();
    for (const TGraphicsBase& child : children) {
        if (child.isNull())
            continue;
        section->addChild(child);
        child->setOwner(sectionHandle);
    }
    section->setCaption(QFileInfo(_file_name).baseName());
    section->setExpanded(true);
    const TPict picture(asGroup(source)->childAt(0));

    // What is left of the old tree holds itself through its owners' handles:
    // it is cleared, without what moved out of it, or it would never be freed.
    QSharedDataPointer<GraphicsGroupMemento> none(new GraphicsGroupMemento);
    asGroup(tools)->setMemento(none);
    QSharedDataPointer<GraphicsGroupMemento> rest(new GraphicsGroupMemento);
    rest->children = TGraphicsGroup(source)->children().mid(1);
    asGroup(source)->setMemento(rest);
    root->clearAll();
    picture->setOwner(TGraphicsBase());

    _project = section;
    _document = vDocument(picture, section);
    return 0;
}

void vQLPProjectReader::run()
{
    QFile file(_original_file_name);
    if (!file.open(QIODevice::ReadOnly)) {
        emit readingError(this, CannotRead);
        return;
    }
    ObjStreamReader reader(&file);
    connect(&reader, &ObjStreamReader::readerProgress, this, &vProjectReader::readerProgress);
    if (!reader.validateHeader()) {
        emit readingError(this, BadStream);
        return;
    }
    emit readingStarted(this);
    const int error = readFrom(reader);
    if (error == UnsupportedFormat)
        showWarning(tr("Warning"), tr("Unsopported format of file: %1").arg(_original_file_name));
    if (error != 0) {
        emit readingError(this, error);
        return;
    }
    emit documentReaded(this);
    emit readingFinished(this);
}
