/*
 * Turns an object's colour and colour mode into a grouping key through a table, and creates the
 * colour editor.
 */
#include "commands/ColorPropertiesAgg.h"

#include "commands/PropertiesKeyTable.h"
#include "legacy/ColorControl.h"
#include "templates/TStrokesTemplate.h"

namespace {

// Separate from the table of BasreliefPropertiesAgg, so keys of the two classes cannot be
// compared.
PropertiesKeyTable& table()
{
    static PropertiesKeyTable keys;
    return keys;
}

} // namespace

ColorPropertiesAgg::ColorPropertiesAgg() = default;

ColorPropertiesAgg::~ColorPropertiesAgg() = default;

qint64 ColorPropertiesAgg::key(const TGraphicsBase& object)
{
    StrokesTemplateData* t = PropertiesControl::templateOf(object);
    if (!t)
        return 0;
    PropertiesKeyTable::Settings s;
    s << t->color() << t->color_mode;
    return table().key(s);
}

PropertiesBasics* ColorPropertiesAgg::createEditor(QWidget* parent)
{
    return new ColorControl(parent);
}
