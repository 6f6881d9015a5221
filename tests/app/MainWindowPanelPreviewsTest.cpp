// Each panel scene of the main window fetches its pictures from its own
// "previews" image provider, bound to the window's panel bridge.

#include "MainWindowTestSupport.h"

#include "PanelSupport.h"
#include "panels/vDataServer.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>

using namespace windowtest;

namespace {

// An Image of the scene showing "image://previews/<id>", loaded.
std::unique_ptr<QObject> shownImage(QQmlEngine* engine, const QString& id, const QSize& sourceSize)
{
    QQmlComponent component(engine);
    component.setData(QStringLiteral("import QtQuick 2.0\nImage { cache: false; sourceSize.width: %1; "
                                     "sourceSize.height: %2; source: \"image://previews/%3\" }")
                          .arg(sourceSize.width())
                          .arg(sourceSize.height())
                          .arg(id)
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> image(component.create());
    EXPECT_TRUE(image) << component.errorString().toStdString();
    return image;
}

} // namespace

TEST_F(MainWindowTest, EachPanelSceneHasItsOwnPreviewProviderOnTheWindowsBridge)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    auto* bridge = window->findChild<vDataServer*>();
    ASSERT_TRUE(bridge);
    ASSERT_GT(bridge->modelItemsCount(), 0);
    const int rowId = bridge->modelItemAt(0)->objectId();

    const QList<QtQuick2ApplicationViewer*> views = paneltest::panels();
    ASSERT_EQ(views.size(), 2);
    EXPECT_NE(views.at(0)->engine()->imageProvider(QStringLiteral("previews")),
              views.at(1)->engine()->imageProvider(QStringLiteral("previews")));
    for (QtQuick2ApplicationViewer* view : views) {
        auto* provider =
            static_cast<QQuickImageProvider*>(view->engine()->imageProvider(QStringLiteral("previews")));
        ASSERT_TRUE(provider);
        EXPECT_EQ(provider->imageType(), QQmlImageProviderBase::Pixmap);

        // A kind icon at its own size, whatever the Image asks.
        const auto icon = shownImage(view->engine(), QStringLiteral("tmplicon-16781571"), QSize(20, 20));
        ASSERT_TRUE(icon);
        ASSERT_TRUE(waitFor([&] { return icon->property("status").toInt() == 1; }));
        EXPECT_EQ(icon->property("implicitWidth").toInt(), 64);

        // A row's picture at the size the row asks for.
        const auto row = shownImage(view->engine(), QString::number(rowId), QSize(40, 24));
        ASSERT_TRUE(row);
        ASSERT_TRUE(waitFor([&] { return row->property("status").toInt() == 1; }));
        EXPECT_EQ(row->property("implicitWidth").toInt(), 40);
        EXPECT_EQ(row->property("implicitHeight").toInt(), 24);

        // An id that names nothing leaves the Image without a picture.
        const auto none = shownImage(view->engine(), QStringLiteral("tmplicon-abc"), QSize());
        ASSERT_TRUE(none);
        ASSERT_TRUE(waitFor([&] { return none->property("status").toInt() != 2; }));
        EXPECT_EQ(none->property("status").toInt(), 3);
        EXPECT_EQ(none->property("implicitWidth").toInt(), 0);
    }
}
