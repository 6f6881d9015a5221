#include "library/PreviewGenerator.h"

#include "model/RenderParameters.h"

#include <QCoreApplication>

#include <cmath>

PreviewGenerator::PreviewGenerator(QObject* parent) : QThread(parent)
{
}

PreviewGenerator::~PreviewGenerator()
{
    // The mesh copy may still belong to this thread's objects: never leave
    // while it runs.
    wait();
}

void PreviewGenerator::run()
{
    if (generatorMesh.isNull())
        return;
    const QSize size(int(std::lround(generatorArea.width())), int(std::lround(generatorArea.height())));
    QImage image;
    if (!size.isEmpty()) {
        generatorMesh->buildStrokes(&renderContext);
        RenderParameters params;
        params.progressTitle = QString();
        image = generatorMesh->renderPreview(size, &params);
    }
    // The copy was moved here to be built; it goes back to the GUI thread,
    // where its last handle is released.
    if (QCoreApplication* app = QCoreApplication::instance())
        generatorMesh.moveToThread(app->thread());
    emit previewGenerated(image);
}
