// The context bar in the real window: dark under the tool bar, following
// the view's selection, editing a form with one history entry, and an
// option change that makes closing ask to save. A person's keys and clicks
// go into its fields; what they show and what the form does are read back.
// A form dragged on the canvas while a template row of the Layers panel is
// selected keeps that selection, and the bar follows the form. In the
// program's own look, the fields and their labels draw greyed whenever they
// take no keys.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"
#include "PanelSupport.h"

#include "app/QuillionApp.h"
#include "dialogs/TransformBar.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include "support/ColourContrast.h"
#include "support/LookScope.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QQuickItem>
#include <QQuickWindow>
#include <QToolButton>
#include <QTransform>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>

using namespace windowtest;

namespace {

// The bar's millimetre is the page's: 72 / 25.4 points.
constexpr double BarPointsPerMm = 72.0 / 25.4;

// The Layers panel as the hand reaches it: the only functions of this file
// that know how the panel sits in the window.
QtQuick2ApplicationViewer* layersPanel()
{
    QtQuick2ApplicationViewer* panel = paneltest::panelShowing(QStringLiteral("LayersPanel.qml"));
    return panel && panel->isVisible() ? panel : nullptr;
}

// A shown item of the panel by its name, searched through the item tree: a
// list's rows have no QObject parent.
QQuickItem* shownInLayers(const QString& name, QQuickItem* in = nullptr)
{
    if (!in) {
        QtQuick2ApplicationViewer* panel = layersPanel();
        in = panel ? panel->quickWindow()->contentItem() : nullptr;
    }
    if (!in || !in->isVisible())
        return nullptr;
    if (in->objectName() == name && in->width() > 0 && in->height() > 0)
        return in;
    for (QQuickItem* child : in->childItems())
        if (QQuickItem* found = shownInLayers(name, child))
            return found;
    return nullptr;
}

// The row of an object, once the panel shows it.
QQuickItem* layersRow(const TGraphicsBase& object)
{
    return shownInLayers(QStringLiteral("layerRow_") + QString::number(object->objectId()));
}

// A click of the left button in the middle of an item of the panel.
void clickInLayers(QQuickItem* item)
{
    ASSERT_TRUE(paneltest::clickCentre(item));
}

// Where a part of the bar lies in a grab of the whole bar, so many pixels
// in from its edges.
QRect areaInGrab(const QImage& shot, const TransformBar* bar, const QWidget* part, int inset)
{
    const QRect area = QRect(part->mapTo(bar, QPoint(0, 0)), part->size()).adjusted(inset, inset, -inset, -inset);
    const qreal scale = shot.devicePixelRatio();
    return QTransform::fromScale(scale, scale).mapRect(area).intersected(shot.rect());
}

// How clearly each of the four fields and its label draws its text, in a
// grab of the bar: the contrast (1 to 21) between the part's ground, its
// commonest colour, and the pixel that stands out most from that ground. A
// field is read inside its frame.
std::map<std::string, double> textContrasts(TransformBar* bar)
{
    const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<std::string, double> contrasts;
    for (QWidget* part : std::initializer_list<QWidget*>{bar->labelX, bar->editX, bar->labelY, bar->editY, bar->labelW,
                                                         bar->editW, bar->labelH, bar->editH}) {
        const QRect area = areaInGrab(shot, bar, part, qobject_cast<QLineEdit*>(part) ? 3 : 0);
        std::map<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[shot.pixel(x, y)];
        const QRgb ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first;
        double most = 1.0;
        for (const auto& entry : counts)
            most = std::max(most, testsupport::contrast(entry.first, ground));
        contrasts[part->objectName().toStdString()] = most;
    }
    return contrasts;
}

// The pixels of a field, frame and all, in the red that marks a refused
// value: far more red than green or blue, as no other colour of the bar is.
int markedPixels(TransformBar* bar, QLineEdit* field)
{
    const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = areaInGrab(shot, bar, field, 0);
    int marked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (qRed(pixel) > 180 && qRed(pixel) - qGreen(pixel) > 60 && qRed(pixel) - qBlue(pixel) > 60)
                ++marked;
        }
    return marked;
}

