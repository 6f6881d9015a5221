// The main window used as a person uses it: keys pressed and released on the
// focused widget, the pointer pressed, moved and released on the canvas, the
// render awaited and the canvas or the project read back. Each case follows a
// road on which one action at a time worked while the whole did not.

#include "MainWindowTestSupport.h"

#include "ExampleProject.h"

#include "dialogs/TransformBar.h"
#include "dialogs/YSelector.h"
#include "library/ProjectWizard.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "panels/vDataProvider.h"
#include "panels/vDataServer.h"
#include "project/PasteAICBDialog.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include "support/ViewFramebuffer.h"

#include <QColorDialog>
#include <QRadioButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSignalSpy>
#include <QUndoStack>

#include <cmath>

namespace inusetest {

using windowtest::MainWindowTest;
using windowtest::onNextModal;
using windowtest::projectStore;
using windowtest::waitFor;

constexpr unsigned int FreeMeshKind = 0x1004101u;
constexpr unsigned int CirclesKind = 0x1001103u;
constexpr unsigned int PropertiesPage = 0x2070000u;
constexpr unsigned int TemplateTypeProperty = 0x2090000u;
constexpr unsigned int StrokeColorProperty = 0x2040000u;

// The page of the fixture, in points.
QRectF fixturePage()
{
    return QRectF(0, 0, example::PageWidthMM * example::pointsPerMM(),
                  example::PageHeightMM * example::pointsPerMM());
}

// The example's picture under a layer of two forms, the upper and the lower
// half of the page less a margin (each wider than high), engraved with lines.
vDocument twoFormsDocument()
{
    vDocument document(QSizeF(example::PageWidthMM, example::PageHeightMM), example::PageDpi);
    CurrentDocumentScope scope(document);
    TLrSection model(document.model());
    model->setCaption(QStringLiteral("two forms"));
    const QRectF page = fixturePage();
    const double resolution = example::PageDpi / 72.0;
    model.setSourcePict(TPict(example::drawnPicture(int(page.width() * resolution), int(page.height() * resolution)),
                              resolution, resolution));
    const TLrSection layer;
    layer->setCaption(QStringLiteral("Layer"));
    const double margin = 20;
    const double half = page.height() / 2;
    const QRectF upper(margin, margin, page.width() - 2 * margin, half - 2 * margin);
    for (const QRectF& rect : {upper, upper.translated(0, half)}) {
        TFreeMesh form(rect);
        form->addTemplate(example::engraving(30.0, 2.5));
        TGraphicsGroup(layer)->addChild(form);
        form->setOwner(layer);
    }
    model->addChild(layer);
    layer->setOwner(model);
    return document;
}

class MainWindowInUse : public MainWindowTest
{
protected:
    // Opens the fixture of two forms and waits for its first render.
    void openTwoForms()
    {
        QByteArray bytes;
        ASSERT_TRUE(vProjectHandler::projectFileBytes(twoFormsDocument(), Qt::white, bytes));
        QSaveFile file(path(QStringLiteral("two.strx")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.commit());
        start({path(QStringLiteral("two.strx"))});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        ASSERT_TRUE(view);
        forms = collect(view->model(), FreeMeshKind);
        ASSERT_EQ(forms.size(), 2);
        layer = forms.first()->owner();
        ASSERT_FALSE(layer.isNull());
        ASSERT_TRUE(testsupport::activateAndWait(*window));
    }

    static QList<TGraphicsBase> collect(const TGraphicsBase& root, unsigned int type)
    {
        QList<TGraphicsBase> found;
        QList<TGraphicsBase> stack{root};
        while (!stack.isEmpty()) {
            const TGraphicsBase o = stack.takeFirst();
            if (o.isNull())
                continue;
            if (o->objectType() == type)
                found.append(o);
            for (int i = 0; i < o->getChildsCount(); ++i)
                stack.append(o->childAt(i));
        }
        return found;
    }

    // Where a form lies in the scene.
    static QRectF placeOf(const TGraphicsBase& form) { return form->transform().mapRect(form->boundingRect()); }

    // The pixel of the window at a scene point.
    QPoint windowPixel(const QPointF& scene) const
    {
        return view->mapTo(window.get(), view->viewTransform().map(scene).toPoint());
    }
    // The view's pixels that show a scene rectangle.
    QRectF viewPixels(const QRectF& scene) const { return view->viewTransform().mapRect(scene); }

    void press(const QPointF& scene)
    {
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPixel(scene));
    }
    void moveTo(const QPointF& scene)
    {
        QTest::mouseEvent(QTest::MouseMove, window->windowHandle(), Qt::NoButton, Qt::NoModifier,
                          windowPixel(scene));
    }
    void release(const QPointF& scene)
    {
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPixel(scene));
    }
    void click(const QPointF& scene)
    {
        press(scene);
        release(scene);
        settle();
    }
    // A drag from one point to another in ten moves.
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        for (int i = 1; i <= 10; ++i)
            moveTo(from + (to - from) * i / 10.0);
        release(to);
        settle();
    }
    // The pointer goes from a scene point over the canvas up to a widget
    // outside it, as a hand does, and clicks there: the last moves pass over
    // the canvas just before the click.
    void clickFromCanvas(const QPointF& scene, QWidget* target)
    {
        const QPoint from = windowPixel(scene);
        const QPoint to = target->mapTo(window.get(), target->rect().center());
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(window->windowHandle(), from + (to - from) * i / 10);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, to);
        settle();
    }
    // A key pressed and released on the widget that has the keyboard.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, k, modifiers);
        settle();
    }
    void focusCanvas()
    {
        ASSERT_TRUE(testsupport::focusAndWait(*view));
    }
    // Lets the program's timers run out and its events be handled.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            ViewClock::advance(1000);
        }
        QCoreApplication::processEvents();
    }

    int entries() const { return view->undoStack()->index(); }
    QString history() const { return windowtest::doneSteps(view->undoStack()); }
    QString lastEntry() const { return view->undoStack()->text(view->undoStack()->index() - 1); }

    // Dark pixels of the canvas inside a scene rectangle (its middle part).
    int inkIn(const QRectF& scene)
    {
        const QImage canvas = testsupport::viewFramebuffer(*view);
        const QRect pixels = viewPixels(scene).adjusted(6, 6, -6, -6).toRect() & canvas.rect();
        int ink = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ink += qGray(canvas.pixel(x, y)) < 96 ? 1 : 0;
        return ink;
    }

    vGLWidget* view = nullptr;
    QList<TGraphicsBase> forms;
    TGraphicsBase layer;
};

