#pragma once

// Kinds and helpers shared by the tests of sections and documents.

#include "geometry/vCurve.h"
#include "model/ObjectInfo.h"
#include "model/RenderParameters.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "templates/TPict.h"
#include "view/PaintParams.h"

#include <QColor>
#include <QImage>
#include <QVector>

namespace doctest {

// A container that reports the free-mesh code and records every paint and
// render it receives, with the level asked for.
class LevelRecorderData : public GraphicsGroupData
{
public:
    unsigned int objectType() const override { return 0x1004101u; }
    void paintGl(PaintParams* params) override
    {
        paintedLevels.append(params->levelIndex);
        paintedOpacities.append(params->opacity);
    }
    void renderTo(QPainter*, RenderParameters* params) override
    {
        renderedLevels.append(params->templateIndex);
        renderedCoarse.append(params->coarseSteps);
    }
    QVector<int> paintedLevels;
    QVector<double> paintedOpacities;
    QVector<int> renderedLevels;
    QVector<bool> renderedCoarse;
};

// A recorder holding `templates` plain children; the handle keeps it alive.
struct LevelRecorder
{
    TGraphicsBase handle;
    LevelRecorderData* data;
    LevelRecorderData* operator->() const { return data; }
};

inline LevelRecorder levelRecorder(int templates)
{
    auto* data = new LevelRecorderData;
    const TGraphicsBase handle(data);
    for (int i = 0; i < templates; ++i)
        data->add(TGraphicsGroup());
    return {handle, data};
}

// A picture of the size in pixels filled with the colour, `perPoint` pixels per scene unit.
inline TPict picture(int width, int height, double perPoint, const QColor& colour = Qt::gray)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return TPict(image, perPoint, perPoint);
}

inline vCurve square(const QRectF& r)
{
    QPolygonF polygon;
    polygon << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
    return vCurve(polygon, true);
}

} // namespace doctest
