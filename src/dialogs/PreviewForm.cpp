#include "dialogs/PreviewForm.h"

PreviewForm::PreviewForm(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PreviewForm"));
}

PreviewForm::~PreviewForm() = default;

void PreviewForm::startPreview()
{
}
