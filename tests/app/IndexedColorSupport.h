#pragma once

// Actions ▸ Indexed Color answered as a person does: the count of colours
// typed into its field, then Start.

#include "MainWindowTestSupport.h"

#include "project/ColorIndexDialog.h"

#include <QPushButton>
#include <QSpinBox>

#include <memory>

namespace windowtest {

// Answers the next Indexed Color dialog; the flag turns true once Start is
// pressed.
inline std::shared_ptr<bool> answerIndexedColor(const QString& count)
{
    auto started = std::make_shared<bool>(false);
    onNextModal<ColorIndexDialog>([started, count](ColorIndexDialog* dialog) {
        auto* colours = dialog->findChild<QSpinBox*>(QStringLiteral("colorEdit"));
        colours->setFocus();
        colours->selectAll();
        QTest::keyClicks(colours, count);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("startButton")), Qt::LeftButton);
        *started = true;
    });
    return started;
}

} // namespace windowtest
