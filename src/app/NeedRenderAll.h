#pragma once

#include "model/vxObjectAcceptor.h"

class commChangePictures;

// Makes every strokes group of a walked tree drop its own source picture and
// follow its section's again. The changes go into the given command, so
// that they are made, and undone, as one step; the groups' templates are not
// visited.
class NeedRenderAll : public vxObjectAcceptor
{
public:
    explicit NeedRenderAll(commChangePictures* command) : _command(command) {}
    bool acceptObject(vxGraphics& object) override;

private:
    commChangePictures* _command;
};
