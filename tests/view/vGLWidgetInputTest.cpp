// The view's input routing on screen: pointer gestures to controls and the
// tool, the temporary hand and zoom tools, Tab, Escape, and keys that belong
// to text fields and dialogs.

#include "InputTestSupport.h"
#include "ViewTestSupport.h"

#include "dialogs/WorkspaceControls.h"
#include "model/TLayer.h"
#include "panels/vDataServer.h"
#include "tools/HandToolData.h"
#include "tools/vZoomTool.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace inputtest;

namespace {

// A shown view with a recording selection tool registered and installed.
struct Routing : ShownView
{
    // As a member this is set up after the ShownView base and before the constructor body, so the
    // setTool() by type below already has a maker to draw on. It also goes away before the view
    // does.
    MakerScope selection{AbstractToolData::SelectionTool, &makeRecording<AbstractToolData::SelectionTool>};

    Routing() { view.setTool(AbstractToolData::SelectionTool); }
    // Asks the view on each call instead of caching, so the result follows install() and must be
    // fetched again after the tool changes.
    RecordingTool* tool() const { return recording(view.tool()); }
    // Puts a recording tool of any type straight into the view, with no maker needed for that
    // type. The handle owns the tool; the pointer returned is for setting flags and reading the
    // log and must not be deleted.
    RecordingTool* install(unsigned int type)
    {
        auto* t = new RecordingTool(&view, type);
        view.setTool(vAbstractTool(t));
        return t;
    }
};

// A layer of three boxes in the view's model.
struct ThreeBoxes
{
    // The boxes span x 10 to 40, 50 to 80 and 90 to 120. They enter the layer in index order, and
    // the Tab test relies on that order when it names a box by its index.
    explicit ThreeBoxes(vGLWidget& view)
    {
        for (int i = 0; i < 3; ++i) {
            boxes << viewtest::paintedBox(QRectF(10 + 40 * i, 10, 30, 30));
            layer->addChild(boxes.last());
        }
        view.document().model()->addChild(layer);
    }
    TLayer layer;
    QList<TGraphicsBase> boxes;
};

// Keeps the order of the remaining lines. Tests use it to drop entries, such as plain moves, that
// the expected lists leave out.
QStringList without(const QStringList& log, const QString& prefix)
{
    QStringList out;
    for (const QString& line : log)
        if (!line.startsWith(prefix))
            out << line;
    return out;
}

} // namespace

TEST(ViewInput, PressMovesAndReleaseMakeAClickOrADrag)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* what;
        QList<QPointF> moves;
        // In the three-move case the move to 105 is judged on the recorded 101, one pixel from the
        // press, so nothing starts yet. The move to 110 is judged on 105, five pixels away, and so
        // the first drag entry reads 110,100.
        QStringList expected;
    };
    // Moves are judged on the position the previous event recorded: a single
    // move of any length is still a click (where the pointer was last seen),
    // the next one starts the drag with the press position.
    const Case cases[] = {
        {"no move", {}, {"click 100,100"}},
        {"a move inside the dead zone", {QPointF(101, 100)}, {"click 101,100"}},
        {"one long move", {QPointF(160, 100)}, {"click 160,100"}},
        {"two moves", {QPointF(160, 100), QPointF(170, 110)}, {"beginDrag 100,100", "drag 170,110", "endDrag 170,110"}},
        {"three moves",
         {QPointF(101, 100), QPointF(105, 100), QPointF(110, 100)},
         {"beginDrag 100,100", "drag 110,100", "endDrag 110,100"}},
    };
    Routing r;
    for (const Case& c : cases) {
        RecordingTool* tool = r.install(AbstractToolData::PencilTool);
        // The tool accepts both kinds of gesture, so the moves alone decide which one is logged.
        tool->acceptsClick = true;
        tool->acceptsDrag = true;
        // Drops what installing the tool logged, leaving the gesture as the whole of the log.
        tool->log.clear();
        r.press(QPointF(100, 100));
        for (const QPointF& p : c.moves)
            r.move(p);
        // Released where the pointer already is, so the release adds no distance of its own to the
        // gesture.
        r.release(c.moves.isEmpty() ? QPointF(100, 100) : c.moves.last());
        EXPECT_EQ(without(tool->log, QStringLiteral("mouseMove")), c.expected) << c.what;
    }
}

