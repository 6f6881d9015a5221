// The README's picture of the window: the bundled example opened in a real
// window, grabbed once the page is rendered. Written only where
// QUILLION_SCREENSHOT names the file to write.

#include "app/MainWindow.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(WindowScreenshot, TheExampleProjectInTheWindow)
{
    const QString target = qEnvironmentVariable("QUILLION_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "QUILLION_SCREENSHOT names no file to write";

    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QSignalSpy rendered(vEnvironment::instance(), &vEnvironment::renderingFinished);
    ASSERT_TRUE(vProjectHandler::_instance->readProject(QStringLiteral(QUILLION_SOURCE_DIR "/examples/example.strx")));
    ASSERT_TRUE(rendered.wait(300000));
    ASSERT_TRUE(rendered.first().first().toBool());
    // Everything the reading and the render set off, drawn.
    QEventLoop idle;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &idle,
                     &QEventLoop::quit);
    idle.exec();

    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // A picture of something: the page's strokes give many shades.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 16);
    ASSERT_TRUE(shot.save(target, "PNG"));
    EXPECT_EQ(QImage(target).size(), shot.size());
}

} // namespace
