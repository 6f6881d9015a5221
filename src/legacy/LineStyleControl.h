#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

// Legacy editor of the line style settings of the templates it holds; made by
// the property grouping's widget path, one per distinct setting.
class LineStyleControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit LineStyleControl(QWidget* parent = nullptr);
    ~LineStyleControl() override;
};
