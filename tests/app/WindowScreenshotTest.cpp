// The README's picture of the window: the bundled example opened in a real
// window with its layer selected, read back from the X server once the page
// is rendered, so that the panels and the canvas, which draw with OpenGL,
// are in it as the screen shows them. Written only where QUILLION_SCREENSHOT names the file to write.

#include "app/MainWindow.h"
#include "model/TGraphicsGroup.h"
#include "model/vDocument.h"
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
#include <QDockWidget>
#include <QScreen>
#include <QSet>
#include <QWindow>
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
    window.move(0, 0);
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

    vGLWidget* view = window.view();
    ASSERT_NE(view, nullptr);
    // The layer selected: Layers marks its row, Properties shows its pages.
    const TGraphicsBase model = view->document().model();
    ASSERT_FALSE(model.isNull());
    ASSERT_GT(model->getChildsCount(), 0);
    const TGraphicsBase layer = model->childAt(0);
    view->setSelection({layer}, true);
    const QImage canvas = viewFramebuffer(*view);
    // The panels build their pages on timers of their own; then everything
    // they set off is drawn.
    QTest::qWait(2000);
    idle.exec();

    // The screen as the X server holds it, cut to the window's frame.
    QScreen* screen = window.windowHandle()->screen();
    ASSERT_NE(screen, nullptr);
    const QRect frame = window.frameGeometry().intersected(screen->geometry());
    const QImage shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    ASSERT_FALSE(shot.isNull());
    // Both panels show content: more than their ground colour.
    for (const char* name : {"properties", "layers"}) {
        auto* dock = window.findChild<QDockWidget*>(QString::fromLatin1(name));
        ASSERT_NE(dock, nullptr) << name;
        ASSERT_TRUE(dock->isVisible()) << name;
        const QRect area(dock->mapTo(&window, QPoint(0, 0)) + window.geometry().topLeft() - frame.topLeft(),
                         dock->size());
        QSet<QRgb> colours;
        for (int y = area.top() + 30; y < area.bottom(); y += 3)
            for (int x = area.left(); x < area.right(); x += 3)
                if (shot.rect().contains(x, y))
                    colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << name << " shows nothing but its ground";
    }
    // A picture of the design: the rendered strokes put ink on the page
    // inside the view and leave light between them, where the source picture
    // shows through at the window's starting strength.
    int samples = 0, ink = 0, paper = 0;
    for (int y = 0; y < canvas.height(); y += 4) {
        for (int x = 0; x < canvas.width(); x += 4) {
            const int grey = qGray(canvas.pixel(x, y));
            ++samples;
            ink += grey < 64 ? 1 : 0;
            paper += grey > 160 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, samples / 20);
    EXPECT_GT(paper, samples / 20);
    ASSERT_TRUE(shot.save(target, "PNG"));
    EXPECT_EQ(QImage(target).size(), shot.size());
}

} // namespace
