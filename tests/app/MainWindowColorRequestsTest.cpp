// The window's answer to the colour swatches of the panels: the requests the
// panels send through the hub, answered in the colour dialog as a user would,
// and each panel showing a colour chosen in the other at once.

#include "MainWindowTestSupport.h"
#include "PanelSupport.h"

#include "model/TObjects.h"
#include "model/vDocument.h"
#include "panels/ModelItem.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QUndoStack>

namespace {

using namespace windowtest;

constexpr unsigned int StrokeColor = 0x2040000u;

QRgb colourOf(const TGraphicsBase& object)
{
    return object->getPropertyVariant(StrokeColor, QVariant()).value<QColor>().rgba();
}

// The colour a template draws in, after its colour mode.
QColor drawnColour(const TGraphicsBase& object)
{
    const auto* data = dynamic_cast<StrokesTemplateData*>(object.data());
    return data ? QColor::fromRgba(data->color()) : QColor();
}

// The warnings of the panels' QML while it lives: a script error of a
// control shows there and nowhere else.
class QmlWarnings
{
public:
    QmlWarnings()
    {
        _seen.clear();
        _previous = qInstallMessageHandler(&QmlWarnings::handler);
    }
    ~QmlWarnings() { qInstallMessageHandler(_previous); }
    QString seen() const { return _seen.join(QLatin1Char('\n')); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && text.contains(QLatin1String(".qml:")))
            _seen << text;
        if (_previous)
            _previous(type, context, text);
    }
    static QtMessageHandler _previous;
    static QStringList _seen;
};
QtMessageHandler QmlWarnings::_previous = nullptr;
QStringList QmlWarnings::_seen;

// Where the colour dialog came, and whether it came.
struct ColourDialogSeen
{
    bool seen = false;
    QPoint position;
};