// ------------------------------------------------------------ the new project

TEST_F(MainWindowInUse, TheWizardsNewProjectShowsItsWholePage)
{
    start();
    ASSERT_EQ(stack()->currentIndex(), 0);
    ASSERT_TRUE(testsupport::activateAndWait(*window));
    bool finished = false;
    onNextModal<ProjectWizard>([&finished](ProjectWizard* wizard) {
        QImage picture(512, 512, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        wizard->setImage(picture);
        QTest::mouseClick(wizard->finishButton, Qt::LeftButton);
        finished = true;
    });
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(finished);
    ASSERT_TRUE(waitForWorkspace());
    settle();
    view = window->view();
    const QRectF page = view->document()->boundingRect();
    ASSERT_FALSE(page.isEmpty());
    const QRectF shown = viewPixels(page);
    EXPECT_TRUE(QRectF(view->rect()).contains(shown)) << "page at " << shown.x() << "," << shown.y() << " "
                                                      << shown.width() << "x" << shown.height() << " in "
                                                      << view->width() << "x" << view->height();
    // And not lost as a speck in the middle either.
    EXPECT_GT(std::max(shown.width() / view->width(), shown.height() / view->height()), 0.5);
}

// ------------------------------------------------------------ the window on the screen

TEST_F(MainWindowInUse, TheWindowFitsTheScreenOnTheFirstStartAndAfterAStoredLargerOne)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    start();
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " on " << area.width()
        << "x" << area.height();
    window.reset();

    // A layout stored on a screen twice as large, the window low on the right.
    {
        QMainWindow large;
        large.setGeometry(QRect(area.width(), area.height(), area.width() * 2, area.height() * 2));
        QSettings store = projectStore();
        store.setValue(QStringLiteral("__geo_data"), large.saveGeometry().toHex());
    }
    start();
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
}

