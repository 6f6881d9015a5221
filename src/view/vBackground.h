/*
 * Splits the backdrop into a data object, which holds a rectangle and two colours, and a handle
 * that reaches it through one typed pointer.
 */
#pragma once

#include "model/TGraphicsBase.h"

#include <QColor>
#include <QRectF>

// What the view draws first: the area around the page in one colour and the
// page of the current view's document in another.
class BackgroundData : public GraphicsBaseData
{
public:
    BackgroundData();
    BackgroundData(const QRectF& rect, const QColor& color);
    ~BackgroundData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;
    void updateGeometry() override;

    QRectF rect;
    QColor color = Qt::white;
    QColor pageColor = Qt::white;
};

class vBackground : public TGraphicsBase
{
public:
    vBackground() noexcept = default;
    vBackground(const TGraphicsBase& other) : TGraphicsBase(other) {}
    vBackground(const vBackground& other) = default;
    vBackground& operator=(const vBackground& other) = default;
    // The rectangle is left, top, width, height: (-10000, -10000, 20000, 20000) spans -10000 to
    // 10000 on both axes.
    vBackground(const QRectF& rect, const QColor& color);

    // The cast is unchecked, so a handle converted from a plain TGraphicsBase must already hold a
    // BackgroundData.
    BackgroundData* data() const { return static_cast<BackgroundData*>(_d); }
    BackgroundData* operator->() const { return data(); }

    QColor color() const;
    // Can be const because a const handle still gives a mutable data pointer.
    void setColor(const QColor& color) const;
    QColor pageColor() const;
    void setPageColor(const QColor& color) const;
};
