/*
 * Lays out three rows of label and slider in a grid, with the slider ranges fixed here. The labels
 * get their texts only in retranslateUi(), which therefore needs them created first.
 */
#include "library/PresetControlsUi.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QWidget>

namespace {

QLabel* rowLabel(QWidget* form, const char* name)
{
    auto* label = new QLabel(form);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

// The object name matters beyond styling: the slots of the form are connected through it at the
// end of setupUi().
QSlider* rowSlider(QWidget* form, const char* name, int minimum, int maximum)
{
    auto* slider = new QSlider(form);
    slider->setObjectName(QLatin1String(name));
    slider->setOrientation(Qt::Horizontal);
    slider->setMinimum(minimum);
    slider->setMaximum(maximum);
    return slider;
}

} // namespace

void Ui::PresetControls::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("PresetControls"));
    form->resize(213, 110);

    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(2, 2, 2, 2);

    label = rowLabel(form, "label");
    gridLayout->addWidget(label, 0, 0);
    // Tenths of the interval multiplier, so 10 to 30 stands for 1.0 to 3.0. The lower limit also
    // keeps the value usable as a divisor.
    detalizationSlider = rowSlider(form, "detalizationSlider", 10, 30);
    detalizationSlider->setTickPosition(QSlider::TicksAbove);
    detalizationSlider->setTickInterval(1);
    gridLayout->addWidget(detalizationSlider, 0, 1);

    label_2 = rowLabel(form, "label_2");
    gridLayout->addWidget(label_2, 1, 0);
    // Percent added to a factor of 1: -100 gives 0, 0 gives 1 and 100 gives 2.
    brightnessSlider = rowSlider(form, "brightnessSlider", -100, 100);
    brightnessSlider->setValue(0);
    gridLayout->addWidget(brightnessSlider, 1, 1);

    label_3 = rowLabel(form, "label_3");
    gridLayout->addWidget(label_3, 2, 0);
    rotationSlider = rowSlider(form, "rotationSlider", -90, 90);
    rotationSlider->setTickPosition(QSlider::TicksAbove);
    rotationSlider->setTickInterval(10);
    gridLayout->addWidget(rotationSlider, 2, 1);

    // Takes up spare height in the last row, so the sliders stay together at the top.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer, 3, 0);

    retranslateUi(form);
    // Finds children by name, so it has to follow their creation; it links slots such as
    // on_rotationSlider_sliderReleased().
    QMetaObject::connectSlotsByName(form);
}

void Ui::PresetControls::retranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate("PresetControls", "Form"));
    label->setText(QCoreApplication::translate("PresetControls", "Detalization:"));
    label_2->setText(QCoreApplication::translate("PresetControls", "Brightness:"));
    label_3->setText(QCoreApplication::translate("PresetControls", "Rotation:"));
}
