#pragma once

// Legacy property editors as a person meets them: a project with one form of
// five templates is saved and read back through the project controller, the
// property controller's widget path makes the editors of a group from the
// model the view shows, and they are shown in a window under the test X
// server. Edits reach the view's undo stack through the environment, wired
// as the main window wires it. Pointer events go through the window.

#include "project/ProjectTestSupport.h"

#include "commands/vPropertiesController.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "support/WindowFocus.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace editortest {

using TemplateSetup = std::function<void(StrokesTemplateData*)>;

// A picture the templates can follow: a grey ramp, or one plain white.
inline TPict sourcePicture(bool uniform)
{
    QImage image(64, 64, QImage::Format_RGB32);
    if (uniform) {
        image.fill(Qt::white);
    } else {
        QPainter painter(&image);
        QLinearGradient ramp(0, 0, 64, 0);
        ramp.setColorAt(0, Qt::black);
        ramp.setColorAt(1, Qt::white);
        painter.fillRect(image.rect(), ramp);
    }
    return TPict(image, 72, 72);
}

class EditorFixture : public projecttest::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        QObject::connect(vEnvironment::instance(), &vEnvironment::storeUndoData, view.get(),
                         &vGLWidget::executeStoreUndoData);
        host = std::make_unique<QWidget>();
        host->setWindowTitle(QStringLiteral("editors"));
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(4, 4, 4, 4);
    }

    void TearDown() override
    {
        host.reset();
        QObject::disconnect(vEnvironment::instance(), &vEnvironment::storeUndoData, view.get(),
                            &vGLWidget::executeStoreUndoData);
        ControllerFixture::TearDown();
    }

    // Saves a project of one form holding five templates set up by `setup`
    // and opens it again; the templates are then those the view shows.
    void load(const TemplateSetup& setup, bool uniformPicture = false, unsigned int kind = 0x1001101u)
    {
        vDocument document(QSizeF(40, 30), 72);
        TLrSection model(QStringLiteral("model"));
        TFreeMesh form(QRectF(0, 0, 100, 80));
        form->setOwnSourcePict(sourcePicture(uniformPicture));
        for (int i = 0; i < 5; ++i) {
            TStrokesTemplate t(TObjects::createObject(kind));
            if (setup)
                setup(t.data());
            form->addTemplate(t);
        }
        model->addChild(form);
        document.setModel(model);
        view->installDocument(document);
        const QString file = path(QStringLiteral("seed.strx"));
        ASSERT_TRUE(controller->saveProject(file));
        const projecttest::ReadOutcome outcome = read(file);
        ASSERT_TRUE(outcome.finished) << outcome.error;
        templates.clear();
        collect(TGraphicsGroup(view->model()));
        ASSERT_EQ(templates.size(), 5);
    }

    void collect(const TGraphicsGroup& group)
    {
        for (const TGraphicsBase& child : group->children()) {
            if (StrokesTemplateData::isTemplateType(child->objectType()))
                templates.append(TStrokesTemplate(child));
            else if (child->objectType() & 0x100u)
                collect(TGraphicsGroup(child));
        }
    }

    // The one editor of the group the widget path makes for the model,
    // shown in the window at the given width.
    template <typename Editor>
    Editor* editorOf(unsigned int group, int width = 420)
    {
        vPropertiesController controller;
        QList<QWidget*> editors;
        QMultiMap<QWidget*, TGraphicsBase> objects;
        EXPECT_TRUE(controller.getControls(TGraphicsGroup(view->model()), group, host.get(), editors, objects));
        EXPECT_EQ(editors.size(), 1);
        if (editors.size() != 1)
            return nullptr;
        EXPECT_EQ(objects.size(), 5);
        auto* editor = qobject_cast<Editor*>(editors.first());
        EXPECT_NE(editor, nullptr);
        host->layout()->addWidget(editors.first());
        host->resize(width + 8, host->layout()->sizeHint().height() + 10);
        EXPECT_TRUE(testsupport::showAndWait(*host));
        QCoreApplication::processEvents();
        return editor;
    }

    StrokesTemplateData* at(int i) const { return templates.at(i).data(); }
    QUndoStack* stack() const { return view->undoStack(); }

    QByteArray saved(const QString& name)
    {
        const QString file = path(name);
        EXPECT_TRUE(controller->saveProject(file));
        return testsupport::canonicalXml(projecttest::readFile(file));
    }

    // Pointer events through the window, as the window system delivers them.
    QWindow* window() const { return host->windowHandle(); }
    QPoint inWindow(QWidget* widget, QPoint local) const { return widget->mapTo(host.get(), local); }
    void press(QWidget* widget, QPoint local)
    {
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, inWindow(widget, local));
    }
    void moveTo(QPoint windowPoint) { QTest::mouseMove(window(), windowPoint); }
    void release(QPoint windowPoint) { QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, windowPoint); }
    void click(QWidget* widget, QPoint local)
    {
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, inWindow(widget, local));
    }

    // Drags a handle from its middle by `dx` pixels in `steps` equal moves.
    int drag(QWidget* handle, int dx, int steps)
    {
        const QPoint start = inWindow(handle, handle->rect().center());
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, start);
        for (int i = 1; i <= steps; ++i)
            moveTo(start + QPoint(dx * i / steps, 0));
        release(start + QPoint(dx, 0));
        return steps;
    }

    // Gives the field the keyboard, replaces its text and presses Return.
    void type(QWidget* field, const QString& text, bool confirm = true)
    {
        ASSERT_TRUE(testsupport::focusAndWait(*field));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (!text.isEmpty())
            QTest::keyClicks(field, text);
        if (confirm)
            QTest::keyClick(field, Qt::Key_Return);
    }

    std::unique_ptr<QWidget> host;
    QList<TStrokesTemplate> templates;
};

// Where two saved projects first differ, for the failure message.
inline std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    int i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    return QStringLiteral("at %1: ...%2... against ...%3...")
        .arg(i)
        .arg(QString::fromUtf8(a.mid(std::max(0, i - 300), 400)), QString::fromUtf8(b.mid(std::max(0, i - 300), 400)))
        .toStdString();
}

// The spy of one of a scale's three signals, whatever its class.
inline std::unique_ptr<QSignalSpy> spyOn(QObject* scale, const char* signal)
{
    const QByteArray signature =
        QByteArray("2") + signal + '(' + scale->metaObject()->className() + QByteArray("*)");
    return std::make_unique<QSignalSpy>(scale, signature.constData());
}

} // namespace editortest
