#pragma once

#include <QColor>
#include <QString>

class GraphicsBaseData;

// QPainter render options handed to renderTo and to previews.
class RenderParameters
{
public:
    bool vectorOutput = false;
    bool buildPreviews = false;
    double detail = 1.0;
    QString progressTitle;
    int previewHeight = 256;
    QColor background = QColor(Qt::transparent);
    bool coarseSteps = true;
    int templateIndex = -1;
    QColor paperColor = QColor(0xFF, 0xFF, 0xFF, 0xFF);
    bool exporting = false;
    // The object a preview is drawn of: it and its owners count as shown, so
    // that the picture of a hidden object is what it draws once shown again.
    // What is hidden inside it still draws nothing.
    const GraphicsBaseData* previewOf = nullptr;
};
