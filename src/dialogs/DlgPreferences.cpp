/*
 * Assembles the preferences window and switches between its pages. The constructor lays out the
 * empty frame first, then creates the pages and files them in a map whose integer keys are also
 * stored in the rows of the list. When the selection changes, the key read from the row finds the
 * page in the map, and setPage() makes it the one shown. Edits stay inside the pages until OK,
 * which has the editor and project pages store theirs before the change is announced.
 */
#include "dialogs/DlgPreferences.h"

#include "dialogs/PrefEditor.h"
#include "dialogs/PrefExport.h"
#include "dialogs/PrefProject.h"
#include "model/vEnvironment.h"
#include "plugins/PluginsWidget.h"
#include "plugins/vPluginsManager.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The item data role under which a list row carries the key of its page in _pages.
const int PageRole = Qt::UserRole;

// The # selectors match object names set in _build_form(). Renaming frameContent, frameQuery or
// listPreferences there without changing them here drops their colours with no error.
const char* const StyleSheet =
    "#frameContent { background: #5b5c6b; }"
    "#listPreferences, #frameQuery { background: #434650; }"
    "QLabel { border: none; color: rgb(80, 80, 80); background: transparent; }"
    "QAbstractItemView { background: #ecf1f6; border: none; }"
    "QAbstractItemView::item:selected { color: black; background: #dde3f2; }"
    "QToolButton { border-radius: 3px; border: 1px solid lightgrey; }"
    "QTreeView::item { padding-top: 2px; padding-bottom: 1px; }"
    "QWidget { background: #3a3d49; }"
    "QSlider { background: none; }"
    "QSlider::groove:horizontal { background: grey; height: 2px; }"
    "QSlider::handle:horizontal { background: white; width: 10px; border: 1px solid grey;"
    " border-radius: 6px; margin: -5px 0; }"
    "QSlider::handle:horizontal:pressed { background: #73beff; border: 1px solid #67b1ff; }";

} // namespace

DlgPreferences::DlgPreferences(QWidget* parent) : QDialog(parent)
{
    // The frame and its style sheet first, the pages straight into the
    // content frame: a style sheet set over built pages, or a page moved
    // under it, makes the toolkit restyle every widget of the page again.
    _build_form();
    _editor = new PrefEditor(_content);
    _export = new PrefExport(this);
    _project = new PrefProject(_content);
    _editor->hide();
    _export->hide();
    _project->hide();

    vPluginsManager* plugins = vPluginsManager::instance();
    _plugins = new PluginsWidget(plugins->pluginsDir().path(), plugins->pluginFileNames(), this);
    _plugins->setWindowTitle(tr("Plugins"));
    // QMap iterates in ascending key order, so these keys also fix the order of the rows: Project,
    // Editor, Plugins. Key 0 has to exist, because _current starts at 0 and picks the first page
    // shown. Each row takes its text from the page's window title, so the titles must be set
    // before the loop below.
    _pages.insert(0, _project);
    _pages.insert(1, _editor);
    _pages.insert(2, _plugins);
    for (auto it = _pages.constBegin(); it != _pages.constEnd(); ++it) {
        auto* item = new QTreeWidgetItem(_list, QStringList(it.value()->windowTitle()));
        item->setData(0, PageRole, it.key());
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        if (it.key() == _current)
            item->setSelected(true);
    }
    auto* pagesLayout = _content->layout();
    pagesLayout->addWidget(_project);
    pagesLayout->addWidget(_editor);
    pagesLayout->addWidget(_plugins);

    connect(_ok, &QPushButton::clicked, this, &DlgPreferences::accept);
    connect(_cancel, &QPushButton::clicked, this, &DlgPreferences::reject);
    // Connected after the rows are filled, so selecting the first row above does not run the slot.
    // That is why the first page is shown by a direct call to setPage().
    connect(_list, &QTreeWidget::itemSelectionChanged, this, &DlgPreferences::doPreferenceSelected);
    // This also hides the plugins page, which unlike the others has not been hidden yet.
    setPage(_pages.value(_current));
    _ready = true;
}

