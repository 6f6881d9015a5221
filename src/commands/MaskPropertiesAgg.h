#pragma once

#include "commands/PropertiesControl.h"

// Grouping key of the mask settings (pin included) of the owning strokes group and that group's own lock; 0
// without such a group.
class MaskPropertiesAgg : public PropertiesControl
{
public:
    MaskPropertiesAgg();
    ~MaskPropertiesAgg() override;

    qint64 key(const TGraphicsBase& object) override;

protected:
    PropertiesBasics* createEditor(QWidget* parent) override;
};
