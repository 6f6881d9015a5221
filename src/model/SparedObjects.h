#pragma once

#include <QSet>

class GraphicsData;
class vxGraphics;

// While an object that failed to read is closed, the objects it names but
// did not make belong to the rest of the file: closing lets go of them
// without emptying them. A scope holds for its thread alone; scopes nest.
class SparedObjects
{
public:
    explicit SparedObjects(QSet<const GraphicsData*> spared);
    ~SparedObjects();
    SparedObjects(const SparedObjects&) = delete;
    SparedObjects& operator=(const SparedObjects&) = delete;

    static bool spares(const GraphicsData* object);
    // What a closing object holds is closed with it, unless a scope spares it.
    static void clear(const vxGraphics& held);

private:
    QSet<const GraphicsData*> _spared;
    const SparedObjects* _outer;
};
