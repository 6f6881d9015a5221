#include "app/CrashHandler.h"
#include "app/QuillionApp.h"
#include "project/vProjectHandler.h"

#include <QColor>
#include <QDebug>
#include <QLocale>
#include <QPalette>
#include <QStringList>
#include <QStyleFactory>
#include <QSurfaceFormat>

#include <csignal>
#include <cstdio>

namespace {

struct sigaction sigseg_handler;

void printUsage()
{
    const char* lines[] = {
        "Quillion 2.31 parameters:",
        "  --reset_settings            - reset application setting",
        "",
        "Console rendering parameter:",
        "Quillion your_file.strx --export img='src_image.jpg' dst='dst_file.eps' res=300",
        "  --export     - rendering and export without UI",
        "       img     - is the path to the image file in one of the formats jpg/bmp/png",
        "       dst     - is the path to the destination file in one of the formats ai/eps/svg/pdf/png/jpg",
        "       res     - resolution in DPI for raster destination files png/jpg",
        "",
        "",
    };
    for (const char* line : lines)
        qDebug().noquote() << line;
}

void installSignalHandler(int signal, const char* expression)
{
    if (sigaction(signal, &sigseg_handler, nullptr) != 0)
        qt_assert(expression, "main", __LINE__);
}

QPalette darkPalette()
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
    palette.setBrush(QPalette::All, QPalette::ToolTipText, Qt::white);
    palette.setBrush(QPalette::All, QPalette::Text, Qt::white);
    palette.setBrush(QPalette::All, QPalette::Button, window);
    palette.setBrush(QPalette::All, QPalette::ButtonText, Qt::white);
    palette.setBrush(QPalette::All, QPalette::BrightText, Qt::red);
    palette.setBrush(QPalette::All, QPalette::Link, highlight);
    palette.setBrush(QPalette::All, QPalette::Highlight, highlight);
    palette.setBrush(QPalette::All, QPalette::HighlightedText, Qt::black);
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::Text, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    palette.setBrush(QPalette::Disabled, QPalette::HighlightedText, disabled);
    return palette;
}

} // namespace

int main(int argc, char** argv)
{
    printUsage();

    sigseg_handler.sa_handler = handler;
    sigemptyset(&sigseg_handler.sa_mask);
    sigseg_handler.sa_flags = SA_RESTART;
    installSignalHandler(SIGSEGV, "!sigaction(SIGSEGV, &sigseg_handler, nullptr)");
    installSignalHandler(SIGABRT, "!sigaction(SIGABRT, &sigseg_handler, nullptr)");
    installSignalHandler(SIGFPE, "!sigaction(SIGFPE, &sigseg_handler, nullptr)");
    installSignalHandler(SIGILL, "!sigaction(SIGILL, &sigseg_handler, nullptr)");
    installSignalHandler(SIGINT, "!sigaction(SIGINT, &sigseg_handler, nullptr)");
    installSignalHandler(SIGTERM, "!sigaction(SIGTERM, &sigseg_handler, nullptr)");

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.contains(QStringLiteral("--export"))) {
        // A console export fails at once on arguments it cannot use, rather
        // than starting a session nobody sees.
        const QString problem = vProjectHandler::consoleExportProblem(arguments);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "quillion: %s\n", problem.toLocal8Bit().constData());
            return 2;
        }
        // It needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // A compatibility profile: the drawing uses the fixed-function pipeline.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);

    QuillionApp app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
    return app.exec();
}
