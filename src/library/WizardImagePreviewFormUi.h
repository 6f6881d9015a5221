#pragma once

class QWidget;

namespace Ui {

// The picture area's form: a bare widget; the wizard puts its drop hints
// inside it.
class WizardImagePreviewForm
{
public:
    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui
