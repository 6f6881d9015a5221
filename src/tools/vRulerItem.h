#pragma once

#include "geometry/vCurve.h"
#include "model/TGraphicsBase.h"

#include <QLineF>
#include <QString>

// The measuring line of the ruler tool: one straight curve from the press
// point to the pointer, labelled with its length in the display unit and its
// angle. It lives only in the view's control list and is never saved.
class RulerItemData : public GraphicsBaseData
{
public:
    explicit RulerItemData(const QPointF& start);

    GraphicsData* createData() const override;
    QRectF boundingRect() override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;
    void paintGl(PaintParams* params) override;

    // The label for a line in scene points: "<length><unit>, <angle>°".
    // Unit 0 pixels (at `dpi`), 1 millimetres, 2 inches; any other leaves
    // the length in points.
    static QString measurementText(const QLineF& line, int unit, double dpi);

    vCurve curve;
};

class vRulerItem : public TGraphicsBase
{
public:
    vRulerItem() noexcept = default;
    vRulerItem(const TGraphicsBase& other) : TGraphicsBase(other) {}
    // A new line with both ends at the point.
    explicit vRulerItem(const QPointF& start);

    RulerItemData* data() const { return static_cast<RulerItemData*>(_d); }
    RulerItemData* operator->() const { return data(); }

    // Moves the moving end, unless that node is locked against transforms.
    void setRulerPoint(const QPointF& point) const;
    QLineF line() const;
};
