#include "legacy/MaskPropertiesWidget.h"

MaskPropertiesWidget::MaskPropertiesWidget(QWidget* parent) : QWidget(parent), PropertiesBasics(this) {}

MaskPropertiesWidget::~MaskPropertiesWidget() = default;
