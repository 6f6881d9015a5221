#pragma once

class QWidget;

namespace Ui {

// The busy overlay's form: a plain widget with the overlay's background.
class OrvaneOvershadowForm
{
public:
    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui
