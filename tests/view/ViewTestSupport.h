#pragma once

// Helpers shared by the view tests: a manual clock, the hub's current view,
// a recorder of hub signals and small object kinds.

#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "model/vxGraphics.h"
#include "support/ViewFramebuffer.h"
#include "support/WindowFocus.h"
#include "view/PaintParams.h"
#include "view/ViewClock.h"
#include "view/vGLWidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <QRectF>
#include <QStringList>
#include <QUndoCommand>

#include <functional>
#include <vector>

namespace viewtest {

// The view tests that read pixels need a real X display with OpenGL.
inline bool openGlAvailable()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QOpenGLContext context;
    return context.create();
}

// Painting reaches the framebuffer once the window is on the screen.
inline bool isOnScreen(const vGLWidget& view)
{
    return view.context() && view.windowHandle() && view.windowHandle()->isExposed();
}

// Shows the view and waits for the X server to map its window (not for a
// timer); false when it never came.
inline bool showOnScreen(vGLWidget& view)
{
    view.show();
    QElapsedTimer waited;
    waited.start();
    while (!isOnScreen(view) && waited.elapsed() < testsupport::WindowDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return isOnScreen(view);
}

// Paints at once and reads the view's framebuffer back as it stands. The
// paint event is sent directly: the window system may hold a repaint back
// until the previous frame is shown, and the widget's own grab paints again
// through paintGL, which the view leaves to its paint event.
inline QImage grabFramebuffer(vGLWidget& view, QImage::Format format = QImage::Format_ARGB32)
{
    return testsupport::viewFramebuffer(view, format);
}

// Time stands still for the test's lifetime unless the test advances it.
struct ManualClock
{
    ManualClock() { ViewClock::setManual(true); }
    ~ManualClock() { ViewClock::setManual(false); }
    void advance(qint64 ms) { ViewClock::advance(ms); }
};

// Makes the view the hub's current one for the scope.
struct CurrentView
{
    explicit CurrentView(vGLWidget* view) : previous(vEnvironment::glWidget())
    {
        vEnvironment::setCurrentGLWidget(view);
    }
    ~CurrentView() { vEnvironment::setCurrentGLWidget(previous); }
    vGLWidget* previous;
};

// Records the names of the hub signals given, in the order they arrive.
class HubRecorder
{
public:
    HubRecorder()
    {
        vEnvironment* hub = vEnvironment::instance();
        watch(QObject::connect(hub, &vEnvironment::documentInstalled, [this](const TGraphicsBase& d) {
            names << QStringLiteral("documentInstalled");
            installed = d;
        }));
        watch(QObject::connect(hub, &vEnvironment::modelChanged, [this] { names << QStringLiteral("modelChanged"); }));
        watch(QObject::connect(hub, &vEnvironment::commandExecuted,
                               [this] { names << QStringLiteral("commandExecuted"); }));
        watch(QObject::connect(hub, &vEnvironment::selectionGroupChanged, [this](const TGraphicsGroup& g) {
            names << QStringLiteral("selectionGroupChanged");
            lastGroup = g;
        }));
        watch(QObject::connect(hub, &vEnvironment::selectionChanged,
                               [this] { names << QStringLiteral("selectionChanged"); }));
        watch(QObject::connect(hub, &vEnvironment::selectionChangedDetails, [this](const vxGraphics& o, bool g) {
            names << QStringLiteral("selectionChangedDetails");
            lastDetails = o;
            lastDetailsGroup = g;
        }));
        watch(QObject::connect(hub, &vEnvironment::templateSelected,
                               [this](const TGraphicsBase&) { names << QStringLiteral("templateSelected"); }));
        watch(QObject::connect(hub, &vEnvironment::controlsChanged,
                               [this] { names << QStringLiteral("controlsChanged"); }));
        watch(QObject::connect(hub, &vEnvironment::cancelChanges, [this] { names << QStringLiteral("cancelChanges"); }));
        watch(QObject::connect(hub, &vEnvironment::activeLayerChanged, [this](const TLayer&) {
            names << QStringLiteral("activeLayerChanged");
        }));
        watch(QObject::connect(hub, &vEnvironment::updateStatusBarRequest,
                               [this] { names << QStringLiteral("updateStatusBarRequest"); }));
        watch(QObject::connect(hub, &vEnvironment::parameterChanged,
                               [this](int id) { names << QStringLiteral("parameterChanged %1").arg(id); }));
    }
    ~HubRecorder()
    {
        for (const QMetaObject::Connection& c : connections)
            QObject::disconnect(c);
    }

    int count(const QString& name) const { return names.count(name); }

    QStringList names;
    TGraphicsBase installed;
    TGraphicsGroup lastGroup{vxGraphics()};
    vxGraphics lastDetails;
    bool lastDetailsGroup = false;

private:
    void watch(const QMetaObject::Connection& c) { connections.push_back(c); }
    std::vector<QMetaObject::Connection> connections;
};

// Counts the emissions of one signal of the view.
struct SignalCount
{
    template <class Signal>
    SignalCount(vGLWidget* view, Signal signal)
    {
        connection = QObject::connect(view, signal, [this] { ++n; });
    }
    ~SignalCount() { QObject::disconnect(connection); }
    int count() const { return n; }

    int n = 0;
    QMetaObject::Connection connection;
};

// A document object with a settable rectangle that fills it in a colour
// through the paint's painter and counts the change passes that reach it.
class PaintedBoxData : public GraphicsBaseData
{
public:
    static constexpr unsigned int Type = 0x1077001u;

    explicit PaintedBoxData(const QRectF& rect = QRectF(), const QColor& color = Qt::blue) : rect(rect), color(color) {}

    unsigned int objectType() const override { return Type; }
    GraphicsData* createData() const override { return new PaintedBoxData(rect, color); }
    QRectF boundingRect() override { return rect; }
    bool checkChanges_s() override
    {
        ++checks;
        return false;
    }
    void update_s() override { ++updates; }
    void reset_s() override { ++resets; }
    void paintGl(PaintParams* params) override
    {
        ++paints;
        if (!params->drawContent)
            ++overlayPaints;
        if (params->drawContent && params->painter)
            params->painter->fillRect(rect, color);
    }
    void controlActivated() override { ++activations; }
    void controlDeactivated() override { ++deactivations; }

    QRectF rect;
    QColor color;
    int checks = 0;
    int updates = 0;
    int resets = 0;
    int paints = 0;
    int overlayPaints = 0;
    int activations = 0;
    int deactivations = 0;
};

inline TGraphicsBase paintedBox(const QRectF& rect, const QColor& color = Qt::blue)
{
    return TGraphicsBase(new PaintedBoxData(rect, color));
}

inline PaintedBoxData* boxData(const TGraphicsBase& object)
{
    return static_cast<PaintedBoxData*>(object.data());
}

// An overlay control of a given type code.
class ControlData : public PaintedBoxData
{
public:
    explicit ControlData(unsigned int type) : type(type) {}
    unsigned int objectType() const override { return type; }
    // Controls draw whatever pass the model left the parameters in.
    void paintGl(PaintParams* params) override
    {
        ++paints;
        if (params->painter)
            params->painter->fillRect(rect, color);
    }
    unsigned int type;
};

inline TGraphicsBase control(unsigned int type)
{
    return TGraphicsBase(new ControlData(type));
}

// A command that runs the given actions and records what the view showed
// while it was pushed.
class RecordingCommand : public QUndoCommand
{
public:
    RecordingCommand(const QString& text, vGLWidget* view, std::function<void()> doIt = {},
                     std::function<void()> undoIt = {})
        : QUndoCommand(text), view(view), doIt(std::move(doIt)), undoIt(std::move(undoIt))
    {
    }
    void redo() override
    {
        ++redos;
        if (view)
            textDuringRedo = view->currentCommandText();
        if (doIt)
            doIt();
    }
    void undo() override
    {
        if (undoIt)
            undoIt();
    }

    vGLWidget* view;
    std::function<void()> doIt;
    std::function<void()> undoIt;
    QString textDuringRedo;
    int redos = 0;
};

} // namespace viewtest
