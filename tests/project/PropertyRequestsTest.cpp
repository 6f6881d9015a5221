/*
 * Sends property change requests as signals on vEnvironment and checks what they do to three
 * stroke templates, to the undo stack and to the render count. The fixture puts the templates in
 * one free mesh, installs a document holding it in the view and keeps the template handles, so a
 * test can write a field directly, emit a request and read the same field back. A request that
 * would change nothing must leave both stack and counter alone. Undo and redo are checked on the
 * fields and, for the widths, on the saved XML too.
 */
#include "ProjectTestSupport.h"

#include "commands/commSetProperty.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QUndoStack>

using namespace projecttest;

namespace {

// Property ids as the requests carry them. A mistyped id raises no error: a template that does not
// know it counts as already holding the value, so the request simply does nothing.
enum : unsigned int {
    BaseWidth = 0x13020013u,
    UpperLimit = 0x13010011u,
    Interval = 0x11000001u,
    ColorMode = 0x11000040u,
    ContinuityInverted = 0x1301001Fu,
    ThicknessInverted = 0x13020022u,
    DashInverted = 0x13050029u,
};

class PropertyRequests : public ControllerFixture
{
protected:
    void SetUp() override
    {
        // The base makes the view and the controller, and installDocument below needs that view,
        // so this call comes first.
        ControllerFixture::SetUp();
        vDocument document(QSizeF(40, 30), 72);
        TLrSection model(QStringLiteral("model"));
        TFreeMesh form(QRectF(0, 0, 100, 80));
        for (TLinearStrokesTemplate& t : templates)
            form->addTemplate(t);
        model->addChild(form);
        document.setModel(model);
        view->installDocument(document);
        // Connected after the document is installed, so signals sent during installation are not
        // counted. The context object is the receiver, which ends the connection when the fixture
        // goes; vEnvironment's instance outlives a single test.
        QObject::connect(vEnvironment::instance(), &vEnvironment::startRender, &context, [this] { ++renders; });
    }

    QList<TGraphicsBase> objects() const { return {templates[0], templates[1], templates[2]}; }
    // Writing through this pointer bypasses the undo stack, which lets a test set its starting
    // values and still expect a count of 0.
    StrokesTemplateData* at(int i) const { return templates[i].data(); }
    QUndoStack* stack() const { return view->undoStack(); }

    // The key travels with the request into the pushed command, where the first test reads its 77
    // back through key().
    void requestDouble(unsigned int id, double value, const QList<TGraphicsBase>& list, qlonglong key = 5)
    {
        emit vEnvironment::instance()->changePropertyDoubleRequest(key, id, value, list);
    }
    void requestInt(unsigned int id, int value, const QList<TGraphicsBase>& list, qlonglong key = 5)
    {
        emit vEnvironment::instance()->changePropertyIntRequest(key, id, value, list);
    }
    // The project as saved, in canonical form.
    QByteArray saved(const QString& name)
    {
        const QString file = path(name);
        EXPECT_TRUE(controller->saveProject(file));
        return testsupport::canonicalXml(readFile(file));
    }

    TLinearStrokesTemplate templates[3];
    QObject context;
    int renders = 0;
};

} // namespace

TEST_F(PropertyRequests, AValueEveryTemplateHoldsAddsNoStepAndNoRender)
{
    for (int i = 0; i < 3; ++i)
        at(i)->base_width = 0.3;
    requestDouble(BaseWidth, 0.3, objects());
    // An id the templates do not know counts as held: its default is the request.
    requestDouble(0x13020777u, 4.0, objects());
    requestInt(0x13020777u, 4, objects());
    requestDouble(BaseWidth, 0.3, {});
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(renders, 0);

    // One template that differs is enough to make the request a step: the widths are now 0.3, 0.2
    // and 0.3, and the request for 0.3 changes only the middle one.
    at(1)->base_width = 0.2;
    requestDouble(BaseWidth, 0.3, objects(), 77);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("edit thickness"));
    EXPECT_EQ(static_cast<const commSetProperty*>(stack()->command(0))->key(), 77);
    EXPECT_EQ(at(1)->base_width, 0.3);
    EXPECT_EQ(renders, 1);
}

TEST_F(PropertyRequests, ARequestThatChangesNothingPushesNothing)
{
    for (int i = 0; i < 3; ++i)
        at(i)->uplimit = 10;
    // Held as the whole level 10.
    requestDouble(UpperLimit, 10.5, objects());
    // Refused by the setter.
    requestDouble(Interval, 0.0, objects());
    requestDouble(Interval, -3.0, objects());
    // Nothing to change in a null handle.
    requestDouble(BaseWidth, 1.0, {TGraphicsBase(), TGraphicsBase()});
    requestInt(0x13030032u, 9, {TGraphicsBase()});
    requestDouble(UpperLimit, 10.0, {TGraphicsBase(), templates[0]});
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(at(0)->uplimit, 10);

    // The fraction is dropped before comparing: 11.5 becomes level 11, which differs from the held
    // 10 and is pushed, while 10.5 above became 10 and was not.
    requestDouble(UpperLimit, 11.5, objects());
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("edit interval"));
    EXPECT_EQ(at(2)->uplimit, 11);
}

