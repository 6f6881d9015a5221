#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

// Legacy editor of the dashed line settings of the templates it holds; made by
// the property grouping's widget path, one per distinct setting.
class DashedLineAdvancedControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit DashedLineAdvancedControl(QWidget* parent = nullptr);
    ~DashedLineAdvancedControl() override;
};
