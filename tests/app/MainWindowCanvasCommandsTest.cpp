// The window's tool commands, view switches, keys and the mask, form and
// curve commands on the example project, driven as a user drives them:
// menu entries, shortcuts, top-bar buttons and keys, judged by the view's
// tool, the checked entries, the docks, the settings and the undo history.

#include "MainWindowTestSupport.h"

#include "support/CanonicalXml.h"
#include "support/WindowFocus.h"

#include "app/ToolbarForm.h"
#include "commands/MaskMorphology.h"
#include "commands/MaskPicture.h"
#include "dialogs/MaskModifyDialog.h"
#include "geometry/vCurve.h"
#include "legacy/FormCreatorToolPanel.h"
#include "model/Shape.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "templates/TPict.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "templates/FormCalculator.h"
#include "tools/vAbstractTool.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"
#include "view/vTransformControl.h"
#include "support/Eventually.h"

#include <QActionGroup>
#include <QDialogButtonBox>
#include <QImage>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using windowtest::MainWindowTest;
using windowtest::projectStore;

// openExample() requires this value from the form's objectType(), so set-up fails at once if the
// example's first child is some other kind of object.
constexpr unsigned int FreeMeshType = 0x1004101u;

// Shared set-up and helpers for the tests below. Each test calls openExample() first, because
// view, root and mesh are mere start values until then. The usual pattern is to note entries() and
// canonicalProject(), trigger a command by its entry name, and compare afterwards.
class CanvasCommands : public MainWindowTest
{
protected:
    // The example open in the workspace, with the raster mask tools shown
    // and its one form selected.
    void openExample()
    {
        // Written before start(), so the setting is already in the store whenever the new window
        // reads it.
        projectStore().setValue(QStringLiteral("raster_mask_tools"), true);
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        ASSERT_TRUE(view);
        vEnvironment::setCurrentGLWidget(view);
        // root and mesh are handles on the document that is open now. A test that installs another
        // document has to take new handles from it, as the reverse curve test does with section
        // and traced.
        root = TGraphicsGroup(view->document().model());
        ASSERT_FALSE(root.isNull());
        // With exactly one child, childAt(0) below is sure to be the form the tests mean.
        ASSERT_EQ(root->getChildsCount(), 1);
        mesh = TFreeMesh(root->childAt(0));
        ASSERT_FALSE(mesh.isNull());
        ASSERT_EQ(mesh->objectType(), FreeMeshType);
        select({mesh});
    }

    void select(const QList<TGraphicsBase>& objects)
    {
        view->setSelection(objects, true);
        // Lets anything the selection change has queued run, so that callers can look at dock
        // titles and checked entries straight away.
        QCoreApplication::processEvents();
    }

    unsigned int toolType() const
    {
        const vAbstractTool tool = view->tool();
        // The all-ones value stands for "no tool". A comparison with an expected type then fails
        // with a readable number instead of a null pointer being followed.
        return tool.tool() ? tool.tool()->objectType() : 0xFFFFFFFFu;
    }

    // The address tells one tool from another of the same type, which toolType() cannot. It is
    // only compared, never followed.
    const void* toolObject() const { return view->tool().data(); }

    // The one checked entry of the tools' exclusive group.
    QString checkedTool() const
    {
        // Every checked entry is joined into the result, not just the first. Two checked at once
        // give "actionPencil actionRuler" and none gives an empty string, so comparing with a
        // single name also proves that the others are unchecked.
        QStringList checked;
        for (QAction* entry : {action("actionSelectorTool"), action("actionMask_Painter"), action("actionVectorMask"),
                               action("actionPencil"), action("actionLasso_mask_tool"),
                               action("actionFilling_mask_tool"), action("actionRuler")})
            if (entry->isChecked())
                checked << entry->objectName();
        return checked.join(QLatin1Char(' '));
    }

    // The stack's index counts the entries now applied, so it falls by one on undo even though the
    // undone entry stays on the stack for redo. lastEntry() reads the text just below that index,
    // which is the newest applied entry.
    int entries() const { return view->undoStack()->index(); }
    QString lastEntry() const { return view->undoStack()->text(view->undoStack()->index() - 1); }

    // The project as it would be saved now, in canonical form.
    QByteArray canonicalProject()
    {
        // A failed or empty save is reported here. Otherwise two failed saves would compare equal
        // and a before-and-after check would pass without having looked at anything.
        QByteArray bytes;
        EXPECT_TRUE(vProjectHandler::projectFileBytes(view->document(), QColor(Qt::white), bytes));
        const QByteArray canonical = testsupport::canonicalXml(bytes);
        EXPECT_FALSE(canonical.isEmpty());
        return canonical;
    }

    // The command made one entry of the given name, marked the document
    // changed, and undo gives back the project as it was saved before.
    void expectOneUndoableEntry(const QByteArray& before, int entriesBefore, const char* name)
    {
        // Call this after the command, with `before` and `entriesBefore` taken ahead of it. The
        // caller must also have cleared the view's changed flag, or the two checks on the flag and
        // the star would pass on an older change. The helper leaves the command undone.
        EXPECT_EQ(entries(), entriesBefore + 1);
        EXPECT_EQ(lastEntry(), QString::fromLatin1(name));
        EXPECT_TRUE(view->hasChanges());
        EXPECT_TRUE(window->windowTitle().endsWith(QLatin1Char('*'))) << window->windowTitle().toStdString();
        // The project has to differ before undo is tried; otherwise a command that did nothing
        // would pass the comparison after the undo as well.
        EXPECT_NE(canonicalProject(), before);
        action("actionUndo")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(entries(), entriesBefore);
        const QByteArray after = canonicalProject();
        // Compared as a plain bool so that a failure prints only the first differing line, not two
        // whole projects.
        EXPECT_TRUE(after == before) << firstDifference(before, after);
    }

    static std::string firstDifference(const QByteArray& a, const QByteArray& b)
    {
        // Walks both texts only as far as the shorter one reaches. The line number in the message
        // counts from 0, and each line is cut to its first 600 bytes to keep the message readable.
        const QList<QByteArray> left = a.split('\n');
        const QList<QByteArray> right = b.split('\n');
        for (int i = 0; i < qMin(left.size(), right.size()); ++i)
            if (left.at(i) != right.at(i))
                return QStringLiteral("line %1:\n%2\n%3")
                    .arg(i)
                    .arg(QString::fromUtf8(left.at(i).left(600)), QString::fromUtf8(right.at(i).left(600)))
                    .toStdString();
        // Reached when all the lines they have in common are equal, so one text merely goes on
        // longer than the other.
        return "lengths differ";
    }

