/*
 * Turns a type code into a new object, an element name or a caption, and a class index of the old
 * stream into a new object. Names come from a fixed table and constructors from a registry that
 * other code fills through the register functions; a type code without an entry goes to the
 * plug-in host, if there is one. The registry is shared between threads behind one mutex, and
 * creators and host functions run after it is released. The code also builds readable object names
 * and copies objects by writing and rereading them.
 */
#include "model/TObjects.h"

#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

// Empty until init() fills it in the order of LegacyClassNames, so a position here equals the
// class index taken by _create_persistent.
QList<QString> TObjects::_classes;
bool TObjects::_initialized = false;

namespace {

struct KindNames
{
    unsigned int type;
    QString elementName; // null: no entry, the plug-in host answers
    QString caption;     // null: no entry, the plug-in host answers
};

// Element names and captions are stored in files: keep them letter for letter.
const QHash<unsigned int, KindNames>& kindNames()
{
    // Built once on first use. C++ makes that initialisation thread-safe, and the map is constant
    // afterwards, so lookups need no lock.
    static const QHash<unsigned int, KindNames> names = [] {
        const KindNames table[] = {
        {0x1000001U, QStringLiteral("Background"), QString()},
        {0x1000002U, QStringLiteral("Paper"), QString()},
        {0x1000008U, QStringLiteral("Braid"), QString()},
        {0x1000009U, QStringLiteral("Ribbon"), QString()},
        {0x1000100U, QStringLiteral("GraphGroup"), QStringLiteral("Group")},
        {0x1000102U, QStringLiteral("CurlMesh"), QStringLiteral("Curl")},
        {0x1000103U, QStringLiteral("MaskGraphGroup"), QStringLiteral("Mask")},
        {0x1000110U, QStringLiteral("EngToolsProject"), QStringLiteral("Project")},
        {0x1000111U, QStringLiteral("Project"), QStringLiteral("Project")},
        {0x1000112U, QStringLiteral("PresetTemplate"), QString()},
        {0x1000180U, QStringLiteral("Layer"), QStringLiteral("Layer")},
        {0x1000181U, QStringLiteral("LrWorking"), QStringLiteral("Layer")},
        {0x1000182U, QStringLiteral("LrSection"), QStringLiteral("Layer")},
        {0x1000184U, QStringLiteral("EngToolsLayer"), QStringLiteral("Layer")},
        {0x1000185U, QStringLiteral("SourceLayer"), QStringLiteral("Layer")},
        {0x1000186U, QStringLiteral("MaskedLayer"), QStringLiteral("Layer")},
        {0x1000187U, QStringLiteral("HiddenLayer"), QStringLiteral("Layer")},
        {0x1000200U, QStringLiteral("Pict"), QStringLiteral("Picture")},
        {0x1000201U, QStringLiteral("BigPict"), QStringLiteral("Picture")},
        {0x1008001U, QStringLiteral("Gallery"), QString()},
        {0x502U, QStringLiteral("Component"), QString()},
        {0x1000400U, QStringLiteral("GraphFunc"), QString()},
        {0x1000501U, QStringLiteral("Segment"), QString()},
        {0x1000503U, QStringLiteral("Path"), QString()},
        {0x1000504U, QStringLiteral("Row"), QString()},
        {0x1000505U, QStringLiteral("RowDescriptor"), QString()},
        {0x1000506U, QStringLiteral("Stripe"), QString()},
        {0x1000800U, QStringLiteral("NodeXY"), QString()},
        {0x1000801U, QStringLiteral("SplNode"), QString()},
        {0x1000802U, QStringLiteral("BzNode"), QString()},
        {0x1002400U, QStringLiteral("Curve"), QStringLiteral("Curve")},
        {0x1002401U, QStringLiteral("BoundFunc"), QString()},
        {0x1002402U, QStringLiteral("Line"), QStringLiteral("Line")},
        {0x1002403U, QStringLiteral("BSpline"), QStringLiteral("BSpline")},
        {0x1002404U, QStringLiteral("Spline"), QStringLiteral("Spline")},
        {0x1002405U, QStringLiteral("Bezier"), QStringLiteral("Bezier")},
        {0x1002406U, QStringLiteral("MeshRoundedRectMask"), QString()},
        {0x1002407U, QStringLiteral("Shape"), QString()},
        {0x1001101U, QStringLiteral("LinearStrokesTmpl"), QStringLiteral("Linear")},
        {0x1001102U, QStringLiteral("SigmoidStrokesTmpl"), QStringLiteral("Wave")},
        {0x1001103U, QStringLiteral("CircleStrokesTmpl"), QStringLiteral("Circle")},
        {0x1001104U, QStringLiteral("RadialStrokesTmpl"), QStringLiteral("Radial")},
        {0x1001105U, QStringLiteral("SpiralStrokesTmpl"), QStringLiteral("Spiral")},
        {0x1001106U, QStringLiteral("HalftoneStrokesTmpl"), QStringLiteral("Halftone")},
        {0x1001107U, QStringLiteral("AutoWareFrameTemp"), QStringLiteral("Outlines")},
        {0x1001108U, QStringLiteral("PeanoStrokesTmpl"), QStringLiteral("Peano")},
        {0x1001109U, QStringLiteral("TracedAreaTmpl"), QStringLiteral("Trace")},
        {0x100110aU, QStringLiteral("FreeCurveStrokesTmpl"), QStringLiteral("Drawings")},
        {0x1004001U, QStringLiteral("StrokesRenderData"), QString()},
        {0x1004100U, QStringLiteral("StrokesGroup"), QStringLiteral("Ziduviv")},
        {0x1004101U, QStringLiteral("FreeMesh"), QStringLiteral("Form")},
        };
        QHash<unsigned int, KindNames> map;
        for (const KindNames& k : table)
            map.insert(k.type, k);
        return map;
    }();
    return names;
}

// A name's position is its class index: TGraphGroup is 0, TPict 1, TLrWorking 16. Inserting or
// moving an entry shifts the indexes behind it, and creators registered by index would no longer
// match their names.
const char* const LegacyClassNames[] = {
    "TGraphGroup", "TPict", "TBigPict", "TBoundFunc", "TBzNode", "TEngToolsLayer", "TEngToolsProject",
    "TFreeMesh", "TCurlMesh", "TLine", "TMaskGraphGroup", "TNodeXY", "TBSpline", "TSpline",
    "TBezzee", "TSplNode", "TLrWorking", "TSourceLayer", "TLrSection", "TStrokesGroup",
    "TLinearStrokesTemplate", "TSigmoidStrokesTemplate", "TCircleStrokesTemplate",
    "TRadialStrokesTemplate", "TSpiralStrokesTemplate", "THalftoneStrokesTemplate",
    "TFreeCurveStrokesTemplate", "TAutoWareFrameStrokesTemplate", "TPianoStrokesTemplate",
    "TClosedStrokesTemplate", "TMeshRndRoundedRectMask", "TLrWorkingROOT"};
const int LegacyClassCount = int(sizeof(LegacyClassNames) / sizeof(LegacyClassNames[0]));

TGraphicsPersistent createGroup()
{
    return TGraphicsGroup();
}

// Registrations happen while the library loads and later when plug-in
// kinds arrive; readers on other threads look kinds up meanwhile.
struct Registry
{
    QMutex mutex;
    // Plain groups are known from the start under both keys, type code 0x1000100 and class index
    // 0, without a registration call.
    QHash<unsigned int, TObjects::Creator> creators{{0x1000100u, &createGroup}};
    QHash<int, TObjects::Creator> legacyCreators{{0, &createGroup}};
    TObjects::PluginHost pluginHost;
};

// The local static is constructed on the first call, so a registrar that runs during static
// initialisation of another file finds it ready, whatever the order of the files.
Registry& registry()
{
    static Registry instance;
    return instance;
}

// Returns a copy taken under the lock, so the caller can run the host's functions with the mutex
// free.
TObjects::PluginHost pluginHost()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.pluginHost;
}

} // namespace

