// The widget properties panel on a saved project: which property ids the
// selection offers, the page of framed editors for one group, and the eye of
// each frame, which selects the templates its editor changes.

#include "EditorTestSupport.h"

#include "commands/vProperties.h"
#include "legacy/AggregatedPropertiesWidget.h"
#include "legacy/PropertiesWidget.h"
#include "legacy/TemplateControlWidget.h"
#include "legacy/ThicknessAdvancedControl.h"
#include "model/TLayer.h"
#include "templates/TCircleStrokesTemplate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <map>

using namespace editortest;

namespace {

// Drives a properties panel inside the fixture's host with real selections, clicks and key
// presses, then checks what it shows and which templates end up selected. A test loads or builds a
// project, shows the host, sets the view's selection and reads back the combo box, the stacked
// page and its frames through the fixture's helpers. Loading comes before selecting, since the
// selections are taken from the loaded model. Some tests also listen to or emit signals of the
// shared vEnvironment instance, which carry preview clearing, repaints and finished transactions
// between the widgets.
const unsigned int Thickness = 0x2020000u;

// Union of the ids the objects offer. The set drops repeats, so its size is also the length a
// combo list without duplicates must have.
QSet<unsigned int> idsOf(const QList<TGraphicsBase>& objects)
{
    QSet<unsigned int> ids;
    for (const TGraphicsBase& object : objects)
        for (unsigned int id : object->getPropertiesList())
            ids.insert(id);
    return ids;
}

// Pixels of the badge's red figures: strongly red, little green or blue.
QVector<QPoint> redInk(const QImage& image)
{
    QVector<QPoint> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The limits leave room for antialiased edges: a pixel of (150, 100, 100) still
            // counts, one of (149, 0, 0) does not.
            const QColor c = image.pixelColor(x, y);
            if (c.red() >= 150 && c.green() <= 100 && c.blue() <= 100)
                ink.append(QPoint(x, y));
        }
    return ink;
}

// Smallest rectangle holding all the points. The union starts from a null rectangle, which adds
// nothing, so no points give a null result and a single point gives a rectangle of 1 by 1.
QRect boundsOf(const QVector<QPoint>& points)
{
    QRect r;
    for (const QPoint& p : points)
        r |= QRect(p, QSize(1, 1));
    return r;
}

class PropertiesPanelTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the panel takes the fixture's host as its
        // parent. That parent also deletes the panel, so there is no matching delete here.
        EditorFixture::SetUp();
        panel = new PropertiesWidget(host.get());
        host->layout()->addWidget(panel);
    }

    // Five linear templates whose thickness settings fall into three sets:
    // the first three alike, then two of their own.
    void loadThreeKeys()
    {
        // The counter lives outside the lambda and is captured by reference, so successive
        // templates take successive widths. The array has five entries; a sixth call of the setup
        // would read past its end.
        int n = 0;
        load([&n](StrokesTemplateData* t) {
            const double widths[] = {0.3, 0.3, 0.3, 0.6, 0.9};
            t->base_width = widths[n++];
        });
    }

    void show()
    {
        host->resize(460, 520);
        // A fatal assertion in a helper returns from the helper alone. The calling test runs on
        // with the failure recorded, so it cannot rely on the host being visible after this.
        ASSERT_TRUE(testsupport::showAndWait(*host));
        QCoreApplication::processEvents();
    }

    void select(const QList<TGraphicsBase>& objects) { view->setSelection(objects, true); }

    QList<unsigned int> comboIds() const
    {
        // Keeps the order and the repeats of the list, so that a caller can compare the length
        // with that of a set and notice an id offered twice.
        QList<unsigned int> ids;
        for (int i = 0; i < panel->propertiesCombo()->count(); ++i)
            ids.append(panel->propertiesCombo()->itemData(i).toUInt());
        return ids;
    }

    // Opens the combo box, walks its list to the item of the id with the
    // arrow keys and takes it with Return.
    void choose(unsigned int id)
    {
        QComboBox* combo = panel->propertiesCombo();
        // The row is looked up by the id stored as item data, so the tests do not depend on the
        // order of the items. An id that the selection does not offer gives -1 and stops here.
        const int row = combo->findData(QVariant(id));
        ASSERT_GE(row, 0);
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        // The list opens on the current item, so the distance is counted from there. At most one
        // of the two loops runs: from row 2 to row 5 it is three times Down, and for the row
        // already current no arrow is sent and Return takes it again.
        const int from = list->currentIndex().row();
        for (int i = from; i < row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        for (int i = from; i > row; --i)
            QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(combo->currentIndex(), row);
    }

    // Null when the current widget of the stack is of another class, as with the empty page, so
    // callers check the result before they use it.
    AggregatedPropertiesWidget* page() const
    {
        return qobject_cast<AggregatedPropertiesWidget*>(panel->stackedWidget()->currentWidget());
    }

    // Frames in layout order, from top to bottom. A page without a layout gives an empty list, and
    // items that are no frames, such as the closing spacer, are left out because the cast yields
    // null for them.
    QList<TemplateControlWidget*> frames(AggregatedPropertiesWidget* p) const
    {
        QList<TemplateControlWidget*> list;
        QLayout* layout = p->scrollArea()->widget()->layout();
        if (!layout)
            return list;
        for (int i = 0; i < layout->count(); ++i)
            if (auto* frame = qobject_cast<TemplateControlWidget*>(layout->itemAt(i)->widget()))
                list.append(frame);
        return list;
    }

    // Owned by the host through Qt's parent link; valid from SetUp until the host is destroyed.
    PropertiesWidget* panel = nullptr;
};