class ContextBarWindowTest : public MainWindowTest
{
protected:
    // Opens the example with its form selected and the bar showing it.
    void openWithFormSelected()
    {
        start({fixture()});
        selectTheForm();
    }
    // Once the window started: the example's form selected and the bar
    // showing it.
    void selectTheForm()
    {
        ASSERT_TRUE(waitForWorkspace());
        bar = window->findChild<TransformBar*>();
        ASSERT_TRUE(bar);
        view = window->view();
        mesh = firstFormIn(view->model());
        ASSERT_FALSE(mesh.isNull());
        ASSERT_TRUE(testsupport::activateAndWait(*window));
        view->setSelection({mesh}, true);
        settle();
        ASSERT_TRUE(bar->editX->isEnabled());
    }
    // Lets the program's timers run out and its events be handled.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            ViewClock::advance(1000);
        }
        QCoreApplication::processEvents();
    }
    // A key pressed and released where the keyboard is.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, k, modifiers);
        QCoreApplication::processEvents();
    }
    // A click into the field, its text selected with Ctrl+A and replaced by
    // the typed one, and Return.
    void typeInto(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), field) << field->objectName().toStdString();
        key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        key(Qt::Key_Return);
        settle();
    }
    // Where the form lies, and its bottom left corner in the bar's units
    // (millimetres, one decimal) as the bar's fields should show them.
    QRectF place() const { return mesh->transform().mapRect(mesh->boundingRect()); }
    static QString shown(double points)
    {
        return QString::number(std::round(points / BarPointsPerMm * 10) / 10, 'g', 12);
    }
    // A named item of the panels, and a click on it as the pointer gives it.
    static QQuickItem* panelItem(const char* name)
    {
        for (QtQuick2ApplicationViewer* panel : paneltest::panels())
            if (panel->rootObject())
                if (auto* item = panel->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name)))
                    return item;
        return nullptr;
    }
    static void clickItem(QQuickItem* item)
    {
        ASSERT_TRUE(paneltest::clickCentre(item));
        settle();
    }
    int steps() const { return view->undoStack()->count(); }

    // Press, moves in eight steps, release on the canvas: a drag as a hand
    // makes it, from a point of the page by so many pixels of the screen.
    // Gives how far the pointer went on the page.
    QPointF dragOnCanvas(const QPointF& from, const QPoint& by)
    {
        QWindow* surface = window->windowHandle();
        const QPoint a = view->mapTo(window.get(), view->viewTransform().map(from).toPoint());
        const QPoint b = a + by;
        QTest::mouseMove(surface, a);
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, a);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(surface, a + by * step / 8);
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, b);
        QCoreApplication::processEvents();
        const QTransform toPage = view->viewTransform().inverted();
        return toPage.map(QPointF(view->mapFrom(window.get(), b))) - toPage.map(QPointF(view->mapFrom(window.get(), a)));
    }

    TransformBar* bar = nullptr;
    vGLWidget* view = nullptr;
    TFreeMesh mesh;
};

