/*
 * Paints a band from three pictures, which are put together once in a pixmap and then copied from
 * there. Loading another style empties that pixmap, and a resize makes its size differ from the
 * widget's; either way the next paint event puts the pictures together again.
 */
#include "legacy/OneStyleBack.h"

#include <QPaintEvent>
#include <QPainter>

OneStyleBack::OneStyleBack(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OneStyleBack"));
    resize(282, 16);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setMaximumSize(16777215, 16);
    setWindowTitle(tr("Form"));
    // The style is still -1 here, so 0 counts as a change and the first pictures get loaded.
    setStyle(0);
}

OneStyleBack::~OneStyleBack() = default;

void OneStyleBack::setStyle(int style)
{
    if (style == _style || (style != 0 && style != 1))
        return;
    const QString prefix = style == 0 ? QStringLiteral(":/one/resources/styles/one/scale_a_back_")
                                      : QStringLiteral(":/one/resources/styles/one/scale_b_back_");
    _left.load(prefix + QStringLiteral("l.png"));
    _right.load(prefix + QStringLiteral("r.png"));
    _middle.load(prefix + QStringLiteral("m.png"));
    _style = style;
    // A null pixmap measures 0 x 0, which no paintable widget does, so the size test in paintEvent
    // fails and the new pictures are used.
    _composed = QPixmap();
    update();
}

void OneStyleBack::paintEvent(QPaintEvent* event)
{
    if (width() <= 0 || height() <= 0)
        return;
    if (_composed.size() != size()) {
        _composed = QPixmap(size());
        // A new pixmap starts with undefined pixels; whatever the pictures leave bare must be
        // cleared.
        _composed.fill(Qt::transparent);
        QPainter painter(&_composed);
        const int w = width();
        // A picture that failed to load is null and paints nothing.
        painter.drawImage(0, 0, _left);
        // With a left cap 10 wide and a widget 282 wide, the middle spans 262 pixels from x = 10.
        const int middleWidth = w - 2 * _left.width();
        if (middleWidth > 0 && !_middle.isNull())
            painter.drawImage(QRect(_left.width(), 0, middleWidth, _middle.height()), _middle);
        painter.drawImage(w - _right.width(), 0, _right);
    }
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawPixmap(dirty, _composed, dirty);
}
