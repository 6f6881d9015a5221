#pragma once

#include <QFrame>

class QToolButton;

// The translucent overlay in the view's bottom right corner; its one button
// bookmarks the part of the page that is visible.
class WorkspaceControls : public QFrame
{
    Q_OBJECT

public:
    explicit WorkspaceControls(QWidget* parent = nullptr);
    ~WorkspaceControls() override;

private slots:
    void on_bookmarkButton_clicked();

private:
    QToolButton* _bookmark_button = nullptr;
};
