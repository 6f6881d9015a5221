#pragma once

// The side panels as a person meets them: widgets of the main window (or of
// a floating dock), whose items are reached by the pointer through the native
// window that holds them.

#include "model/TGraphicsBase.h"
#include "panels/QtQuick2ApplicationViewer.h"
#include "support/WindowFocus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace paneltest {

// The panels of the running windows; with `shownOnly`, those on the screen
// with their scene loaded.
inline QList<QtQuick2ApplicationViewer*> panels(bool shownOnly = false)
{
    QList<QtQuick2ApplicationViewer*> found;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* panel = qobject_cast<QtQuick2ApplicationViewer*>(widget))
            if (!shownOnly || (panel->isVisible() && panel->rootObject()))
                found << panel;
    return found;
}

// The panel whose scene file's name ends so ("LayersPanel.qml").
inline QtQuick2ApplicationViewer* panelShowing(const QString& sceneFile)
{
    for (QtQuick2ApplicationViewer* panel : panels())
        if (panel->source().toString().endsWith(sceneFile))
            return panel;
    return nullptr;
}

// The panel an item is shown in.
inline QQuickWidget* hostOf(const QQuickItem* item)
{
    if (!item || !item->window())
        return nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* panel = qobject_cast<QQuickWidget*>(widget))
            if (panel->quickWindow() == item->window())
                return panel;
    return nullptr;
}

// A point of an item, in the native window the pointer brings it through.
struct WindowPoint
{
    QWindow* window = nullptr;
    QPoint at;
};
inline WindowPoint windowPointOf(const QQuickItem* item, const QPointF& local)
{
    QQuickWidget* host = hostOf(item);
    if (!host || !host->window()->windowHandle())
        return {};
    QWidget* top = host->window();
    return {top->windowHandle(), host->mapTo(top, item->mapToScene(local).toPoint())};
}

// The pointer moved onto a point of the item, then pressed and released
// there, through the native window: the press gives the panel the keyboard
// as a person's does.
inline bool click(const QQuickItem* item, const QPointF& local, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const WindowPoint point = windowPointOf(item, local);
    if (!point.window)
        return false;
    QTest::mouseMove(point.window, point.at);
    QTest::mouseClick(point.window, button, modifiers, point.at);
    return true;
}
// The same at a point of the panel itself.
inline bool clickPanel(QQuickWidget* panel, const QPoint& local)
{
    if (!panel || !panel->window()->windowHandle())
        return false;
    QWindow* window = panel->window()->windowHandle();
    const QPoint at = panel->mapTo(panel->window(), local);
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}
inline bool clickCentre(const QQuickItem* item, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return item && click(item, QPointF(item->width() / 2, item->height() / 2), button, modifiers);
}

// The item's panel shows on the screen.
inline bool waitShown(const QQuickItem* item)
{
    QQuickWidget* host = hostOf(item);
    return host && QTest::qWaitForWindowExposed(host->window(), 10000) && host->isVisible();
}

// The visible items below `item`, itself included, that `wanted` takes.
inline void collectShown(QQuickItem* item, const std::function<bool(QQuickItem*)>& wanted, QList<QQuickItem*>& out)
{
    if (!item || !item->isVisible())
        return;
    if (wanted(item))
        out << item;
    for (QQuickItem* child : item->childItems())
        collectShown(child, wanted, out);
}

// An item of a panel a person can hit: shown, with a size, inside the part
// of its panel on the screen, and where it was a moment ago (a dock that
// has just been shown still lays its panel out).
inline bool laidOut(QQuickItem* item)
{
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    QQuickWidget* host = hostOf(item);
    if (!host || !host->isVisible() || !testsupport::isExposed(*host->window()))
        return false;
    const QRectF onPanel = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (!QRectF(host->rect()).contains(onPanel.center()))
        return false;
    const QPoint first = host->mapTo(host->window(), onPanel.center().toPoint());
    QTest::qWait(50);
    const QRectF again = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return again == onPanel && host->mapTo(host->window(), again.center().toPoint()) == first;
}

// The whole item is seen: no item above it that clips its children cuts any
// of it off, nor the edge of its panel.
inline bool uncut(const QQuickItem* item)
{
    if (!item)
        return false;
    const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem* above = item->parentItem(); above; above = above->parentItem()) {
        if (above->clip() && !above->mapRectToScene(QRectF(0, 0, above->width(), above->height())).contains(whole))
            return false;
    }
    QQuickWidget* host = hostOf(item);
    return host && QRectF(host->rect()).contains(whole);
}

// A named item of the Layers panel, searched through the item tree: a
// list's rows have no QObject parent.
inline QQuickItem* inLayers(const QString& name, QQuickItem* in = nullptr)
{
    if (!in) {
        QtQuick2ApplicationViewer* panel = panelShowing(QStringLiteral("LayersPanel.qml"));
        in = panel && panel->isVisible() ? panel->quickWindow()->contentItem() : nullptr;
    }
    if (!in || !in->isVisible())
        return nullptr;
    if (in->objectName() == name && in->height() > 0)
        return in;
    for (QQuickItem* child : in->childItems())
        if (QQuickItem* found = inLayers(name, child))
            return found;
    return nullptr;
}

// The Layers panel's rows of `above` (outermost first) opened with their
// arrows, then the object's row chosen with the pointer unless it is chosen
// already (a click on a chosen row edits its name). `shownRow` gives a row
// once the panel shows it where a click reaches it. The object's row, or
// null with a failure recorded.
inline QQuickItem* openRowsAndChoose(const QList<TGraphicsBase>& above, const TGraphicsBase& object,
                                     const std::function<QQuickItem*(const TGraphicsBase&)>& shownRow)
{
    for (const TGraphicsBase& group : above) {
        QQuickItem* row = shownRow(group);
        if (!row) {
            ADD_FAILURE() << "the row of " << group->caption().toStdString() << " is not shown";
            return nullptr;
        }
        QList<QQuickItem*> arrows;
        collectShown(
            row, [](QQuickItem* item) { return item->objectName() == QLatin1String("expander"); }, arrows);
        if (arrows.size() != 1) {
            ADD_FAILURE() << "the row of " << group->caption().toStdString() << " has " << arrows.size()
                          << " arrows";
            return nullptr;
        }
        if (arrows.first()->state() == QLatin1String("CLOSED") && !clickCentre(arrows.first())) {
            ADD_FAILURE() << "the arrow of " << group->caption().toStdString() << " took no click";
            return nullptr;
        }
    }
    QQuickItem* row = shownRow(object);
    if (!row) {
        ADD_FAILURE() << "the row of " << object->caption().toStdString() << " is not shown";
        return nullptr;
    }
    if (!object->isSelected() && !clickCentre(row)) {
        ADD_FAILURE() << "the row of " << object->caption().toStdString() << " took no click";
        return nullptr;
    }
    return row;
}

} // namespace paneltest
