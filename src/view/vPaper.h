/*
 * Pairs a data object that holds and paints a plain coloured rectangle with a handle class that
 * reaches it through the inherited _d pointer.
 */
#pragma once

#include "model/TGraphicsBase.h"

#include <QColor>
#include <QRectF>

// A sheet drawn under loaded test objects: filled, with a thin outline.
class PaperData : public GraphicsBaseData
{
public:
    PaperData();
    explicit PaperData(const QRectF& rect);
    ~PaperData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;
    void updateGeometry() override;

    QRectF rect;
    QColor fillColor = Qt::white;
    QColor outlineColor = Qt::lightGray;
};

class vPaper : public TGraphicsBase
{
public:
    vPaper() noexcept = default;
    vPaper(const TGraphicsBase& other) : TGraphicsBase(other) {}
    vPaper(const vPaper& other) = default;
    vPaper& operator=(const vPaper& other) = default;
    explicit vPaper(const QRectF& rect);

    // The cast is unchecked: a vPaper made from another TGraphicsBase must wrap a PaperData, since
    // the fields are read without a test.
    PaperData* data() const { return static_cast<PaperData*>(_d); }
    PaperData* operator->() const { return data(); }
};