void DlgPreferences::_build_form()
{
    setObjectName(QStringLiteral("DlgPreferences"));
    setWindowTitle(tr("Preferences"));
    resize(720, 419);
    setStyleSheet(QLatin1String(StyleSheet));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 12);

    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    auto* listFrame = new QFrame(this);
    listFrame->setObjectName(QStringLiteral("frameQuery"));
    listFrame->setFrameShape(QFrame::NoFrame);
    listFrame->setMinimumWidth(40);
    listFrame->setMaximumWidth(220);
    auto* listLayout = new QVBoxLayout(listFrame);
    listLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(12, 12, 8, 12);
    _list = new QTreeWidget(listFrame);
    _list->setObjectName(QStringLiteral("listPreferences"));
    _list->setColumnCount(1);
    _list->header()->hide();
    _list->setRootIsDecorated(false);
    _list->setFont([] {
        QFont font;
        font.setPointSize(11);
        return font;
    }());
    _list->setIndentation(10);
    _list->setItemsExpandable(false);
    _list->setAnimated(true);
    _list->setWordWrap(true);
    _list->setAttribute(Qt::WA_MacShowFocusRect, false);
    listLayout->addWidget(_list);
    row->addWidget(listFrame);

    _content = new QFrame(this);
    _content->setObjectName(QStringLiteral("frameContent"));
    _content->setFrameShape(QFrame::NoFrame);
    _content->setLineWidth(0);
    auto* contentLayout = new QVBoxLayout(_content);
    contentLayout->setObjectName(QStringLiteral("layoutContent"));
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the page the width left over when the window grows, while the list
    // frame stops at its maximum of 220.
    row->addWidget(_content, 1);
    outer->addLayout(row, 1);
    outer->addSpacing(14);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(14);
    buttons->setContentsMargins(0, 0, 18, 0);
    buttons->addStretch(1);
    _cancel = new QPushButton(tr("Cancel"), this);
    _cancel->setObjectName(QStringLiteral("buttonCancel"));
    buttons->addWidget(_cancel);
    _ok = new QPushButton(tr("OK"), this);
    _ok->setObjectName(QStringLiteral("buttonOK"));
    // Enter presses the default button, so it accepts the dialog unless the focused widget uses
    // the key itself.
    _ok->setDefault(true);
    buttons->addWidget(_ok);
    outer->addLayout(buttons);
}

DlgPreferences::~DlgPreferences() = default;

void DlgPreferences::fillActions(const QList<QAction*>& actions)
{
    // The list is kept for actions(), while the editor page fills its shortcut table from its own
    // copy. Both hold the same action pointers.
    _actions = actions;
    _editor->fillActions(actions);
}

void DlgPreferences::doPreferenceSelected()
{
    if (!_ready)
        return;
    // Clearing the selection leaves the current page in view instead of showing an empty frame.
    // Selecting the row of the page already shown also ends here without a repaint.
    const QList<QTreeWidgetItem*> chosen = _list->selectedItems();
    if (chosen.isEmpty())
        return;
    const int page = chosen.first()->data(0, PageRole).toInt();
    if (page == _current || !_pages.contains(page))
        return;
    _current = page;
    setPage(_pages.value(page));
}

void DlgPreferences::setPage(QWidget* page)
{
    // For a moment between the hiding and the showing no page is visible. Painting is suspended so
    // that this gap does not flicker, and it must be enabled again on every path out. A null page
    // leaves all of them hidden. Neither _current nor the selected row is changed here.
    setUpdatesEnabled(false);
    for (QWidget* each : qAsConst(_pages))
        each->hide();
    if (page)
        page->show();
    setUpdatesEnabled(true);
}

void DlgPreferences::accept()
{
    // The order matters: both pages store their values first, so whoever handles
    // preferencesChanged() finds the new ones, and the dialog closes last. The editor page also
    // gives the actions their new shortcuts in this step.
    _editor->accept();
    _project->accept();
    emit vEnvironment::instance()->preferencesChanged();
    QDialog::accept();
}
