// Runs the QML test cases of the panels' controls against a recording bridge,
// with the panels' three modules registered as the application registers them.
#include "QmlTestServer.h"

#include "panels/ModelItem.h"
#include "panels/vDataProvider.h"
#include "panels/vDataServer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

class QmlTestSetup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        qmlRegisterType<vDataServer>("com.orvane.DataServer", 1, 0, "DataServer");
        qmlRegisterType<ModelItem>("com.orvane.ModelItem", 1, 0, "ModelItem");
        qmlRegisterType<vDataProvider>("com.orvane.DataProvider", 1, 0, "DataProvider");
        auto* server = new QmlTestServer(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("dataServer"), server);
        engine->rootContext()->setContextProperty(QStringLiteral("devicePixelRatio"), 1);
    }
    void cleanupTestCase()
    {
        // Items a case destroyed go with deleteLater; the runner ends without
        // another turn of the event loop, and their textures would outlive it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(quillion_qml_controls, QmlTestSetup)

#include "QmlTestMain.moc"
