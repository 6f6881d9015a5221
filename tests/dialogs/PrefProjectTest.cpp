// The project page of the preferences: the export mode with its count per
// millimetre, the optimisation fields, the deprecated tools' warning, the
// help language and the document's source switch.

#include "PreferencesScene.h"

#include <QLocale>

namespace {

using namespace preftest;

// Works the project page's controls by mouse and keyboard, then compares the labels and fields
// with the project store. Most tests follow one path: fill or clear the store, open the dialog,
// change something, and check that the store or document moves only after clickOk(). One spin box
// and one label serve both counted export modes, so the chosen mode decides which stored count
// they stand for. The source switch differs in that it acts on the open document and announces the
// change through vEnvironment.
class ProjectPage : public PreferencesTest
{
protected:
    QLabel* perMmLabel() const { return child<QLabel>("expLabel"); }
    // Moves a drop-down's selection with the arrow keys.
    void step(QComboBox* box, Qt::Key key, int times = 1)
    {
        // Key steps make the combo box emit activated() as a person's choice does, which
        // setCurrentIndex() would not.
        box->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < times; ++i)
            QTest::keyClick(box, key);
    }
};

TEST_F(ProjectPage, StrokedShapesStoreOnlyTheLineCount)
{
    openDialog();
    EXPECT_TRUE(dialog->projectPage()->isVisible());
    EXPECT_EQ(combo("exportStrokesMode")->currentText(), QStringLiteral("Filled shapes"));
    EXPECT_FALSE(spin("expParam")->isVisible());
    // The modes run Filled, Stroked, Zigzag as 0, 1 and 2, so one step down gives the 1 that is
    // stored below.
    step(combo("exportStrokesMode"), Qt::Key_Down);
    EXPECT_EQ(combo("exportStrokesMode")->currentText(), QStringLiteral("Stroked shapes"));
    EXPECT_TRUE(spin("expParam")->isVisible());
    EXPECT_EQ(perMmLabel()->text(), QStringLiteral("Lines on 1 mm:"));
    EXPECT_DOUBLE_EQ(spin("expParam")->value(), 5);
    clickOk();
    const QSettings store = projectStore();
    // The untouched default of 5 is stored as well, but only under the key of the chosen mode.
    EXPECT_EQ(store.value(QStringLiteral("lines_on_mm")).toInt(), 5);
    EXPECT_EQ(store.value(QStringLiteral("export_strokes_mode")).toInt(), 1);
    EXPECT_FALSE(store.contains(QStringLiteral("zigzag_on_mm")));
}

