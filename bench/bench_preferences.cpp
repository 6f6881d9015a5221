// The preferences dialog with 300 menu actions, from construction to shown
// and laid out: its two pages load from the stores, the editor page fills
// the shortcut table, and three colour buttons each lay out a grid of 122
// swatches. The floor fills a bare table of the same 300 rows and lays out
// three bare grids of 122 frames, once each: no pages, style sheets, stores
// or plug-ins page, so it does less than the dialog must.
#include "dialogs/DlgPreferences.h"
#include "model/vEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int ActionCount = 300;
const int MenuCount = 10;
const int Swatches = 122;
const int Columns = 16;

// Ten menus of thirty actions, listed as the main window lists them: each
// menu's heading, then its actions.
struct Actions
{
    std::vector<std::unique_ptr<QMenu>> menus;
    QList<QAction*> list;

    Actions()
    {
        for (int m = 0; m < MenuCount; ++m) {
            menus.push_back(std::make_unique<QMenu>(QStringLiteral("Menu %1").arg(m)));
            list << menus.back()->menuAction();
            for (int a = 1; a < ActionCount / MenuCount; ++a) {
                QAction* action = menus.back()->addAction(QStringLiteral("Command %1.%2").arg(m).arg(a));
                if (a % 3 == 0)
                    action->setShortcut(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_A + (a % 26)));
                list << action;
            }
        }
    }
};

void BM_PreferencesDialogShown(benchmark::State& state)
{
    Actions actions;
    for (auto _ : state) {
        DlgPreferences dialog;
        dialog.fillActions(actions.list);
        dialog.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.sizeHint());
    }
    state.counters["actions"] = actions.list.size();
}
BENCHMARK(BM_PreferencesDialogShown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TableAndThreeGridsFloor(benchmark::State& state)
{
    Actions actions;
    for (auto _ : state) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* table = new QTableWidget(actions.list.size(), 2, &window);
        for (int row = 0; row < actions.list.size(); ++row) {
            QAction* action = actions.list.at(row);
            table->setItem(row, 0, new QTableWidgetItem(action->text()));
            table->setItem(row, 1, new QTableWidgetItem(action->shortcut().toString(QKeySequence::PortableText)));
        }
        column->addWidget(table);
        for (int g = 0; g < 3; ++g) {
            auto* holder = new QFrame(&window);
            auto* grid = new QGridLayout(holder);
            grid->setSpacing(0);
            for (int i = 0; i <= Swatches; ++i) {
                auto* cell = new QFrame(holder);
                cell->setFixedSize(16, 14);
                grid->addWidget(cell, i / Columns, i % Columns);
            }
            column->addWidget(holder);
        }
        window.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.sizeHint());
    }
}
BENCHMARK(BM_TableAndThreeGridsFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialog reads the stores: from a folder of the run's own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication app(argc, argv);
    vEnvironment::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
