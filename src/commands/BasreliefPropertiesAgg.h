#pragma once

#include "commands/PropertiesControl.h"

// Grouping key of the emboss settings and the lock.
class BasreliefPropertiesAgg : public PropertiesControl
{
public:
    BasreliefPropertiesAgg();
    ~BasreliefPropertiesAgg() override;

    qint64 key(const TGraphicsBase& object) override;

protected:
    PropertiesBasics* createEditor(QWidget* parent) override;
};
