#pragma once

#include "model/TGraphicsBase.h"

#include <QString>

// A text drawn as a filled outline in a 5-point font inside a 20 x 20 box;
// it scales with the view.
class GraphicsTextData : public GraphicsBaseData
{
public:
    GraphicsTextData();
    explicit GraphicsTextData(const QString& text);
    ~GraphicsTextData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;

    const QString& text() const { return _text; }

private:
    QString _text;
};

class TGraphicsText : public TGraphicsBase
{
public:
    explicit TGraphicsText(const QString& text);
    TGraphicsText(const TGraphicsBase& other) : TGraphicsBase(other) {}

    GraphicsTextData* data() const { return static_cast<GraphicsTextData*>(_d); }
    GraphicsTextData* operator->() const { return data(); }
};
