/*
 * Shows preset packages as tabs and passes on the preset picked in them. init stores the mode and
 * then adds a PresetsWidget per built-in package; a pick in one of these first reaches
 * _preset_selected, which closes the frame or opens the properties, and is then forwarded as
 * presetSelected. Tab titles are labels set into the tab bar, and their widths are recomputed on
 * each resize.
 */
#include "library/PresetsFrame.h"

#include "library/PresetProperties.h"
#include "library/PresetsFrameUi.h"
#include "library/PresetsWidget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The tabs appear in this order.
const char* const BuiltInPackages[] = {
    ":/presets/resources/presets/lines.prstx",
    ":/presets/resources/presets/wavy.prstx",
    ":/presets/resources/presets/first.prstx",
    ":/presets/resources/presets/trace.prstx",
};

// A tab never gets narrower than this; its label is 28 pixels narrower.
constexpr int MinTabWidth = 78;
constexpr int TabLabelInset = 28;

} // namespace

PresetsFrame::PresetsFrame(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(new Ui::PresetsFrame)
{
    ui->setupUi(this);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

PresetsFrame::~PresetsFrame()
{
    delete ui;
}

void PresetsFrame::init(Mode mode)
{
    // Must be set before the packages are added, since addPackage reads it to choose between
    // single and double click.
    _mode = mode;
    for (const char* path : BuiltInPackages)
        addPackage(QString::fromLatin1(path));
}

void PresetsFrame::addPackage(const QString& path)
{
    auto* widget = new PresetsWidget(this);
    widget->setSelectOnDoubleClick(_mode == EditMode);
    widget->loadPackage(path);
    // The tab's own text stays empty; the label below shows the title, and its fixed width is what
    // sets the width of the tab.
    const int index = ui->presetsTab->addTab(widget, QString());

    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    // The title is copied once, so loadPackage has to run first: it puts the package caption into
    // windowTitle.
    label->setText(widget->windowTitle());
    label->setStyleSheet(QStringLiteral("QLabel{background-color: 'transparent';}"));
    ui->presetsTab->tabBar()->setTabButton(index, QTabBar::LeftSide, label);

    // The frame reacts before the preset is forwarded.
    connect(widget, &PresetsWidget::presetSelected, this, &PresetsFrame::_preset_selected);
    connect(widget, &PresetsWidget::presetSelected, this, &PresetsFrame::presetSelected);
    connect(this, &PresetsFrame::requestUnselectItems, widget, &PresetsWidget::on_unselecteItems);
}

void PresetsFrame::unselectItems()
{
    emit requestUnselectItems();
}

void PresetsFrame::_preset_selected(const vPresetTemplate& preset)
{
    switch (_mode) {
    case PopupMode:
        // The popup is closed before presetSelected goes out, so receivers run with it already
        // gone.
        close();
        break;
    case EditMode:
        // Modal: the forwarded presetSelected follows after the properties dialog has closed.
        PresetProperties::editPreset(preset, this);
        break;
    case WizardMode:
        break;
    }
}

void PresetsFrame::keyReleaseEvent(QKeyEvent* event)
{
    // In edit mode the frame sits inside a dialog, and close() would hide it there and leave the
    // dialog empty.
    if (_mode != EditMode && event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        emit presetCanceled();
    }
}

void PresetsFrame::resizeEvent(QResizeEvent* event)
{
    _layout_tab_labels(event->size().width());
}

void PresetsFrame::_layout_tab_labels(int width)
{
    QTabBar* bar = ui->presetsTab->tabBar();
    const int count = ui->presetsTab->count();
    if (count > 0) {
        // With four tabs, a width of 402 gives 100 per tab and labels of 72; a width of 200 gives
        // 50, raised to 78, and labels of 50.
        const int share = std::max(width / count, MinTabWidth);
        for (int i = 0; i < count; ++i) {
            QWidget* label = bar->tabButton(i, QTabBar::LeftSide);
            if (!label)
                continue;
            const int labelWidth = share - TabLabelInset;
            label->setMinimumWidth(labelWidth);
            label->setMaximumWidth(labelWidth);
            const QRect g = label->geometry();
            label->setGeometry(g.x(), g.y(), labelWidth, g.height());
        }
    }
    // The bar is kept as wide as the frame, so the tabs have the whole width to share.
    bar->setMinimumWidth(width);
    bar->updateGeometry();
}
