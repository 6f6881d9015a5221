#pragma once

class QHBoxLayout;
class QSlider;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The layers form: a four-column tree over a row of tool buttons and the
// icon-size slider.
class vLayersForm
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QTreeView* treeView = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* createSection = nullptr;
    QToolButton* createTemplate = nullptr;
    QToolButton* removeObject = nullptr;
    QToolButton* sendToBack = nullptr;
    QToolButton* oneDown = nullptr;
    QToolButton* oneUp = nullptr;
    QToolButton* sendToFront = nullptr;
    QSlider* iconSize = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui
