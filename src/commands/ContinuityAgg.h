#pragma once

#include "commands/PropertiesControl.h"

// Grouping key of the line-break settings (null_in_cut, inversion, limits) and the lock.
class ContinuityAgg : public PropertiesControl
{
public:
    ContinuityAgg();
    ~ContinuityAgg() override;

    qint64 key(const TGraphicsBase& object) override;

protected:
    PropertiesBasics* createEditor(QWidget* parent) override;
};
