#include "dialogs/TransformBar.h"

#include <QHBoxLayout>
#include <QToolButton>

TransformBar::TransformBar(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(4, 0, 0, 0);
    row->addStretch();
    static const char* const names[8] = {"panelHistory",   "panelLayers",    "panelProperties", "panelPreview",
                                         "insertRowLeft",  "insertRowRight", "insertRowAbove",  "insertRowBelow"};
    for (int i = 0; i < 8; ++i) {
        _buttons[i] = new QToolButton(this);
        _buttons[i]->setObjectName(QString::fromLatin1(names[i]));
        row->addWidget(_buttons[i]);
        // The insert buttons only matter while a form grid is under edit.
        if (i >= InsertRowLeft)
            _buttons[i]->hide();
    }
}

TransformBar::~TransformBar() = default;

void TransformBar::setDarkUI(bool dark)
{
    _dark_ui = dark;
    setStyleSheet(dark ? QStringLiteral("QWidget { background-color: #444751; color: #dcdfe9; }") : QString());
}

QToolButton* TransformBar::getButton(Button which) const
{
    const int index = which;
    return index >= 0 && index < 8 ? _buttons[index] : nullptr;
}
