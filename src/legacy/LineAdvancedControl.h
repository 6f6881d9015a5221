#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

// Legacy editor of the line breaks settings of the templates it holds; made by
// the property grouping's widget path, one per distinct setting.
class LineAdvancedControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit LineAdvancedControl(QWidget* parent = nullptr);
    ~LineAdvancedControl() override;
};
