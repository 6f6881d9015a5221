#pragma once

// What the canvases of a QML panel show (knobs, wedges, waves, expand
// arrows), read from the panel's own picture: for comparing a panel with
// itself before and after it moved between windows.

#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// For each canvas item on the screen, in the order of the scene: the name of
// its nearest named item and its square of the panel's picture.
struct CanvasSquares
{
    QStringList names;
    QList<QImage> squares;
};
inline CanvasSquares canvasSquares(QQuickWidget* panel)
{
    CanvasSquares seen;
    if (!panel || !panel->quickWindow())
        return seen;
    const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    QList<QQuickItem*> pending{panel->quickWindow()->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (item->inherits("QQuickCanvasItem") && item->width() > 0 && item->height() > 0) {
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QRect pixels = QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect() & shot.rect();
            QString name;
            for (const QQuickItem* named = item; named && name.isEmpty(); named = named->parentItem())
                name = named->objectName();
            seen.names << name;
            seen.squares << shot.copy(pixels);
        }
        pending += item->childItems();
    }
    return seen;
}

// Two pixels a person tells apart: a channel differs by more than the
// shading of a hovered knob.
inline bool clearlyDiffer(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48
           || std::abs(qBlue(a) - qBlue(b)) > 48;
}

// The pixels of a square that stand out from its most common colour: what a
// canvas draws over the ground it lies on.
inline int inkOf(const QImage& square)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < square.height(); ++y)
        for (int x = 0; x < square.width(); ++x)
            ++counts[square.pixel(x, y)];
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    int ink = 0;
    for (int y = 0; y < square.height(); ++y)
        for (int x = 0; x < square.width(); ++x)
            ink += clearlyDiffer(square.pixel(x, y), ground) ? 1 : 0;
    return ink;
}

// The canvases that show some ink.
inline int inkedCanvases(const CanvasSquares& seen)
{
    return int(std::count_if(seen.squares.cbegin(), seen.squares.cend(),
                             [](const QImage& square) { return inkOf(square) >= 10; }));
}

// The canvases of `now` that do not show what they showed `before`, each with
// how many of its pixels changed against the ink it showed; empty when every
// one does. A canvas whose square changed size (the panel took another width)
// is left out; `compared` counts the others.
inline QStringList lostDrawings(const CanvasSquares& before, const CanvasSquares& now, int* compared = nullptr)
{
    if (compared)
        *compared = 0;
    if (before.names != now.names)
        return {QStringLiteral("other canvases show: %1 before, %2 now")
                    .arg(before.names.join(QLatin1Char(' ')), now.names.join(QLatin1Char(' ')))};
    QStringList lost;
    for (int i = 0; i < before.squares.size(); ++i) {
        const QImage& was = before.squares.at(i);
        const QImage& is = now.squares.at(i);
        if (was.size() != is.size())
            continue;
        if (compared)
            ++*compared;
        int changed = 0;
        for (int y = 0; y < was.height(); ++y)
            for (int x = 0; x < was.width(); ++x)
                changed += clearlyDiffer(was.pixel(x, y), is.pixel(x, y)) ? 1 : 0;
        const int ink = inkOf(was);
        if (changed > 2 + ink / 4)
            lost << QStringLiteral("%1 (%2 pixels changed, %3 of ink before)")
                        .arg(before.names.at(i))
                        .arg(changed)
                        .arg(ink);
    }
    return lost;
}

} // namespace testsupport
