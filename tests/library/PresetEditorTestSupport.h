#pragma once

// What the tests of the package editor and the preset properties dialog
// share: answering the modal dialogs and message boxes they run, and
// presets with previews that are easy to tell apart.

#include "PresetTestSupport.h"

#include "model/vEnvironment.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "support/Eventually.h"
#include "support/FileDialogAnswer.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace presettest {

// Runs `act` on the next modal dialog of type T once it shows; a dialog
// that never comes is a failure, and whatever modal window stands in its
// way is closed, so the test goes on.
template <class T>
void whenShown(std::function<void(T*)> act, int attempts = 3000)
{
    QTimer::singleShot(10, [act, attempts] {
        QWidget* modal = QApplication::activeModalWidget();
        if (T* widget = qobject_cast<T*>(modal)) {
            if (widget->isVisible()) {
                act(widget);
                return;
            }
        }
        if (attempts > 0) {
            whenShown<T>(act, attempts - 1);
            return;
        }
        ADD_FAILURE() << "the dialog did not show";
        if (modal)
            modal->close();
    });
}

// Answers the next file dialog with the file typed into it, or cancels it
// for an empty name.
using testsupport::answerNextFileDialog;

// Counts the message boxes that open and closes each one once it shows.
class BoxWatcher : public QObject
{
public:
    BoxWatcher() { qApp->installEventFilter(this); }
    ~BoxWatcher() override { qApp->removeEventFilter(this); }
    int count = 0;
    QStringList titles;
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                ++count;
                titles << box->windowTitle();
                texts << box->text();
                QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
            }
        }
        return false;
    }
};

// Settings go to a folder of the test's own.
class ScratchSettings
{
public:
    ScratchSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    }
    static QSettings editorStore()
    {
        return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_settings"));
    }
    QTemporaryDir dir;
};

// A picture of one colour; its size tells a stored preview from a
// rendered one (256 x 256).
inline QImage solid(QColor colour, int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A preset with one template (so that it renders) and, when the colour is
// valid, a stored preview of that colour.
inline vPresetTemplate colouredPreset(const QString& caption, QColor colour)
{
    TLinearStrokesTemplate lines;
    vPresetTemplate preset = vPresetTemplate::createInstance();
    preset->setCaption(caption);
    preset->templatesGroup()->add(lines);
    if (colour.isValid())
        preset.setPreviewPreset(solid(colour));
    return preset;
}

inline QImage previewImage(const TGraphicsBase& preset)
{
    return preset->preview().isNull() ? QImage() : TPict(preset->preview())->image();
}

inline QColor centre(const QImage& image)
{
    return image.isNull() ? QColor() : QColor(image.pixel(image.rect().center()));
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace presettest

namespace presettest {

inline QStringList captionsOf(const TGraphicsGroup& package)
{
    QStringList all;
    for (const TGraphicsBase& preset : package->children())
        all << (preset.isNull() ? QStringLiteral("null") : preset->caption());
    return all;
}

} // namespace presettest