TEST_F(ProjectPage, SwitchingTheModeShowsTheStoredCountAgain)
{
    // Each call makes a temporary QSettings that writes its value out when the statement ends,
    // before the dialog reads it.
    projectStore().setValue(QStringLiteral("lines_on_mm"), 7.0);
    projectStore().setValue(QStringLiteral("export_strokes_mode"), 1);
    openDialog();
    EXPECT_DOUBLE_EQ(spin("expParam")->value(), 7);
    typeInto(spin("expParam"), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(spin("expParam")->value(), 12);
    step(combo("exportStrokesMode"), Qt::Key_Down);
    EXPECT_EQ(perMmLabel()->text(), QStringLiteral("Zigzag on 1 mm:"));
    // Nothing is stored for zigzag, so the default of 5 shows, not the 12 typed for lines.
    EXPECT_DOUBLE_EQ(spin("expParam")->value(), 5);
    step(combo("exportStrokesMode"), Qt::Key_Up);
    EXPECT_EQ(perMmLabel()->text(), QStringLiteral("Lines on 1 mm:"));
    // The typed 12 was never confirmed with OK, so coming back to lines reads the stored 7 again.
    EXPECT_DOUBLE_EQ(spin("expParam")->value(), 7);
    step(combo("exportStrokesMode"), Qt::Key_Up);
    EXPECT_FALSE(perMmLabel()->isVisible());
}

// The export divides by the count: no count below 1 is shown or stored.
TEST_F(ProjectPage, CountsPerMillimetreAreAtLeastOne)
{
    // The stored mode picks which key the shared spin box shows: mode 1 reads the lines and mode 2
    // the zigzags. 0 and -4 rise to 1, and 500 falls to 100.
    const struct
    {
        const char* key;
        int mode;
        QVariant stored;
        const char* typed;
        int expected;
    } cases[] = {
        {"lines_on_mm", 1, QVariant(0.0), nullptr, 1},
        {"zigzag_on_mm", 2, QVariant(-4), nullptr, 1},
        {"zigzag_on_mm", 2, QVariant(500), nullptr, 100},
    };
    for (const auto& c : cases) {
        {
            // Ends before the dialog opens, so the values are written out, and starts empty, so no
            // count from an earlier case remains.
            QSettings store = projectStore();
            store.clear();
            store.setValue(QLatin1String(c.key), c.stored);
            store.setValue(QStringLiteral("export_strokes_mode"), c.mode);
        }
        openDialog();
        if (c.typed)
            typeInto(spin("expParam"), QLatin1String(c.typed));
        EXPECT_DOUBLE_EQ(spin("expParam")->value(), c.expected) << c.key;
        clickOk();
        EXPECT_EQ(projectStore().value(QLatin1String(c.key)).toInt(), c.expected) << c.key;
    }
}

TEST_F(ProjectPage, OptimisationShowsItsFields)
{
    openDialog();
    QCheckBox* box = check("checkOptimization");
    // Its fields follow only while it is on: the switch ends its own text.
    EXPECT_EQ(box->text(), QStringLiteral("Optimization"));
    const QList<QWidget*> fields = {child<QWidget>("widgetOptimization"), spin("expError"), child<QLabel>("labelError")};
    for (QWidget* f : fields)
        EXPECT_FALSE(f->isVisible()) << f->objectName().toStdString();
    // Only the indicator and its text react to a click. The centre of a check box stretched wider
    // than its text can miss both, so the click lands near the left edge.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(20, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
    for (QWidget* f : fields)
        EXPECT_TRUE(f->isVisible()) << f->objectName().toStdString();
    typeInto(spin("expError"), QStringLiteral("0.05"));
    // Nothing is stored before OK.
    EXPECT_FALSE(projectStore().contains(QStringLiteral("optimization_on")));
    EXPECT_FALSE(projectStore().contains(QStringLiteral("export_reduce_error")));
    // Off and on again: hiding the fields must not lose the typed 0.05, which OK is expected to
    // store at the end.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(20, box->height() / 2));
    for (QWidget* f : fields)
        EXPECT_FALSE(f->isVisible()) << f->objectName().toStdString();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(20, box->height() / 2));
    clickOk();
    EXPECT_TRUE(projectStore().value(QStringLiteral("optimization_on")).toBool());
    EXPECT_DOUBLE_EQ(projectStore().value(QStringLiteral("export_reduce_error")).toDouble(), 0.05);
}

// The warning stands in front of the dialog, in colours of its own that can
// be read over the dialog's dark ground, and says when the tools come and go.
TEST_F(ProjectPage, DeprecatedToolsWarnInFrontOfTheDialog)
{
    openDialog();
    QCheckBox* box = check("rasterMask");
    BoxAnswerer boxes;
    const QString shown = QStringLiteral(
        "Mask Lasso, Mask Painter and Vector Mask are deprecated and may be removed in a later version. "
        "They appear in the Tools menu and the tool bar when you close Preferences with OK.");
    const QString hidden = QStringLiteral("Mask Lasso, Mask Painter and Vector Mask leave the Tools menu and the tool "
                                          "bar when you close Preferences with OK.");
    // Odd clicks switch the tools on and even ones off, each with its own message. Three clicks
    // show both texts and end switched on, so OK has true to store.
    for (int click = 1; click <= 3; ++click) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(20, box->height() / 2));
        // The count runs on over all clicks, so equality also rules out a second box for the same
        // click.
        PREF_WAIT(boxes.seen().count == click);
        EXPECT_EQ(boxes.seen().title, QStringLiteral("Deprecated Tools"));
        EXPECT_EQ(boxes.seen().text, click % 2 ? shown : hidden);
        EXPECT_EQ(boxes.seen().parent.data(), dialog.get());
        EXPECT_GE(inkContrast(boxes.seen().textShown), 4.5) << click;
    }
    EXPECT_FALSE(projectStore().contains(QStringLiteral("raster_mask_tools")));
    clickOk();
    EXPECT_TRUE(projectStore().value(QStringLiteral("raster_mask_tools")).toBool());
}

