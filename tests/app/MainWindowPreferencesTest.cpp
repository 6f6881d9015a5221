// The preferences opened from the window's menu: after OK the parts of the
// window that read the settings follow them.

#include "MainWindowTestSupport.h"

#include "dialogs/ColorPickerItem.h"
#include "dialogs/ColorPickerPopup.h"
#include "dialogs/DlgPreferences.h"
#include "dialogs/PrefEditor.h"
#include "dialogs/QtColorPicker.h"
#include "panels/vDataProvider.h"
#include "view/vGLWidget.h"
#include "support/Eventually.h"
#include "support/ViewFramebuffer.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstdlib>

namespace {

using namespace windowtest;

class MainWindowPreferences : public MainWindowTest
{
};

// Runs `act` on the preferences dialog once it shows. Should `act` give up
// halfway (a failed assertion returns from it), the dialog is still open and
// its modal loop would wait forever: it is closed, with any popup over it,
// so that the test fails instead of hanging.
void onPreferences(std::function<void(DlgPreferences*)> act, int attempts = 6000)
{
    QTimer::singleShot(10, [act, attempts] {
        auto* dialog = qobject_cast<DlgPreferences*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) {
            if (attempts > 0)
                onPreferences(act, attempts - 1);
            return;
        }
        QPointer<DlgPreferences> shown(dialog);
        act(dialog);
        if (shown && shown->isVisible()) {
            ADD_FAILURE() << "the preferences dialog was still open after the steps";
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            shown->reject();
        }
    });
}

void typeInto(QDoubleSpinBox* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// Opens a colour button's popup with a click and picks with the keys.
void pickWithKeys(QtColorPicker* picker, const QList<Qt::Key>& keys)
{
    QTest::mouseClick(picker, Qt::LeftButton);
    ASSERT_TRUE(waitFor([picker] {
        return picker->popup()->isVisible() && QApplication::focusWidget()
            && QApplication::focusWidget()->parentWidget() == picker->popup();
    }));
    for (Qt::Key key : keys)
        QTest::keyClick(QApplication::focusWidget(), key);
    // Return on the popup's entry opens the modal colour dialog, which nothing
    // here answers: the keys must end on a swatch.
    ASSERT_TRUE(qobject_cast<ColorPickerItem*>(QApplication::focusWidget()))
        << "the keys left the focus off the swatches";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([picker] { return !picker->popup()->isVisible(); }));
}

int pixelsOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    return n;
}

// Pixels within a few steps of the colour on every channel: a one-pixel
// line may be blended at its ends.
int pixelsNear(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += std::abs(qRed(p) - colour.red()) <= 3 && std::abs(qGreen(p) - colour.green()) <= 3
                    && std::abs(qBlue(p) - colour.blue()) <= 3
                ? 1
                : 0;
        }
    }
    return n;
}

// Opens the Editor page of the dialog with a click on its row.
void openEditorPage(DlgPreferences* dialog)
{
    QTreeWidget* list = dialog->pageList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->topLevelItem(1)).center());
    ASSERT_TRUE(waitFor([dialog] { return dialog->editorPage()->isVisible(); }));
}

// The row of the shortcut table that lists the action.
int rowOf(QTableWidget* table, const QAction* action)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* shortcut = table->item(row, 1);
        if (shortcut && shortcut->data(Qt::DecorationRole).value<QObject*>() == action)
            return row;
    }
    return -1;
}

