// A panel in a dock of a main window, moved to a window of its own as the
// dock floats and back as it docks: every canvas of its scene draws again at
// once, as the panels' knobs, wedges and arrows must.

#include "panels/QtQuick2ApplicationViewer.h"

#include "support/CanvasSquares.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Three knobs and a wedge that draw once, when the scene starts, and again
// only when asked: none changes size as the panel moves.
const char* const KnobsAndWedgeScene = R"(
import QtQuick 2.2

Rectangle {
    color: "#44474e"
    Repeater {
        model: 3
        Canvas {
            objectName: "knob" + index
            x: 20 + 60 * index
            y: 20
            width: 16
            height: 16
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = "white"
                ctx.beginPath()
                ctx.ellipse(1.5, 1.5, 13, 13)
                ctx.fill()
            }
        }
    }
    Canvas {
        objectName: "wedge"
        x: 10
        y: 60
        width: 180
        height: 30
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "black"
            ctx.beginPath()
            ctx.moveTo(0, 15)
            ctx.lineTo(180, 0)
            ctx.lineTo(180, 30)
            ctx.closePath()
            ctx.fill()
        }
    }
}
)";

TEST(PanelViewer, EveryCanvasDrawsAgainWhenItsDockFloatsAndDocksBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString scene = folder.filePath(QStringLiteral("Scene.qml"));
    {
        QFile file(scene);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(KnobsAndWedgeScene);
    }
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Panel"), &window);
    auto* panel = new QtQuick2ApplicationViewer;
    panel->setMinimumSize(220, 120);
    panel->setMainQmlFile(scene);
    ASSERT_TRUE(panel->rootObject()) << panel->errors().size() << " errors";
    dock->setWidget(panel);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.setCentralWidget(new QWidget);
    window.resize(700, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    testsupport::CanvasSquares before;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        before = testsupport::canvasSquares(panel);
        return testsupport::inkedCanvases(before) == 4;
    }))
        << "the scene did not draw its canvases: " << before.names.join(QLatin1Char(' ')).toStdString();

    for (const bool floating : {true, false}) {
        SCOPED_TRACE(floating ? "floating" : "docked back");
        dock->setFloating(floating);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dock->window()));
        QStringList lost;
        int compared = 0;
        const bool drawn = QTest::qWaitFor([&] {
            lost = testsupport::lostDrawings(before, testsupport::canvasSquares(panel), &compared);
            return lost.isEmpty();
        });
        EXPECT_TRUE(drawn) << lost.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(compared, 4);
    }
}

} // namespace