TEST_F(PropertyRequests, ThreeWidthsComeBackOnUndoAndTheFilesMatch)
{
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    // Three different widths, so that an undo which put one common value back would fail for at
    // least two templates.
    const double widths[] = {0.15, 0.6, 1.75};
    for (int i = 0; i < 3; ++i)
        at(i)->base_width = widths[i];
    const QByteArray before = saved(QStringLiteral("before.strx"));
    ASSERT_FALSE(before.isEmpty());
    requestDouble(BaseWidth, 0.9, objects());
    ASSERT_EQ(stack()->count(), 1);
    const QByteArray after = saved(QStringLiteral("after.strx"));
    ASSERT_NE(after, before);

    view->undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(at(i)->base_width, widths[i]);
    EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
    view->redo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(at(i)->base_width, 0.9);
    EXPECT_EQ(saved(QStringLiteral("redone.strx")), after);
}

TEST_F(PropertyRequests, AColourModeChangeIsOneStepWithTheInversions)
{
    struct Row {
        int mode;
        int children;
    };
    // Four children are the mode itself plus the three inversion flags: mode 1 switches the flags
    // on and mode 0 switches them off. Mode 2 makes a single child, and the flags are then not
    // checked until after the undo.
    for (const Row& row : {Row{1, 4}, Row{2, 1}, Row{0, 4}}) {
        SCOPED_TRACE(row.mode);
        stack()->clear();
        for (int i = 0; i < 3; ++i) {
            // The starting mode must differ from the requested one, or no step would be pushed:
            // mode 0 starts from 2 with a red colour, the other two start from 0.
            at(i)->color_mode = row.mode == 0 ? 2 : 0;
            at(i)->color_argb = row.mode == 0 ? 0xffff0000u : 0u;
            // A different flag is set in each template, so the undo has to restore them template
            // by template.
            at(i)->invert_cont = i == 0;
            at(i)->invert_wdth = i == 1;
            at(i)->invert_dotted = i == 2;
        }
        int executed = 0;
        // Declared inside the loop so that the connection ends with the pass; otherwise a lambda
        // holding a reference to a dead counter would still be called in the next one.
        QObject watch;
        QObject::connect(vEnvironment::instance(), &vEnvironment::commandExecuted, &watch, [&] { ++executed; });
        requestInt(ColorMode, row.mode, objects());
        ASSERT_EQ(stack()->count(), 1);
        EXPECT_EQ(stack()->text(0), QStringLiteral("edit color mode"));
        EXPECT_EQ(stack()->command(0)->childCount(), row.children);
        EXPECT_EQ(executed, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(at(i)->color_mode, row.mode);
            if (row.children == 4) {
                const bool on = row.mode == 1;
                EXPECT_EQ(at(i)->invert_cont, on);
                EXPECT_EQ(at(i)->invert_wdth, on);
                EXPECT_EQ(at(i)->invert_dotted, on);
            }
        }
        view->undo();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(at(i)->color_mode, row.mode == 0 ? 2 : 0);
            EXPECT_EQ(at(i)->color_argb, row.mode == 0 ? 0xffff0000u : 0u);
            EXPECT_EQ(at(i)->invert_cont, i == 0);
            EXPECT_EQ(at(i)->invert_wdth, i == 1);
            EXPECT_EQ(at(i)->invert_dotted, i == 2);
        }
        // Asked again for the mode every template holds: nothing.
        view->redo();
        // The redo has to come first: straight after the undo the templates hold their old mode,
        // and this request would be a real change.
        requestInt(ColorMode, row.mode, objects());
        EXPECT_EQ(stack()->count(), 1);
    }
}

TEST_F(PropertyRequests, UndoOfWhiteStrokesGivesARedTemplateItsRedBack)
{
    at(0)->color_mode = 2;
    at(0)->color_argb = 0xffff0000u;
    requestInt(ColorMode, 1, {templates[0]});
    // Opaque white is what color() reports in mode 1, whatever red was stored before; the undo
    // must bring back both the mode and the stored colour.
    EXPECT_EQ(at(0)->color(), 0xffffffffu);
    view->undo();
    EXPECT_EQ(at(0)->color_mode, 2);
    EXPECT_EQ(at(0)->color(), 0xffff0000u);
}

TEST_F(PropertyRequests, PinningReachesTheSelectedFormsOnly)
{
    const TGraphicsBase form = templates[0]->owner();
    ASSERT_FALSE(form.isNull());
    view->setSelection({form, templates[1]}, false);
    emit vEnvironment::instance()->pinSelectedRequest(true);
    EXPECT_TRUE(TStrokesGroup(form)->isMaskPinned());
    emit vEnvironment::instance()->pinSelectedRequest(false);
    EXPECT_FALSE(TStrokesGroup(form)->isMaskPinned());

    emit vEnvironment::instance()->maskTransparentRequest(false);
    EXPECT_FALSE(TStrokesGroup(form)->isTransparentMask());
    EXPECT_TRUE(TStrokesGroup(form)->isMaskChanged());
    emit vEnvironment::instance()->lockSelectedRequest(true);
    EXPECT_FALSE(form->lockedFlag());
    // Pinning, mask and lock requests go past the undo stack, unlike the property requests above.
    EXPECT_EQ(stack()->count(), 0);
}
