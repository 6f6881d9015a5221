/*
 * Previews a picture with a channel and a blur chosen by the user, and hands back the processed
 * result. Each run starts again from the untouched source, so effects never pile up from one
 * setting to the next. The controls do not process directly: they start a zero-length timer, and
 * its timeout calls process(). Code that needs the result at once calls process() itself or asks
 * processedPict(), which finishes waiting work first.
 */
#include "dialogs/ImageForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

ImageForm::ImageForm(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Form"));
    resize(605, 555);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);

    _scroll_area = new QScrollArea(this);
    _scroll_area->setObjectName(QStringLiteral("scrollArea"));
    _scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll_area->setWidgetResizable(true);
    // Created without a parent because setWidget() below hands its ownership to the scroll area.
    _contents = new QWidget();
    _contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    _contents->setGeometry(0, 0, 603, 513);
    _image_label = new QLabel(_contents);
    _image_label->setObjectName(QStringLiteral("imageLabel"));
    _image_label->setGeometry(0, 0, 371, 361);
    _scroll_area->setWidget(_contents);
    layout->addWidget(_scroll_area);

    auto* controls = new QHBoxLayout();
    controls->setObjectName(QStringLiteral("horizontalLayout"));
    controls->setSpacing(12);
    controls->setContentsMargins(12, 6, 12, 6);
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setObjectName(QStringLiteral("horizontalSlider"));
    _slider->setRange(0, 50);
    controls->addWidget(_slider);
    auto* label = new QLabel(tr("Channel:"), this);
    label->setObjectName(QStringLiteral("label"));
    controls->addWidget(label);
    _channel_combo = new QComboBox(this);
    _channel_combo->setObjectName(QStringLiteral("channelCombo"));
    _channel_combo->addItems({tr("RGB"), tr("Red"), tr("Green"), tr("Blue")});
    controls->addWidget(_channel_combo);
    layout->addLayout(controls);

    _pending = new QTimer(this);
    _pending->setSingleShot(true);
    _pending->setInterval(0);
    connect(_pending, &QTimer::timeout, this, &ImageForm::process);

    // Connects the on_<object name>_<signal> slots, so it must come after the children exist and
    // bear the names horizontalSlider and channelCombo.
    QMetaObject::connectSlotsByName(this);
}

ImageForm::~ImageForm() = default;

void ImageForm::setPict(const TPict& picture, const ProcessInfo& info)
{
    _source = picture;
    // The slider limits the blur to its range of 0 to 50, so 60 becomes 50. A changed value starts
    // the timer, which the direct process() below stops again.
    _slider->setValue(info.blur);
    // A channel outside the four entries moves to the nearest one: 7 gives 3, Blue, and -1 gives
    // 0, RGB, where an index of -1 would leave the combo box blank.
    _channel_combo->setCurrentIndex(qBound(0, info.channel, 3));
    process();
}

void ImageForm::process()
{
    // This run covers whatever was waiting, so the timer must not repeat it.
    _pending->stop();
    ProcessInfo info;
    info.channel = _channel_combo->currentIndex();
    info.blur = _slider->value();
    if (_source.isNull()) {
        _processed = TPict();
    } else {
        // The result keeps the resolutions of its source: a picture that
        // came back at one pixel a point would cover another area of the
        // page than the one it replaces.
        _processed = TPict(_source.image(), _source.hResolution(), _source.vResolution());
        _processed.processPict(info);
    }
    // A null picture gives an empty pixmap and an area of 0 by 0, which clears the view.
    const QImage image = _processed.isNull() ? QImage() : _processed.image();
    _image_label->setPixmap(QPixmap::fromImage(image));
    const QRect area(0, 0, image.width(), image.height());
    _image_label->setGeometry(area);
    _contents->setGeometry(area);
    // The scroll area resizes its contents to the viewport but not below their minimum size. This
    // minimum is what makes scroll bars appear for a picture larger than the view.
    _contents->setMinimumSize(area.size());
}

void ImageForm::reset()
{
    _channel_combo->setCurrentIndex(0);
    _slider->setValue(0);
    process();
    // Emptied after process(), which fills it and stops the timer. Until the next run
    // processedPict() returns an empty picture, although the label still shows the source.
    _processed = TPict();
}

TPict ImageForm::processedPict()
{
    if (_pending->isActive())
        process();
    return _processed;
}

void ImageForm::on_horizontalSlider_valueChanged(int)
{
    _schedule();
}

void ImageForm::on_channelCombo_currentIndexChanged(int)
{
    _schedule();
}

void ImageForm::_schedule()
{
    // A timer already running is left alone, so ten changes before it fires lead to one run.
    if (!_pending->isActive())
        _pending->start();
}
