#pragma once

#include <QDialog>

class BasicCurvesWidget;
class QDialogButtonBox;

// The curves gallery as a modal dialog with OK and Cancel.
class BasicsCurvesForm : public QDialog
{
    Q_OBJECT

public:
    explicit BasicsCurvesForm(QWidget* parent = nullptr);
    ~BasicsCurvesForm() override;

    BasicCurvesWidget* curvesWidget() const { return _curves; }
    QDialogButtonBox* buttonBox() const { return _buttons; }

private:
    BasicCurvesWidget* _curves = nullptr;
    QDialogButtonBox* _buttons = nullptr;
};
