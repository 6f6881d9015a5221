/*
 * Builds a dock with a fixed look and an empty contents widget, and titles it with the caller's
 * text. The style sheet set on the dock also reaches the widgets placed inside it, so a panel
 * takes on the same colours without setting them.
 */
#include "app/vDockWidget.h"

#include <QCoreApplication>

vDockWidget::vDockWidget(const QString& title, QWidget* parent)
    : QDockWidget(parent)
{
    // Each dock starts with the same name. QMainWindow tells docks apart by object name when it
    // saves its state, so a window that does this needs a distinct name per dock.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("vDockWidget"));
    resize(220, 294);
    setMinimumSize(220, 38);
    setStyleSheet(styleSheetText());
    // Made without a parent: setWidget makes the dock its owner.
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    setWidget(contents);
    setWindowTitle(QCoreApplication::translate("vDockWidget", "DockWidget"));
    setWindowTitle(title);
}

QString vDockWidget::styleSheetText()
{
    // The title's left padding of 40 clears both buttons, which start at 6 and 22 and are 12 wide
    // plus a thin border; the equal right padding keeps the text centred. In a vertical scroll bar
    // 12 wide, margins of 2 on each side leave a handle of 8, so its radius of 4 rounds the ends
    // fully.
    return QStringLiteral(
        "QWidget { background-color: #44474e; color: #eef1f8; font-size: 11px; }\n"
        "QWidget:disabled { color: #8e9198; }\n"
        "QScrollBar { border: none; background: #44474e; }\n"
        "QScrollBar::disabled { background-color: transparent; }\n"
        "QScrollBar::handle { background: #30333a; border-radius: 4px; }\n"
        "QScrollBar::handle:disabled { background: none; }\n"
        "QScrollBar::add-line:horizontal { background: none; subcontrol-origin: margin; }\n"
        "QScrollBar::sub-line { background: none; subcontrol-origin: margin; }\n"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n"
        "QScrollBar:vertical { width: 12px; padding-top: 2px; padding-bottom: 2px; }\n"
        "QScrollBar::handle:vertical { min-height: 20px; margin-left: 2px; margin-right: 2px; }\n"
        "QScrollBar::add-line:vertical { height: 0px; subcontrol-position: bottom; }\n"
        "QScrollBar::sub-line:vertical { height: 0px; subcontrol-position: top; }\n"
        "QToolButton { background-color: #30333a; border: 1px solid #30333a; border-radius: 3px; }\n"
        "QToolButton:hover { border: 1px solid gray; }\n"
        "QToolButton:pressed, QToolButton:checked { background-color: lightgray; }\n"
        "QTreeWidget { background-color: #30333a; border: 1px solid #30333a; color: white; }\n"
        "QDockWidget::title { background: #30333a; text-align: center; padding-left: 40px; padding-right: 40px; }\n"
        "QDockWidget::close-button { subcontrol-position: left; position: absolute; left: 6px; "
        "border: 1px solid transparent; background: transparent; image: url(:/images/resources/title_close.png); "
        "width: 12; height: 12; }\n"
        "QDockWidget::float-button { subcontrol-position: left; position: absolute; left: 22px; "
        "border: 1px solid transparent; background: transparent; image: url(:/images/resources/title_float.png); "
        "width: 12; height: 12; }\n"
        "QDockWidget::close-button:hover { image: url(:/images/resources/title_close_hover.png); }\n"
        "QDockWidget::float-button:hover { image: url(:/images/resources/title_float_hover.png); }\n");
}
