#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

// Legacy editor of the mask of the owning strokes group settings of the templates it holds; made by
// the property grouping's widget path, one per distinct setting.
class MaskPropertiesWidget : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit MaskPropertiesWidget(QWidget* parent = nullptr);
    ~MaskPropertiesWidget() override;
};
