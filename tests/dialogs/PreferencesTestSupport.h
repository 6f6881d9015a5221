#pragma once

// Helpers for the preferences tests: a settings folder of the test's own,
// message boxes answered as a person would, and typing into fields.

#include "model/TempSettings.h"
#include "support/WindowFocus.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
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

// What a message box said and to whom it belonged, and how its text looked.
struct BoxSeen
{
    int count = 0;
    QString title;
    QString text;
    QPointer<QWidget> parent;
    QImage textShown; // the box's text as drawn on the screen
};

// How far apart the text's ink and its ground are, as the ratio of their
// relative luminances (1 for none, 21 for black on white). The ground is
// the commonest colour of the picture, the ink the one farthest from it.
inline double inkContrast(const QImage& picture)
{
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    double ratio = 1.0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const double a = luminance(ground), b = luminance(it.key());
        ratio = std::max(ratio, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
    }
    return ratio;
}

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
            // The text with the ground the box paints under it.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                seen->textShown = box->grab(QRect(label->mapTo(box, QPoint()), label->size())).toImage();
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
