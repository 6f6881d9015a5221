/*
 * Offers the template kinds as a list of icons and signals the type code of the one clicked. Items
 * are filled once, at construction, from a fixed table and then from the plug-ins, with the code
 * stored under TypeRole. showPopup puts the list into a window of its own that closes on either
 * signal. A click, the close button and Escape share one order: the list closes itself, then
 * emits.
 */
#include "legacy/TemplatesList.h"

#include "plugins/ICustomTemplatePlugin.h"
#include "plugins/vPluginsManager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QModelIndex>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct BuiltInKind
{
    const char* text;
    const char* icon;
    unsigned int type;
};

// The order here is the order of the rows; setSelected and the click handler go by the code, so
// rows can be moved freely.
const BuiltInKind BuiltInKinds[] = {
    {"Linear", ":/images/tmpl_lines.png", 0x1001101u},
    {"Sigmoid", ":/images/tmpl_sigmoids.png", 0x1001102u},
    {"Circles", ":/images/tmpl_circles.png", 0x1001103u},
    {"Radial", ":/images/tmpl_radials.png", 0x1001104u},
    {"Spiral", ":/images/tmpl_spiral.png", 0x1001105u},
    {"Halftone", ":/images/tmpl_halftone.png", 0x1001106u},
    {"Wireframes", ":/images/tmpl_contours.png", 0x1001107u},
    {"Peano", ":/images/tmpl_peano.png", 0x1001108u},
    {"Trace", ":/images/tmpl_trace.png", 0x1001109u},
};

} // namespace

TemplatesList::TemplatesList(QWidget* parent)
    : QFrame(parent)
{
    _build_form();
    _fill_items();
    // Joins on_listWidget_clicked and on_toolButton_clicked to the children named listWidget and
    // toolButton. It has to follow _build_form, and renaming a child there cuts its slot off.
    QMetaObject::connectSlotsByName(this);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

TemplatesList::~TemplatesList() = default;

void TemplatesList::_build_form()
{
    setObjectName(QStringLiteral("TemplatesList"));
    setWindowModality(Qt::ApplicationModal);
    resize(289, 280);
    setStyleSheet(QString());
    setWindowTitle(tr("Templates"));

    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    auto* header = new QHBoxLayout();
    header->setObjectName(QStringLiteral("horizontalLayout"));
    header->setSpacing(0);
    int left = 0, top = 0, right = 0, bottom = 0;
    header->getContentsMargins(&left, &top, &right, &bottom);
    header->setContentsMargins(left, top, 0, bottom);

    _close_button = new QToolButton(this);
    _close_button->setObjectName(QStringLiteral("toolButton"));
    _close_button->setText(QStringLiteral("..."));
    QIcon close;
    close.addFile(QStringLiteral(":/images/resources/close.png"), QSize(), QIcon::Normal, QIcon::Off);
    _close_button->setIcon(close);
    _close_button->setStyleSheet(QStringLiteral("QToolButton { border: 0px; background-color: transparent; }"));
    header->addWidget(_close_button);

    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("label"));
    _label->setText(tr("Select template"));
    _label->setAlignment(Qt::AlignCenter);
    header->addWidget(_label);
    column->addLayout(header);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("listWidget"));
    QFont font = _list->font();
    font.setPointSize(10);
    _list->setFont(font);
    _list->setFrameShape(QFrame::Box);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setProperty("showDropIndicator", false);
    _list->setDragDropMode(QAbstractItemView::NoDragDrop);
    _list->setIconSize(QSize(55, 55));
    _list->setTextElideMode(Qt::ElideNone);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    _list->setMovement(QListView::Static);
    _list->setResizeMode(QListView::Adjust);
    _list->setLayoutMode(QListView::SinglePass);
    // With icons of 55 pixels, a cell 90 high leaves 35 for the name, which wraps inside the 60
    // pixel width.
    _list->setGridSize(QSize(60, 90));
    _list->setViewMode(QListView::IconMode);
    _list->setWordWrap(true);
    _list->setSelectionRectVisible(false);
    // Sorting by name would undo the order in which _fill_items adds the rows.
    _list->setSortingEnabled(false);
    column->addWidget(_list);
}

