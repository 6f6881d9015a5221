/*
 * Groups objects by their stroke-break settings and lock through a key table that lives for the
 * whole run, and creates the matching editor widget.
 */
#include "commands/ContinuityAgg.h"

#include "commands/PropertiesKeyTable.h"
#include "legacy/LineAdvancedControl.h"
#include "templates/TStrokesTemplate.h"

namespace {

PropertiesKeyTable& table()
{
    static PropertiesKeyTable keys;
    return keys;
}

} // namespace

ContinuityAgg::ContinuityAgg() = default;

ContinuityAgg::~ContinuityAgg() = default;

qint64 ContinuityAgg::key(const TGraphicsBase& object)
{
    StrokesTemplateData* t = PropertiesControl::templateOf(object);
    // Without a strokes template there is nothing to group by, so 0 is returned and the table
    // stays untouched.
    if (!t)
        return 0;
    PropertiesKeyTable::Settings s;
    s << t->null_in_cut << (t->invert_cont ? 1 : 0) << t->uplimit << t->downlimit << (object->isLockedSibling() ? 1 : 0);
    return table().key(s);
}

PropertiesBasics* ContinuityAgg::createEditor(QWidget* parent)
{
    return new LineAdvancedControl(parent);
}
