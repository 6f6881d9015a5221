// The context bar in the real window: dark under the tool bar, following
// the view's selection, editing a form with one history entry, and an
// option change that makes closing ask to save.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"

#include "dialogs/TransformBar.h"
#include "model/TGraphicsGroup.h"
#include "rendering/TFreeMesh.h"
#include "view/vGLWidget.h"

#include <QLineEdit>
#include <QToolButton>
#include <QUndoStack>

using namespace windowtest;

namespace {

class ContextBarWindowTest : public MainWindowTest
{
};

TEST_F(ContextBarWindowTest, TheBarEditsTheSelectedFormInTheWindow)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    auto* bar = window->findChild<TransformBar*>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->darkUI());
    const QImage picture = bar->grab().toImage();
    const QPoint gap = bar->panelLayers->mapTo(bar, QPoint(-20, 12));
    EXPECT_EQ(QColor(picture.pixel(gap)), QColor(0x44, 0x47, 0x51));

    vGLWidget* view = window->view();
    const TFreeMesh mesh = windowtest::firstFormIn(view->model());
    ASSERT_FALSE(mesh.isNull());
    view->setSelection({mesh}, true);
    QCoreApplication::processEvents();
    ViewClock::advance(150);
    ASSERT_TRUE(bar->editW->isEnabled());
    const QRectF was = mesh->transform().mapRect(mesh->boundingRect());
    EXPECT_EQ(bar->editW->text(), QString::number(std::round(was.width() / 2.83 * 10) / 10, 'g', 12));

    QTest::mouseClick(bar->buttonOffset, Qt::LeftButton);
    bar->editX->setFocus();
    bar->editX->selectAll();
    QTest::keyClicks(bar->editX, QStringLiteral("5"));
    QTest::keyClick(bar->editX, Qt::Key_Return);
    const QRectF now = mesh->transform().mapRect(mesh->boundingRect());
    EXPECT_NEAR(now.left(), was.left() + 5 * 2.83, 1e-6);
    EXPECT_EQ(view->undoStack()->text(view->undoStack()->count() - 1), QStringLiteral("edit x"));
    view->undo();
    QCoreApplication::processEvents();

    // An option outside the history still makes the document unsaved.
    view->setHasChanges(false);
    ViewClock::advance(150);
    ASSERT_TRUE(bar->maskByForm->isVisible());
    const bool masked = mesh.maskByForm();
    QTest::mouseClick(bar->maskByForm, Qt::LeftButton);
    EXPECT_NE(mesh.maskByForm(), masked);
    EXPECT_TRUE(view->hasChanges());
    const auto answered = answerNextBox(QMessageBox::Discard);
    window->close();
    EXPECT_TRUE(answered->seen);
}

} // namespace
