// The wrinkles panel following curve picks and selection changes: when it
// shows its curve view and enables its settings, and that the settings
// write nothing.

#include "PanelTestSupport.h"

#include "legacy/WrincklesWidget.h"
#include "view/vGLWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

using namespace editortest;

// The forms, the host window and the view come from PanelFixture. This class adds a mesh that has
// wrinkles to pick and one check for the panel's two states.
class WrinklesPanel : public PanelFixture
{
protected:
    // Loads one form and shows the panel over it. A fatal failure inside loadForms only leaves
    // that function, so it is asked for here and passed on as null, which the tests check before
    // going on.
    WrincklesWidget* open()
    {
        FormRecipe recipe;
        recipe.templates = 2;
        recipe.wrinkles << QLineF(10, 10, 60, 40) << QLineF(10, 50, 70, 20);
        loadForms({recipe});
        if (HasFatalFailure())
            return nullptr;
        auto* panel = new WrincklesWidget(host.get());
        host->layout()->addWidget(panel);
        host->resize(320, 480);
        EXPECT_TRUE(testsupport::showAndWait(*host));
        return panel;
    }

    // The curve view is shown and the settings enabled, or neither.
    void expectPicked(WrincklesWidget* panel, bool picked)
    {
        // The view counts as visible only while its window is shown, which open() has waited for.
        EXPECT_EQ(panel->curveView()->isVisible(), picked);
        for (const char* name : {"sideBox", "switchOn", "tailSlider", "bendSlider", "tailLabel", "bendLabel"})
            EXPECT_EQ(panel->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(), picked) << name;
    }
};

TEST_F(WrinklesPanel, OnlyAWrinkleCurveOfAFreeMeshIsPickedUntilTheSelectionChanges)
{
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    expectPicked(panel, false);
    EXPECT_TRUE(panel->mesh().isNull());

    // A curve owned by a template, a mask curve of the mesh, and a copy of a
    // wrinkle that the mesh does not hold.
    vCurve free(QLineF(0, 0, 20, 20));
    free->setOwner(templates.at(0));
    vCurve mask(QRectF(5, 5, 30, 30));
    mask->setOwner(forms.at(0));
    // The clone has the same shape and owner as a real wrinkle, so a check by owner alone would
    // accept it; only looking it up in the mesh's own list tells the two apart.
    vCurve copy(TGraphicsBase(forms.at(0)->wrinkles().first().clone()));
    copy->setOwner(forms.at(0));
    for (const vCurve& other : {free, mask, copy}) {
        emit vEnvironment::instance()->curveSelected(other);
        expectPicked(panel, false);
    }

    // The second wrinkle is taken so that a panel which simply shows the first one fails the
    // pointer comparison below.
    const TGraphicsBase wrinkle = forms.at(0)->wrinkles().at(1);
    emit vEnvironment::instance()->curveSelected(wrinkle);
    expectPicked(panel, true);
    EXPECT_EQ(panel->pickedCurve().data(), wrinkle.data());
    EXPECT_EQ(panel->mesh().data(), forms.at(0).data());

    // Selecting something else has to drop the pick as well as hide the view, so the panel does
    // not keep hold of a curve outside the selection.
    select({templates.at(0)});
    expectPicked(panel, false);
    EXPECT_TRUE(panel->pickedCurve().isNull());
}

TEST_F(WrinklesPanel, TheViewStaysSquareAndTheSettingsWriteNothing)
{
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    emit vEnvironment::instance()->curveSelected(forms.at(0)->wrinkles().first());
    host->resize(420, 600);
    // Lets the pending resize and layout events run, otherwise the old sizes would be measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->curveView()->height(), panel->curveView()->width());
    // The host started 320 wide and is now 420, so a view that is square but did not grow with it
    // would be noticed.
    EXPECT_GT(panel->curveView()->width(), 300);

    // Saved after the pick, so that the two files differ only by what the settings do. The flag is
    // cleared next, because loading or picking may have set it.
    const QByteArray before = saved(QStringLiteral("before.strx"));
    view->setHasChanges(false);
    auto* side = panel->findChild<QComboBox*>(QStringLiteral("sideBox"));
    ASSERT_TRUE(testsupport::focusAndWait(*side));
    QTest::keyClick(side, Qt::Key_Down);
    // Shows that the key arrived; a test about nothing being written would also pass if no input
    // reached the controls.
    EXPECT_EQ(side->currentIndex(), 1);
    auto* on = panel->findChild<QCheckBox*>(QStringLiteral("switchOn"));
    // The click goes near the left edge, onto the indicator. The middle of a wide check box can
    // lie beyond its label, where a click does nothing.
    QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, QPoint(6, on->height() / 2));
    for (const char* name : {"tailSlider", "bendSlider"}) {
        auto* slider = panel->findChild<QSlider*>(QString::fromLatin1(name));
        ASSERT_TRUE(testsupport::focusAndWait(*slider));
        QTest::keyClick(slider, Qt::Key_PageUp);
    }
    // A write could show as an undo step, as the changed flag or only in the file, so all three
    // are looked at.
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_FALSE(view->hasChanges());
    const QByteArray after = saved(QStringLiteral("after.strx"));
    EXPECT_EQ(after, before) << firstDifference(after, before);
}
