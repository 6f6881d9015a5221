#pragma once

// Choosing a preset on the new-project wizard's presets page as a person
// does: the page slid in, the tab clicked, then the icon of the row.

#include "library/PresetsFrame.h"
#include "library/PresetsWidget.h"
#include "library/ProjectWizard.h"
#include "library/vPresetTemplate.h"
#include "library/vPresetsPackage.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace testsupport {

// Slides the wizard to its presets page, as its navigation calls do (no
// control of the dialog leads there), and waits until the slide has ended.
inline bool slideWizardToPresets(ProjectWizard& wizard)
{
    if (wizard.stackedWidget->currentIndex() != 1)
        wizard.on_navbtnPresets_clicked();
    QElapsedTimer waited;
    waited.start();
    while (wizard.isSliding() && waited.elapsed() < 60000)
        QTest::qWait(10);
    return !wizard.isSliding() && wizard.stackedWidget->currentIndex() == 1;
}

// Clicks the tab, then the icon of the row; the preset of that row, or a
// null one when the page, tab or row is not there.
inline vPresetTemplate clickWizardPreset(ProjectWizard& wizard, int tab, int row)
{
    if (!slideWizardToPresets(wizard))
        return vPresetTemplate();
    auto* tabs = wizard.presetsFrame->findChild<QTabWidget*>(QStringLiteral("presetsTab"));
    if (!tabs || tab >= tabs->count())
        return vPresetTemplate();
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(tab).center());
    auto* widget = qobject_cast<PresetsWidget*>(tabs->widget(tab));
    if (!widget || tabs->currentIndex() != tab)
        return vPresetTemplate();
    auto* list = widget->findChild<QListWidget*>(QStringLiteral("presetsList"));
    if (!list || row >= list->count())
        return vPresetTemplate();
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(row)).center());
    return vPresetTemplate(widget->package()->children().value(row));
}

} // namespace testsupport
