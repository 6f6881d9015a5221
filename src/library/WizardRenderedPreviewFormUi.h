#pragma once

class QDoubleSpinBox;
class QFormLayout;
class QFrame;
class QGraphicsView;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The rendered preview's form: a zoomable view of the picture beside the
// three stroke parameters.
class WizardRenderedPreviewForm
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QGraphicsView* graphicsView = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_2 = nullptr;
    QFormLayout* formLayout = nullptr;
    QLabel* intervalLabel = nullptr;
    QDoubleSpinBox* intervalEdit = nullptr;
    QLabel* thicknessLabel = nullptr;
    QDoubleSpinBox* thicknessEdit = nullptr;
    QLabel* skewLabel = nullptr;
    QDoubleSpinBox* angleEdit = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui
