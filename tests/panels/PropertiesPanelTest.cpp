// The Properties panel in a real window: its sections in the bridge's order,
// the parameter pages and the template chooser, driven by mouse events.

#include "PanelTestSupport.h"

#include "panels/vImageProvider.h"
#include "support/Eventually.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <cmath>

using namespace paneltest;

namespace {

struct PropertiesPanelWindow : PanelScene
{
    PropertiesPanelWindow()
    {
        engine.addImageProvider(QStringLiteral("previews"), new vImageProvider(bridge));
        engine.rootContext()->setContextProperty(QStringLiteral("devicePixelRatio"), 1);
        panel = std::make_unique<QQuickView>(&engine, nullptr);
        panel->setResizeMode(QQuickView::SizeRootObjectToView);
        panel->resize(220, 900);
        panel->setSource(QUrl(QStringLiteral("qrc:/qml/resources/qml/GroupPanel.qml")));
        panel->show();
        exposed = QTest::qWaitForWindowExposed(panel.get());
    }
    ~PropertiesPanelWindow() override { panel.reset(); }

    static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
    {
        if (!item)
            return;
        if (item->objectName() == name)
            out << item;
        for (QQuickItem* child : item->childItems())
            collect(child, name, out);
    }
    QList<QQuickItem*> all(const QString& name) const
    {
        QList<QQuickItem*> out;
        collect(panel->contentItem(), name, out);
        return out;
    }
    QQuickItem* named(const QString& name) const
    {
        const QList<QQuickItem*> found = all(name);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The captions of the shown sections, top to bottom.
    QStringList captions() const
    {
        QList<QQuickItem*> items = all(QStringLiteral("sectionCaption"));
        std::sort(items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        QStringList out;
        for (QQuickItem* item : items) {
            if (item->isVisible() && item->parentItem()->height() > 0)
                out << item->property("text").toString();
        }
        return out;
    }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < stack()->count(); ++i)
            out << stack()->text(i);
        return out;
    }

    std::unique_ptr<QQuickView> panel;
    bool exposed = false;
};

} // namespace

TEST_F(PropertiesPanelWindow, SectionsFollowTheBridgesOrder)
{
    ASSERT_TRUE(exposed);
    ASSERT_TRUE(panel->errors().isEmpty());
    // Nothing selected: no section has controls, none takes room.
    EXPECT_TRUE(captions().isEmpty()) << captions().join(QLatin1Char(',')).toStdString();
    select({meshes[0], meshes[1]});
    const QStringList expected{QStringLiteral("INTERVAL"), QStringLiteral("THICKNESS"), QStringLiteral("DASHES"),
                               QStringLiteral("EMBOSS"),   QStringLiteral("STYLE"),     QStringLiteral("MASK"),
                               QStringLiteral("COLOR"),    QStringLiteral("PROPERTIES")};
    EVENTUALLY_EQ(captions(), expected);
}

TEST_F(PropertiesPanelWindow, DISABLED_AKindButtonChangesTheTemplateWithOneHistoryEntry)
{
    ASSERT_TRUE(exposed);
    select({meshes[2]});
    const QString circles = QStringLiteral("template_") + QString::number(CirclesKind);
    EVENTUALLY(named(circles) && named(circles)->isVisible() && named(circles)->width() > 0);
    // The chooser rings the group's own kind.
    EVENTUALLY(named(QStringLiteral("template_") + QString::number(LinearKind))->property("selected").toBool());
    stack()->clear();
    QQuickItem* button = named(circles);
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, centre);
    EVENTUALLY_EQ(entries(), QStringList{QStringLiteral("change template")});
    ASSERT_EQ(meshes[2]->getChildsCount(), 1);
    EXPECT_EQ(meshes[2]->childAt(0)->objectType(), CirclesKind);
    view.undo();
    EXPECT_EQ(meshes[2]->childAt(0)->objectType(), LinearKind);
}

