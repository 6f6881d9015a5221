#pragma once

#include <QObject>

// A plug-in library that offers neither interface of the host.
class SampleBarePlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.quillion.tests.Nothing")
};
