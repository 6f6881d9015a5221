// The Preview dock inside the window: rendered only while shown, bookmarks
// made from the view's overlay saved with the project and asked about on close.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"
#include "support/Eventually.h"
#include "support/PaintGate.h"
#include "support/StrokedForm.h"

#include "dialogs/PreviewForm.h"
#include "dialogs/PreviewProcessor.h"
#include "dialogs/WorkspaceControls.h"
#include "library/ProjectWizard.h"
#include "model/TGraphicsGroup.h"
#include "model/vDocument.h"
#include "view/vGLWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace windowtest;

// The example's page at 8000 pixels (about 180 MB of picture) painted under
// the sanitizers on a loaded machine: far longer than a window's wait.
const int PictureDeadlineMs = 120000;

class PreviewDock : public MainWindowTest
{
protected:
    void open()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        auto* processor = window->findChild<PreviewProcessor*>();
        ASSERT_NE(processor, nullptr);
        QObject::connect(processor, &PreviewProcessor::updatePreview, [this](const QImage&) { ++renders; });
    }

    vGLWidget* view() const { return window->view(); }

    void bookmark()
    {
        auto* button = view()->workspaceControls()->findChild<QToolButton*>(QStringLiteral("bookmarkButton"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The example's page with a box on it whose painting the test holds, the
    // Preview shown and its first picture painted.
    void paintTheFirstPictureOverAGatedBox(QDockWidget* preview)
    {
        TGraphicsGroup(view()->document().model())
            ->addChild(TGraphicsBase(new testsupport::GatedBoxData(QRectF(10, 10, 40, 30))));
        if (!preview->isVisible())
            action("actionPreview")->trigger();
        EVENTUALLY(preview->isVisible());
        testsupport::PaintGate::open(1);
        ViewClock::advance(200);
        EVENTUALLY_WITHIN(renders == 1, PictureDeadlineMs);
    }

    // The renderer asks for a preview after each render; the next picture
    // is held inside the page.
    void holdTheNextPicture()
    {
        emit vEnvironment::instance()->previewStart();
        ViewClock::advance(200);
        EVENTUALLY_WITHIN(testsupport::PaintGate::arrived() == 2, PictureDeadlineMs);
    }

    int renders = 0;
};

} // namespace

TEST_F(PreviewDock, RendersOnlyWhileShownAndOnce200MsAfterShowing)
{
    open();
    QDockWidget* preview = dock("preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Preview"));
    EXPECT_EQ(window->dockWidgetArea(preview), Qt::RightDockWidgetArea);
    EXPECT_NE(qobject_cast<PreviewForm*>(preview->widget()), nullptr);

    if (preview->isVisible())
        action("actionPreview")->trigger();
    EVENTUALLY(!preview->isVisible());
    ViewClock::advance(1000);
    const int hidden = renders;
    emit vEnvironment::instance()->previewStart();
    ViewClock::advance(1000);
    EXPECT_EQ(renders, hidden) << "no render while the dock is hidden";

    action("actionPreview")->trigger();
    EVENTUALLY(preview->isVisible());
    ViewClock::advance(199);
    EXPECT_FALSE(window->findChild<PreviewProcessor*>()->isPainting());
    EXPECT_EQ(renders, hidden);
    ViewClock::advance(1);
    // The picture is painted on its own thread and arrives a little later.
    EVENTUALLY_WITHIN(!window->findChild<PreviewProcessor*>()->isPainting(), PictureDeadlineMs);
    EXPECT_EQ(renders, hidden + 1);
    const QImage& image = qobject_cast<PreviewForm*>(preview->widget())->previewImage();
    EXPECT_EQ(std::max(image.width(), image.height()), 8000);
}

// The preview paints the whole page away from the window: right after an
// edit's render, with the preview's next picture under way, a menu opens and
// a click on the bookmark button acts at once and once, with no busy sign;
// the picture arrives afterwards.
TEST_F(PreviewDock, TheWindowAnswersWhileThePreviewPaints)
{
    testsupport::PaintGate::reset();
    open();
    QDockWidget* preview = dock("preview");
    ASSERT_NE(preview, nullptr);
    auto* processor = window->findChild<PreviewProcessor*>();
    ASSERT_NE(processor, nullptr);
    // The cursor every picture of the preview was handed out under.
    QList<int> cursors;
    QObject::connect(processor, &PreviewProcessor::updatePreview, [&cursors](const QImage&) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursors << (cursor ? int(cursor->shape()) : -1);
    });
    const vDocument document = view()->document();
    ASSERT_NO_FATAL_FAILURE(paintTheFirstPictureOverAGatedBox(preview));
    ASSERT_EQ(testsupport::PaintGate::arrived(), 1);
    ASSERT_NO_FATAL_FAILURE(holdTheNextPicture());
    EXPECT_TRUE(processor->isPainting());

    QMenu* windowMenu = menu("menuWindow");
    const QRect title = window->menuBar()->actionGeometry(windowMenu->menuAction());
    QTest::mouseClick(window->menuBar(), Qt::LeftButton, Qt::NoModifier, title.center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windowMenu));
    EXPECT_EQ(renders, 1) << "the menu opened only after the preview's picture";
    QTest::keyClick(windowMenu, Qt::Key_Escape);
    EVENTUALLY(!windowMenu->isVisible());

    bookmark();
    EXPECT_EQ(document.areas().size(), 1) << "the click did not act at once";
    EXPECT_EQ(renders, 1);

    testsupport::PaintGate::open(1);
    EVENTUALLY_WITHIN(renders == 2, PictureDeadlineMs);
    EXPECT_FALSE(processor->isPainting());
    EXPECT_EQ(document.areas().size(), 1) << "one click, one bookmark";
    for (int shape : cursors)
        EXPECT_EQ(shape, -1) << "a busy sign while the window answers";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A full page of strokes: the copy the preview paints from is taken without