// Types into a cell of the table as a person does: a click on the cell, F2,
// the text over the old one in the cell's editor, Return. The editor is
// found as the table's child, whichever window holds the keyboard focus.
void typeIntoCell(QTableWidget* table, int row, int column, const QString& text)
{
    QTableWidgetItem* item = table->item(row, column);
    ASSERT_TRUE(item);
    table->scrollToItem(item);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualItemRect(item).center());
    ASSERT_EQ(table->currentItem(), item);
    QTest::keyClick(table, Qt::Key_F2);
    QPointer<QLineEdit> editor;
    auto shownEditor = [table]() -> QLineEdit* {
        for (QLineEdit* edit : table->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    };
    EVENTUALLY((editor = shownEditor()) != nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The table closes the editor once the cell has the text.
    EVENTUALLY(!editor || !editor->isVisible());
}

TEST_F(MainWindowPreferences, ReadersFollowWhatOkStored)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    const QColor page(QStringLiteral("#ebebeb"));
    const QStringList maskActions = {"actionMask_Painter", "actionLasso_mask_tool", "actionVectorMask"};
    for (const QString& name : maskActions)
        EXPECT_FALSE(action(name.toLatin1().constData())->isVisible()) << name.toStdString();
    EXPECT_LT(pixelsOf(window->view()->grabFramebuffer(), page.rgb()), 100);

    bool done = false;
    std::shared_ptr<Answered> warning;
    onPreferences([&](DlgPreferences* dialog) {
        pickWithKeys(dialog->findChild<QtColorPicker*>(QStringLiteral("backgroundColor")), {Qt::Key_Right});
        warning = answerNextBox(QMessageBox::Ok);
        auto* raster = dialog->findChild<QCheckBox*>(QStringLiteral("rasterMask"));
        QTest::mouseClick(raster, Qt::LeftButton, Qt::NoModifier, QPoint(20, raster->height() / 2));
        ASSERT_TRUE(waitFor([&] { return warning->seen; }));

        openEditorPage(dialog);
        typeInto(dialog->findChild<QDoubleSpinBox*>(QStringLiteral("intervalMin")), QStringLiteral("0.5"));
        typeInto(dialog->findChild<QDoubleSpinBox*>(QStringLiteral("intervalMax")), QStringLiteral("3"));
        typeInto(dialog->findChild<QDoubleSpinBox*>(QStringLiteral("maxTerminalEdit")), QStringLiteral("20"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("buttonOK")), Qt::LeftButton);
        done = true;
    });
    action("actionPreferences")->trigger();
    ASSERT_TRUE(done);

    vDataProvider provider;
    EXPECT_DOUBLE_EQ(provider.getDoubleValue(QVariant(), vDataProvider::IntervalMinValue), 0.5);
    EXPECT_DOUBLE_EQ(provider.getDoubleValue(QVariant(), vDataProvider::IntervalMaxValue), 3.0);
    EXPECT_DOUBLE_EQ(provider.getDoubleValue(QVariant(), vDataProvider::TerminalNodesMax), 20.0);
    // The tools come as soon as OK is pressed, as the warning said; nothing
    // waits for a restart.
    for (const QString& name : maskActions)
        EXPECT_TRUE(action(name.toLatin1().constData())->isVisible()) << name.toStdString();
    EXPECT_EQ(warning->title, QStringLiteral("Deprecated Tools"));
    // The OK meant is the Preferences', not the warning's own.
    EXPECT_TRUE(warning->text.contains(QStringLiteral("when you close Preferences with OK")))
        << warning->text.toStdString();
    EXPECT_FALSE(warning->text.contains(QStringLiteral("restart"), Qt::CaseInsensitive)) << warning->text.toStdString();
    EXPECT_EQ(window->view()->background.pageColor(), page);
    ViewClock::advance(1000);
    QCoreApplication::processEvents();
    EXPECT_GT(pixelsOf(testsupport::viewFramebuffer(*window->view()), page.rgb()), 1000);
}

// The view reads the selection colour when it paints: the next paint after
// OK draws the selected form's frame in the colour chosen in the dialog.
TEST_F(MainWindowPreferences, TheNextPaintDrawsTheSelectionInTheColourOkStored)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    vGLWidget* view = window->view();
    const TGraphicsGroup root(view->model());
    ASSERT_FALSE(root.isNull());
    ASSERT_GT(root->getChildsCount(), 0);
    view->setSelection({root->childAt(0)}, true);
    ViewClock::advance(1000);
    QCoreApplication::processEvents();
    const QColor before(QStringLiteral("#a4cdfd"));
    const QImage shownBefore = testsupport::viewFramebuffer(*view);
    // The frame is drawn in the colour in force.
    ASSERT_GT(pixelsNear(shownBefore, before), 20);

    bool done = false;
    QColor chosen;
    onPreferences([&](DlgPreferences* dialog) {
        openEditorPage(dialog);
        auto* picker = dialog->findChild<QtColorPicker*>(QStringLiteral("selectedColor"));
        ASSERT_TRUE(picker);
        // With nothing stored the popup opens on the appended "Custom" swatch
        // at row 7, column 10, beside the colour dialog's entry: two rows up
        // is "Dark Blue".
        pickWithKeys(picker, {Qt::Key_Up, Qt::Key_Up});
        chosen = picker->currentColor();
        EXPECT_EQ(picker->text(), QStringLiteral("Dark Blue"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("buttonOK")), Qt::LeftButton);
        done = true;
    });
    action("actionPreferences")->trigger();
    ASSERT_TRUE(done);
    ASSERT_TRUE(chosen.isValid());
    ASSERT_NE(chosen.rgb(), before.rgb());
    EXPECT_EQ(organisationStore().value(QStringLiteral("selected_color")).value<QColor>(), chosen);

    ViewClock::advance(1000);
    QCoreApplication::processEvents();
    const QImage shownAfter = testsupport::viewFramebuffer(*view);
    // The frame's pixels moved from the old colour to the new one: as many as
    // the old colour had, give or take the blending at the line ends.
    const int framed = pixelsNear(shownBefore, before) - pixelsNear(shownAfter, before);
    EXPECT_GT(framed, 20);
    EXPECT_GT(pixelsNear(shownAfter, chosen) - pixelsNear(shownBefore, chosen), framed / 2)
        << qPrintable(chosen.name());
}

