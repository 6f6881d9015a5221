#pragma once

#include <QObject>

// Relays the progress of a template kind's long-running worker to whoever
// follows the template's render.
class RenderingProgressNotifier : public QObject
{
    Q_OBJECT

public:
    explicit RenderingProgressNotifier(QObject* parent = nullptr);
    ~RenderingProgressNotifier() override;

signals:
    void renderingProgress(int value);

public slots:
    void continueProgress(int value);
};
