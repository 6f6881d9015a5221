#pragma once

// The pointer as a hand uses it on the window: drags through points with
// modifier keys held down on the widget that has the keyboard, clicks with
// keys held, and entries of a submenu of the menu bar.

#include "MainWindowTestSupport.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QVector>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace windowtest {

// Presses (or releases) the modifier keys of `mods` on `keys`, Shift, then
// Control, then Alt (released in the same order).
inline void holdModifiers(QWidget* keys, Qt::KeyboardModifiers mods, bool down)
{
    Qt::KeyboardModifiers held = down ? Qt::KeyboardModifiers() : mods;
    for (const auto& key : {std::make_pair(Qt::Key_Shift, Qt::ShiftModifier),
                            std::make_pair(Qt::Key_Control, Qt::ControlModifier),
                            std::make_pair(Qt::Key_Alt, Qt::AltModifier)}) {
        if (!(mods & key.second))
            continue;
        if (down) {
            held |= key.second;
            QTest::keyPress(keys, key.first, held);
        } else {
            held &= ~key.second;
            QTest::keyRelease(keys, key.first, held);
        }
    }
    QCoreApplication::processEvents();
}

// A drag as a hand makes it: the pointer brought to the first point, the keys
// pressed, the button pressed there, moves through the other points, the
// button let go at the last point, the keys released.
inline void dragThrough(QWindow* surface, QWidget* keys, const QVector<QPoint>& points,
                        Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (points.isEmpty())
        return;
    QTest::mouseMove(surface, points.first());
    holdModifiers(keys, mods, true);
    QTest::mousePress(surface, Qt::LeftButton, mods, points.first());
    for (int i = 1; i < points.size(); ++i)
        QTest::mouseEvent(QTest::MouseMove, surface, Qt::LeftButton, mods, points.at(i));
    QTest::mouseRelease(surface, Qt::LeftButton, mods, points.last());
    holdModifiers(keys, mods, false);
    QCoreApplication::processEvents();
}

// A click with the keys held: the pointer brought there first, the button
// pressed and let go without a move.
inline void clickWith(QWindow* surface, QWidget* keys, const QPoint& at, Qt::KeyboardModifiers mods)
{
    QTest::mouseMove(surface, at);
    holdModifiers(keys, mods, true);
    QTest::mouseClick(surface, Qt::LeftButton, mods, at);
    holdModifiers(keys, mods, false);
    QCoreApplication::processEvents();
}

// Chooses `entry` of `submenu`, a submenu of a menu of the menu bar, with the
// pointer: a click on the menu's title, the pointer held on the submenu's
// entry until the submenu shows, then a click on the entry. False when a
// menu never showed.
inline bool chooseFromSubmenu(QMainWindow& window, QMenu* menu, QMenu* submenu, QAction* entry)
{
    if (!submenu || !entry || !openFromMenuBar(window, menu))
        return false;
    // The submenu opens a moment after the pointer comes to rest on its
    // entry; until then it has no window to wait for.
    const QRect holder = menu->actionGeometry(submenu->menuAction());
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(menu->windowHandle(),
                         QPoint(holder.left() + holder.width() * step / 5, holder.center().y()));
    if (!waitFor([submenu] { return submenu->isVisible(); }, 5000) || !QTest::qWaitForWindowExposed(submenu))
        return false;
    const QPoint at = submenu->actionGeometry(entry).center();
    QTest::mouseMove(submenu->windowHandle(), at);
    QTest::mouseClick(submenu->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

} // namespace windowtest
