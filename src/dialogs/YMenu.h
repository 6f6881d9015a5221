#pragma once

#include <QMenu>

// The drop-down of a selector label. A press on the label, a drag into the
// menu and a release on an item choose that item, as a click on it does.
class YMenu : public QMenu
{
    Q_OBJECT

public:
    explicit YMenu(QWidget* parent = nullptr);
    ~YMenu() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool _pressed_inside = false;
};