// Answers the next colour dialog with the colour (OK), or cancels it when
// the colour is invalid.
std::shared_ptr<ColourDialogSeen> answerNextColourDialog(const QColor& colour)
{
    auto seen = std::make_shared<ColourDialogSeen>();
    onNextModal<QColorDialog>([seen, colour](QColorDialog* dialog) {
        seen->seen = true;
        seen->position = dialog->pos();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!colour.isValid()) {
            buttons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        dialog->setCurrentColor(colour);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    return seen;
}

class MainWindowColorRequests : public MainWindowTest
{
protected:
    // The example's form with a second template.
    void openTwoTemplates()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        const TGraphicsGroup root(view->document().model());
        form = root->childAt(0);
        ASSERT_TRUE(TObjects::isFreeMesh(form->objectType()));
        for (int i = 0; i < TGraphicsGroup(form)->getChildsCount(); ++i) {
            const TGraphicsBase child = TGraphicsGroup(form)->childAt(i);
            if (TObjects::isStrokesTemplate(child->objectType()))
                templates << child;
        }
        if (templates.size() < 2) {
            TFreeMesh(form)->addTemplate(TLinearStrokesTemplate());
            templates << TGraphicsGroup(form)->childAt(TGraphicsGroup(form)->getChildsCount() - 1);
        }
        templates = templates.mid(0, 2);
    }

    QUndoStack* undo() const { return view->undoStack(); }

    // A shown item of the panels by its name; a swatch or a row is a
    // repeated item, which the panel's item tree holds, not its object tree.
    static QQuickItem* shownIn(QQuickItem* in, const std::function<bool(QQuickItem*)>& wanted)
    {
        if (!in || !in->isVisible())
            return nullptr;
        if (wanted(in) && in->width() > 0)
            return in;
        for (QQuickItem* child : in->childItems())
            if (QQuickItem* found = shownIn(child, wanted))
                return found;
        return nullptr;
    }
    static QQuickItem* shownItem(const std::function<bool(QQuickItem*)>& wanted)
    {
        for (QtQuick2ApplicationViewer* panel : paneltest::panels(true))
            if (QQuickItem* found = shownIn(panel->quickWindow()->contentItem(), wanted))
                return found;
        return nullptr;
    }
    static QQuickItem* item(const char* name)
    {
        const QString wanted = QString::fromLatin1(name);
        return shownItem([&wanted](QQuickItem* i) { return i->objectName() == wanted; });
    }
    // The Layers panel as the hand and the eye reach it: the only functions
    // here that know how the panel sits in the window. The content of a
    // template's row, once shown, and the colour its dot shows on the screen
    // (the dot lies left of the row's content, in the middle of its height).
    static QQuickItem* layersTemplateRow(const TGraphicsBase& templ)
    {
        const int id = int(templ->objectId());
        return shownItem([id](QQuickItem* i) {
            auto* model = qobject_cast<ModelItem*>(i->property("modelItem").value<QObject*>());
            return i->objectName() == QLatin1String("templateControl") && model && model->objectId() == id;
        });
    }
    static QColor layersDotColour(const TGraphicsBase& templ)
    {
        QQuickItem* row = layersTemplateRow(templ);
        QQuickWidget* panel = paneltest::hostOf(row);
        if (!panel)
            return QColor();
        const QPoint dot = row->mapToScene(QPointF(-10, row->height() / 2)).toPoint();
        return panel->grabFramebuffer().pixelColor(dot * panel->devicePixelRatio());
    }

    // The Properties colour control of the selected template, once shown.
    void showColourControl(const TGraphicsBase& templ)
    {
        ASSERT_TRUE(testsupport::activateAndWait(*window));
        dock("properties")->show();
        view->setSelection({templ}, true);
        ASSERT_TRUE(waitFor([&] {
            ViewClock::advance(200);
            return item("colorPalette") != nullptr;
        }, 20000));
    }

    vGLWidget* view = nullptr;
    TGraphicsBase form;
    QList<TGraphicsBase> templates;
};

TEST_F(MainWindowColorRequests, RedForAGroupIsOneStepThatUndoRestores)
{
    openTwoTemplates();
    templates[1]->setPropertyVariant(StrokeColor, QVariant::fromValue<uint>(0xff00ff00u));
    const QRgb before[] = {colourOf(templates[0]), colourOf(templates[1])};
    const int steps = undo()->count();

    const QPoint swatch(30, 40);
    auto dialog = answerNextColourDialog(QColor(255, 0, 0));
    emit vEnvironment::instance()->changeColorsRequest(templates, 2, swatch);
    ASSERT_TRUE(dialog->seen);
    ASSERT_NE(dock("properties"), nullptr);
    EXPECT_EQ(dialog->position, dock("properties")->mapToGlobal(swatch));
    EXPECT_EQ(colourOf(templates[0]), 0xffff0000u);
    EXPECT_EQ(colourOf(templates[1]), 0xffff0000u);
    ASSERT_EQ(undo()->count(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("edit color"));

    action("actionUndo")->trigger();
    EXPECT_EQ(colourOf(templates[0]), before[0]);
    EXPECT_EQ(colourOf(templates[1]), before[1]);
}

TEST_F(MainWindowColorRequests, OneObjectFromTheLayersPanelKeepsItsAlphaInTheFile)
{
    openTwoTemplates();
    const int steps = undo()->count();
    const QPoint dot(12, 70);
    const QColor clear(0, 0, 255, 128);
    auto dialog = answerNextColourDialog(clear);
    emit vEnvironment::instance()->changeColorRequest(templates[0], 1, dot);
    ASSERT_TRUE(dialog->seen);
    QDockWidget* layers = dock("layers");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(dialog->position, layers->mapToGlobal(dot));
    EXPECT_EQ(colourOf(templates[0]), clear.rgba());
    ASSERT_EQ(undo()->count(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("edit color"));

    action("actionSave")->trigger();
    QFile saved(fixture());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray xml = saved.readAll();
    EXPECT_TRUE(xml.contains("color=\"" + QByteArray::number(clear.rgba()) + "\"")) << "alpha kept";
}

TEST_F(MainWindowColorRequests, DefaultStrokesChangeWithoutAStepAndCancelChangesNothing)
{
    openTwoTemplates();
    const TGraphicsGroup defaults(vEnvironment::instance()->defaultStrokes());
    QList<TGraphicsBase> defaultTemplates;
    for (int i = 0; i < defaults->getChildsCount(); ++i)
        if (TObjects::isStrokesTemplate(defaults->childAt(i)->objectType()))
            defaultTemplates << defaults->childAt(i);
    ASSERT_FALSE(defaultTemplates.isEmpty());
    const int steps = undo()->count();
    view->setHasChanges(false);

    auto dialog = answerNextColourDialog(QColor(0, 128, 255));
    emit vEnvironment::instance()->changeColorsRequest(defaultTemplates, 2, QPoint(5, 5));
    ASSERT_TRUE(dialog->seen);
    EXPECT_EQ(colourOf(defaultTemplates[0]), QColor(0, 128, 255).rgba());
    EXPECT_EQ(undo()->count(), steps);
    EXPECT_FALSE(view->hasChanges());

    // Cancel, from either request, and an empty list: nothing changes.
    const QRgb before = colourOf(templates[0]);
    dialog = answerNextColourDialog(QColor());
    emit vEnvironment::instance()->changeColorRequest(templates[0], 2, QPoint(5, 5));
    ASSERT_TRUE(dialog->seen);
    dialog = answerNextColourDialog(QColor());
    emit vEnvironment::instance()->changeColorsRequest(templates, 1, QPoint(5, 5));
    ASSERT_TRUE(dialog->seen);
    dialog = answerNextColourDialog(QColor(255, 0, 0));
    emit vEnvironment::instance()->changeColorsRequest({}, 2, QPoint(5, 5));
    ASSERT_TRUE(dialog->seen);
    EXPECT_EQ(colourOf(templates[0]), before);
    EXPECT_EQ(undo()->count(), steps);
    EXPECT_FALSE(view->hasChanges());
    // A panel number of neither panel puts the dialog at the screen's corner.
    dialog = answerNextColourDialog(QColor());
    emit vEnvironment::instance()->changeColorRequest(templates[0], 7, QPoint(300, 300));
    ASSERT_TRUE(dialog->seen);
    EXPECT_EQ(dialog->position, QPoint(0, 0));
}

// The own-colour swatch of the Properties panel, clicked and answered in the
// dialog: the colour control rings the swatch of the colour just chosen and
// shows that colour at once, with the same selection.
TEST_F(MainWindowColorRequests, TheColourControlShowsThePickedColourAtOnce)
{
    openTwoTemplates();
    showColourControl(templates[0]);
    QQuickItem* control = item("colorControl");
    QQuickItem* swatch = item("colorPalette");
    ASSERT_TRUE(control);
    ASSERT_NE(control->property("mode").toInt(), 2);
    const QColor picked(200, 40, 30);
    auto dialog = answerNextColourDialog(picked);
    ASSERT_TRUE(paneltest::clickCentre(swatch));
    ASSERT_TRUE(waitFor([&] { return dialog->seen; }, 20000));
    QCoreApplication::processEvents();
    ASSERT_EQ(colourOf(templates[0]), picked.rgba());
    EXPECT_EQ(control->property("mode").toInt(), 2);
    EXPECT_EQ(swatch->property("fill").value<QColor>(), picked);
    EXPECT_EQ(view->selection(false)->children(), QList<TGraphicsBase>{templates[0]});
}

// The colour dot of the template's row in the Layers panel, clicked and
// answered in the dialog: the Properties colour control shows the colour
// just chosen at once, and again after undo and redo, with the same
// selection.
TEST_F(MainWindowColorRequests, TheColourControlFollowsAColourPickedInTheLayersPanel)
{
    openTwoTemplates();
    dock("layers")->show();
    showColourControl(templates[0]);
    // The template's row, and its dot left of the row's text.
    const int id = int(templates[0]->objectId());
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitFor([&] {
        ViewClock::advance(200);
        row = shownItem([id](QQuickItem* i) {
            auto* model = qobject_cast<ModelItem*>(i->property("modelItem").value<QObject*>());
            return i->objectName() == QLatin1String("templateControl") && model && model->objectId() == id;
        });
        return row != nullptr;
    }, 20000));
    QQuickItem* control = item("colorControl");
    QQuickItem* swatch = item("colorPalette");
    ASSERT_TRUE(control && swatch);
    const QColor before = colourOf(templates[0]);
    const QColor picked(30, 160, 90);
    ASSERT_NE(before, picked);
    auto dialog = answerNextColourDialog(picked);
    const paneltest::WindowPoint dotAt = paneltest::windowPointOf(row, QPointF(-10, row->height() / 2));
    ASSERT_TRUE(dotAt.window);
    QTest::mouseClick(dotAt.window, Qt::LeftButton, Qt::NoModifier, dotAt.at);
    ASSERT_TRUE(waitFor([&] { return dialog->seen; }, 20000));
    QCoreApplication::processEvents();
    ASSERT_EQ(colourOf(templates[0]), picked.rgba());
    EXPECT_EQ(control->property("mode").toInt(), 2);
    EXPECT_EQ(swatch->property("fill").value<QColor>(), picked);

    // Undo and redo with the keys on the canvas: the control follows.
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    const struct
    {
        const char* step;
        Qt::KeyboardModifiers keys;
        QColor shown;
    } steps[] = {{"undo", Qt::ControlModifier, before}, {"redo", Qt::ControlModifier | Qt::ShiftModifier, picked}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        QTest::keyClick(view, Qt::Key_Z, s.keys);
        QCoreApplication::processEvents();
        ASSERT_EQ(QColor(colourOf(templates[0])), s.shown);
        QQuickItem* shownControl = item("colorControl");
        QQuickItem* shownSwatch = item("colorPalette");
        ASSERT_TRUE(shownControl && shownSwatch);
        // Black is the control's first swatch, an own colour its third.
        EXPECT_EQ(shownControl->property("mode").toInt(), s.shown == picked ? 2 : 0);
        if (s.shown == picked) {
            EXPECT_EQ(shownSwatch->property("fill").value<QColor>(), picked);
        }
    }
    EXPECT_EQ(view->selection(false)->children(), QList<TGraphicsBase>{templates[0]});
}

// White, an own colour and black chosen in the Properties panel show at once
// on the template's row in the Layers panel, as does the colour undo brings
// back; the panels' scripts report no error meanwhile.
TEST_F(MainWindowColorRequests, TheLayersRowFollowsAColourChosenInTheProperties)
{
    openTwoTemplates();
    dock("layers")->show();
    showColourControl(templates[0]);
    ASSERT_TRUE(waitFor([&] {
        ViewClock::advance(200);
        return layersDotColour(templates[0]) == drawnColour(templates[0]);
    }, 20000)) << "the row never showed the template's colour";
    ASSERT_EQ(drawnColour(templates[0]), QColor(Qt::black));

    const QColor picked(200, 40, 30);
    const struct
    {
        const char* swatch;
        QColor shown;
    } choices[] = {{"colorWhite", Qt::white}, {"colorPalette", picked}, {"colorBlack", Qt::black}};
    QmlWarnings warnings;
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.swatch);
        QQuickItem* swatch = item(choice.swatch);
        ASSERT_TRUE(swatch);
        std::shared_ptr<ColourDialogSeen> dialog;
        if (choice.shown == picked)
            dialog = answerNextColourDialog(picked);
        ASSERT_TRUE(paneltest::clickCentre(swatch));
        if (dialog) {
            ASSERT_TRUE(waitFor([&] { return dialog->seen; }, 20000));
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(drawnColour(templates[0]), choice.shown);
        EXPECT_EQ(layersDotColour(templates[0]), choice.shown);
    }

    // Edit > Undo, chosen in the menu bar, gives the own colour back, on the
    // row too.
    ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuEdit"), action("actionUndo")));
    ASSERT_TRUE(waitFor([&] { return drawnColour(templates[0]) == picked; }, 20000));
    EXPECT_EQ(layersDotColour(templates[0]), picked);
    EXPECT_EQ(warnings.seen(), QString());
}

} // namespace
