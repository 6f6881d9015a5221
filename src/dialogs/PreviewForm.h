#pragma once

#include <QWidget>

// The content of the "Preview" dock: the whole project rendered small.
// The rendering into it is not there yet; the dock shows an empty page.
class PreviewForm : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewForm(QWidget* parent = nullptr);
    ~PreviewForm() override;

    // Asked whenever the dock becomes visible. Draws nothing yet.
    void startPreview();
};
