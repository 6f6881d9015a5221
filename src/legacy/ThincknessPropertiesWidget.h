#pragma once

#include "model/TGraphicsGroup.h"

#include <QWidget>

class QScrollArea;

// An empty scroll panel of the properties panel's family, kept for the
// group it was made for; it shows nothing and follows nothing.
class ThincknessPropertiesWidget : public QWidget
{
    Q_OBJECT

public:
    ThincknessPropertiesWidget(const TGraphicsGroup& group, QWidget* parent);
    ~ThincknessPropertiesWidget() override;

    const TGraphicsGroup& group() const { return _group; }
    QScrollArea* scrollArea() const { return _scroll; }

    void _selection_group_changed(const TGraphicsGroup& group);
    void _clear_templates();

private:
    void _build_form();

    TGraphicsGroup _group;
    QScrollArea* _scroll = nullptr;
};
