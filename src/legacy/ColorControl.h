#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

// Legacy editor of the stroke colour settings of the templates it holds; made by
// the property grouping's widget path, one per distinct setting.
class ColorControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit ColorControl(QWidget* parent = nullptr);
    ~ColorControl() override;
};
