// The Layers panel as a user meets it: the real document on the canvas, the
// panel's own QML in a window under the X server, mouse events on its rows
// and buttons, and the canvas selection, the undo stack and the saved project
// as the judges.

#include "LayerTreeScene.h"

#include "commands/commAddToModel.h"
#include "panels/vImageProvider.h"
#include "support/WindowFocus.h"
#include "support/Eventually.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <functional>

using namespace paneltest;

namespace {

struct LayersPanelWindow : LayerTree
{
    LayersPanelWindow()
    {
        engine.addImageProvider(QStringLiteral("previews"), new vImageProvider(bridge));
        engine.rootContext()->setContextProperty(QStringLiteral("devicePixelRatio"), 1);
        panel = std::make_unique<QQuickView>(&engine, nullptr);
        panel->setResizeMode(QQuickView::SizeRootObjectToView);
        panel->resize(240, 480);
        panel->setSource(QUrl(QStringLiteral("qrc:/qml/resources/qml/LayersPanel.qml")));
        panel->show();
        exposed = QTest::qWaitForWindowExposed(panel.get());
    }
    ~LayersPanelWindow() override { panel.reset(); }

    // Searched through the visual tree: a list's rows have no QObject parent.
    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem* named(const QString& name) const { return find(panel->contentItem(), name); }
    QQuickItem* row(const TGraphicsBase& object) const
    {
        return named(QStringLiteral("layerRow_") + QString::number(id(object)));
    }
    // A point of a row in the window, at a fraction of its height.
    QPoint at(const TGraphicsBase& object, double fraction = 0.5, int x = 120) const
    {
        QQuickItem* r = row(object);
        return r ? r->mapToScene(QPointF(x, r->height() * fraction)).toPoint() : QPoint(-1, -1);
    }
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, pos, panel->mapToGlobal(pos), button, buttons, modifiers);
        QCoreApplication::sendEvent(panel.get(), &event);
    }
    void click(const TGraphicsBase& object, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        waitForRowsInPlace();
        QTest::mouseClick(panel.get(), Qt::LeftButton, modifiers, at(object));
    }
    // Press on a row, move in steps of 5 pixels by dy, release.
    void drag(const TGraphicsBase& object, int dy, QPoint end)
    {
        waitForRowsInPlace();
        const QPoint start = at(object);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        const int steps = qMax(1, qAbs(dy) / 5);
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, start + QPoint(0, dy * i / steps), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    }
    // Another window test on the same X server may hold the keyboard: the
    // panel asks for it back (the field only has active focus in the window
    // that has the keyboard).
    bool holdsKeyboard() const
    {
        if (QGuiApplication::focusWindow() != panel.get())
            panel->requestActivate();
        return QGuiApplication::focusWindow() == panel.get();
    }
    void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(panel.get(), c.toLatin1());
    }
    bool buttonShown(const char* name) const
    {
        QQuickItem* b = named(QLatin1String(name));
        return b && b->isVisible();
    }
    bool buttonEnabled(const char* name) const
    {
        QQuickItem* b = named(QLatin1String(name));
        return b && b->property("state").toString() != QLatin1String("DISABLED");
    }
    bool buttonChecked(const char* name) const
    {
        QQuickItem* b = named(QLatin1String(name));
        return b && b->property("checked").toBool();
    }

    QQuickItem* expander(const TGraphicsBase& object) const { return find(row(object), QStringLiteral("expander")); }
    void clickExpander(const TGraphicsBase& object) const
    {
        waitForRowsInPlace();
        QQuickItem* e = expander(object);
        if (e)
            QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier,
                              e->mapToScene(QPointF(e->width() / 2, e->height() / 2)).toPoint());
    }
    // A row opened or closed takes its new height at once, but the list
    // moves the rows after it only when it lays itself out, just before it
    // paints the next frame. Until then a row just shown overlaps the one
    // below, and a click aimed at it lands on whichever of them lies on top:
    // a person only ever clicks what has been painted. The rows are in place
    // when each row the list has made starts where the one before it ends.
    bool rowsInPlace() const
    {
        QQuickItem* previous = nullptr;
        for (int i = 0; i < bridge->modelItemsCount(); ++i) {
            QQuickItem* r = named(QStringLiteral("layerRow_") + QString::number(bridge->modelItemAt(i)->objectId()));
            if (r && previous && !qFuzzyCompare(1 + r->y(), 1 + previous->y() + previous->height()))
                return false;
            previous = r;
        }
        return true;
    }
    void waitForRowsInPlace() const { EVENTUALLY(rowsInPlace()); }
    // Rows below the top level start closed: opens every level, each parent
    // before its children, for the tests that reach nested rows.
    void openEverything() const
    {
        const QList<TGraphicsBase> parents{sectionA, mA, sectionA2, mA2, sectionB, mB, sectionC, mC};
        for (const TGraphicsBase& parent : parents) {
            EVENTUALLY(row(parent) && row(parent)->height() > 0 && expander(parent));
            clickExpander(parent);
            EVENTUALLY_EQ(expander(parent)->state(), QStringLiteral("OPENED"));
        }
        EVENTUALLY_EQ(heights({tA1, tA2, tA3, tB, tC1, tC2}), QStringLiteral("42 42 42 42 42 42"));
        EVENTUALLY(rowsInPlace());
    }
    // Rows by their height: 42 shown, 0 hidden; in the order given.
    QString heights(const QList<TGraphicsBase>& objects) const
    {
        QStringList out;
        for (const TGraphicsBase& object : objects) {
            QQuickItem* r = row(object);
            out << (r ? QString::number(r->height()) : QStringLiteral("none"));
        }
        return out.join(QLatin1Char(' '));
    }
    // Every row shown exactly when the bridge says so.
    QString rowsDifferingFromTheBridge() const
    {
        QStringList out;
        for (int i = 0; i < bridge->modelItemsCount(); ++i) {
            ModelItem* item = bridge->modelItemAt(i);
            QQuickItem* r = named(QStringLiteral("layerRow_") + QString::number(item->objectId()));
            if (!r || (r->height() > 0) != bridge->modelItemAtIsShown(i))
                out << item->caption() + QStringLiteral("@") + QString::number(i);
        }
        return out.join(QLatin1Char(' '));
    }
    // The window active and the row list holding the keyboard, asked again
    // while the X server has not handed the focus over.
    bool focusList()
    {
        QQuickItem* list = named(QStringLiteral("layersList"));
        if (!list)
            return false;
        QElapsedTimer waited;
        waited.start();
        qint64 asked = -1000;
        while (waited.elapsed() < testsupport::WindowDeadlineMs) {
            if (QGuiApplication::focusWindow() == panel.get() && list->hasActiveFocus())
                return true;
            if (waited.elapsed() - asked >= 1000) {
                asked = waited.elapsed();
                panel->requestActivate();
            }
            list->forceActiveFocus();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return false;
    }

    std::unique_ptr<QQuickView> panel;
    bool exposed = false;
};

} // namespace

