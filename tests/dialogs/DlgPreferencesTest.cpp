// The preferences dialog: its pages, OK storing every key of the settings
// table and announcing once, the readers finding what OK stored, and Cancel
// leaving every key, the document and every shortcut as they were.

#include "PreferencesScene.h"

#include "dialogs/ColorPickerPopup.h"
#include "panels/vDataProvider.h"
#include "plugins/PluginsWidget.h"

#include <QLocale>
#include <QSet>

#include <functional>

namespace {

using namespace preftest;

// Adds mouse and keyboard input helpers to the shared fixture, so that the tests change controls
// through events instead of setters. They are public because the lambdas in CancelChangesNothing
// call them from outside, through a Preferences reference.
class Preferences : public PreferencesTest
{
public:
    // Opens a colour button's popup with a click and picks with the keys.
    void pickWithKeys(const char* name, const QList<Qt::Key>& keys)
    {
        auto* picker = child<QtColorPicker>(name);
        QTest::mouseClick(picker, Qt::LeftButton);
        // Visibility alone is not enough: the keys below go to whatever widget has the focus, so
        // the wait also requires that widget to be a direct child of the popup.
        PREF_WAIT(picker->popup()->isVisible() && QApplication::focusWidget()
                  && QApplication::focusWidget()->parentWidget() == picker->popup());
        // The focus widget is looked up again for each key, so the keys follow the focus if an
        // arrow moves it to another swatch.
        for (Qt::Key key : keys)
            QTest::keyClick(QApplication::focusWidget(), key);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Returns only once the popup has closed, so that the next input does not meet a popup
        // still on screen.
        PREF_WAIT(!picker->popup()->isVisible());
    }
    // Clicks 20 pixels from the left edge and not in the centre, the default of mouseClick: a
    // check box reacts only over its indicator and label, and a wide box with a short label would
    // miss a centre click.
    void click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(20, box->height() / 2)); }
    void stepCombo(const char* name, Qt::Key key)
    {
        // Sends the key to the closed combo box, where Up or Down moves the current row by one and
        // stops at the ends. The result therefore depends on the row that was current before.
        QComboBox* box = combo(name);
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(box, key);
    }
};

TEST_F(Preferences, ListsThreePagesAndOpensOnProject)
{
    openDialog();
    QTreeWidget* list = dialog->pageList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const char* titles[] = {"Project", "Editor", "Plugins"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->topLevelItem(i)->text(0), QLatin1String(titles[i]));
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Preferences"));

    // Editor comes twice in a row to check that choosing the current row again keeps its page.
    // Project comes last, so the start page is also reached by a choice and not just by opening
    // the dialog.
    const struct
    {
        const char* row;
        QWidget* page;
    } cases[] = {{"Editor", dialog->editorPage()},
                 {"Editor", dialog->editorPage()},
                 {"Plugins", dialog->pluginsPage()},
                 {"Project", dialog->projectPage()}};
    EXPECT_TRUE(dialog->projectPage()->isVisible());
    for (const auto& c : cases) {
        choosePage(QLatin1String(c.row));
        PREF_WAIT(c.page->isVisible());
        // The casts give the braced list a single element type, which the range loop needs. Each
        // pass checks all three pages, so a page left visible under the chosen one fails too.
        for (QWidget* other : {static_cast<QWidget*>(dialog->projectPage()), static_cast<QWidget*>(dialog->editorPage()),
                               static_cast<QWidget*>(dialog->pluginsPage())})
            EXPECT_EQ(other->isVisible(), other == c.page) << c.row;
    }
    // The last case left the Project page showing, so this checks that PrefExport stays hidden
    // even there.
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("PrefExport"))->isVisible());
}

