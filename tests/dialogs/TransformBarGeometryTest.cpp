// The context bar's position, size, flips and alignment on a real view:
// what the fields show and what typing into them does to the selected
// forms, each expected value computed here from the forms' bounds; one
// history entry per edit, and undo gives back the saved document.

#include "ContextBarScene.h"

#include "dialogs/YCenterSelector.h"
#include "dialogs/YSelector.h"
#include "geometry/vCurve.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QAction>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>

using namespace contextbar;

namespace {

// Drives the context bar through its own fields, menus and buttons, then compares the bounds of
// the forms with values worked out here. The table test takes one GeometryCase, builds the forms
// its Selection asks for, sets up the bar, and predicts the outcome as a single QTransform applied
// to the bounds noted before the edit. Separate tests cover percentages, refused input, a form
// reached twice, aligning and the timing of refreshes. Order matters: select, set units and
// anchor, note bounds and history, edit, compare, undo. Each test builds its own Scene, so no bar
// state passes between cases.
enum class Selection { OneMeshInPage, TwoMeshes, TemplateInMesh };

// One row of the table. The selection comes first, then the bar's settings, then the edit, and the
// test applies them in that order.
struct GeometryCase
{
    const char* name;
    Selection selection;
    // The high digit picks the horizontal reference and the low digit the vertical one: 0x10 is
    // left, 0x40 right, 1 top, 4 bottom, and other values mean the centre. So 0x14 is bottom left,
    // 0x41 top right and 0x22 the middle.
    unsigned int anchor;
    bool widthPercent;
    bool heightPercent;
    bool relative;
    // Makes a typed width or height scale both directions by the same factor. Moves and flips
    // ignore it.
    bool link;
    const char* field; // editX, editY, editW, editH, or flipH / flipV
    // Empty for the flips, which are clicked and not typed.
    const char* typed;
    const char* entry;
};

// Compares with a small tolerance because scaling and the change between points and millimetres
// round. The checks are EXPECT, so a wrong rectangle reports all its wrong sides at once, labelled
// with what.
void expectRect(const QRectF& got, const QRectF& want, const char* what)
{
    EXPECT_NEAR(got.left(), want.left(), 1e-6) << what;
    EXPECT_NEAR(got.top(), want.top(), 1e-6) << what;
    EXPECT_NEAR(got.width(), want.width(), 1e-6) << what;
    EXPECT_NEAR(got.height(), want.height(), 1e-6) << what;
}

// Picks a menu entry by its visible text without opening the menu. A missing entry fails the test,
// but FAIL leaves only this helper, so the caller still runs on.
void choose(YSelector* selector, const QString& text)
{
    for (QAction* action : selector->actions()) {
        if (action->text() == text) {
            action->setChecked(true);
            // No mouse is involved, so the selector has to be told of the choice directly, after
            // the action is checked.
            selector->doItemTriggered(action);
            return;
        }
    }
    FAIL() << "no entry " << text.toStdString();
}

class GeometryTable : public ::testing::TestWithParam<GeometryCase>
{
};

// Runs one row from setup to undo. The expected transform is built from bounds read before the
// edit, so the bar's own arithmetic is never used to check itself.
TEST_P(GeometryTable, FieldsShowAndMoveTheForms)
{
    const GeometryCase& c = GetParam();
    Scene s;
    const QRectF page = s.page();
    QList<TFreeMesh> meshes;
    QList<TGraphicsBase> selected;
    switch (c.selection) {
    case Selection::OneMeshInPage:
        // A quarter of the page wide.
        meshes << s.addMesh(QRectF(100, 200, page.width() / 4, 80));
        selected << meshes.first();
        break;
    // Together these span 40 to 370 across and 20 to 140 down, a union 330 wide and 120 high. The
    // examples further down use these numbers.
    case Selection::TwoMeshes:
        meshes << s.addMesh(QRectF(40, 60, 100, 50)) << s.addMesh(QRectF(300, 20, 70, 120));
        selected << meshes.at(0) << meshes.at(1);
        break;
    // Only the template is selected, yet the mesh that carries it goes into meshes, because that
    // is the form the bar must measure and move.
    case Selection::TemplateInMesh: {
        meshes << s.addMesh(QRectF(50, 400, 120, 90));
        TLinearStrokesTemplate strokes;
        meshes.first()->addTemplate(strokes);
        selected << strokes;
        break;
    }
    }
    s.select(selected);
    // Stops here if the bar gathered other forms than the test expects, since the sums below would
    // then describe the wrong rectangle.
    ASSERT_EQ(s.bar->collectedMeshes().size(), meshes.size());

    s.bar->selectorCenter->setCenter(TransformFrameControl(c.anchor));
    choose(s.bar->unitsW, c.widthPercent ? QStringLiteral("%") : QStringLiteral("mm"));
    choose(s.bar->unitsH, c.heightPercent ? QStringLiteral("%") : QStringLiteral("mm"));
    // The click toggles, so the result is right only if the button starts off. The check below
    // catches a bar that starts in relative mode.
    if (c.relative)
        QTest::mouseClick(s.bar->buttonOffset, Qt::LeftButton);
    s.bar->buttonLink->setChecked(c.link);
    ASSERT_EQ(s.bar->buttonOffset->isChecked(), c.relative);

    // The union of the forms, and the 100 % reference: with one form the
    // page joins it.
    QRectF all;
    // Uniting a null QRectF with another gives the other one, so the first mesh sets the start and
    // no point at 0,0 creeps in.
    for (const TFreeMesh& mesh : meshes)
        all |= meshBounds(mesh);
    // A form that sticks out of the page widens the reference beyond the page, because the two are
    // united.
    const QRectF reference = meshes.size() == 1 ? (all | page) : all;
    // The point the X and Y fields speak of, and the one that stays put when sizes change. For the
    // two meshes 0x41 gives 370, 20 and 0x22 gives 205, 80.
    const double ax = (c.anchor & 0x10) ? all.left() : (c.anchor & 0x40) ? all.right() : all.center().x();
    const double ay = (c.anchor & 1) ? all.top() : (c.anchor & 4) ? all.bottom() : all.center().y();
    // In relative mode the fields hold an offset still to be applied, so they read 0 wherever the
    // forms are.
    EXPECT_EQ(s.field("editX")->text(), c.relative ? QStringLiteral("0") : shown(ax / PointsPerMm));
    EXPECT_EQ(s.field("editY")->text(), c.relative ? QStringLiteral("0") : shown(ay / PointsPerMm));
    // With two meshes the reference is their own union, so a percent field reads 330 * 100 / 330 =
    // 100.
    EXPECT_EQ(s.field("editW")->text(),
              c.widthPercent ? shown(all.width() * 100 / reference.width()) : shown(all.width() / PointsPerMm));
    EXPECT_EQ(s.field("editH")->text(),
              c.heightPercent ? shown(all.height() * 100 / reference.height()) : shown(all.height() / PointsPerMm));

    // Taken before the edit for the comparison after undo. Were it empty, two failed saves would
    // compare equal and prove nothing.
    const QByteArray before = s.saved();
    ASSERT_FALSE(before.isEmpty());
    QList<QRectF> was;
    for (const TFreeMesh& mesh : meshes)
        was << meshBounds(mesh);
    const int entries = s.entries();

    const QString field = QString::fromLatin1(c.field);
    const double typed = QString::fromLatin1(c.typed).toDouble();
    QTransform expected;
    if (field == QLatin1String("editX")) {
        // A relative value is the shift itself: -7.5 moves the forms 7.5 mm left. An absolute
        // value is a target, so the anchor's present position is taken off.
        const double dx = c.relative ? typed * PointsPerMm : typed * PointsPerMm - ax;
        expected = QTransform::fromTranslate(dx, 0);
    } else if (field == QLatin1String("editY")) {
        const double dy = c.relative ? typed * PointsPerMm : typed * PointsPerMm - ay;
        expected = QTransform::fromTranslate(0, dy);
    } else if (field == QLatin1String("editW") || field == QLatin1String("editH")) {
        const bool w = field == QLatin1String("editW");
        const bool percent = w ? c.widthPercent : c.heightPercent;
        const double size = w ? all.width() : all.height();
        // A typed percentage scales the present size and not the reference: in one_w_pct, 50
        // halves a form whose field showed 25. In millimetres the factor is the wanted size over
        // the present one, so 150 mm on the two meshes gives 150 * PointsPerMm / 330.
        const double f = percent ? typed / 100 : typed * PointsPerMm / size;
        const double sx = w || c.link ? f : 1;
        const double sy = !w || c.link ? f : 1;
        // Scales about the anchor: x becomes sx * x + ax - sx * ax, which leaves ax where it is.
        // With factor 0.5 and the anchor at 370 the offset is 185, so the left edge goes from 40
        // to 205 and the right edge stays at 370.
        expected = QTransform(sx, 0, 0, sy, ax - sx * ax, ay - sy * ay);
    } else if (field == QLatin1String("flipH")) {
        // Mirrors about the middle of the union, whatever the anchor. Here x becomes 410 - x, so
        // the mesh from 40 to 140 lands on 270 to 370 and the other on 40 to 110.
        expected = QTransform(-1, 0, 0, 1, all.left() + all.right(), 0);
    } else {
        expected = QTransform(1, 0, 0, -1, 0, all.top() + all.bottom());
    }
    if (field.startsWith(QLatin1String("flip")))
        QTest::mouseClick(field == QLatin1String("flipH") ? s.bar->buttonMirrorH : s.bar->buttonMirrorV,
                          Qt::LeftButton);
    else
        s.type(c.field, QString::fromLatin1(c.typed));

    // One transform serves all the meshes, so their arrangement must scale or mirror with them.
    // mapRect gives back a rectangle of positive size for the flips too.
    for (int i = 0; i < meshes.size(); ++i)
        expectRect(meshBounds(meshes.at(i)), expected.mapRect(was.at(i)), c.name);
    EXPECT_EQ(s.entries(), entries + 1);
    EXPECT_EQ(s.lastEntry(), QString::fromLatin1(c.entry));

    // Equal bytes show that undo restored whatever is saved, beyond the bounds compared below.
    s.view.undo();
    EXPECT_EQ(s.saved(), before);
    for (int i = 0; i < meshes.size(); ++i)
        expectRect(meshBounds(meshes.at(i)), was.at(i), "after undo");
}

// The names become test names, so they must be unique and made of letters, digits and underscores.
// The rows mix anchors, units and modes on purpose: two_y_abs has both sizes in percent to show
// that a position is still read in millimetres.
INSTANTIATE_TEST_SUITE_P(
    ContextBar, GeometryTable,
    ::testing::Values(
        GeometryCase{"one_x_abs", Selection::OneMeshInPage, 0x14, false, false, false, false, "editX", "12.5", "edit x"},
        GeometryCase{"one_y_rel", Selection::OneMeshInPage, 0x22, false, false, true, false, "editY", "5", "edit y"},
        GeometryCase{"one_w_pct", Selection::OneMeshInPage, 0x41, true, false, false, false, "editW", "50",
                     "edit width"},
        GeometryCase{"one_h_mm_link", Selection::OneMeshInPage, 0x14, false, false, false, true, "editH", "40",
                     "edit height"},
        GeometryCase{"two_w_mm", Selection::TwoMeshes, 0x22, false, false, false, false, "editW", "150", "edit width"},
        GeometryCase{"two_h_pct_link", Selection::TwoMeshes, 0x41, false, true, false, true, "editH", "50",
                     "edit height"},
        GeometryCase{"two_x_rel", Selection::TwoMeshes, 0x41, false, false, true, false, "editX", "-7.5", "edit x"},
        GeometryCase{"two_y_abs", Selection::TwoMeshes, 0x14, true, true, false, false, "editY", "30", "edit y"},
        GeometryCase{"two_flip_h", Selection::TwoMeshes, 0x22, false, false, false, false, "flipH", "", "horizontal flip"},
        GeometryCase{"two_flip_v", Selection::TwoMeshes, 0x14, false, false, false, false, "flipV", "", "vertical flip"},
        GeometryCase{"template_x", Selection::TemplateInMesh, 0x22, false, false, false, false, "editX", "20", "edit x"},
        GeometryCase{"template_w_pct", Selection::TemplateInMesh, 0x14, true, true, false, true, "editW", "200",
                     "edit width"}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// A form a quarter of the page wide shows 25 %; two forms show 100 %.
TEST(TransformBarGeometry, PercentIsShareOfThePageForOneForm)
{
    Scene s;
    const QRectF page = s.page();
    // Lies inside the page, so the union with the page is the page itself and the shares come out
    // as exactly 25 and 50.
    const TFreeMesh one = s.addMesh(QRectF(50, 50, page.width() / 4, page.height() / 2));
    const TFreeMesh two = s.addMesh(QRectF(300, 300, 60, 60));
    s.select({one});
    choose(s.bar->unitsW, QStringLiteral("%"));
    choose(s.bar->unitsH, QStringLiteral("%"));
    EXPECT_EQ(s.field("editW")->text(), QStringLiteral("25"));
    EXPECT_EQ(s.field("editH")->text(), QStringLiteral("50"));
    // The units are not chosen again: percent must outlast the change of selection.
    s.select({one, two});
    EXPECT_EQ(s.field("editW")->text(), QStringLiteral("100"));
    EXPECT_EQ(s.field("editH")->text(), QStringLiteral("100"));
}

// Sizes of zero or below and text that is no finite number change nothing
// and add no entry.
TEST(TransformBarGeometry, RefusesSizesThatCannotBeUndone)
{
    Scene s;
    const TFreeMesh mesh = s.addMesh(QRectF(40, 40, 100, 60));
    s.select({mesh});
    // Read once before the loops, so even a small drift from one refused text stays visible in the
    // checks after it.
    const QRectF was = meshBounds(mesh);
    const int entries = s.entries();
    for (const char* field : {"editW", "editH", "editX"}) {
        for (const char* text : {"0", "-5", "abc", "inf", "nan", "1e400", ""}) {
            if (QByteArray(field) == "editX" && (QByteArray(text) == "0" || QByteArray(text) == "-5"))
                continue; // positions may be zero or negative
            s.type(field, QString::fromLatin1(text));
            expectRect(meshBounds(mesh), was, text);
            EXPECT_EQ(s.entries(), entries) << field << " " << text;
        }
    }
    // A negative position is a position.
    s.type("editX", QStringLiteral("-5"));
    // The left edge itself lands on the typed value, which holds because a new scene's anchor lies
    // on the left.
    EXPECT_NEAR(meshBounds(mesh).left(), -5 * PointsPerMm, 1e-6);
    EXPECT_EQ(s.entries(), entries + 1);
}

// A form selected itself and through its template is one form: the edit
// moves it once. Collecting announces nothing on the hub.
TEST(TransformBarGeometry, AFormReachedTwiceMovesOnceAndCollectingIsSilent)
{
    Scene s;
    const TFreeMesh mesh = s.addMesh(QRectF(40, 40, 100, 60));
    TLinearStrokesTemplate strokes;
    mesh->addTemplate(strokes);
    s.select({mesh, strokes});
    // The bar gathers again on every command; whatever the hub announces
    // then goes into the view's own selection, nothing into a list of the bar.
    QSignalSpy added(vEnvironment::instance(), &vEnvironment::objectAddedTo);
    // The spy starts after the selection was made, so it records just the second gathering that
    // this signal sets off.
    emit vEnvironment::instance()->commandExecuted();
    s.settle();
    for (const QList<QVariant>& call : added)
        EXPECT_EQ(call.at(1).value<TGraphicsBase>(), TGraphicsBase(s.view.selection(false)));
    ASSERT_EQ(s.bar->collectedMeshes().size(), 1);
    const QRectF was = meshBounds(mesh);
    QTest::mouseClick(s.bar->buttonOffset, Qt::LeftButton);
    s.type("editX", QStringLiteral("10"));
    // Relative mode exposes a double move: the mesh would end 20 mm away and not 10.
    expectRect(meshBounds(mesh), was.translated(10 * PointsPerMm, 0), "moved once");
    choose(s.bar->unitsW, QStringLiteral("%"));
    s.type("editW", QStringLiteral("50"));
    // Scaling twice would leave a quarter of the width, 25 and not 50.
    EXPECT_NEAR(meshBounds(mesh).width(), was.width() / 2, 1e-6);
    QTest::mouseClick(s.bar->buttonMirrorH, Qt::LeftButton);
    EXPECT_NEAR(meshBounds(mesh).width(), was.width() / 2, 1e-6);
}

// Ties a button, found by its object name, to the edge it aligns and the history text it must
// leave.
struct AlignCase
{
    const char* button;
    const char* entry;
    // True when the forms move along x. The other coordinate must then stay as it was.
    bool horizontal;
    int side; // 0 low edge, 1 centre, 2 high edge
};

// Each align button on three forms (to their common bounds) and on one form
// (within the page): bounds computed here, one entry, undo gives them back.
TEST(TransformBarGeometry, AlignButtons)
{
    const AlignCase cases[] = {
        {"buttonAlignLeft", "align left", true, 0},   {"buttonAlignH", "align h center", true, 1},
        {"buttonAlignRight", "align right", true, 2}, {"buttonAlignTop", "align top", false, 0},
        {"buttonAlignV", "align v center", false, 1}, {"buttonAlignBottom", "align bottom", false, 2},
    };
    // A new Scene for each button and count keeps an earlier alignment from changing the starting
    // bounds.
    for (int count : {3, 1}) {
        for (const AlignCase& c : cases) {
            SCOPED_TRACE(std::string(c.button) + " on " + std::to_string(count));
            Scene s;
            QList<TFreeMesh> meshes;
            // Their union runs from 40 to 370 across and from 20 to 330 down.
            meshes << s.addMesh(QRectF(40, 60, 100, 50)) << s.addMesh(QRectF(300, 20, 70, 120))
                   << s.addMesh(QRectF(120, 300, 30, 30));
            QList<TGraphicsBase> selected;
            for (int i = 0; i < count; ++i)
                selected << meshes.at(i);
            s.select(selected);
            QRectF r;
            for (const TGraphicsBase& o : selected)
                r |= meshBounds(o);
            // A single form is its own union and would have nowhere to go, so the page gives the
            // edges to align to.
            if (count == 1)
                r |= s.page();
            // Holds all three meshes even when one is selected, so the loop below also shows that
            // the unselected ones stay put.
            QList<QRectF> was;
            for (const TFreeMesh& mesh : meshes)
                was << meshBounds(mesh);
            const QByteArray before = s.saved();
            const int entries = s.entries();
            auto* button = s.bar->findChild<QToolButton*>(QString::fromLatin1(c.button));
            ASSERT_TRUE(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            s.settle();
            for (int i = 0; i < meshes.size(); ++i) {
                const QRectF m = was.at(i);
                double d = 0;
                if (i < count) {
                    // Each distance runs from the form's own edge or centre to that of the common
                    // rectangle. Aligning three forms right brings them to 370, shifts of 230, 0
                    // and 220.
                    const double low = c.horizontal ? r.left() - m.left() : r.top() - m.top();
                    const double mid = c.horizontal ? r.center().x() - m.center().x() : r.center().y() - m.center().y();
                    const double high = c.horizontal ? r.right() - m.right() : r.bottom() - m.bottom();
                    d = c.side == 0 ? low : c.side == 1 ? mid : high;
                }
                expectRect(meshBounds(meshes.at(i)), c.horizontal ? m.translated(d, 0) : m.translated(0, d), c.button);
            }
            // One entry for the whole alignment, although one of the three forms may already be in
            // place.
            EXPECT_EQ(s.entries(), entries + 1);
            EXPECT_EQ(s.lastEntry(), QString::fromLatin1(c.entry));
            s.view.undo();
            EXPECT_EQ(s.saved(), before);
        }
    }
}

// A burst of five selection changes within 100 ms refreshes the bar once.
TEST(TransformBarGeometry, ABurstOfSelectionChangesRefreshesOnce)
{
    Scene s;
    const TFreeMesh a = s.addMesh(QRectF(10, 10, 50, 50));
    const TFreeMesh b = s.addMesh(QRectF(100, 10, 50, 50));
    // Lets refreshes still pending from adding the forms run now, so they are not counted with the
    // burst.
    s.settle();
    const int before = s.bar->refreshCount();
    // Even steps select both forms and odd ones only a. The fifth step is even, so the bar must
    // end with two.
    for (int i = 0; i < 5; ++i) {
        s.view.setSelection(i % 2 ? QList<TGraphicsBase>{a} : QList<TGraphicsBase>{a, b}, true);
        ViewClock::advance(15);
    }
    // 75 ms have passed since the first change but only 15 since the last, and the refresh is
    // still waiting.
    EXPECT_EQ(s.bar->refreshCount(), before);
    ViewClock::advance(99);
    EXPECT_EQ(s.bar->refreshCount(), before + 1);
    // A second refresh left over from the burst would show up in this time.
    ViewClock::advance(500);
    EXPECT_EQ(s.bar->refreshCount(), before + 1);
    // The last selection is what the bar shows.
    EXPECT_EQ(s.bar->collectedMeshes().size(), 2);
    EXPECT_TRUE(s.bar->editW->isEnabled());
    // With nothing selected there is no form to size or align, so the field is disabled and the
    // button hidden.
    s.select({});
    EXPECT_FALSE(s.bar->editW->isEnabled());
    EXPECT_FALSE(s.bar->buttonAlignLeft->isVisible());
}

// The refresh that follows a selection change shows the forms where they
// are then: moved in between, and told of it by a transform or a node
// chosen on a curve, the fields follow the move, not the collection.
TEST(TransformBarGeometry, ARefreshShowsTheFormsWhereTheyAreNow)
{
    // Two signals that should each make the bar measure again. The second carries a null curve and
    // index -1, so the announcement alone must be enough.
    const std::function<void()> tellings[] = {
        [] { emit vEnvironment::instance()->transformChanged(); },
        [] { emit vEnvironment::instance()->nodeSelected(vCurve(), -1); },
    };
    for (const std::function<void()>& tell : tellings) {
        Scene s;
        const TFreeMesh a = s.addMesh(QRectF(10, 10, 50, 50));
        const TFreeMesh b = s.addMesh(QRectF(100, 10, 50, 50));
        // Nothing is settled after this, so the forms are already gathered while the refresh is
        // still due, and the move falls between the two.
        s.view.setSelection({a, b}, true);
        ASSERT_EQ(s.bar->collectedMeshes().size(), 2);
        // Now a spans 50 to 100 and b 10 to 60, a union 90 high. Fields filled from the gathered
        // bounds would still show 50.
        a->setTransform(QTransform::fromTranslate(0, 40));
        tell();
        s.settle();
        const QRectF all = meshBounds(a) | meshBounds(b);
        ASSERT_EQ(all.height(), 90.0);
        EXPECT_EQ(s.field("editH")->text(), shown(all.height() / PointsPerMm));
        EXPECT_EQ(s.field("editW")->text(), shown(all.width() / PointsPerMm));

        // Without a move the refresh shows what the collection measured.
        s.select({b});
        EXPECT_EQ(s.field("editH")->text(), shown(50 / PointsPerMm));
        EXPECT_EQ(s.field("editW")->text(), shown(50 / PointsPerMm));
    }
}

} // namespace

namespace {

// Forms without height give the percent field no reference: it shows
// nothing rather than a division by zero, and a typed share does nothing.
TEST(TransformBarGeometry, PercentWithoutAReferenceShowsNothing)
{
    Scene s;
    // Two forms are needed: with one, the page would join the reference and give it a height. A
    // rectangle 50 by 0 is empty but not null, so uniting keeps its width.
    const TFreeMesh a = s.addMesh(QRectF(10, 10, 50, 0));
    const TFreeMesh b = s.addMesh(QRectF(100, 10, 50, 0));
    s.select({a, b});
    ASSERT_EQ(s.bar->collectedRect().height(), 0.0);
    choose(s.bar->unitsH, QStringLiteral("%"));
    EXPECT_EQ(s.field("editH")->text(), QString());
    const int entries = s.entries();
    // Scaling a height of zero gives zero again, so the entry count is what shows that the edit
    // was refused.
    s.type("editH", QStringLiteral("50"));
    EXPECT_EQ(s.entries(), entries);
    EXPECT_EQ(meshBounds(a).height(), 0.0);
}

} // namespace
