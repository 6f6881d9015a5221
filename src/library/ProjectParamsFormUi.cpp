/*
 * Builds the project parameters page in code and gives its widgets their translated texts. setupUi
 * creates a form of two kind buttons, two size edits, a resolution edit and a check box, and hands
 * each widget to a member pointer; the widgets themselves belong to the form passed in. It then
 * runs retranslateUi, widens the edits to fit and connects slots by name, in that order. The
 * object names matter as much as the pointers, because the on_<name>_<signal> slots of the form
 * are found through them.
 */
#include "library/ProjectParamsFormUi.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

namespace {

// The form description is no QObject and so has no tr of its own. The context string must stay the
// one the translations are filed under, or the texts appear untranslated.
QString tr(const char* text)
{
    return QCoreApplication::translate("ProjectParamsForm", text);
}

// Makes one checkable icon button. Nothing here makes the two kinds exclusive; that needs a button
// group set up by the user of the form.
QPushButton* kindButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(32, 32));
    button->setCheckable(true);
    button->setFlat(true);
    // Enter in a size edit presses a dialog's default button: the kind
    // buttons must never be it.
    button->setAutoDefault(false);
    return button;
}

QLabel* rowLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(75);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The range goes in before the value: a QDoubleSpinBox starts with a maximum of 99.99 and clips
// what it is given. Values are rounded to two decimals, so 53.98 is kept as it is.
QDoubleSpinBox* sizeEdit(QWidget* parent, const char* name, double value)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(90);
    edit->setFocusPolicy(Qt::WheelFocus);
    edit->setDecimals(2);
    edit->setRange(1.0, 9999.0);
    edit->setValue(value);
    return edit;
}

} // namespace

// Expects a form without a layout, since a widget takes only one. The pointers are valid as long
// as the form lives.
void Ui::ProjectParamsForm::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ProjectParamsForm"));
    form->resize(199, 233);
    form->setMinimumHeight(130);
    // Copies the form's own font and changes the size alone, so the family stays. The children
    // inherit it, and the width measurement at the end depends on it.
    QFont font = form->font();
    font.setPointSize(11);
    form->setFont(font);
    form->setStyleSheet(QString());

    formLayout = new QFormLayout(form);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setHorizontalSpacing(6);
    formLayout->setVerticalSpacing(12);
    formLayout->setContentsMargins(0, 0, 0, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, -1, -1);
    buttonImageDoc = kindButton(form, "buttonImageDoc", ":/qml/resources/qml/images/soda/image_doc.png");
    buttonPageDoc = kindButton(form, "buttonPageDoc", ":/qml/resources/qml/images/soda/empty_doc.png");
    horizontalLayout->addWidget(buttonImageDoc);
    horizontalLayout->addWidget(buttonPageDoc);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Rows are numbered by hand. Row 1 stays empty between the kind buttons and the width.
    formLayout->setLayout(0, QFormLayout::FieldRole, horizontalLayout);

    labelWidth = rowLabel(form, "labelWidth");
    formLayout->setWidget(2, QFormLayout::LabelRole, labelWidth);
    widthEdit = sizeEdit(form, "widthEdit", 85.6);
    formLayout->setWidget(2, QFormLayout::FieldRole, widthEdit);

    labelHeight = rowLabel(form, "labelHeight");
    formLayout->setWidget(3, QFormLayout::LabelRole, labelHeight);
    heightEdit = sizeEdit(form, "heightEdit", 53.98);
    formLayout->setWidget(3, QFormLayout::FieldRole, heightEdit);

    labelResolution = rowLabel(form, "labelResolution");
    labelResolution->setMinimumSize(75, 22);
    formLayout->setWidget(4, QFormLayout::LabelRole, labelResolution);
    resolutionDPI = new QSpinBox(form);
    resolutionDPI->setObjectName(QStringLiteral("resolutionDPI"));
    resolutionDPI->setFixedWidth(90);
    resolutionDPI->setFocusPolicy(Qt::WheelFocus);
    // A QSpinBox starts with the range 0 to 99, so setting 300 before the range would leave 99.
    resolutionDPI->setRange(72, 10000);
    resolutionDPI->setValue(300);
    formLayout->setWidget(4, QFormLayout::FieldRole, resolutionDPI);

    label_3 = new QLabel(form);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setMinimumHeight(22);
    formLayout->setWidget(5, QFormLayout::LabelRole, label_3);
    resample = new QCheckBox(form);
    resample->setObjectName(QStringLiteral("resample"));
    resample->setChecked(true);
    formLayout->setWidget(5, QFormLayout::FieldRole, resample);

    // The expanding spacer takes the spare height, which keeps the rows together at the top.
    formLayout->setItem(6, QFormLayout::FieldRole, new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Has to come before the edits are measured: their size hints include the suffixes set there.
    retranslateUi(form);
    // Each edit shows its widest value whole, with its unit.
    for (QAbstractSpinBox* edit : std::initializer_list<QAbstractSpinBox*>{widthEdit, heightEdit, resolutionDPI})
        edit->setFixedWidth(std::max(edit->width(), edit->sizeHint().width()));
    QWidget::setTabOrder(widthEdit, heightEdit);
    QWidget::setTabOrder(heightEdit, resolutionDPI);
    QWidget::setTabOrder(resolutionDPI, resample);
    // Comes last because it looks up existing children by object name. The starting values set
    // above therefore reach no slot of the form.
    QMetaObject::connectSlotsByName(form);
}

// Sets texts only, so it can run again after a change of language, but not before setupUi has made
// the widgets.
void Ui::ProjectParamsForm::retranslateUi(QWidget* form)
{
    form->setWindowTitle(tr("Form"));
    buttonImageDoc->setToolTip(tr("Image"));
    buttonImageDoc->setText(QString());
    buttonPageDoc->setToolTip(tr("Page"));
    buttonPageDoc->setText(QString());
    labelWidth->setText(tr("Width:"));
    widthEdit->setSuffix(tr(" mm"));
    labelHeight->setText(tr("Height:"));
    heightEdit->setSuffix(tr(" mm"));
    labelResolution->setText(tr("Resolution:"));
    resolutionDPI->setSuffix(tr(" dpi"));
    label_3->setText(QString());
    resample->setText(tr("Resample"));
}
