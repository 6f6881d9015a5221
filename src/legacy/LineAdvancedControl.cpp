#include "legacy/LineAdvancedControl.h"

LineAdvancedControl::LineAdvancedControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this) {}

LineAdvancedControl::~LineAdvancedControl() = default;
