#pragma once

// The layers form beside a real main window: the window's view shows a
// document built by the test and answers the form's requests (reorder, new
// section, remove) as it does in the program; Qt's model tester watches the
// form's model for the whole test.

#include "app/MainWindowTestSupport.h"

#include "legacy/vLayersForm.h"
#include "legacy/vProjectTreeModel.h"
#include "legacy/vTreeItem.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "support/WindowFocus.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

namespace layersformtest {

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
        mesh->addChild(makeTemplate(QStringLiteral("%1.t%2").arg(caption).arg(i + 1)));
    return mesh;
}

inline QStringList& modelTestFailures()
{
    static QStringList failures;
    return failures;
}

inline void recordModelTestMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category) == "qt.modeltest" && type >= QtWarningMsg)
        modelTestFailures().append(text);
}

class LayersFormFixture : public windowtest::MainWindowTest
{
public:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        modelTestFailures().clear();
        _previous = qInstallMessageHandler(recordModelTestMessages);
        start();
        view = window->view();
        ASSERT_TRUE(view);
        form = std::make_unique<vLayersForm>(nullptr);
        form->resize(360, 520);
        form->move(window->geometry().right() + 8, window->geometry().top());
    }

    void TearDown() override
    {
        tester.reset();
        form.reset();
        MainWindowTest::TearDown();
        qInstallMessageHandler(_previous);
        EXPECT_TRUE(modelTestFailures().isEmpty()) << modelTestFailures().join(QLatin1Char('\n')).toStdString();
    }

    // Shows the model in the view as a newly opened document and gives the
    // form a tree model of it.
    void install(const TLrSection& model)
    {
        vDocument document(QSizeF(100, 80), 72);
        document.setModel(model);
        view->installDocument(document);
        QCoreApplication::processEvents();
        root = model;
        view->setHasChanges(false);
        auto* treeModel = new vProjectTreeModel(model, form.get());
        tester = std::make_unique<QAbstractItemModelTester>(treeModel,
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        form->setTreeModel(treeModel, view, true);
        // Rows are clicked where they are, not where an unfolding animation
        // has got to.
        tree()->setAnimated(false);
        ASSERT_TRUE(testsupport::showAndWait(*form));
        QCoreApplication::processEvents();
    }

    QTreeView* tree() const { return form->findChild<QTreeView*>(QStringLiteral("treeView")); }
    vProjectTreeModel* model() const { return qobject_cast<vProjectTreeModel*>(form->treeModel()); }
    QToolButton* tool(const char* name) const { return form->findChild<QToolButton*>(QString::fromLatin1(name)); }
    QUndoStack* history() const { return view->undoStack(); }

    // The row of an object as the tree shows it, its parents opened.
    QModelIndex rowOf(const vxGraphics& object, int column = 0)
    {
        const QModelIndex index = model()->indexOfObject(object);
        EXPECT_TRUE(index.isValid());
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tree()->expand(up);
        tree()->scrollTo(index);
        tree()->doItemsLayout();
        QCoreApplication::processEvents();
        return index.sibling(index.row(), column);
    }

    // A click in a cell of the object's row, as a person makes it.
    void clickCell(const vxGraphics& object, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect cell = tree()->visualRect(rowOf(object, column));
        ASSERT_FALSE(cell.isEmpty());
        // Each click on its own, never the second half of a double click.
        QTest::lastMouseTimestamp += 10000;
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, modifiers, cell.center());
        QCoreApplication::processEvents();
    }

    void clickButton(const char* name)
    {
        QToolButton* button = tool(name);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QList<TGraphicsBase> selected() const
    {
        QList<TGraphicsBase> result;
        for (const TGraphicsBase& object : view->selection(false)->children())
            result.append(object);
        return result;
    }

    // The names of the enabled buttons, in the order of the form.
    std::string enabledButtons() const
    {
        QStringList names;
        for (const char* name :
             {"createSection", "createTemplate", "removeObject", "sendToBack", "oneDown", "oneUp", "sendToFront"}) {
            if (tool(name)->isEnabled())
                names.append(QString::fromLatin1(name));
        }
        return names.join(QLatin1Char(' ')).toStdString();
    }

    vGLWidget* view = nullptr;
    std::unique_ptr<vLayersForm> form;
    std::unique_ptr<QAbstractItemModelTester> tester;
    TLrSection root{vxGraphics()};

private:
    QtMessageHandler _previous = nullptr;
};

} // namespace layersformtest