TEST_F(LayersPanelWindow, RowsFollowTheBridgeInOrderWithTheirCaptions)
{
    ASSERT_TRUE(exposed);
    ASSERT_TRUE(panel->errors().isEmpty());
    qreal lastY = -1;
    for (int i = 0; i < bridge->modelItemsCount(); ++i) {
        SCOPED_TRACE(i);
        ModelItem* item = bridge->modelItemAt(i);
        QQuickItem* r = named(QStringLiteral("layerRow_") + QString::number(item->objectId()));
        ASSERT_TRUE(r);
        if (!bridge->modelItemAtIsShown(i)) {
            EXPECT_EQ(r->height(), 0);
            continue;
        }
        EXPECT_EQ(r->height(), 42);
        const qreal y = r->mapToScene(QPointF(0, 0)).y();
        EXPECT_GT(y, lastY);
        lastY = y;
        // Sections and free meshes show the caption the bridge gives.
        if (!item->isTemplate()) {
            bool found = false;
            std::function<void(QQuickItem*)> look = [&](QQuickItem* at) {
                found = found || (at->property("text").toString() == item->caption() && at->isVisible());
                for (QQuickItem* child : at->childItems())
                    look(child);
            };
            look(r);
            EXPECT_TRUE(found) << item->caption().toStdString();
        }
    }
}

