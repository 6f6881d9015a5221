#pragma once

// The first form of a project's tree, the render a step asked for awaited on
// the test clock, and the ink a canvas shows over a box: for window tests that
// judge a form's strokes by the pixels on screen.

#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "view/ViewClock.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>

namespace windowtest {

// The free meshes of the tree, breadth first.
inline QList<TFreeMesh> formsIn(const TGraphicsBase& root)
{
    const unsigned int freeMeshType = 0x1004101u;
    QList<TFreeMesh> forms;
    QList<TGraphicsBase> pending{root};
    while (!pending.isEmpty()) {
        const TGraphicsBase o = pending.takeFirst();
        if (o.isNull())
            continue;
        if (o->objectType() == freeMeshType)
            forms.append(TFreeMesh(o));
        for (int i = 0; i < o->getChildsCount(); ++i)
            pending.append(o->childAt(i));
    }
    return forms;
}

// The first free mesh of the tree, breadth first; a null handle when none.
inline TFreeMesh firstFormIn(const TGraphicsBase& root)
{
    const QList<TFreeMesh> forms = formsIn(root);
    return forms.isEmpty() ? TFreeMesh(vxGraphics()) : forms.first();
}

// Lets the render the last step asked for run to its end: the render timer
// runs on the test clock.
inline void awaitRender()
{
    QSignalSpy finished(vEnvironment::instance(), &vEnvironment::renderingFinished);
    for (int i = 0; i < 50 && finished.isEmpty(); ++i) {
        ViewClock::advance(200);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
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

// How dark a pixel is on white paper, 0 to 255: exports are flattened on
// white before they are compared.
inline int paperInk(QRgb p)
{
    return (255 - qGray(p)) * qAlpha(p) / 255;
}

// Pixels of a page clearly inked on white paper.
inline int inkedPixels(const QImage& page)
{
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            count += paperInk(page.pixel(x, y)) > 96 ? 1 : 0;
    return count;
}

// Pixels whose ink, flattened on white, differs clearly between two pages
// of one size.
inline int differingOnPaper(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += std::abs(paperInk(a.pixel(x, y)) - paperInk(b.pixel(x, y))) > 96 ? 1 : 0;
    return count;
}

// Pixels over the area two canvases share whose grey differs clearly: a
// stroke on one that the other lacks, not the antialiasing of an edge.
inline int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96 ? 1 : 0;
    return count;
}

// The strokes a form's templates hold from their last build.
inline int renderedStrokes(const TGraphicsBase& form)
{
    int count = 0;
    for (int i = 0; i < form->getChildsCount(); ++i) {
        const TGraphicsBase child = form->childAt(i);
        if (!child.isNull())
            count += child->getChildsCount();
    }
    return count;
}

} // namespace windowtest