// ------------------------------------------------------------ undo and the render

TEST_F(MainWindowInUse, UndoOfAKindChangeRendersTheStrokesBefore)
{
    openTwoForms();
    ASSERT_TRUE(action("actionAuto")->isChecked());
    const TGraphicsBase form = forms.first();
    const QRectF place = placeOf(form);
    const int before = inkIn(place);
    ASSERT_GT(before, 0) << "the lines are drawn";

    // The kind as the Properties panel changes it.
    const TGraphicsBase lines = form->childAt(0);
    view->setSelected(lines, true, true);
    settle();
    auto* bridge = window->findChild<vDataServer*>();
    ASSERT_TRUE(bridge);
    vDataProvider* page = bridge->provider(int(PropertiesPage));
    ASSERT_TRUE(page);
    QVariant code;
    for (auto it = page->objects().constBegin(); it != page->objects().constEnd(); ++it)
        if (it.value() == lines)
            code = QVariant(it.key());
    ASSERT_TRUE(code.isValid());
    QSignalSpy changed(vEnvironment::instance(), &vEnvironment::renderingFinished);
    page->setVariantValue(code, TemplateTypeProperty, CirclesKind);
    page->notifyValuesChanged();
    page->editFinished();
    settle();
    if (changed.isEmpty())
        changed.wait(60000);
    settle();
    ASSERT_EQ(form->childAt(0)->objectType(), CirclesKind);
    // A selected template is shown without its strokes: the ink is read
    // with nothing selected.
    view->unselectAll(true);
    settle();
    const int circles = inkIn(place);
    ASSERT_NE(circles, before) << "the circles are drawn";

    focusCanvas();
    QSignalSpy rendered(vEnvironment::instance(), &vEnvironment::renderingFinished);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(form->childAt(0)->objectType(), CirclesKind);
    if (rendered.isEmpty())
        rendered.wait(60000);
    settle();
    view->unselectAll(true);
    settle();
    const int after = inkIn(place);
    // The lines again, as much ink as before within a tenth.
    EXPECT_NEAR(after, before, before / 10) << "circles " << circles;

    // Redo brings the circles back the same way.
    rendered.clear();
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(form->childAt(0)->objectType(), CirclesKind);
    if (rendered.isEmpty())
        rendered.wait(60000);
    settle();
    view->unselectAll(true);
    settle();
    EXPECT_NEAR(inkIn(place), circles, circles / 10 + 1);
}

// ------------------------------------------------------------ deleting

TEST_F(MainWindowInUse, OneKeyPressDeletesOneForm)
{
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier},
                          {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
                          {"Delete", Qt::Key_Delete, Qt::NoModifier}};
    openTwoForms();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setSelection({forms.first()}, true);
        settle();
        focusCanvas();
        const int before = entries();
        key(c.key, c.modifiers);
        EXPECT_EQ(entries(), before + 1);
        EXPECT_EQ(collect(view->model(), FreeMeshKind).size(), 1);
        EXPECT_FALSE(collect(view->model(), FreeMeshKind).contains(forms.first()));
        view->undo();
        settle();
        ASSERT_EQ(collect(view->model(), FreeMeshKind).size(), 2);
    }
}

// ------------------------------------------------------------ locked layers

