#pragma once

#include "templates/ProcessInfo.h"
#include "templates/TPict.h"

#include <QDialog>

class ImageForm;

// Adjusts one source picture of an object: its channel, its blur, or new
// content from another picture file, stretched to the given picture's size
// and resolution. The given picture is never changed; the result is new.
class SourceImagesForm : public QDialog
{
    Q_OBJECT

public:
    explicit SourceImagesForm(QWidget* parent = nullptr);
    ~SourceImagesForm() override;

    void setPict(const TPict& picture, const ProcessInfo& info);
    // The adjusted picture; empty after Reset.
    TPict modified() const;

private slots:
    void on_applyButton_clicked();
    void on_cancelButton_clicked();
    void on_resetButton_clicked();
    void on_loadButton_clicked();

private:
    ImageForm* _image_form = nullptr;
    TPict _given;
};
