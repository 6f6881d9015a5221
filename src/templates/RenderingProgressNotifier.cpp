/*
 * Forwards progress values, shifted by an offset.
 */
#include "templates/RenderingProgressNotifier.h"

RenderingProgressNotifier::RenderingProgressNotifier(QObject* parent) : QObject(parent) {}

RenderingProgressNotifier::~RenderingProgressNotifier() = default;

void RenderingProgressNotifier::continueProgress(int value)
{
    // The sum is unclamped: offset 40 plus 70 emits 110.
    emit renderingProgress(_offset + value);
}
