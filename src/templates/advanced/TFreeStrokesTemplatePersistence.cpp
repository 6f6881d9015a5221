// How a free template is saved in XML and read back from XML and from the
// old object stream, and the copy of a template without its curves.

#include "templates/advanced/TFreeStrokesTemplate.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vCurve.h"
#include "model/ObjStreamReader.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "templates/TemplateStepSupport.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>

namespace {

// Both helpers that test for a plain group compare against this code exactly, so a group kind that
// reports a code of its own does not pass.
const unsigned int PlainGroupType = 0x1000100u;
const char* const StrokesMaskName = "__strokes_mask";

QString text(const QDomElement& element, const char* name, const char* def)
{
    return element.attribute(QLatin1String(name), QLatin1String(def));
}

// The type code turns away kinds derived from GraphicsGroupData that report another code, and the
// cast turns away an object that reports the code without being that class. Null gives false, so
// callers need no test of their own.
bool isPlainGroup(const TGraphicsPersistent& object)
{
    return !object.isNull() && object->objectType() == PlainGroupType
        && dynamic_cast<GraphicsGroupData*>(object.data()) != nullptr;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void FreeStrokesTemplateData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    StrokesTemplateData::writeData(element, doc, storage);
    const QString pattern = QStringLiteral("%1");
    element.setAttribute(QStringLiteral("averaning"), averaning);
    element.setAttribute(QStringLiteral("is_imported"), flagText(is_imported));
    element.setAttribute(QStringLiteral("interval"), fmtValue(interval, 4, pattern));
    element.setAttribute(QStringLiteral("parity"), parity);
    element.setAttribute(QStringLiteral("vert_disp"), fmtValue(vert_disp, 4, pattern));
    element.setAttribute(QStringLiteral("type_conv"), type_conv);
    element.setAttribute(QStringLiteral("is_expand_curves"), flagText(is_expand_curves));
    element.setAttribute(QStringLiteral("smoothness"), smoothness);
    element.setAttribute(QStringLiteral("shear"), shear);
    element.setAttribute(QStringLiteral("contrast"), contrast);
    // The mask flag is held as a dynamic property and written only when set; readData takes a
    // missing attribute as off.
    if (dynamicProperty(StrokesMaskName).toBool())
        element.setAttribute(QStringLiteral("strokes_mask"), QStringLiteral("1"));
    // Without a storage the curves are written. An empty or null group leaves no element behind,
    // and readData then keeps the template_curves it already has.
    const bool writeCurves = !storage || storage->writeTemplateCurves;
    if (writeCurves && !template_curves.isNull() && template_curves->getChildsCount() > 0)
        element.appendChild(template_curves->createDomElement(QStringLiteral("TemplateCurves"), doc, storage));
}

// Returns false when the base data fails or the curves nest too deeply. In the second case the
// settings below have already been assigned, so a failed read leaves the object partly changed.
bool FreeStrokesTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    // Stands in for a missing storage, so the flags below can be read and set without null tests.
    StorageData local;
    if (!storage)
        storage = &local;
    if (!StrokesTemplateData::readData(element, storage))
        return false;

    averaning = text(element, "averaning", "0").toInt();
    is_imported = text(element, "is_imported", "0").toInt() != 0;
    interval = text(element, "interval", "2.83").toDouble();
    vert_disp = text(element, "vert_disp", "0").toDouble();
    type_conv = text(element, "type_conv", "0").toInt();
    parity = text(element, "parity", "0").toInt();
    is_expand_curves = text(element, "is_expand_curves", "0").toInt() != 0;
    smoothness = text(element, "smoothness", "20").toInt();
    shear = text(element, "shear", "0").toDouble();
    contrast = text(element, "contrast", "10").toInt();
    // Set in both cases, so a mask flag left from before is cleared when the attribute is absent.
    setDynamicProperty(StrokesMaskName, text(element, "strokes_mask", "0").toInt() != 0);

