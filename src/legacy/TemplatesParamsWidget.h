#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

// Legacy editor of the template parameters settings of the templates it holds; made by
// the property grouping's widget path, one per distinct setting.
class TemplatesParamsWidget : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit TemplatesParamsWidget(QWidget* parent = nullptr);
    ~TemplatesParamsWidget() override;
};