TEST(ViewInput, TheDoubleClickGoesToTheObjectThatTookTheClick)
{
    REQUIRE_DISPLAY();
    Routing r;
    auto* control = new RecordingTool(&r.view, 0x1001077);
    control->acceptsClick = true;
    r.view.appendControl(TGraphicsBase(control));
    // The tool would take the click as well. Its silence below therefore comes from the control
    // being asked first, not from a refusal.
    r.tool()->acceptsClick = true;

    // This is the sequence Qt delivers for a double click: the second press arrives as
    // MouseButtonDblClick in place of a MouseButtonPress, and each press has its release.
    r.press(QPointF(50, 60));
    r.release(QPointF(50, 60));
    r.mouse(QEvent::MouseButtonDblClick, QPointF(50, 60));
    r.release(QPointF(50, 60));
    // The control comes first whatever the tool is; the tool is not asked.
    EXPECT_EQ(without(control->log, QStringLiteral("activated")),
              QStringList({"click 50,60", "dblClick 50,60"}));
    EXPECT_TRUE(r.tool()->log.filter(QStringLiteral("click")).isEmpty());

    // A second double click finds no acceptor: the first one used it up.
    control->log.clear();
    // No click precedes this one, so there is no remembered object to hand it to and the control
    // must stay silent although it accepts clicks.
    r.mouse(QEvent::MouseButtonDblClick, QPointF(50, 60));
    EXPECT_TRUE(control->log.isEmpty());
}

TEST(ViewInput, ControlsTakeDragsAndHoverOnlyUnderTheSelectionTool)
{
    REQUIRE_DISPLAY();
    for (unsigned int type : {AbstractToolData::SelectionTool, AbstractToolData::PencilTool}) {
        Routing r;
        // Replaces the tool Routing installed, so both passes run with a recording tool set up the
        // same way and differ in its type alone.
        RecordingTool* tool = r.install(type);
        tool->acceptsDrag = true;
        auto* control = new RecordingTool(&r.view, 0x1001077);
        control->acceptsDrag = true;
        control->acceptsHover = true;
        r.view.appendControl(TGraphicsBase(control));
        // Appending the control may already have logged something; the checks below are about the
        // pointer alone.
        control->log.clear();

        r.move(QPointF(30, 30));
        r.press(QPointF(30, 30));
        // Two moves are needed to get a drag. This one is still judged on the press at 30,30; the
        // next is judged on the 40 recorded here, ten pixels away, and starts the drag.
        r.move(QPointF(40, 30));
        r.move(QPointF(50, 30));
        r.release(QPointF(50, 30));
        const bool selection = type == AbstractToolData::SelectionTool;
        // Under the selection tool the control gets the hover and the drag and the tool gets no
        // drag. Under the pencil the same gesture goes to the tool, although the control would
        // accept it.
        EXPECT_EQ(control->log.contains(QStringLiteral("hoverEnter")), selection) << type;
        EXPECT_EQ(control->log.contains(QStringLiteral("beginDrag 30,30")), selection) << type;
        EXPECT_EQ(tool->log.contains(QStringLiteral("beginDrag 30,30")), !selection) << type;
    }
}

TEST(ViewInput, TheRightButtonNeverReachesTheToolAndAsksForTheMenu)
{
    REQUIRE_DISPLAY();
    Routing r;
    // With both kinds of gesture accepted, an empty log shows that the right button was not
    // offered to the tool at all.
    r.tool()->acceptsClick = true;
    r.tool()->acceptsDrag = true;
    r.tool()->log.clear();
    r.mouse(QEvent::MouseButtonPress, QPointF(20, 20), Qt::RightButton);
    r.mouse(QEvent::MouseButtonRelease, QPointF(20, 20), Qt::RightButton);
    EXPECT_TRUE(r.tool()->log.isEmpty());

    QWidget* menuWidget = nullptr;
    QContextMenuEvent* menuEvent = nullptr;
    const auto c = QObject::connect(vEnvironment::instance(), &vEnvironment::contextMenuRequested,
                                    [&](QWidget* w, QContextMenuEvent* e) {
                                        menuWidget = w;
                                        menuEvent = e;
                                    });
    // sendEvent() delivers before it returns, so an event on the stack is enough and its address
    // can be compared afterwards.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20));
    QCoreApplication::sendEvent(&r.view, &event);
    // The lambda writes to locals of this test through references, while the environment instance
    // lives on. The connection has to end before those locals do.
    QObject::disconnect(c);
    EXPECT_EQ(menuWidget, &r.view);
    // Compares addresses: listeners get the very event the view received, not a copy.
    EXPECT_EQ(menuEvent, &event);
}

