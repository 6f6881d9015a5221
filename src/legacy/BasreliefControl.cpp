#include "legacy/BasreliefControl.h"

BasreliefControl::BasreliefControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this) {}

BasreliefControl::~BasreliefControl() = default;