TEST_F(PropertiesPanelTest, BarAndIdsFollowTheSelection)
{
    loadThreeKeys();
    show();
    // Templates 0 and 3 have different widths (0.3 and 0.6), so they belong to different thickness
    // sets.
    const QList<TGraphicsBase> two{templates.at(0), templates.at(3)};
    select(two);
    EXPECT_FALSE(panel->propertiesButtons()->isHidden());
    const QList<unsigned int> listed = comboIds();
    const QSet<unsigned int> expected = idsOf(two);
    // Turning the list into a set hides repeats, so the lengths are compared as well as the
    // contents.
    EXPECT_EQ(listed.size(), expected.size()) << "an id listed twice";
    EXPECT_EQ(QSet<unsigned int>(listed.begin(), listed.end()), expected);
    const int thickness = panel->propertiesCombo()->findData(QVariant(Thickness));
    ASSERT_GE(thickness, 0);
    EXPECT_EQ(panel->propertiesCombo()->itemText(thickness), QStringLiteral("Line thickness"));
    // A guarded pointer: had the page been deleted and rebuilt, it would turn null and the later
    // comparison would fail instead of comparing a dangling address.
    QPointer<QWidget> shown = panel->stackedWidget()->currentWidget();

    // One template: the bar goes, the list and the page stay as they were.
    select({templates.at(2)});
    EXPECT_TRUE(panel->propertiesButtons()->isHidden());
    EXPECT_EQ(comboIds(), listed);
    EXPECT_EQ(panel->stackedWidget()->currentWidget(), shown.data());
    EXPECT_EQ(panel->currentTemplate(), TStrokesTemplate(templates.at(2)));

    // Going back to two templates must bring the bar back and drop the single current template, so
    // the state of one selection does not leak into the next.
    select(two);
    EXPECT_FALSE(panel->propertiesButtons()->isHidden());
    EXPECT_TRUE(panel->currentTemplate().isNull());
}

