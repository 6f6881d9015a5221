/*
 * Reads packages of presets and makes sure that only presets remain among the children. Both ways
 * of reading, as an object from an element and from a file into an existing group, end in
 * dropNonPresets().
 */
#include "library/vPresetsPackage.h"

#include "library/vPresetTemplate.h"
#include "model/GraphicsGroupMemento.h"
#include "model/TObjects.h"

#include <QDebug>
#include <QStringList>

PresetsPackageData::~PresetsPackageData() = default;

unsigned int PresetsPackageData::objectType() const
{
    return 0x1000113u;
}

GraphicsData* PresetsPackageData::createData() const
{
    return new PresetsPackageData;
}

vPresetsPackage vPresetsPackage::createInstance()
{
    return vPresetsPackage(TGraphicsGroup(new PresetsPackageData));
}

bool PresetsPackageData::readData(const QDomElement& element, StorageData* storage)
{
    // A failed read returns before the filter, so the children are then left as the base class
    // leaves them.
    if (!GraphicsGroupData::readData(element, storage))
        return false;
    vPresetsPackage::dropNonPresets(this);
    return true;
}

bool vPresetsPackage::readFile(const QString& fileName) const
{
    if (isNull() || !data()->readDataFromFile(fileName))
        return false;
    // A package object has dropped them already; a plain group has not.
    dropNonPresets(data());
    return true;
}

// Collects the presets in order and puts that list in place of the old one only when something was
// dropped; a second run therefore changes and logs nothing.
int vPresetsPackage::dropNonPresets(GraphicsGroupData* group)
{
    if (!group)
        return 0;
    QStringList dropped;
    QSharedDataPointer<GraphicsGroupMemento> kept(new GraphicsGroupMemento);
    for (const TGraphicsBase& child : group->children()) {
        // A null child fails the cast as well and is logged with type 0x0.
        if (dynamic_cast<PresetTemplateData*>(child.vxGraphics::data())) {
            kept->children.append(child);
            continue;
        }
        const unsigned int type = child.isNull() ? 0u : child->objectType();
        dropped.append(QStringLiteral("%1 (0x%2)").arg(TObjects::typeToStr(type)).arg(type, 0, 16));
    }
    if (dropped.isEmpty())
        return 0;
    // Only taken out of the list, not cleared: a preset may hold the same
    // object by reference.
    group->setMemento(kept);
    qWarning().noquote() << QStringLiteral("presets package \"%1\": dropped %2 object(s) that are no presets: %3")
                                .arg(group->caption())
                                .arg(dropped.size())
                                .arg(dropped.join(QStringLiteral(", ")));
    return dropped.size();
}
