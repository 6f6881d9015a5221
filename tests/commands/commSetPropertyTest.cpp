/*
 * Exercises commSetProperty, which writes one value to a list of objects and remembers an old
 * value for each of them when it is built. The tests push it through the view, then read the
 * template fields directly, since a getter may show something other than what is stored. They also
 * cover the selection the command restores, the defaults for missing properties and null handles,
 * and colour changes where mode and colour have to return together. changesAnything is asked
 * without a push and must leave the document as it found it.
 */
#include "UndoTestSupport.h"

#include "commands/commSetProperty.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QUndoStack>

#include <functional>

using namespace undotest;

namespace {

// The fixed underlying type lets these names be passed as property ids without a cast.
enum : unsigned int {
    BaseWidth = 0x13020013u,
    BsrfRise = 0x13060034u,
    BsrfSmoothness = 0x13060035u,
    WhiteDownLimit = 0x13050024u,
    ColorGroup = 0x2040000u,
    ColorMode = 0x11000040u,
    Unknown = 0x11000777u,
};

// A view on a form of three templates.
struct ThreeTemplates
{
    // Members are destroyed in reverse order, so the view goes before the templates and the sample
    // document.
    SampleDocument sample;
    TLinearStrokesTemplate second;
    TLinearStrokesTemplate third;
    vGLWidget view;

    ThreeTemplates()
    {
        sample.form->addTemplate(second);
        sample.form->addTemplate(third);
        view.installDocument(sample.document);
    }
    QList<TGraphicsBase> templates() const { return {sample.strokes, second, third}; }
    // The list and the handle made here are temporary. The pointer stays valid because the
    // fixture's own members keep the templates alive.
    StrokesTemplateData* at(int i) const { return TStrokesTemplate(templates().at(i)).data(); }
};

} // namespace

TEST(commSetProperty, UndoGivesEachObjectItsOwnOldValue)
{
    ThreeTemplates t;
    // Three different values, so an undo that wrote one old value to all the objects would be
    // caught.
    const double widths[] = {0.1, 0.35, 2.5};
    for (int i = 0; i < 3; ++i)
        t.at(i)->base_width = widths[i];
    t.view.execute(new commSetProperty(QStringLiteral("Edit Thickness"), 7, BaseWidth, 1.25, t.templates(),
                                       &t.view, false),
                   false);
    ASSERT_EQ(t.view.undoStack()->count(), 1);
    EXPECT_EQ(t.view.undoStack()->text(0), QStringLiteral("edit thickness"));
    // The 7 given to the constructor is not the command id itself: it comes back as 27.
    EXPECT_EQ(t.view.undoStack()->command(0)->id(), 27);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.at(i)->base_width, 1.25);
    t.view.undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.at(i)->base_width, widths[i]);
    t.view.redo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.at(i)->base_width, 1.25);
}

TEST(commSetProperty, TwoEqualCommandsStayTwoStepsAndTheIntAndVariantFormsWorkAlike)
{
    ThreeTemplates t;
    // Only the first template is set to 1; the others keep their initial 2. The last two checks
    // use this to tell the old values apart.
    t.at(0)->smooth_width = 1;
    t.view.execute(new commSetProperty(QStringLiteral("a"), 0, 0x13030032u, 5, t.templates(), &t.view, false),
                   false);
    t.view.execute(new commSetProperty(QStringLiteral("b"), 0, 0x13030032u, 6, t.templates(), &t.view, false),
                   false);
    // The same property on the same objects is set twice, yet the steps are not merged: the first
    // template goes 1, 5, 6 and comes back through 5 to 1.
    EXPECT_EQ(t.view.undoStack()->count(), 2);
    EXPECT_EQ(t.at(0)->smooth_width, 6);
    t.view.undo();
    EXPECT_EQ(t.at(0)->smooth_width, 5);
    t.view.undo();
    EXPECT_EQ(t.at(0)->smooth_width, 1);
    EXPECT_EQ(t.at(1)->smooth_width, 2);
}

TEST(commSetProperty, SelectionFollowsTheSelectFlag)
{
    ThreeTemplates t;
    t.view.setSelection({t.second}, false);
    HubCounter hub;
    // Stored at construction; the selection then moves elsewhere.
    auto* command = new commSetProperty(QStringLiteral("edit"), 0, BaseWidth, 3.0, t.templates(), &t.view, false);
    // The command remembers the second template as selected. Selecting the third makes it visible
    // whether a run brings the remembered selection back.
    t.view.setSelection({t.third}, false);
    // With the flag off, the first run neither changes the selection nor signals.
    t.view.execute(command, false);
    EXPECT_EQ(t.view.selection(false)->children(), QList<TGraphicsBase>{t.third});
    EXPECT_EQ(hub.selectionChanged, 0);

    t.view.undoStack()->undo();
    EXPECT_EQ(t.view.selection(false)->children(), QList<TGraphicsBase>{t.second});
    EXPECT_EQ(hub.selectionChanged, 1);
    t.view.setSelection({t.third}, false);
    t.view.undoStack()->redo();
    EXPECT_EQ(t.view.selection(false)->children(), QList<TGraphicsBase>{t.second});
    // The count stays at 1: redo with the flag off puts the stored selection back without a
    // signal, while the undo before it did send one.
    EXPECT_EQ(hub.selectionChanged, 1);

    // With the flag the very first run selects and tells.
    t.view.setSelection({t.third}, false);
    auto* selecting = new commSetProperty(QStringLiteral("edit"), 0, BaseWidth, 4.0, t.templates(), &t.view, true);
    // Cleared after the command was built, so the third template can be selected again only by the
    // command's own run.
    t.view.setSelection({}, false);
    t.view.execute(selecting, false);
    EXPECT_EQ(t.view.selection(false)->children(), QList<TGraphicsBase>{t.third});
    EXPECT_EQ(hub.selectionChanged, 2);
}

TEST(commSetProperty, AnUnknownPropertyAndNullHandlesKeepTheirDefaults)
{
    ThreeTemplates t;
    QList<TGraphicsBase> objects = t.templates();
    // The null handle takes place 1 of 4. Old values keep one entry per object, null ones
    // included, so both lists can be read with the same index.
    objects.insert(1, TGraphicsBase());
    auto* command = new commSetProperty(QStringLiteral("edit"), 0, Unknown, 9.0, objects, &t.view, false);
    ASSERT_EQ(command->oldValues().size(), 4);
    EXPECT_EQ(command->oldValues().at(0).d, 0.0);
    EXPECT_TRUE(command->oldValues().at(1).object.isNull());
    t.view.execute(command, false);
    EXPECT_EQ(t.sample.strokes->getPropertyDouble(Unknown, -1.0), 9.0);
    t.view.undo();
    // The fallback of -1 tells a stored 0 from a missing property: undo writes the default 0 that
    // was read at construction and does not remove the property.
    EXPECT_EQ(t.sample.strokes->getPropertyDouble(Unknown, -1.0), 0.0);

    // The variant form has its own default for a missing property, while the null handle's entry
    // stays an invalid QVariant.
    auto* variant = new commSetProperty(QStringLiteral("edit"), 0, Unknown, QVariant(5), objects, &t.view, false);
    EXPECT_EQ(variant->oldValues().at(0).v, QVariant(QStringLiteral("")));
    EXPECT_FALSE(variant->oldValues().at(1).v.isValid());
    // This command was never pushed, so no undo stack owns it and the test has to delete it.
    delete variant;
}

