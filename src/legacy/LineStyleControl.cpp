#include "legacy/LineStyleControl.h"

LineStyleControl::LineStyleControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this) {}

LineStyleControl::~LineStyleControl() = default;
