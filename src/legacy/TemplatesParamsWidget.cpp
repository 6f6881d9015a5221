#include "legacy/TemplatesParamsWidget.h"

TemplatesParamsWidget::TemplatesParamsWidget(QWidget* parent) : QFrame(parent), PropertiesBasics(this) {}

TemplatesParamsWidget::~TemplatesParamsWidget() = default;

void TemplatesParamsWidget::updateControls(const TGraphicsBase&) {}

void TemplatesParamsWidget::valuesChanged() {}

void TemplatesParamsWidget::_double_property_changed(uint, double) {}
void TemplatesParamsWidget::_bool_property_changed(uint, bool) {}
void TemplatesParamsWidget::_editing_started(QWidget*) {}
void TemplatesParamsWidget::_editing_finished(uint, QWidget*) {}
void TemplatesParamsWidget::_template_selected(uint) {}
void TemplatesParamsWidget::on_templateTypeButton_clicked() {}
