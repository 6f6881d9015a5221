#pragma once

#include <QFrame>

namespace Ui {
class WelcomePage;
}

// Page 0 of the main window's centre, shown while no project is open. A
// click on the picture or on its text asks for the new-project wizard; a
// drag over them does not. Drops are accepted so that a dragged picture or
// project reaches the window, where the project controller takes it.
class WelcomePage : public QFrame
{
    Q_OBJECT

public:
    explicit WelcomePage(QWidget* parent = nullptr);
    ~WelcomePage() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_label_linkActivated(const QString& link);
    void on_label_2_linkActivated(const QString& link);

private:
    Ui::WelcomePage* ui;
    // Set when the pointer moves with a button held over one of the labels:
    // the release that follows is then no click.
    bool _press_moved = false;
};
