// The preset sliders and the presets editor as an embedding window uses
// them: a view with a document of free meshes, a selection made on it, the
// sliders moved and let go, judged by the group's multipliers, the sliders
// shown and the values remembered.

#include "model/TempSettings.h"

#include "library/PresetControls.h"
#include "library/PresetsEditDialog.h"
#include "library/PresetsFrame.h"
#include "library/vPresetTemplate.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"
#include "support/Eventually.h"
#include "support/WindowFocus.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QUndoStack>

#include <cmath>

namespace {

struct Values {
    double interval;
    double thickness;
    double rotation;
};

// What the sliders must show for a group, from the formulas a release
// applies: d = interval * 10, thickness = (1 + b / 100) * d / 10, rotation = -r.
struct Shown {
    int d;
    int b;
    int r;
};

int clampTo(double v, int lo, int hi)
{
    return int(std::min<double>(std::max<double>(std::trunc(v + (v >= 0 ? 1e-9 : -1e-9)), lo), hi));
}

Shown expectedShown(const Values& v)
{
    const int d = clampTo(v.interval * 10, 10, 30);
    const int b = clampTo((v.thickness / (d / 10.0) - 1.0) * 100.0, -100, 100);
    return {d, b, clampTo(-v.rotation, -90, 90)};
}

struct Sliders : ::testing::Test
{
    TempSettings settings;
    vGLWidget view;
    vDocument document{QSizeF(200, 120), 72};
    QList<TFreeMesh> meshes;
    std::unique_ptr<PresetControls> controls;

    Sliders()
    {
        for (int i = 0; i < 2; ++i) {
            TFreeMesh mesh(QRectF(10 + 50 * i, 10, 40, 40));
            mesh->addTemplate(TLinearStrokesTemplate());
            document.model()->addChild(mesh);
            meshes << mesh;
        }
        view.installDocument(document);
        view.setHasChanges(false);
        controls = std::make_unique<PresetControls>();
        controls->init(&view);
    }

    QSlider* slider(const char* name) const { return controls->findChild<QSlider*>(QLatin1String(name)); }
    QSlider* detalization() const { return slider("detalizationSlider"); }
    QSlider* brightness() const { return slider("brightnessSlider"); }
    QSlider* rotation() const { return slider("rotationSlider"); }
    QList<bool> enabled() const { return {detalization()->isEnabled(), brightness()->isEnabled(), rotation()->isEnabled()}; }
    Shown shown() const { return {detalization()->value(), brightness()->value(), rotation()->value()}; }

    void select(const QList<TGraphicsBase>& objects) { view.setSelection(objects, true); }
    void set(const TFreeMesh& mesh, const Values& v)
    {
        mesh->setDetalization(v.interval);
        mesh->setIntensity(v.thickness);
        mesh->setExtRotation(v.rotation);
    }

    // A drag of the handle to the value, then the release.
    static void dragTo(QSlider* s, int value)
    {
        s->setSliderDown(true);
        s->setValue(value);
        s->setSliderDown(false);
    }
};

void expectShown(const Shown& actual, const Shown& expected)
{
    EXPECT_EQ(actual.d, expected.d);
    EXPECT_EQ(actual.b, expected.b);
    EXPECT_EQ(actual.r, expected.r);
}

} // namespace

TEST_F(Sliders, TheFormAndItsStart)
{
    EXPECT_EQ(controls->windowTitle(), QStringLiteral("Form"));
    QStringList labels;
    for (const char* name : {"label", "label_2", "label_3"})
        labels << controls->findChild<QLabel*>(QLatin1String(name))->text();
    EXPECT_EQ(labels, QStringList({"Detalization:", "Brightness:", "Rotation:"}));
    EXPECT_EQ(detalization()->minimum(), 10);
    EXPECT_EQ(detalization()->maximum(), 30);
    EXPECT_EQ(brightness()->minimum(), -100);
    EXPECT_EQ(rotation()->maximum(), 90);
    // Nothing stored yet: the default "1" of the detalization shows as its minimum.
    expectShown(shown(), {10, 1, 0});
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false}));

    // A panel made before init leaves the sliders enabled.
    PresetControls fresh;
    EXPECT_TRUE(fresh.findChild<QSlider*>(QStringLiteral("rotationSlider"))->isEnabled());
}

