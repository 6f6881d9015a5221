/*
 * Derives a template's grouping key from its thickness settings and lock, and creates the
 * thickness control for a new key. Objects that are no stroke template get 0, which the table does
 * not issue.
 */
#include "commands/ThicknessPropertiesAgg.h"

#include "commands/PropertiesKeyTable.h"
#include "legacy/ThicknessAdvancedControl.h"
#include "templates/TStrokesTemplate.h"

namespace {

PropertiesKeyTable& table()
{
    static PropertiesKeyTable keys;
    return keys;
}

} // namespace

ThicknessPropertiesAgg::ThicknessPropertiesAgg() = default;

ThicknessPropertiesAgg::~ThicknessPropertiesAgg() = default;

qint64 ThicknessPropertiesAgg::key(const TGraphicsBase& object)
{
    StrokesTemplateData* t = PropertiesControl::templateOf(object);
    if (!t)
        return 0;
    PropertiesKeyTable::Settings s;
    // Lists are compared position by position, so the order must be the same for all templates;
    // the flags go in as 1 or 0.
    s << (t->invert_wdth ? 1 : 0) << t->base_width << t->multiplier << (object->isLockedSibling() ? 1 : 0);
    return table().key(s);
}

PropertiesBasics* ThicknessPropertiesAgg::createEditor(QWidget* parent)
{
    return new ThicknessAdvancedControl(parent);
}
