#pragma once

#include <QObject>

// The project controller. For now it is only its singleton pointer, which the
// environment hub hands out and never creates.
class vProjectHandler : public QObject
{
    Q_OBJECT

public:
    static vProjectHandler* _instance;
};
