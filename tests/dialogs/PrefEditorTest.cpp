// The editor page of the preferences: limits, backup and colours from the
// store, the coupling of each minimum with its maximum, and the shortcut
// table, all through the dialog's own controls.

#include "PreferencesScene.h"

namespace {

using namespace preftest;

// Drives the editor page through its own widgets and judges it by three things: what the controls
// show, what clickOk() leaves in the organisation store, and what it leaves on the actions. A test
// seeds stored values or shortcuts before openEditor(), because the page is expected to show them
// as soon as it opens. Edits stay inside the dialog until OK. Tests that use the shortcut table
// must also bring tab 1 to the front before they give the table focus.
class EditorPage : public PreferencesTest
{
protected:
    void openEditor()
    {
        openDialog();
        choosePage(QStringLiteral("Editor"));
        PREF_WAIT(dialog->editorPage()->isVisible());
    }
};

TEST_F(EditorPage, ShowsDefaultsWhileNothingIsStored)
{
    openEditor();
    const struct
    {
        const char* name;
        double value;
    } fields[] = {{"thicknessMin", 0}, {"thicknessMax", 2}, {"intervalMin", 0.1}, {"intervalMax", 2},
                  {"maxTerminalEdit", 10}};
    for (const auto& f : fields) {
        EXPECT_DOUBLE_EQ(spin(f.name)->value(), f.value) << f.name;
        EXPECT_EQ(spin(f.name)->suffix(), QStringLiteral("mm")) << f.name;
    }
    EXPECT_FALSE(check("saveBackup")->isChecked());
    for (const char* name : {"selectedColor", "frameColor"})
        EXPECT_EQ(child<QtColorPicker>(name)->currentColor(), QColor(QStringLiteral("#a4cdfd"))) << name;
    EXPECT_FALSE(combo("comboBox")->isEnabled());
    // A child of a hidden page is never visible; openEditor() has waited for the page, so a hidden
    // page cannot be what makes this pass.
    EXPECT_FALSE(combo("boxPaintingQuality")->isVisible());
}

// Stored values outside a field's range show clamped, and OK writes back
// what is shown.
TEST_F(EditorPage, StoredValuesOutsideTheRangeAreClamped)
{
    // One case for each bound tried: 12 comes down to 10, 500 to 100, and 0 rises to 1 or 0.01. A
    // maximum thickness of -3 rises to 0.01, not 0, so it stays above the default minimum of 0.
    const struct
    {
        const char* key;
        QVariant stored;
        const char* field;
        double shown;
    } cases[] = {
        {"thicknessMin", 12.0, "thicknessMin", 10},
        {"termNodesMax", 500.0, "maxTerminalEdit", 100},
        {"termNodesMax", 0.0, "maxTerminalEdit", 1},
        {"intervalMin", 0.0, "intervalMin", 0.01},
        {"thicknessMax", -3.0, "thicknessMax", 0.01},
    };
    for (const auto& c : cases) {
        {
            // The block destroys the QSettings, which writes its changes out, before the dialog
            // opens. Clearing first drops what the previous case's OK stored.
            QSettings store = organisationStore();
            store.clear();
            store.setValue(QLatin1String(c.key), c.stored);
        }
        openEditor();
        EXPECT_DOUBLE_EQ(spin(c.field)->value(), c.shown) << c.key;
        clickOk();
        // The stored number was out of range, so finding the clamped one here proves that OK wrote
        // the field back.
        EXPECT_DOUBLE_EQ(organisationStore().value(QLatin1String(c.key)).toDouble(), c.shown) << c.key;
    }
}

TEST_F(EditorPage, MinimumLiftsItsMaximumAndTheRangeNeverClosesToAPoint)
{
    openEditor();
    // 3 is above the default maximum of 2, so the maximum must rise with it.
    typeInto(spin("thicknessMin"), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(spin("thicknessMax")->value(), 3);
    // The reverse does not hold: a maximum of 1 under a minimum of 3 ends at 3 and leaves the
    // minimum alone. Thickness may therefore meet its minimum when that is above 0.
    typeInto(spin("thicknessMax"), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(spin("thicknessMax")->value(), 3);

    // The Properties panel's interval slider divides by the width of the
    // interval range, and its thickness slider by the maximum thickness.
    const struct
    {
        const char* minField;
        const char* maxField;
        const char* typed;
    } cases[] = {
        {"intervalMin", "intervalMax", "0.5"},
        {"intervalMin", "intervalMax", "2"},
        {"intervalMin", "intervalMax", "10"},
        {"thicknessMin", "thicknessMax", "0"},
    };
    // The cases share one dialog, so each starts from the values the last one left. Typing 0 as
    // the maximum tries to close the range: with a minimum of 0.5 the maximum must still end above
    // 0.5.
    for (const auto& c : cases) {
        typeInto(spin(c.minField), QLatin1String(c.typed));
        typeInto(spin(c.maxField), QStringLiteral("0"));
        const double low = spin(c.minField)->value();
        const double high = spin(c.maxField)->value();
        EXPECT_GT(high, low) << c.minField << " " << c.typed;
        EXPECT_GT(high, 0) << c.maxField;
    }
    clickOk();
    const QSettings store = organisationStore();
    // The small margin lets a minimum of exactly 10 pass the strict comparison.
    EXPECT_LT(store.value(QStringLiteral("thicknessMin")).toDouble(), 10.0 + 1e-9);
    EXPECT_GT(store.value(QStringLiteral("thicknessMax")).toDouble(), 0);
}

TEST_F(EditorPage, ShortcutTableListsTheActionsWithHeadingsLocked)
{
    openEditor();
    QTableWidget* t = table();
    // Headings count as entries of the list too, so rows and actions match one to one.
    ASSERT_EQ(t->rowCount(), actions.size());
    EXPECT_EQ(cell(0, 0), QStringLiteral("File"));
    EXPECT_EQ(cell(rowOf(open), 0), QStringLiteral("   Open"));
    EXPECT_EQ(cell(rowOf(open), 1), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(cell(rowOf(render), 1), QString());
    // Rows 0 and 4 are the headings; without item flags their cells can be neither selected nor
    // edited.
    for (int row : {0, 4}) {
        for (int column : {0, 1})
            EXPECT_EQ(t->item(row, column)->flags(), Qt::NoItemFlags) << row << "," << column;
        EXPECT_TRUE(t->item(row, 0)->font().bold());
    }
    dialog->editorPage()->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(testsupport::focusAndWait(*t));
    // A click and F2 on a heading open no editor.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(t->item(0, 1)).center());
    QTest::keyClick(t, Qt::Key_F2);
    // Gives an editor time to appear; checking at once could pass before it had opened.
    QTest::qWait(50);
    // An open cell editor would be a line edit holding the focus.
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(cell(0, 1), QString());

}

TEST_F(EditorPage, ShortcutEditsTakeEffectOnOk)
{
    // A refused key puts Ctrl+S back in the cell, with a message only when another action holds
    // that key. The tool tip is rewritten only where a new key is set; emptying the cell removes
    // the shortcut but keeps the text.
    const struct
    {
        const char* what;
        const char* typed;
        const char* shown;     // the cell after the edit
        const char* shortcut;  // Save's shortcut after OK
        const char* toolTip;   // Save's tool tip after OK
        const char* holder;    // the action a message names, if one comes
    } cases[] = {
        {"new key", "Ctrl+Shift+K", "Ctrl+Shift+K", "Ctrl+Shift+K", "Save (Ctrl+Shift+K)", nullptr},
        {"normalised", "ctrl+shift+j", "Ctrl+Shift+J", "Ctrl+Shift+J", "Save (Ctrl+Shift+J)", nullptr},
        {"held by Open", "Ctrl+O", "Ctrl+S", "Ctrl+S", "Save the project", "Open"},
        {"held by Undo", "Ctrl+Z", "Ctrl+S", "Ctrl+S", "Save the project", "Undo"},
        {"no key", "Ctrl+Blorp", "Ctrl+S", "Ctrl+S", "Save the project", nullptr},
        {"emptied", "", "", "", "Save the project", nullptr},
    };
    for (const auto& c : cases) {
        // The previous case's OK may have changed Save, and the table takes its keys from the
        // actions, so both are put back before the dialog opens.
        save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        save->setToolTip(QStringLiteral("Save the project"));
        openEditor();
        dialog->editorPage()->tabs()->setCurrentIndex(1);
        ASSERT_TRUE(testsupport::focusAndWait(*table()));
        // Must exist before the edit, which can raise the message box it records.
        BoxAnswerer boxes;
        editCell(rowOf(save), 1, QLatin1String(c.typed));
        if (c.holder) {
            PREF_WAIT(boxes.seen().count == 1);
            EXPECT_TRUE(boxes.seen().text.contains(QLatin1String(c.holder))) << c.what;
            EXPECT_EQ(boxes.seen().parent ? boxes.seen().parent->window() : nullptr, dialog.get()) << c.what;
        } else {
            QTest::qWait(20);
            EXPECT_EQ(boxes.seen().count, 0) << c.what;
        }
        EXPECT_EQ(cell(rowOf(save), 1), QLatin1String(c.shown)) << c.what;
        // Nothing is in force before OK.
        EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S"))) << c.what;
        clickOk();
        // Portable text reads the same on every platform, while native text may use other key
        // names.
        EXPECT_EQ(save->shortcut().toString(QKeySequence::PortableText), QLatin1String(c.shortcut)) << c.what;
        EXPECT_EQ(save->toolTip(), QLatin1String(c.toolTip)) << c.what;
        EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O"))) << c.what;
        EXPECT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z"))) << c.what;
    }
}

TEST_F(EditorPage, ResetShortcutsRestoresTheStoredOnes)
{
    // Holds keys by action name. It is synced before the dialog opens so that the reset button can
    // read them.
    QSettings stored(QStringLiteral("actions"), QStringLiteral("default_actions"));
    stored.setValue(QStringLiteral("Save"), QStringLiteral("Ctrl+Alt+S"));
    stored.setValue(QStringLiteral("Render"), QStringLiteral("F5"));
    stored.sync();
    openEditor();
    dialog->editorPage()->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(testsupport::focusAndWait(*table()));
    // Two unsaved edits: the reset must replace Save's, which has a stored key, and leave Open's.
    editCell(rowOf(save), 1, QStringLiteral("Ctrl+Shift+K"));
    editCell(rowOf(open), 1, QStringLiteral("Ctrl+Shift+O"));
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    EXPECT_EQ(cell(rowOf(save), 1), QStringLiteral("Ctrl+Alt+S"));
    EXPECT_EQ(cell(rowOf(render), 1), QStringLiteral("F5"));
    // Open has no stored key and keeps the edit.
    EXPECT_EQ(cell(rowOf(open), 1), QStringLiteral("Ctrl+Shift+O"));
    clickOk();
    EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    EXPECT_EQ(render->shortcut(), QKeySequence(QStringLiteral("F5")));
    // Render had no shortcut before, so a key brought in by the reset reaches the tool tip just as
    // a typed one does.
    EXPECT_EQ(render->toolTip(), QStringLiteral("Render (F5)"));
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
}

} // namespace
