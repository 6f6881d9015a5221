// The Layers panel as a user meets it: the real document on the canvas, the
// panel's own QML in a window under the X server, mouse events on its rows
// and buttons, and the canvas selection, the undo stack and the saved project
// as the judges.

#include "LayerTreeScene.h"

#include "panels/vImageProvider.h"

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
        QTest::mouseClick(panel.get(), Qt::LeftButton, modifiers, at(object));
    }
    // Press on a row, move in steps of 5 pixels by dy, release.
    void drag(const TGraphicsBase& object, int dy, QPoint end)
    {
        const QPoint start = at(object);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        const int steps = qMax(1, qAbs(dy) / 5);
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, start + QPoint(0, dy * i / steps), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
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
    click(mB);
    QTRY_COMPARE(viewSelection(), QList<const void*>{key(mB)});
    click(mC, Qt::ControlModifier);
    QTRY_COMPARE(viewSelection().size(), 2);
    EXPECT_TRUE(viewSelection().contains(key(mC)));
    // Shift selects the rows of the level between the anchor and the click.
    click(sectionA);
    QTRY_COMPARE(viewSelection(), QList<const void*>{key(sectionA)});
    click(sectionC, Qt::ShiftModifier);
    QTRY_COMPARE(viewSelection().size(), 3);
}

TEST_F(LayersPanelWindow, RenamingByClickTypingAndEnterIsSaved)
{
    ASSERT_TRUE(exposed);
    click(sectionB);
    QTRY_VERIFY(row(sectionB)->property("selectedRow").toBool());
    click(sectionB);
    QQuickItem* input = nullptr;
    QTRY_VERIFY((input = panel->activeFocusItem()) != nullptr && input->inherits("QQuickTextInput"));
    EXPECT_TRUE(vEnvironment::instance()->_panel_editing);
    type(QStringLiteral("Hills"));
    QTest::keyClick(panel.get(), Qt::Key_Return);
    QTRY_COMPARE(sectionB->caption(), QStringLiteral("Hills"));
    QTRY_VERIFY(!vEnvironment::instance()->_panel_editing);
    EXPECT_TRUE(saved().contains("Hills"));
}

TEST_F(LayersPanelWindow, RenamingEndsTheEditWhenTheRowGoes)
{
    ASSERT_TRUE(exposed);
    click(sectionB);
    QTRY_VERIFY(row(sectionB)->property("selectedRow").toBool());
    click(sectionB);
    QTRY_VERIFY(vEnvironment::instance()->_panel_editing);
    type(QStringLiteral("Hi"));
    // The row is rebuilt from a new document mid-edit.
    vDocument other{QSizeF(100, 100), 72};
    view.installDocument(other);
    QTRY_VERIFY(!vEnvironment::instance()->_panel_editing);
    view.installDocument(tree);
}

TEST_F(LayersPanelWindow, ActionBarFollowsTheSelection)
{
    ASSERT_TRUE(exposed);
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
        QTRY_COMPARE(bridge->selectionCount(), c.select.size());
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
        QTRY_COMPARE(mismatches(), QString());
    }
}

TEST_F(LayersPanelWindow, ShortMovesAreNoDragAndAMeshTakesATemplateInItsLowerZone)
{
    ASSERT_TRUE(exposed);
    click(tC1);
    QTRY_COMPARE(viewSelection(), QList<const void*>{key(tC1)});
    const int before = stack()->count();
    // 24 pixels: a click, not a drag.
    drag(tC1, 24, at(tC1) + QPoint(0, 24));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(stack()->count(), before);
    // Into mB's lower zone: tC1 becomes mB's last child.
    const QPoint target = at(mB, 0.85);
    drag(tC1, target.y() - at(tC1).y(), target);
    QTRY_COMPARE(requests, 1);
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(childOrder(mB).last(), key(tC1));
    stack()->undo();
    EXPECT_EQ(childOrder(mB).size(), 1);
}

TEST_F(LayersPanelWindow, ASectionIsNeverOfferedAPlaceInsideItself)
{
    ASSERT_TRUE(exposed);
    click(sectionA);
    QTRY_COMPARE(viewSelection(), QList<const void*>{key(sectionA)});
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
    QTRY_COMPARE(requests, 1);
}

TEST_F(LayersPanelWindow, PanelAndSelectedRowColoursOnScreen)
{
    ASSERT_TRUE(exposed);
    click(mB);
    QTRY_VERIFY(row(mB)->property("selectedRow").toBool());
    QTRY_COMPARE(panel->grabWindow().pixelColor(at(mB, 0.5, 200)), QColor("#9fb1cb"));
    const QImage shot = panel->grabWindow();
    // Below the last row, above the bar: the panel's own background.
    EXPECT_EQ(shot.pixelColor(120, panel->height() - 45), QColor("#434650"));
    EXPECT_EQ(shot.pixelColor(200, panel->height() - 20), QColor("#3a3d48"));
}