// Linear templates in one section, circles in another under a layer: a
// selected container lends the ids of the templates it holds, however deep.
TEST_F(PropertiesPanelTest, ContainersAddTheIdsOfTheirTemplatesAtAnyDepth)
{
    // The model is built by hand, saved and read back, so the selections below use the objects the
    // reader made and not the ones created here. The order of the children matters: "lines"
    // becomes child 0 and the outer layer child 1.
    vDocument document(QSizeF(40, 30), 72);
    TLayer root;
    TLrSection lines(QStringLiteral("lines"));
    TLayer outer;
    TLrSection circles(QStringLiteral("circles"));
    TFreeMesh lineForm(QRectF(0, 0, 100, 80));
    TFreeMesh circleForm(QRectF(0, 0, 100, 80));
    for (int i = 0; i < 2; ++i) {
        lineForm->addTemplate(TLinearStrokesTemplate());
        circleForm->addTemplate(TCircleStrokesTemplate());
    }
    lines->addChild(lineForm);
    circles->addChild(circleForm);
    outer->addChild(circles);
    root->addChild(lines);
    root->addChild(outer);
    document.setModel(root);
    view->installDocument(document);
    const QString file = path(QStringLiteral("nested.strx"));
    ASSERT_TRUE(controller->saveProject(file));
    ASSERT_TRUE(read(file).finished);

    // The list must hold only the templates of the model just read: two linear ones and two
    // circles, four in all.
    templates.clear();
    collect(TGraphicsGroup(view->model()));
    ASSERT_EQ(templates.size(), 4);
    QList<TGraphicsBase> linear, circular;
    for (const TStrokesTemplate& t : qAsConst(templates))
        (t->objectType() == 0x1001103u ? circular : linear).append(t);
    ASSERT_EQ(linear.size(), 2);
    ASSERT_EQ(circular.size(), 2);
    const QSet<unsigned int> linearIds = idsOf(linear);
    const QSet<unsigned int> all = linearIds | idsOf(circular);
    // If circles offered no id beyond the linear ones, the cases below would pass even when
    // containers were ignored.
    ASSERT_NE(linearIds, all) << "the kinds must differ in their ids for this test";

    const TGraphicsGroup model(view->model());
    ASSERT_EQ(model->getChildsCount(), 2);
    const TGraphicsBase outerLayer = model->childAt(1);
    const TGraphicsBase circleSection = TGraphicsGroup(outerLayer)->childAt(0);
    show();

    struct Case
    {
        const char* what;
        QList<TGraphicsBase> selection;
        QSet<unsigned int> ids;
    };
    // The first case is the control without a container. In the next two only the container can
    // supply the circles' ids, since the template selected beside it is linear.
    const Case cases[] = {
        {"two templates", linear, linearIds},
        {"a template and a section (depth 2)", {linear.at(0), circleSection}, all},
        {"a template and a layer (depth 3)", {linear.at(0), outerLayer}, all},
        {"the whole model", {TGraphicsBase(model)}, all},
    };
    for (const Case& c : cases) {
        select(c.selection);
        const QList<unsigned int> listed = comboIds();
        EXPECT_EQ(listed.size(), c.ids.size()) << c.what;
        EXPECT_EQ(QSet<unsigned int>(listed.begin(), listed.end()), c.ids) << c.what;
    }
}

