/*
 * Collects an object's emboss values and lock state into a list that a table turns into a grouping
 * key, and supplies the matching editor.
 */
#include "commands/BasreliefPropertiesAgg.h"

#include "commands/PropertiesKeyTable.h"
#include "legacy/BasreliefControl.h"
#include "templates/TStrokesTemplate.h"

namespace {

// Built on first use and shared by all instances, so their keys come from one table.
PropertiesKeyTable& table()
{
    static PropertiesKeyTable keys;
    return keys;
}

} // namespace

BasreliefPropertiesAgg::BasreliefPropertiesAgg() = default;

BasreliefPropertiesAgg::~BasreliefPropertiesAgg() = default;

qint64 BasreliefPropertiesAgg::key(const TGraphicsBase& object)
{
    StrokesTemplateData* t = PropertiesControl::templateOf(object);
    // Without a template there are no settings to list, and the key is 0.
    if (!t)
        return 0;
    PropertiesKeyTable::Settings s;
    s << (t->enbl_basrelief ? 1 : 0) << t->bsrf_rise << t->bsrf_smoothness << t->bsrf_random
      << (object->isLockedSibling() ? 1 : 0);
    return table().key(s);
}

PropertiesBasics* BasreliefPropertiesAgg::createEditor(QWidget* parent)
{
    return new BasreliefControl(parent);
}