TGraphicsPersistent TObjects::createObject(unsigned int type)
{
    Creator creator = nullptr;
    {
        // The lock covers the lookup alone. QMutex is not recursive by default, so a creator that
        // came back to the registry while the mutex was held would deadlock.
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        creator = r.creators.value(type, nullptr);
    }
    if (creator)
        return creator();
    // Reached when no creator is registered for the code; without a host function the result is a
    // null object.
    const PluginHost host = pluginHost();
    return host.createObject ? host.createObject(type) : TGraphicsPersistent();
}

QString TObjects::typeToStr(unsigned int type)
{
    const auto it = kindNames().constFind(type);
    if (it != kindNames().constEnd() && !it->elementName.isNull())
        return it->elementName;
    const PluginHost host = pluginHost();
    return host.typeToStr ? host.typeToStr(type) : QStringLiteral("undefined");
}

QString TObjects::typeToCaption(unsigned int type)
{
    // A table entry without a caption also goes on to the host: 0x1000001 has the element name
    // Background but no caption, so without a host its caption is "undefined".
    const auto it = kindNames().constFind(type);
    if (it != kindNames().constEnd() && !it->caption.isNull())
        return it->caption;
    const PluginHost host = pluginHost();
    return host.typeToCaption ? host.typeToCaption(type) : QStringLiteral("undefined");
}

