#pragma once

#include "model/TGraphicsPersistent.h"

#include <QMap>
#include <QSet>
#include <QString>

// Context of one save or one load.
class StorageData
{
public:
    QMap<unsigned int, TGraphicsPersistent> objects;
    // Ids whose element this load has read, or is reading. An object the
    // caller put in `objects` beforehand (an undo step restoring objects in
    // place) is read into once; every other element bearing a known id
    // stands for the object already read.
    QSet<unsigned int> readIds;
    bool compressCurves = false;
    bool writePictures = true;
    bool writePreviews = false;
    bool rereadReferences = false;
    bool writeTemplateCurves = true;
    bool skipPluginData = false;
    // The file's format version for the object readers: 201 for "2.0.1",
    // 202 for "2.0.2", 0 for anything else or when not set.
    int _version_code = 0;

    // Nesting of object elements being read; bounded so that a hostile file
    // cannot exhaust the stack.
    int depth = 0;
    static constexpr int maxDepth = 4000;
    // Set when reading stopped at the depth limit, so that the whole read fails.
    bool depthExceeded = false;
    // Set by a writer that met a value no reader would take back (a node at
    // infinity): what it says, for the save that must fail with it.
    QString refusal;
};
