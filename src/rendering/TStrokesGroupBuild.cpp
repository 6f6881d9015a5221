// The group's build of its templates.

#include "rendering/TStrokesGroup.h"

#include "rendering/RenderStrokesData.h"

// Declared for the free mesh and the renderer to build on; building the
// templates of a plain group is not wired in yet, so it leaves them as they are.
void StrokesGroupData::buildStrokes(RenderStrokesData*) {}