TEST_F(LayersPanelWindow, ClicksSelectOnTheCanvas)
{
    ASSERT_TRUE(exposed);
    ASSERT_NO_FATAL_FAILURE(openEverything());
    click(mB);
    EVENTUALLY_EQ(viewSelection(), QList<const void*>{key(mB)});
    click(mC, Qt::ControlModifier);
    EVENTUALLY_EQ(viewSelection().size(), 2);
    EXPECT_TRUE(viewSelection().contains(key(mC)));
    // Shift selects the rows of the level between the anchor and the click.
    click(sectionA);
    EVENTUALLY_EQ(viewSelection(), QList<const void*>{key(sectionA)});
    click(sectionC, Qt::ShiftModifier);
    EVENTUALLY_EQ(viewSelection().size(), 3);
}

TEST_F(LayersPanelWindow, RenamingByClickTypingAndEnterIsSaved)
{
    ASSERT_TRUE(exposed);
    click(sectionB);
    EVENTUALLY(row(sectionB)->property("selectedRow").toBool());
    EVENTUALLY(holdsKeyboard());
    click(sectionB);
    QQuickItem* input = nullptr;
    EVENTUALLY(holdsKeyboard() && (input = panel->activeFocusItem()) != nullptr
               && input->inherits("QQuickTextInput"));
    EXPECT_TRUE(vEnvironment::instance()->_panel_editing);
    type(QStringLiteral("Hills"));
    QTest::keyClick(panel.get(), Qt::Key_Return);
    EVENTUALLY_EQ(sectionB->caption(), QStringLiteral("Hills"));
    EVENTUALLY(!vEnvironment::instance()->_panel_editing);
    EXPECT_TRUE(saved().contains("Hills"));
}

TEST_F(LayersPanelWindow, RenamingEndsTheEditWhenTheRowGoes)
{
    ASSERT_TRUE(exposed);
    click(sectionB);
    EVENTUALLY(row(sectionB)->property("selectedRow").toBool());
    click(sectionB);
    EVENTUALLY(vEnvironment::instance()->_panel_editing);
    type(QStringLiteral("Hi"));
    // The row is rebuilt from a new document mid-edit.
    vDocument other{QSizeF(100, 100), 72};
    view.installDocument(other);
    EVENTUALLY(!vEnvironment::instance()->_panel_editing);
    view.installDocument(tree);
}

