#pragma once

#include <QDialog>

namespace Ui {
class DlgAbout;
}

// The about box: the product's picture, name, version and platform, and the
// build stamp. A click anywhere in it closes it; a drag does not, so that
// moving the mouse with a button held never dismisses it by accident.
class DlgAbout : public QDialog
{
    Q_OBJECT

public:
    explicit DlgAbout(QWidget* parent = nullptr);
    ~DlgAbout() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Ui::DlgAbout* ui;
    bool _click_started = false;
};
