#pragma once

#include "model/TGraphicsBase.h"

#include <QColor>
#include <QPolygonF>
#include <QRectF>

class vGLWidget;

// The rubber band of a drag: a rectangle, an ellipse or a lasso polygon in
// scene coordinates, drawn over the canvas with a one-pixel pen at any zoom.
// It lives in the view's control list only while a tool drags it out.
class SelectionFrameData : public GraphicsBaseData
{
public:
    explicit SelectionFrameData(int mode);

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;
    void updateGeometry() override;

    QColor color;
    QRectF frameRect;
    QPolygonF polygon;
    int mode;
};

class vSelectionFrame : public TGraphicsBase
{
public:
    enum Mode { Rectangle = 0, Ellipse = 1, Polygon = 2 };

    vSelectionFrame() noexcept = default;
    // Views an existing object as a frame; the caller vouches for its kind.
    vSelectionFrame(const TGraphicsBase& other) : TGraphicsBase(other) {}
    // A new frame; the view is not kept.
    vSelectionFrame(vGLWidget* view, Mode mode);

    SelectionFrameData* data() const { return static_cast<SelectionFrameData*>(_d); }
    SelectionFrameData* operator->() const { return data(); }

    void setFrameRect(const QRectF& rect) const;
    // As stored: width and height may be negative.
    QRectF frameRect() const;
    void addPoint(const QPointF& point) const;
    QPolygonF polygon() const;
    void setMode(Mode mode) const;
    Mode mode() const;
};
