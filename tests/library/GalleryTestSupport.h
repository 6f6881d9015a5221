#pragma once

// Shared by the gallery dock and manager tests: private settings, modal
// dialogs answered as a user would, and the entries a dock shows.

#include "support/Eventually.h"
#include "support/WindowFocus.h"

#include "library/vGallery.h"
#include "library/vGalleryWidget.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace gallerytest {

using testsupport::focusAndWait;
using testsupport::showAndWait;

// Each test writes its settings in a folder of its own.
inline void privateSettings(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

inline QSettings projectStore()
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

// Runs `act` on the next modal widget of type T once it shows; `seen`
// tells whether it came.
template <class T>
std::shared_ptr<bool> whenShown(std::function<void(T*)> act)
{
    auto seen = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> self = poll;
    *poll = [act, seen, self](int left) {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!widget || !widget->isVisible()) {
            if (left > 0) {
                if (auto again = self.lock())
                    QTimer::singleShot(10, [again, left] { (*again)(left - 1); });
            }
            return;
        }
        *seen = true;
        act(widget);
    };
    QTimer::singleShot(10, [poll] { (*poll)(6000); });
    return seen;
}

inline std::shared_ptr<bool> answerBox(QMessageBox::StandardButton button, QString* text = nullptr)
{
    return whenShown<QMessageBox>([button, text](QMessageBox* box) {
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

inline TStrokesGroup strokes(const QString& caption, double angle)
{
    TStrokesGroup group;
    group->setCaption(caption);
    TLinearStrokesTemplate lines;
    lines->angle = angle;
    lines->interval = 2.0;
    group->add(lines);
    return group;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of the list as "kind:text".
inline QStringList entries(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << QStringLiteral("%1:%2")
                   .arg(list->item(i)->data(vGalleryWidget::KindRole).toInt())
                   .arg(list->item(i)->text());
    return out;
}

inline QListWidgetItem* entry(const QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return list->item(i);
    return nullptr;
}

} // namespace gallerytest
