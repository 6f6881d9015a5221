#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

// Legacy editor of the emboss settings of the templates it holds; made by
// the property grouping's widget path, one per distinct setting.
class BasreliefControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit BasreliefControl(QWidget* parent = nullptr);
    ~BasreliefControl() override;
};
