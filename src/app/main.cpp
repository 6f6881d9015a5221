#include "app/BuildInfo.h"
#include "app/CrashHandler.h"
#include "app/QuillionApp.h"
#include "project/vProjectHandler.h"

#include <QDebug>
#include <QLocale>
#include <QStringList>
#include <QSurfaceFormat>

#include <csignal>
#include <cstdio>

namespace {

struct sigaction sigseg_handler;

void printUsage()
{
    qDebug().noquote() << QStringLiteral("Quillion %1 parameters:").arg(BuildInfo::version());
    const char* lines[] = {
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

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists: the reporter is a copy of this process.
    CrashHandler::startReporter(argc, argv);
    printUsage();

    // A stack overflow leaves no stack for the handler: it runs on one of its own.
    static char handlerStack[256 * 1024];
    stack_t alternate = {};
    alternate.ss_sp = handlerStack;
    alternate.ss_size = sizeof handlerStack;
    const bool ownStack = sigaltstack(&alternate, nullptr) == 0;
    sigseg_handler.sa_handler = handler;
    sigemptyset(&sigseg_handler.sa_mask);
    sigseg_handler.sa_flags = SA_RESTART | (ownStack ? SA_ONSTACK : 0);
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
        CrashHandler::setConsole(true);
        // A console export fails at once on arguments it cannot use, rather
        // than starting a session nobody sees.
        const QString problem = vProjectHandler::consoleExportProblem(arguments);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "quillion: %s\n", problem.toLocal8Bit().constData());
            return 2;
        }
        // It needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
               && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !arguments.contains(QStringLiteral("-platform"))) {
        // Qt would abort on the missing display; say what is wrong instead.
        std::fprintf(stderr, "quillion: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "--export renders without one\n");
        return 1;
    }

    // A compatibility profile: the drawing uses the fixed-function pipeline.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Scaling is decided when the application object is made: set later,
    // it has no effect.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    QuillionApp app(argc, argv);
    QuillionApp::installLook();
    return app.exec();
}
