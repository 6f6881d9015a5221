#pragma once

#include "model/TGraphicsPersistent.h"

#include <QMap>

// Context of one save or one load.
class StorageData
{
public:
    QMap<unsigned int, TGraphicsPersistent> objects;
    bool compressCurves = false;
    bool writePictures = true;
    bool writePreviews = false;
    bool rereadReferences = false;
    bool writeTemplateCurves = true;
    bool skipPluginData = false;

    // Nesting of object elements being read; bounded so that a hostile file
    // cannot exhaust the stack.
    int depth = 0;
    static constexpr int maxDepth = 4000;
    // Set when reading stopped at the depth limit, so that the whole read fails.
    bool depthExceeded = false;
};
