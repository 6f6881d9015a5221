#include "legacy/DashedLineAdvancedControl.h"

DashedLineAdvancedControl::DashedLineAdvancedControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this) {}

DashedLineAdvancedControl::~DashedLineAdvancedControl() = default;
