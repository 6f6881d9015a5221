/*
 * Only construction and destruction; the parent, if given, owns the notifier.
 */
#include "tools/CurveControlNotifier.h"

CurveControlNotifier::CurveControlNotifier(QObject* parent) : QObject(parent) {}

CurveControlNotifier::~CurveControlNotifier() = default;
