#pragma once

#include <QDialog>
#include <QImage>
#include <QSizeF>

class QCheckBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;
class TPict;

// The new-project wizard: the paper, its resolution, whether a picture is
// used as the source, and whether a new project is made or the open one
// extended. Drops go to the wizard, not the workspace, while it is open.
class ProjectWizard : public QDialog
{
    Q_OBJECT

public:
    ProjectWizard(bool new_project, QWidget* parent = nullptr);
    ~ProjectWizard() override;

    // Sets the picture; the paper takes its size at the chosen resolution.
    void setImage(const QImage& image);
    bool pictureChosen() const { return _picture_chosen; }
    // The picture covering the paper from its top left corner when the
    // picture option is on; else a null handle.
    TPict sourcePict() const;
    // Millimetres.
    QSizeF documentSize() const;
    int resolutionDPI() const;
    bool createNewProject() const;
    // Kept for callers that hand the wizard the open document's page; the
    // wizard chooses its paper itself.
    void setDocumentParams(const QSizeF& size, int dpi, bool flag);

private:
    void _fit_paper_to_image();

    QImage _image;
    bool _picture_chosen = false;
    QDoubleSpinBox* _width;
    QDoubleSpinBox* _height;
    QSpinBox* _dpi;
    QCheckBox* _use_picture;
    QRadioButton* _new_project;
    QRadioButton* _add_to_project;
};