namespace {

// The Properties panel's page controls, driven by the mouse in the window.
struct PropertyControlsWindow : PropertiesPanelWindow
{
    ~PropertyControlsWindow() override { vEnvironment::_control_view_mode = 1; }

    QPoint centreOf(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, panel->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(panel.get(), &event);
    }
    // Press on an item's centre, move by dx, dy in steps of 4 pixels, release.
    void drag(QQuickItem* item, int dx, int dy = 0)
    {
        const QPoint start = centreOf(item);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        const int steps = qMax(1, qMax(qAbs(dx), qAbs(dy)) / 4);
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, start + QPoint(dx * i / steps, dy * i / steps), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(dx, dy), Qt::LeftButton, Qt::NoButton);
    }
    bool shown(const QString& name) const
    {
        QQuickItem* item = named(name);
        return item && item->isVisible() && item->width() > 0 && item->opacity() > 0.99;
    }
    // The knob's value at its place, by the slider's position formula: the
    // span between the knob's end positions mapped linearly onto its range.
    static double valueAt(QQuickItem* knob, int decimals)
    {
        const double minPos = knob->property("minPos").toDouble();
        const double maxPos = knob->property("maxPos").toDouble();
        const double minValue = knob->property("minValue").toDouble();
        const double maxValue = knob->property("maxValue").toDouble();
        const double v = minValue + (maxValue - minValue) * (knob->x() - minPos) / (maxPos - minPos);
        const double p = std::pow(10.0, decimals);
        return std::round(v * p) / p;
    }
    double templateDouble(int i, unsigned int id) const { return at(i)->getPropertyDouble(id, -1); }
    QByteArray saved() const
    {
        QByteArray bytes;
        if (!vProjectHandler::projectFileBytes(document, QColor(Qt::white), bytes))
            return QByteArray();
        return bytes;
    }
    QStringList forms(const QStringList& names) const
    {
        QStringList out;
        for (const QString& name : names)
            out << (named(name) ? named(name)->property("form").toString() : QStringLiteral("none"));
        return out;
    }
    // Adds meshes until there are `count`, each with a base width of its own,
    // so that every one is a group of its own on the thickness page.
    void meshesWithOwnThickness(int count)
    {
        for (int i = 0; i < 3; ++i)
            at(i)->base_width = 0.2 + 0.1 * i;
        for (int i = meshes.size(); i < count; ++i) {
            TFreeMesh mesh(QRectF(20 + 60 * (i % 3), 80, 50, 30));
            TLinearStrokesTemplate strokes;
            strokes.data()->base_width = 0.2 + 0.1 * i;
            mesh->addTemplate(strokes);
            root->addChild(mesh);
            meshes.append(mesh);
            templates.append(strokes);
        }
    }
    QList<TGraphicsBase> meshList() const
    {
        QList<TGraphicsBase> out;
        for (const TFreeMesh& mesh : meshes)
            out << mesh;
        return out;
    }
    QQuickItem* thicknessSection() const { return named(QStringLiteral("section_THICKNESS")); }
    QQuickItem* thicknessPages() const
    {
        QList<QQuickItem*> found = all(QStringLiteral("notebookPages"));
        for (QQuickItem* pages : found) {
            for (QQuickItem* p = pages; p; p = p->parentItem()) {
                if (p == thicknessSection())
                    return pages;
            }
        }
        return nullptr;
    }
    int visibleDots() const
    {
        int n = 0;
        for (int i = 0; i < 10; ++i) {
            QQuickItem* dot = nullptr;
            for (QQuickItem* item : all(QStringLiteral("notebookDot_") + QString::number(i))) {
                for (QQuickItem* p = item; p; p = p->parentItem()) {
                    if (p == thicknessSection())
                        dot = item;
                }
            }
            if (dot && dot->isVisible() && dot->parentItem()->parentItem()->isVisible())
                ++n;
        }
        return n;
    }
};

} // namespace

