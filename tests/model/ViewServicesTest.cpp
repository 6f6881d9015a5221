/*
 * Checks which document currentDocument() reports: the one installed in the current vGLWidget,
 * unless a CurrentDocumentScope on the calling thread names another. Scopes nest, and a worker
 * thread sees a scope's document but not the view's. The current view is state shared by the whole
 * process, so each test first takes a ViewRestorer, then sets its own view.
 */
#include "model/ViewServices.h"

#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct ViewRestorer
{
    // Read when the struct is built, so it must be declared before the test changes the current
    // view.
    vGLWidget* previous = vEnvironment::glWidget();
    ~ViewRestorer() { vEnvironment::setCurrentGLWidget(previous); }
};

} // namespace

TEST(CurrentDocument, GuiThreadFollowsTheCurrentView)
{
    ViewRestorer restore;
    vEnvironment::setCurrentGLWidget(nullptr);
    EXPECT_TRUE(currentDocument().isNull());

    vGLWidget view;
    const vDocument document(QSizeF(150, 100), 300);
    view.installDocument(document);
    vEnvironment::setCurrentGLWidget(&view);
    EXPECT_EQ(currentDocument().data(), document.data());
}

TEST(CurrentDocument, ScopeOverridesAndRestores)
{
    ViewRestorer restore;
    vGLWidget view;
    const vDocument shown(QSizeF(150, 100), 300);
    view.installDocument(shown);
    vEnvironment::setCurrentGLWidget(&view);

    const vDocument own(QSizeF(10, 10), 72);
    {
        CurrentDocumentScope outer(own);
        EXPECT_EQ(currentDocument().data(), own.data());
        {
            // A scope holding a null document still overrides: the answer is null, not own or the
            // view's document.
            CurrentDocumentScope inner{TGraphicsBase()};
            EXPECT_TRUE(currentDocument().isNull());
        }
        EXPECT_EQ(currentDocument().data(), own.data());
    }
    EXPECT_EQ(currentDocument().data(), shown.data());
}

TEST(CurrentDocument, WorkerThreadsNeverReachTheView)
{
    ViewRestorer restore;
    vGLWidget view;
    const vDocument shown(QSizeF(150, 100), 300);
    view.installDocument(shown);
    vEnvironment::setCurrentGLWidget(&view);

    const vDocument own(QSizeF(10, 10), 72);
    bool nullWithout = false;
    bool ownWithScope = false;
    std::thread worker([&] {
        nullWithout = currentDocument().isNull();
        CurrentDocumentScope scope(own);
        ownWithScope = currentDocument().data() == own.data();
    });
    // The two flags are plain bools, so they may be read here only after the join.
    worker.join();
    EXPECT_TRUE(nullWithout);
    EXPECT_TRUE(ownWithScope);
    EXPECT_EQ(currentDocument().data(), shown.data());
}
