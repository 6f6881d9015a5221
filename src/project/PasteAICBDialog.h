#pragma once

#include <QDialog>

class QDialogButtonBox;
class QGroupBox;
class QRadioButton;
class QVBoxLayout;

namespace Ui {

// The widgets of the paste dialog, by their object names.
class PasteAICBDialog
{
public:
    void setupUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBox = nullptr;
    QVBoxLayout* groupLayout = nullptr;
    QRadioButton* buttonTemplate = nullptr;
    QRadioButton* buttonMask = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

} // namespace Ui

// Asks where curves from another program's clipboard go: into a free-curve
// template or into a vector mask.
class PasteAICBDialog : public QDialog, public Ui::PasteAICBDialog
{
    Q_OBJECT

public:
    explicit PasteAICBDialog(QWidget* parent = nullptr);
    ~PasteAICBDialog() override;

    bool asTemplate() const;
};
