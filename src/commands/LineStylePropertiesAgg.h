#pragma once

#include "commands/PropertiesControl.h"

// Grouping key of the line-style settings (caps, width shaping, tails) and the lock.
class LineStylePropertiesAgg : public PropertiesControl
{
public:
    LineStylePropertiesAgg();
    ~LineStylePropertiesAgg() override;

    qint64 key(const TGraphicsBase& object) override;

protected:
    PropertiesBasics* createEditor(QWidget* parent) override;
};
