/*
 * Starts the process-wide setup in a fixed order: font substitutions, then the names, then the
 * main window, which this object owns through a plain pointer and deletes itself. The look is
 * separate: the constructor does not call installLook(), so whoever creates the application does
 * that. installLook() takes its colours from darkPalette(), which builds a new palette on each
 * call and changes no application state.
 */
#include "app/QuillionApp.h"

#include "app/MainWindow.h"
#include "model/FontSubstitutions.h"

#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>

QuillionApp::QuillionApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The look's own family is not shipped: the substitutions name the free
    // family that stands for it.
    FontSubstitutions::install();
    // Default-constructed QSettings and the application folders of QStandardPaths are derived from
    // these names, so they are set before the main window is built.
    setOrganizationName(QStringLiteral("Orvane"));
    setOrganizationDomain(QStringLiteral("orvane.com"));
    setApplicationName(QStringLiteral("Quillion"));
    _main_window = new MainWindow;
    // The option must match a whole argument: "--export=x" would still show the window. The window
    // is made in both cases and merely stays hidden for an export.
    if (!arguments().contains(QStringLiteral("--export")))
        _main_window->show();
}

QuillionApp::~QuillionApp()
{
    // Deleted in the body, while the QApplication base is still alive: widgets must not outlive
    // it.
    delete _main_window;
}

bool QuillionApp::event(QEvent* event)
{
    // A file handed over by the system opens nothing.
    if (event->type() == QEvent::FileOpen)
        return true;
    return QApplication::event(event);
}

void QuillionApp::installLook()
{
    // QApplication takes ownership of the style object.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette palette = darkPalette();
    QApplication::setPalette(palette);
    // Tool tips take their own palette, not the application's.
    QToolTip::setPalette(palette);
}

QPalette QuillionApp::darkPalette()
{
    QPalette palette;
    const QColor window(0x43, 0x46, 0x50);
    const QColor highlight(0x2a, 0x82, 0xda);
    const QColor disabled(0x7f, 0x7f, 0x7f);
    palette.setBrush(QPalette::All, QPalette::Window, window);
    palette.setBrush(QPalette::All, QPalette::WindowText, Qt::white);
    palette.setBrush(QPalette::All, QPalette::Base, QColor(0x19, 0x19, 0x19));
    palette.setBrush(QPalette::All, QPalette::AlternateBase, window);
    palette.setBrush(QPalette::All, QPalette::ToolTipBase, Qt::white);
    // Dark text on the white tool tip: white on white could not be read.
    palette.setBrush(QPalette::All, QPalette::ToolTipText, QColor(0x19, 0x19, 0x19));
    palette.setBrush(QPalette::All, QPalette::Text, Qt::white);
    palette.setBrush(QPalette::All, QPalette::Button, window);
    palette.setBrush(QPalette::All, QPalette::ButtonText, Qt::white);
    palette.setBrush(QPalette::All, QPalette::BrightText, Qt::red);
    palette.setBrush(QPalette::All, QPalette::Link, highlight);
    palette.setBrush(QPalette::All, QPalette::Highlight, highlight);
    palette.setBrush(QPalette::All, QPalette::HighlightedText, Qt::black);
    // QPalette::All above wrote the disabled group too, so these entries must come after it or
    // they would be overwritten.
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::Text, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    palette.setBrush(QPalette::Disabled, QPalette::HighlightedText, disabled);
    return palette;
}
