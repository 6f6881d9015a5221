/*
 * Checks how vPropertiesController sorts the templates below a group into property pages:
 * templates whose settings for the asked page are equal share a key, and others get keys of their
 * own. One form of getControls fills a list of keys and a map from key to template; another makes
 * an editor widget per key and passes its edit signals on to vEnvironment. The table builds a
 * small tree for each row and compares the keys of two templates. Further tests cover the depth of
 * the search, locked owners, and what happens to the caller's list and map when an id is refused
 * or no template is found.
 */
#include "UndoTestSupport.h"

#include "commands/vPropertiesController.h"
#include "legacy/LineAdvancedControl.h"
#include "legacy/PropertiesBasics.h"
#include "legacy/PropertiesControlNotifier.h"
#include "templates/TCircleStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>

using namespace undotest;

namespace {

// The ids of the pages. They have to match exactly: a later test expects a neighbour such as
// 0x2010001 to be refused.
enum : unsigned int {
    Continuity = 0x2010000u,
    Thickness = 0x2020000u,
    LineStyle = 0x2030000u,
    Colour = 0x2040000u,
    Dashes = 0x2050000u,
    Emboss = 0x2060000u,
    Parameters = 0x2070000u,
    Mask = 0x2080000u,
};

// Where the second template of a pair lives.
enum Place { SameForm, OtherForm, LockedLayer, LockedForm };

// A model with four forms: two in an open layer, one in a locked layer and
// one locked form in the open layer.
struct Tree
{
    // A Place value doubles as the index into forms, so the order of the enum and the way the
    // constructor hands out the forms belong together. Template a always goes into the first form,
    // and b goes where the place says.
    TLrSection model{QStringLiteral("model")};
    TLayer open;
    TLayer locked;
    TFreeMesh forms[4] = {TFreeMesh(QRectF(0, 0, 10, 10)), TFreeMesh(QRectF(0, 0, 10, 10)),
                          TFreeMesh(QRectF(0, 0, 10, 10)), TFreeMesh(QRectF(0, 0, 10, 10))};
    TLinearStrokesTemplate a;
    TLinearStrokesTemplate b;

    explicit Tree(Place place)
    {
        model->addChild(open);
        model->addChild(locked);
        open->addChild(forms[SameForm]);
        open->addChild(forms[OtherForm]);
        locked->addChild(forms[LockedLayer]);
        open->addChild(forms[LockedForm]);
        // This lock is on the layer, so the form inside is locked only through its parent. The
        // next line locks a form itself while its layer stays open; the mask page tells the two
        // apart.
        locked->setLocked(true);
        forms[LockedForm]->setLocked(true);
        forms[SameForm]->addTemplate(a);
        forms[place]->addTemplate(b);
    }
    StrokesTemplateData* ta() const { return a.data(); }
    StrokesTemplateData* tb() const { return b.data(); }
};

// The cast is unchecked, so this may be used only on linear templates, which both templates of a
// Tree are.
LinearStrokesTemplateData* linear(StrokesTemplateData* t)
{
    return static_cast<LinearStrokesTemplateData*>(t);
}

// Searches by object, because the map is ordered by key.
long long keyOf(const QMultiMap<long long, TGraphicsBase>& map, const TGraphicsBase& object)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == object)
            return it.key();
    }
    // The failure is recorded but does not stop the test. Two missing templates would both give -1
    // and look equal, and this still fails the test.
    ADD_FAILURE() << "the template is under no key";
    return -1;
}

} // namespace

