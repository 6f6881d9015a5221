#pragma once

#include "app/PanelSplitterNotifier.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QPropertyAnimation;

// A thin handle beside a side panel: a double-click folds the panel away or
// opens it again with a short animation of its width; dragging the handle
// resizes the panel, up to its full width. A drag that ends narrower than the
// dusky width snaps the panel shut (or, when it was folded, open).
class PanelSplitter : public QWidget
{
public:
    // Which side of the panel the handle is on.
    enum Alignment {
        // The handle is on the panel's right: dragging right widens it.
        PanelOnLeft = 0,
        // The handle is on the panel's left: dragging left widens it.
        PanelOnRight = 1,
    };

    static constexpr int AnimationDuration = 100;

    explicit PanelSplitter(QWidget* parent = nullptr);

    // The panel (not owned), the width it opens to, the width below which it
    // is dusky, and the side the handle is on. To be called before the
    // handle gets any mouse event.
    void init(QWidget* content, int fullWidth, int duskyWidth, Alignment alignment);

    void hideContent();
    void showContent();

    bool isShown() const { return _shown; }
    bool isDusky() const { return _dusky; }
    PanelSplitterNotifier* notifier() { return &_notifier; }

protected:
    bool event(QEvent* event) override;

private:
    void toggle();
    void animateTo(int width);

    Alignment _alignment = PanelOnLeft;
    QPointer<QWidget> _content;
    QPoint _press_position;
    QSize _start_size;
    int _full_width = 0;
    int _dusky_width = 0;
    bool _dusky = false;
    bool _dragged = false;
    bool _shown = true;
    PanelSplitterNotifier _notifier;
    QPointer<QPropertyAnimation> _animation;
};
