#pragma once

// The layers panel beside a real main window: the window's view shows a
// document built by the test, the window answers the panel's requests
// (reorder, new section, remove) as it does in the program, and the panel
// is a window of its own that the test clicks.

#include "app/MainWindowTestSupport.h"

#include "legacy/LayersWidget.h"
#include "legacy/ListRowWidget.h"
#include "legacy/ListWidget.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "support/WindowFocus.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>

namespace layerstest {

constexpr unsigned int LinearKind = 0x1001101u;
constexpr unsigned int AngleId = 0x11000002u;

inline TStrokesTemplate makeTemplate(const QString& caption, double angle = 0.0)
{
    TStrokesTemplate t(TObjects::createObject(LinearKind));
    t->setCaption(caption);
    t->setPropertyDouble(AngleId, angle);
    return t;
}

inline TFreeMesh makeMesh(const QString& caption, int templates)
{
    TFreeMesh mesh(QRectF(0, 0, 100, 80));
    mesh->setCaption(caption);
    for (int i = 0; i < templates; ++i)
        mesh->addTemplate(makeTemplate(QStringLiteral("%1.t%2").arg(caption).arg(i + 1)));
    return mesh;
}

inline TPict picture()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return TPict(image, 72, 72);
}

class LayersFixture : public windowtest::MainWindowTest
{
public:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
        view = window->view();
        ASSERT_TRUE(view);
        panel = std::make_unique<LayersWidget>(nullptr);
        panel->init(view);
        panel->resize(360, 640);
        ASSERT_TRUE(testsupport::showAndWait(*panel));
    }

    void TearDown() override
    {
        panel.reset();
        MainWindowTest::TearDown();
    }

    // Shows the model in the view as a newly opened document.
    void install(const TLrSection& model)
    {
        vDocument document(QSizeF(100, 80), 72);
        document.setModel(model);
        view->installDocument(document);
        // The window shows its workspace as it does after opening a project;
        // the view answers the hub's selection requests once it is drawn.
        emit vEnvironment::instance()->showWorkspaceRequest();
        ASSERT_TRUE(windowtest::waitFor([this] { return view->isVisible() && view->isValid(); }, 20000));
        QCoreApplication::processEvents();
        root = model;
        view->setHasChanges(false);
    }

    void select(const QList<TGraphicsBase>& objects)
    {
        view->setSelection(objects, true);
        QCoreApplication::processEvents();
    }

    QList<TGraphicsBase> selected() const
    {
        QList<TGraphicsBase> result;
        for (const TGraphicsBase& object : view->selection(false)->children())
            result.append(object);
        return result;
    }

    ListWidget* list() const { return panel->list(); }
    ListRowWidget* row(const TGraphicsBase& object) const { return list()->rowOf(object); }
    QList<ListRowWidget*> rows() const { return list()->rows(); }

    QStringList captions() const
    {
        QStringList result;
        for (ListRowWidget* r : rows())
            result.append(r->findChild<QLabel*>(QStringLiteral("label"))->text());
        return result;
    }

    template <class T = QPushButton>
    T* button(ListRowWidget* r, const char* name) const
    {
        return r ? r->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    QToolButton* tool(const char* name) const { return panel->findChild<QToolButton*>(QString::fromLatin1(name)); }

    // A click in the row's caption, as a person picks a layer.
    void clickRow(ListRowWidget* r, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(r);
        QLabel* label = r->findChild<QLabel*>(QStringLiteral("label"));
        QTest::mouseClick(r, Qt::LeftButton, modifiers, label->geometry().center());
        QCoreApplication::processEvents();
    }

    void clickButton(QAbstractButton* b)
    {
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isVisible() || b->isVisibleTo(b->window()));
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QUndoStack* history() const { return view->undoStack(); }

    vGLWidget* view = nullptr;
    std::unique_ptr<LayersWidget> panel;
    TLrSection root{vxGraphics()};
};

} // namespace layerstest
