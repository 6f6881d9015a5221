#pragma once

// A view shown in a window of its own under the test X server, with the
// application's event filter in place, and a tool that records what the
// input routing hands it. Pointer events are sent to the view the way the
// window system delivers them, through the application. A canvas view adds a
// document at a zoom, driven by QTest events in scene points, and reads its
// framebuffer back.

#include "model/TempSettings.h"
#include "model/vEnvironment.h"
#include "support/RequiredTool.h"
#include "support/WindowFocus.h"
#include "tools/vAbstractTool.h"
#include "tools/vToolFactory.h"
#include "view/ViewClock.h"
#include "view/vGLWidget.h"
#include "ViewTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QStringList>
#include <QTest>
#include <QWindow>

namespace inputtest {

// A tool or control that logs every input call and accepts what it is told to.
class RecordingTool : public AbstractToolData
{
public:
    RecordingTool(vGLWidget* view, unsigned int type, const QString& name = QString())
        : AbstractToolData(view), name(name)
    {
        setProperty("tool_type", type);
    }

    GraphicsData* createData() const override { return new RecordingTool(nullptr, objectType(), name); }
    bool canAcceptDrag(QGraphicsSceneMouseEvent*) override { return acceptsDrag; }
    void beginDrag(QGraphicsSceneMouseEvent* e) override { log << at(QStringLiteral("beginDrag"), e); }
    void drag(QGraphicsSceneMouseEvent* e) override { log << at(QStringLiteral("drag"), e); }
    void endDrag(QGraphicsSceneMouseEvent* e) override { log << at(QStringLiteral("endDrag"), e); }
    void mouseMove(QGraphicsSceneMouseEvent* e) override { log << at(QStringLiteral("mouseMove"), e); }
    bool canAcceptClick(QGraphicsSceneMouseEvent*) override { return acceptsClick; }
    void click(QGraphicsSceneMouseEvent* e) override { log << at(QStringLiteral("click"), e); }
    void dblClick(QGraphicsSceneMouseEvent* e) override { log << at(QStringLiteral("dblClick"), e); }
    bool keyPressed(QKeyEvent* e) override
    {
        log << QStringLiteral("keyPressed %1").arg(e->key());
        return takesKeys;
    }
    void keyReleased(QKeyEvent* e) override { log << QStringLiteral("keyReleased %1").arg(e->key()); }
    bool canAcceptHover(QGraphicsSceneMouseEvent*) override { return acceptsHover; }
    void hoverEnter(QGraphicsSceneMouseEvent*) override { log << QStringLiteral("hoverEnter"); }
    void hoverLeave(QGraphicsSceneMouseEvent*) override { log << QStringLiteral("hoverLeave"); }
    void hoverMove(QGraphicsSceneMouseEvent*) override { log << QStringLiteral("hoverMove"); }
    void controlActivated() override { log << QStringLiteral("activated"); }
    void controlDeactivated() override { log << QStringLiteral("deactivated"); }

    static QString at(const QString& what, const QGraphicsSceneMouseEvent* e)
    {
        return QStringLiteral("%1 %2,%3").arg(what).arg(e->scenePos().x()).arg(e->scenePos().y());
    }

    QString name;
    bool acceptsDrag = false;
    bool acceptsClick = false;
    bool acceptsHover = false;
    bool takesKeys = false;
    QStringList log;
};

inline RecordingTool* recording(const TGraphicsBase& tool)
{
    return dynamic_cast<RecordingTool*>(tool.data());
}

// Registers a maker of a tool number for the scope and restores the one it replaced.
class MakerScope
{
public:
    MakerScope(unsigned int type, vToolFactory::Maker maker) : _type(type)
    {
        _previous = vToolFactory::setMaker(type, maker);
    }
    ~MakerScope() { vToolFactory::setMaker(_type, _previous); }

private:
    unsigned int _type;
    vToolFactory::Maker _previous;
};

// Makers of recording tools of a given number.
template <unsigned int Type>
vAbstractTool makeRecording(vGLWidget* view)
{
    return vAbstractTool(new RecordingTool(view, Type));
}

// The view shown, focused and on the manual clock, at the identity transform.
struct ShownView
{
    explicit ShownView(const QSize& size = QSize(400, 300))
    {
        ViewClock::setManual(true);
        view.resize(size);
        viewtest::showOnScreen(view);
        _focused = focus();
        view.setViewTransform(QTransform());
    }
    ~ShownView()
    {
        view.clearControls();
        ViewClock::setManual(false);
    }

    // On the screen, and the keyboard's when it was first shown.
    bool ready() const { return viewtest::isOnScreen(view) && _focused; }