// Shortcuts are edited by typing into the table's cells. A key typed into a
// shortcut cell is the action's after OK and is what the window stores for
// the next start; text typed into a command cell renames nothing and stores
// nothing.
TEST_F(MainWindowPreferences, TypedShortcutsAreStoredAndACommandCellChangesNoAction)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    QAction* save = action("actionSave");
    QAction* open = action("actionOpen");
    const QString saveText = save->text();
    const QString openText = open->text();
    const QKeySequence openKey = open->shortcut();
    const QString renamed = QStringLiteral("Renamed by hand");

    bool done = false;
    QString commandShown;
    onPreferences([&](DlgPreferences* dialog) {
        openEditorPage(dialog);
        dialog->editorPage()->tabs()->setCurrentIndex(1);
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
        ASSERT_TRUE(table);
        ASSERT_TRUE(waitFor([table] { return table->isVisible(); }));
        const int saveRow = rowOf(table, save);
        const int openRow = rowOf(table, open);
        ASSERT_GE(saveRow, 0);
        ASSERT_GE(openRow, 0);
        typeIntoCell(table, saveRow, 1, QStringLiteral("Ctrl+Shift+K"));
        EXPECT_EQ(table->item(saveRow, 1)->text(), QStringLiteral("Ctrl+Shift+K"));
        typeIntoCell(table, openRow, 0, renamed);
        commandShown = table->item(openRow, 0)->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("buttonOK")), Qt::LeftButton);
        done = true;
    });
    action("actionPreferences")->trigger();
    ASSERT_TRUE(done);
    EXPECT_EQ(commandShown, renamed);

    EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    EXPECT_EQ(save->toolTip(), QStringLiteral("%1 (Ctrl+Shift+K)").arg(saveText));
    EXPECT_EQ(open->text(), openText);
    EXPECT_EQ(open->shortcut(), openKey);
    const QSettings stored(QStringLiteral("actions"), QStringLiteral("default_actions"));
    EXPECT_EQ(stored.value(saveText).toString(), QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(stored.value(openText).toString(), openKey.toString(QKeySequence::PortableText));
    EXPECT_FALSE(stored.contains(renamed));
}

// The backup switch, checked on the Editor page, names the kind of file that
// saving then keeps beside the project: File ▸ Save over the opened project
// writes the backup, whose name ends as the caption says.
TEST_F(MainWindowPreferences, TheBackupSwitchNamesTheBackupThatSavingWrites)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    bool done = false;
    QString caption;
    onPreferences([&](DlgPreferences* dialog) {
        openEditorPage(dialog);
        auto* backup = dialog->findChild<QCheckBox*>(QStringLiteral("saveBackup"));
        ASSERT_TRUE(backup);
        caption = backup->text();
        QTest::mouseClick(backup, Qt::LeftButton, Qt::NoModifier, QPoint(10, backup->height() / 2));
        EXPECT_TRUE(backup->isChecked());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("buttonOK")), Qt::LeftButton);
        done = true;
    });
    action("actionPreferences")->trigger();
    ASSERT_TRUE(done);

    const QDir folder = QFileInfo(fixture()).dir();
    const QStringList before = folder.entryList(QDir::Files);
    ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuFile"), action("actionSave")));
    QCoreApplication::processEvents();
    QStringList made = folder.entryList(QDir::Files);
    for (const QString& name : before)
        made.removeAll(name);
    ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
    // The caption names the files as a pattern: "*" and the suffix.
    const QString suffix = made.first().mid(made.first().indexOf(QLatin1Char('.')));
    EXPECT_TRUE(caption.contains(QLatin1Char('*') + suffix + QLatin1Char(')')))
        << caption.toStdString() << " for " << made.first().toStdString();
}

} // namespace