TEST_F(PropertiesPanelTest, ThicknessPageFramesEachSetWithItsCountAndEye)
{
    loadThreeKeys();
    show();
    const TGraphicsBase form = TGraphicsGroup(view->model())->childAt(0);
    select({form});
    // The spy is created after the selection, so it counts only what the choice itself emits.
    QSignalSpy cleared(vEnvironment::instance(), &vEnvironment::clearPreviewSelection);
    choose(Thickness);
    EXPECT_EQ(cleared.count(), 1);
    AggregatedPropertiesWidget* shown = page();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->propertyId(), Thickness);

    // The sets the frames must hold, by the width the templates were saved with.
    std::map<double, QSet<GraphicsData*>> byWidth;
    // Grouping by an exact double works because equal widths were saved from the same literal. The
    // sets hold data pointers, so membership means the very same template and not an equal one.
    for (const TStrokesTemplate& t : qAsConst(templates))
        byWidth[t->base_width].insert(t.data());
    ASSERT_EQ(byWidth.size(), 3u);

    QLayout* contents = shown->scrollArea()->widget()->layout();
    // Three frames and the spacer, which therefore has index 3.
    ASSERT_EQ(contents->count(), 4);
    QSpacerItem* spacer = contents->itemAt(3)->spacerItem();
    ASSERT_NE(spacer, nullptr) << "the frames are followed by the spacer";
    EXPECT_TRUE(spacer->expandingDirections() & Qt::Vertical);

    const QList<TemplateControlWidget*> list = frames(shown);
    ASSERT_EQ(list.size(), 3);
    const int expectedCounts[] = {3, 1, 1};
    QList<QImage> badges;
    for (int i = 0; i < 3; ++i) {
        TemplateControlWidget* frame = list.at(i);
        ASSERT_EQ(frame->objects().size(), expectedCounts[i]);
        QSet<GraphicsData*> held;
        for (const TGraphicsBase& o : frame->objects())
            held.insert(o.data());
        const double width = TStrokesTemplate(frame->objects().first())->base_width;
        // The width of the first object picks the set the whole frame must equal, so a frame
        // mixing two widths fails. A width that no template had would look up a new, empty set and
        // fail too.
        EXPECT_EQ(held, byWidth[width]) << "frame " << i;
        // One editor to the right of the eye.
        const QList<ThicknessAdvancedControl*> editors =
            frame->findChildren<ThicknessAdvancedControl*>(QString(), Qt::FindDirectChildrenOnly);
        // Only direct children count, so a matching widget nested deeper inside the editor could
        // not hide a missing one.
        ASSERT_EQ(editors.size(), 1);
        EXPECT_GT(editors.first()->geometry().left(), frame->previewButton()->geometry().right());
        badges.append(frame->previewButton()->grab().toImage());
    }

    // The badge: red figures over the lower middle of the eye, none on the
    // bare eye; "3" carries more ink and spans more columns than "1", and
    // the two "1" badges are the same picture.
    QToolButton bare;
    bare.setIcon(QIcon(QStringLiteral(":/images/eye_led.png")));
    // Same size as the real eye, so the icon is drawn alike; finding no red on it shows that the
    // ink measured below comes from the figure and not from the picture.
    bare.resize(list.first()->previewButton()->size());
    EXPECT_TRUE(redInk(bare.grab().toImage()).isEmpty());
    QVector<QPoint> ink[3];
    for (int i = 0; i < 3; ++i) {
        ink[i] = redInk(badges.at(i));
        ASSERT_FALSE(ink[i].isEmpty()) << "frame " << i << " shows no count";
        const QRect r = boundsOf(ink[i]);
        // The figure may lie up to 3 pixels off the middle across, and its lowest row must reach
        // the lower half.
        EXPECT_NEAR(r.center().x(), badges.at(i).width() / 2.0, 3.0) << "frame " << i;
        EXPECT_GE(r.bottom(), badges.at(i).height() / 2) << "frame " << i;
    }
    EXPECT_GT(ink[0].size(), ink[1].size());
    EXPECT_GT(boundsOf(ink[0]).width(), boundsOf(ink[1]).width());
    EXPECT_EQ(badges.at(1), badges.at(2));

    // The eye selects exactly its templates; clearing leaves it checked.
    QSignalSpy repaints(vEnvironment::instance(), &vEnvironment::updateWorkspace);
    QToolButton* eye = list.at(0)->previewButton();
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_TRUE(eye->isChecked());
    EXPECT_GE(repaints.count(), 1);
    // The expected set comes from the first object's width, independently of the list the eye
    // itself works from.
    const QSet<GraphicsData*> first = byWidth[TStrokesTemplate(list.at(0)->objects().first())->base_width];
    for (const TStrokesTemplate& t : qAsConst(templates))
        EXPECT_EQ(t->isSelected(), first.contains(t.data()));

    // A second eye adds its own; unchecking the first leaves only the second's.
    QTest::mouseClick(list.at(2)->previewButton(), Qt::LeftButton);
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_FALSE(eye->isChecked());
    for (const TStrokesTemplate& t : qAsConst(templates))
        EXPECT_EQ(t->isSelected(), list.at(2)->objects().contains(t));

    // Checks the first eye again while the third frame's eye is still on, so the signal has to
    // deselect the templates of two frames at once.
    QTest::mouseClick(eye, Qt::LeftButton);
    emit vEnvironment::instance()->clearPreviewSelection();
    EXPECT_TRUE(eye->isChecked());
    for (const TStrokesTemplate& t : qAsConst(templates))
        EXPECT_FALSE(t->isSelected());
}

