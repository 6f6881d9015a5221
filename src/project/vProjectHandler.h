#pragma once

#include "rendering/vStrokesProcessor.h"

#include <QObject>

// The project controller. For now it is its singleton pointer, which the
// environment hub hands out and never creates, and the renderer of the
// document in the view, whose vertex store the painting reads.
class vProjectHandler : public QObject
{
    Q_OBJECT

public:
    static vProjectHandler* _instance;

    vStrokesProcessor& processor() { return _processor; }

private:
    vStrokesProcessor _processor;
};
