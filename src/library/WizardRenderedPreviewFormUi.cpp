/*
 * Builds the widget tree of a preview page in code: a graphics view on the left takes the free
 * width, and a fixed column on the right holds a heading and three number fields. setupUi creates
 * and names the widgets, then calls retranslateUi to fill in the texts. retranslateUi can be
 * called again after a language change, but not before setupUi, because it uses the label and
 * field pointers. The widgets are children of the form or of its frame, so they are deleted along
 * with the form.
 */
#include "library/WizardRenderedPreviewFormUi.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The decimals are set before the range and the value because QDoubleSpinBox rounds both to its
// current precision. At the default of two decimals, a lower bound of 0.001 would turn into 0.00.
QDoubleSpinBox* edit(QWidget* parent, const char* name, double low, double high, double value, int decimals)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaximumWidth(90);
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

} // namespace

void Ui::WizardRenderedPreviewForm::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("WizardRenderedPreviewForm"));
    form->resize(520, 377);
    horizontalLayout = new QHBoxLayout(form);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    graphicsView = new QGraphicsView(form);
    graphicsView->setObjectName(QStringLiteral("graphicsView"));
    graphicsView->setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    graphicsView->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    // The frame has a fixed width and no stretch factor, so extra width goes to the view when the
    // form is resized.
    horizontalLayout->addWidget(graphicsView, 50);
    frame = new QFrame(form);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedWidth(200);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    verticalLayout = new QVBoxLayout(frame);
    label_2 = new QLabel(frame);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setWordWrap(true);
    label_2->setTextFormat(Qt::RichText);
    verticalLayout->addWidget(label_2);
    // Made without a parent because the frame already has verticalLayout as its layout; addLayout
    // below hands it over.
    formLayout = new QFormLayout();
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    intervalLabel = new QLabel(frame);
    intervalLabel->setObjectName(QStringLiteral("intervalLabel"));
    // The lower bound keeps the interval above zero, while the thickness may be 0.
    intervalEdit = edit(frame, "intervalEdit", 0.001, 10.0, 1.0, 3);
    formLayout->addRow(intervalLabel, intervalEdit);
    thicknessLabel = new QLabel(frame);
    thicknessLabel->setObjectName(QStringLiteral("thicknessLabel"));
    thicknessEdit = edit(frame, "thicknessEdit", 0.0, 10.0, 1.0, 3);
    formLayout->addRow(thicknessLabel, thicknessEdit);
    skewLabel = new QLabel(frame);
    skewLabel->setObjectName(QStringLiteral("skewLabel"));
    angleEdit = edit(frame, "angleEdit", -180.0, 180.0, 0.0, 2);
    angleEdit->setSingleStep(10.0);
    formLayout->addRow(skewLabel, angleEdit);
    verticalLayout->addLayout(formLayout);
    verticalLayout->addStretch(1);
    horizontalLayout->addWidget(frame);
    retranslateUi(form);
    // Matches slots of the form named on_<object name>_<signal> with its children, so the object
    // names set above matter and the widgets must exist by now.
    QMetaObject::connectSlotsByName(form);
}

void Ui::WizardRenderedPreviewForm::retranslateUi(QWidget* form)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("WizardRenderedPreviewForm", text); };
    form->setWindowTitle(tr("Form"));
    label_2->setText(tr("<html><head/><body><p><span style=\" font-size:18pt; font-weight:600;\">Step 3</span></p>"
                        "<p>Change parameters</p></body></html>"));
    intervalLabel->setText(tr("Interval:"));
    thicknessLabel->setText(tr("Thickness:"));
    skewLabel->setText(tr("Skew:"));
    intervalEdit->setSuffix(tr("mm"));
    thicknessEdit->setSuffix(tr("mm"));
    angleEdit->setSuffix(QString::fromUtf8("\u00b0"));
}
