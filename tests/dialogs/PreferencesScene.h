#pragma once

// The preferences dialog over a view with a document, settings in a folder
// of the test's own, and a menu of actions whose shortcuts it edits.

#include "PreferencesTestSupport.h"

#include "dialogs/DlgPreferences.h"
#include "dialogs/PrefEditor.h"
#include "dialogs/PrefProject.h"
#include "dialogs/QtColorPicker.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>

namespace preftest {

// Public, so that the cases of a table can reach the controls.
class PreferencesTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        document.setModel(model);
        view.installDocument(document);
        vEnvironment::setCurrentGLWidget(&view);

        file.setTitle(QStringLiteral("File"));
        edit.setTitle(QStringLiteral("Edit"));
        open = file.addAction(QStringLiteral("Open"));
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        save = file.addAction(QStringLiteral("Save"));
        save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        save->setToolTip(QStringLiteral("Save the project"));
        render = file.addAction(QStringLiteral("Render"));
        undo = edit.addAction(QStringLiteral("Undo"));
        undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
        // The order the main window gives: a menu's heading, then its actions.
        actions = {file.menuAction(), open, save, render, edit.menuAction(), undo};
    }

    void TearDown() override
    {
        dialog.reset();
        vEnvironment::setCurrentGLWidget(nullptr);
    }

    // Builds the dialog over the actions and shows it as the main window does.
    void openDialog()
    {
        dialog = std::make_unique<DlgPreferences>();
        dialog->fillActions(actions);
        ASSERT_TRUE(testsupport::focusAndWait(*dialog));
    }

    // Shows the page of a row of the list by clicking the row.
    void choosePage(const QString& title)
    {
        QTreeWidget* list = dialog->pageList();
        const QList<QTreeWidgetItem*> rows = list->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << title.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(rows.first()).center());
    }

    void clickOk() { QTest::mouseClick(button("buttonOK"), Qt::LeftButton); }
    void clickCancel() { QTest::mouseClick(button("buttonCancel"), Qt::LeftButton); }

    template <class T>
    T* child(const char* name) const
    {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QDoubleSpinBox* spin(const char* name) const { return child<QDoubleSpinBox>(name); }
    QComboBox* combo(const char* name) const { return child<QComboBox>(name); }
    QCheckBox* check(const char* name) const { return child<QCheckBox>(name); }
    QTableWidget* table() const { return child<QTableWidget>("tableWidget"); }

    // The row of an action in the shortcut table.
    int rowOf(const QAction* action) const { return actions.indexOf(const_cast<QAction*>(action)); }

    // Types into a shortcut cell as a person does: a click on the cell, F2,
    // the text over the old one, Return.
    void editCell(int row, int column, const QString& text)
    {
        QTableWidget* t = table();
        QTableWidgetItem* item = t->item(row, column);
        t->scrollToItem(item);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(item).center());
        QTest::keyClick(t, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        PREF_WAIT((editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    QString cell(int row, int column) const { return table()->item(row, column)->text(); }

    TempSettings settings;
    vDocument document{QSizeF(210, 297), 72};
    TLrSection model{QStringLiteral("model")};
    vGLWidget view;
    QMenu file;
    QMenu edit;
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* render = nullptr;
    QAction* undo = nullptr;
    QList<QAction*> actions;
    std::unique_ptr<DlgPreferences> dialog;
};

} // namespace preftest
