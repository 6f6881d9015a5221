/*
 * Groups objects by their dash settings and lock through a key table that lives for the whole run,
 * and creates the matching editor widget.
 */
#include "commands/DashedLinePropertiesAgg.h"

#include "commands/PropertiesKeyTable.h"
#include "legacy/DashedLineAdvancedControl.h"
#include "templates/TStrokesTemplate.h"

namespace {

PropertiesKeyTable& table()
{
    static PropertiesKeyTable keys;
    return keys;
}

} // namespace

DashedLinePropertiesAgg::DashedLinePropertiesAgg() = default;

DashedLinePropertiesAgg::~DashedLinePropertiesAgg() = default;

qint64 DashedLinePropertiesAgg::key(const TGraphicsBase& object)
{
    StrokesTemplateData* t = PropertiesControl::templateOf(object);
    if (!t)
        return 0;
    PropertiesKeyTable::Settings s;
    // Edged dashes count for style 1 alone: under style 2 the last entry is 0 whether the flag is
    // set or not, so a leftover flag does not split a group.
    s << (t->enbl_dotted ? 1 : 0) << t->white_down_limit << t->white_min_const_len << t->black_min_constlen
      << t->white_max_len << t->black_max_len << t->dashes_cup << (object->isLockedSibling() ? 1 : 0)
      << (t->style == 1 && t->edged_dashes ? 1 : 0);
    return table().key(s);
}

PropertiesBasics* DashedLinePropertiesAgg::createEditor(QWidget* parent)
{
    return new DashedLineAdvancedControl(parent);
}