TEST(ViewInput, SpaceAndZHoldATemporaryToolAndGiveBackTheRemembered)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        int key;
        unsigned int before;
        bool registered;
        // The type of tool expected once the key is up again, which differs from the one before
        // wherever that type cannot be made anew.
        unsigned int after;
    };
    // A type without a tool of its own, or whose tool is not there, comes
    // back as the selection tool.
    const Case cases[] = {
        {Qt::Key_Space, AbstractToolData::SelectionTool, true, AbstractToolData::SelectionTool},
        {Qt::Key_Z, AbstractToolData::SelectionTool, true, AbstractToolData::SelectionTool},
        {Qt::Key_Space, AbstractToolData::PencilTool, true, AbstractToolData::PencilTool},
        {Qt::Key_Z, AbstractToolData::PencilTool, true, AbstractToolData::PencilTool},
        {Qt::Key_Space, AbstractToolData::RulerTool, false, AbstractToolData::SelectionTool},
        {Qt::Key_Space, AbstractToolData::ZoomTool, true, AbstractToolData::SelectionTool},
        {Qt::Key_Space, AbstractToolData::HandTool, true, AbstractToolData::SelectionTool},
    };
    for (const Case& c : cases) {
        Routing r;
        MakerScope pencil(AbstractToolData::PencilTool, &makeRecording<AbstractToolData::PencilTool>);
        // With a null maker the ruler type has nothing to build a tool from, so the ruler row ends
        // with the selection tool even though a ruler was installed by hand.
        MakerScope ruler(AbstractToolData::RulerTool, nullptr);
        // Zoom and hand use the real classes, because the checks below recognise those tools by
        // dynamic_cast. The other types are covered by recording tools.
        if (c.before == AbstractToolData::ZoomTool)
            r.view.setTool(vZoomTool(&r.view));
        else if (c.before == AbstractToolData::HandTool)
            r.view.setTool(vAbstractTool(new HandToolData(&r.view)));
        else
            r.install(c.before);
        // Held as a handle, so the old tool stays alive to the end of the pass. Its address cannot
        // be reused by a new tool, which keeps the comparison of pointers below meaningful.
        const TGraphicsBase before = r.view.tool();

        int toolSignals = 0;
        // Connected after the starting tool is in place, so that the count covers the key press
        // and release alone.
        const auto conn = QObject::connect(vEnvironment::instance(), &vEnvironment::toolSelected,
                                           [&](const vAbstractTool&) { ++toolSignals; });
        r.keyPress(c.key);
        const TGraphicsBase temporary = r.view.tool();
        // Space stands for the hand and Z for the zoom tool; the two rows of checks that follow
        // depend on this one flag.
        const bool hand = c.key == Qt::Key_Space;
        if (hand)
            EXPECT_NE(dynamic_cast<HandToolData*>(temporary.data()), nullptr) << c.key << " " << c.before;
        else
            EXPECT_NE(dynamic_cast<ZoomToolData*>(temporary.data()), nullptr) << c.key << " " << c.before;
        EXPECT_EQ(r.view.hasTemporaryHand(), hand);
        EXPECT_EQ(r.view.hasTemporaryZoom(), !hand);

        // Held down, the key repeats: the same temporary tool stays.
        r.key(QEvent::KeyRelease, c.key, Qt::NoModifier, true);
        // Auto-repeat on X11 comes as a release and a press, both flagged as repeats. The flagged
        // release must not give the old tool back, and the flagged press must not make a second
        // temporary tool.
        r.key(QEvent::KeyPress, c.key, Qt::NoModifier, true);
        EXPECT_EQ(r.view.tool().data(), temporary.data());

        r.keyRelease(c.key);
        QObject::disconnect(conn);
        EXPECT_FALSE(r.view.hasTemporaryHand());
        EXPECT_FALSE(r.view.hasTemporaryZoom());
        EXPECT_EQ(r.view.tool()->objectType(), c.after) << c.key << " " << c.before;
        // A new tool of the type, not the one that was replaced.
        EXPECT_NE(r.view.tool().data(), before.data());
        EXPECT_NE(r.view.tool().data(), temporary.data());
        // One signal for the temporary tool and one for the tool given back. The repeated key in
        // between adds none.
        EXPECT_EQ(toolSignals, 2);
    }
}

