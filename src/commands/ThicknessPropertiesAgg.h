#pragma once

#include "commands/PropertiesControl.h"

// Grouping key of the thickness settings (inversion, base width, multiplier) and the lock.
class ThicknessPropertiesAgg : public PropertiesControl
{
public:
    ThicknessPropertiesAgg();
    ~ThicknessPropertiesAgg() override;

    qint64 key(const TGraphicsBase& object) override;

protected:
    PropertiesBasics* createEditor(QWidget* parent) override;
};