void TemplatesList::_fill_items()
{
    for (const BuiltInKind& kind : BuiltInKinds) {
        // Passing the list as parent both appends the item and hands it over to the list for
        // deletion.
        auto* item = new QListWidgetItem(QIcon(QString::fromLatin1(kind.icon)), tr(kind.text), _list);
        // The code is stored as an int and read back with toInt or toUInt; the values in the table
        // fit in a positive int, so both give the same number.
        item->setData(TypeRole, int(kind.type));
    }
    // The host keeps its plug-ins in a hash; ordered by type code, the
    // plug-in kinds keep their places from one start to the next.
    vPluginsManager* host = vPluginsManager::instance();
    QList<unsigned int> types = host->templateTypes();
    std::sort(types.begin(), types.end());
    for (unsigned int type : qAsConst(types)) {
        ICustomTemplatePlugin* plugin = host->templatePlugin(type);
        if (!plugin)
            continue;
        auto* item = new QListWidgetItem(QIcon(plugin->icon()), plugin->name(), _list);
        item->setData(TypeRole, plugin->type());
    }
}

void TemplatesList::unselectItems()
{
    _list->clearSelection();
}

void TemplatesList::setSelected(unsigned int type)
{
    for (int row = 0; row < _list->count(); ++row) {
        if (_list->item(row)->data(TypeRole).toUInt() == type) {
            _list->setCurrentRow(row);
            return;
        }
    }
    _list->setCurrentRow(-1);
}

QRect TemplatesList::popupGeometry(const QPoint& globalTopLeft, const QRect& available)
{
    QRect r(globalTopLeft, QSize(PopupSize, PopupSize));
    // A rectangle that fits is left alone even when it is nearer to an edge than the margin: in an
    // area from 0,0 of 1920 x 1080, a corner at 5,5 stays there.
    if (available.contains(r))
        return r;
    // Once one side sticks out, the margin is kept on both axes. In that same area a corner at
    // 5,900 becomes 10,770: the left edge moves to 10 and the bottom edge to 1079 - 10 = 1069. One
    // edge per axis is corrected, so both margins can hold only where the area measures at least
    // 320 pixels that way.
    if (r.left() < available.left() + PopupMargin)
        r.moveLeft(available.left() + PopupMargin);
    else if (r.right() > available.right() - PopupMargin)
        r.moveRight(available.right() - PopupMargin);
    if (r.bottom() > available.bottom() - PopupMargin)
        r.moveBottom(available.bottom() - PopupMargin);
    else if (r.top() < available.top() + PopupMargin)
        r.moveTop(available.top() + PopupMargin);
    return r;
}

TemplatesList* TemplatesList::showPopup(const QPoint& globalTopLeft)
{
    auto* popup = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // A popup closed by a click elsewhere is closed, not cancelled: it must
    // go then too, or every open would leave one more hidden window behind.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(2, 2, 2, 2);
    // The list is a child of the popup and dies with it, so a caller must not use the returned
    // pointer once the popup has closed and been deleted.
    auto* list = new TemplatesList(popup);
    layout->addWidget(list);
    // Connected before any user's slot: the popup is closed (and so deleted
    // later) before the choice is acted on.
    connect(list, &TemplatesList::templateSelected, popup, &QWidget::close);
    connect(list, &TemplatesList::templatesCanceled, popup, &QWidget::close);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the available area is the popup's own rectangle, which popupGeometry
    // returns unmoved.
    const QRect available = screen ? screen->availableGeometry() : QRect(globalTopLeft, QSize(PopupSize, PopupSize));
    popup->setGeometry(popupGeometry(globalTopLeft, available));
    popup->show();
    popup->activateWindow();
    return list;
}

void TemplatesList::on_listWidget_clicked(QModelIndex index)
{
    // An invalid index is still reported, as type 0.
    const int type = index.isValid() ? index.data(TypeRole).toInt() : 0;
    // This hides only the list; the window around it closes on the signal below. That close merely
    // schedules the deletion, so the list is still alive while the remaining slots run.
    close();
    emit templateSelected(uint(type));
}

void TemplatesList::on_toolButton_clicked()
{
    close();
    emit templatesCanceled();
}

// A released Escape takes the same path as the close button.
void TemplatesList::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return;
    event->accept();
    close();
    emit templatesCanceled();
}
