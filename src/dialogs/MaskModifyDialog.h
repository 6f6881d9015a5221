#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

// Asks for the amount in pixels by which the mask is contracted, expanded
// or bordered.
class MaskModifyDialog : public QDialog
{
    Q_OBJECT

public:
    enum MaskMode : int { Contract = 0, Expand = 1, Border = 2 };

    MaskModifyDialog(MaskMode mode, QWidget* parent = nullptr);
    ~MaskModifyDialog() override;

    // The amount, 1 to 99 pixels.
    int value() const;

private:
    QLabel* _label;
    QSpinBox* _edit;
};
