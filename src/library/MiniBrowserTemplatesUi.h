#pragma once

class QFrame;
class QHBoxLayout;
class QScrollArea;
class QWidget;

namespace Ui {

// The form of the template-button strip: one scroll area filling the frame.
class MiniBrowserTemplates
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;

    void setupUi(QFrame* form);
    void retranslateUi(QFrame* form);
};

} // namespace Ui
