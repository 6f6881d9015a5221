#pragma once

#include "model/TGraphicsBase.h"

#include <QWidget>

// The button-like picture of the current default strokes in the top tool
// bar; a click suspends the default strokes and the next one resumes them.
class PreviewCurrentStrokesForm : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewCurrentStrokesForm(QWidget* parent = nullptr);
    ~PreviewCurrentStrokesForm() override;

    const TGraphicsBase& strokes() const { return _strokes; }
    bool isSuspended() const { return _suspended; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void _default_strokes_changed(const TGraphicsBase& strokes);

private:
    void _clear_preview();

    // The last default strokes the environment announced; kept while it has none.
    TGraphicsBase _strokes;
    bool _suspended = false;
};
