/*
 * Exercises the tool base class and its counted handles with GoogleTest, from tool numbers and
 * ownership to event storage, tool switching and auto-scrolling. Tools made with new are passed to
 * vAbstractTool handles, and the last handle destroys them; tools built on the stack are used
 * directly and put in no handle here. QPointer watches from outside without owning, so a test can
 * tell whether a tool has gone. The switching and scrolling tests listen to the shared
 * vEnvironment instance through a local context object. The hover test works on class-wide state,
 * so it has to end with that state cleared.
 */
#include "tools/vAbstractTool.h"

#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A tool that reports its steps into a shared log under its name.
class RecordingTool : public AbstractToolData
{
public:
    RecordingTool(vGLWidget* view, const QString& name, QStringList* log)
        : AbstractToolData(view), _name(name), _log(log)
    {
        // Read back through the base class's objectType(), which the switching test expects to
        // answer 5.
        setProperty("tool_type", 5);
    }
    void controlActivated() override { *_log << _name + QStringLiteral(" activated"); }
    void controlDeactivated() override { *_log << _name + QStringLiteral(" deactivated"); }

    // Esc switches to the next tool from inside this tool's own handler,
    // then keeps using its own members.
    bool keyPressed(QKeyEvent*) override
    {
        // The view gives up its handle to this tool during the call, so the lines below work only
        // if something else keeps the tool alive until the handler returns.
        view()->setTool(next);
        // The view already holds the second tool, so dropping this handle does not destroy it.
        next.release();
        *_log << _name + QStringLiteral(" still here");
        return true;
    }
    vAbstractTool next;

private:
    QString _name;
    // One list serves both tools, so the entries show the order of steps across them.
    QStringList* _log;
};

// A concrete tool answers its number as a constant.
class PencilLikeTool : public AbstractToolData
{
public:
    explicit PencilLikeTool(vGLWidget* view) : AbstractToolData(view) { setProperty("tool_type", PencilTool); }
    unsigned int objectType() const override { return PencilTool; }
};

} // namespace

TEST(AbstractTool, NumberComesFromTheToolTypeProperty)
{
    struct Case {
        QVariant property;
        unsigned int number;
    };
    // An invalid QVariant stands for a property that was never set and must give 0. The string "7"
    // must convert to the number 7.
    const Case cases[] = {{QVariant(), 0}, {1, 1}, {8, 8}, {0x1001004, 0x1001004u}, {QStringLiteral("7"), 7}};
    for (const Case& c : cases) {
        auto* tool = new AbstractToolData(nullptr);
        // The handle takes ownership before the property is set, so the number has to be read at
        // the call and cannot be fixed at construction. The tool dies with the handle at the end
        // of each pass.
        const vAbstractTool handle(tool);
        if (c.property.isValid())
            tool->setProperty("tool_type", c.property);
        EXPECT_EQ(handle->objectType(), c.number) << c.property.toString().toStdString();
    }
    const vAbstractTool pencil(new PencilLikeTool(nullptr));
    EXPECT_EQ(pencil->objectType(), 4u);
    EXPECT_EQ(pencil.tool()->getToolPanel(), nullptr);
}

TEST(AbstractTool, HandlesShareOneToolAndTheLastOneDestroysIt)
{
    auto* tool = new AbstractToolData(nullptr);
    QPointer<QObject> alive(tool);
    {
        vAbstractTool first(tool);
        // The handle points at the graphic part, which sits apart from the
        // QObject part; both lead back to the same tool.
        EXPECT_EQ(first.data(), static_cast<GraphicsBaseData*>(tool));
        // The two base pointers have unrelated types, so both are cast to void to compare bare
        // addresses.
        EXPECT_NE(static_cast<const void*>(first.data()), static_cast<const void*>(static_cast<QObject*>(tool)));
        EXPECT_EQ(first.tool(), tool);
        const vAbstractTool second = first;
        EXPECT_EQ(second.tool(), tool);
        // Only handles count: first and second make 2, while the raw pointer and the QPointer add
        // nothing.
        EXPECT_EQ(tool->ref.loadRelaxed(), 2);
        TGraphicsBase asObject = second;
        EXPECT_EQ(vAbstractTool(asObject).tool(), tool);
    }
    EXPECT_TRUE(alive.isNull());
    // A plain GraphicsBaseData is not a tool, so the conversion must answer null instead of a
    // wrongly cast pointer.
    EXPECT_EQ(vAbstractTool(TGraphicsBase(new GraphicsBaseData)).tool(), nullptr);
}