TEST(ViewInput, TemporaryToolsNeedTheFocusAndAKeyNobodyTook)
{
    REQUIRE_DISPLAY();
    Routing r;
    // Z while the zoom tool is current changes nothing.
    r.view.setTool(vZoomTool(&r.view));
    const TGraphicsBase zoom = r.view.tool();
    r.keyPress(Qt::Key_Z);
    EXPECT_EQ(r.view.tool().data(), zoom.data());
    EXPECT_FALSE(r.view.hasTemporaryZoom());
    // Releases the key so that no held key is carried into the next part of the test.
    r.keyRelease(Qt::Key_Z);

    // A tool that takes the key keeps it, and hears its release.
    RecordingTool* keen = r.install(AbstractToolData::SelectionTool);
    // The tool is asked before the view's own use of Space. Because it accepts the key, no hand is
    // put in its place.
    keen->takesKeys = true;
    keen->log.clear();
    r.keyPress(Qt::Key_Space);
    // The cast turns the pointer to the recording tool into the base type that data() is compared
    // as.
    EXPECT_EQ(r.view.tool().data(), static_cast<GraphicsData*>(keen));
    r.keyRelease(Qt::Key_Space);
    // 32 is the value of Qt::Key_Space. The release goes to the same tool that took the press.
    EXPECT_EQ(keen->log, QStringList({"keyPressed 32", "keyReleased 32"}));

    // Without the keyboard focus Space is an ordinary key.
    RecordingTool* plain = r.install(AbstractToolData::SelectionTool);
    QLineEdit elsewhere;
    ASSERT_TRUE(testsupport::focusAndWait(elsewhere));
    // A precondition: if the line edit had not really taken the focus, the check below would test
    // the wrong situation.
    ASSERT_FALSE(r.view.hasFocus());
    r.keyPress(Qt::Key_Space);
    EXPECT_EQ(r.view.tool().data(), static_cast<GraphicsData*>(plain));
    r.keyRelease(Qt::Key_Space);
}

TEST(ViewInput, TabWalksTheSelectionBackwardsAndShiftTabForwardsWrapping)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        int start;
        int key;
        // Among three boxes Tab leads to index (start + 2) % 3 and Backtab, which is what Qt
        // reports for Shift+Tab, to (start + 1) % 3. From box 0, Tab wraps to 2; from box 2,
        // Backtab wraps to 0.
        int expected;
    };
    const Case cases[] = {
        {1, Qt::Key_Tab, 0}, {0, Qt::Key_Tab, 2}, {2, Qt::Key_Tab, 1},
        {1, Qt::Key_Backtab, 2}, {2, Qt::Key_Backtab, 0}, {0, Qt::Key_Backtab, 1},
    };
    Routing r;
    ThreeBoxes three(r.view);
    for (const Case& c : cases) {
        // The selection is set afresh for each case, so no case depends on where the previous key
        // ended.
        r.view.setSelection({three.boxes[c.start]}, false);
        r.keyClick(c.key);
        // Asserted, not just expected, because first() on an empty list is undefined.
        ASSERT_EQ(r.view.selection(false)->children().size(), 1);
        EXPECT_EQ(r.view.selection(false)->children().first().data(), three.boxes[c.expected].data())
            << c.start << " " << c.key;
        // The selected flags of the objects must agree with the view's selection, including the
        // flag of the box that was left.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(three.boxes[i]->isSelected(), i == c.expected);
    }

    // Nothing selected, or an object without an owner: nothing to walk.
    r.view.unselectAll(false);
    r.keyClick(Qt::Key_Tab);
    EXPECT_TRUE(r.view.selection(false)->children().isEmpty());
    // This box is in no layer, so it has no siblings to walk to and must stay selected after Tab.
    const TGraphicsBase loose = viewtest::paintedBox(QRectF(0, 0, 5, 5));
    r.view.setSelection({loose}, false);
    r.keyClick(Qt::Key_Tab);
    EXPECT_EQ(r.view.selection(false)->children().first().data(), loose.data());
}

