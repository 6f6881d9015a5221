// The canvas context menu, made of the window's own edit actions, and the
// small measurement-unit menu of the view's ruler corner.

#include "app/MainWindow.h"
#include "app/MainWindowUi.h"
#include "library/vGallery.h"
#include "library/vGalleriesManager.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QContextMenuEvent>
#include <QMenu>

// Builds two popup menus and shows them at the event's position, or at the cursor when there is no
// event. The canvas menu borrows the window's own actions, so their slots and enabled state carry
// over, and it grows with the selection. The ruler menu sends a unit code to vEnvironment. Both
// handlers wait in exec(), which runs its own event loop until the menu closes.
void MainWindow::_context_menu_requested(QWidget*, QContextMenuEvent* event)
{
    // The menu lives while it is shown and is freed once it has closed;
    // a request while another is open gets its own.
    auto* menu = new QMenu(this);
    _context_menu = menu;
    _context_menu_kept = true;
    vEnvironment* hub = vEnvironment::instance();
    connect(menu, &QMenu::aboutToHide, hub, &vEnvironment::onContextHide);
    createContextMenu(menu);
    // Set before exec(), which does not return while the menu is open.
    hub->setProperty("__context_shown", true);
    const QPoint at = event ? event->globalPos() : QCursor::pos();
    // The window may be destroyed while exec() waits and would take the menu, its child, with it;
    // the pointer then reads null and nothing is freed twice.
    const QPointer<QMenu> alive(menu);
    menu->exec(at);
    if (alive)
        alive->deleteLater();
}

void MainWindow::createContextMenu(QMenu* menu)
{
    if (!menu)
        return;
    menu->clear();
    for (QAction* action : {ui->actionCopy, ui->actionCut, ui->actionPaste, ui->actionPaste_in_Front,
                            ui->actionPaste_in_Back, ui->actionDuplicate, ui->actionDuplicate_to_Back,
                            ui->actionCopy_AICB})
        menu->addAction(action);
    menu->addSeparator();
    menu->addAction(ui->actionDelete);

    const TGraphicsGroup selection = _view->selection(false);
    const int selected = selection.isNull() ? 0 : selection->getChildsCount();
    if (selected == 0)
        return;
    if (selected == 1) {
        menu->addSeparator();
        QMenu* order = menu->addMenu(tr("Order"));
        order->setObjectName(QStringLiteral("contextOrderMenu"));
        _create_order_actions(order, selection->childAt(0));
    }
    if (!vGalleriesManager::loadedGalleries().isEmpty()) {
        menu->addSeparator();
        QMenu* galleries = menu->addMenu(tr("Add to Gallery"));
        galleries->setObjectName(QStringLiteral("contextGalleriesMenu"));
        // The submenu reports the actions inside it through its own signal, so one connection made
        // before the filling is enough.
        connect(galleries, &QMenu::triggered, this, &MainWindow::_add_to_gallery_action_triggered);
        vGalleriesManager::createGalleriesMenu(galleries);
    }
}

// The object is not read here: the order slots act on _menu_group and _menu_object.
void MainWindow::_create_order_actions(QMenu* menu, const TGraphicsBase&)
{
    menu->addAction(ui->actionBring_to_Front);
    menu->addAction(ui->actionBring_Forward);
    menu->addSeparator();
    menu->addAction(ui->actionSend_to_Back);
    menu->addAction(ui->actionSend_Backward);
}

void MainWindow::_context_measurements_menu_requested(QWidget* widget, QContextMenuEvent* event)
{
    // exec() blocks until the menu closes, so the menu can live on the stack.
    QMenu menu(widget);
    menu.setObjectName(QStringLiteral("measurementsMenu"));
    menu.addAction(tr("Millimeters"), this, &MainWindow::_set_mm);
    menu.addAction(tr("Inches"), this, &MainWindow::_set_inch);
    menu.addAction(tr("Pixels"), this, &MainWindow::_set_px);
    menu.exec(event ? event->globalPos() : QCursor::pos());
}

void MainWindow::_set_mm()
{
    // Unit codes sent by the three slots: 0 pixels, 1 millimetres, 2 inches.
    vEnvironment::requestMeasurentChange(1);
}

void MainWindow::_set_inch()
{
    vEnvironment::requestMeasurentChange(2);
}

void MainWindow::_set_px()
{
    vEnvironment::requestMeasurentChange(0);
}
