#pragma once

#include "templates/ProcessInfo.h"
#include "templates/TPict.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;
class QSlider;
class QTimer;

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
    // The picture shown, with any change of the controls still waiting to be
    // processed done first, so that what is returned is what the controls say.
    TPict processedPict();
    // The picture the form processes.
    const TPict& sourcePict() const { return _source; }

private slots:
    // Every change of the controls (a drag, a key, a click on the groove,
    // a new channel) is processed once the events of the moment are handled:
    // a drag that outruns the processing ends in one processing of the value
    // it settles on, not one per value passed.
    void on_horizontalSlider_valueChanged(int);
    void on_channelCombo_currentIndexChanged(int);

private:
    void _schedule();

    QScrollArea* _scroll_area = nullptr;
    QWidget* _contents = nullptr;
    QLabel* _image_label = nullptr;
    QSlider* _slider = nullptr;
    QComboBox* _channel_combo = nullptr;
    QTimer* _pending = nullptr;
    TPict _source;
    TPict _processed;
};
