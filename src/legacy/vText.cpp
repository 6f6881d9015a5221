/*
 * Stores a text label with an anchor point and colour, saves and loads it as XML attributes, and
 * paints it. Reading mirrors writing: an attribute left out on saving comes back as an empty text
 * or an invalid colour. Painting maps the anchor through the view's transform but draws the
 * letters without it.
 */
#include "legacy/vText.h"

#include "view/PaintParams.h"

#include <QBrush>
#include <QDomElement>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// Shortest text that reads back as exactly the same double.
QString exactNumber(double value)
{
    // For example, 0.1 is written as "0.1" rather than with 17 digits, and still loads as the same
    // double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

TestData::TestData() = default;

TestData::TestData(const QString& text, const QPointF& position, const QColor& colour)
    : _text(text), _position(position), _colour(colour)
{
}

TestData::~TestData() = default;

unsigned int TestData::objectType() const
{
    return 0x1002408u;
}

GraphicsData* TestData::createData() const
{
    return new TestData;
}

// A copy goes through XML: without its own attributes a label would come back
// empty, at (0, 0) and without colour.
void TestData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsBaseData::writeData(element, doc, storage);
    if (!_text.isEmpty())
        element.setAttribute(QStringLiteral("text"), _text);
    element.setAttribute(QStringLiteral("x"), exactNumber(_position.x()));
    element.setAttribute(QStringLiteral("y"), exactNumber(_position.y()));
    // Opaque colours are written as #rrggbb, others with alpha in front: red with alpha 128
    // becomes #80ff0000. QColor reads both forms.
    if (_colour.isValid())
        element.setAttribute(QStringLiteral("color"),
                             _colour.name(_colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb));
}

bool TestData::readData(const QDomElement& element, StorageData* storage)
{
    const bool result = GraphicsBaseData::readData(element, storage);
    _text = element.attribute(QStringLiteral("text"));
    bool okX = false;
    bool okY = false;
    const double x = element.attribute(QStringLiteral("x")).toDouble(&okX);
    const double y = element.attribute(QStringLiteral("y")).toDouble(&okY);
    _position = okX && okY && std::isfinite(x) && std::isfinite(y) ? QPointF(x, y) : QPointF();
    _colour = element.hasAttribute(QStringLiteral("color")) ? QColor(element.attribute(QStringLiteral("color")))
                                                            : QColor();
    return result;
}

QRectF TestData::boundingRect()
{
    return QRectF(_position.x(), _position.y(), 10, 10);
}

void TestData::paintGl(PaintParams* params)
{
    QPainter* painter = params ? params->painter : nullptr;
    if (!painter)
        return;
    painter->save();
    // Taken before the reset, because the anchor still needs it: under a scale of 2 the point (5,
    // 10) is drawn at (10, 20), with the font unscaled.
    const QTransform transform = painter->transform();
    painter->resetTransform();
    painter->setPen(QPen(_colour));
    painter->setBrush(QBrush(_colour, Qt::SolidPattern));
    painter->setFont(QFont(QStringLiteral("Arial"), 12, -1, false));
    painter->drawText(transform.map(_position), _text);
    painter->restore();
}

vText::vText(const QString& text, const QPointF& position, const QColor& colour)
    : TGraphicsBase(new TestData(text, position, colour))
{
}