    // The window system makes the view's window the active one and the view
    // gets the keyboard; true once both hold.
    bool focus() { return testsupport::focusAndWait(view); }

    // A pointer event at a widget point, through the application's filters.
    void mouse(QEvent::Type type, const QPointF& local, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
        Qt::MouseButtons held = Qt::NoButton;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            held = button;
        else if (type == QEvent::MouseMove)
            held = _held;
        if (type == QEvent::MouseButtonPress)
            _held = button;
        else if (type == QEvent::MouseButtonRelease)
            _held = Qt::NoButton;
        QMouseEvent e(type, local, view.mapToGlobal(local.toPoint()), changed, held, modifiers);
        QCoreApplication::sendEvent(&view, &e);
    }
    void press(const QPointF& p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, m);
    }
    void move(const QPointF& p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, p, Qt::LeftButton, m);
    }
    void release(const QPointF& p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, m);
    }

    // A key event to the view, through the application's filters.
    bool key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent e(type, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(&view, &e);
        return e.isAccepted();
    }
    void keyPress(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { key(QEvent::KeyPress, k, m); }
    void keyRelease(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { key(QEvent::KeyRelease, k, m); }
    void keyClick(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        keyPress(k, m);
        keyRelease(k, m);
    }

    vGLWidget view;

private:
    Qt::MouseButtons _held = Qt::NoButton;
    bool _focused = false;
};

// A shown view with a document of its own, made the current view, with
// settings of its own; pointer and key events go through the window system's
// road (QTest) into the view's filter, pointer positions given in scene points.
struct CanvasView
{
    TempSettings settings;
    ShownView shown{QSize(500, 300)};
    vGLWidget& view = shown.view;
    vDocument document{QSizeF(200, 120), 72};
    // The model root: a layer section, which hit tests see through.
    TGraphicsBase root = document.model();
    vGLWidget* previousCurrent = vEnvironment::glWidget();

    // The view shows the page at `zoom` pixels per point from the origin.
    explicit CanvasView(double zoom)
    {
        view.installDocument(document);
        view.setViewTransform(QTransform::fromScale(zoom, zoom));
        vEnvironment::setCurrentGLWidget(&view);
        _focused = shown.focus();
    }
    ~CanvasView() { vEnvironment::setCurrentGLWidget(previousCurrent); }

    bool ready() const { return shown.ready() && _focused; }
    bool focus() { return shown.focus(); }

    QPoint pixel(const QPointF& scene) const { return view.viewTransform().map(scene).toPoint(); }

    void press(const QPointF& scene, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(view.windowHandle(), Qt::LeftButton, mods, pixel(scene));
    }
    void move(const QPointF& scene, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseEvent(QTest::MouseMove, view.windowHandle(), Qt::NoButton, mods, pixel(scene));
    }
    void release(const QPointF& scene, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(view.windowHandle(), Qt::LeftButton, mods, pixel(scene));
    }
    // A press and a release at one point: a click.
    void click(const QPointF& scene, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, mods, pixel(scene));
    }
    // A press, a first move that only leaves the dead zone, the moves given
    // and a release at the last of them.
    void dragAlong(const QList<QPointF>& scenePoints, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(scenePoints.first(), mods);
        for (int i = 1; i < scenePoints.size(); ++i)
            move(scenePoints.at(i), mods);
        release(scenePoints.last(), mods);
    }

    // Keys reach the view that has the keyboard focus. The windows of other
    // test programs on the same server may take the keyboard between two
    // steps of a test: the view takes it back before a key is sent.
    void keyPress(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        keyboard();
        QTest::keyPress(&view, key, mods);
    }
    void keyRelease(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        keyboard();
        QTest::keyRelease(&view, key, mods);
    }
    void keyClick(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        keyboard();
        QTest::keyClick(&view, key, mods);
    }
    void keyboard()
    {
        if (_focused && !testsupport::holdsFocus(view))
            _focused = shown.focus();
    }

    QImage grab() { return viewtest::grabFramebuffer(view); }

private:
    bool _focused = false;
};

} // namespace inputtest

#define REQUIRE_DISPLAY()                                                                          \
    if (!viewtest::openGlAvailable())                                                              \
    GTEST_SKIP() << "needs the X server and OpenGL"

#define REQUIRE_CANVAS_VIEW(canvas)                                                                \
    QUILLION_REQUIRE(viewtest::openGlAvailable(), "an OpenGL context on an X display");          \
    ASSERT_TRUE((canvas).ready()) << "the view's window never got its context or the keyboard"