    // What the timer callback found, shared with the test. seen stays false if no mask dialog
    // turned up, and label stays empty if the dialog had no such label.
    struct MaskDialogSeen
    {
        bool seen = false;
        QString label;
    };
    // Types the amount into the next mask dialog, as a person would, and
    // presses Ok or Cancel; records the dialog's label.
    static std::shared_ptr<MaskDialogSeen> answerMaskDialog(const QString& typed, bool accept)
    {
        // Held by shared pointer because the callback runs after this function has returned. Call
        // the helper before triggering the command: the dialog is modal, so the answer must
        // already be waiting when it opens, and the tests read seen right after the trigger.
        auto seen = std::make_shared<MaskDialogSeen>();
        auto poll = std::make_shared<std::function<void(int)>>();
        // The function refers to itself only weakly. A strong pointer captured inside the function
        // it owns would form a cycle that is never freed; instead each pending timer holds the
        // strong one.
        std::weak_ptr<std::function<void(int)>> self = poll;
        *poll = [seen, typed, accept, self](int left) {
            // A modal widget of another class gives null here, so it is left alone and the polling
            // goes on.
            auto* dialog = qobject_cast<MaskModifyDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                // Each try that finds no dialog uses up one of the count and books the next 10 ms
                // later. From 6000 this gives about a minute, after which it stops and seen stays
                // false.
                if (left > 0) {
                    if (auto again = self.lock())
                        QTimer::singleShot(10, [again, left] { (*again)(left - 1); });
                }
                return;
            }
            // Set as soon as the dialog is found, before its parts are looked up, so a true value
            // says that the dialog came, not that the amount was typed.
            seen->seen = true;
            auto* label = dialog->findChild<QLabel*>(QStringLiteral("modifyLabel"));
            auto* edit = dialog->findChild<QSpinBox*>(QStringLiteral("modifyEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (label)
                seen->label = label->text();
            // Without the field or the buttons the dialog cannot be answered, so it is closed
            // here; left open it would hold up the test.
            if (!edit || !buttons) {
                dialog->reject();
                return;
            }
            edit->setFocus();
            // With the old value selected, the typed text replaces it. Without this, a typed 3
            // would be added to the digits already in the field.
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            // The button is looked up by its standard role, so the caption on it does not matter.
            // This comes last because the click ends the dialog.
            QTest::mouseClick(buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        };
        // This timer's copy of poll keeps the function alive once the local pointer is gone.
        QTimer::singleShot(10, [poll] { (*poll)(6000); });
        return seen;
    }

    // Keys go to the window once it holds the keyboard.
    void focusView() { ASSERT_TRUE(testsupport::focusAndWait(*view)); }
    // The window's own keys, with the keyboard on the window itself.
    void focusWindow() { ASSERT_TRUE(testsupport::focusAndWait(*window)); }

    // Set anew by each openExample(), and not to be used between window.reset() and the next
    // openExample().
    vGLWidget* view = nullptr;
    TGraphicsGroup root;
    // openExample() replaces this start value with a handle on the example's form.
    TFreeMesh mesh{vxGraphics()};
};

// ------------------------------------------------------------ tools

TEST_F(CanvasCommands, EveryToolEntryKeyAndButtonMakesItsToolAndChecksItsEntryAlone)
{
    openExample();
    auto* bar = window->findChild<ToolbarForm*>();
    ASSERT_TRUE(bar);
    enum How { Menu, Key, Button };
    // One row for each way of reaching a tool. The key counts only in Key rows and the button only
    // in Button rows; the other rows carry a value there that is not read. The raster and vector
    // lasso share one tool type, so their rows are told apart by maskMode, 1 and 2.
    const struct
    {
        const char* entry;
        How how;
        Qt::Key key;
        ToolbarForm::Actions button;
        unsigned int type;
        int maskMode; // 0: not looked at
    } cases[] = {
        {"actionPencil", Menu, Qt::Key_unknown, ToolbarForm::Pencil, AbstractToolData::PencilTool, 0},
        {"actionSelectorTool", Menu, Qt::Key_unknown, ToolbarForm::Selector, AbstractToolData::SelectionTool, 0},
        {"actionMask_Painter", Menu, Qt::Key_unknown, ToolbarForm::MaskPainter, AbstractToolData::MaskBrushTool, 0},
        {"actionFilling_mask_tool", Menu, Qt::Key_unknown, ToolbarForm::MaskBucket, AbstractToolData::MaskFillerTool, 0},
        {"actionLasso_mask_tool", Menu, Qt::Key_unknown, ToolbarForm::MaskLasso, AbstractToolData::LassoMaskTool, 1},
        {"actionVectorMask", Menu, Qt::Key_unknown, ToolbarForm::VectorMask, AbstractToolData::LassoMaskTool, 2},
        {"actionRuler", Menu, Qt::Key_unknown, ToolbarForm::Ruler, AbstractToolData::RulerTool, 0},
        {"actionPencil", Key, Qt::Key_B, ToolbarForm::Pencil, AbstractToolData::PencilTool, 0},
        {"actionRuler", Key, Qt::Key_R, ToolbarForm::Ruler, AbstractToolData::RulerTool, 0},
        {"actionSelectorTool", Key, Qt::Key_V, ToolbarForm::Selector, AbstractToolData::SelectionTool, 0},
        {"actionLasso_mask_tool", Key, Qt::Key_L, ToolbarForm::MaskLasso, AbstractToolData::LassoMaskTool, 1},
        {"actionMask_Painter", Button, Qt::Key_unknown, ToolbarForm::MaskPainter, AbstractToolData::MaskBrushTool, 0},
        {"actionVectorMask", Button, Qt::Key_unknown, ToolbarForm::VectorMask, AbstractToolData::LassoMaskTool, 2},
        {"actionPencil", Button, Qt::Key_unknown, ToolbarForm::Pencil, AbstractToolData::PencilTool, 0},
        {"actionSelectorTool", Button, Qt::Key_unknown, ToolbarForm::Selector, AbstractToolData::SelectionTool, 0},
    };
    for (const auto& c : cases) {
        // Names the row in any failure message, for example "actionRuler key", since several rows
        // use the same entry.
        SCOPED_TRACE(std::string(c.entry) + (c.how == Menu ? " menu" : c.how == Key ? " key" : " button"));
        QAction* entry = action(c.entry);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(entry->isEnabled());
        ASSERT_TRUE(entry->isVisible());
        // Each case starts from another tool, so that a new one is seen.
        if (c.type != AbstractToolData::RulerTool)
            action("actionRuler")->trigger();
        else
            action("actionSelectorTool")->trigger();
        // Taken after the switch to the other tool, so the later inequality shows that this row's
        // action really made a tool.
        const void* previous = toolObject();
        if (c.how == Menu) {
            entry->trigger();
        } else if (c.how == Key) {
            // The canvas gets the focus first, while the key itself is sent to the window.
            focusView();
            QTest::keyClick(window.get(), c.key);
        } else {
            QToolButton* button = bar->button(c.button);
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Waits for the type instead of reading it once, so a tool that arrives only after some
        // events have run is accepted too.
        EVENTUALLY_EQ(toolType(), c.type);
        EXPECT_NE(toolObject(), previous);
        EXPECT_EQ(checkedTool(), QString::fromLatin1(c.entry));
        // For the two lasso entries the type alone proves nothing about which was chosen, so the
        // painting mode is checked as well.
        if (c.maskMode) {
            EXPECT_EQ(int(vEnvironment::instance()->maskPaintingMode()), c.maskMode);
        }
    }
}

// Both entries lead to the same tool type, so a switch between them could be mistaken for "already
// active". The tool's address and the painting mode show that it is not.
TEST_F(CanvasCommands, VectorMaskOverTheRasterLassoMakesANewLassoInVectorMode)
{
    openExample();
    action("actionLasso_mask_tool")->trigger();
    ASSERT_EQ(toolType(), unsigned(AbstractToolData::LassoMaskTool));
    ASSERT_EQ(vEnvironment::instance()->maskPaintingMode(), vEnvironment::RasterMask);
    ASSERT_TRUE(action("actionLasso_mask_tool")->isChecked());
    // Kept from before the switch; an unchanged address later would mean that the raster lasso had
    // been reused.
    const void* raster = toolObject();

    action("actionVectorMask")->trigger();
    EXPECT_EQ(toolType(), unsigned(AbstractToolData::LassoMaskTool));
    EXPECT_NE(toolObject(), raster);
    EXPECT_EQ(vEnvironment::instance()->maskPaintingMode(), vEnvironment::VectorMask);
    EXPECT_TRUE(action("actionVectorMask")->isChecked());
    EXPECT_FALSE(action("actionLasso_mask_tool")->isChecked());
}

TEST_F(CanvasCommands, FormEntriesShareOneFormCreatorAndAnnounceTheirShape)
{
    openExample();
    QList<int> shapes;
    // Collects each announced shape as an int. The window is the connection's context object, so
    // the connection ends with the window.
    QObject::connect(vEnvironment::instance(), &vEnvironment::formCreatorShapeChanged, window.get(),
                     [&shapes](const Shape& shape) { shapes.append(int(shape)); });
    const struct
    {
        const char* entry;
        int shape; // -1: none sent
    } cases[] = {
        {"actionEmpty_Form", Shape::EmptyForm},
        {"actionSquare_Mask", Shape::Rectangle},
        {"actionCircle_Mask", Shape::Ellipse},
        {"actionShape_Mask", Shape::FreeOutline},
        {"actionLayerCreateTool", -1},
    };
    // Starts from a tool that is not the form creator, so the first row has to make one.
    action("actionSelectorTool")->trigger();
    const void* creator = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Cleared for each row, so the counts below belong to this entry alone.
        shapes.clear();
        // The title is set by hand as a marker. If the window refreshes the panel, the title turns
        // into "Properties*"; if the panel is left alone, the marker stays as written.
        dock("properties")->setWindowTitle(QStringLiteral("Properties"));
        action(c.entry)->trigger();
        EXPECT_EQ(toolType(), unsigned(AbstractToolData::FormCreatorTool));
        if (!creator) {
            // The first one makes the tool and shows the default strokes' controls.
            creator = toolObject();
            EXPECT_EQ(dock("properties")->windowTitle(), QStringLiteral("Properties*"));
        } else {
            // Later ones keep the tool and leave the panel alone.
            EXPECT_EQ(toolObject(), creator);
            EXPECT_EQ(dock("properties")->windowTitle(), QStringLiteral("Properties"));
        }
        // The last entry picks the tool without naming a shape, so it must send nothing and is
        // checked itself.
        if (c.shape < 0) {
            EXPECT_EQ(shapes.count(), 0);
            EXPECT_TRUE(action(c.entry)->isChecked());
        } else {
            ASSERT_EQ(shapes.count(), 1);
            EXPECT_EQ(shapes.at(0), c.shape);
        }
    }
}

TEST_F(CanvasCommands, UncheckingPencilKeepsItAndTheStandardToolComesAHundredMillisecondsLater)
{
    openExample();
    action("actionPencil")->trigger();
    ASSERT_EQ(toolType(), unsigned(AbstractToolData::PencilTool));
    const void* pencil = toolObject();
    // The entry reports itself unchecked (its exclusive group never lets
    // a click do that, a toggle of its own does).
    emit action("actionPencil")->triggered(false);
    // Both the address and the type are compared: the pencil is neither dropped nor replaced by a
    // new one.
    EXPECT_EQ(toolObject(), pencil);
    EXPECT_EQ(toolType(), unsigned(AbstractToolData::PencilTool));

    emit vEnvironment::instance()->standartToolRequest();
    // Delivers the request before the clock moves, so that the wait is counted from here.
    QCoreApplication::processEvents();
    // The clock is moved by hand, so no real time passes. At 99 ms the pencil must still be there;
    // the single millisecond added next completes the hundred and brings the selector.
    ViewClock::advance(99);
    QCoreApplication::processEvents();
    EXPECT_EQ(toolObject(), pencil);
    ViewClock::advance(1);
    EVENTUALLY_EQ(toolType(), unsigned(AbstractToolData::SelectionTool));
    EXPECT_TRUE(action("actionSelectorTool")->isChecked());
}

// ------------------------------------------------------------ status and title

TEST_F(CanvasCommands, TheResolutionLabelAndTheTitleFollowTheDocument)
{
    openExample();
    QLabel* resolution = nullptr;
    // The label is recognised by its tooltip; the assertion after the loop stops the test if none
    // carries that text.
    for (QLabel* label : window->statusBar()->findChildren<QLabel*>())
        if (label->toolTip() == QStringLiteral("Project resolution"))
            resolution = label;
    ASSERT_TRUE(resolution);
    const struct
    {
        QSizeF mm;
        double dpi;
        const char* shownMM;
    } cases[] = {
        {QSizeF(150, 100), 300, "150x100mm"},
        {QSizeF(210.5, 297), 150, "210.5x297mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownMM);
        view->installDocument(vDocument(c.mm, c.dpi));
        QCoreApplication::processEvents();
        // Pixels are millimetres over 25.4 times dpi, rounded to the nearest. The first row gives
        // 150 / 25.4 * 300 = 1771.65, so 1772, and 1181 for the height; its label reads
        // "1772x1181px, 150x100mm, 300dpi".
        const int width = int(std::lround(c.mm.width() / 25.4 * c.dpi));
        const int height = int(std::lround(c.mm.height() / 25.4 * c.dpi));
        const TPict picture = view->document().documentPict();
        ASSERT_FALSE(picture.isNull());
        // The document's own picture must have this size first, so that a wrong label below cannot
        // be blamed on a wrong expectation.
        ASSERT_EQ(QSize(picture.width(), picture.height()), QSize(width, height));
        EXPECT_EQ(resolution->text(), QStringLiteral("%1x%2px, %3, %4dpi")
                                          .arg(width)
                                          .arg(height)
                                          .arg(QLatin1String(c.shownMM))
                                          .arg(int(c.dpi)));
    }

    // An edit adds the star, saving removes it.
    const QString saved = window->windowTitle();
    EXPECT_FALSE(saved.endsWith(QLatin1Char('*')));
    // Changes only the flag; the title is compared after the status bar request that follows.
    // Saving is likewise played by clearing the flag, with no file written.
    view->setHasChanges(true);
    emit vEnvironment::instance()->updateStatusBarRequest();
    EXPECT_EQ(window->windowTitle(), saved + QLatin1Char('*'));
    view->setHasChanges(false);
    emit vEnvironment::instance()->updateStatusBarRequest();
    EXPECT_EQ(window->windowTitle(), saved);
}

TEST_F(CanvasCommands, SwitchedOffViewFlagsAreStoredAndComeBackOffAtTheNextStart)
{
    openExample();
    const char* switches[] = {"actionBounds", "actionSelection", "actionShow_Rulers", "actionAuto"};
    for (const char* name : switches) {
        // An entry that was already off would be switched on by the trigger, so the starting state
        // is asserted first.
        ASSERT_TRUE(action(name)->isChecked()) << name;
        action(name)->trigger();
        EXPECT_FALSE(action(name)->isChecked()) << name;
    }
    // The status bar goes the other way round: this first trigger shows it, and the second one
    // below hides it again, so it too is off before the restart.
    action("actionShow_Status_Bar")->trigger();
    EXPECT_TRUE(window->statusBar()->isVisible());
    EXPECT_FALSE(view->showBounds);
    // A switched-off flag reads back as the text "0" under each of these keys.
    EXPECT_EQ(projectStore().value(QStringLiteral("001")).toString(), QStringLiteral("0"));
    EXPECT_EQ(projectStore().value(QStringLiteral("002")).toString(), QStringLiteral("0"));
    EXPECT_EQ(projectStore().value(QStringLiteral("003")).toString(), QStringLiteral("0"));
    action("actionShow_Status_Bar")->trigger();
    EXPECT_FALSE(window->statusBar()->isVisible());

    // The first window is destroyed before the second starts. openExample() writes only the mask
    // tools setting, so the flags below can come back off only from what was stored.
    window.reset();
    openExample();
    for (const char* name : switches)
        EXPECT_FALSE(action(name)->isChecked()) << name;
    EXPECT_FALSE(action("actionShow_Status_Bar")->isChecked());
    EXPECT_FALSE(window->statusBar()->isVisible());
    EXPECT_FALSE(view->showBounds);
    EXPECT_FALSE(vProjectHandler::_instance->autoRender());
}

// ------------------------------------------------------------ keys

TEST_F(CanvasCommands, TabHidesThePanelsAndASecondTabShowsThoseThatShowed)
{
    openExample();
    // A dock hidden before the first Tab stays hidden after the second.
    dock("history")->hide();
    // Here the window itself has the focus; a later test sends Tab to the focused canvas instead.
    focusWindow();
    QTest::keyClick(window.get(), Qt::Key_Tab);
    for (const char* name : {"layers", "properties", "history"})
        EXPECT_FALSE(dock(name)->isVisible()) << name;
    QTest::keyClick(window.get(), Qt::Key_Tab);
    for (const char* name : {"layers", "properties"})
        EXPECT_TRUE(dock(name)->isVisible()) << name;
    // The second Tab brings back only what the first one hid, not every dock.
    EXPECT_FALSE(dock("history")->isVisible());
}

TEST_F(CanvasCommands, EscapeCancelsTheFirstOfFrameCurveAndSelection)
{
    openExample();
    focusWindow();
    constexpr unsigned int Transform = AbstractToolData::TransformControl;
    constexpr unsigned int CurveEdit = AbstractToolData::CurveEditControl;

    // A frame without a change goes.
    action("actionTransform")->trigger();
    // Confirms that the frame exists, so its absence after Escape means something.
    ASSERT_TRUE(view->hasControl(Transform));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->hasControl(Transform));
    EXPECT_TRUE(view->fetchSelection()) << "the selection stays while a frame went";

    // A curve control goes next, before the selection.
    action("actionFrame_Control")->trigger();
    ASSERT_TRUE(view->hasControl(CurveEdit));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->hasControl(CurveEdit));
    // One Escape takes one thing only: the curve control went and the selection is still there.
    EXPECT_TRUE(view->fetchSelection());

    // Then the selection.
    select({mesh});
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->fetchSelection());

