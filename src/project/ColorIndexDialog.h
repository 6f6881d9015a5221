#pragma once

#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"

#include <QDialog>

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class vGLWidget;

namespace Ui {

// The widgets of the indexed-colour dialog, by their object names.
class ColorIndexDialog
{
public:
    void setupUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr;
    QLabel* messageLabel = nullptr;
    QFormLayout* formLayout = nullptr;
    QLabel* label = nullptr;
    QSpinBox* colorEdit = nullptr;
    QLabel* label_2 = nullptr;
    QSpinBox* overlapEdit = nullptr;
    QLabel* label_4 = nullptr;
    QSpinBox* angleEdit = nullptr;
    QCheckBox* colouredBox = nullptr;
    QCheckBox* originalThick = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* closeButton = nullptr;
};

} // namespace Ui

// Splits the selected form into one copy per colour of the source picture:
// each copy draws only where the picture holds its colour, at its own stroke
// angle and, when asked, in that colour. A picture without colours is cut
// into grey bands instead. The copies go into a new section of the active
// layer as one undo step; the form itself is left as it was.
class ColorIndexDialog : public QDialog, public Ui::ColorIndexDialog
{
    Q_OBJECT

public:
    explicit ColorIndexDialog(QWidget* parent = nullptr);
    ~ColorIndexDialog() override;

    // Why nothing can be split, as the dialog shows it; empty when it can.
    QString problem() const { return _problem; }

private slots:
    void on_startButton_clicked();
    void on_closeButton_clicked();

private:
    // What a split works on, found in the current view; false with the
    // reason when something is missing.
    struct Source
    {
        vGLWidget* view = nullptr;
        TFreeMesh mesh = TFreeMesh(vxGraphics());
        TLrSection layer = TLrSection(vxGraphics());
        TPict picture;
    };
    bool findSource(Source& source, QString& why) const;
    void init();
    void _render_indexed(const Source& source);
    void _render_coloured(const Source& source);
    void addSection(const Source& source, const TLrSection& section);

    int _colors_count = 0;
    bool _indexed = false;
    QString _problem;
};