TEST_F(Sliders, AGroupShowsTheInverseOfWhatAReleaseWrites)
{
    const QList<Values> cases = {
        {1.0, 1.0, 0.0},    // as written, brightness showed 10 and a release set 1.1
        {2.0, 1.5, 30.0},   // brightness -25, rotation -30
        {1.5, 3.0, -30.0},  // brightness 100, rotation 30
        {2.3, 2.3, 12.5},   // 2.3 * 10 is a hair under 23
        {1.0, 1.0, -120.0}, // rotation past the slider: 90
        {0.5, 0.5, 0.0},    // interval below the slider: d 10, brightness -50
    };
    for (const Values& v : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(v.interval).arg(v.thickness).arg(v.rotation).toStdString());
        set(meshes.first(), v);
        view.unselectAll(true);
        select({meshes.first()});
        EXPECT_EQ(enabled(), (QList<bool>{true, true, true}));
        const Shown expected = expectedShown(v);
        expectShown(shown(), expected);

        // The values shown are remembered, as a new panel shows.
        QSettings store(QStringLiteral("project_config"), QString());
        EXPECT_EQ(store.value(QStringLiteral("interval_mul")).toInt(), expected.d);
        EXPECT_EQ(store.value(QStringLiteral("thickness_mul")).toInt(), expected.b);
        EXPECT_EQ(store.value(QStringLiteral("rotation_mul")).toInt(), expected.r);
        {
            PresetControls again;
            expectShown({again.findChild<QSlider*>(QStringLiteral("detalizationSlider"))->value(),
                         again.findChild<QSlider*>(QStringLiteral("brightnessSlider"))->value(),
                         again.findChild<QSlider*>(QStringLiteral("rotationSlider"))->value()},
                        expected);
        }

        // Letting the brightness and rotation sliders go where they are
        // changes nothing the sliders can show exactly.
        const double thickness = meshes.first()->thicknessMul();
        dragTo(brightness(), brightness()->value());
        dragTo(rotation(), rotation()->value());
        const bool exact = std::fabs(expected.b - (v.thickness / (expected.d / 10.0) - 1) * 100) < 1e-6;
        if (exact) {
            EXPECT_NEAR(meshes.first()->thicknessMul(), thickness, 1e-9);
        }
        if (std::fabs(v.rotation) <= 90 && v.rotation == std::trunc(v.rotation)) {
            EXPECT_EQ(meshes.first()->rotationMul(), v.rotation);
        }
    }
}

TEST_F(Sliders, ReleasesSetTheGroupAndMarkTheDocument)
{
    struct Case {
        const char* slider;
        int d;
        int b;
        int r;
        Values expected;
    };
    const Values start{2.0, 2.0, 10.0};
    const QList<Case> cases = {
        {"detalizationSlider", 15, 0, -10, {1.5, 1.5, 10.0}},
        {"detalizationSlider", 15, -100, -10, {1.5, 0.0, 10.0}},
        {"detalizationSlider", 30, 50, -10, {3.0, 4.5, 10.0}},
        {"brightnessSlider", 20, -50, -10, {2.0, 1.0, 10.0}},
        {"brightnessSlider", 20, -100, -10, {2.0, 0.0, 10.0}},
        {"rotationSlider", 20, 0, 30, {2.0, 2.0, -30.0}},
        {"rotationSlider", 20, 0, -90, {2.0, 2.0, 90.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.slider).arg(c.d).arg(c.b).arg(c.r).toStdString());
        set(meshes.first(), start);
        view.unselectAll(true);
        select({meshes.first()});
        // Moving without letting go changes nothing.
        detalization()->setValue(c.d);
        brightness()->setValue(c.b);
        rotation()->setValue(c.r);
        EXPECT_EQ(meshes.first()->intervalMul(), start.interval);
        EXPECT_EQ(meshes.first()->thicknessMul(), start.thickness);

        view.setHasChanges(false);
        QSignalSpy renders(vEnvironment::instance(), &vEnvironment::startRender);
        QSlider* s = slider(c.slider);
        dragTo(s, s->value());
        EXPECT_NEAR(meshes.first()->intervalMul(), c.expected.interval, 1e-12);
        EXPECT_NEAR(meshes.first()->thicknessMul(), c.expected.thickness, 1e-12);
        EXPECT_EQ(meshes.first()->rotationMul(), c.expected.rotation);
        EXPECT_EQ(renders.count(), 1);
        EXPECT_TRUE(view.hasChanges());
        EXPECT_EQ(view.undoStack()->count(), 0);

        // Selected again, the group shows what was let go.
        view.unselectAll(true);
        select({meshes.first()});
        expectShown(shown(), expectedShown(c.expected));
        if (QLatin1String(c.slider) == QLatin1String("rotationSlider")) {
            EXPECT_EQ(rotation()->value(), c.r);
        }
    }
}