TEST_F(MainWindowInUse, ALockedLayersFormStaysWhereItIs)
{
    openTwoForms();
    auto* bridge = window->findChild<vDataServer*>();
    ASSERT_TRUE(bridge);
    view->setSelection({layer}, true);
    settle();
    bridge->doAction(vDataServer::LockSelected, true);
    settle();
    ASSERT_TRUE(forms.first()->isLockedSibling());

    const TGraphicsBase form = forms.first();
    const QRectF was = placeOf(form);
    const int before = entries();
    view->setSelection({form}, true);
    settle();
    drag(was.center(), was.center() + QPointF(30, 20));
    EXPECT_EQ(placeOf(form), was);
    EXPECT_EQ(entries(), before) << lastEntry().toStdString();

    // The transform frame does not take it either.
    view->setSelection({form}, true);
    settle();
    focusCanvas();
    key(Qt::Key_T, Qt::ControlModifier);
    drag(was.bottomRight(), was.bottomRight() + QPointF(40, 40));
    key(Qt::Key_Return);
    EXPECT_EQ(placeOf(form), was);
    EXPECT_EQ(entries(), before) << lastEntry().toStdString();

    // Nor the context bar.
    auto* bar = window->findChild<TransformBar*>();
    ASSERT_TRUE(bar);
    view->setSelection({form}, true);
    settle();
    EXPECT_FALSE(bar->editX->isEnabled());
    EXPECT_FALSE(bar->editW->isEnabled());
    EXPECT_EQ(placeOf(form), was);
    EXPECT_EQ(entries(), before);

    // Unlocked, the same drag moves it by the pointer's way.
    view->setSelection({layer}, true);
    settle();
    bridge->doAction(vDataServer::LockSelected, false);
    view->setSelection({form}, true);
    settle();
    drag(was.center(), was.center() + QPointF(30, 20));
    EXPECT_NEAR(placeOf(form).left(), was.left() + 30, 2.0);
    EXPECT_NEAR(placeOf(form).top(), was.top() + 20, 2.0);
    EXPECT_EQ(entries(), before + 1);
}

// ------------------------------------------------------------ import