TEST(ViewInput, EscapeRemovesTheTransformControlFirstThenDeselects)
{
    REQUIRE_DISPLAY();
    Routing r;
    ThreeBoxes three(r.view);
    viewtest::SignalCount esc(&r.view, &vGLWidget::pressedEsc);

    // Nothing selected: nothing happens.
    r.keyClick(Qt::Key_Escape);
    // The signal comes even when there is nothing to remove or deselect.
    EXPECT_EQ(esc.count(), 1);

    // Both a selection and a transform control are present now, so the first Escape has to choose
    // between them. It takes the control and leaves the box selected.
    three.boxes[1]->setSelected(true);
    const TGraphicsBase frame = viewtest::control(AbstractToolData::TransformControl);
    r.view.appendControl(frame);
    r.keyClick(Qt::Key_Escape);
    EXPECT_FALSE(r.view.hasControl(AbstractToolData::TransformControl));
    EXPECT_TRUE(three.boxes[1]->isSelected());

    r.keyClick(Qt::Key_Escape);
    EXPECT_FALSE(three.boxes[1]->isSelected());
    // Each of the three presses so far has sent the signal, whether it removed a control, cleared
    // the selection or did nothing.
    EXPECT_EQ(esc.count(), 3);

    // A tool that takes Escape keeps it from the view.
    r.tool()->takesKeys = true;
    three.boxes[0]->setSelected(true);
    r.keyClick(Qt::Key_Escape);
    EXPECT_TRUE(three.boxes[0]->isSelected());
    // Still 3: a key the tool has accepted reaches neither the deselection nor the signal.
    EXPECT_EQ(esc.count(), 3);
}

namespace {

// A text field in a window of its own.
struct Form
{
    // The outcome of waiting for the focus is kept in a member, because gtest's ASSERT macros
    // cannot be used in a constructor. Tests must check focused before they type. The window owns
    // both the field and the layout.
    Form()
    {
        field = new QLineEdit(&window);
        (new QVBoxLayout(&window))->addWidget(field);
        focused = testsupport::focusAndWait(*field);
    }
    // Keys with modifiers, straight to the field and through its window as
    // the window system delivers them.
    void type()
    {
        QTest::keyClick(field, Qt::Key_A, Qt::ShiftModifier);
        // Sent to the QWindow, the key travels through Qt's window-level delivery to the focus
        // widget, a path on which others can see it before the field does.
        QTest::keyClick(window.windowHandle(), Qt::Key_B, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_C, Qt::AltModifier);
        QTest::keyClick(field, Qt::Key_D);
        QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_Left, Qt::ShiftModifier);
        // Typed last, over whatever the two Shift+Left keys selected. If one of them went astray,
        // the space would replace fewer characters and the final text would differ.
        QTest::keyClick(field, Qt::Key_Space);
    }
    QWidget window;
    QLineEdit* field;
    bool focused = false;
};

} // namespace