TEST_F(PropertyControlsWindow, ThicknessDragLeavesOneEntryAndTheValueItsPlaceGives)
{
    ASSERT_TRUE(exposed);
    at(0)->multiplier = 1.0;
    select({meshes[0]});
    EVENTUALLY(shown(QStringLiteral("thicknessMax")));
    QQuickItem* knob = named(QStringLiteral("thicknessMax"));
    // The knob sits where its value puts it: 1 on 0 … 2 is mid-track.
    EVENTUALLY_EQ(valueAt(knob, 3), 1.0);
    stack()->clear();
    const QByteArray before = saved();
    drag(knob, 37);
    EVENTUALLY_EQ(entries(), QStringList{QStringLiteral("edit thickness")});
    const double expected = valueAt(knob, 3);
    EXPECT_GT(expected, 1.2);
    EXPECT_LT(expected, 2.0);
    EXPECT_DOUBLE_EQ(at(0)->multiplier, expected);
    // The base was below the new width and stays as it was.
    EXPECT_DOUBLE_EQ(at(0)->base_width, Bases[0]);
    const QByteArray after = saved();
    EXPECT_NE(before, after);
    EXPECT_TRUE(after.contains(QByteArray::number(expected))) << after.toStdString();
    // The base knob dragged past the width stops at it.
    QQuickItem* base = named(QStringLiteral("thicknessMin"));
    drag(base, 200);
    EVENTUALLY_EQ(stack()->count(), 2);
    EXPECT_DOUBLE_EQ(at(0)->base_width, expected);
    EXPECT_DOUBLE_EQ(at(0)->multiplier, expected);
}

TEST_F(PropertyControlsWindow, ContinuityBlackPastWhiteSwapsTheLimitsAndOneUndoRestoresThem)
{
    ASSERT_TRUE(exposed);
    at(0)->uplimit = 55;
    at(0)->downlimit = 200;
    select({meshes[0]});
    EVENTUALLY(shown(QStringLiteral("buttonBlack")));
    QQuickItem* black = named(QStringLiteral("buttonBlack"));
    QQuickItem* white = named(QStringLiteral("buttonWhite"));
    // Shown as black = 255 − lower limit, white = 255 − upper limit.
    EVENTUALLY_EQ(black->property("value").toDouble(), 55.0);
    EVENTUALLY_EQ(white->property("value").toDouble(), 200.0);
    stack()->clear();
    drag(black, int(white->x() - black->x()) + 40);
    EVENTUALLY_EQ(stack()->count(), 1);
    const double b = valueAt(black, 0);
    EXPECT_GT(b, 200.0);
    EXPECT_TRUE(at(0)->invert_cont);
    EXPECT_EQ(at(0)->downlimit, 255 - 200);
    EXPECT_EQ(at(0)->uplimit, int(255 - b));
    // Read back, the knobs show the same black and white.
    EVENTUALLY_EQ(black->property("value").toDouble(), b);
    EVENTUALLY_EQ(white->property("value").toDouble(), 200.0);
    view.undo();
    EXPECT_FALSE(at(0)->invert_cont);
    EXPECT_EQ(at(0)->uplimit, 55);
    EXPECT_EQ(at(0)->downlimit, 200);
}

TEST_F(PropertyControlsWindow, EveryControlTakesTheFormTheViewModeGives)
{
    ASSERT_TRUE(exposed);
    select({meshes[0]});
    const QStringList names{QStringLiteral("continuityControl"), QStringLiteral("thicknessControl"),
                            QStringLiteral("dashesControl"),     QStringLiteral("basreliefControl"),
                            QStringLiteral("styleControl"),      QStringLiteral("maskControl"),
                            QStringLiteral("colorControl")};
    QStringList slider;
    QStringList row;
    for (int i = 0; i < names.size(); ++i) {
        slider << QStringLiteral("SLIDER");
        row << QStringLiteral("ROW");
    }
    EVENTUALLY_EQ(forms(names), slider);
    // Announced twice with the same mode: the continuity control used to
    // toggle on every announcement and end up in the other form.
    const struct
    {
        int mode;
        const QStringList& expected;
    } steps[] = {{2, row}, {2, row}, {1, slider}, {1, slider}, {0, slider}};
    for (const auto& step : steps) {
        vEnvironment::_control_view_mode = step.mode;
        emit vEnvironment::instance()->viewModeChanged();
        EVENTUALLY_EQ(forms(names), step.expected);
    }
    // In its row form a continuity control is twice as high and shows its fields.
    vEnvironment::_control_view_mode = 2;
    emit vEnvironment::instance()->viewModeChanged();
    EVENTUALLY(shown(QStringLiteral("editUp")));
    EXPECT_EQ(named(QStringLiteral("continuityControl"))->height(), 64);
    EXPECT_EQ(named(QStringLiteral("editUp"))->property("text").toString(), QStringLiteral("255"));
}

