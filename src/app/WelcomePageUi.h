#pragma once

class QFrame;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The welcome page's form: the drop picture and the invitation text,
// centred between two spacers on the page's own dark background.
class WelcomePage
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;
    QSpacerItem* verticalSpacer_2 = nullptr;

    void setupUi(QFrame* page);
    void retranslateUi(QFrame* page);
};

} // namespace Ui
