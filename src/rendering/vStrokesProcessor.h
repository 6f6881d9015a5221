#pragma once

#include "model/TGraphicsGroup.h"

#include <QList>
#include <QObject>

class TStrokesGroup;

// The renderer: turns flagged templates of strokes groups into strokes.
// Only the surface the project controller drives is here so far.
class vStrokesProcessor : public QObject
{
    Q_OBJECT

public:
    explicit vStrokesProcessor(QObject* parent = nullptr);
    ~vStrokesProcessor() override;

    void init(const TGraphicsGroup& root, bool a, bool b, bool c, bool d);
    // The groups a run with false renders.
    void setStrokesToRender(const QList<TStrokesGroup>& groups);
    // Renders synchronously: with true every flagged group under the root,
    // with false the list set before.
    void run(bool all);

public slots:
    void onStartRendering(bool ignoreMask);

private:
    TGraphicsGroup _root;
    QList<TStrokesGroup> _strokes_to_render;
};
