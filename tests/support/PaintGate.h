#pragma once

// A page object that fills its rectangle, but only once the test lets it
// through a gate: it holds a painting of the page under way, on whatever
// thread paints it, for as long as the test needs to look at the window
// meanwhile. It is written and read with its rectangle and colour, so that a
// copy of the document paints it too.

#include "model/TGraphicsBase.h"
#include "model/TObjects.h"

#include <QColor>
#include <QDomElement>
#include <QPainter>
#include <QSemaphore>

#include <atomic>

namespace testsupport {

class PaintGate
{
public:
    // A painting held on the GUI thread could never be let through by the
    // test: it gives up after this long and paints all the same.
    static constexpr int GiveUpMs = 30000;

    // Lets `count` more paintings through.
    static void open(int count) { permits().release(count); }
    // Paintings that reached the gate so far.
    static int arrived() { return arrivals().load(); }
    static void reset()
    {
        permits().tryAcquire(permits().available());
        arrivals() = 0;
    }

    static void pass()
    {
        ++arrivals();
        permits().tryAcquire(1, GiveUpMs);
    }

private:
    static QSemaphore& permits()
    {
        static QSemaphore semaphore;
        return semaphore;
    }
    static std::atomic<int>& arrivals()
    {
        static std::atomic<int> count{0};
        return count;
    }
};

class GatedBoxData : public GraphicsBaseData
{
public:
    static constexpr unsigned int Type = 0x7700052u;

    explicit GatedBoxData(const QRectF& rect = QRectF(), const QColor& colour = Qt::black)
        : rect(rect), colour(colour)
    {
    }
    unsigned int objectType() const override { return Type; }
    GraphicsData* createData() const override { return new GatedBoxData; }
    QRectF boundingRect() override { return rect; }
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override
    {
        GraphicsBaseData::writeData(element, doc, storage);
        element.setAttribute(QStringLiteral("box"), QStringLiteral("%1 %2 %3 %4")
                                                        .arg(rect.x(), 0, 'g', 17)
                                                        .arg(rect.y(), 0, 'g', 17)
                                                        .arg(rect.width(), 0, 'g', 17)
                                                        .arg(rect.height(), 0, 'g', 17));
        element.setAttribute(QStringLiteral("fill"), colour.name());
    }
    bool readData(const QDomElement& element, StorageData* storage) override
    {
        if (!GraphicsBaseData::readData(element, storage))
            return false;
        const QStringList box = element.attribute(QStringLiteral("box")).split(QLatin1Char(' '));
        if (box.size() != 4)
            return false;
        rect = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
        colour = QColor(element.attribute(QStringLiteral("fill")));
        return true;
    }
    void renderTo(QPainter* painter, RenderParameters*) override
    {
        PaintGate::pass();
        painter->fillRect(rect, colour);
    }

    QRectF rect;
    QColor colour;
};

inline const bool gatedBoxRegistered = TObjects::registerCreator(
    GatedBoxData::Type, [] { return TGraphicsPersistent(TGraphicsBase(new GatedBoxData)); });

} // namespace testsupport
