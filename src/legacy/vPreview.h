#pragma once

#include <QImage>

class QSize;
class TGraphicsBase;

// A small picture of any graphic object: the object's rectangle with a
// margin of 2 units, scaled evenly to fit, on a transparent ground.
class vPreview
{
public:
    static QImage getPreview(TGraphicsBase& object, const QSize& size);
};