    QDomElement curves = element.firstChildElement(QStringLiteral("TemplateCurves"));
    if (!curves.isNull()) {
        // Rereading of references is off only while the curves are read. The caller's value is put
        // back before the depth check, so the early return cannot leave the shared storage
        // altered.
        const bool reread = storage->rereadReferences;
        storage->rereadReferences = false;
        const TGraphicsPersistent read = vEnvironment::readObject(curves, storage);
        storage->rereadReferences = reread;
        if (storage->depthExceeded)
            return false;
        // Something other than a plain group costs only a warning: the earlier curves stay and the
        // read still succeeds.
        if (isPlainGroup(read))
            template_curves = TGraphicsGroup(read);
        else if (!read.isNull())
            qWarning("FreeStrokesTemplateData::readData: the template curves are no group");
        _validate_template_curves();
    }
    if (!is_clone_strokes)
        _update_owners();
    setNeedRender(RenderSources);
    return true;
}

// The fields have no names in the stream, so each must be read in this order, even if its value is
// then dropped. A false return keeps whatever was assigned up to that point.
bool FreeStrokesTemplateData::readFromStream(ObjStreamReader* reader)
{
    if (!StrokesTemplateData::readFromStream(reader))
        return false;
    if (!reader->readBool(enbl_dotted) || !reader->readBool(enbl_width))
        return false;
    // Streams up to and including 104002 hold a source object here; from 104003 on, the next value
    // is already the colour mode.
    if (reader->version() <= 104002) {
        TGraphicsPersistent sources;
        if (!reader->readObjectCh(sources))
            return false;
        // This test must come before the group is adopted: a group that reaches a record still
        // being read would hold the template inside itself. The object has been consumed by then,
        // so reading can go on after the warning.
        if (isPlainGroup(sources) && reader->reachesOpenRecord(sources.vxGraphics::data())) {
            qWarning("FreeStrokesTemplateData::readFromStream: skipped template curves that enclose the template");
        } else if (isPlainGroup(sources)) {
            source_curves = TGraphicsGroup(sources);
            source_curves->setOwner(TGraphicsBase(this));
            if (template_curves.isNull())
                template_curves = TGraphicsGroup();
            // Only curves are passed on; other children remain in source_curves alone. Curves
            // already in template_curves are kept, since the group is not emptied first.
            for (const TGraphicsBase& child : source_curves->children()) {
                if (TemplateSteps::isCurve(child))
                    template_curves->add(child);
            }
            _validate_template_curves();
        } else if (!sources.isNull()) {
            qWarning("FreeStrokesTemplateData::readFromStream: skipped template curves that are no group");
        }
        _update_owners();
    }
    qint32 number = 0;
    if (!reader->readInt(number))
        return false;
    // A mode of 4 or more is dropped and color_mode keeps its value, without failing the read.
    if (number < 4)
        color_mode = number;
    if (!reader->readInt(number))
        return false;
    // The stream holds a signed number; the cast keeps its bits, so -1 becomes a mask with all 32
    // bits set.
    channel_mask = quint32(number);
    if (!reader->readBool(channel_invert) || !reader->readInt(number))
        return false;
    if (number <= 2)
        channel_mode = number;
    bool ignored = false;
    // These three flags are read only to move past them; without the loop the next reader would
    // start three values too early.
    for (int i = 0; i < 3; ++i) {
        if (!reader->readBool(ignored))
            return false;
    }
    return true;
}

// The copy is made by writing the source to XML and reading that back, so it carries only what the
// writer puts out under the flags below. A null source, or a result of another kind, gives a
// default-constructed template.
TFreeStrokesTemplate TFreeStrokesTemplate::cloneEmptyTemplate(const TFreeStrokesTemplate& source)
{
    if (source.isNull())
        return TFreeStrokesTemplate();
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("ClipboardData"));
    doc.appendChild(root);
    // Nothing but the settings: no template curves, strokes, pictures or previews.
    StorageData bare;
    bare.compressCurves = false;
    bare.writePictures = false;
    bare.writePreviews = false;
    bare.rereadReferences = false;
    // This is the flag writeData tests before it adds TemplateCurves.
    bare.writeTemplateCurves = false;
    bare.skipPluginData = false;
    const unsigned int type = source->objectType();
    QDomElement element = source->createDomElement(TObjects::typeToStr(type), doc, &bare);
    root.appendChild(element);

    // Reading gets a storage with default flags; the restrictions in bare concern the writing.
    StorageData storage;
    const TGraphicsPersistent read = vEnvironment::readObject(element, &storage);
    if (read.isNull() || !dynamic_cast<FreeStrokesTemplateData*>(read.data()))
        return TFreeStrokesTemplate();
    return TFreeStrokesTemplate(read);
}
