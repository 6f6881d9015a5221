#pragma once

// Answering a file dialog of Qt's own widgets as a person at the keyboard
// does: the name typed into its name field and Return pressed, or Escape.
// Choosing the file through the dialog's interface (selectFile, accept) is no
// answer: the dialog leaves its name field alone while that field holds the
// keyboard focus, which the window system hands to it whenever it gets to
// it, and the dialog then stays open with the test inside it.
//
// Every step ends within seconds: a dialog that does not come, does not take
// the keyboard or does not close once answered fails the test, and the
// dialog is closed, so the test goes on instead of waiting in it.

#include "support/Eventually.h"
#include "support/WindowFocus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace testsupport {

// How long each step may take: the dialog's coming, its taking the keyboard,
// its closing once answered.
constexpr int FileDialogDeadlineMs = EventuallyDeadlineMs;

// What a file dialog was like when it came, and whether it came at all.
struct FileDialogSeen
{
    bool seen = false;
    // It closed as answered.
    bool answered = false;
    QString title;
    QString folder;
    // The name offered in its name field.
    QString name;
    QStringList filters;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QWidget* parent = nullptr;
};

namespace filedialog {

inline void record(QFileDialog* dialog, FileDialogSeen& seen)
{
    seen.seen = true;
    seen.title = dialog->windowTitle();
    seen.folder = dialog->directory().absolutePath();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    seen.name = name ? name->text() : QString();
    seen.filters = dialog->nameFilters();
    seen.fileMode = dialog->fileMode();
    seen.acceptMode = dialog->acceptMode();
    seen.parent = dialog->parentWidget();
}

// Closes the dialog and every modal window it put up over itself (a question
// of its own, such as whether to replace a file).
inline void closeWithAllAbove(QFileDialog* dialog)
{
    QPointer<QFileDialog> held(dialog);
    for (int round = 0; round < 8 && held && held->isVisible(); ++round) {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* above = qobject_cast<QDialog*>(top); above && above != held)
            above->reject();
        else if (top && top != held)
            top->close();
        else
            held->reject();
    }
}

inline const ::testing::TestInfo* currentTest()
{
    return ::testing::UnitTest::GetInstance()->current_test_info();
}

} // namespace filedialog

// Answers the shown dialog: Escape for an empty path; else the path typed
// into the name field once that field has the keyboard, then Return. True
// when the dialog closed; when it did not, the test fails and the dialog is
// rejected.
inline bool answerFileDialog(QFileDialog* dialog, const QString& path)
{
    QPointer<QFileDialog> held(dialog);
    const std::string what = path.isEmpty() ? std::string("Escape") : path.toStdString();
    if (path.isEmpty()) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "the file dialog has no name field to type " << what << " into";
            dialog->reject();
            return false;
        }
        if (!focusAndWait(*name, FileDialogDeadlineMs)) {
            ADD_FAILURE() << "the file dialog's name field did not take the keyboard within "
                          << FileDialogDeadlineMs << " ms";
            filedialog::closeWithAllAbove(dialog);
            return false;
        }
        name->clear();
        QTest::keyClicks(name, path);
        // A question the dialog asks on Return (whether to replace the file,
        // say) runs inside the key press; one nobody answers is closed after
        // a while, and the test fails.
        bool stuck = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [held, what, &stuck] {
            if (!held || !held->isVisible())
                return;
            stuck = true;
            ADD_FAILURE() << "the file dialog did not close within " << FileDialogDeadlineMs
                          << " ms of the answer " << what;
            filedialog::closeWithAllAbove(held);
        });
        guard.start(FileDialogDeadlineMs);
        QTest::keyClick(name, Qt::Key_Return);
        guard.stop();
        if (stuck)
            return false;
    }
    if (held && held->isVisible()) {
        ADD_FAILURE() << "the file dialog did not take the answer " << what;
        filedialog::closeWithAllAbove(held);
        return false;
    }
    return true;
}

// Answers the next file dialog that shows, modal, from any nested event loop:
// `look` runs on it first (to read its listing, say), then answerFileDialog.
// A dialog that has not come within the deadline fails the test, and
// whatever modal window stands in its way is closed; one that comes later
// in the same test is closed with Escape. A driver whose test has ended stops
// without a word.
inline std::shared_ptr<FileDialogSeen> answerNextFileDialog(const QString& path,
                                                            std::function<void(QFileDialog*)> look = {})
{
    auto seen = std::make_shared<FileDialogSeen>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto late = std::make_shared<bool>(false);
    const ::testing::TestInfo* test = filedialog::currentTest();
    // The pending timer owns the poll; the poll only knows itself weakly,
    // so nothing is left behind once it stops asking.
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [seen, path, look, clock, late, test, self] {
        if (filedialog::currentTest() != test)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || !dialog->isVisible()) {
            if (!*late && clock->elapsed() >= FileDialogDeadlineMs) {
                *late = true;
                ADD_FAILURE() << "no file dialog came within " << FileDialogDeadlineMs << " ms";
                if (modal)
                    modal->close();
            }
            if (auto again = self.lock())
                QTimer::singleShot(*late ? 50 : 10, [again] { (*again)(); });
            return;
        }
        filedialog::record(dialog, *seen);
        if (*late) {
            ADD_FAILURE() << "the file dialog came " << clock->elapsed() << " ms after it was awaited";
            answerFileDialog(dialog, QString());
            return;
        }
        QPointer<QFileDialog> held(dialog);
        if (look)
            look(dialog);
        if (!held || !held->isVisible())
            return;
        seen->answered = answerFileDialog(dialog, path);
    };
    QTimer::singleShot(10, [poll] { (*poll)(); });
    return seen;
}

} // namespace testsupport
