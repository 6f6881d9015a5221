#pragma once

#include "templates/ProcessInfo.h"
#include "templates/TPict.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;
class QSlider;

// A source picture as templates will use it: the chosen colour channel made
// grey and blurred by the chosen radius, shown one screen pixel a pixel.
class ImageForm : public QWidget
{
    Q_OBJECT

public:
    explicit ImageForm(QWidget* parent = nullptr);
    ~ImageForm() override;

    void setPict(const TPict& picture, const ProcessInfo& info);
    void process();
    // Back to all colours without blur; the processed picture is emptied.
    void reset();
    const TPict& processedPict() const { return _processed; }

private slots:
    // Only a drag of the handle processes again, not a step by key or click.
    void on_horizontalSlider_sliderMoved(int);
    void on_channelCombo_currentIndexChanged(int);

private:
    QScrollArea* _scroll_area = nullptr;
    QWidget* _contents = nullptr;
    QLabel* _image_label = nullptr;
    QSlider* _slider = nullptr;
    QComboBox* _channel_combo = nullptr;
    TPict _source;
    TPict _processed;
};
