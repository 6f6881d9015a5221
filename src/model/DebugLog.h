#pragma once

#include <QLoggingCategory>

// The program's own debug lines (timings, folders found, steps of a render):
// silent unless asked for, e.g. with QT_LOGGING_RULES="quillion.debug=true",
// so that a run prints what it did or why it failed and nothing else.
Q_DECLARE_LOGGING_CATEGORY(debugLog)
