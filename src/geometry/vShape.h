#pragma once

#include "model/TGraphicsBase.h"

#include <QBrush>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

class ShapeData;
class vCurve;

// Handle of a shape: a set of curves filled and stroked as one figure, and
// the operand of the curve-preserving boolean operations. The path
// operations return false when the clipper failed; the shape then keeps its
// curves.
class vShape : public TGraphicsBase
{
public:
    vShape() noexcept = default;
    vShape(const TGraphicsBase& other) : TGraphicsBase(other) {}
    vShape(const vShape& other) = default;
    vShape& operator=(const vShape& other) = default;
    explicit vShape(ShapeData* data);
    vShape(const vCurve& curve, const QPen& pen, const QBrush& brush, double opacity);
    vShape(const QList<TGraphicsBase>& curves, const QPen& pen, const QBrush& brush, double opacity);

    static vShape createInstance();

    inline ShapeData* data() const;
    ShapeData* operator->() const { return data(); }

    QList<TGraphicsBase>& curves() const;
    void add(const vCurve& curve) const;
    void insert(int position, const vCurve& curve) const;
    void remove(const vCurve& curve) const;
    void removeAt(int index) const;
    int count() const;
    QPainterPath getPath() const;
    bool isEqual(const vShape& other) const;
    void setOpacity(double opacity) const;
    double opacity() const;
    QPen pen() const;
    QBrush brush() const;

    bool pathMerge() const;
    bool pathAdd(const vCurve& curve) const;
    bool pathSub(const vCurve& curve) const;
    bool pathSub(const vShape& other) const;
    bool pathAnd(const vShape& other) const;
    bool pathAndOpened(const vShape& other, bool flatten) const;
    bool pathAndWithCompensate(const vShape& other) const;
};

Q_DECLARE_METATYPE(vShape)

class ShapeData : public GraphicsBaseData
{
public:
    ShapeData();
    ShapeData(const vCurve& curve, const QPen& pen, const QBrush& brush, double opacity);
    ShapeData(const QList<TGraphicsBase>& curves, const QPen& pen, const QBrush& brush, double opacity);
    ~ShapeData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;
    void applyTransform(const QTransform& transform) override;

    QList<TGraphicsBase>& curves() { return _curves; }
    const QList<TGraphicsBase>& curves() const { return _curves; }
    const QPen& pen() const { return _pen; }
    const QBrush& brush() const { return _brush; }
    double opacity() const { return _opacity; }
    void setOpacity(double opacity) { _opacity = opacity; }
    QPainterPath getPath();

    // Cuts this shape's curves to the inside of the other shape, keeping of
    // each curve the exact pieces inside, found by the parameter labels the
    // clipper carries. False (curves kept) when the clipper failed.
    bool pathAndComp(const vShape& other);

    static constexpr unsigned int TypeCode = 0x1002407u;

private:
    QList<TGraphicsBase> _curves;
    QPen _pen;
    QBrush _brush;
    double _opacity = 1.0;
    QRectF _bounds;
    QPainterPath _outline;
};

inline vShape::vShape(ShapeData* data) : TGraphicsBase(data) {}
inline ShapeData* vShape::data() const { return static_cast<ShapeData*>(_d); }
