#include "legacy/ScaleStrip.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QString>
#include <QWidget>

namespace {

// Draws a strip's gradient on its paint events and again when the pointer
// comes or goes. A style sheet drew it before; it gave every strip a style of
// its own to resolve when the strip was polished, the dearest part of showing
// a page of editors. It lives as a child of its strip.
class StripPainter : public QObject
{
public:
    explicit StripPainter(QWidget* strip) : QObject(strip)
    {
        strip->setAttribute(Qt::WA_Hover);
        strip->installEventFilter(this);
    }

    bool lightFirst = true;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* strip = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            strip->update();
            break;
        case QEvent::Paint: {
            // Fainter at rest, full while hovered.
            const int alpha = strip->testAttribute(Qt::WA_UnderMouse) ? 255 : 100;
            const QColor light(255, 255, 255, alpha);
            const QColor dark(0, 0, 0, alpha);
            QLinearGradient gradient(0, 0, strip->width(), 0);
            gradient.setColorAt(0, lightFirst ? light : dark);
            gradient.setColorAt(1, lightFirst ? dark : light);
            QPainter painter(strip);
            painter.fillRect(strip->rect(), gradient);
            break;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

void ScaleStrip::paint(QWidget* strip, bool lightFirst, const QString& toolTip)
{
    StripPainter* painter = nullptr;
    for (QObject* child : strip->children())
        if ((painter = dynamic_cast<StripPainter*>(child)))
            break;
    if (!painter)
        painter = new StripPainter(strip);
    if (painter->lightFirst != lightFirst) {
        painter->lightFirst = lightFirst;
        strip->update();
    }
    strip->setToolTip(toolTip);
}