// Every key of the settings table is written by OK, each to its store.
TEST_F(Preferences, OkStoresEveryKeyAndAnnouncesOnce)
{
    openDialog();
    QSignalSpy announced(vEnvironment::instance(), &vEnvironment::preferencesChanged);
    // Project page.
    pickWithKeys("backgroundColor", {Qt::Key_Right});
    // Two steps down from the unset store lead to the 2 expected in the table. The count typed
    // next is then expected under zigzag_on_mm, and a lines_on_mm key would fail the comparison of
    // key sets further down.
    stepCombo("exportStrokesMode", Qt::Key_Down);
    stepCombo("exportStrokesMode", Qt::Key_Down);
    typeInto(spin("expParam"), QStringLiteral("8"));
    click(check("checkOptimization"));
    typeInto(spin("expDetails"), QStringLiteral("3"));
    typeInto(spin("expError"), QStringLiteral("0.2"));
    // The store holds no language yet, so the test steps away from the one that belongs to the
    // system's country. The stored result is 3 - byLocale: 1 becomes 2 and 2 becomes 1, which
    // makes the expected value differ from the default on either kind of machine.
    const int byLocale = vEnvironment::languageForCountry(QLocale::system().country());
    stepCombo("langComboBox", byLocale == 1 ? Qt::Key_Down : Qt::Key_Up);
    {
        // The answerer exists before the click because the click itself brings up the message box.
        // The block ends its life once that one box has been counted.
        BoxAnswerer boxes;
        click(check("rasterMask"));
        PREF_WAIT(boxes.seen().count == 1);
    }
    // Editor page.
    choosePage(QStringLiteral("Editor"));
    PREF_WAIT(dialog->editorPage()->isVisible());
    typeInto(spin("thicknessMin"), QStringLiteral("1.5"));
    typeInto(spin("thicknessMax"), QStringLiteral("4"));
    typeInto(spin("intervalMin"), QStringLiteral("0.3"));
    typeInto(spin("intervalMax"), QStringLiteral("5"));
    typeInto(spin("maxTerminalEdit"), QStringLiteral("20"));
    click(check("saveBackup"));
    pickWithKeys("selectedColor", {Qt::Key_Left});
    pickWithKeys("frameColor", {Qt::Key_Up});
    // Nothing may be announced or stored while the controls change. The empty stores also prove
    // that every key found later was written by OK.
    EXPECT_EQ(announced.count(), 0);
    EXPECT_TRUE(organisationStore().allKeys().isEmpty());
    EXPECT_TRUE(projectStore().allKeys().isEmpty());
    clickOk();
    EXPECT_EQ(announced.count(), 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));

    enum Store { Organisation, Project };
    // The type of the expected value matters as much as its number, since it picks the comparison
    // below: 20.0 is compared as a double, 8 as an integer. No step above touches
    // painting_quality, yet OK has to write it.
    const struct
    {
        const char* key;
        Store store;
        QVariant expected;
    } table[] = {
        {"thicknessMin", Organisation, 1.5},
        {"thicknessMax", Organisation, 4.0},
        {"intervalMin", Organisation, 0.3},
        {"intervalMax", Organisation, 5.0},
        {"termNodesMax", Organisation, 20.0},
        {"saveBackup", Organisation, true},
        {"painting_quality", Organisation, 0},
        // The swatch left of the custom #a4cdfd, and the one above it.
        {"selected_color", Organisation, QColor(QStringLiteral("#603913"))},
        {"frame_color", Organisation, QColor(QStringLiteral("#002157"))},
        // The swatch right of white.
        {"project_back_color", Project, QColor(QStringLiteral("#ebebeb"))},
        {"export_strokes_mode", Project, 2},
        {"zigzag_on_mm", Project, 8},
        {"export_reduce_details", Project, 3.0},
        {"export_reduce_error", Project, 0.2},
        {"optimization_on", Project, true},
        {"language", Project, 3 - byLocale},
        {"raster_mask_tools", Project, true},
    };
    QStringList written;
    for (const auto& row : table) {
        // The store is opened afresh for each row. QSettings cannot be copied, so this line relies
        // on both helpers returning it by value, which builds the result in place.
        const QSettings store = row.store == Organisation ? organisationStore() : projectStore();
        const QString key = QLatin1String(row.key);
        // Presence is asserted before the value is read: a missing key gives an invalid QVariant
        // that converts to 0 or false, and the painting_quality row would pass without anything
        // stored.
        ASSERT_TRUE(store.contains(key)) << row.key;
        written << key;
        const QVariant value = store.value(key);
        // The stored value is converted to the expected type before comparing, because a settings
        // file can hand numbers and flags back as text.
        switch (row.expected.userType()) {
        case QMetaType::QColor:
            EXPECT_EQ(value.value<QColor>(), row.expected.value<QColor>()) << row.key;
            break;
        case QMetaType::Double:
            EXPECT_NEAR(value.toDouble(), row.expected.toDouble(), 1e-9) << row.key;
            break;
        case QMetaType::Bool:
            EXPECT_EQ(value.toBool(), row.expected.toBool()) << row.key;
            break;
        default:
            EXPECT_EQ(value.toInt(), row.expected.toInt()) << row.key;
        }
    }
    // Nothing outside the table, and the mode's other count left alone.
    // (The project store also lists the organisation-wide keys.)
    const QStringList all = projectStore().allKeys();
    // Compared as sets because the order of keys carries no meaning. The check works both ways: an
    // extra key fails it just as a missing one does.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), QSet<QString>(written.begin(), written.end()));

    // The readers find what OK stored.
    vDataProvider provider;
    EXPECT_DOUBLE_EQ(provider.getDoubleValue(QVariant(), vDataProvider::IntervalMinValue), 0.3);
    EXPECT_DOUBLE_EQ(provider.getDoubleValue(QVariant(), vDataProvider::IntervalMaxValue), 5.0);
    EXPECT_DOUBLE_EQ(provider.getDoubleValue(QVariant(), vDataProvider::ThicknessMaxValue), 4.0);
    EXPECT_DOUBLE_EQ(provider.getDoubleValue(QVariant(), vDataProvider::TerminalNodesMax), 20.0);
    EXPECT_EQ(document.color(), QColor(QStringLiteral("#ebebeb")));
    EXPECT_EQ(vEnvironment::language(), 3 - byLocale);
    // The reader returns the stored number scaled, so the 1.5 typed into thicknessMin comes back
    // as 1.5 * 2.83 = 4.245.
    EXPECT_NEAR(vEnvironment::minThickness(), 1.5 * 2.83, 1e-9);
}

