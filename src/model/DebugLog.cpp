/*
 * Defines the log category, enabled from info level upwards by default.
 */
#include "model/DebugLog.h"

Q_LOGGING_CATEGORY(debugLog, "quillion", QtInfoMsg)
