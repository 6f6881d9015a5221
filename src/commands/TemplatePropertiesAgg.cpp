#include "commands/TemplatePropertiesAgg.h"

#include "commands/PropertiesKeyTable.h"
#include "legacy/TemplatesParamsWidget.h"
#include "templates/TStrokesTemplate.h"

namespace {

PropertiesKeyTable& table()
{
    static PropertiesKeyTable keys;
    return keys;
}

} // namespace

TemplatePropertiesAgg::TemplatePropertiesAgg() = default;

TemplatePropertiesAgg::~TemplatePropertiesAgg() = default;

qint64 TemplatePropertiesAgg::key(const TGraphicsBase& object)
{
    StrokesTemplateData* t = PropertiesControl::templateOf(object);
    if (!t)
        return 0;
    PropertiesKeyTable::Settings s;
    // The code as two exact halves: a double holds 53 bits, the code 64.
    const qint64 code = t->propertiesCode();
    s << t->objectType() << double(qint32(code >> 32)) << double(quint32(code));
    return table().key(s);
}

PropertiesBasics* TemplatePropertiesAgg::createEditor(QWidget* parent)
{
    return new TemplatesParamsWidget(parent);
}