TEST_F(ContextBarWindowTest, TheBarEditsTheSelectedFormInTheWindow)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    auto* bar = window->findChild<TransformBar*>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->darkUI());
    const QImage picture = bar->grab().toImage();
    const QPoint gap = bar->panelLayers->mapTo(bar, QPoint(-20, 12));
    EXPECT_EQ(QColor(picture.pixel(gap)), QColor(0x44, 0x47, 0x51));

    vGLWidget* view = window->view();
    const TFreeMesh mesh = windowtest::firstFormIn(view->model());
    ASSERT_FALSE(mesh.isNull());
    view->setSelection({mesh}, true);
    QCoreApplication::processEvents();
    ViewClock::advance(150);
    ASSERT_TRUE(bar->editW->isEnabled());
    const QRectF was = mesh->transform().mapRect(mesh->boundingRect());
    EXPECT_EQ(bar->editW->text(), QString::number(std::round(was.width() / BarPointsPerMm * 10) / 10, 'g', 12));

    QTest::mouseClick(bar->buttonOffset, Qt::LeftButton);
    bar->editX->setFocus();
    bar->editX->selectAll();
    QTest::keyClicks(bar->editX, QStringLiteral("5"));
    QTest::keyClick(bar->editX, Qt::Key_Return);
    const QRectF now = mesh->transform().mapRect(mesh->boundingRect());
    EXPECT_NEAR(now.left(), was.left() + 5 * BarPointsPerMm, 1e-6);
    EXPECT_EQ(view->undoStack()->text(view->undoStack()->count() - 1), QStringLiteral("edit x"));
    view->undo();
    QCoreApplication::processEvents();

    // An option outside the history still makes the document unsaved.
    view->setHasChanges(false);
    ViewClock::advance(150);
    ASSERT_TRUE(bar->maskByForm->isVisible());
    const bool masked = mesh.maskByForm();
    QTest::mouseClick(bar->maskByForm, Qt::LeftButton);
    EXPECT_NE(mesh.maskByForm(), masked);
    EXPECT_TRUE(view->hasChanges());
    const auto answered = answerNextBox(QMessageBox::Discard);
    window->close();
    EXPECT_TRUE(answered->seen);
}

