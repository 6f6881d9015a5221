#include "legacy/TGraphicsText.h"

#include "view/PaintParams.h"

#include <QBrush>
#include <QDomElement>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

GraphicsTextData::GraphicsTextData() = default;

GraphicsTextData::GraphicsTextData(const QString& text) : _text(text) {}

GraphicsTextData::~GraphicsTextData() = default;

unsigned int GraphicsTextData::objectType() const
{
    return 0x1002409u;
}

// A copy is made by the kind itself; the base would make none and the copy
// would come back null.
GraphicsData* GraphicsTextData::createData() const
{
    return new GraphicsTextData;
}

void GraphicsTextData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsBaseData::writeData(element, doc, storage);
    if (!_text.isEmpty())
        element.setAttribute(QStringLiteral("text"), _text);
}

bool GraphicsTextData::readData(const QDomElement& element, StorageData* storage)
{
    const bool result = GraphicsBaseData::readData(element, storage);
    _text = element.attribute(QStringLiteral("text"));
    return result;
}

QRectF GraphicsTextData::boundingRect()
{
    return QRectF(0, 0, 20, 20);
}

void GraphicsTextData::paintGl(PaintParams* params)
{
    QPainter* painter = params ? params->painter : nullptr;
    if (!painter)
        return;
    QPainterPath path;
    path.addText(QPointF(0, 10), QFont(QStringLiteral("Arial"), 5, -1, false), _text);
    path.setFillRule(Qt::OddEvenFill);
    // The painter is shared by every object of the paint: what is set here
    // must not reach the objects drawn after.
    painter->save();
    painter->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 0.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->drawPath(path);
    painter->restore();
}

TGraphicsText::TGraphicsText(const QString& text) : TGraphicsBase(new GraphicsTextData(text)) {}
