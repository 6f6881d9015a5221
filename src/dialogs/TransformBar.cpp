#include "dialogs/TransformBar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// The bar's small pictures, drawn in one light grey so they read on the dark
// tool bar; each is a 16 x 16 sketch of what the button stands for.
enum class Glyph { Layers, Properties, History, Preview, RowLeft, RowRight, RowAbove, RowBelow };

QIcon drawnIcon(Glyph glyph)
{
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0xdc, 0xdf, 0xe9);
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(Qt::NoBrush);
    // A 3 x 3 grid whose new row or column is filled in.
    const auto grid = [&painter, &ink](const QRectF& added) {
        painter.drawRect(QRectF(2.5, 2.5, 11, 11));
        for (double at : {6.2, 9.8}) {
            painter.drawLine(QPointF(at, 2.5), QPointF(at, 13.5));
            painter.drawLine(QPointF(2.5, at), QPointF(13.5, at));
        }
        painter.fillRect(added, ink);
    };
    switch (glyph) {
    case Glyph::Layers:
        for (int i = 0; i < 3; ++i) {
            const double y = 4.0 + 3.5 * i;
            painter.drawPolygon(QPolygonF({QPointF(8, y - 2.5), QPointF(14, y), QPointF(8, y + 2.5), QPointF(2, y)}));
        }
        break;
    case Glyph::Properties:
        for (int i = 0; i < 3; ++i) {
            const double y = 4.0 + 4.0 * i;
            painter.drawLine(QPointF(2, y), QPointF(14, y));
            painter.setBrush(ink);
            painter.drawEllipse(QPointF(i == 1 ? 10 : 5, y), 1.6, 1.6);
            painter.setBrush(Qt::NoBrush);
        }
        break;
    case Glyph::History:
        painter.drawEllipse(QPointF(8, 8), 6, 6);
        painter.drawLine(QPointF(8, 8), QPointF(8, 4));
        painter.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    case Glyph::Preview:
        painter.drawRect(QRectF(2.5, 3.5, 11, 9));
        painter.drawPolyline(QPolygonF({QPointF(3, 12), QPointF(6.5, 7.5), QPointF(9, 10), QPointF(11, 8), QPointF(13, 11)}));
        break;
    case Glyph::RowLeft:
        grid(QRectF(2.5, 2.5, 3.7, 11));
        break;
    case Glyph::RowRight:
        grid(QRectF(9.8, 2.5, 3.7, 11));
        break;
    case Glyph::RowAbove:
        grid(QRectF(2.5, 2.5, 11, 3.7));
        break;
    case Glyph::RowBelow:
        grid(QRectF(2.5, 9.8, 11, 3.7));
        break;
    }
    return QIcon(pixmap);
}

// The dark look: the bar takes the colours of the tool bar it sits in.
const char DarkStyleSheet[] =
    "QFrame { background: #444751; border: none; }\n"
    "QWidget { background: #444751; }\n"
    "QToolButton { color: #dcdfe9; border: 2px solid #444751; border-radius: 6px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #444751, stop:1 #444751); }\n"
    "QToolButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2e3039, stop:1 #2e3039); }\n"
    "QToolButton:pressed:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #101010, stop:1 "
    "#1a1e26); }\n"
    "QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2d3139, stop:1 #383c44); }\n"
    "QToolButton:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #0f111a, stop:1 #33343e); }\n";

} // namespace

TransformBar::TransformBar(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TransformBar"));
    setMinimumHeight(32);
    setMaximumHeight(32);

    const struct
    {
        Button which;
        const char* name;
        Glyph glyph;
        bool checkable;
        const char* tip;
    } made[] = {
        {InsertRowAbove, "insertRowAbove", Glyph::RowAbove, false, nullptr},
        {InsertRowBelow, "insertRowBelow", Glyph::RowBelow, false, nullptr},
        {InsertRowLeft, "insertRowLeft", Glyph::RowLeft, false, nullptr},
        {InsertRowRight, "insertRowRight", Glyph::RowRight, false, nullptr},
        {PanelLayers, "panelLayers", Glyph::Layers, true, "Layers"},
        {PanelProperties, "panelProperties", Glyph::Properties, true, "Properties"},
        {PanelHistory, "panelHistory", Glyph::History, true, "History"},
        {PanelPreview, "panelPreview", Glyph::Preview, true, "Preview"},
    };

    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(4, 0, 6, 0);
    for (const auto& button : made) {
        // The panel switches keep to the right end of the bar.
        if (button.which == PanelLayers)
            row->addStretch();
        auto* created = new QToolButton(this);
        created->setObjectName(QString::fromLatin1(button.name));
        created->setMinimumSize(26, 24);
        created->setIcon(drawnIcon(button.glyph));
        created->setCheckable(button.checkable);
        if (button.tip)
            created->setToolTip(QString::fromLatin1(button.tip));
        // The insert buttons belong to a form grid under edit; none is at the start.
        if (!button.checkable)
            created->hide();
        row->addWidget(created);
        _buttons[button.which] = created;
    }
}

TransformBar::~TransformBar() = default;

void TransformBar::setDarkUI(bool dark)
{
    _dark_ui = dark;
    setStyleSheet(dark ? QString::fromLatin1(DarkStyleSheet) : QString());
}

QToolButton* TransformBar::getButton(Button which) const
{
    const int index = which;
    if (index < PanelHistory || index > InsertRowBelow)
        return nullptr;
    return _buttons[index];
}