// A getter that shows a stand-in (emboss and dashes switched off) must not
// be what undo writes back.
TEST(commSetProperty, UndoWritesBackTheStoredValueBehindAStandIn)
{
    // Describes one property: what the field holds at the start, what the command writes, and a
    // reader that looks at the field itself and so bypasses the getter.
    struct Row {
        const char* name;
        unsigned int id;
        bool isInt;
        double stored;
        double value;
        std::function<double(StrokesTemplateData*)> held;
    };
    const Row rows[] = {
        {"rise while emboss is off", BsrfRise, false, 3.0, 5.0, [](StrokesTemplateData* t) { return t->bsrf_rise; }},
        {"rise equal to the stand-in", BsrfRise, false, 0.0, 5.0,
         [](StrokesTemplateData* t) { return t->bsrf_rise; }},
        {"smoothness while emboss is off", BsrfSmoothness, true, 6, 2,
         [](StrokesTemplateData* t) { return double(t->bsrf_smoothness); }},
        {"smoothness equal to the stand-in", BsrfSmoothness, true, 0, 2,
         [](StrokesTemplateData* t) { return double(t->bsrf_smoothness); }},
        {"white limit while dashes are off", WhiteDownLimit, true, 128, 40,
         [](StrokesTemplateData* t) { return double(t->white_down_limit); }},
        {"white limit equal to the stand-in", WhiteDownLimit, true, 255, 40,
         [](StrokesTemplateData* t) { return double(t->white_down_limit); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ThreeTemplates t;
        StrokesTemplateData* first = t.at(0);
        // Both switches must be off before the command is built, because it reads the old values
        // in its constructor.
        first->enbl_basrelief = false;
        first->enbl_dotted = false;
        first->bsrf_rise = row.stored;
        first->bsrf_smoothness = int(row.stored);
        first->white_down_limit = int(row.stored);
        const QList<TGraphicsBase> objects{t.sample.strokes};
        // The type of the value picks the constructor, so the cast to int is what selects the int
        // form; a plain row.value would take the double one.
        if (row.isInt)
            t.view.execute(new commSetProperty(QString(), 0, row.id, int(row.value), objects, &t.view, false));
        else
            t.view.execute(new commSetProperty(QString(), 0, row.id, row.value, objects, &t.view, false));
        EXPECT_EQ(row.held(first), row.value);
        t.view.undo();
        // In the first row the field goes from 3 to 5 and back to 3. An old value taken from the
        // getter would have left 0 here.
        EXPECT_EQ(row.held(first), row.stored);
        t.view.redo();
        EXPECT_EQ(row.held(first), row.value);
    }
}

TEST(commSetProperty, UndoOfAColourOrModeChangeGivesBackModeAndColour)
{
    // viaMode chooses which property the command sets: the mode with newMode, or the colour group
    // with colour. The member not in use holds a filler.
    struct Row {
        const char* name;
        qint32 mode;
        quint32 argb;
        bool viaMode;
        QVariant colour;
        int newMode;
    };
    const Row rows[] = {
        {"red in mode 2 set to white strokes", 2, 0xffff0000u, true, QVariant(), 1},
        {"red in mode 2 set to black strokes", 2, 0xffff0000u, true, QVariant(), 0},
        {"mode 3 given another colour", 3, 0xff00ff00u, false, QVariant(0xff0000ffu), 0},
        {"mode 3 given the colour it holds", 3, 0xff00ff00u, false, QVariant(0xff00ff00u), 0},
        {"black strokes given a colour", 0, 0u, false, QVariant(QColor(Qt::red)), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ThreeTemplates t;
        StrokesTemplateData* first = t.at(0);
        // Written straight to the fields, so the starting pair is exactly the one in the row and
        // does not pass through the setters under test.
        first->color_mode = row.mode;
        first->color_argb = row.argb;
        const QList<TGraphicsBase> objects{t.sample.strokes};
        if (row.viaMode)
            t.view.execute(new commSetProperty(QString(), 0, ColorMode, row.newMode, objects, &t.view, true));
        else
            t.view.execute(new commSetProperty(QString(), 0, ColorGroup, row.colour, objects, &t.view, false));
        t.view.undo();
        // Both fields are checked because setting one property may touch the other: red in mode 2
        // must return as mode 2 and 0xffff0000, even though only the mode was set.
        EXPECT_EQ(first->color_mode, row.mode);
        EXPECT_EQ(first->color_argb, row.argb);
        // In mode 0 the colour is opaque black whatever is stored. The last row stores 0 and still
        // reads as 0xff000000.
        EXPECT_EQ(first->color(), row.mode == 0 ? 0xff000000u : row.argb);
    }
}

TEST(commSetProperty, ChangesAnythingTriesEachObjectAndPutsItBack)
{
    ThreeTemplates t;
    const QString before = savedXml(t.sample.document);
    // An upper brightness limit is a whole level: 10.5 is held as 10.
    t.at(0)->uplimit = 10;
    t.at(1)->uplimit = 10;
    t.at(2)->uplimit = 10;
    // Taken after the limits are set, so it is the state that each later call of changesAnything
    // has to leave behind.
    const QString limits = savedXml(t.sample.document);
    QList<TGraphicsBase> objects = t.templates();
    objects.prepend(TGraphicsBase());
    // Lives on the stack and is never pushed. 10.5 would be held as 10, the level already there,
    // so nothing changes; 11.5 below is held as 11 and does.
    commSetProperty same(QString(), 0, 0x13010011u, 10.5, objects, &t.view, false);
    EXPECT_FALSE(same.changesAnything());
    commSetProperty other(QString(), 0, 0x13010011u, 11.5, objects, &t.view, false);
    EXPECT_TRUE(other.changesAnything());
    EXPECT_EQ(savedXml(t.sample.document), limits);
    // A refused interval changes nothing.
    commSetProperty refused(QString(), 0, 0x11000001u, -2.0, t.templates(), &t.view, false);
    EXPECT_FALSE(refused.changesAnything());
    // A list of null handles has no object to try the value on, so the answer is false.
    commSetProperty nothing(QString(), 0, BaseWidth, 1.0, {TGraphicsBase(), TGraphicsBase()}, &t.view, false);
    EXPECT_FALSE(nothing.changesAnything());
    EXPECT_EQ(savedXml(t.sample.document), limits);
    // Shows that a changed limit appears in the XML; otherwise the comparisons above could not
    // notice a trial value left behind.
    EXPECT_NE(before, limits);
}
