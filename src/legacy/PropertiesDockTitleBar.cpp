/*
 * Builds a dock's title bar and lets its buttons act on the dock. A click first goes out as
 * closeDock, flatDock or refreshProperties and then reaches a private slot, which for the first
 * two closes the dock or toggles its floating state. The float button's picture follows the dock's
 * topLevelChanged and not the click, so it also changes when the user drags the dock. Both
 * pictures sit in one store under the application object; the static getters read that store
 * without creating it.
 */
#include "legacy/PropertiesDockTitleBar.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The name by which iconStore finds the store among the application's direct children, so no
// static pointer is left behind when the application goes.
const char* const StoreName = "PropertiesDockTitleBar.icons";

// The bars' shared icons, a child of the application object: they go when it
// goes, while the platform that made their pixmaps is still there.
class DockIconStore : public QObject
{
public:
    explicit DockIconStore(QObject* application) : QObject(application)
    {
        setObjectName(QLatin1String(StoreName));
    }

    QIcon _dock_icon;
    QIcon _undock_icon;
    bool _initialized = false;
};

// Searches from the current application object on each call. With create false a missing store
// gives null, and so does a missing application with either value.
DockIconStore* iconStore(bool create)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    // DockIconStore has no Q_OBJECT, so findChild cannot search by its type: the search goes by
    // name, and the cast turns down an unrelated object of that name.
    auto* store = dynamic_cast<DockIconStore*>(
        application->findChild<QObject*>(QLatin1String(StoreName), Qt::FindDirectChildrenOnly));
    if (!store && create)
        store = new DockIconStore(application);
    return store;
}

const char* const ButtonStyle = "QToolButton\n{\n\tBorder: none;\n}";

QToolButton* barButton(QWidget* parent, const char* name, const char* style, const QString& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // Matches the bar's maximum height of 18, so a button fits without being cut off.
    button->setMaximumSize(18, 18);
    button->setStyleSheet(QLatin1String(style));
    button->setIcon(QIcon(icon));
    button->setAutoRaise(true);
    return button;
}

} // namespace

PropertiesDockTitleBar::PropertiesDockTitleBar(const QString& title, QDockWidget* dock) : QFrame(dock), _dock(dock)
{
    // Must come first: the connections below need the buttons it creates.
    _build_form();
    // Qt calls receivers in the order of their connection, so these signals go out before the
    // slots below change the dock. A directly connected listener to flatDock still sees the old
    // isFloating().
    connect(_close_button, &QToolButton::clicked, this, &PropertiesDockTitleBar::closeDock);
    connect(_flat_button, &QToolButton::clicked, this, &PropertiesDockTitleBar::flatDock);
    connect(_refresh_button, &QToolButton::clicked, this, &PropertiesDockTitleBar::refreshProperties);
    _title_label->setText(title);
    connect(_close_button, &QToolButton::clicked, this, &PropertiesDockTitleBar::_close_dock);
    connect(_flat_button, &QToolButton::clicked, this, &PropertiesDockTitleBar::_flat_dock);
    connect(_refresh_button, &QToolButton::clicked, this, &PropertiesDockTitleBar::_refresh_properties);
    if (_dock)
        connect(_dock, &QDockWidget::topLevelChanged, this, &PropertiesDockTitleBar::_top_level_changed);

    DockIconStore* store = iconStore(true);
    if (store && !store->_initialized) {
        store->_dock_icon = QIcon(QStringLiteral(":/images/resources/dock.png"));
        store->_undock_icon = QIcon(QStringLiteral(":/images/resources/undock.png"));
        store->_initialized = true;
    }
}

PropertiesDockTitleBar::~PropertiesDockTitleBar() = default;

void PropertiesDockTitleBar::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PropertiesDockTitleBar"));
    resize(336, 18);
    setMaximumSize(QWIDGETSIZE_MAX, 18);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setWindowTitle(tr("Frame"));
    // Reaches the child buttons too, but a widget's own style sheet takes precedence over its
    // parent's: the borderless rule from barButton wins, while the hover and pressed backgrounds
    // apply.
    setStyleSheet(QStringLiteral(
        "*{ font-size: 10px;}\nQToolButton{\nbackground-color: transparent;\ncolor: rgb(222, 222, 222);\n"
        "border: 1px solid lightgray;\nborder-radius: 3px;\n}\nQToolButton:hover{\n"
        "background-color: rgb(200, 200, 200);\nborder: 1px lightgray;\n}\n"
        "QToolButton:pressed, QToolButton:checked{\nbackground-color: qradialgradient(spread:pad, cx:0.5, "
        "cy:0.532, radius:0.96, fx:0.500172, fy:0.458, stop:0 rgba(158, 158, 158, 255), stop:1 rgba(91, 91, 91, "
        "255));\n}\n"));

    _layout = new QHBoxLayout(this);
    _layout->setObjectName(QStringLiteral("horizontalLayout"));
    _layout->setSpacing(2);
    _layout->setContentsMargins(0, 0, 0, 0);

    _close_button = barButton(this, "closeButton", ButtonStyle, QStringLiteral(":/images/resources/close.png"));
    _layout->addWidget(_close_button);
    _flat_button = barButton(this, "flatButton", ButtonStyle, QStringLiteral(":/images/resources/undock.png"));
    _flat_button->setText(QStringLiteral("_"));
    _layout->addWidget(_flat_button);
    _title_label = new QLabel(this);
    _title_label->setObjectName(QStringLiteral("titleLabel"));
    _title_label->setAlignment(Qt::AlignCenter);
    _title_label->setText(tr("TextLabel"));
    _layout->addWidget(_title_label);
    _refresh_button = barButton(this, "refreshButton", "QToolButton\n{\n\tborder: none;\n}",
                                QStringLiteral(":/images/resources/refresh.png"));
    _layout->addWidget(_refresh_button);
}

void PropertiesDockTitleBar::setButtons(bool close, bool flat, bool refresh)
{
    _close_button->setVisible(close);
    _flat_button->setVisible(flat);
    _refresh_button->setVisible(refresh);
}

QIcon PropertiesDockTitleBar::dockIcon()
{
    const DockIconStore* store = iconStore(false);
    return store ? store->_dock_icon : QIcon();
}

QIcon PropertiesDockTitleBar::undockIcon()
{
    const DockIconStore* store = iconStore(false);
    return store ? store->_undock_icon : QIcon();
}

bool PropertiesDockTitleBar::iconsInitialized()
{
    const DockIconStore* store = iconStore(false);
    return store && store->_initialized;
}

void PropertiesDockTitleBar::_close_dock()
{
    // _dock is a QPointer, so the test covers a bar made without a dock as well as a dock already
    // destroyed.
    if (_dock)
        _dock->close();
}

void PropertiesDockTitleBar::_flat_dock()
{
    if (_dock)
        _dock->setFloating(!_dock->isFloating());
}

void PropertiesDockTitleBar::_refresh_properties() {}

void PropertiesDockTitleBar::_top_level_changed(bool floating)
{
    // _build_form starts with the undock picture, which suits a docked panel; after that only this
    // slot changes it.
    _flat_button->setIcon(floating ? dockIcon() : undockIcon());
}
