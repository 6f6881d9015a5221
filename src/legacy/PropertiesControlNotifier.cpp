/*
 * Hands the parent to QObject, which then owns the notifier.
 */
#include "legacy/PropertiesControlNotifier.h"

PropertiesControlNotifier::PropertiesControlNotifier(QObject* parent) : QObject(parent) {}

PropertiesControlNotifier::~PropertiesControlNotifier() = default;