TEST_F(LayersPanelWindow, ActionBarFollowsTheSelection)
{
    ASSERT_TRUE(exposed);
    ASSERT_NO_FATAL_FAILURE(openEverything());
    struct Case
    {
        const char* name;
        QList<TGraphicsBase> select;
        // shown and enabled per button, in the bar's order
        const char* shown;
        const char* enabled;
    };
    const char* buttons[] = {"layersAdd", "layersFusionTmpl", "layersAddTmpl", "layersMaskPin",
                             "layersMaskOverlay", "layersCloneTmpl", "layersLock", "layersRemove"};
    const Case cases[] = {
        {"section", {sectionB}, "11001011", "11001111"},
        {"mesh", {mB}, "00111011", "00111111"},
        {"template", {tB}, "10100111", "10100111"},
        {"two objects", {mB, mC}, "10100011", "10000111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(c.select.first());
        for (int i = 1; i < c.select.size(); ++i)
            click(c.select.at(i), Qt::ControlModifier);
        EVENTUALLY_EQ(bridge->selectionCount(), c.select.size());
        // The bar follows the bridge's signal: wait until it shows the whole state.
        auto mismatches = [&] {
            QStringList out;
            for (int b = 0; b < 8; ++b) {
                if (buttonShown(buttons[b]) != (c.shown[b] == '1'))
                    out << QStringLiteral("%1 shown").arg(QLatin1String(buttons[b]));
                else if (c.shown[b] == '1' && buttonEnabled(buttons[b]) != (c.enabled[b] == '1'))
                    out << QStringLiteral("%1 enabled").arg(QLatin1String(buttons[b]));
            }
            return out.join(QLatin1Char(' '));
        };
        EVENTUALLY_EQ(mismatches(), QString());
    }
}

TEST_F(LayersPanelWindow, ShortMovesAreNoDragAndAMeshTakesATemplateInItsLowerZone)
{
    ASSERT_TRUE(exposed);
    ASSERT_NO_FATAL_FAILURE(openEverything());
    click(tC1);
    EVENTUALLY_EQ(viewSelection(), QList<const void*>{key(tC1)});
    const int before = stack()->count();
    // 24 pixels: a click, not a drag.
    drag(tC1, 24, at(tC1) + QPoint(0, 24));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(stack()->count(), before);
    // Into mB's lower zone: tC1 becomes mB's last child.
    const QPoint target = at(mB, 0.85);
    drag(tC1, target.y() - at(tC1).y(), target);
    EVENTUALLY_EQ(requests, 1);
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(childOrder(mB).last(), key(tC1));
    stack()->undo();
    EXPECT_EQ(childOrder(mB).size(), 1);
}

TEST_F(LayersPanelWindow, ASectionIsNeverOfferedAPlaceInsideItself)
{
    ASSERT_TRUE(exposed);
    ASSERT_NO_FATAL_FAILURE(openEverything());
    click(sectionA);
    EVENTUALLY_EQ(viewSelection(), QList<const void*>{key(sectionA)});
    QQuickItem* line = named(QStringLiteral("dropLine"));
    ASSERT_TRUE(line);
    // Over its own nested section A2, in every zone.
    for (double fraction : {0.15, 0.5, 0.85}) {
        SCOPED_TRACE(fraction);
        const QPoint start = at(sectionA);
        const QPoint target = at(sectionA2, fraction);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int y = start.y() + 5; y < target.y(); y += 5)
            send(QEvent::MouseMove, QPoint(start.x(), y), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
        EXPECT_FALSE(line->isVisible());
        send(QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 0);
    // Over another section's middle the place is offered and taken.
    const QPoint start = at(sectionA);
    const QPoint target = at(sectionC, 0.5);
    drag(sectionA, target.y() - start.y(), target);
    EVENTUALLY_EQ(requests, 1);
}

TEST_F(LayersPanelWindow, PanelAndSelectedRowColoursOnScreen)
{
    ASSERT_TRUE(exposed);
    ASSERT_NO_FATAL_FAILURE(openEverything());
    click(mB);
    EVENTUALLY(row(mB)->property("selectedRow").toBool());
    EVENTUALLY_EQ(panel->grabWindow().pixelColor(at(mB, 0.5, 200)), QColor("#9fb1cb"));
    const QImage shot = panel->grabWindow();
    // Below the last row, above the bar: the panel's own background.
    EXPECT_EQ(shot.pixelColor(120, panel->height() - 45), QColor("#434650"));
    EXPECT_EQ(shot.pixelColor(200, panel->height() - 20), QColor("#3a3d48"));
}

TEST_F(LayersPanelWindow, TheExpanderHidesEverythingBelowARowAndOpensTheNextLevel)
{
    ASSERT_TRUE(exposed);
    const QList<TGraphicsBase> rows{sectionA, mA, tA1, tA2, sectionA2, mA2, tA3, sectionB, mB, tB};
    // Rows below the top level start closed.
    EVENTUALLY_EQ(heights(rows), QStringLiteral("42 0 0 0 0 0 0 42 0 0"));
    ASSERT_TRUE(expander(sectionA) && expander(tA1));
    EXPECT_EQ(expander(sectionA)->state(), QStringLiteral("CLOSED"));
    EXPECT_EQ(expander(tA1)->state(), QStringLiteral("DISABLED"));

    struct Step
    {
        const char* name;
        TGraphicsBase expander;
        const char* heights;
        const char* state;
    };
    const Step steps[] = {
        {"A opened", sectionA, "42 42 0 0 42 0 0 42 0 0", "OPENED"},
        {"mA opened", mA, "42 42 42 42 42 0 0 42 0 0", "OPENED"},
        // A template's expander does nothing.
        {"a template's expander", tA1, "42 42 42 42 42 0 0 42 0 0", "DISABLED"},
        {"A2 opened", sectionA2, "42 42 42 42 42 42 0 42 0 0", "OPENED"},
        // Closed: every row below A up to the next row of A's level goes.
        {"A closed", sectionA, "42 0 0 0 0 0 0 42 0 0", "CLOSED"},
        // Opened: only the next level comes back; deeper rows keep their state.
        {"A opened again", sectionA, "42 42 0 0 42 0 0 42 0 0", "OPENED"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clickExpander(step.expander);
        EVENTUALLY_EQ(heights(rows), QString::fromLatin1(step.heights));
        EXPECT_EQ(expander(step.expander)->state(), QString::fromLatin1(step.state));
    }
    // The closed flags live in the items.
    EXPECT_FALSE(bridge->modelItemByObjectId(id(sectionA))->isClosed());
    EXPECT_FALSE(bridge->modelItemByObjectId(id(mA))->isClosed());
    EXPECT_TRUE(bridge->modelItemByObjectId(id(mA2))->isClosed());

    // The next command shows every row as the bridge has it, also those the
    // panel changed by itself since the rebuild before, which the bridge
    // itself still shows as it did then.
    emit vEnvironment::instance()->modelChanged();
    EVENTUALLY_EQ(heights(rows), QStringLiteral("42 42 42 42 42 42 0 42 0 0"));
    EXPECT_EQ(rowsDifferingFromTheBridge(), QString());
    clickExpander(sectionA);
    EVENTUALLY_EQ(heights(rows), QStringLiteral("42 0 0 0 0 0 0 42 0 0"));
    clickExpander(sectionA);
    EVENTUALLY_EQ(heights(rows), QStringLiteral("42 42 0 0 42 0 0 42 0 0"));
    emit vEnvironment::instance()->modelChanged();
    EVENTUALLY_EQ(heights(rows), QStringLiteral("42 42 42 42 42 42 0 42 0 0"));
    EXPECT_EQ(rowsDifferingFromTheBridge(), QString());
}

// Each key follows the one before at once: the bridge announces a selection
// made through it only a moment later, and a key must still act on the row
// the previous key selected (Right after Down used to open the row before).
TEST_F(LayersPanelWindow, KeysMoveTheSelectionAndCollapseOnlyWhileSomethingIsSelected)
{
    ASSERT_TRUE(exposed);
    const QList<TGraphicsBase> rows{sectionB, mB, tB};
    EVENTUALLY_EQ(heights(rows), QStringLiteral("42 0 0"));
    // Nothing selected: keys do nothing.
    ASSERT_TRUE(focusList());
    for (int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(panel.get(), Qt::Key(key));
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewSelection().isEmpty());
    EXPECT_EQ(heights(rows), QStringLiteral("42 0 0"));

    click(sectionB);
    EVENTUALLY_EQ(viewSelection(), QList<const void*>{key(sectionB)});
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QList<TGraphicsBase> selected;
        const char* heights;
    };
    const Case cases[] = {
        {"Right opens the current row", Qt::Key_Right, Qt::NoModifier, {sectionB}, "42 42 0"},
        {"Down selects the next shown row", Qt::Key_Down, Qt::NoModifier, {mB}, "42 42 0"},
        {"Right opens the mesh", Qt::Key_Right, Qt::NoModifier, {mB}, "42 42 42"},
        {"Down again", Qt::Key_Down, Qt::NoModifier, {tB}, "42 42 42"},
        {"Up selects the row before", Qt::Key_Up, Qt::NoModifier, {mB}, "42 42 42"},
        {"Shift+Down adds the next row", Qt::Key_Down, Qt::ShiftModifier, {mB, tB}, "42 42 42"},
        {"Left closes the current row", Qt::Key_Left, Qt::NoModifier, {mB, tB}, "42 42 0"},
        {"Escape clears the selection", Qt::Key_Escape, Qt::NoModifier, {}, "42 42 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(focusList());
        QTest::keyClick(panel.get(), Qt::Key(c.key), c.modifiers);
        QList<const void*> expected;
        for (const TGraphicsBase& object : c.selected)
            expected << key(object);
        EVENTUALLY_EQ(viewSelection().size(), expected.size());
        for (const void* object : expected)
            EXPECT_TRUE(viewSelection().contains(object));
        EVENTUALLY_EQ(heights(rows), QString::fromLatin1(c.heights));
    }
}

TEST_F(LayersPanelWindow, ThePageButtonCyclesATemplatesPageModeWhereGathersAreOn)
{
    ASSERT_TRUE(exposed);
    ASSERT_NO_FATAL_FAILURE(openEverything());
    // Without gathers on its mesh a template shows no page button.
    QQuickItem* button = find(row(tB), QStringLiteral("pageModeButton"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isVisible());

    mC->setZMaskEnbl(true);
    // The rows read it again on the item's next preview signal.
    emit bridge->modelItemByObjectId(id(tC1))->previewChanged();
    button = find(row(tC1), QStringLiteral("pageModeButton"));
    ASSERT_TRUE(button);
    EVENTUALLY(button->isVisible());
    auto* data = static_cast<StrokesTemplateData*>(tC1.data());
    ASSERT_EQ(data->page_b, 0);
    struct Step
    {
        int mode;
        const char* icon;
    };
    const Step steps[] = {{1, "icob_front_l.png"}, {2, "icob_back_l.png"}, {0, "icob_both_l.png"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.mode);
        view.setHasChanges(false);
        QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier,
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        EVENTUALLY_EQ(int(data->page_b), step.mode);
        EVENTUALLY(button->property("source").toString().endsWith(QLatin1String(step.icon)));
        EXPECT_TRUE(view.hasChanges());
        // The saved project carries the mode (0 is left out as the default).
        EXPECT_EQ(saved().contains("page_b"), step.mode != 0);
    }
}

TEST_F(LayersPanelWindow, TheColourDotAsksForAColourAtTheRowAndShowsTheNewOne)
{
    ASSERT_TRUE(exposed);
    clickExpander(sectionB);
    EVENTUALLY_EQ(heights({mB}), QStringLiteral("42"));
    clickExpander(mB);
    EVENTUALLY_EQ(heights({tB}), QStringLiteral("42"));
    auto* data = static_cast<StrokesTemplateData*>(tB.data());
    data->restoreColor(2, 0xff20c040u);
    emit bridge->modelItemByObjectId(id(tB))->previewChanged();
    QQuickItem* r = row(tB);
    ASSERT_TRUE(r);
    // The dot sits left of the template's content, in the middle of the row.
    const auto dotCentre = [&] {
        QQuickItem* content = find(r, QStringLiteral("templateControl"));
        return content ? content->mapToScene(QPointF(-10, content->height() / 2)).toPoint() : QPoint(-1, -1);
    };
    EVENTUALLY_EQ(panel->grabWindow().pixelColor(dotCentre()), QColor(0x20, 0xc0, 0x40));

    // The main window answers the request with a colour dialog; here the
    // answer is fixed.
    QList<QPoint> asked;
    QList<quint32> objects;
    const auto answer = QObject::connect(vEnvironment::instance(), &vEnvironment::changeColorRequest,
                                         [&](const TGraphicsBase& object, int panelCode, const QPoint& at) {
                                             EXPECT_EQ(panelCode, int(vDataServer::LayersPanel));
                                             objects << object->objectId();
                                             asked << at;
                                             data->restoreColor(2, 0xffd02020u);
                                         });
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, dotCentre());
    QObject::disconnect(answer);
    ASSERT_EQ(objects, QList<quint32>{tB->objectId()});
    // The place handed on is the top-left corner of the row's content.
    QQuickItem* content = find(r, QStringLiteral("templateControl"));
    EXPECT_EQ(asked.first(), content->mapToScene(QPointF(0, 0)).toPoint());
    EVENTUALLY_EQ(panel->grabWindow().pixelColor(dotCentre()), QColor(0xd0, 0x20, 0x20));
    // The click chose a colour and selected nothing.
    EXPECT_TRUE(viewSelection().isEmpty());
}

// Each row shows the hidden mark of the layer it holds now. A form imported
// into a layer above its hidden forms, or a layer added above hidden layers,
// moves the rows below it down by one; the rows that showed hidden objects
// must not pass their mark on to the objects that move into them.
TEST_F(LayersPanelWindow, EachRowShowsTheHiddenMarkOfItsOwnObject)
{
    ASSERT_TRUE(exposed);
    // The mark over a row's preview, a click on the preview (which hides or
    // shows the row's object), and the rows whose mark says otherwise than
    // their object.
    const auto mark = [&](const TGraphicsBase& object) {
        return find(row(object), QStringLiteral("hiddenMark"));
    };
    const auto clickPreview = [&](const TGraphicsBase& object) {
        waitForRowsInPlace();
        QQuickItem* preview = mark(object) ? mark(object)->parentItem() : nullptr;
        ASSERT_TRUE(preview);
        QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier,
                          preview->mapToScene(QPointF(preview->width() / 2, preview->height() / 2)).toPoint());
    };
    const auto wrongMarks = [&] {
        QStringList out;
        for (int i = 0; i < bridge->modelItemsCount(); ++i) {
            if (!bridge->modelItemAtIsShown(i))
                continue;
            ModelItem* item = bridge->modelItemAt(i);
            QQuickItem* m = find(named(QStringLiteral("layerRow_") + QString::number(item->objectId())),
                                 QStringLiteral("hiddenMark"));
            if (!m || m->isVisible() != !item->isVisible())
                out << item->caption() + QStringLiteral("@") + QString::number(i);
        }
        return out.join(QLatin1Char(' ')).toStdString();
    };
    const auto hide = [&](const QList<TGraphicsBase>& objects) {
        for (const TGraphicsBase& object : objects) {
            ASSERT_NO_FATAL_FAILURE(clickPreview(object));
            EVENTUALLY(!object->isVisible());
        }
        EVENTUALLY_EQ(wrongMarks(), std::string());
    };
    // Added as an import adds a form: one step of the history, on top of
    // what the group held.
    const auto addOnTop = [&](const TGraphicsBase& group, const TGraphicsBase& object) {
        view.execute(new commAddToModel(QStringLiteral("Import SVG"), TGraphicsGroup(group), object, &view), true);
        EVENTUALLY(row(object) && row(object)->height() > 0);
        EVENTUALLY_EQ(wrongMarks(), std::string());
        EXPECT_FALSE(mark(object)->isVisible());
    };

    clickExpander(sectionC);
    EVENTUALLY_EQ(heights({mC}), QStringLiteral("42"));
    ASSERT_NO_FATAL_FAILURE(hide({mC}));
    TFreeMesh imported(QRectF(40, 40, 60, 60));
    imported->addTemplate(TLinearStrokesTemplate());
    ASSERT_NO_FATAL_FAILURE(addOnTop(sectionC, imported));

    // A click on the new row's preview hides that form and marks its row;
    // another shows it again.
    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible ? "shown again" : "hidden");
        ASSERT_NO_FATAL_FAILURE(clickPreview(imported));
        EVENTUALLY_EQ(imported->isVisible(), visible);
        EVENTUALLY_EQ(wrongMarks(), std::string());
        EXPECT_EQ(mark(imported)->isVisible(), !visible);
    }
    EXPECT_FALSE(mC->isVisible());

    ASSERT_NO_FATAL_FAILURE(hide({sectionC, sectionB}));
    TLrSection added;
    ASSERT_NO_FATAL_FAILURE(addOnTop(treeRoot, added));
}
