#pragma once

#include "commands/PropertiesControl.h"

// Grouping key of the dash settings, the edged dashes of line strokes and the lock.
class DashedLinePropertiesAgg : public PropertiesControl
{
public:
    DashedLinePropertiesAgg();
    ~DashedLinePropertiesAgg() override;

    qint64 key(const TGraphicsBase& object) override;

protected:
    PropertiesBasics* createEditor(QWidget* parent) override;
};