TEST_F(PropertyControlsWindow, DISABLED_GroupsSpreadOverPagesWithADotForEach)
{
    const struct
    {
        int groups;
        int pages;
        int dots;
    } cases[] = {{5, 1, 0}, {6, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groups);
        ASSERT_TRUE(exposed);
        meshesWithOwnThickness(c.groups);
        // One group first: the section then shows one control, and must still
        // show five per page when more groups come.
        select({meshes[0]});
        EVENTUALLY_EQ(provider(ThicknessPage)->getControlsCount(), 1);
        select(meshList().mid(0, c.groups));
        EVENTUALLY_EQ(provider(ThicknessPage)->getControlsCount(), c.groups);
        EVENTUALLY(thicknessPages() && thicknessPages()->property("count").toInt() == c.pages);
        EVENTUALLY_EQ(visibleDots(), c.dots);
        select({});
    }
}

TEST_F(PropertyControlsWindow, DISABLED_ASectionDraggedBetweenTwoCountsSnapsToTheNextWholeControl)
{
    ASSERT_TRUE(exposed);
    meshesWithOwnThickness(6);
    select(meshList());
    EVENTUALLY(thicknessPages() && thicknessPages()->property("count").toInt() == 2);
    QQuickItem* section = thicknessSection();
    // Five per page: caption 20, five controls of 32, navigator 35.
    EVENTUALLY_EQ(section->height(), 215.0);
    QQuickItem* edge = nullptr;
    for (QQuickItem* item : all(QStringLiteral("sectionEdge"))) {
        if (item->parentItem() == section)
            edge = item;
    }
    ASSERT_NE(edge, nullptr);
    // Room for 2.3 controls below the caption and above the navigator.
    const int target = int(20 + 35 + 2.3 * 32);
    drag(edge, 0, target - 215);
    EVENTUALLY_EQ(section->property("controlsPerPage").toInt(), 3);
    EVENTUALLY_EQ(section->height(), 20.0 + 3 * 32 + 35);
    EVENTUALLY_EQ(thicknessPages()->property("count").toInt(), 2);
}

TEST_F(PropertyControlsWindow, ThePanelShowsItsColours)
{
    ASSERT_TRUE(exposed);
    select({meshes[0]});
    EVENTUALLY(shown(QStringLiteral("thicknessMax")));
    QQuickItem* track = named(QStringLiteral("thicknessSlider"));
    // Inside the track, clear of its rounded end, the knobs and the wedge.
    const QPoint inTrack = track->mapToScene(QPointF(track->width() - 30, 2)).toPoint();
    EVENTUALLY_EQ(panel->grabWindow().pixelColor(inTrack), QColor("#3a3d48"));
    const QImage shot = panel->grabWindow();
    // The panel's own background beside the sections.
    EXPECT_EQ(shot.pixelColor(1, panel->height() - 3), QColor("#434650"));
    // The continuity bar between the knobs takes the group's colour (black).
    QQuickItem* black = named(QStringLiteral("buttonBlack"));
    QQuickItem* white = named(QStringLiteral("buttonWhite"));
    const QPointF mid((black->x() + white->x()) / 2 + 8, black->parentItem()->height() / 2);
    EXPECT_EQ(shot.pixelColor(black->parentItem()->mapToScene(mid).toPoint()), QColor(Qt::black));
}
