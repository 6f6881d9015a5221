#pragma once

#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"

#include <QImage>
#include <QRectF>
#include <QThread>

// The rendered preview's worker: builds the strokes of a mesh of its own
// (a copy, handed over by the form) and paints it at the size of the area.
class PreviewGenerator : public QThread
{
    Q_OBJECT

public:
    explicit PreviewGenerator(QObject* parent = nullptr);
    ~PreviewGenerator() override;

    TFreeMesh generatorMesh;
    RenderStrokesData renderContext;
    QRectF generatorArea;

signals:
    void previewGenerated(const QImage& image);

protected:
    void run() override;
};