    // With nothing left Escape changes nothing.
    const int before = entries();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(entries(), before);
    // Escape clears the selection but does not delete the form.
    EXPECT_EQ(root->getChildsCount(), 1);
}

// Keys pressed and released on the focused canvas, where a person's keys
// go: Tab hides the panels and a second Tab shows them, and the focus stays
// on the canvas rather than stepping to the next widget.
TEST_F(CanvasCommands, TabOnTheFocusedCanvasHidesAndShowsThePanels)
{
    openExample();
    focusView();
    // The history dock is hidden from the start here, so it must stay hidden after both presses.
    ASSERT_FALSE(dock("history")->isVisible());
    // Each value is the visibility expected after one more Tab: hidden first, then shown.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "second Tab" : "first Tab");
        QTest::keyClick(view, Qt::Key_Tab);
        for (const char* name : {"layers", "properties"})
            EXPECT_EQ(dock(name)->isVisible(), shown) << name;
        EXPECT_FALSE(dock("history")->isVisible());
        // Qt normally uses Tab to move the focus to the next widget, so the canvas has to take the
        // key for itself.
        EXPECT_EQ(QApplication::focusWidget(), view);
    }
}

// Ctrl+T on the focused canvas frames the form; its corner dragged resizes
// it. Escape gives the change up and keeps the frame for another try; a
// second Escape removes the frame, the form as it was.
TEST_F(CanvasCommands, EscapeOnTheCanvasCancelsTheFramesChangeThenRemovesTheFrame)
{
    openExample();
    focusView();
    const QRectF before = mesh->boundingRect();
    QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier);
    TGraphicsBase found;
    ASSERT_TRUE(view->getControl(AbstractToolData::TransformControl, found));
    // A handle on the very frame the view holds, so it shows the drag's change and its
    // cancellation without being fetched again.
    const vTransformControl frame(found);
    ASSERT_FALSE(frame.hasChanges());
    const QPointF framedCorner = frame->frame()._bottom_right;
    // The frame's corner is in page coordinates, while mouse events need widget pixels, hence the
    // mapping through the view's transform.
    const QPoint corner = view->viewTransform().map(framedCorner).toPoint();
    const QPoint inward = corner - QPoint(120, 80);
    // Pointer events as the window system delivers them, the button held
    // through the moves.
    auto pointer = [this](QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
        // Qt reports no causing button for a move; the buttons still down are passed in `held`. On
        // release the left button causes the event but is no longer among those held.
        QMouseEvent e(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    // Two moves without a button bring the pointer onto the corner before the press, as a real
    // pointer would arrive there.
    pointer(QEvent::MouseMove, corner - QPoint(3, 3), Qt::NoButton);
    pointer(QEvent::MouseMove, corner, Qt::NoButton);
    pointer(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    // The drag goes out in steps, first one pixel, then halfway, then the full 120 by 80 pixels
    // inward, so it does not arrive as a single jump.
    pointer(QEvent::MouseMove, corner + QPoint(1, 0), Qt::LeftButton);
    pointer(QEvent::MouseMove, (corner + inward) / 2, Qt::LeftButton);
    pointer(QEvent::MouseMove, inward, Qt::LeftButton);
    pointer(QEvent::MouseButtonRelease, inward, Qt::NoButton);
    ASSERT_TRUE(frame.hasChanges());
    // The drag is measured in pixels but the corner in page units, and the view's zoom decides the
    // ratio. A shift of more than 10 is therefore enough.
    EXPECT_LT(frame->frame()._bottom_right.x(), framedCorner.x() - 10) << "the frame was not resized";

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(view->hasControl(AbstractToolData::TransformControl)) << "the frame stays";
    EXPECT_FALSE(frame.hasChanges());
    // The frame must have its old corner back exactly, while the form's rectangle is compared
    // within a tiny rounding tolerance.
    EXPECT_EQ(frame->frame()._bottom_right, framedCorner);
    const QRectF after = mesh->boundingRect();
    EXPECT_NEAR(after.left(), before.left(), 1e-6);
    EXPECT_NEAR(after.top(), before.top(), 1e-6);
    EXPECT_NEAR(after.width(), before.width(), 1e-6);
    EXPECT_NEAR(after.height(), before.height(), 1e-6);
    EXPECT_TRUE(view->fetchSelection());

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->hasControl(AbstractToolData::TransformControl));
    EXPECT_TRUE(view->fetchSelection()) << "the selection stays while a frame went";
    // Removing the frame must not touch the form at all, so this comparison with the state after
    // the first Escape is exact.
    EXPECT_EQ(mesh->boundingRect(), after);
}

TEST_F(CanvasCommands, BackspaceInAPanelFieldDeletesNothingAndOnTheCanvasDeletes)
{
    openExample();
    // A child of the window that lives on the stack: it is destroyed when the test body ends,
    // before the window, and so takes itself off the window's list of children.
    QLineEdit field(window.get());
    field.setText(QStringLiteral("abc"));
    field.show();
    ASSERT_TRUE(testsupport::focusAndWait(field));
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    // The form is still selected from openExample(), so a Backspace that leaked out of the field
    // would have deleted it.
    EXPECT_EQ(root->getChildsCount(), 1);

    select({mesh});
    focusView();
    QTest::keyClick(view, Qt::Key_Backspace);
    EVENTUALLY_EQ(root->getChildsCount(), 0);
}

TEST_F(CanvasCommands, ZoomInFromTheMenuIsOneStepAboutTheCentre)
{
    openExample();
    QSignalSpy zoomIn(vEnvironment::instance(), &vEnvironment::zoomIn);
    // The view's own step, taken first and undone.
    const QTransform before = view->viewTransform();
    // A direct call gives the expected transform, so the test needs no zoom factor of its own. The
    // old transform is put back before the menu entry is tried.
    view->zoomIn();
    const QTransform oneStep = view->viewTransform();
    ASSERT_NE(oneStep, before);
    view->setViewTransform(before);

    action("actionZoom_In")->trigger();
    // The spy was already watching during the direct call above, so a count of one belongs to the
    // menu entry alone.
    EXPECT_EQ(zoomIn.count(), 1);
    EXPECT_EQ(view->viewTransform(), oneStep);
    // The centre of the view shows the same point of the page.
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    // The page point under the centre before the zoom. Mapped with the new transform, it has to
    // land within a pixel of the same place.
    const QPointF page = before.inverted().map(centre);
    EXPECT_NEAR(view->viewTransform().map(page).x(), centre.x(), 1.0);
    EXPECT_NEAR(view->viewTransform().map(page).y(), centre.y(), 1.0);
}

TEST_F(CanvasCommands, FittingForTheWorkspaceFitsThePageAndShowsTheSource)
{
    openExample();
    // The view's own fit, taken first from a zoomed-in view and undone.
    view->zoomIn();
    view->zoomIn();
    const QTransform zoomed = view->viewTransform();
    view->zoomToFit();
    const QTransform fitted = view->viewTransform();
    // If the fitted view equalled the zoomed one, the comparison after the call would pass even if
    // nothing had been fitted.
    ASSERT_NE(fitted, zoomed);
    view->setViewTransform(zoomed);
    // Hides the source first, so that the call below has something to show again.
    action("actionSource")->trigger();
    ASSERT_FALSE(vEnvironment::_source_visible);
    ASSERT_FALSE(action("actionSource")->isChecked());

    // The slot is looked up by name at run time, so renaming it breaks this test when it runs, not
    // when it is compiled.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "_fit_to_zoom_update_workspace"));
    EXPECT_EQ(view->viewTransform(), fitted);
    EXPECT_TRUE(vEnvironment::_source_visible);
    EXPECT_TRUE(action("actionSource")->isChecked());
}

// The Properties dock's title tells whether it shows a selected object, and
// Frame Control follows the selection.
TEST_F(CanvasCommands, PropertiesTitleAndFrameControlFollowTheSelection)
{
    openExample();
    // A second form next to the first, so the selection has somewhere to move while the frame is
    // on.
    const TFreeMesh other(QRectF(10, 10, 60, 40));
    TGraphicsGroup(mesh->owner())->addChild(other);
    view->updateModel();
    constexpr unsigned int CurveEdit = AbstractToolData::CurveEditControl;
    // Returns the object whose curves the control edits, or an empty handle when the view has no
    // such control.
    const auto framedMesh = [this] {
        TGraphicsBase control;
        if (!view->getControl(CurveEdit, control))
            return TGraphicsBase();
        return vCurveControl(control)->owner();
    };

    select({});
    EXPECT_EQ(dock("properties")->windowTitle(), QStringLiteral("Properties*"));
    select({mesh});
    // The two trailing spaces are part of the title and of the comparison. A star marks the title
    // when nothing is selected.
    EXPECT_EQ(dock("properties")->windowTitle(), QStringLiteral("Properties  "));

    // The frame moves to the newly selected form.
    action("actionFrame_Control")->trigger();
    ASSERT_TRUE(action("actionFrame_Control")->isChecked());
    ASSERT_EQ(framedMesh(), TGraphicsBase(mesh));
    select({other});
    EXPECT_TRUE(action("actionFrame_Control")->isChecked());
    EXPECT_EQ(framedMesh(), TGraphicsBase(other));
    EXPECT_EQ(dock("properties")->windowTitle(), QStringLiteral("Properties  "));

    // Clearing the selection ends it.
    select({});
    EXPECT_FALSE(action("actionFrame_Control")->isChecked());
    EXPECT_EQ(dock("properties")->windowTitle(), QStringLiteral("Properties*"));
}

// ------------------------------------------------------------ switches

TEST_F(CanvasCommands, TheStrengthEntryFollowsTheSourceOpacity)
{
    openExample();
    const struct
    {
        double opacity;
        const char* checked;
    } cases[] = {{0.95, "actionStrong"}, {0.9, "actionStrong"}, {0.49, "actionLight"}, {0.5, "actionMiddle"},
                 {1.0, "actionTop_of_all"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        // The values sit at and near the limits: 0.5 still counts as middle while 0.49 is light,
        // 0.9 and 0.95 are both strong, and 1.0 is top of all. All four entries are looked at each
        // time, so exactly one may be checked.
        vEnvironment::setSourceOpacity(c.opacity);
        vEnvironment::setSourceVisible(true);
        QCoreApplication::processEvents();
        for (const char* name : {"actionTop_of_all", "actionStrong", "actionMiddle", "actionLight"})
            EXPECT_EQ(action(name)->isChecked(), qstrcmp(name, c.checked) == 0) << name;
    }
}

TEST_F(CanvasCommands, StrongTwiceKeepsTheOpacityAndShowsTheSourceAgain)
{
    openExample();
    // Starts from another strength, so the first Strong is a real change of opacity.
    action("actionLight")->trigger();
    action("actionStrong")->trigger();
    ASSERT_DOUBLE_EQ(vEnvironment::_source_opacity, 0.9);
    vEnvironment::setSourceVisible(false);
    QSignalSpy visible(vEnvironment::instance(), &vEnvironment::sourceVisibleChanged);
    // The opacity already has this entry's value, so nothing changes there; the entry must
    // nevertheless make the hidden source visible again.
    action("actionStrong")->trigger();
    EXPECT_DOUBLE_EQ(vEnvironment::_source_opacity, 0.9);
    EXPECT_TRUE(vEnvironment::_source_visible);
    EXPECT_GE(visible.count(), 1);
    EXPECT_TRUE(action("actionSource")->isChecked());
}

TEST_F(CanvasCommands, TheTransformBarSetsTheTopDockHeight)
{
    openExample();
    QDockWidget* top = dock("toolbarDock");
    ASSERT_TRUE(top);
    for (const bool shown : {false, true, false}) {
        SCOPED_TRACE(shown);
        // If the bar already has the wanted state, an extra trigger first takes it out of it. Each
        // pass therefore ends with a real change into `shown`: with false and an unchecked entry,
        // the first trigger checks it and the second unchecks it.
        if (action("actionTransformTopBar")->isChecked() == shown)
            action("actionTransformTopBar")->trigger();
        action("actionTransformTopBar")->trigger();
        ASSERT_EQ(action("actionTransformTopBar")->isChecked(), shown);
        // The height is waited for, as the dock may be laid out only after more events have run.
        EVENTUALLY_EQ(top->height(), shown ? 86 : 50);
    }
}

// ------------------------------------------------------------ commands

TEST_F(CanvasCommands, FixFormSizeIsOneEntryForOneFreeMeshAndNothingOtherwise)
{
    openExample();
    const int start = entries();
    // With nothing selected the command must leave the undo history as it is.
    select({});
    action("actionRefresh_Form")->trigger();
    EXPECT_EQ(entries(), start);
    select({mesh});
    action("actionRefresh_Form")->trigger();
    EXPECT_EQ(entries(), start + 1);
    EXPECT_EQ(lastEntry(), QStringLiteral("refresh form"));
}

TEST_F(CanvasCommands, InsertAboveExtendsEveryColumnByItsLastStepAsOneUndoableEntry)
{
    openExample();
    QVector<QPointF> expected;
    // Works out where each column has to go on: the last node p plus the step from the node before
    // it, q. The size is asserted first because a column of one node has no last step.
    for (const vCurve& column : mesh->columnEdges()) {
        const QVector<vNode>& nodes = column->nodes();
        ASSERT_GE(nodes.size(), 2);
        const QPointF p = nodes.last().position;
        const QPointF q = nodes.at(nodes.size() - 2).position;
        expected.append(QPointF(p.x() + (p.x() - q.x()), p.y() + (p.y() - q.y())));
    }
    const int rows = mesh->rowsCount();
    const QByteArray before = canonicalProject();
    const int start = entries();
    // Cleared after the project was noted, so the changed flag checked later can only come from
    // this command.
    view->setHasChanges(false);

    action("actionInsert_Bottom")->trigger();
    ASSERT_EQ(mesh->rowsCount(), rows + 1);
    const vCurve row = mesh->rowEdges().last();
    // The new row has one node for each column, in column order, which lets the loop below use one
    // index for both.
    ASSERT_EQ(row->nodes().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(row->nodes().at(i).position.x(), expected.at(i).x(), 1e-9);
        EXPECT_NEAR(row->nodes().at(i).position.y(), expected.at(i).y(), 1e-9);
        EXPECT_EQ(row->nodes().at(i).state, 0x41);
        // Row and column meet in this node, so the column's new end and the row's node must be at
        // exactly the same position.
        EXPECT_EQ(mesh->columnEdges().at(i)->nodes().last().position, row->nodes().at(i).position);
    }
    expectOneUndoableEntry(before, start, "insert above");
    EXPECT_EQ(mesh->rowsCount(), rows);
}

TEST_F(CanvasCommands, InsertAboveOnAColumnEndingAtFiveAndTenAddsFifteen)
{
    openExample();
    // A column of its own whose last step is (0, 5) to (0, 10).
    mesh->columnEdges().append(vCurve(QVector<vNode>{vNode(0, 5, 0x41), vNode(0, 10, 0x41)}, false));
    action("actionInsert_Bottom")->trigger();
    // The added column is the last one, so its node is the last of the new row: (0, 10) plus the
    // step (0, 5) is (0, 15).
    EXPECT_EQ(mesh->rowEdges().last()->nodes().last().position, QPointF(0, 15));
    EXPECT_EQ(mesh->columnEdges().last()->nodes().last().position, QPointF(0, 15));
    action("actionUndo")->trigger();
}

TEST_F(CanvasCommands, InsertAboveRefusesAColumnOfFewerThanTwoNodes)
{
    openExample();
    // One node gives no step to repeat, so the command has no position for this column's next
    // node.
    mesh->columnEdges().append(vCurve(QVector<vNode>{vNode(3, 4, 0x41)}, false));
    const int rows = mesh->rowsCount();
    const int start = entries();
    // Arranged before the trigger, so that the message box finds its answer waiting when it opens.
    const auto answered = windowtest::answerNextBox(QMessageBox::Ok);
    action("actionInsert_Bottom")->trigger();
    EVENTUALLY(answered->seen);
    EXPECT_TRUE(answered->text.contains(QStringLiteral("fewer than two nodes"))) << answered->text.toStdString();
    EXPECT_EQ(mesh->rowsCount(), rows);
    // The refusal has to come before anything is changed: no new row, no node added to this column
    // and no undo entry.
    EXPECT_EQ(mesh->columnEdges().last()->nodes().size(), 1);
    EXPECT_EQ(entries(), start);
    // Takes the test's own column off the form again.
    mesh->columnEdges().removeLast();
}

TEST_F(CanvasCommands, CreateVectorOnAHundredByFiftyFormAddsAnEllipseInsetFiveAndARectangleInsetTwenty)
{
    openExample();
    const QRectF form(40, 30, 100, 50);
    mesh->setFormRect(form);
    view->updateModel();
    // The expected insets are reckoned from this rectangle, so the form must really have it before
    // the command runs.
    ASSERT_EQ(mesh->boundingRect(), form);
    ASSERT_TRUE(mesh->vectorMask().isEmpty());
    // A tenth of the shorter side, 5 pt, for the ellipse, four tenths for
    // the rectangle.
    const QRectF ellipse = form.adjusted(5, 5, -5, -5);
    // The form spans 40 to 140 by 30 to 80, so the ellipse gets 45 to 135 by 35 to 75 and the
    // rectangle 60 to 120 by 50 to 60.
    const QRectF rectangle = form.adjusted(20, 20, -20, -20);
    // Taken after the form was resized, so undo has to lead back to this set-up and not to the
    // example as it was opened.
    const QByteArray before = canonicalProject();
    const int start = entries();
    view->setHasChanges(false);

    action("actionAdd_Vector_2")->trigger();
    // United with the mask, the ellipse bounds it and the rectangle lies
    // inside it.
    ASSERT_FALSE(mesh->vectorMask().isEmpty());
    // All mask curves go into one path. With winding fill, an area covered by two curves turning
    // the same way still counts as inside; the default odd-even rule would make it a hole.
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    for (const TGraphicsBase& curve : mesh->vectorMask())
        shape.addPath(vCurve(curve)->getPath());
    const QRectF maskBounds = shape.boundingRect();
    EXPECT_NEAR(maskBounds.left(), ellipse.left(), 0.5);
    EXPECT_NEAR(maskBounds.top(), ellipse.top(), 0.5);
    EXPECT_NEAR(maskBounds.right(), ellipse.right(), 0.5);
    EXPECT_NEAR(maskBounds.bottom(), ellipse.bottom(), 0.5);
    // Three points of the rectangle, its corners taken half a point inward, and one just inside
    // the ellipse's left end.
    for (const QPointF& inside : {rectangle.center(), rectangle.topLeft() + QPointF(0.5, 0.5),
                                  rectangle.bottomRight() - QPointF(0.5, 0.5),
                                  QPointF(ellipse.left() + 1, ellipse.center().y())})
        EXPECT_TRUE(shape.contains(inside)) << inside.x() << "," << inside.y();
    // The first point lies in the corner of the ellipse's bounding box but outside its curve, so a
    // mask that was a plain rectangle of that size would fail here.
    for (const QPointF& outside : {ellipse.topLeft() + QPointF(1, 1), QPointF(ellipse.left() - 1, ellipse.center().y())})
        EXPECT_FALSE(shape.contains(outside)) << outside.x() << "," << outside.y();
    expectOneUndoableEntry(before, start, "create vector");
    EXPECT_TRUE(mesh->vectorMask().isEmpty());
}

TEST_F(CanvasCommands, ReverseCurveSwapsTheEndsOfTheCurveUnderEditAsOneEntry)
{
    openExample();
    const int start = entries();
    // Watches for render requests from the start, so that the command without a curve can be shown
    // to ask for none.
    QSignalSpy renders(vEnvironment::instance(), &vEnvironment::startRender);
    // No curve under edit: nothing happens.
    action("actionReverse_Curve")->trigger();
    EXPECT_EQ(entries(), start);
    EXPECT_EQ(renders.count(), 0);

    // A free-curve template traced from a picture of one line, its curve
    // under edit.
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is used further.
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QLineF(20, 30, 220, 120));
    }
    // Millimetres per pixel at 144 dpi, so the document is made exactly as large as the 240 by 180
    // picture.
    const double mm = 25.4 / 144;
    vDocument document(QSizeF(240 * mm, 180 * mm), 144);
    TLrSection(document.model()).setSourcePict(TPict(image, 2, 2));
    view->installDocument(document);
    // The installed document has a model of its own, so the fixture's root and mesh no longer
    // describe what the view shows.
    const TGraphicsGroup section(view->model());
    action("actionDetect_Hair")->trigger();
    ASSERT_EQ(section->getChildsCount(), 1);
    const TFreeMesh traced(section->childAt(0));
    ASSERT_EQ(traced->getChildsCount(), 1);
    const TFreeStrokesTemplate drawing(traced->childAt(0));
    ASSERT_TRUE(TFreeStrokesTemplate::isFreeStrokesTemplate(drawing));
    ASSERT_GT(drawing.templateCurves()->getChildsCount(), 0);
    const vCurve curve(drawing.templateCurves()->childAt(0));
    ASSERT_FALSE(curve.isNull());
    const vCurveControl control(view);
    control.setCurve(curve, QTransform());
    view->appendControl(control);
    // Drops whatever the tracing asked for, so that later requests belong to the reversal.
    renders.clear();
    // A copy, which keeps the old order for comparison while the curve itself is reversed.
    const QVector<vNode> nodes = curve->nodes();
    ASSERT_GE(nodes.size(), 2);
    // The strokes as last built, so that a request for new ones is seen.
    action("actionRender_All")->trigger();
    // The strokes are up to date before anything is noted; otherwise the flag could already be set
    // when the reversal is meant to set it.
    EVENTUALLY(!drawing.needRenderTraectory());
    const QByteArray before = canonicalProject();
    const int edited = entries();
    view->setHasChanges(false);
    // Brings the title up to date with the cleared flag, so the star checked at the end has to
    // come from the reversal.
    emit vEnvironment::instance()->updateStatusBarRequest();

    // The template's curves are in the unit square of the form, here a
    // rectangle; its strokes in page points.
    const QRectF page = traced->boundingRect();
    // Scales a unit-square position to the form's rectangle: (0, 0) is its top left corner and
    // (0.5, 0.5) its centre.
    const auto onPage = [&page](const QPointF& p) {
        return QPointF(page.left() + p.x() * page.width(), page.top() + p.y() * page.height());
    };
    const QPointF first = onPage(nodes.first().position);
    const QPointF last = onPage(nodes.last().position);
    // How many strokes run from `from` to `to`, within a point.
    const auto strokesRunning = [&drawing](const QPointF& from, const QPointF& to) {
        int n = 0;
        for (const TGraphicsBase& child : drawing->children()) {
            const vCurve stroke(child);
            if (stroke.isNull() || stroke->nodes().size() < 2)
                continue;
            // Adds 1 when both ends match and 0 otherwise. The start is compared with `from` and
            // the end with `to`, so a stroke running the other way is not counted.
            n += QLineF(stroke->nodes().first().position, from).length() < 1.0
                 && QLineF(stroke->nodes().last().position, to).length() < 1.0;
        }
        return n;
    };
    const int strokes = drawing->getChildsCount();
    // Exactly one stroke the one way and none the other, so the reversal can be recognised by the
    // two counts changing places.
    ASSERT_EQ(strokesRunning(first, last), 1);
    ASSERT_EQ(strokesRunning(last, first), 0);

    action("actionReverse_Curve")->trigger();
    const QVector<vNode> reversed = curve->nodes();
    ASSERT_EQ(reversed.size(), nodes.size());
    // Node i must now be where the node equally far from the other end was; with three nodes, 0
    // and 2 change places and 1 stays.
    for (int i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(reversed.at(i).position, nodes.at(nodes.size() - 1 - i).position) << i;
    // The template's strokes are asked for again from their sources.
    EXPECT_TRUE(drawing.needRenderTraectory());
    EXPECT_GE(renders.count(), 1);
    // Built again, the curve's stroke runs the other way, and no other
    // stroke came or went.
    action("actionRender_All")->trigger();
    EVENTUALLY(!drawing.needRenderTraectory());
    EXPECT_EQ(strokesRunning(last, first), 1);
    EXPECT_EQ(strokesRunning(first, last), 0);
    EXPECT_EQ(drawing->getChildsCount(), strokes);
    // Called only after the strokes were built again, so it also shows that the rebuilding made no
    // undo entry of its own.
    expectOneUndoableEntry(before, edited, "reverse curve");
}

TEST_F(CanvasCommands, ContractTakesTheTypedAmountToTheFormsRasterMaskAndCancelChangesNothing)
{
    openExample();
    // A raster mask on the form: a rectangle joined to a disc, with a hole,
    // in the pixels of the form's source picture.
    const TPict picture = mesh->sourcePict();
    ASSERT_FALSE(picture.isNull());
    const QSize size(picture.width(), picture.height());
    ASSERT_GE(size.width(), 60);
    ASSERT_GE(size.height(), 60);
    // The unit is a tenth of the shorter side, so the shapes fit any source picture. At the
    // minimum of 60 pixels it is 6, and the hole has a radius of 4.8 pixels.
    const double u = std::min(size.width(), size.height()) / 10.0;
    QList<TGraphicsBase> objects;
    QPainterPath shape;
    shape.addRect(QRectF(u, u, 4 * u, 3 * u));
    shape.addEllipse(QPointF(6 * u, 5 * u), 2.5 * u, 2.5 * u);
    MaskPicture::paint(objects, shape, QBrush(Qt::black));
    QPainterPath hole;
    // Spans 1.7 to 3.3 units both ways, which lies inside the rectangle and clear of the disc. It
    // is painted white over the black.
    hole.addEllipse(QPointF(2.5 * u, 2.5 * u), 0.8 * u, 0.8 * u);
    MaskPicture::paint(objects, hole, QBrush(Qt::white));
    mesh->maskObjects()->append(objects);
    mesh->setMaskObjects(mesh->maskObjects());
    mesh->setMaskEnabled(true);
    // Renders the mask objects afresh on each call, so every comparison sees the mask as it is at
    // that moment.
    const auto maskPicture = [this, size] { return MaskPicture::render(mesh->maskObjects()->children(), size); };
    const QImage original = maskPicture();
    const QByteArray before = canonicalProject();
    const int start = entries();
    QSignalSpy renders(vEnvironment::instance(), &vEnvironment::startRender);

    // Cancelled after typing an amount: nothing changes.
    auto dialog = answerMaskDialog(QStringLiteral("3"), false);
    action("actionContract")->trigger();
    ASSERT_TRUE(dialog->seen);
    EXPECT_EQ(dialog->label, QStringLiteral("Contract by:"));
    // The typed 3 must have no effect at all: no entry, no render request, and the same mask and
    // saved project as before.
    EXPECT_EQ(entries(), start);
    EXPECT_EQ(renders.count(), 0);
    EXPECT_EQ(maskPicture(), original);
    EXPECT_EQ(canonicalProject(), before);

    // Accepted with 3: the mask is what contracting it by 3 gives, not by 2
    // or 4, as one entry that undo takes back.
    dialog = answerMaskDialog(QStringLiteral("3"), true);
    action("actionContract")->trigger();
    ASSERT_TRUE(dialog->seen);
    const QImage contracted = maskPicture();
    // The expected picture comes from the morphology function itself, so this proves that the
    // typed amount reached it. The next test counts the pixels of the result independently.
    EXPECT_EQ(contracted, MaskMorphology::contract(original, 3));
    // If 2 or 4 gave the same picture, the match with 3 would not show which amount was used.
    EXPECT_NE(contracted, MaskMorphology::contract(original, 2));
    EXPECT_NE(contracted, MaskMorphology::contract(original, 4));
    EXPECT_EQ(entries(), start + 1);
    EXPECT_EQ(lastEntry(), QStringLiteral("contract mask"));
    EXPECT_GE(renders.count(), 1);
    action("actionUndo")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(maskPicture(), original);
    EXPECT_EQ(canonicalProject(), before);
}

// Contract by 3 from the menu, typed into the dialog, on a square mask: the
// square loses three pixels on each side, counted here pixel by pixel.
TEST_F(CanvasCommands, ContractByThreeShrinksASquareMaskByThreePixelsASide)
{
    openExample();
    const TPict picture = mesh->sourcePict();
    ASSERT_FALSE(picture.isNull());
    const QSize size(picture.width(), picture.height());
    const int side = 30;
    // Leaves at least 20 clear pixels on every side of the square, which starts at (20, 20), so
    // the picture's edge plays no part.
    ASSERT_GE(size.width(), side + 40);
    ASSERT_GE(size.height(), side + 40);
    QList<TGraphicsBase> objects;
    QPainterPath square;
    square.addRect(QRectF(20, 20, side, side));
    MaskPicture::paint(objects, square, QBrush(Qt::black));
    mesh->maskObjects()->append(objects);
    mesh->setMaskObjects(mesh->maskObjects());
    mesh->setMaskEnabled(true);
    // Pixels darker than mid grey, and the box that holds them.
    struct Count
    {
        int pixels = 0;
        QRect box;
    };
    const auto count = [this, size] {
        const QImage mask = MaskPicture::render(mesh->maskObjects()->children(), size);
        Count c;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (qGray(mask.pixel(x, y)) < 128) {
                    ++c.pixels;
                    // Joining a pixel to the empty starting box gives just that pixel, so no
                    // special case is needed for the first one.
                    c.box |= QRect(x, y, 1, 1);
                }
        return c;
    };
    // The mask starts as a solid square of 900 pixels. The count and the box are both needed,
    // since a box alone would not notice gaps.
    ASSERT_EQ(count().pixels, side * side);
    ASSERT_EQ(count().box, QRect(20, 20, side, side));

    const int start = entries();
    auto dialog = answerMaskDialog(QStringLiteral("3"), true);
    action("actionContract")->trigger();
    ASSERT_TRUE(dialog->seen);
    EXPECT_EQ(dialog->label, QStringLiteral("Contract by:"));
    const Count after = count();
    // Three pixels off each side leave 30 - 6 = 24, so 576 pixels. The box moves from 20 to 23,
    // which shows that the loss is even on opposite sides.
    EXPECT_EQ(after.pixels, (side - 6) * (side - 6));
    EXPECT_EQ(after.box, QRect(23, 23, side - 6, side - 6));
    EXPECT_EQ(entries(), start + 1);
    EXPECT_EQ(lastEntry(), QStringLiteral("contract mask"));
}

// The form creator's panel starts from the shape the window stored.
TEST_F(CanvasCommands, StoredMaskSettingsAreTheShapeTheFormCreatorsPanelStartsWith)
{
    openExample();
    // Exactly one flag is set in each row, and the last row leaves the rectangle stored.
    const struct
    {
        bool square, circle, freeForm, emptyForm;
        int shape;
    } cases[] = {
        {false, true, false, false, Shape::Ellipse},
        {false, false, true, false, Shape::FreeOutline},
        {false, false, false, true, Shape::EmptyForm},
        {true, false, false, false, Shape::Rectangle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        // The arguments are matched by position: square, circle, free form, empty form. The slot
        // is found by name at run time, so its name and argument types must stay as given here.
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "_update_mask_settings", Q_ARG(bool, c.square),
                                              Q_ARG(bool, c.circle), Q_ARG(bool, c.freeForm),
                                              Q_ARG(bool, c.emptyForm)));
        QSettings store(QStringLiteral("ui"), QStringLiteral("values"));
        // The key names have to match the stored ones letter for letter, including their spelling.
        EXPECT_EQ(store.value(QStringLiteral("actionSqare")).toBool(), c.square);
        EXPECT_EQ(store.value(QStringLiteral("actionCircle")).toBool(), c.circle);
        EXPECT_EQ(store.value(QStringLiteral("actionFree_Form")).toBool(), c.freeForm);
        EXPECT_EQ(store.value(QStringLiteral("actionEmptyRect")).toBool(), c.emptyForm);
        // A new panel for each row, made after the flags were stored, so init() has to take the
        // shape from the store and cannot carry over the previous row's.
        FormCreatorToolPanel panel(nullptr);
        panel.init();
        EXPECT_EQ(int(panel.currentShape()), c.shape);
    }
}

} // namespace