// Text that is no number, sizes too small to show, and sizes and places far
// beyond the page, are refused: the text typed stays, marked, with a tip
// naming the range, the form stays and no step is made, until Escape shows
// the form's value again. A sane value is still taken.
TEST_F(ContextBarWindowTest, ValuesOutOfRangeOrUnreadableAreRefusedVisiblyUntilEscape)
{
    openWithFormSelected();
    const struct
    {
        const char* field;
        const char* typed;
        bool taken;
    } cases[] = {
        {"editW", "1e9", false}, {"editW", "abc", false}, {"editW", "-5", false}, {"editH", "0", false},
        {"editX", "abc", false}, {"editX", "1e9", false}, {"editY", "-1e12", false}, {"editH", "1e300", false},
        {"editW", "1e-9", false}, {"editH", "0.04", false}, {"editW", "150", true}, {"editX", "-20", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        auto* field = bar->findChild<QLineEdit*>(QString::fromLatin1(c.field));
        ASSERT_TRUE(field);
        const QString before = field->text();
        const QRectF was = place();
        const int stepsBefore = steps();
        typeInto(field, QString::fromLatin1(c.typed));
        if (c.taken) {
            EXPECT_EQ(steps(), stepsBefore + 1);
            EXPECT_NE(place(), was);
            continue;
        }
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(field->property("refused").toBool());
        EXPECT_TRUE(field->toolTip().startsWith(QStringLiteral("Type a number from "))) << field->toolTip().toStdString();
        EXPECT_EQ(place(), was);
        EXPECT_EQ(steps(), stepsBefore);
        key(Qt::Key_Escape);
        EXPECT_EQ(field->text(), before);
        EXPECT_FALSE(field->property("refused").toBool());
        EXPECT_TRUE(field->toolTip().isEmpty());
        EXPECT_EQ(place(), was);
        EXPECT_EQ(steps(), stepsBefore);
    }
}

// Empty Form and one click on the page, answered Yes, make a form over the
// whole picture: the bar reads the picture's size in millimetres as a ruler
// measures it (its pixels at its resolution), and places it at the corner.
TEST_F(ContextBarWindowTest, AFormOverTheWholePictureReadsItsTrueSize)
{
    openWithFormSelected();
    // The picture of the layer the new form goes to.
    TLrSection section{vxGraphics()};
    ASSERT_TRUE(view->getCurrentSection(section));
    const TPict picture = section.sourcePict(true);
    ASSERT_FALSE(picture.isNull());
    // Pixels at so many pixels a point, 72 points an inch of 25.4 mm.
    const QSizeF pictureMM(picture.width() / picture.hResolution() / 72 * 25.4,
                           picture.height() / picture.vResolution() / 72 * 25.4);
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    key(Qt::Key_F);
    ASSERT_TRUE(window->findChild<QAction*>(QStringLiteral("actionEmpty_Form"))->isChecked());
    const QList<TFreeMesh> before = formsIn(view->model());
    auto answered = answerNextBox(QMessageBox::Yes);
    const QRectF page = view->document()->boundingRect();
    const QPoint at = view->mapTo(window.get(), view->viewTransform().map(page.center()).toPoint());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
    ASSERT_TRUE(answered->seen);
    const QList<TFreeMesh> after = formsIn(view->model());
    ASSERT_EQ(after.size(), before.size() + 1);
    TFreeMesh made{vxGraphics()};
    for (const TFreeMesh& form : after) {
        const bool old = std::any_of(before.begin(), before.end(),
                                     [&form](const TFreeMesh& b) { return b.data() == form.data(); });
        if (!old)
            made = form;
    }
    ASSERT_FALSE(made.isNull());
    const QRectF madePlace = made->transform().mapRect(made->boundingRect());
    ASSERT_NEAR(madePlace.width(), picture.width() / picture.hResolution(), 1e-6);
    ASSERT_NEAR(madePlace.height(), picture.height() / picture.vResolution(), 1e-6);
    view->setSelection({made}, true);
    settle();
    const auto tenths = [](double mm) { return QString::number(std::round(mm * 10) / 10, 'g', 12); };
    EXPECT_EQ(bar->editW->text(), tenths(pictureMM.width()));
    EXPECT_EQ(bar->editH->text(), tenths(pictureMM.height()));
    // The anchor is the bottom left corner: the picture's left edge and height.
    EXPECT_EQ(bar->editX->text(), tenths(0));
    EXPECT_EQ(bar->editY->text(), tenths(pictureMM.height()));
}

// Locking the form's layer in the Layers panel takes the form out of the
// bar's edits at once (its place and size stay shown, greyed), and
// unlocking makes them editable again. A form locked behind
// the bar's back is still never moved by it.
TEST_F(ContextBarWindowTest, ALockedFormTakesNoEditAndLockingRefreshesTheBar)
{
    openWithFormSelected();
    const QString x = bar->editX->text();
    ASSERT_EQ(x, shown(place().left()));
    dock("layers")->show();
    QQuickItem* lock = panelItem("layersLock");
    ASSERT_TRUE(lock);
    ASSERT_TRUE(paneltest::waitShown(lock));

    const QString y = bar->editY->text();
    clickItem(lock);
    ASSERT_TRUE(mesh->isLockedSibling());
    EXPECT_FALSE(bar->editX->isEnabled());
    EXPECT_FALSE(bar->editW->isEnabled());
    // Greyed, the fields still read the form's place and size.
    EXPECT_EQ(bar->editX->text(), x);
    EXPECT_EQ(bar->editY->text(), y);
    EXPECT_EQ(bar->editW->text(), shown(place().width()));
    EXPECT_EQ(bar->editH->text(), shown(place().height()));
    // Chosen again while locked, it still shows them.
    view->setSelection({}, true);
    settle();
    view->setSelection({mesh}, true);
    settle();
    EXPECT_FALSE(bar->editW->isEnabled());
    EXPECT_EQ(bar->editX->text(), x);
    EXPECT_EQ(bar->editW->text(), shown(place().width()));

    clickItem(lock);
    ASSERT_FALSE(mesh->isLockedSibling());
    ASSERT_TRUE(bar->editX->isEnabled());
    EXPECT_EQ(bar->editX->text(), x);
    EXPECT_EQ(bar->editW->text(), shown(place().width()));

    mesh->setLocked(true);
    const QRectF was = place();
    const int stepsBefore = steps();
    for (QLineEdit* field : {bar->editX, bar->editW}) {
        SCOPED_TRACE(field->objectName().toStdString());
        typeInto(field, QStringLiteral("50"));
        EXPECT_EQ(place(), was);
        EXPECT_EQ(steps(), stepsBefore);
    }
}

// The program gives itself its look (the Fusion style and the dark palette)
// once its window is built; the other order is tried as well.
struct LookOrder
{
    const char* name;
    bool lookFirst;
};

void PrintTo(const LookOrder& order, std::ostream* out)
{
    *out << order.name;
}

class ContextBarLookTest : public ContextBarWindowTest, public ::testing::WithParamInterface<LookOrder>
{
protected:
    // The window started in the program's look, the example's form selected.
    void startInTheProgramsLook()
    {
        if (GetParam().lookFirst)
            QuillionApp::installLook();
        start({fixture()});
        if (!GetParam().lookFirst)
            QuillionApp::installLook();
        selectTheForm();
    }

    // The other tests' look, back once the window is gone.
    testsupport::LookScope look;
};

// With a locked form selected, and with nothing selected, each field of the
// bar and its label draws its text greyed, from the first start: clearly
// nearer its ground than while the bar edits the form, yet still there.
// Unlocked, the form's fields read as before. With nothing selected the
// fields show 0 and take no keys; a refused value still shows its mark.
TEST_P(ContextBarLookTest, DisabledFieldsAndTheirLabelsDrawGreyedFromTheFirstStart)
{
    ASSERT_NO_FATAL_FAILURE(startInTheProgramsLook());
    const std::map<std::string, double> enabled = textContrasts(bar);
    for (const auto& part : enabled)
        EXPECT_GE(part.second, 4.5) << part.first << " does not read while it takes keys";
    const auto expectGreyed = [&enabled](const std::map<std::string, double>& shown) {
        for (const auto& part : shown) {
            EXPECT_LT(part.second, enabled.at(part.first) * 0.6)
                << part.first << " draws as clearly as when it takes keys: " << part.second << " against "
                << enabled.at(part.first);
            EXPECT_GT(part.second, 1.5) << part.first << " shows nothing";
        }
    };

    dock("layers")->show();
    QQuickItem* lock = panelItem("layersLock");
    ASSERT_TRUE(lock);
    ASSERT_TRUE(paneltest::waitShown(lock));
    clickItem(lock);
    ASSERT_TRUE(mesh->isLockedSibling());
    ASSERT_FALSE(bar->editX->isEnabled());
    {
        SCOPED_TRACE("a locked form");
        expectGreyed(textContrasts(bar));
    }

    clickItem(lock);
    ASSERT_FALSE(mesh->isLockedSibling());
    ASSERT_TRUE(bar->editX->isEnabled());
    for (const auto& part : textContrasts(bar))
        EXPECT_GE(part.second, enabled.at(part.first) * 0.9) << part.first << " stays greyed once it takes keys";

    view->setSelection({}, true);
    settle();
    {
        SCOPED_TRACE("nothing selected");
        expectGreyed(textContrasts(bar));
    }
    const int stepsBefore = steps();
    for (QLineEdit* field : {bar->editX, bar->editY, bar->editW, bar->editH}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_EQ(field->text(), QStringLiteral("0"));
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
        EXPECT_NE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QStringLiteral("5"));
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        EXPECT_EQ(field->text(), QStringLiteral("0"));
    }
    EXPECT_EQ(steps(), stepsBefore);

    view->setSelection({mesh}, true);
    settle();
    ASSERT_TRUE(bar->editW->isEnabled());
    EXPECT_EQ(markedPixels(bar, bar->editW), 0);
    typeInto(bar->editW, QStringLiteral("abc"));
    ASSERT_TRUE(bar->editW->property("refused").toBool());
    EXPECT_GT(markedPixels(bar, bar->editW), 20);
    key(Qt::Key_Escape);
    EXPECT_EQ(markedPixels(bar, bar->editW), 0);
}

