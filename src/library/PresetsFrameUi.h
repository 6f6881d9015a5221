#pragma once

class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The form of the preset browser: one tab widget filling the frame.
class PresetsFrame
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QTabWidget* presetsTab = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui
