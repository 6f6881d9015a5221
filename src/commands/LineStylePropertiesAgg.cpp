/*
 * Groups objects by their caps, width settings, tails and lock through a key table that lives for
 * the whole run, and creates the matching editor widget.
 */
#include "commands/LineStylePropertiesAgg.h"

#include "commands/PropertiesKeyTable.h"
#include "legacy/LineStyleControl.h"
#include "templates/TStrokesTemplate.h"

namespace {

PropertiesKeyTable& table()
{
    static PropertiesKeyTable keys;
    return keys;
}

} // namespace

LineStylePropertiesAgg::LineStylePropertiesAgg() = default;

LineStylePropertiesAgg::~LineStylePropertiesAgg() = default;

qint64 LineStylePropertiesAgg::key(const TGraphicsBase& object)
{
    StrokesTemplateData* t = PropertiesControl::templateOf(object);
    if (!t)
        return 0;
    const bool round = t->alwaysRoundCups();
    PropertiesKeyTable::Settings s;
    // Where caps are always round, both enter as 1, so stored caps of 0 and 2, which have no
    // effect there, do not separate two objects.
    s << (round ? 1 : t->curve_cup_front) << (round ? 1 : t->curve_cup_back) << t->thick_cup << t->width_mode
      << t->smooth_width << t->null_tails_count << (object->isLockedSibling() ? 1 : 0);
    return table().key(s);
}

PropertiesBasics* LineStylePropertiesAgg::createEditor(QWidget* parent)
{
    return new LineStyleControl(parent);
}
