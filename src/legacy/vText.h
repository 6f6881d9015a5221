#pragma once

#include "model/TGraphicsBase.h"

#include <QColor>
#include <QPointF>
#include <QString>

// A text label at a point, drawn in a fixed 12-point font that keeps its
// size on screen at every zoom; only its anchor follows the view.
class TestData : public GraphicsBaseData
{
public:
    TestData();
    TestData(const QString& text, const QPointF& position, const QColor& colour);
    ~TestData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;

    const QString& text() const { return _text; }
    const QPointF& position() const { return _position; }
    const QColor& colour() const { return _colour; }

private:
    QString _text;
    QPointF _position;
    QColor _colour;
};

class vText : public TGraphicsBase
{
public:
    vText(const QString& text, const QPointF& position, const QColor& colour);
    vText(const TGraphicsBase& other) : TGraphicsBase(other) {}

    TestData* data() const { return static_cast<TestData*>(_d); }
    TestData* operator->() const { return data(); }
};
