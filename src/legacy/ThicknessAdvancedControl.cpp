#include "legacy/ThicknessAdvancedControl.h"

ThicknessAdvancedControl::ThicknessAdvancedControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this) {}

ThicknessAdvancedControl::~ThicknessAdvancedControl() = default;