TEST_F(Sliders, OnlyOneStrokesGroupEnablesThem)
{
    select({meshes.first()});
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true}));
    select({meshes.first(), meshes.last()});
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false}));
    select({meshes.last()});
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true}));
    // One object that is no strokes group.
    const TGraphicsGroup plain;
    document.model()->addChild(plain);
    select({plain});
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false}));
    view.unselectAll(true);
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false}));

    // The group last shown is kept, but a disabled panel has nothing to let go.
    set(meshes.last(), {1.0, 1.0, -120.0});
    select({meshes.last()});
    EXPECT_EQ(rotation()->value(), 90);
    EXPECT_EQ(QSettings(QStringLiteral("project_config"), QString()).value(QStringLiteral("rotation_mul")).toInt(), 90);
}

// ------------------------------------------------------------ presets editor

TEST(PresetsEditor, HostsTheBrowserForEditingAndOnlyCloses)
{
    TempSettings settings;
    PresetsEditDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Presets editor"));
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    auto* frame = dialog.findChild<PresetsFrame*>(QStringLiteral("presetsFrame"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mode(), PresetsFrame::EditMode);
    EXPECT_FALSE(frame->isWindow());
    auto* tabs = frame->findChild<QTabWidget*>(QStringLiteral("presetsTab"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 4);
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(testsupport::showAndWait(dialog));

    // A double-clicked preset is renamed in its properties dialog; Cancel in
    // the editor keeps the change.
    auto* list = tabs->widget(0)->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 1);
    const QString before = list->item(1)->text();
    int answered = 0;
    struct Filter : QObject {
        int* answered;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* d = qobject_cast<QDialog*>(watched);
            if (d && event->type() == QEvent::Show && d->objectName() == QLatin1String("PresetProperties")) {
                ++*answered;
                d->findChild<QLineEdit*>(QStringLiteral("captionEdit"))->setText(QStringLiteral("renamed here"));
                QMetaObject::invokeMethod(d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                                              ->button(QDialogButtonBox::Ok),
                                          "click", Qt::QueuedConnection);
            }
            return false;
        }
    } filter;
    filter.answered = &answered;
    qApp->installEventFilter(&filter);
    // A double click is a press on the item, then the second click.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    qApp->removeEventFilter(&filter);
    EXPECT_EQ(answered, 1);
    EVENTUALLY_EQ(list->item(1)->text(), QStringLiteral("renamed here"));

    QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EVENTUALLY(!dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("renamed here"));

    // The built-in packages are shared by the process: the name goes back.
    const vPresetTemplate preset(
        TGraphicsBase(vEnvironment::_stored_objects.value(list->item(1)->data(Qt::UserRole + 1).toUInt())));
    if (!preset.isNull()) {
        preset->setCaption(before);
        emit vEnvironment::instance()->presetChanged(preset);
    }

    ASSERT_TRUE(testsupport::showAndWait(dialog));
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EVENTUALLY(!dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}
