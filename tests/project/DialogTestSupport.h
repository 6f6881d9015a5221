#pragma once

// Running a modal dialog the way the menu commands do (on the stack, exec)
// while the test acts inside it as a person would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace dialogtest {

// Runs `body` with the modal dialog of type T once it is shown. Gives up
// (closing whatever is modal) after a few seconds, so a test cannot hang.
template <class T>
void whenShown(std::function<void(T*)> body, int attempts = 200)
{
    QTimer::singleShot(10, [body, attempts] {
        QWidget* modal = QApplication::activeModalWidget();
        T* dialog = qobject_cast<T*>(modal);
        if (!dialog) {
            if (attempts > 0) {
                whenShown<T>(body, attempts - 1);
            } else {
                ADD_FAILURE() << "the dialog did not show";
                if (modal)
                    modal->close();
            }
            return;
        }
        body(dialog);
    });
}

// Processes events until the condition holds; false when it did not within
// the time.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Share of the pixels that are inked: opaque enough and darker than mid grey.
inline double inkCoverage(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return 0.0;
    qint64 inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > 128 && qGray(line[x]) < 128)
                ++inked;
        }
    }
    return double(inked) / (double(image.width()) * image.height());
}

} // namespace dialogtest