TEST_F(PropertiesPanelTest, RefreshRebuildsThePageOfTheSameGroup)
{
    loadThreeKeys();
    show();
    select({TGraphicsGroup(view->model())->childAt(0)});
    choose(Thickness);
    // Guarded, so that the deletion of the page can be observed after the refresh.
    QPointer<AggregatedPropertiesWidget> before = page();
    ASSERT_FALSE(before.isNull());
    const int items = panel->propertiesCombo()->count();

    // Choosing the item already shown builds nothing.
    QSignalSpy cleared(vEnvironment::instance(), &vEnvironment::clearPreviewSelection);
    choose(Thickness);
    EXPECT_EQ(page(), before.data());
    EXPECT_EQ(cleared.count(), 0);

    QTest::mouseClick(panel->refreshButton(), Qt::LeftButton);
    // Objects handed to deleteLater stay alive until control returns to an event loop, which does
    // not happen inside a test body; sending these events by hand lets the old page go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull()) << "the old page is gone";
    AggregatedPropertiesWidget* after = page();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->propertyId(), Thickness);
    // The refresh must leave the list and the chosen group as they were and replace just the page.
    EXPECT_EQ(panel->propertiesCombo()->count(), items);
    EXPECT_EQ(panel->propertiesCombo()->currentData().toUInt(), Thickness);
    EXPECT_EQ(frames(after).size(), 3);
    EXPECT_TRUE(panel->isEnabled());
}

// A page made for an id alone follows the view: a selection change rebuilds
// it (emptied when nothing is selected), and a finished transaction rebuilds
// it from the current selection.
TEST_F(PropertiesPanelTest, PageForAnIdFollowsTheViewSelection)
{
    loadThreeKeys();
    auto* following = new AggregatedPropertiesWidget(Thickness, host.get());
    host->layout()->addWidget(following);
    show();
    // Nothing is selected yet, so the page starts without frames.
    EXPECT_TRUE(frames(following).isEmpty());

    select({TGraphicsGroup(view->model())->childAt(0)});
    QList<TemplateControlWidget*> built = frames(following);
    ASSERT_EQ(built.size(), 3);
    int counted = 0;
    for (TemplateControlWidget* frame : built)
        counted += frame->objects().size();
    // The frames of three sets must together hold all five templates (3 + 1 + 1), with none lost
    // or counted twice.
    EXPECT_EQ(counted, templates.size());

    select({templates.at(3)});
    built = frames(following);
    // One frame and not four: the frames of the earlier selection are replaced, not added to.
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built.first()->objects(), QList<TGraphicsBase>{templates.at(3)});

    QPointer<TemplateControlWidget> before = built.first();
    // The selection is unchanged, so the single frame must come back as a new object; the guarded
    // pointer tells the two apart.
    emit vEnvironment::instance()->transactionFinished();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(frames(following).size(), 1);

    select({});
    EXPECT_TRUE(frames(following).isEmpty());
}

// A group without a page (the template group) leaves the empty page shown;
// a null selection shows it too and keeps the list.
TEST_F(PropertiesPanelTest, GroupsWithoutAPageShowTheEmptyPage)
{
    loadThreeKeys();
    show();
    select({templates.at(0), templates.at(1)});
    // Index 0 of the stack is the empty page; the pointer is kept to compare with after each step.
    QWidget* empty = panel->stackedWidget()->widget(0);
    choose(0x2070000u);
    EXPECT_EQ(panel->stackedWidget()->currentWidget(), empty);
    // The chosen id is remembered although no page exists for it.
    EXPECT_EQ(panel->currentPageId(), 0x2070000u);

    // A real page is brought up first, so that the null group has something to replace.
    choose(Thickness);
    ASSERT_NE(page(), nullptr);
    const QList<unsigned int> listed = comboIds();
    panel->_selection_group_changed(TGraphicsGroup(vxGraphics()));
    EXPECT_EQ(panel->stackedWidget()->currentWidget(), empty);
    EXPECT_EQ(comboIds(), listed);

    // An empty selection differs from the null group above: it clears the list as well as the
    // page.
    select({});
    EXPECT_EQ(panel->propertiesCombo()->count(), 0);
    EXPECT_EQ(panel->stackedWidget()->currentWidget(), empty);
}

} // namespace