// An object with a caption is named by itself; otherwise the nearest owner with a caption is
// added, and if there is none the kind stands alone. A curve without a caption, in a group without
// one, inside a layer captioned "Sky" gives: Curve in Layer "Sky". Null gives a null string.
QString TObjects::nameOf(const GraphicsBaseData* object)
{
    if (!object)
        return QString();
    auto kindOf = [](const GraphicsBaseData* o) {
        const unsigned int type = o->objectType();
        const auto it = kindNames().constFind(type);
        if (it == kindNames().constEnd())
            return typeToCaption(type);
        // Table kinds without a caption show their element name, so 0x1000801 reads SplNode; the
        // host is asked only about codes outside the table.
        return it->caption.isEmpty() ? it->elementName : it->caption;
    };
    auto named = [&](const GraphicsBaseData* o) {
        return QStringLiteral("%1 \"%2\"").arg(kindOf(o), o->caption());
    };
    if (!object->caption().isEmpty())
        return named(object);
    // Owners are few; a chain that loops (a broken file) ends at its first repeat.
    QSet<const GraphicsBaseData*> seen{object};
    for (const GraphicsBaseData* at = object->ownerData(); at && !seen.contains(at); at = at->ownerData()) {
        seen.insert(at);
        if (!at->caption().isEmpty())
            return QStringLiteral("%1 in %2").arg(kindOf(object), named(at));
    }
    return kindOf(object);
}

// Copies by writing the object to a temporary XML element and reading it back, so the copy carries
// only what writeData stores and readObject restores. A null object gives a null copy.
TGraphicsBase TObjects::duplicate(const TGraphicsBase& object)
{
    if (object.isNull())
        return TGraphicsBase();
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("Clone"));
    StorageData writeStorage;
    object->writeData(element, doc, &writeStorage);
    StorageData readStorage;
    return vEnvironment::readObject(element, &readStorage);
}

void TObjects::init()
{
    // A repeated call returns here, so the names are not appended twice.
    if (_initialized)
        return;
    for (int i = 0; i < LegacyClassCount; ++i)
        _classes.append(QString::fromLatin1(LegacyClassNames[i]));
    _initialized = true;
}

TGraphicsPersistent TObjects::_create_persistent(int classIndex)
{
    // With 32 names the valid indexes are 0 to 31; others give a null object.
    if (classIndex < 0 || classIndex >= LegacyClassCount)
        return TGraphicsPersistent();
    Creator creator = nullptr;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        creator = r.legacyCreators.value(classIndex, nullptr);
    }
    // Unlike createObject, this does not ask the plug-in host: a class without a registered
    // creator gives a null object.
    return creator ? creator() : TGraphicsPersistent();
}

bool TObjects::registerCreator(unsigned int type, Creator creator)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Registering a type code again replaces its earlier creator, so the last registration wins.
    r.creators.insert(type, creator);
    return true;
}

bool TObjects::registerLegacyCreator(int classIndex, Creator creator)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // The index is not checked here; an entry outside the range of LegacyClassNames is stored, but
    // _create_persistent does not reach it.
    r.legacyCreators.insert(classIndex, creator);
    return true;
}

bool TObjects::registerPluginHost(const PluginHost& host)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Replaces the whole host: a function left null in the new one is not taken over from the old
    // one, and its lookups fall back to their defaults.
    r.pluginHost = host;
    return true;
}

void TObjects::moveToGuiThread(const vxGraphics& object)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (object.isNull() || !app)
        return;
    // Kinds that are not QObjects have no thread, so the cast gives null and nothing happens.
    if (QObject* qobject = dynamic_cast<QObject*>(object.data())) {
        // Qt lets an object be pushed only from the thread it lives in, so the move has to happen
        // on the reader's thread before the object is handed over.
        if (qobject->thread() != app->thread())
            qobject->moveToThread(app->thread());
    }
}
