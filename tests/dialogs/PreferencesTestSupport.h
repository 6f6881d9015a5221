#pragma once

// Helpers for the preferences tests: a settings folder of the test's own,
// message boxes answered as a person would, and typing into fields.

#include "model/TempSettings.h"
#include "support/WindowFocus.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Waits for a condition of the event loop (a window shown, a popup hidden)
// as long as a loaded machine may need, failing the test when it never holds.
#define PREF_WAIT(condition) \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, testsupport::WindowDeadlineMs)) << #condition

namespace preftest {

inline QSettings organisationStore()
{
    return QSettings(QStringLiteral("quillion_config"), QString());
}

inline QSettings projectStore()
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

// Every key and value of a store, to compare a store before and after.
inline QMap<QString, QVariant> contents(const QSettings& store)
{
    QMap<QString, QVariant> all;
    for (const QString& key : store.allKeys())
        all.insert(key, store.value(key));
    return all;
}

// What a message box said and to whom it belonged.
struct BoxSeen
{
    int count = 0;
    QString title;
    QString text;
    QPointer<QWidget> parent;
};

// Presses OK on every message box that opens while the returned object
// lives, recording the last one.
class BoxAnswerer
{
public:
    BoxAnswerer() : _seen(std::make_shared<BoxSeen>())
    {
        _timer.setInterval(10);
        auto seen = _seen;
        QObject::connect(&_timer, &QTimer::timeout, [seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++seen->count;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->parent = box->parentWidget();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        _timer.start();
    }
    const BoxSeen& seen() const { return *_seen; }

private:
    std::shared_ptr<BoxSeen> _seen;
    QTimer _timer;
};

// Replaces a spin box's text by typing, then leaves the field with Tab
// (Return would press the dialog's default button).
inline void typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace preftest