INSTANTIATE_TEST_SUITE_P(Looks, ContextBarLookTest,
                         ::testing::Values(LookOrder{"GivenOnceTheWindowIsBuilt", false},
                                           LookOrder{"GivenBeforeTheWindow", true}),
                         [](const ::testing::TestParamInfo<LookOrder>& info) { return std::string(info.param.name); });

// Each field shows its whole value, sign and all: typed places of the form,
// and the widest value a place on the largest page gives.
TEST_F(ContextBarWindowTest, EveryFieldShowsItsWholeValueWithItsSign)
{
    openWithFormSelected();
    // The text runs as far on the screen as the font measures it: a field
    // too narrow scrolls it, and its end lies nearer its start.
    const auto showsWhole = [](QLineEdit* field) {
        field->setCursorPosition(field->text().size());
        field->repaint();
        const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        field->setCursorPosition(0);
        field->repaint();
        const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        return end - start >= field->fontMetrics().horizontalAdvance(field->text()) - 1;
    };
    const struct
    {
        const char* field;
        const char* typed;
    } typed[] = {{"editX", "148.2"}, {"editX", "-20.2"}, {"editY", "-20.2"}, {"editY", "148.2"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(std::string(t.field) + " " + t.typed);
        auto* field = bar->findChild<QLineEdit*>(QString::fromLatin1(t.field));
        typeInto(field, QString::fromLatin1(t.typed));
        ASSERT_EQ(field->text(), QString::fromLatin1(t.typed));
        EXPECT_TRUE(showsWhole(field));
    }
    // The largest page is 9999 mm a side.
    for (QLineEdit* field : {bar->editX, bar->editY, bar->editW, bar->editH}) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->setText(QStringLiteral("-9999.9"));
        EXPECT_TRUE(showsWhole(field));
    }
}