TEST(ViewInput, KeysForTextFieldsAndDialogsAreNotTakenByTheTool)
{
    REQUIRE_DISPLAY();
    // What the field makes of the keys while no view is there.
    QString expectedText, expectedSelection;
    {
        // The expected values are measured instead of written out, since the effect of a key with
        // Alt, for example, may vary between platforms. The block closes this form before the view
        // is made.
        Form reference;
        ASSERT_TRUE(reference.focused);
        reference.type();
        expectedText = reference.field->text();
        expectedSelection = reference.field->selectedText();
    }
    // Guards against a hollow success in which both forms received nothing and two empty strings
    // compare equal.
    ASSERT_FALSE(expectedText.isEmpty());

    Routing r;
    ThreeBoxes three(r.view);
    three.boxes[0]->setSelected(true);
    // A tool that accepts keys would both log and swallow a stray one, so a leak shows up in its
    // log and in the field's text.
    r.tool()->takesKeys = true;
    r.tool()->log.clear();
    viewtest::SignalCount esc(&r.view, &vGLWidget::pressedEsc);

    {
        Form form;
        ASSERT_TRUE(form.focused);
        form.type();
        EXPECT_EQ(form.field->text(), expectedText);
        EXPECT_EQ(form.field->selectedText(), expectedSelection);
    }
    EXPECT_FALSE(r.view.hasTemporaryHand());
    EXPECT_TRUE(r.tool()->log.isEmpty()) << r.tool()->log.join(QLatin1Char('|')).toStdString();

    // Escape in a dialog closes the dialog, and only the dialog.
    QDialog dialog;
    auto* entry = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(entry);
    ASSERT_TRUE(testsupport::focusAndWait(*entry));
    // The line edit leaves Escape alone, so it travels up to the QDialog, which rejects itself.
    // The view must neither send its signal nor deselect the box.
    QTest::keyClick(entry, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_TRUE(r.tool()->log.isEmpty());
    EXPECT_EQ(esc.count(), 0);
    EXPECT_TRUE(three.boxes[0]->isSelected());

    // The canvas still gets its keys.
    ASSERT_TRUE(r.focus());
    // Shows that the silence above was due to where the keys went, not to a view that had stopped
    // listening. 65 is the value of Qt::Key_A.
    r.keyClick(Qt::Key_A);
    EXPECT_EQ(r.tool()->log, QStringList({"keyPressed 65", "keyReleased 65"}));
}

TEST(ViewInput, WhileAPanelFieldIsEditedKeysStayOffTheCanvas)
{
    REQUIRE_DISPLAY();
    Routing r;
    vDataServer server;
    viewtest::SignalCount esc(&r.view, &vGLWidget::pressedEsc);
    int relayed = 0;
    // Signal connected to signal: an Escape in the view is passed on by the server, and relayed
    // counts what comes out at its far end.
    QObject::connect(&r.view, &vGLWidget::pressedEsc, &server, &vDataServer::pressedEsc);
    QObject::connect(&server, &vDataServer::pressedEsc, [&] { ++relayed; });
    r.tool()->takesKeys = true;
    r.tool()->log.clear();

    // From here until EditingFinished the keys count as the panel's, even though they are sent to
    // the view and its tool would accept them.
    server.doAction(vDataServer::EditingStarted);
    r.keyPress(Qt::Key_Space);
    EXPECT_FALSE(r.view.hasTemporaryHand());
    r.keyRelease(Qt::Key_Space);
    // Escape still tells the panel.
    r.keyClick(Qt::Key_Escape);
    EXPECT_TRUE(r.tool()->log.isEmpty());
    EXPECT_EQ(esc.count(), 1);
    // One Escape gives one signal from the view and one from the server, so it is neither lost nor
    // doubled on the way.
    EXPECT_EQ(relayed, 1);

    server.doAction(vDataServer::EditingFinished);
    // If the tool still accepted keys it would take Space itself, and no temporary hand could show
    // that editing is over.
    r.tool()->takesKeys = false;
    r.keyPress(Qt::Key_Space);
    EXPECT_TRUE(r.view.hasTemporaryHand());
    r.keyRelease(Qt::Key_Space);
    EXPECT_FALSE(r.view.hasTemporaryHand());
}

TEST(ViewInput, TheViewKeepsArrowsAndPlusMinusAndPassesOtherKeysOn)
{
    REQUIRE_DISPLAY();
    // The view inside a parent that hears the keys the view passes on.
    class Parent : public QWidget
    {
    public:
        // Records the key without passing it to the base class. A key event starts out accepted,
        // so it ends its journey here.
        void keyPressEvent(QKeyEvent* e) override { keys << e->key(); }
        QList<int> keys;
    };
    // Routing is not used because its view has no parent, so the maker and the manual clock are
    // set up by hand.
    MakerScope selection(AbstractToolData::SelectionTool, &makeRecording<AbstractToolData::SelectionTool>);
    ViewClock::setManual(true);
    Parent parent;
    // The parent owns the view and deletes it when the test ends.
    auto* view = new vGLWidget(&parent);
    parent.resize(300, 200);
    view->resize(300, 200);
    parent.show();
    QElapsedTimer waited;
    waited.start();
    // Waits for the OpenGL context, which exists only after the window is really shown. Each round
    // handles events for up to 50 ms, and the deadline keeps a window that never appears from
    // hanging the test.
    while (!view->context() && waited.elapsed() < testsupport::WindowDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    view->setTool(AbstractToolData::SelectionTool);
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    for (int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_A,
                    Qt::Key_Delete})
        QTest::keyClick(view, Qt::Key(key));
    // Of the eight keys, the four arrows, plus and minus are consumed by the view. The other two
    // arrive in the order they were typed.
    EXPECT_EQ(parent.keys, QList<int>({Qt::Key_A, Qt::Key_Delete}));
    // The switch is static and would otherwise stay on for the tests that follow.
    ViewClock::setManual(false);
}

TEST(ViewInput, FocusChangesAreAnnounced)
{
    REQUIRE_DISPLAY();
    Routing r;
    QList<std::pair<bool, vGLWidget*>> seen;
    const auto in = QObject::connect(vEnvironment::instance(), &vEnvironment::glWidgetFocusIn,
                                     [&](vGLWidget* v) { seen << std::make_pair(true, v); });
    const auto out = QObject::connect(vEnvironment::instance(), &vEnvironment::glWidgetFocusOut,
                                      [&](vGLWidget* v) { seen << std::make_pair(false, v); });
    // Qt sends a focus-out only to a widget that has the focus, so the first expected entry also
    // proves that the view had it to begin with.
    r.view.clearFocus();
    r.view.setFocus();
    QObject::disconnect(in);
    QObject::disconnect(out);
    EXPECT_EQ(seen, (QList<std::pair<bool, vGLWidget*>>{{false, &r.view}, {true, &r.view}}));
}

TEST(ViewInput, ThePointerIsRememberedWhereItWasLastSeen)
{
    REQUIRE_DISPLAY();
    Routing r;
    // The scaling is applied first: scene x shows at 2x + 10 and scene y at 2y - 6. The move to
    // 40.4, 30.5 is remembered as pixel 40, 31, which maps back to scene point 15, 18.5.
    r.view.setViewTransform(QTransform::fromScale(2, 2) * QTransform::fromTranslate(10, -6));
    r.move(QPointF(40.4, 30.5));
    // Whole pixels, halves rounded up.
    EXPECT_EQ(r.view.sceneMousePos(), QPointF((40 - 10) / 2.0, (31 + 6) / 2.0));
    EXPECT_EQ(r.view.globalMousePos(), r.view.mapToGlobal(QPoint(40, 31)));
    // The view moved since: the same pixel is another scene point.
    r.view.setViewTransform(QTransform());
    // The view stores the pixel and works out the scene point when asked. With the identity
    // transform the two are equal.
    EXPECT_EQ(r.view.sceneMousePos(), QPointF(40, 31));
}

TEST(ViewInput, TheOverlayKeepsToTheBottomRightCorner)
{
    REQUIRE_DISPLAY();
    Routing r;
    r.view.setWidgetFlags(vGLWidget::WorkspaceControlsOverlay);
    QWidget* overlay = r.view.workspaceControls();
    ASSERT_NE(overlay, nullptr);
    // The second size is narrower but taller than the first, so the overlay has to follow the
    // corner inwards on one axis and outwards on the other.
    for (const QSize& size : {QSize(500, 320), QSize(260, 410)}) {
        r.view.resize(size);
        // QRect::bottomRight() is the last pixel inside, hence the added 1. At 500 x 320 the
        // overlay must end at 494, 314, six pixels from either edge.
        EXPECT_EQ(overlay->geometry().bottomRight() + QPoint(1, 1),
                  QPoint(size.width() - 6, size.height() - 6));
    }
}

TEST(ViewInput, AToolWhoseViewIsGoneHearsNoKeyRelease)
{
    REQUIRE_DISPLAY();
    // Reads its view when a key is released.
    class ViewReadingTool : public RecordingTool
    {
    public:
        using RecordingTool::RecordingTool;
        void keyReleased(QKeyEvent* e) override
        {
            RecordingTool::keyReleased(e);
            // Needs a living view. This is the access that would go wrong if a release reached the
            // tool after its view had been destroyed.
            scaleSeen = view()->scale();
        }
        double scaleSeen = 0;
    };
    // Declared outside the block so that the tool outlives the view it was made for.
    vAbstractTool kept;
    {
        Routing first;
        auto* tool = new ViewReadingTool(&first.view, AbstractToolData::SelectionTool);
        tool->takesKeys = true;
        kept = vAbstractTool(tool);
        first.view.setTool(kept);
        // The key is pressed and deliberately not released, so the first view is destroyed while
        // its tool still waits for the release.
        first.keyPress(Qt::Key_A);
    }
    Routing second;
    // The release arrives at another view, as it would after the window under the keyboard has
    // changed. It must not be passed to the tool that took the press.
    second.keyRelease(Qt::Key_A);
    EXPECT_FALSE(recording(kept)->log.contains(QStringLiteral("keyReleased 65")));
}

// The middle button pans whatever the tool: neither the tool nor a control
// hears of its presses, moves, clicks or double clicks, and the page follows
// the pointer. A middle press during a drag of another button starts nothing.
TEST(ViewInput, TheMiddleButtonOnlyPans)
{
    REQUIRE_DISPLAY();
    struct Step
    {
        QEvent::Type type;
        QPointF at;
        Qt::MouseButton button;
    };
    struct Case
    {
        const char* what;
        QList<Step> steps;
        // The translation expected in the view's transform at the end, in widget pixels.
        QPointF panned;
        QStringList toolHears;
    };
    const auto press = QEvent::MouseButtonPress;
    const auto move = QEvent::MouseMove;
    const auto release = QEvent::MouseButtonRelease;
    const auto twice = QEvent::MouseButtonDblClick;
    // In the first case the page moves by the whole way from press to release, 130 - 100 and 112 -
    // 100, with no dead zone taken off. In the last, the moves made with the middle button still
    // feed the left drag, which ends at its own release, while the page stays put.
    const Case cases[] = {
        {"middle drag",
         {{press, {100, 100}, Qt::MiddleButton},
          {move, {110, 104}, Qt::MiddleButton},
          {move, {130, 112}, Qt::MiddleButton},
          {release, {130, 112}, Qt::MiddleButton}},
         {30, 12},
         {}},
        {"middle click and double click",
         {{press, {100, 100}, Qt::MiddleButton},
          {release, {100, 100}, Qt::MiddleButton},
          {twice, {100, 100}, Qt::MiddleButton},
          {release, {100, 100}, Qt::MiddleButton}},
         {0, 0},
         {}},
        {"middle drag during a left drag",
         {{press, {100, 100}, Qt::LeftButton},
          {move, {105, 100}, Qt::LeftButton},
          {move, {110, 100}, Qt::LeftButton},
          {press, {110, 100}, Qt::MiddleButton},
          {move, {140, 120}, Qt::MiddleButton},
          {release, {140, 120}, Qt::MiddleButton},
          {release, {140, 120}, Qt::LeftButton}},
         {0, 0},
         {"beginDrag 100,100", "drag 110,100", "drag 140,120", "endDrag 140,120"}},
    };
    for (unsigned int type : {AbstractToolData::SelectionTool, AbstractToolData::PencilTool}) {
        for (const Case& c : cases) {
            // A fresh view per case starts without any translation, so no pan adds to an earlier
            // one.
            Routing r;
            RecordingTool* tool = r.install(type);
            tool->acceptsClick = true;
            tool->acceptsDrag = true;
            auto* control = new RecordingTool(&r.view, 0x1001077);
            control->acceptsClick = true;
            control->acceptsDrag = true;
            r.view.appendControl(TGraphicsBase(control));
            tool->log.clear();
            control->log.clear();
            // The pointer rests before it lets go: no glide follows.
            for (const Step& s : c.steps) {
                if (s.type == release)
                    ViewClock::advance(500);
                r.mouse(s.type, s.at, s.button);
            }
            // The image of the origin is the translation itself, whatever the scale.
            const QPointF shift = r.view.viewTransform().map(QPointF(0, 0));
            EXPECT_NEAR(shift.x(), c.panned.x(), 0.01) << c.what << " " << type;
            EXPECT_NEAR(shift.y(), c.panned.y(), 0.01) << c.what << " " << type;
            // The logs are joined because the left drag goes to the control under the selection
            // tool and to the pencil otherwise. Taken together, the expected lines are the same
            // for both types.
            QStringList heard = without(tool->log, QStringLiteral("mouseMove")) + control->log;
            heard = without(heard, QStringLiteral("mouseMove"));
            EXPECT_EQ(heard, c.toolHears) << c.what << " " << type;
        }
    }
}
