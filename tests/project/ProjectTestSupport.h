#pragma once

// A controller on a view in a clean settings and data folder, with the
// user's questions answered by the test, and helpers to read files through it.

#include "model/TGraphicsGroup.h"
#include "model/TempSettings.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "project/vProjectReader.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace projecttest {

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What one read through the controller reported.
struct ReadOutcome
{
    bool started = false;
    bool readed = false;
    bool finished = false;
    int error = 0;
    int startedBeforeError = 0;
};

class ControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _old_data = qgetenv("XDG_DATA_HOME");
        _had_data = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        vEnvironment::instance();
        vEnvironment::setActiveProject(TGraphicsGroup(vxGraphics()));
        view = std::make_unique<vGLWidget>();
        vProjectHandler::init(view.get());
        controller = vProjectHandler::_instance;
        vProjectHandler::Prompts prompts;
        prompts.warning = [this](const QString& title, const QString& text) {
            warnings.append(title + QStringLiteral(": ") + text);
        };
        prompts.saveFileName = [this](QWidget*, const QString& title, const QString&, const QString&) {
            saveQuestions.append(title);
            return saveAnswer;
        };
        vProjectHandler::setPrompts(prompts);
    }

    void TearDown() override
    {
        delete vProjectHandler::_instance;
        vProjectHandler::setPrompts(vProjectHandler::Prompts());
        view.reset();
        vEnvironment::setCurrentGLWidget(nullptr);
        vEnvironment::setActiveProject(TGraphicsGroup(vxGraphics()));
        if (_had_data)
            qputenv("XDG_DATA_HOME", _old_data);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Starts a read (open or insert) and runs the event loop until it ended
    // one way or the other.
    ReadOutcome read(const QString& fileName, bool install = true, bool* accepted = nullptr)
    {
        ReadOutcome outcome;
        bool done = false;
        QList<QMetaObject::Connection> connections;
        connections << QObject::connect(controller, &vProjectHandler::readingStarted,
                                        [&](vProjectReader*) { outcome.started = true; });
        connections << QObject::connect(controller, &vProjectHandler::documentReaded,
                                        [&](vProjectReader*) { outcome.readed = true; });
        connections << QObject::connect(controller, &vProjectHandler::readingError, [&](vProjectReader*, int code) {
            outcome.error = code;
            outcome.startedBeforeError = outcome.started ? 1 : 0;
            done = true;
        });
        // The last thing the controller does once a read has finished.
        connections << QObject::connect(vEnvironment::instance(), &vEnvironment::sourcePictChanged, [&] {
            outcome.finished = true;
            done = true;
        });
        const bool ok = install ? controller->readProject(fileName) : controller->insertProject(fileName);
        if (accepted)
            *accepted = ok;
        QElapsedTimer clock;
        clock.start();
        while (ok && !done && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Let the reader thread end and its deletion run.
        QCoreApplication::processEvents();
        for (const auto& c : connections)
            QObject::disconnect(c);
        return outcome;
    }

    QTemporaryDir dir;
    TempSettings settings;
    std::unique_ptr<vGLWidget> view;
    vProjectHandler* controller = nullptr;
    QStringList warnings;
    QStringList saveQuestions;
    QString saveAnswer;

private:
    QByteArray _old_data;
    bool _had_data = false;
};

// The XML with object ids renumbered by first appearance, so that two
// writes of the same tree compare equal whatever ids the objects were given.
inline QString canonicalXml(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    const QRegularExpression id(QStringLiteral("(object_id|href_id)=\"(\\d+)\""));
    QHash<QString, int> numbers;
    QString out;
    int last = 0;
    auto it = id.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString original = m.captured(2);
        if (!numbers.contains(original))
            numbers.insert(original, numbers.size() + 1);
        out += text.mid(last, m.capturedStart(2) - last);
        out += QString::number(numbers.value(original));
        last = m.capturedEnd(2);
    }
    out += text.mid(last);
    return out;
}

} // namespace projecttest
