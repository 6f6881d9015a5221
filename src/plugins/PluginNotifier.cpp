/*
 * Defines only construction and destruction; moc generates the signal bodies.
 */
#include "plugins/PluginNotifier.h"

PluginNotifier::PluginNotifier(QObject* parent) : QObject(parent) {}

PluginNotifier::~PluginNotifier() = default;