TEST(vPropertiesController, TemplatesShareAKeyExactlyWhenTheirSettingsOfTheGroupAreEqual)
{
    using Setup = std::function<void(StrokesTemplateData*, StrokesTemplateData*)>;
    // For rows where the two templates keep the settings they were created with, so that only
    // their place can separate them.
    const Setup nothing = [](StrokesTemplateData*, StrokesTemplateData*) {};
    // The setup receives a first and b second. The last member says whether the two are expected
    // under one key.
    struct Row {
        const char* name;
        unsigned int group;
        Place place;
        Setup setup;
        bool shared;
    };
    const Row rows[] = {
        // Equal settings share a key on every page, across forms.
        {"line breaks equal", Continuity, OtherForm, nothing, true},
        {"thickness equal", Thickness, OtherForm, nothing, true},
        {"line style equal", LineStyle, OtherForm, nothing, true},
        {"colour equal", Colour, OtherForm, nothing, true},
        {"dashes equal", Dashes, OtherForm, nothing, true},
        {"emboss equal", Emboss, OtherForm, nothing, true},
        {"parameters equal", Parameters, OtherForm, nothing, true},
        {"mask equal", Mask, OtherForm, nothing, true},
        // One setting apart.
        {"upper limit apart", Continuity, SameForm, [](auto*, auto* b) { b->uplimit = 11; }, false},
        {"line breaks inverted", Continuity, SameForm, [](auto*, auto* b) { b->invert_cont = true; }, false},
        {"base width apart", Thickness, SameForm, [](auto*, auto* b) { b->base_width = 0.2; }, false},
        {"smoothing apart", LineStyle, SameForm, [](auto*, auto* b) { b->smooth_width = 3; }, false},
        {"front cap apart", LineStyle, SameForm, [](auto*, auto* b) { b->curve_cup_front = 0; }, false},
        {"colour apart", Colour, SameForm,
         [](auto* a, auto* b) {
             // Both modes are set to 2 because in the black mode the stored colour does not count
             // and the keys would meet.
             a->color_mode = b->color_mode = 2;
             a->color_argb = 0xffff0000u;
             b->color_argb = 0xff00ff00u;
         },
         false},
        {"white length apart", Dashes, SameForm, [](auto*, auto* b) { b->white_max_len = 3.0; }, false},
        {"edged dashes of line strokes", Dashes, SameForm, [](auto*, auto* b) { b->edged_dashes = true; }, false},
        {"rise apart", Emboss, SameForm, [](auto*, auto* b) { b->bsrf_rise = 2.0; }, false},
        {"angle apart", Parameters, SameForm, [](auto*, auto* b) { b->setPropertyDouble(0x11000002u, 45); }, false},
        // Sums of settings that used to land on one key.
        {"base width 0.5 x0 against 0 x5", Thickness, SameForm,
         [](auto* a, auto* b) {
             // In a sum that weighs the width ten times as much as the multiplier, both sides give
             // 5: 5 + 0 and 0 + 5.
             a->base_width = 0.5;
             a->multiplier = 0;
             b->base_width = 0;
             b->multiplier = 5;
         },
         false},
        {"null_in_cut 1 uplimit 0 against 0 and 100", Continuity, SameForm,
         [](auto* a, auto* b) {
             // With a weight of 100 on null_in_cut, both sides would sum to 100.
             a->null_in_cut = 1;
             a->uplimit = 0;
             b->null_in_cut = 0;
             b->uplimit = 100;
         },
         false},
        {"base widths 0.1234 and 0.1239", Thickness, SameForm,
         [](auto* a, auto* b) {
             // The widths differ in the fourth decimal place; cut to three places, both would be
             // 0.123.
             a->base_width = 0.1234;
             b->base_width = 0.1239;
         },
         false},
        {"interval 3 flat against interval 2 raised by 10", Parameters, SameForm,
         [](auto* a, auto* b) {
             // If the interval weighs ten times as much as the displacement, the sums are 30 + 0
             // and 20 + 10.
             linear(a)->interval = 3;
             linear(a)->vert_disp = 0;
             linear(b)->interval = 2;
             linear(b)->vert_disp = 10;
         },
         false},
        {"angle 1 against interval 100 more", Parameters, SameForm,
         [](auto* a, auto* b) {
             // Meets in a sum where one degree of angle counts as much as 100 units of interval.
             linear(a)->angle = 1;
             linear(b)->interval = linear(a)->interval + 100;
         },
         false},
        {"dispersion 10 against vertical displacement 1", Parameters, SameForm,
         [](auto* a, auto* b) {
             // Meets in a sum where the displacement weighs ten times as much as the dispersion:
             // 10 on both sides.
             linear(a)->dispersion = 10;
             linear(b)->vert_disp = 1;
         },
         false},
        {"intervals 2.8301 and 2.83015", Parameters, SameForm,
         [](auto* a, auto* b) {
             // Multiplied by 10000 and cut to a whole number, both intervals give 28301.
             linear(a)->interval = 2.8301;
             linear(b)->interval = 2.83015;
         },
         false},
        {"lower limits 32 bits apart", Continuity, SameForm,
         [](auto* a, auto* b) {
             // The two values differ only in the top bit of 32. A 32-bit product with an even
             // factor loses that bit, and the limits would look equal.
             a->downlimit = 0;
             b->downlimit = int(1u << 31);
         },
         false},
        {"colours whose tenfold-thousand wraps to one value", Colour, SameForm,
         [](auto* a, auto* b) {
             // The colours differ by 0x10000000, which is 2 to the power 28. As 10000 is 16 times
             // 625, the difference times 10000 is a multiple of 2 to the power 32 and vanishes in
             // 32 bits.
             a->color_mode = b->color_mode = 2;
             a->color_argb = 0xffff0000u;
             b->color_argb = 0xefff0000u;
         },
         false},
        {"black strokes whatever colour is stored", Colour, SameForm,
         [](auto* a, auto* b) {
             // The mode is left as it was created, and black strokes do not show the stored
             // colour, so the difference must not split the page.
             a->color_argb = 0xff00ff00u;
             b->color_argb = 0xff0000ffu;
         },
         true},
        // The lock: it separates where the page edits what locked templates keep.
        {"line breaks, locked layer", Continuity, LockedLayer, nothing, false},
        {"thickness, locked layer", Thickness, LockedLayer, nothing, false},
        {"line style, locked layer", LineStyle, LockedLayer, nothing, false},
        {"colour, locked layer", Colour, LockedLayer, nothing, true},
        {"dashes, locked layer", Dashes, LockedLayer, nothing, false},
        {"emboss, locked layer", Emboss, LockedLayer, nothing, false},
        {"parameters, locked layer", Parameters, LockedLayer, nothing, true},
        // The mask page follows the owning form's own lock, not the layer's.
        {"mask, locked layer", Mask, LockedLayer, nothing, true},
        {"mask, locked form", Mask, LockedForm, nothing, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new tree for each row, because the setup changes the templates in place.
        Tree tree(row.place);
        row.setup(tree.ta(), tree.tb());
        vPropertiesController controller;
        QList<long long> keys;
        QMultiMap<long long, TGraphicsBase> objects;
        ASSERT_TRUE(controller.getControls(TGraphicsGroup(tree.model), row.group, keys, objects));
        // Both templates must be listed whether or not they share a key; sharing changes the
        // number of keys and not the number of entries.
        EXPECT_EQ(objects.size(), 2);
        EXPECT_EQ(keys.size(), row.shared ? 1 : 2);
        EXPECT_EQ(keyOf(objects, tree.a) == keyOf(objects, tree.b), row.shared);
        // uniqueKeys comes in ascending order, while the returned keys may be in another, so they
        // are sorted before the comparison. Equality then shows that the list names each key of
        // the map exactly once.
        QList<long long> distinct = objects.uniqueKeys();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, distinct);
    }
}

