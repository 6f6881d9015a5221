#pragma once

#include "tools/vAbstractTool.h"

class vGLWidget;

// Makes the tools the view installs by number. Each tool kind registers its
// maker once, at load time, from a static initialiser in its own source file,
// as the object kinds register with the object factory.
// The mask brush, form creator, pencil, mask lasso, ruler and filler are made
// from their own numbers; every other number, and a number whose tool is not
// registered, gives the selection tool.
class vToolFactory
{
public:
    using Maker = vAbstractTool (*)(vGLWidget* view);

    // Registers the maker of a tool number and returns the one it replaces
    // (null when there was none); a null maker removes the registration.
    static Maker setMaker(unsigned int type, Maker maker);
    static Maker maker(unsigned int type);
    // The new tool for the number; an empty handle when not even the
    // selection tool is registered.
    static vAbstractTool create(unsigned int type, vGLWidget* view);
};
