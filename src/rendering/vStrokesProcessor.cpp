#include "rendering/vStrokesProcessor.h"

#include "rendering/TStrokesGroup.h"

vStrokesProcessor::vStrokesProcessor(QObject* parent) : QObject(parent) {}

vStrokesProcessor::~vStrokesProcessor() = default;

void vStrokesProcessor::init(const TGraphicsGroup& root, bool, bool, bool, bool)
{
    _root = root;
}

void vStrokesProcessor::setStrokesToRender(const QList<TStrokesGroup>& groups)
{
    _strokes_to_render = groups;
}

void vStrokesProcessor::run(bool) {}

void vStrokesProcessor::onStartRendering(bool) {}
