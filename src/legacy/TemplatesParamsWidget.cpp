#include "legacy/TemplatesParamsWidget.h"

TemplatesParamsWidget::TemplatesParamsWidget(QWidget* parent) : QWidget(parent), PropertiesBasics(this) {}

TemplatesParamsWidget::~TemplatesParamsWidget() = default;