// Tab walks X, Y, width and height in that order; the Tab that leaves the
// bar leaves the selection as it was.
TEST_F(ContextBarWindowTest, TabWalksTheFourFieldsAndLeavingTheBarKeepsTheSelection)
{
    openWithFormSelected();
    // A second form beside the first, so a walk of the selection would show.
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    settle();
    const TGraphicsBase pasted = view->selection(false)->children().value(0);
    ASSERT_FALSE(pasted.isNull());
    ASSERT_NE(pasted.data(), mesh.data());
    ASSERT_EQ(pasted->owner().data(), mesh->owner().data());
    view->setSelection({mesh}, true);
    settle();
    ASSERT_TRUE(bar->editX->isEnabled());

    QTest::mouseClick(bar->editX, Qt::LeftButton, Qt::NoModifier, bar->editX->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), bar->editX);
    const int stepsBefore = steps();
    for (QLineEdit* next : {bar->editY, bar->editW, bar->editH}) {
        key(Qt::Key_Tab);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    key(Qt::Key_Tab);
    settle();
    const TGraphicsGroup selection = view->selection(false);
    ASSERT_EQ(selection->children().size(), 1);
    EXPECT_EQ(selection->children().first().data(), mesh.data());
    EXPECT_EQ(steps(), stepsBefore);
}

// After a step and its undo and redo, the fields show where the form is.
TEST_F(ContextBarWindowTest, ThePositionFollowsEveryStepUndoAndRedo)
{
    openWithFormSelected();
    const QRectF was = place();
    typeInto(bar->editX, QStringLiteral("50"));
    ASSERT_NE(place(), was);
    const QRectF moved = place();
    // Undo and redo with their keys, on the canvas where the hand went back.
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    const struct
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        QRectF expected;
    } steps[] = {{"undo", Qt::ControlModifier, was},
                 {"redo", Qt::ControlModifier | Qt::ShiftModifier, moved},
                 {"undo again", Qt::ControlModifier, was}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        key(Qt::Key_Z, step.modifiers);
        settle();
        ASSERT_EQ(place(), step.expected);
        EXPECT_EQ(bar->editX->text(), shown(place().left()));
        EXPECT_EQ(bar->editY->text(), shown(place().bottom()));
    }
}

// Escape abandons what was typed: the field shows the form's value again,
// and the Tab that leaves it afterwards moves nothing and makes no step.
TEST_F(ContextBarWindowTest, EscapeAbandonsTheTypedValue)
{
    openWithFormSelected();
    const struct
    {
        QLineEdit* field;
        QLineEdit* next;
    } fields[] = {{bar->editX, bar->editY}, {bar->editY, bar->editW}, {bar->editW, bar->editH}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field->objectName().toStdString());
        const QString before = f.field->text();
        const QRectF was = place();
        const int stepsBefore = steps();
        QTest::mouseClick(f.field, Qt::LeftButton, Qt::NoModifier, f.field->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), f.field);
        key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.field, QStringLiteral("50"));
        ASSERT_EQ(f.field->text(), QStringLiteral("50"));
        key(Qt::Key_Escape);
        EXPECT_EQ(f.field->text(), before);
        key(Qt::Key_Tab);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), f.next);
        EXPECT_EQ(place(), was);
        EXPECT_EQ(steps(), stepsBefore);
        EXPECT_EQ(f.field->text(), before);
    }
}