// Whatever is changed, Cancel leaves every key, the document's flag and
// every shortcut as they were, and announces nothing.
TEST_F(Preferences, CancelChangesNothing)
{
    const std::function<void(Preferences&)> noChange = [](Preferences&) {};
    // Each change receives the running fixture as its argument, which lets the lambdas do without
    // captures. The control name labels failures and also decides which page is opened first.
    const struct
    {
        const char* control;
        std::function<void(Preferences&)> change;
    } cases[] = {
        {"nothing", noChange},
        {"sourceBox", [](Preferences& t) { t.stepCombo("sourceBox", Qt::Key_Up); }},
        {"backgroundColor", [](Preferences& t) { t.pickWithKeys("backgroundColor", {Qt::Key_Down}); }},
        {"exportStrokesMode", [](Preferences& t) { t.stepCombo("exportStrokesMode", Qt::Key_Down); }},
        {"expParam",
         [](Preferences& t) {
             t.stepCombo("exportStrokesMode", Qt::Key_Down);
             typeInto(t.spin("expParam"), QStringLiteral("9"));
         }},
        {"checkOptimization", [](Preferences& t) { t.click(t.check("checkOptimization")); }},
        {"expDetails",
         [](Preferences& t) {
             t.click(t.check("checkOptimization"));
             typeInto(t.spin("expDetails"), QStringLiteral("4"));
         }},
        {"expError",
         [](Preferences& t) {
             t.click(t.check("checkOptimization"));
             typeInto(t.spin("expError"), QStringLiteral("0.05"));
         }},
        {"rasterMask",
         [](Preferences& t) {
             BoxAnswerer boxes;
             t.click(t.check("rasterMask"));
             PREF_WAIT(boxes.seen().count == 1);
         }},
        {"langComboBox", [](Preferences& t) { t.stepCombo("langComboBox", Qt::Key_Down); }},
        {"langComboBox up", [](Preferences& t) { t.stepCombo("langComboBox", Qt::Key_Up); }},
        {"saveBackup", [](Preferences& t) { t.click(t.check("saveBackup")); }},
        {"thicknessMin", [](Preferences& t) { typeInto(t.spin("thicknessMin"), QStringLiteral("5")); }},
        {"thicknessMax", [](Preferences& t) { typeInto(t.spin("thicknessMax"), QStringLiteral("7")); }},
        {"intervalMin", [](Preferences& t) { typeInto(t.spin("intervalMin"), QStringLiteral("1")); }},
        {"intervalMax", [](Preferences& t) { typeInto(t.spin("intervalMax"), QStringLiteral("9")); }},
        {"maxTerminalEdit", [](Preferences& t) { typeInto(t.spin("maxTerminalEdit"), QStringLiteral("50")); }},
        {"selectedColor", [](Preferences& t) { t.pickWithKeys("selectedColor", {Qt::Key_Up}); }},
        {"frameColor", [](Preferences& t) { t.pickWithKeys("frameColor", {Qt::Key_Left}); }},
        {"shortcut cell",
         [](Preferences& t) {
             t.dialog->editorPage()->tabs()->setCurrentIndex(1);
             // A failed ASSERT here leaves only the lambda. The loop still goes on to cancel the
             // dialog and make its comparisons.
             ASSERT_TRUE(testsupport::focusAndWait(*t.table()));
             // Covers both kinds of edit in one case: one action gets a new shortcut and another
             // has its shortcut cleared.
             t.editCell(t.rowOf(t.save), 1, QStringLiteral("Ctrl+Shift+K"));
             t.editCell(t.rowOf(t.undo), 1, QString());
         }},
        {"Reset Shortcuts",
         [](Preferences& t) {
             t.dialog->editorPage()->tabs()->setCurrentIndex(1);
             QTest::mouseClick(t.button("pushButton"), Qt::LeftButton);
         }},
    };
    // Puts an entry into the shortcut store, so that the comparison after Cancel can reveal a
    // removed entry as well as an added one.
    QSettings stored(QStringLiteral("actions"), QStringLiteral("default_actions"));
    stored.setValue(QStringLiteral("Open"), QStringLiteral("Ctrl+Alt+O"));
    stored.sync();
    // Cases named here need the Editor page in front before their input is sent. A new case for a
    // control on that page must be listed too, spelled exactly as in the table.
    const QStringList editorControls = {"saveBackup", "thicknessMin", "thicknessMax", "intervalMin", "intervalMax",
                                        "maxTerminalEdit", "selectedColor", "frameColor", "shortcut cell",
                                        "Reset Shortcuts"};
    for (const auto& c : cases) {
        // The snapshots are taken anew in each pass and before the dialog opens, so a write made
        // by merely opening it would show up as well.
        const auto organisation = contents(organisationStore());
        const auto project = contents(projectStore());
        const auto shortcuts = contents(QSettings(QStringLiteral("actions"), QStringLiteral("default_actions")));
        const bool single = document.isSigleWorkspace();
        QList<QKeySequence> keys;
        QStringList tips;
        for (QAction* a : actions) {
            keys << a->shortcut();
            tips << a->toolTip();
        }
        // Unlike in the OK test, the spy starts before the dialog opens, so an announcement made
        // on opening counts as a failure.
        QSignalSpy announced(vEnvironment::instance(), &vEnvironment::preferencesChanged);
        openDialog();
        if (editorControls.contains(QLatin1String(c.control))) {
            choosePage(QStringLiteral("Editor"));
            PREF_WAIT(dialog->editorPage()->isVisible());
        }
        c.change(*this);
        clickCancel();
        EXPECT_EQ(dialog->result(), int(QDialog::Rejected)) << c.control;
        EXPECT_EQ(contents(organisationStore()), organisation) << c.control;
        EXPECT_EQ(contents(projectStore()), project) << c.control;
        EXPECT_EQ(contents(QSettings(QStringLiteral("actions"), QStringLiteral("default_actions"))), shortcuts)
            << c.control;
        EXPECT_EQ(document.isSigleWorkspace(), single) << c.control;
        for (int i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(actions.at(i)->shortcut(), keys.at(i)) << c.control << " " << actions.at(i)->text().toStdString();
            EXPECT_EQ(actions.at(i)->toolTip(), tips.at(i)) << c.control;
        }
        EXPECT_EQ(announced.count(), 0) << c.control;
        dialog.reset();
        // The next case starts from stored values of every kind.
        if (QLatin1String(c.control) == QLatin1String("nothing")) {
            // The first case ran without these values, which shows that Cancel writes no defaults.
            // They are set after that pass has been compared, and the next pass includes them in
            // its own snapshots. From then on the cases also show that Cancel overwrites nothing.
            organisationStore().setValue(QStringLiteral("thicknessMin"), 0.5);
            organisationStore().setValue(QStringLiteral("selected_color"), QColor(Qt::red));
            // From this stored 1 a single Down moves to mode 2, where the OK test needed two.
            projectStore().setValue(QStringLiteral("export_strokes_mode"), 1);
            projectStore().setValue(QStringLiteral("lines_on_mm"), 3.0);
            projectStore().setValue(QStringLiteral("optimization_on"), true);
            projectStore().setValue(QStringLiteral("language"), 1);
        }
    }
}

} // namespace