TEST(AbstractTool, AttachedToolsFormAChainThatDiesWithItsHead)
{
    auto* head = new AbstractToolData(nullptr);
    auto* second = new AbstractToolData(nullptr);
    auto* third = new AbstractToolData(nullptr);
    QPointer<QObject> secondAlive(second);
    QPointer<QObject> thirdAlive(third);
    vAbstractTool headHandle(head);
    // The temporary handle is gone after this statement, so from here on only the chain keeps the
    // second tool alive.
    head->attachTool(vAbstractTool(second));
    head->attachTool(vAbstractTool(third));
    EXPECT_EQ(head->attachedTool(), TGraphicsBase(vAbstractTool(second)));
    // The third tool was attached to the head too, but the head's place was taken, so it moved on
    // to the end of the chain.
    EXPECT_EQ(second->attachedTool(), TGraphicsBase(vAbstractTool(third)));
    EXPECT_TRUE(third->attachedTool().isNull());

    // A tool already in the chain, the head among them, would close a ring.
    head->attachTool(headHandle);
    head->attachTool(vAbstractTool(second));
    third->attachTool(headHandle);
    EXPECT_TRUE(third->attachedTool().isNull());
    // Still just headHandle: a refused attachment must not leave a reference behind, or the head
    // would never be destroyed.
    EXPECT_EQ(headHandle->ref.loadRelaxed(), 1);

    headHandle.release();
    EXPECT_TRUE(secondAlive.isNull());
    EXPECT_TRUE(thirdAlive.isNull());
}

TEST(AbstractTool, StoredMouseEventComesBackWithRoundedPositions)
{
    auto roundUp = [](double v) {
        // Independent of the tool: the nearest integer, halves toward +infinity, clamped to 32 bits.
        double r = std::ceil(v);
        // For 2.5 the ceiling 3 is exactly 0.5 away and stays, and -2.5 likewise gives -2. For
        // 1.4999 the ceiling 2 is 0.5001 away, so the result drops to 1.
        if (r - v > 0.5)
            r -= 1;
        // The clamp comes before the conversion because turning an out-of-range double into an int
        // is undefined; 3e9 becomes 2147483647.
        return int(std::max<double>(INT_MIN, std::min<double>(INT_MAX, r)));
    };
    struct Case {
        QPointF local;
        QPointF screen;
    };
    const Case cases[] = {
        {{2.5, -2.5}, {100.5, 200.49}},
        {{-0.5, 0.5}, {-7.5, 7.5}},
        {{1.4999, 3.75}, {0, 0}},
        {{1e12, -1e12}, {3e9, -3e9}},
    };
    AbstractToolData tool(nullptr);
    for (const Case& c : cases) {
        const QMouseEvent event(QEvent::MouseButtonPress, c.local, c.local, c.screen, Qt::RightButton,
                                Qt::RightButton | Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier);
        // One tool serves all cases, so each store must fully replace the event before it.
        tool._store_mouse_event(&event);
        const std::unique_ptr<QMouseEvent> back = tool._restore_mouse_event();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type(), QEvent::MouseButtonPress);
        EXPECT_EQ(back->localPos(), QPointF(roundUp(c.local.x()), roundUp(c.local.y()))) << c.local.x();
        EXPECT_EQ(back->screenPos(), QPointF(roundUp(c.screen.x()), roundUp(c.screen.y()))) << c.screen.x();
        EXPECT_EQ(back->button(), Qt::RightButton);
        EXPECT_EQ(back->buttons(), Qt::RightButton | Qt::LeftButton);
        EXPECT_EQ(back->modifiers(), Qt::ShiftModifier | Qt::AltModifier);
    }
    // With nothing stored the result is still an event, of type None, not a null pointer. It also
    // has to outlive the temporary tool, which is gone after this line.
    const std::unique_ptr<QMouseEvent> empty = AbstractToolData(nullptr)._restore_mouse_event();
    EXPECT_EQ(empty->type(), QEvent::None);
    EXPECT_EQ(empty->button(), Qt::NoButton);
}

TEST(AbstractTool, DestroyingTheHoveredToolClearsTheFlag)
{
    // Another tool going leaves the flag alone.
    auto* hovered = new AbstractToolData(nullptr);
    // This class-wide handle is the only one that holds the tool.
    AbstractToolData::_hovered_tool = vAbstractTool(hovered);
    AbstractToolData::_has_hovered_tool = true;
    vAbstractTool(new AbstractToolData(nullptr)).release();
    EXPECT_TRUE(AbstractToolData::_has_hovered_tool);
    EXPECT_EQ(AbstractToolData::_hovered_tool.data(), static_cast<GraphicsData*>(hovered));

    // The hovered tool itself can only go past its handles; the class-wide
    // handle must not be left pointing at it.
    delete hovered;
    // The handle still counted a reference at the delete, so the destructor itself must reset both
    // flag and handle; a later release would otherwise touch freed memory.
    EXPECT_FALSE(AbstractToolData::_has_hovered_tool);
    EXPECT_TRUE(AbstractToolData::_hovered_tool.isNull());
}

