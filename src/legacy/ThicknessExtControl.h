#pragma once

#include <QWidget>

class QComboBox;

// A small form with a break-style and a thickness-curve picture box; it
// carries no behaviour of its own.
class ThicknessExtControl : public QWidget
{
    Q_OBJECT

public:
    explicit ThicknessExtControl(QWidget* parent = nullptr);
    ~ThicknessExtControl() override;

private:
    QComboBox* _combo_box = nullptr;
    QComboBox* _combo_box_2 = nullptr;
};
