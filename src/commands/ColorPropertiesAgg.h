#pragma once

#include "commands/PropertiesControl.h"

// Grouping key of the colour in force and colour mode; the lock does not count.
class ColorPropertiesAgg : public PropertiesControl
{
public:
    ColorPropertiesAgg();
    ~ColorPropertiesAgg() override;

    qint64 key(const TGraphicsBase& object) override;

protected:
    PropertiesBasics* createEditor(QWidget* parent) override;
};
