// The Properties panel in a real window: its sections in the bridge's order,
// the parameter pages and the template chooser, driven by mouse events.

#include "PanelTestSupport.h"

#include "panels/vImageProvider.h"
#include "support/Eventually.h"
#include "support/WindowFocus.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <functional>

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
    // The item a press at the point goes to first: the topmost visible,
    // enabled item taking mouse buttons, inside every clipping parent.
    static QQuickItem* topmostAt(QQuickItem* item, QPointF scenePos)
    {
        if (!item || !item->isVisible() || !item->isEnabled())
            return nullptr;
        const bool inside = item->contains(item->mapFromScene(scenePos));
        if (item->clip() && !inside)
            return nullptr;
        QList<QQuickItem*> children = item->childItems();
        std::stable_sort(children.begin(), children.end(),
                         [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
        for (int i = children.size() - 1; i >= 0; --i) {
            if (QQuickItem* found = topmostAt(children.at(i), scenePos))
                return found;
        }
        return inside && item->acceptedMouseButtons() != Qt::NoButton ? item : nullptr;
    }
    // A click on the item's centre reaches it (or one of its own parts).
    bool reachable(QQuickItem* item) const
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        for (QQuickItem* p = topmostAt(panel->contentItem(), centre); p; p = p->parentItem()) {
            if (p == item)
                return true;
        }
        return false;
    }
    // No section is still growing or shrinking to its height.
    bool sectionsSettled() const
    {
        QList<QQuickItem*> sections;
        collectSections(panel->contentItem(), sections);
        for (QQuickItem* section : sections) {
            const bool shown = section->property("shown").toBool();
            const double target = !shown ? 0.0
                                  : section->state() == QLatin1String("MAXIMIZED")
                                      ? section->property("maximizedHeight").toDouble()
                                      : section->property("captionHeight").toDouble();
            if (section->height() != target)
                return false;
        }
        // The list lays its sections out one frame after their heights
        // change: each must also start where the one above it ends.
        std::sort(sections.begin(), sections.end(),
                  [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        for (int i = 1; i < sections.size(); ++i) {
            if (sections.at(i)->y() != sections.at(i - 1)->y() + sections.at(i - 1)->height())
                return false;
        }
        return !sections.isEmpty();
    }
    static void collectSections(QQuickItem* item, QList<QQuickItem*>& out)
    {
        if (!item)
            return;
        if (item->objectName().startsWith(QLatin1String("section_")))
            out << item;
        for (QQuickItem* child : item->childItems())
            collectSections(child, out);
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

TEST_F(PropertiesPanelWindow, AKindButtonChangesTheTemplateWithOneHistoryEntry)
{
    ASSERT_TRUE(exposed);
    select({meshes[2]});
    const QString circles = QStringLiteral("template_") + QString::number(CirclesKind);
    EVENTUALLY(named(circles) && named(circles)->isVisible() && named(circles)->width() > 0);
    // The chooser rings the group's own kind.
    EVENTUALLY(named(QStringLiteral("template_") + QString::number(LinearKind))->property("selected").toBool());
    stack()->clear();
    // A selection grows the sections over 400 ms: the button is clicked
    // where it stays.
    EVENTUALLY(sectionsSettled());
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
    // The pages of the section's own notebook. Every section also holds a
    // parameters frame with a notebook of its own, hidden and without a
    // provider on any page but the Properties one: it never has pages.
    QQuickItem* thicknessPages() const
    {
        QList<QQuickItem*> found = all(QStringLiteral("notebookPages"));
        for (QQuickItem* pages : found) {
            if (!pages->isVisible())
                continue;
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
    // The sections grow for 400 ms after a selection: the press lands on the
    // knob only once they stand still (on a loaded machine, long after).
    EVENTUALLY(sectionsSettled() && reachable(knob));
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
    EVENTUALLY(sectionsSettled() && reachable(black));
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

TEST_F(PropertyControlsWindow, GroupsSpreadOverPagesWithADotForEach)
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

TEST_F(PropertyControlsWindow, ASectionDraggedBetweenTwoCountsSnapsToTheNextWholeControl)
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

namespace {

// The page controls' writes as they reach the document: the History entry,
// the value in the model and in the saved project.
struct PropertyWritesWindow : PropertyControlsWindow
{
    // An item of the given name inside the first item named `container`.
    QQuickItem* namedIn(const QString& container, const QString& name) const
    {
        QList<QQuickItem*> out;
        collect(named(container), name, out);
        return out.isEmpty() ? nullptr : out.first();
    }
    // Every value the saved project gives the attribute, in document order.
    static QStringList savedValues(const QByteArray& bytes, const QString& attribute)
    {
        QStringList out;
        const QRegularExpression pattern(QStringLiteral("\\s%1=\"([^\"]*)\"").arg(attribute));
        auto it = pattern.globalMatch(QString::fromUtf8(bytes));
        while (it.hasNext())
            out << it.next().captured(1);
        return out;
    }
    bool focusOn(QQuickItem* item)
    {
        QElapsedTimer waited;
        waited.start();
        qint64 asked = -1000;
        while (waited.elapsed() < testsupport::WindowDeadlineMs) {
            if (QGuiApplication::focusWindow() == panel.get() && item->hasActiveFocus())
                return true;
            if (waited.elapsed() - asked >= 1000) {
                asked = waited.elapsed();
                panel->requestActivate();
            }
            item->forceActiveFocus();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return false;
    }
    void clickAt(QPoint pos)
    {
        send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    }
};

} // namespace

// A section is as high as what it shows: its caption, its controls as they
// stand and the strip under them. The Interval control opened and closed
// with its tick, again and again, leaves no band behind; forms deleted
// leave no section standing empty.
TEST_F(PropertyWritesWindow, EverySectionKeepsTheHeightOfWhatItShows)
{
    ASSERT_TRUE(exposed);
    select({meshes[0]});
    EVENTUALLY(shown(QStringLiteral("buttonBlack")));
    QQuickItem* section = named(QStringLiteral("section_CONTINUITY"));
    QQuickItem* control = named(QStringLiteral("continuityControl"));
    ASSERT_TRUE(section && control);
    // Caption 20 over the one control, and the strip of a single page, 16.
    const auto fits = [&] { return section->height() == 20 + control->height() + 16; };
    EVENTUALLY(sectionsSettled() && fits());
    const double closed = section->height();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A double click on the control opens its number fields.
        QQuickItem* frame = nullptr;
        for (QQuickItem* item : all(QStringLiteral("selectionFrame")))
            if (item->parentItem() == control)
                frame = item;
        ASSERT_TRUE(frame);
        // Above the slider, where the frame itself takes the clicks.
        const QPoint on = frame->mapToScene(QPointF(frame->width() / 2, 1.5)).toPoint();
        QTest::mouseDClick(panel.get(), Qt::LeftButton, Qt::NoModifier, on);
        EVENTUALLY_EQ(control->property("form").toString(), QStringLiteral("ROW"));
        EVENTUALLY(sectionsSettled());
        EXPECT_EQ(control->height(), 64);
        EXPECT_TRUE(fits()) << section->height();
        QQuickItem* tick = nullptr;
        for (QQuickItem* item : all(QStringLiteral("buttonApply")))
            for (QQuickItem* p = item; p; p = p->parentItem())
                if (p == control)
                    tick = item;
        ASSERT_TRUE(tick);
        EVENTUALLY(reachable(tick));
        clickAt(centreOf(tick));
        EVENTUALLY_EQ(control->property("form").toString(), QStringLiteral("SLIDER"));
        EVENTUALLY(sectionsSettled());
        EXPECT_TRUE(fits()) << section->height();
        EXPECT_EQ(section->height(), closed);
    }

    // Several forms of different settings selected, then deleted: the panel
    // shows the default strokes, one control in each section that has any,
    // and a section with none keeps no room.
    at(1)->enbl_dotted = !at(0)->enbl_dotted;
    at(2)->uplimit = at(0)->uplimit + 40;
    select({meshes[0], meshes[1], meshes[2]});
    EVENTUALLY(sectionsSettled() && section->height() > closed);
    controller->deleteSelected();
    EVENTUALLY_EQ(root->getChildsCount(), 0);
    QList<QQuickItem*> sections;
    collectSections(panel->contentItem(), sections);
    ASSERT_FALSE(sections.isEmpty());
    const auto count = [](QQuickItem* s) {
        auto* provider = qvariant_cast<vDataProvider*>(s->property("dataProvider"));
        return provider ? provider->getControlsCount() : -1;
    };
    EVENTUALLY(sectionsSettled());
    for (QQuickItem* s : sections) {
        SCOPED_TRACE(s->objectName().toStdString());
        ASSERT_GE(count(s), 0);
        if (s->objectName() == QLatin1String("section_PROPERTIES"))
            continue;
        EVENTUALLY_EQ(s->height(), count(s) == 0 ? 0.0 : 20.0 + 32 * count(s) + 16);
    }

    // Every control built straight into its row form: each section is as
    // high as its caption, its controls as they stand and the strip.
    vEnvironment::_control_view_mode = 2;
    emit vEnvironment::instance()->viewModeChanged();
    // The controls in their row form on the page a section shows (its
    // notebook's other pages lie beside it), their heights summed.
    std::function<double(QQuickItem*, QQuickItem*)> rowsIn = [&rowsIn](QQuickItem* section, QQuickItem* item) {
        if (!item || !item->isVisible())
            return 0.0;
        if (item->property("form").toString() == QLatin1String("ROW")) {
            const double x = item->mapToItem(section, QPointF(0, 0)).x();
            return x >= 0 && x < section->width() ? item->height() : 0.0;
        }
        double sum = 0;
        for (QQuickItem* child : item->childItems())
            sum += rowsIn(section, child);
        return sum;
    };
    const auto controlsHeight = [&rowsIn](QQuickItem* section) { return rowsIn(section, section); };
    for (QQuickItem* s : sections) {
        SCOPED_TRACE(s->objectName().toStdString());
        if (s->objectName() == QLatin1String("section_PROPERTIES") || count(s) == 0)
            continue;
        EVENTUALLY(controlsHeight(s) > 0 && sectionsSettled());
        EVENTUALLY_EQ(s->height(), 20.0 + controlsHeight(s) + 16);
    }
}

TEST_F(PropertyWritesWindow, ASliderDragOnEachFamilyLeavesOneEntryAndTheValueItsPlaceGives)
{
    ASSERT_TRUE(exposed);
    // Dashes start off: the drag to the left from the off place at the right
    // end turns them on. The bas-relief slider is enabled only while its
    // feature is on; the rest start at their lowest.
    at(0)->enbl_dotted = false;
    at(0)->enbl_basrelief = true;
    at(0)->bsrf_rise = 0.5;
    at(0)->null_tails_count = 0;
    meshes[0]->setTolerance(0);
    struct Case
    {
        const char* slider;
        const char* knob;
        int dx;
        int decimals;
        const char* entry;
        unsigned int id;
        bool onMesh;   // the value belongs to the free mesh, not its template
        bool integer;  // written as a whole number
        const char* attribute;
        const char* switchAttribute;  // the feature's switch, or none
    };
    const Case cases[] = {
        {"dashesSlider", "dashesTreshold", -60, 0, "edit dashes", 0x13050024u, false, true, "white_down_limit",
         "enbl_dotted"},
        {"basreliefSlider", "embossRise", 30, 2, "edit emboss", 0x13060034u, false, false, "bsrf_rise", nullptr},
        {"styleSlider", "styleTerminal", 30, 1, "edit style", 0x13030031u, false, false, "null_tails_count", nullptr},
        {"maskSlider", "toleranceButton", 30, 0, "edit mask", 0x13080015u, true, true, "tolerance", nullptr},
    };
    select({meshes[0]});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const QString slider = QString::fromLatin1(c.slider);
        const QString attribute = QString::fromLatin1(c.attribute);
        EVENTUALLY(namedIn(slider, QString::fromLatin1(c.knob)) && namedIn(slider, QString::fromLatin1(c.knob))->isVisible()
                   && named(slider)->opacity() > 0.99 && named(slider)->isEnabled());
        EVENTUALLY(sectionsSettled());
        QQuickItem* knob = namedIn(slider, QString::fromLatin1(c.knob));
        const TGraphicsBase object = c.onMesh ? TGraphicsBase(meshes[0]) : TGraphicsBase(templates[0]);
        const auto stored = [&] {
            return c.integer ? double(object->getPropertyInt(c.id, -1)) : object->getPropertyDouble(c.id, -1);
        };
        const double old = stored();
        const QByteArray before = saved();
        stack()->clear();
        drag(knob, c.dx);
        EVENTUALLY_EQ(entries(), QStringList{QString::fromLatin1(c.entry)});
        const double expected = valueAt(knob, c.decimals);
        EXPECT_NE(expected, old);
        EXPECT_NEAR(stored(), expected, 1e-9);
        // The saved project holds the new value for the first mesh and leaves
        // the other two as they were.
        const QStringList was = savedValues(before, attribute);
        const QStringList now = savedValues(saved(), attribute);
        ASSERT_EQ(now.size(), 3) << saved().toStdString();
        ASSERT_EQ(was.size(), 3);
        EXPECT_NEAR(now[0].toDouble(), expected, 1e-9);
        EXPECT_EQ(now.mid(1), was.mid(1));
        if (c.switchAttribute) {
            EXPECT_EQ(savedValues(saved(), QString::fromLatin1(c.switchAttribute)).value(0), QStringLiteral("1"));
            EXPECT_EQ(savedValues(before, QString::fromLatin1(c.switchAttribute)).value(0), QStringLiteral("0"));
        }
        // One undo takes the whole drag back.
        view.undo();
        EXPECT_NEAR(stored(), old, 1e-9);
        EXPECT_EQ(savedValues(saved(), attribute), was);
    }
}

TEST_F(PropertyWritesWindow, TheOwnColourSwatchAsksTheWindowForTheGroupsColours)
{
    ASSERT_TRUE(exposed);
    // Two templates of one colour make one group on the colour page; the
    // third, not selected, is no part of the request.
    select({meshes[0], meshes[1]});
    EVENTUALLY_EQ(provider(ColorPage)->getControlsCount(), 1);
    EVENTUALLY(shown(QStringLiteral("colorPalette")));
    EVENTUALLY(sectionsSettled());
    QList<QList<quint32>> asked;
    QList<int> panels;
    QList<QPoint> places;
    const auto answer = QObject::connect(
        vEnvironment::instance(), &vEnvironment::changeColorsRequest,
        [&](const QList<TGraphicsBase>& objects, int panelCode, const QPoint& at) {
            QList<quint32> ids;
            for (const TGraphicsBase& object : objects)
                ids << object->objectId();
            std::sort(ids.begin(), ids.end());
            asked << ids;
            panels << panelCode;
            places << at;
        });
    stack()->clear();
    const int modeBefore = at(0)->getPropertyInt(0x11000040u, -1);
    QQuickItem* swatch = named(QStringLiteral("colorPalette"));
    clickAt(centreOf(swatch));
    EVENTUALLY_EQ(asked.size(), 1);
    QObject::disconnect(answer);
    QList<quint32> group{templates[0]->objectId(), templates[1]->objectId()};
    std::sort(group.begin(), group.end());
    EXPECT_EQ(asked.first(), group);
    EXPECT_EQ(panels.first(), int(vDataServer::PropertiesPanel));
    // The place handed on is the slider's top-left corner in the panel.
    EXPECT_EQ(places.first(), named(QStringLiteral("colorSlider"))->mapToScene(QPointF(0, 0)).toPoint());
    // Asking writes nothing: the window's answer does.
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(at(0)->getPropertyInt(0x11000040u, -1), modeBefore);
}

TEST_F(PropertyWritesWindow, AListBoxOpensThePanelsDropDownAndTheRowWritesThePickedItem)
{
    ASSERT_TRUE(exposed);
    vEnvironment::_control_view_mode = 2;
    select({meshes[0]});
    EVENTUALLY(shown(QStringLiteral("styleCurvature")) && shown(QStringLiteral("styleRow")));
    // Built straight into its row form, the style control is twice as high:
    // its section makes room for the row's lower line, where the box is.
    EVENTUALLY(sectionsSettled() && reachable(named(QStringLiteral("styleCurvature"))));
    QQuickItem* box = named(QStringLiteral("styleCurvature"));
    QQuickItem* dropDown = named(QStringLiteral("dropDown"));
    ASSERT_TRUE(dropDown);
    EXPECT_EQ(box->property("itemId").toInt(), 0);
    const auto rowOf = [&](int i) { return named(QStringLiteral("dropDownRow_") + QString::number(i)); };
    const auto open = [&] {
        clickAt(centreOf(box));
        EVENTUALLY(dropDown->isVisible() && rowOf(2) && rowOf(2)->height() > 0);
    };
    struct Case
    {
        const char* name;
        int pick;  // the row clicked, -1 for a click beside the list, -2 for Escape
        int itemId;
    };
    const Case cases[] = {
        {"the third row picks curvature 2", 2, 2},
        {"the second row picks curvature 1", 1, 1},
        {"a click beside the list closes it", -1, 1},
        {"Escape closes it", -2, 1},
    };
    stack()->clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Three rows of 20 over the box, as wide as the box.
        EXPECT_EQ(dropDown->height(), 60.0);
        EXPECT_EQ(dropDown->width(), box->width());
        EXPECT_FALSE(rowOf(3));
        const QPointF boxAt = box->mapToScene(QPointF(0, 0));
        EXPECT_EQ(dropDown->mapToScene(QPointF(0, 0)), boxAt - QPointF(0, 20));
        if (c.pick >= 0) {
            clickAt(centreOf(rowOf(c.pick)));
        } else if (c.pick == -1) {
            clickAt(QPoint(5, panel->height() - 5));
        } else {
            ASSERT_TRUE(focusOn(dropDown));
            QTest::keyClick(panel.get(), Qt::Key_Escape);
        }
        EVENTUALLY(!dropDown->isVisible());
        EXPECT_EQ(box->property("itemId").toInt(), c.itemId);
        // Nothing is written before the row is applied.
        EXPECT_EQ(stack()->count(), 0);
        EXPECT_EQ(at(0)->getPropertyInt(0x13030033u, -1), 0);
    }
    // The list closed without a pick; a pick for another box is that box's
    // alone.
    QQuickItem* cups = named(QStringLiteral("styleDashesCup"));
    EXPECT_EQ(cups->property("itemId").toInt(), 1);
    clickAt(centreOf(cups));
    EVENTUALLY(dropDown->isVisible() && rowOf(1) && rowOf(1)->height() > 0);
    EXPECT_FALSE(rowOf(2));
    clickAt(centreOf(rowOf(0)));
    EVENTUALLY(!dropDown->isVisible());
    EXPECT_EQ(cups->property("itemId").toInt(), 0);
    EXPECT_EQ(box->property("itemId").toInt(), 1);
    QQuickItem* apply = nullptr;
    {
        QList<QQuickItem*> found;
        collect(named(QStringLiteral("styleRow")), QStringLiteral("buttonApply"), found);
        ASSERT_FALSE(found.isEmpty());
        apply = found.first();
    }
    clickAt(centreOf(apply));
    EVENTUALLY_EQ(entries(), QStringList{QStringLiteral("edit style")});
    EXPECT_EQ(at(0)->getPropertyInt(0x13030033u, -1), 1);
    EXPECT_EQ(at(0)->getPropertyInt(0x13050031u, -1), 0);
    const QByteArray bytes = saved();
    EXPECT_EQ(savedValues(bytes, QStringLiteral("width_mode")),
              (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(savedValues(bytes, QStringLiteral("dashes_cup")),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));
}

TEST_F(PropertyWritesWindow, TheThicknessRowShowsItsWidthsReadably)
{
    ASSERT_TRUE(exposed);
    vEnvironment::_control_view_mode = 2;
    select({meshes[0]});
    EVENTUALLY(shown(QStringLiteral("thicknessEditMax")) && shown(QStringLiteral("thicknessEditMin")));
    struct Case
    {
        double width;
        double base;
        const char* shownWidth;
        const char* shownBase;
    };
    // The fields' mask has its point after one digit: a whole number used
    // to read "1." with blanks behind.
    const Case cases[] = {
        {1.0, 0.3, "1.0", "0.3"},
        {0.25, 0.125, "0.25", "0.125"},
        {2.0, 1.0, "2.0", "1.0"},
        {1.5, 0.0, "1.5", "0.0"},
    };
    const auto fieldText = [&](const char* name) {
        return named(QString::fromLatin1(name))->property("text").toString();
    };
    // All of the text fits the 40-pixel field.
    const auto fits = [&](const char* name) {
        auto* input = named(QString::fromLatin1(name))->property("textInput").value<QQuickItem*>();
        return input && input->property("contentWidth").toDouble() <= input->width();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownWidth);
        at(0)->multiplier = c.width;
        at(0)->base_width = c.base;
        provider(ThicknessPage)->notifyValuesChanged();
        EVENTUALLY_EQ(fieldText("thicknessEditMax"), QString::fromLatin1(c.shownWidth));
        EVENTUALLY_EQ(fieldText("thicknessEditMin"), QString::fromLatin1(c.shownBase));
        EXPECT_TRUE(fits("thicknessEditMax"));
        EXPECT_TRUE(fits("thicknessEditMin"));
    }
    // The text shown is read back as the value it shows: applying the row
    // untouched changes nothing.
    stack()->clear();
    QList<QQuickItem*> found;
    collect(named(QStringLiteral("thicknessRow")), QStringLiteral("buttonApply"), found);
    ASSERT_FALSE(found.isEmpty());
    EVENTUALLY(sectionsSettled() && reachable(found.first()));
    clickAt(centreOf(found.first()));
    EVENTUALLY_EQ(named(QStringLiteral("thicknessControl"))->property("form").toString(), QStringLiteral("SLIDER"));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_DOUBLE_EQ(at(0)->multiplier, 1.5);
    EXPECT_DOUBLE_EQ(at(0)->base_width, 0.0);
}
