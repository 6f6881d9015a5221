#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QKeyEvent;
class QWindow;

// Keys typed just after a click into a side panel belong to that panel.
//
// A panel is a window of its own inside the main window. The window system
// gives it the keyboard only once the program has handled the click and asked
// for it, which a running render can hold back for seconds; every key typed
// meanwhile goes to the main window, where Ctrl+A would select every form and
// Backspace delete them. From a click into a panel that does not hold the
// keyboard until the panel gets it, keys that reach other windows of the main
// window are held back, and handed to the panel once it has the keyboard. A
// click anywhere else, or the keyboard going to another top-level window,
// drops them: the person has turned elsewhere.
class PanelKeyRouter : public QObject
{
    Q_OBJECT

public:
    explicit PanelKeyRouter(QObject* parent = nullptr);
    ~PanelKeyRouter() override;

    // The panel is not owned; the router forgets it when it goes.
    void appendPanel(QWindow* panel);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _aim_at(QWindow* panel);
    // Ends the wait: the held keys go to the panel, or are dropped.
    void _finish(bool deliver);
    void _focus_window_changed(QWindow* window);
    // The object is the aimed panel or an item shown in it.
    bool _inside_aimed(QObject* object) const;

    QList<QPointer<QWindow>> _panels;
    QPointer<QWindow> _aimed;
    // The panel has the keyboard; the held keys are about to be handed on.
    bool _arrived = false;
    std::vector<std::unique_ptr<QKeyEvent>> _held;
};
