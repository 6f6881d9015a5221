#pragma once

#include "geometry/Edge.h"
#include "model/TGraphicsBase.h"
#include "templates/TPict.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QTransform>

class FormCalculator;
class MaskData;
class QPointF;

// What a render carries down to every template: the steps that may run, the
// form and pictures in force, the group's multipliers, and the masks and
// edges of everything above. A plain value: each level changes a field for
// the levels below and restores it, or works on a copy; a copy shares the
// lists and handles until one side changes its list.
class RenderStrokesData
{
public:
    RenderStrokesData();
    RenderStrokesData(const RenderStrokesData& other);
    RenderStrokesData& operator=(const RenderStrokesData& other);
    ~RenderStrokesData();

    // Whether a curve of `aboveVectorMask` contains the point.
    bool containsInAboveVectorMask(const QPointF& point) const;
    // Unites the closed curves into `aboveVectorMask`, which afterwards holds
    // the outline of the united region.
    void appendToAboveVectorMask(const QList<TGraphicsBase>& curves);

    // Bits: 0x01 sources, 0x02 or 0x04 thickness, 0x08 continuity, 0x20 colours.
    unsigned int stepMask = 47;
    // Not owned; the mesh or group that set it outlives the context.
    FormCalculator* formCalculator = nullptr;
    // The raster mask of the group being built; not owned.
    MaskData* maskData = nullptr;
    TPict sourcePict;
    TPict basreliefPict;
    // Source picture coordinates to the document root.
    QTransform pictTransform;
    // The quad of the form's corners onto the unit square.
    QTransform formTransform;
    QList<Edge> groupEdges;
    QList<TGraphicsBase> aboveVectorMask;
    double intervalMul = 1.0;
    double resolution = 1.0;
    double thicknessMul = 1.0;
    double rotationMul = 0.0;
    QImage canvas;
    bool ignoreGroupMask = false;
    double vectorMaskBlur = 0.0;
    bool zMaskEnabled = false;
    // Not owned: the edges belong to the mesh that set them.
    QList<Edge*> zEdgesPositive;
    QList<Edge*> zEdgesOther;
    QList<QPolygonF> zPolygonsPositive;
    QList<QPolygonF> zPolygonsOther;
    QList<TGraphicsBase> templateVectorMask;
    QList<TGraphicsBase> wrinkles;
    QList<Edge> gridEdges;
};