// A template's row chosen in the Layers panel, then its form dragged on the
// canvas: the form moves, the bar shows where it went, and the template stays
// selected on the canvas and in the panel, also once every timer of the
// window has run. Undo with its key takes the form back, the template still
// selected and the bar following again.
TEST_F(ContextBarWindowTest, ADragWithATemplateRowSelectedKeepsTheSelectionAndTheBarFollows)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    bar = window->findChild<TransformBar*>();
    ASSERT_TRUE(bar);
    view = window->view();
    mesh = firstFormIn(view->model());
    ASSERT_FALSE(mesh.isNull());
    TGraphicsBase strokes;
    for (const TGraphicsBase& child : TGraphicsGroup(mesh)->children())
        if (strokes.isNull() && !child.isNull() && TObjects::isStrokesTemplate(child->objectType()))
            strokes = child;
    ASSERT_FALSE(strokes.isNull());
    ASSERT_TRUE(testsupport::activateAndWait(*window));
    awaitRender();

    // The form's row opened with its expander, and the template's row clicked.
    dock("layers")->show();
    QQuickItem* formRow = nullptr;
    ASSERT_TRUE(waitFor([&] { settle(); return (formRow = layersRow(mesh)) != nullptr; }, 20000));
    QQuickItem* expander = shownInLayers(QStringLiteral("expander"), formRow);
    ASSERT_TRUE(expander);
    clickInLayers(expander);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitFor([&] { settle(); return (row = layersRow(strokes)) != nullptr; }, 20000));
    clickInLayers(row);
    ASSERT_TRUE(waitFor([&] { settle(); return row->property("selectedRow").toBool(); }, 20000));
    const auto onlyTheTemplateSelected = [&] {
        const QList<TGraphicsBase> selected = view->selection(false)->children();
        return selected.size() == 1 && selected.first().data() == strokes.data();
    };
    ASSERT_TRUE(onlyTheTemplateSelected());
    const QRectF was = place();
    ASSERT_TRUE(bar->editX->isEnabled());
    ASSERT_EQ(bar->editX->text(), shown(was.left()));
    // Where the template lies on the page: it goes with its form, once.
    const auto templateCorner = [&] { return strokes->transformTo(TGraphicsBase()).map(QPointF(0, 0)); };
    const QPointF templateWas = templateCorner();
    const int stepsBefore = steps();

    const QPointF offset = dragOnCanvas(was.center(), QPoint(40, 30));
    const QRectF moved = place();
    EXPECT_NEAR(moved.left() - was.left(), offset.x(), 0.05);
    EXPECT_NEAR(moved.top() - was.top(), offset.y(), 0.05);
    EXPECT_NEAR(templateCorner().x() - templateWas.x(), offset.x(), 0.05);
    EXPECT_NEAR(templateCorner().y() - templateWas.y(), offset.y(), 0.05);
    EXPECT_EQ(steps(), stepsBefore + 1);
    settle();
    EXPECT_TRUE(onlyTheTemplateSelected());
    row = layersRow(strokes);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->property("selectedRow").toBool());
    EXPECT_TRUE(bar->editX->isEnabled());
    EXPECT_EQ(bar->editX->text(), shown(moved.left()));
    EXPECT_EQ(bar->editY->text(), shown(moved.bottom()));

    ASSERT_TRUE(testsupport::focusAndWait(*view));
    key(Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_NEAR(place().left(), was.left(), 1e-6);
    EXPECT_NEAR(place().top(), was.top(), 1e-6);
    EXPECT_TRUE(onlyTheTemplateSelected());
    EXPECT_TRUE(bar->editX->isEnabled());
    EXPECT_EQ(bar->editX->text(), shown(was.left()));
    EXPECT_EQ(bar->editY->text(), shown(was.bottom()));
}

} // namespace