// keeping the window. Right after a render, when the preview starts, the
// event loop keeps turning (a 10 ms timer is never late by 300 ms) and a menu
// opens within 300 ms; a click made while the page is painted acts once.
TEST_F(PreviewDock, StartingThePreviewOfAFullPageKeepsTheWindowAnswering)
{
    // The example on an A4 page.
    QFile file(fixture());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    ASSERT_TRUE(xml.contains("height_mm=\"80\"") && xml.contains("width_mm=\"120\""));
    xml.replace("height_mm=\"80\"", "height_mm=\"297\"").replace("width_mm=\"120\"", "width_mm=\"210\"");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    file.close();
    open();
    QDockWidget* preview = dock("preview");
    ASSERT_NE(preview, nullptr);
    auto* processor = window->findChild<PreviewProcessor*>();
    const vDocument document = view()->document();
    ASSERT_NEAR(document.sizeMM().width(), 210.0, 1e-6);
    const TFreeMesh strokes = testsupport::strokedForm(document->boundingRect(), 8, 200, 600);
    TGraphicsGroup(document.model())->addChild(strokes);
    if (!preview->isVisible())
        action("actionPreview")->trigger();
    EVENTUALLY(preview->isVisible());
    ViewClock::advance(200);
    EVENTUALLY_WITHIN(renders == 1 && !processor->isPainting(), PictureDeadlineMs);
    ASSERT_EQ(renderedStrokes(strokes), 8 * 200);

    // A render has just finished and asks for a new preview, which starts
    // 200 ms later; the window is watched from then on.
    emit vEnvironment::instance()->previewStart();
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticks.start(10);
    QTimer::singleShot(0, [] { ViewClock::advance(200); });
    QCoreApplication::processEvents();
    QMenu* windowMenu = menu("menuWindow");
    const QRect title = window->menuBar()->actionGeometry(windowMenu->menuAction());
    QTest::mouseClick(window->menuBar(), Qt::LeftButton, Qt::NoModifier, title.center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windowMenu));
    const qint64 opened = clock.elapsed();
    EXPECT_TRUE(processor->isPainting()) << "the page was painted before the menu opened";
    EXPECT_LT(longestGap, 300) << "the event loop stood still while the preview started";
    EXPECT_LT(opened, 300) << "the menu opened late";
    QTest::keyClick(windowMenu, Qt::Key_Escape);
    EVENTUALLY(!windowMenu->isVisible());
    ticks.stop();

    bookmark();
    EXPECT_EQ(document.areas().size(), 1) << "the click did not act at once";
    EVENTUALLY_WITHIN(renders == 2 && !processor->isPainting(), PictureDeadlineMs);
    EXPECT_EQ(document.areas().size(), 1) << "one click, one bookmark";
}

TEST_F(PreviewDock, ABookmarkIsSavedReadBackAndAskedAboutOnClose)
{
    open();
    view()->setHasChanges(false);
    const QRectF page = view()->document()->boundingRect();
    view()->zoomToRect(QRectF(page.center(), page.size() / 4));
    const QRectF seen = view()->sceneRect().intersected(page);
    bookmark();
    ASSERT_EQ(view()->document().areas().size(), 1);
    EXPECT_TRUE(view()->hasChanges());

    // Closing now asks; cancelling keeps the window and the bookmark.
    auto question = answerNextBox(QMessageBox::Cancel);
    window->close();
    EXPECT_TRUE(question->seen);
    EXPECT_TRUE(window->isVisible());

    action("actionSave")->trigger();
    EXPECT_FALSE(view()->hasChanges());
    QFile saved(fixture());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray xml = saved.readAll();
    EXPECT_TRUE(xml.contains("<view_areas view_area_ix=\"0\"")) << "the bookmark is current";
    EXPECT_TRUE(xml.contains("title=\"area 1\""));

    window->close();
    ASSERT_FALSE(window->isVisible());
    window.reset();
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    const vDocument read = view()->document();
    ASSERT_EQ(read.areas().size(), 1);
    EXPECT_EQ(read.areas()[0].title, QStringLiteral("area 1"));
    EXPECT_NEAR(read.areas()[0].rect.x(), seen.x(), 1e-6);
    EXPECT_NEAR(read.areas()[0].rect.width(), seen.width(), 1e-6);
    EXPECT_EQ(read.currentAreaIx(), 0);
}

