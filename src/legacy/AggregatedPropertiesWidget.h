#pragma once

#include "model/TGraphicsGroup.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// One page of the properties panel: for one property group, one editor per
// set of templates with equal settings, each in a template control frame,
// stacked in a scroll area.
class AggregatedPropertiesWidget : public QWidget
{
    Q_OBJECT

public:
    // A page that follows the view's selection by itself.
    AggregatedPropertiesWidget(unsigned int id, QWidget* parent);
    // A page of the given group, built at once; it never rebuilds itself.
    AggregatedPropertiesWidget(const TGraphicsGroup& group, unsigned int id, QWidget* parent);
    ~AggregatedPropertiesWidget() override;

    unsigned int propertyId() const { return _id; }
    const TGraphicsGroup& group() const { return _group; }
    QScrollArea* scrollArea() const { return _scroll; }

public slots:
    void refreshProperties();

private slots:
    void _selection_group_changed(const TGraphicsGroup& group);
    void _selection_changed();

private:
    void _build_form();
    void _build_controls(unsigned int id, const TGraphicsGroup& group);
    void _clear_templates();
    void _replace_contents(QWidget* contents);

    TGraphicsGroup _group;
    unsigned int _id = 0;
    QVBoxLayout* _layout = nullptr;
    QScrollArea* _scroll = nullptr;
};
