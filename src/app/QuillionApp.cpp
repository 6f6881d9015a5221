#include "app/QuillionApp.h"

#include "app/MainWindow.h"
#include "model/FontSubstitutions.h"

#include <QEvent>
#include <QFontDatabase>

QuillionApp::QuillionApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    FontSubstitutions::install();
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/resources/fonts/ProximaNova-Semibold.otf"));
    setOrganizationName(QStringLiteral("Orvane"));
    setOrganizationDomain(QStringLiteral("orvane.com"));
    setApplicationName(QStringLiteral("Quillion"));
    _main_window = new MainWindow;
    if (!arguments().contains(QStringLiteral("--export")))
        _main_window->show();
}

QuillionApp::~QuillionApp()
{
    delete _main_window;
}

bool QuillionApp::event(QEvent* event)
{
    // A file handed over by the system opens nothing.
    if (event->type() == QEvent::FileOpen)
        return true;
    return QApplication::event(event);
}
