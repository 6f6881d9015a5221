// Every QML document of the panel resources loads against the real bridge
// with no QML warning: a module that is not installed, a ReferenceError or a
// TypeError is a panel that shows nothing or half of itself to the user.

#include "PanelTestSupport.h"

#include "panels/vImageProvider.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

using namespace paneltest;

namespace {

QStringList collected;
QtMessageHandler previousHandler = nullptr;

void collectQmlMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        collected << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

// Installs the collector for one scope: the messages of that scope only.
struct MessageCollector
{
    MessageCollector()
    {
        collected.clear();
        previousHandler = qInstallMessageHandler(collectQmlMessages);
    }
    ~MessageCollector() { qInstallMessageHandler(previousHandler); }
};

QStringList panelDocuments()
{
    QStringList documents;
    QDirIterator it(QStringLiteral(":/qml/resources/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        documents << it.next();
    documents.sort();
    return documents;
}

} // namespace

TEST_F(PanelScene, EveryPanelDocumentLoadsWithoutQmlWarnings)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    engine.rootContext()->setContextProperty(QStringLiteral("devicePixelRatio"), 1);
    // As in the main window: every panel engine has the previews' provider.
    engine.addImageProvider(QStringLiteral("previews"), new vImageProvider(bridge));
    const QStringList documents = panelDocuments();
    // The shared controls at least; a missing resource file shows here.
    for (const char* name : {"SpinEdit.qml", "SliderButton.qml", "PropertyEdit.qml", "Global.js"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/qml/resources/qml/") + QLatin1String(name))) << name;
    ASSERT_GE(documents.size(), 13);

    QQuickWindow window;
    window.resize(300, 400);
    for (const QString& path : documents) {
        SCOPED_TRACE(path.toStdString());
        MessageCollector collector;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + path));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> object(component.create());
        ASSERT_TRUE(object) << component.errorString().toStdString();
        if (auto* item = qobject_cast<QQuickItem*>(object.get())) {
            item->setParentItem(window.contentItem());
            item->setSize(QSizeF(200, 40));
        }
        QCoreApplication::processEvents();
        object.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(collected.isEmpty()) << collected.join(QLatin1Char('\n')).toStdString();
    }
}