// Two linear templates whose weighted sums of parameters meet, and a clone of
// the first: the clone holds the first one's parameters and shares its page,
// the second has a page of its own.
TEST(vPropertiesController, TheParametersPageKeysOnTheParametersThemselves)
{
    Tree tree(OtherForm);
    linear(tree.ta())->interval = 3;
    linear(tree.ta())->vert_disp = 0;
    linear(tree.tb())->interval = 2;
    linear(tree.tb())->vert_disp = 10;
    // Cloned after the values are set, so the clone takes interval 3 and displacement 0 with it.
    const TLinearStrokesTemplate clone(tree.ta()->cloneStrokes());
    ASSERT_FALSE(clone.isNull());
    tree.forms[SameForm]->addTemplate(clone);

    vPropertiesController controller;
    QList<long long> keys;
    QMultiMap<long long, TGraphicsBase> objects;
    ASSERT_TRUE(controller.getControls(TGraphicsGroup(tree.model), Parameters, keys, objects));
    ASSERT_EQ(objects.size(), 3);
    // Three templates on two pages: a and its clone together, b alone.
    EXPECT_EQ(keys.size(), 2);
    EXPECT_EQ(keyOf(objects, tree.a), keyOf(objects, clone));
    EXPECT_NE(keyOf(objects, tree.a), keyOf(objects, tree.b));
    // Every template under one key holds the values its page shows.
    for (const long long key : objects.uniqueKeys()) {
        // The first template under the key is the yardstick for the others, since one page shows
        // one set of values for all of them.
        const QList<TGraphicsBase> sharing = objects.values(key);
        // Checked at run time, unlike the helper above, so a template of another kind would stop
        // the test and not be misread.
        const auto* first = dynamic_cast<LinearStrokesTemplateData*>(sharing.first().data());
        ASSERT_NE(first, nullptr);
        for (const TGraphicsBase& t : sharing) {
            const auto* other = dynamic_cast<LinearStrokesTemplateData*>(t.data());
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(other->interval, first->interval);
            EXPECT_EQ(other->vert_disp, first->vert_disp);
            EXPECT_EQ(other->angle, first->angle);
            EXPECT_EQ(other->dispersion, first->dispersion);
        }
    }
}

