// The README's picture of the window: the bundled example opened in a real
// window, grabbed once the page is rendered. Written only where
// QUILLION_SCREENSHOT names the file to write.

#include "app/MainWindow.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "view/vGLWidget.h"

#include "support/ViewFramebuffer.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testsupport::viewFramebuffer;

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

    QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    vGLWidget* view = window.view();
    ASSERT_NE(view, nullptr);
    const QImage canvas = viewFramebuffer(*view);
    const QRect place(view->mapTo(&window, QPoint(0, 0)), view->size());
    {
        QPainter painter(&shot);
        painter.drawImage(place, canvas);
    }
    // A picture of the design: the rendered strokes put ink and paper on
    // the page inside the view, beside the grey around the page.
    int samples = 0, ink = 0, paper = 0;
    for (int y = 0; y < canvas.height(); y += 4) {
        for (int x = 0; x < canvas.width(); x += 4) {
            const int grey = qGray(canvas.pixel(x, y));
            ++samples;
            ink += grey < 64 ? 1 : 0;
            paper += grey > 224 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, samples / 20);
    EXPECT_GT(paper, samples / 20);
    ASSERT_TRUE(shot.save(target, "PNG"));
    EXPECT_EQ(QImage(target).size(), shot.size());
}

} // namespace
