#pragma once

#include "commands/PropertiesControl.h"

// Grouping key of the kind and the kind's code of the parameters that decide whether two templates share a page; the lock does not count.
class TemplatePropertiesAgg : public PropertiesControl
{
public:
    TemplatePropertiesAgg();
    ~TemplatePropertiesAgg() override;

    qint64 key(const TGraphicsBase& object) override;

protected:
    PropertiesBasics* createEditor(QWidget* parent) override;
};
