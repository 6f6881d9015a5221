#pragma once

#include "model/vxObjectAcceptor.h"

class commChangePictures;

// Removes every picture a walked tree carries for its strokes: the four
// pictures of each stroke template, the own picture of each free mesh and
// the source picture of each layer section. Plain strokes groups keep their
// own picture. The changes go into the given command, to be one step.
class ClearSourceImages : public vxObjectAcceptor
{
public:
    explicit ClearSourceImages(commChangePictures* command) : _command(command) {}
    bool acceptObject(vxGraphics& object) override;

private:
    commChangePictures* _command;
};
