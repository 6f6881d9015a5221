#include "legacy/ColorControl.h"

ColorControl::ColorControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this) {}

ColorControl::~ColorControl() = default;