TEST(AbstractTool, SwitchingToolsDeactivatesTheOldOneFirstAndKeepsItAlive)
{
    vGLWidget view;
    QStringList log;
    vEnvironment* hub = vEnvironment::instance();
    // Destroying the context cuts the connections, whose lambdas capture locals of this test while
    // the hub lives on.
    QObject context;
    QObject::connect(hub, &vEnvironment::beforeToolChange, &context, [&] { log << QStringLiteral("before change"); });
    QObject::connect(hub, &vEnvironment::toolSelected, &context, [&](const vAbstractTool& tool) {
        log << QStringLiteral("selected %1").arg(tool.tool() ? tool.tool()->objectName() : QStringLiteral("none"));
    });

    auto* first = new RecordingTool(&view, QStringLiteral("first"), &log);
    first->setObjectName(QStringLiteral("first"));
    auto* second = new RecordingTool(&view, QStringLiteral("second"), &log);
    second->setObjectName(QStringLiteral("second"));
    QPointer<QObject> firstAlive(first);
    view.setTool(vAbstractTool(first));
    first->next = vAbstractTool(second);
    // Drops the entries from installing the first tool, leaving only those of the switch.
    log.clear();

    // Only the view holds the first tool when its own handler asks for the switch.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(view.tool()->keyPressed(&esc));
    EXPECT_EQ(log, (QStringList{"first deactivated", "before change", "second activated", "selected second",
                                "first still here"}));
    EXPECT_FALSE(firstAlive.isNull());
    EXPECT_EQ(view.tool().tool(), second);
    EXPECT_EQ(view.tool()->objectType(), 5u);
}

TEST(AbstractTool, ScreenOvershootIsTheDistancePastTheEdges)
{
    const QRectF rect(10, 20, 100, 50);
    // Before, on, between, on and past the edges at 10 and 110. The distance is signed: -5 gives
    // -15, 180 gives 70, and a point on an edge gives 0.
    const double xs[] = {-5, 10, 60, 110, 180};
    const double ys[] = {0, 20, 45, 70, 71.5};
    for (double x : xs) {
        for (double y : ys) {
            const QPointF got = AbstractToolData::screenOvershoot(rect, QPointF(x, y));
            EXPECT_DOUBLE_EQ(got.x(), x - std::clamp(x, 10.0, 110.0)) << x << "," << y;
            EXPECT_DOUBLE_EQ(got.y(), y - std::clamp(y, 20.0, 70.0)) << x << "," << y;
        }
    }
}

TEST(AbstractTool, AutoScrollIsDormantAndFollowsThePointerOnlyWhenDriven)
{
    AbstractToolData lone(nullptr);
    EXPECT_FALSE(lone.autoScrollTimer().isActive());
    int updates = 0;
    QObject context;
    QObject::connect(vEnvironment::instance(), &vEnvironment::updateWorkspace, &context, [&] { ++updates; });
    // Without a view one tick stops the scrolling and asks for nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer*>(&lone.autoScrollTimer()), "timeout"));
    EXPECT_FALSE(lone.autoScrollTimer().isActive());
    EXPECT_EQ(updates, 0);

    vGLWidget view;
    view.resize(200, 100);
    // Put the pointer past the view's right edge where the platform lets us.
    QCursor::setPos(view.mapToGlobal(QPoint(260, 50)));
    AbstractToolData tool(&view);
    // Emits the timer's signal by name, so one tick runs at once without an event loop or a wait.
    // The cast is needed because the accessor returns a const reference.
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer*>(&tool.autoScrollTimer()), "timeout"));
    // The platform may refuse to move the pointer, so the expected outcome is chosen from where it
    // really is.
    const QPointF overshoot = AbstractToolData::screenOvershoot(view.sceneRect(), view.sceneMousePos());
    if (overshoot.isNull()) {
        EXPECT_FALSE(tool.autoScrollTimer().isActive());
        EXPECT_EQ(updates, 0);
    } else {
        // The test never started the timer, so the tick itself must have set it running, along
        // with exactly one workspace update.
        EXPECT_TRUE(tool.autoScrollTimer().isActive());
        EXPECT_EQ(tool.autoScrollTimer().interval(), 30);
        EXPECT_EQ(updates, 1);
    }
}
