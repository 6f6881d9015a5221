#pragma once

// The first form of a project's tree and the ink a canvas shows over a box,
// for window tests that judge a form's strokes by the pixels on screen.

#include "rendering/TFreeMesh.h"

#include <QImage>
#include <QList>
#include <QRect>

namespace windowtest {

// The first free mesh of the tree, breadth first; a null handle when none.
inline TFreeMesh firstFormIn(const TGraphicsBase& root)
{
    const unsigned int freeMeshType = 0x1004101u;
    QList<TGraphicsBase> pending{root};
    while (!pending.isEmpty()) {
        const TGraphicsBase o = pending.takeFirst();
        if (o.isNull())
            continue;
        if (o->objectType() == freeMeshType)
            return TFreeMesh(o);
        for (int i = 0; i < o->getChildsCount(); ++i)
            pending.append(o->childAt(i));
    }
    return TFreeMesh(vxGraphics());
}

// Pixels darker than the page's paper inside the box: the strokes' ink.
inline int inkIn(const QImage& image, const QRect& box)
{
    int count = 0;
    const QRect inside = box.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return count;
}

} // namespace windowtest