// File ▸ New while the Preview shows the last project's page with a bookmark,
// its next picture of that page still being painted: the new project's
// Preview is empty at once, with no bookmark and no close button; the old
// page's picture never comes back, and the next picture is of the new page.
TEST_F(PreviewDock, ANewProjectsPreviewStartsEmptyWithoutTheLastProjectsPageOrBookmarks)
{
    testsupport::PaintGate::reset();
    open();
    QDockWidget* preview = dock("preview");
    ASSERT_NE(preview, nullptr);
    auto* form = qobject_cast<PreviewForm*>(preview->widget());
    ASSERT_NE(form, nullptr);
    auto* processor = form->processor();
    auto* closeButton = form->findChild<QPushButton*>(QStringLiteral("closeBookmark"));
    auto* thumbnails = form->findChild<QListWidget*>(QStringLiteral("areasList"));
    auto* viewport = form->findChild<QWidget*>(QStringLiteral("viewport"));
    ASSERT_TRUE(closeButton && thumbnails && viewport);
    // The proportion of the pictures handed out, in order.
    QList<double> proportions;
    QObject::connect(processor, &PreviewProcessor::updatePreview,
                     [&proportions](const QImage& image) { proportions << double(image.width()) / image.height(); });

    const vDocument before = view()->document();
    const QRectF oldPage = before->boundingRect();
    ASSERT_NO_FATAL_FAILURE(paintTheFirstPictureOverAGatedBox(preview));
    bookmark();
    ASSERT_EQ(before.areas().size(), 1);
    EXPECT_TRUE(closeButton->isVisible());
    EXPECT_TRUE(thumbnails->isVisible());

    // The next picture of the old page is under way.
    ASSERT_NO_FATAL_FAILURE(holdTheNextPicture());
    ASSERT_TRUE(processor->isPainting());

    // File ▸ New from a picture four times as wide as high; the bookmark of
    // the old project is given up.
    const auto discard = answerNextBox(QMessageBox::Discard);
    bool finished = false;
    onNextModal<ProjectWizard>([&finished](ProjectWizard* wizard) {
        QImage picture(400, 100, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        wizard->setImage(picture);
        QTest::mouseClick(wizard->finishButton, Qt::LeftButton);
        finished = true;
    });
    action("actionNew")->trigger();
    ASSERT_TRUE(finished);
    const vDocument after = view()->document();
    ASSERT_NE(after.data(), before.data());
    const QRectF newPage = after->boundingRect();
    ASSERT_NEAR(newPage.width() / newPage.height(), 4.0, 0.01);
    ASSERT_TRUE(after.areas().isEmpty());

    // At once: nothing of the old page, no bookmark, no close button.
    const auto noBookmark = [&] {
        EXPECT_FALSE(closeButton->isVisible()) << "a close button with no bookmark";
        EXPECT_FALSE(thumbnails->isVisible());
    };
    const auto showsNothing = [&](const char* when) {
        SCOPED_TRACE(when);
        noBookmark();
        EXPECT_TRUE(form->previewImage().isNull()) << "the old page's picture is still shown";
        // The viewport as it shows: the form's own colour, no page.
        const QImage shown = viewport->grab().toImage();
        EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(0x43, 0x46, 0x50));
    };
    showsNothing("right after New");

    // The old page's picture, let through, is dropped; the new page's comes.
    testsupport::PaintGate::open(1);
    EVENTUALLY_WITHIN(!processor->isPainting(), PictureDeadlineMs);
    QCoreApplication::processEvents();
    showsNothing("once the old page's picture was painted");
    const int handedOut = proportions.size();
    emit vEnvironment::instance()->previewStart();
    ViewClock::advance(200);
    EVENTUALLY_WITHIN(proportions.size() > handedOut && !processor->isPainting(), PictureDeadlineMs);
    for (int i = 1; i < proportions.size(); ++i)
        EXPECT_NEAR(proportions.at(i), 4.0, 0.1) << "picture " << i << " is of a page of proportion "
                                                 << proportions.at(i) << " (the old one is "
                                                 << oldPage.width() / oldPage.height() << ")";
    // The new page's own picture, white in the middle, with no bookmark.
    noBookmark();
    const QImage& image = form->previewImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(double(image.width()) / image.height(), 4.0, 0.1);
    const QImage shown = viewport->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::white));
}