TEST(vPropertiesController, MaskSettingsOfTheOwningFormSeparateItsTemplates)
{
    Tree tree(OtherForm);
    // Set on the form that holds b; the templates themselves stay equal, so the second key can
    // come only from their owners.
    TStrokesGroup(tree.forms[OtherForm])->setTolerance(7);
    vPropertiesController controller;
    QList<long long> keys;
    QMultiMap<long long, TGraphicsBase> objects;
    ASSERT_TRUE(controller.getControls(TGraphicsGroup(tree.model), Mask, keys, objects));
    EXPECT_EQ(keys.size(), 2);

    // A template outside any strokes group has the mask key 0.
    TLinearStrokesTemplate loose;
    TLayer layer;
    layer->addChild(loose);
    QList<long long> looseKeys;
    // Uses a new key list, because a call appends to the one it is given; the map can be reused,
    // because it is replaced.
    ASSERT_TRUE(controller.getControls(TGraphicsGroup(layer), Mask, looseKeys, objects));
    EXPECT_EQ(looseKeys, QList<long long>{0});
}

TEST(vPropertiesController, NestedTemplatesAreFoundAndChildrenOfATemplateAreNot)
{
    // One template lies four levels below the model, under section, layer, group and form; the
    // other's form hangs directly on the model. The search has to find both.
    TLrSection model{QStringLiteral("model")};
    TLrSection inner{QStringLiteral("inner")};
    TLayer layer;
    TGraphicsGroup group;
    TFreeMesh form(QRectF(0, 0, 10, 10));
    TFreeMesh deep(QRectF(0, 0, 10, 10));
    TLinearStrokesTemplate top;
    TCircleStrokesTemplate nested;
    TLinearStrokesTemplate hidden;
    model->addChild(inner);
    inner->addChild(layer);
    layer->addChild(group);
    group->addChild(form);
    model->addChild(deep);
    form->addTemplate(nested);
    deep->addTemplate(top);
    // A template's children are its rendered strokes: never searched.
    top->addChild(hidden);

    vPropertiesController controller;
    QList<long long> keys;
    QMultiMap<long long, TGraphicsBase> objects;
    ASSERT_TRUE(controller.getControls(TGraphicsGroup(model), Continuity, keys, objects));
    const QList<TGraphicsBase> found = objects.values();
    // Exactly two: the circle and the linear template are both found, so the search does not
    // depend on the kind of template.
    EXPECT_EQ(found.size(), 2);
    EXPECT_TRUE(found.contains(top));
    EXPECT_TRUE(found.contains(nested));
    EXPECT_FALSE(found.contains(hidden));
}

