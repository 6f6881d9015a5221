// Tab on the canvas puts the side panels and the galleries away and a second
// Tab brings back those that were showing, and only those; the page stays
// where it is on the screen while the canvas grows and shrinks around it.

#include "MainWindowTestSupport.h"

#include "support/WindowFocus.h"

#include "library/vGalleriesManager.h"
#include "library/vGallery.h"
#include "model/vDocument.h"
#include "view/vGLWidget.h"

#include <QAbstractButton>

namespace panelstabtest {

using windowtest::MainWindowTest;

// Where the page's top left corner shows in the window.
QPointF pageCorner(MainWindow& window)
{
    vGLWidget* view = window.view();
    const QPointF corner = view->viewTransform().map(view->document()->boundingRect().topLeft());
    return QPointF(view->mapTo(&window, QPoint(0, 0))) + corner;
}

// Closes a dock as a person does, with the cross in its title bar.
void closeByItsCross(QDockWidget* dock)
{
    auto* cross = dock->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
    ASSERT_TRUE(cross);
    QTest::mouseClick(cross, Qt::LeftButton);
    ASSERT_FALSE(dock->isVisible());
}

TEST_F(MainWindowTest, TabHidesThePanelsThatShowAndTheNextTabShowsThoseAgainWithThePageInPlace)
{
    struct Case
    {
        const char* name;
        bool history;
        bool gallery;
    };
    const Case cases[] = {
        {"history and gallery showing", true, true},
        {"history closed", false, true},
        {"gallery closed", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        const vGallery gallery =
            vGalleriesManager::newGallery(QStringLiteral("G"), path(QStringLiteral("%1.glrx").arg(c.name)));
        ASSERT_FALSE(gallery.isNull());
        vGalleriesManager::checkGalleryWindow(gallery, false, true, window.get());
        QDockWidget* galleryDock = vGalleriesManager::galleryWindow(gallery.galleryId());
        ASSERT_TRUE(galleryDock);
        dock("history")->show();
        QCoreApplication::processEvents();
        if (!c.history)
            closeByItsCross(dock("history"));
        if (!c.gallery)
            closeByItsCross(galleryDock);
        QCoreApplication::processEvents();

        const QList<QDockWidget*> panels{dock("layers"), dock("properties"), dock("history"), galleryDock};
        QList<bool> before;
        for (QDockWidget* panel : panels)
            before << panel->isVisible();
        ASSERT_TRUE(testsupport::focusAndWait(*window->view()));
        const QPointF corner = pageCorner(*window);

        for (const bool second : {false, true}) {
            SCOPED_TRACE(second ? "second Tab" : "first Tab");
            QTest::keyClick(window->view(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            for (int i = 0; i < panels.size(); ++i)
                EXPECT_EQ(panels.at(i)->isVisible(), second && before.at(i)) << panels.at(i)->objectName().toStdString();
            const QPointF now = pageCorner(*window);
            EXPECT_NEAR(now.x(), corner.x(), 1.0);
            EXPECT_NEAR(now.y(), corner.y(), 1.0);
        }
        window.reset();
        vGalleriesManager::clear();
    }
}

// Preview stays when Tab puts the other panels away and takes their room;
// each second Tab gives every dock beside the window the size it had, pair
// after pair (the Layers panel shrank to its title row in four pairs).
TEST_F(MainWindowTest, TabPairsGiveEveryDockItsSizeBack)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    window->resize(1200, 900);
    for (const char* name : {"layers", "history", "preview"})
        dock(name)->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(testsupport::focusAndWait(*window->view()));
    QList<QDockWidget*> beside;
    for (QDockWidget* d : window->findChildren<QDockWidget*>())
        if (d->isVisible() && !d->isFloating() && window->dockWidgetArea(d) == Qt::RightDockWidgetArea)
            beside << d;
    ASSERT_GE(beside.size(), 3);
    QList<QSize> before;
    for (QDockWidget* d : beside)
        before << d->size();

    for (int pair = 1; pair <= 4; ++pair) {
        SCOPED_TRACE(pair);
        QTest::keyClick(window->view(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        ASSERT_TRUE(dock("preview")->isVisible());
        ASSERT_FALSE(dock("layers")->isVisible());
        QTest::keyClick(window->view(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        for (int i = 0; i < beside.size(); ++i) {
            ASSERT_TRUE(beside.at(i)->isVisible()) << beside.at(i)->objectName().toStdString();
            EXPECT_NEAR(beside.at(i)->height(), before.at(i).height(), 2) << beside.at(i)->objectName().toStdString();
            EXPECT_NEAR(beside.at(i)->width(), before.at(i).width(), 2) << beside.at(i)->objectName().toStdString();
        }
    }
}

// The welcome page has no panels: Tab there shows none.
TEST_F(MainWindowTest, TabOnTheWelcomePageShowsNoPanels)
{
    start();
    ASSERT_EQ(stack()->currentIndex(), 0);
    ASSERT_TRUE(testsupport::activateAndWait(*window));
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        for (QDockWidget* panel : window->findChildren<QDockWidget*>())
            EXPECT_FALSE(panel->isVisible()) << panel->objectName().toStdString() << " after Tab " << press + 1;
    }
    EXPECT_TRUE(child<QWidget>("welcomePage")->isVisible());
}

} // namespace panelstabtest
