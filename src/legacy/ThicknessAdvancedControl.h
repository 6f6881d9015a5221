#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

// Legacy editor of the line thickness settings of the templates it holds; made by
// the property grouping's widget path, one per distinct setting.
class ThicknessAdvancedControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit ThicknessAdvancedControl(QWidget* parent = nullptr);
    ~ThicknessAdvancedControl() override;
};
