#include "dialogs/ImageForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSlider>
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

    QMetaObject::connectSlotsByName(this);
}

ImageForm::~ImageForm() = default;

void ImageForm::setPict(const TPict& picture, const ProcessInfo& info)
{
    _source = picture;
    _slider->setValue(info.blur);
    _channel_combo->setCurrentIndex(qBound(0, info.channel, 3));
    process();
}

void ImageForm::process()
{
    ProcessInfo info;
    info.channel = _channel_combo->currentIndex();
    info.blur = _slider->value();
    _processed = _source.isNull() ? TPict() : _source.processed(info);
    const QImage image = _processed.isNull() ? QImage() : _processed.image();
    _image_label->setPixmap(QPixmap::fromImage(image));
    const QRect area(0, 0, image.width(), image.height());
    _image_label->setGeometry(area);
    _contents->setGeometry(area);
    _contents->setMinimumSize(area.size());
}

void ImageForm::reset()
{
    _channel_combo->setCurrentIndex(0);
    _slider->setValue(0);
    process();
    _processed = TPict();
}

void ImageForm::on_horizontalSlider_sliderMoved(int)
{
    process();
}

void ImageForm::on_channelCombo_currentIndexChanged(int)
{
    process();
}