TEST_F(MainWindowInUse, AnImportedCircleStaysACircle)
{
    openTwoForms();
    // A drawing of 100 x 80 mm with a circle of radius 15 mm in its middle.
    const QString drawing = path(QStringLiteral("circle.svg"));
    {
        QFile file(drawing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" "
                   "viewBox=\"0 0 100 80\"><circle cx=\"50\" cy=\"40\" r=\"15\" fill=\"none\" "
                   "stroke=\"black\"/></svg>");
    }
    view->setSelection({layer}, true);
    settle();
    const auto chosen = windowtest::answerNextFileDialog(drawing);
    bool asked = false;
    onNextModal<PasteAICBDialog>([&asked](PasteAICBDialog* question) {
        asked = true;
        QTest::mouseClick(question->buttonTemplate, Qt::LeftButton);
        question->accept();
    });
    focusCanvas();
    key(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(chosen->seen);
    ASSERT_TRUE(asked);
    QList<TGraphicsBase> now = collect(view->model(), FreeMeshKind);
    for (const TGraphicsBase& old : forms)
        now.removeAll(old);
    ASSERT_EQ(now.size(), 1);
    const QRectF place = placeOf(now.first());
    EXPECT_NEAR(place.width(), place.height(), place.width() / 100) << place.width() << "x" << place.height();
    EXPECT_TRUE(fixturePage().adjusted(-0.01, -0.01, 0.01, 0.01).contains(place))
        << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
}

// ------------------------------------------------------------ zoom

TEST_F(MainWindowInUse, ZoomToSelectedFillsTheViewWithTheForm)
{
    openTwoForms();
    const TGraphicsBase form = forms.first();
    click(placeOf(form).center());
    ASSERT_TRUE(form->isSelected());
    focusCanvas();
    key(Qt::Key_2, Qt::ControlModifier);
    const QRectF shown = viewPixels(placeOf(form));
    EXPECT_TRUE(QRectF(view->rect()).adjusted(-1, -1, 1, 1).contains(shown));
    // The form's long side, against the view's room for it, nearly fills it.
    const double filled = std::max(shown.width() / view->width(), shown.height() / view->height());
    EXPECT_GT(filled, 0.75) << shown.width() << "x" << shown.height() << " in " << view->width() << "x"
                            << view->height();
    EXPECT_NEAR(shown.center().x(), view->width() / 2.0, 2.0);
    EXPECT_NEAR(shown.center().y(), view->height() / 2.0, 2.0);
}

// ------------------------------------------------------------ the context bar

TEST_F(MainWindowInUse, TheContextBarTakesTheFirstEntryAfterAClick)
{
    openTwoForms();
    auto* bar = window->findChild<TransformBar*>();
    ASSERT_TRUE(bar);
    const TGraphicsBase form = forms.last();
    const QRectF was = placeOf(form);
    click(was.center());
    ASSERT_TRUE(form->isSelected());
    ASSERT_TRUE(bar->editX->isEnabled());

    // The anchor is the bottom left corner, in millimetres.
    const int before = entries();
    ASSERT_TRUE(testsupport::focusAndWait(*bar->editX));
    bar->editX->selectAll();
    QTest::keyClicks(bar->editX, QStringLiteral("70"));
    QTest::keyClick(bar->editX, Qt::Key_Return);
    settle();
    EXPECT_EQ(entries(), before + 1) << history().toStdString();
    EXPECT_EQ(lastEntry(), QStringLiteral("edit x"));
    EXPECT_NEAR(placeOf(form).left(), 70 * example::pointsPerMM(), 0.2);
    EXPECT_NEAR(placeOf(form).width(), was.width(), 1e-6);
    EXPECT_EQ(bar->editX->text(), QStringLiteral("70"));

    // A field left as it stands changes nothing and adds no step.
    ASSERT_TRUE(testsupport::focusAndWait(*bar->editY));
    QTest::keyClick(bar->editY, Qt::Key_Return);
    settle();
    ASSERT_TRUE(testsupport::focusAndWait(*bar->editW));
    QTest::keyClick(bar->editW, Qt::Key_Tab);
    settle();
    EXPECT_EQ(entries(), before + 1) << history().toStdString();

    // The unit labels stand clear of the values they name.
    for (QWidget* field : {static_cast<QWidget*>(bar->editW), static_cast<QWidget*>(bar->editH)}) {
        const QRect fieldPlace(field->mapTo(bar, QPoint(0, 0)), field->size());
        for (YSelector* units : {bar->unitsW, bar->unitsH}) {
            const QRect unitsPlace(units->mapTo(bar, QPoint(0, 0)), units->size());
            EXPECT_FALSE(fieldPlace.intersects(unitsPlace))
                << bar->widgetSize->width() << " max " << bar->widgetSize->maximumWidth() << " min "
                << bar->widgetSize->layout()->minimumSize().width() << " bar " << bar->width() << " "
                << bar->minimumSizeHint().width() << " "
                << field->objectName().toStdString() << " " << fieldPlace.x() << "+" << fieldPlace.width() << " "
                << units->objectName().toStdString() << " " << unitsPlace.x() << "+" << unitsPlace.width();
        }
    }
}

// A form pasted with Ctrl+V is the new selection: the first X a person types
// into the bar moves the pasted form, and only it, as one step.
TEST_F(MainWindowInUse, TheContextBarTakesTheFirstEntryAfterAPaste)
{
    openTwoForms();
    auto* bar = window->findChild<TransformBar*>();
    ASSERT_TRUE(bar);
    const TGraphicsBase original = forms.last();
    const QRectF was = placeOf(original);
    click(was.center());
    ASSERT_TRUE(original->isSelected());
    focusCanvas();
    key(Qt::Key_C, Qt::ControlModifier);
    const int beforePaste = entries();
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(entries(), beforePaste + 1) << history().toStdString();

    QList<TGraphicsBase> now = collect(view->model(), FreeMeshKind);
    for (const TGraphicsBase& old : forms)
        now.removeAll(old);
    ASSERT_EQ(now.size(), 1);
    const TGraphicsBase pasted = now.first();
    ASSERT_TRUE(pasted->isSelected());
    ASSERT_FALSE(original->isSelected());
    const QRectF pastedWas = placeOf(pasted);
    ASSERT_TRUE(bar->editX->isEnabled());
    // The bar shows the pasted form: its bottom left corner, in millimetres.
    EXPECT_NEAR(bar->editX->text().toDouble(), pastedWas.left() / example::pointsPerMM(), 0.06) << bar->editX->text().toStdString();

    // Into the field with the pointer, from the canvas where the hand was,
    // its text selected and replaced by keys.
    const int before = entries();
    clickFromCanvas(pastedWas.center(), bar->editX);
    ASSERT_EQ(QApplication::focusWidget(), bar->editX)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(bar->editX->selectedText(), bar->editX->text());
    QTest::keyClicks(bar->editX, QStringLiteral("70"));
    key(Qt::Key_Return);
    EXPECT_EQ(entries(), before + 1) << history().toStdString();
    EXPECT_EQ(lastEntry(), QStringLiteral("edit x"));
    EXPECT_NEAR(placeOf(pasted).left(), 70 * example::pointsPerMM(), 0.2);
    EXPECT_NEAR(placeOf(pasted).top(), pastedWas.top(), 1e-6);
    EXPECT_NEAR(placeOf(pasted).width(), pastedWas.width(), 1e-6);
    EXPECT_EQ(placeOf(original), was) << "the copied form stays where it was";
    EXPECT_EQ(bar->editX->text(), QStringLiteral("70"));

    // Fields a person passes through without changing them push nothing.
    for (QLineEdit* field : {bar->editY, bar->editW, bar->editH, bar->editX}) {
        SCOPED_TRACE(field->objectName().toStdString());
        clickFromCanvas(placeOf(pasted).center(), field);
        ASSERT_EQ(QApplication::focusWidget(), field);
        key(Qt::Key_Return);
        clickFromCanvas(placeOf(pasted).center(), field);
        ASSERT_EQ(QApplication::focusWidget(), field);
        key(Qt::Key_Tab);
    }
    EXPECT_EQ(entries(), before + 1) << history().toStdString();
    EXPECT_NEAR(placeOf(pasted).left(), 70 * example::pointsPerMM(), 0.2);
}

// ------------------------------------------------------------ the colour dialog

TEST_F(MainWindowInUse, TheColourDialogStartsAtTheColourAndStaysOnTheScreen)
{
    openTwoForms();
    const TGraphicsBase lines = forms.first()->childAt(0);
    const QColor colour(200, 40, 30);
    lines->setPropertyVariant(StrokeColorProperty, QVariant::fromValue<uint>(colour.rgba()));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    QRect placed;
    QColor started;
    onNextModal<QColorDialog>([&placed, &started](QColorDialog* dialog) {
        placed = dialog->frameGeometry();
        started = dialog->currentColor();
        dialog->reject();
    });
    // A swatch near the right end of the Layers panel, as the panel asks.
    auto* layers = dock("layers");
    ASSERT_TRUE(layers);
    const QPoint swatch = layers->mapFrom(window.get(), QPoint(window->width() - 10, window->height() - 40));
    emit vEnvironment::instance()->changeColorRequest(lines, 1, swatch);
    ASSERT_FALSE(placed.isNull());
    EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                       << placed.height();
    EXPECT_EQ(started.rgba(), colour.rgba());
}

} // namespace inusetest