TEST(vPropertiesController, AnIdThatIsNoGroupLeavesTheCallersListAndMapAlone)
{
    Tree tree(OtherForm);
    vPropertiesController controller;
    const TLinearStrokesTemplate marker;
    // Two ids of single properties, one just above a page id, one past the last page, one with no
    // page number, and zero.
    for (unsigned int id : {0x13010011u, 0x11000002u, 0x2010001u, 0x2090000u, 0x2000000u, 0u}) {
        SCOPED_TRACE(QString::number(id, 16).toStdString());
        QList<long long> keys{42};
        QMultiMap<long long, TGraphicsBase> objects;
        // The marker and the key 42 are put in beforehand to show that a refused id neither clears
        // nor extends what the caller passed.
        objects.insert(42, marker);
        EXPECT_FALSE(controller.getControls(TGraphicsGroup(tree.model), id, keys, objects));
        EXPECT_EQ(keys, QList<long long>{42});
        ASSERT_EQ(objects.size(), 1);
        EXPECT_TRUE(objects.value(42) == marker);
    }
    // A real group appends to the caller's keys and replaces the map.
    QList<long long> keys{42};
    QMultiMap<long long, TGraphicsBase> objects;
    objects.insert(42, marker);
    EXPECT_TRUE(controller.getControls(TGraphicsGroup(tree.model), Thickness, keys, objects));
    // The two equal templates add one key behind the caller's 42, which makes two.
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys.first(), 42);
    // The two templates of the tree are what the map holds now; the marker is gone because the map
    // was started afresh.
    EXPECT_EQ(objects.size(), 2);
    EXPECT_FALSE(objects.values().contains(marker));

    // No template: false, unless the caller's list held keys already.
    TLayer empty;
    QList<long long> none;
    EXPECT_FALSE(controller.getControls(TGraphicsGroup(empty), Thickness, none, objects));
    // The map held two templates from the call before. A valid group empties it even when the
    // answer is false, unlike an id that is refused.
    EXPECT_TRUE(objects.isEmpty());
}

TEST(vPropertiesController, TheWidgetPathMakesOneEditorPerKeyAndRelaysItsEdits)
{
    // Template b sits in the locked layer, while the third joins a in the open form. That gives
    // one page for two templates and one for a single locked template.
    Tree tree(LockedLayer);
    TLinearStrokesTemplate third;
    tree.forms[SameForm]->addTemplate(third);
    // The editors become children of this widget, and Qt deletes them with it, so the test never
    // deletes an editor itself.
    auto parent = std::make_unique<QWidget>();
    vPropertiesController controller;
    QList<QWidget*> editors;
    QMultiMap<QWidget*, TGraphicsBase> objects;
    ASSERT_TRUE(controller.getControls(TGraphicsGroup(tree.model), Continuity, parent.get(), editors, objects));
    ASSERT_EQ(editors.size(), 2);
    EXPECT_EQ(objects.size(), 3);
    // A lookup by value; it gives a null pointer for a template that is in no page.
    QWidget* shared = objects.key(tree.a);
    EXPECT_EQ(shared, objects.key(third));
    QWidget* locked = objects.key(tree.b);
    EXPECT_NE(shared, locked);
    EXPECT_TRUE(shared->isEnabled());
    // The lock reaches the widget: the page of the template in the locked layer exists but cannot
    // be edited.
    EXPECT_FALSE(locked->isEnabled());
    auto* editor = dynamic_cast<LineAdvancedControl*>(shared);
    ASSERT_NE(editor, nullptr);
    // The editor holds both templates that share its key, a and the third, so an edit made there
    // can reach both.
    EXPECT_EQ(editor->objects().size(), 2);
    EXPECT_EQ(shared->parentWidget(), parent.get());

    int started = 0;
    int finished = 0;
    // Declared after the counters and so destroyed before them, which ends the connections while
    // the captured variables still exist.
    QObject context;
    QObject::connect(vEnvironment::instance(), &vEnvironment::breakRender, &context, [&] { ++started; });
    QObject::connect(vEnvironment::instance(), &vEnvironment::startRender, &context, [&] { ++finished; });
    // The start of an edit must arrive at vEnvironment as breakRender alone; startRender follows
    // only when the edit is finished.
    editor->editingStarted();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 0);
    editor->editingFinished();
    EXPECT_EQ(finished, 1);

    EXPECT_FALSE(controller.getControls(TGraphicsGroup(tree.model), 0x13010011u, parent.get(), editors, objects));
    // The call for one template answers an id that is no page with a null pointer, so a caller has
    // to check the result before using it.
    EXPECT_EQ(controller.getControl(tree.a, 0x13010011u, parent.get()), nullptr);
    QWidget* single = controller.getControl(tree.a, Thickness, parent.get());
    ASSERT_NE(single, nullptr);
    // An editor made for one template also belongs to the given parent and is deleted with it.
    EXPECT_EQ(single->parentWidget(), parent.get());
}
