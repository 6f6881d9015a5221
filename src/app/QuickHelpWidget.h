#pragma once

#include <QWidget>

// The content of the "Quick Help" dock. The help pages it will show are not
// there yet; until then the dock is empty.
class QuickHelpWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QuickHelpWidget(QWidget* parent = nullptr);
    ~QuickHelpWidget() override;
};