// Without a stored choice, or with one that names no language, the page
// shows what the help would use and stores nothing before OK.
TEST_F(ProjectPage, LanguageFollowsTheLocaleUntilChosen)
{
    // Worked out from the machine's own locale, so the test holds wherever it runs.
    const int byLocale = vEnvironment::languageForCountry(QLocale::system().country());
    const struct
    {
        const char* what;
        QVariant stored;
        int shown;
        bool helpAgrees; // the help reads a value it knows the same way
    } cases[] = {
        {"absent", QVariant(), byLocale, true}, {"English", 1, 1, true}, {"Russian", 2, 2, true},
        {"zero", 0, byLocale, true},            {"seven", 7, byLocale, false},
        {"text", QStringLiteral("abc"), byLocale, true},
    };
    for (const auto& c : cases) {
        {
            QSettings store = projectStore();
            store.clear();
            // An invalid QVariant stands for no entry at all, which is not the same as a stored 0.
            if (c.stored.isValid())
                store.setValue(QStringLiteral("language"), c.stored);
        }
        const auto before = contents(projectStore());
        openDialog();
        // Languages count from 1 and list entries from 0.
        EXPECT_EQ(combo("langComboBox")->currentIndex(), c.shown - 1) << c.what;
        if (c.helpAgrees) {
            EXPECT_EQ(vEnvironment::language(), c.shown) << c.what;
        }
        clickCancel();
        // Comparing the whole store, not just the language key, shows that opening and cancelling
        // wrote nothing at all.
        EXPECT_EQ(contents(projectStore()), before) << c.what;
    }
    // A choice is stored with OK.
    openDialog();
    // The store still holds "abc", so the list starts at the locale's language and one step
    // reaches the other one. 3 - byLocale names it: 1 gives 2, and 2 gives 1.
    step(combo("langComboBox"), byLocale == 1 ? Qt::Key_Down : Qt::Key_Up);
    clickOk();
    EXPECT_EQ(projectStore().value(QStringLiteral("language")).toInt(), 3 - byLocale);
}

TEST_F(ProjectPage, SourceSwitchesTheDocumentOnOkOnly)
{
    // The switch to None can only be seen if the document starts without a single workspace.
    ASSERT_FALSE(document.isSigleWorkspace());
    openDialog();
    QComboBox* source = combo("sourceBox");
    EXPECT_TRUE(source->isEnabled());
    EXPECT_EQ(source->currentText(), QStringLiteral("Image"));
    // Set up before the step, so that an announcement made too early, on the selection alone,
    // would be counted.
    QSignalSpy announced(vEnvironment::instance(), &vEnvironment::preferencesChanged);
    step(source, Qt::Key_Up);
    EXPECT_EQ(source->currentText(), QStringLiteral("None"));
    EXPECT_FALSE(document.isSigleWorkspace());
    EXPECT_EQ(announced.count(), 0);
    clickOk();
    EXPECT_TRUE(document.isSigleWorkspace());
    EXPECT_EQ(announced.count(), 1);

    openDialog();
    EXPECT_EQ(combo("sourceBox")->currentText(), QStringLiteral("None"));
    // Drops the dialog without OK, so the next one opens afresh with no current widget.
    dialog.reset();

    // No document: nothing to switch, and OK touches nothing missing.
    vEnvironment::setCurrentGLWidget(nullptr);
    openDialog();
    EXPECT_FALSE(combo("sourceBox")->isEnabled());
    clickOk();
    // The document keeps the state from the first OK, as this one had no current widget to act on.
    EXPECT_TRUE(document.isSigleWorkspace());
}

} // namespace
