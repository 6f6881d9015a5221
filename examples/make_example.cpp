// Writes the example project with the program's own project writer:
//   quillion_make_example FILE.strx
#include "ExampleProject.h"

#include "project/vProjectHandler.h"

#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

// Encodes the whole document in memory before it opens the output, so a document that cannot be
// encoded never touches FILE. Exits with 2 for a wrong argument count and 1 when encoding or
// writing fails; a short write counts as a failure, and QSaveFile replaces an existing file only
// at commit.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.strx\n", argv[0]);
        return 2;
    }
    QByteArray bytes;
    QString error;
    if (!vProjectHandler::projectFileBytes(example::exampleDocument(), Qt::white, bytes, &error)) {
        std::fprintf(stderr, "cannot write the example project: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
