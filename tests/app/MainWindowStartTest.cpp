// Start-up of the main window: the welcome page of a bare start, the
// workspace of a start with a project, the settings it reads and the crash
// copy it offers back.

#include "MainWindowTestSupport.h"

#include "app/BuildInfo.h"
#include "dialogs/CnetralGlWidget.h"
#include "PanelSupport.h"
#include "project/vProjectReader.h"
#include "view/vGLWidget.h"

#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlError>
#include <QQuickItem>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QWindow>

using namespace windowtest;

namespace {

// Titles come in the order of the bar, so comparing the result with a list checks the order of the
// menus as well as their presence.
QStringList menuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* entry : bar->actions())
        titles << entry->text();
    return titles;
}

// The search goes through all descendants of the window. A docked panel counts as visible only
// while the window itself is shown, so call this after the window is up.
QList<QDockWidget*> visibleDocks(const QWidget* window)
{
    QList<QDockWidget*> docks;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
        if (dock->isVisible())
            docks << dock;
    return docks;
}

} // namespace

TEST_F(MainWindowTest, ABareStartShowsTheWelcomePageAndNothingThatNeedsADocument)
{
    start();
    EXPECT_EQ(stack()->currentIndex(), 0);
    QWidget* welcome = child<QWidget>("welcomePage");
    ASSERT_TRUE(welcome);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_TRUE(visibleDocks(window.get()).isEmpty());
    EXPECT_FALSE(window->statusBar()->isVisible());

    // The list is compared whole: a menu added, renamed or moved has to be changed here too.
    EXPECT_EQ(menuTitles(window->menuBar()),
              (QStringList{"File", "Edit", "Tools", "View", "Ziduviv", "Mask", "Forms", "Actions", "Window", "Help"}));
    EXPECT_FALSE(menu("menuEdit")->isEnabled());
    EXPECT_FALSE(menu("menuTools")->isEnabled());
    EXPECT_FALSE(menu("menuView")->isEnabled());
    EXPECT_TRUE(menu("menuFile")->isEnabled());
    EXPECT_TRUE(action("actionOpen")->isEnabled());
    EXPECT_TRUE(action("actionNew")->isEnabled());

    // The page's colour stands around the invitation to drop a picture.
    QLabel* text = welcome->findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("Drop image or click"));
    const QImage page = welcome->grab().toImage();
    // A label's geometry is relative to its parent, while the grabbed picture starts at the page's
    // corner. Adding the parent's offset joins the two: a label at (50, 20) in a parent at (100,
    // 200) lies at (150, 220) on the page.
    const QRect around = text->geometry().translated(text->parentWidget()->mapTo(welcome, QPoint()));
    // Two points lie 2 px in from opposite corners, the others 80 px above and 40 px left of the
    // label. The clamp to 0 keeps a label close to the page's edge from giving a negative
    // coordinate, which is outside the picture.
    for (const QPoint& p : {QPoint(2, 2), QPoint(page.width() - 3, page.height() - 3),
                            QPoint(around.center().x(), qMax(0, around.top() - 80)),
                            QPoint(qMax(0, around.left() - 40), around.center().y())})
        EXPECT_EQ(QColor(page.pixel(p)).name(), QStringLiteral("#444751")) << p.x() << "," << p.y();
}

TEST_F(MainWindowTest, AStartWithAProjectShowsItsWorkspaceWithThePanelsWhereAFirstRunPutsThem)
{
    start({fixture()});
    // The title, the docks and the menus are checked only after this wait, because they describe a
    // project that has finished opening.
    ASSERT_TRUE(waitForWorkspace());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillion %1 - fixture.strx").arg(BuildInfo::version()));
    EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("[new project]")));
    EXPECT_TRUE(dock("properties")->isVisible());
    EXPECT_TRUE(dock("layers")->isVisible());
    EXPECT_EQ(window->dockWidgetArea(dock("properties")), Qt::LeftDockWidgetArea);
    // The area is known for a hidden dock as well, so history, preview and quickHelp can be
    // checked here although they are not shown.
    for (const char* name : {"layers", "history", "preview", "quickHelp"})
        EXPECT_EQ(window->dockWidgetArea(dock(name)), Qt::RightDockWidgetArea) << name;
    // The Layers dock shows its own scene, loaded whole, with the project's rows.
    QtQuick2ApplicationViewer* layers = nullptr;
    // The panels are told apart by the scene they load. Without a match the pointer stays null and
    // the assertion below ends the test before it is used.
    for (QtQuick2ApplicationViewer* view : paneltest::panels())
        if (view->source() == QUrl(QStringLiteral("qrc:/qml/resources/qml/LayersPanel.qml")))
            layers = view;
    ASSERT_TRUE(layers);
    EXPECT_EQ(layers->status(), QQuickWidget::Ready);
    EXPECT_TRUE(layers->errors().isEmpty());
    ASSERT_TRUE(layers->rootObject());
    EXPECT_TRUE(layers->rootObject()->findChild<QObject*>(QStringLiteral("modelItemsPanel")));
    // The dock switches of a first run are all off.
    EXPECT_FALSE(dock("history")->isVisible());
    EXPECT_FALSE(dock("preview")->isVisible());
    EXPECT_FALSE(dock("quickHelp")->isVisible());
    EXPECT_FALSE(window->statusBar()->isVisible());
    EXPECT_TRUE(menu("menuEdit")->isEnabled());
    EXPECT_TRUE(menu("menuTools")->isEnabled());
    EXPECT_TRUE(menu("menuView")->isEnabled());
    EXPECT_TRUE(action("actionRender")->isEnabled());
    // The first run stored the layout it built.
    EXPECT_TRUE(projectStore().contains(QStringLiteral("__geo_data")));
}

TEST_F(MainWindowTest, AProjectThatCannotBeReadLeavesTheWelcomePageAndSaysWhy)
{
    const QString broken = path(QStringLiteral("broken.strx"));
    {
        // The inner block closes the file, which puts its content on disk before the window is
        // asked to read it. The text stops inside a tag, so it is not well-formed XML.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Project version=\"2.0.2\"><Unclosed");
    }
    start();
    // As a read's progress reports leave it, until the read ends.
    action("actionRender")->setEnabled(false);
    // The answer is arranged before the request, so that it is already waiting when the box opens.
    auto box = answerNextBox(QMessageBox::Ok);
    // As a project dropped on the window asks for it.
    emit vEnvironment::instance()->openProjectRequest(broken);
    ASSERT_TRUE(waitFor([&] { return box->seen; }));
    EXPECT_EQ(box->text,
              QStringLiteral("\"broken.strx\" cannot be opened: the file cannot be read, or it is not a project."));
    // The box may be seen while the reader is still finishing. The state of the window is checked
    // only after the reader has stopped.
    EXPECT_TRUE(waitFor([this] { return !readerRunning(); }));
    EXPECT_EQ(stack()->currentIndex(), 0);
    EXPECT_TRUE(child<QWidget>("welcomePage")->isVisible());
    // The test switched this action off before the read, so finding it enabled shows that a failed
    // read switches it on again.
    EXPECT_TRUE(action("actionRender")->isEnabled());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("[new project]")));
}

TEST_F(MainWindowTest, AFileThatIsNoProjectIsRefusedWithAReason)
{
    // The test creates no file under this name. The refusal is judged by the file's name in the
    // message and by the welcome page staying in front.
    const QString picture = path(QStringLiteral("picture.png"));
    auto box = answerNextBox(QMessageBox::Ok);
    start({picture});
    ASSERT_TRUE(waitFor([&] { return box->seen; }));
    EXPECT_TRUE(box->text.contains(QStringLiteral("picture.png")));
    EXPECT_EQ(stack()->currentIndex(), 0);
}

// The settings a start reads, and the reset switch wherever it stands.
TEST_F(MainWindowTest, StartUpSettings)
{
    // One row is one start: the arguments and stored settings go in, and the four flags say what
    // must be seen afterwards. The flag reset means that the organisation's store was emptied.
    struct Case
    {
        const char* name;
        QStringList arguments; // "@" stands for the fixture project
        QMap<QString, QString> stored;
        bool workspace;
        bool reset;
        bool autoRender;
        bool rulers;
    };
    // The order of arguments matters: "@" before --reset_settings opens the project, "@" after it
    // does not, yet both reset. A stored "001" of "0" turns automatic rendering off, even in the
    // row that resets, and a missing one leaves it on.
    const QList<Case> cases = {
        {"reset alone", {"--reset_settings"}, {{"001", "0"}}, false, true, false, true},
        {"project then reset", {"@", "--reset_settings"}, {}, true, true, true, true},
        {"reset then project", {"--reset_settings", "@"}, {}, false, true, true, true},
        {"auto render off", {}, {{"001", "0"}, {"rulers_visible", "false"}}, false, false, false, false},
        {"nothing stored", {"@"}, {}, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets settings of its own, so that nothing stored by one start reaches the next.
        TempSettings own;
        {
            QSettings store = projectStore();
            for (auto it = c.stored.constBegin(); it != c.stored.constEnd(); ++it)
                store.setValue(it.key(), it.value());
            // A layout that shows itself by a window size no built layout has.
            QMainWindow shaped;
            shaped.resize(1234, 876);
            // The layout is stored as the hex text of saveGeometry(), the form in which the window
            // reads it back.
            store.setValue(QStringLiteral("__geo_data"), shaped.saveGeometry().toHex());
            QSettings organisation = organisationStore();
            organisation.setValue(QStringLiteral("crashSaved"), QString());
            // The marker means nothing to the window. It is there to show, by being gone, that a
            // reset cleared this store.
            organisation.setValue(QStringLiteral("marker"), QStringLiteral("kept"));
        }
        QStringList arguments;
        for (const QString& argument : c.arguments)
            arguments << (argument == QLatin1String("@") ? fixture() : argument);
        start(arguments);
        // Without a workspace to wait for, one pass over the pending events has to do.
        if (c.workspace)
            ASSERT_TRUE(waitForWorkspace());
        else
            QCoreApplication::processEvents();
        EXPECT_EQ(stack()->currentIndex(), c.workspace ? 1 : 0);
        EXPECT_EQ(organisationStore().contains(QStringLiteral("marker")), !c.reset);
        // The workspace widens the window to its tool bar; the welcome page
        // keeps the stored size.
        if (!c.workspace) {
            // Two truths are compared, so both directions are tested: without a reset the size
            // must be 1234 x 876, and after a reset it must be anything else.
            EXPECT_EQ(window->size() == QSize(1234, 876), !c.reset);
        }
        EXPECT_EQ(action("actionAuto")->isChecked(), c.autoRender);
        EXPECT_EQ(vProjectHandler::_instance->autoRender(), c.autoRender);
        EXPECT_EQ(action("actionShow_Rulers")->isChecked(), c.rulers);
        // The view leaves the rulers' band free only while they are shown.
        EXPECT_EQ(window->findChild<CnetralGlWidget*>()->layout()->contentsMargins().left(),
                  c.rulers ? CnetralGlWidget::RulerBand : 0);
        // The view switches survive a reset.
        EXPECT_EQ(projectStore().value(QStringLiteral("001")).toString(),
                  c.stored.value(QStringLiteral("001"), QStringLiteral("1")));
        // No status bar unless one was asked for.
        EXPECT_FALSE(window->statusBar()->isVisible());
        EXPECT_FALSE(action("actionShow_Status_Bar")->isChecked());
        // The window goes before the row's settings do, as it must not outlive the store it works
        // with.
        window.reset();
    }
}

TEST_F(MainWindowTest, ACrashCopyIsOfferedBackAndOnlyYesTakesItInsteadOfTheNamedProject)
{
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "yes" : "no");
        TempSettings own;
        // QFile::copy does not overwrite, so each round uses a name of its own and cannot fail on
        // a copy left by the other.
        const QString copy = path(restore ? QStringLiteral("rescued.strx~saved") : QStringLiteral("kept.strx~saved"));
        ASSERT_TRUE(QFile::copy(fixture(), copy));
        organisationStore().setValue(QStringLiteral("crashSaved"), copy);
        auto box = answerNextBox(restore ? QMessageBox::Yes : QMessageBox::No);
        start({fixture()});
        // There is no wait before this check: the question has to be asked and answered within
        // start().
        EXPECT_TRUE(box->seen);
        EXPECT_EQ(box->title, QStringLiteral("Restore Autosaved Project"));
        EXPECT_EQ(box->text, QStringLiteral("Quillion found an autosaved copy of the project you were working on. "
                                            "Do you want to restore it?"));
        ASSERT_TRUE(waitForWorkspace());
        const QString opened = vProjectHandler::projectFileName();
        // The copy is opened under the project's name, without its ending: "rescued.strx~saved"
        // becomes "rescued.strx".
        EXPECT_EQ(opened, restore ? QStringLiteral("rescued.strx") : QStringLiteral("fixture.strx"));
        window.reset();
    }
}

// The window's own surface only composes finished pictures: it is made without
// samples, while the view and every surface made later keep the program's
// multisampled default.
TEST_F(MainWindowTest, TheWindowSurfaceHasNoSamplesAndTheViewKeepsTheDefault)
{
    const QSurfaceFormat saved = QSurfaceFormat::defaultFormat();
    QSurfaceFormat multisampled = saved;
    multisampled.setSamples(4);
    // The default format belongs to the whole process and is taken up when a surface is made. It
    // must therefore be set before the start, and put back at the end for the tests that follow.
    QSurfaceFormat::setDefaultFormat(multisampled);
    start();
    ASSERT_TRUE(window->windowHandle());
    // The requested format is what the window asked for. It does not depend on how many samples
    // the platform grants.
    EXPECT_EQ(window->windowHandle()->requestedFormat().samples(), 0);
    EXPECT_EQ(window->windowHandle()->requestedFormat().profile(), multisampled.profile());
    auto* view = child<vGLWidget>("centerWidget");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->format().samples(), 4);
    // Still 4 here: the format without samples must not stay behind as the default for later
    // surfaces.
    EXPECT_EQ(QSurfaceFormat::defaultFormat().samples(), 4);
    window.reset();
    QSurfaceFormat::setDefaultFormat(saved);
}

TEST(MainWindowProcess, ABareStartWritesTheUsageLinesToStandardError)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both folders point into the temporary directory, which keeps the started program away from
    // the settings of the person running the test.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUILLION_EXECUTABLE), QStringList());
    ASSERT_TRUE(process.waitForStarted());
    QString err;
    QElapsedTimer clock;
    clock.start();
    // The loop ends when the text has come, after 60 seconds, or when the program exits. Output is
    // appended piece by piece, so a word split between two reads, such as "--ex" and "port", is
    // still found.
    while (!err.contains(QStringLiteral("--export")) && clock.elapsed() < 60000
           && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        err += QString::fromLocal8Bit(process.readAllStandardError());
    }
    // The program may still be running at this point. Waiting for its end lets the process finish
    // before its QProcess and its temporary directory are destroyed.
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(err.contains(QStringLiteral("--reset_settings"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("--export"))) << err.toStdString();
}

// The rulers wear the window's dark colours: the bands and the corner in
// #3a3d48, ticks and edges in #8d9199, the numbers in #b5b9c2.
TEST_F(MainWindowTest, TheRulersWearTheWindowsColours)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    auto* holder = window->findChild<CnetralGlWidget*>();
    ASSERT_TRUE(holder);
    // The rulers must be shown for the colours below to mean anything; a margin as wide as the
    // band proves it.
    ASSERT_EQ(holder->layout()->contentsMargins().left(), CnetralGlWidget::RulerBand);
    const QImage shot = holder->grab().toImage();
    ASSERT_GT(shot.width(), 300);
    const QColor band(0x3a, 0x3d, 0x48), line(0x8d, 0x91, 0x99), text(0xb5, 0xb9, 0xc2);
    const auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
    EXPECT_EQ(at(2, 2), band) << "the corner";
    EXPECT_EQ(at(8, 8), line) << "the corner's cross";
    EXPECT_EQ(at(shot.width() / 2, 15), line) << "the top band's inner edge";
    EXPECT_EQ(at(15, shot.height() / 2), line) << "the left band's inner edge";
    int bandPixels = 0, tickPixels = 0, textPixels = 0, others = 0;
    // The band's last row is left out, so that an edge line there is not counted as ticks. The
    // columns start to the right of the corner, which keeps its cross out as well.
    for (int y = 0; y < CnetralGlWidget::RulerBand - 1; ++y) {
        for (int x = CnetralGlWidget::RulerBand; x < shot.width(); ++x) {
            const QColor c = at(x, y);
            // The distance is the sum of the three channel differences. A pixel (175, 180, 188) is
            // 6 + 5 + 6 = 17 from the text colour and counts as text, while the tick colour is 40
            // + 40 + 41 = 121 away and cannot.
            const auto gap = [&](const QColor& o) {
                return std::abs(c.red() - o.red()) + std::abs(c.green() - o.green()) + std::abs(c.blue() - o.blue());
            };
            if (c == band)
                ++bandPixels;
            else if (c == line)
                ++tickPixels;
            else if (gap(text) < 30)
                ++textPixels;
            else
                ++others;
        }
    }
    // Mostly background, ticks in their colour, and numbers in theirs (their
    // edges blend into the background).
    EXPECT_GT(bandPixels, tickPixels + textPixels + others)
        << tickPixels << " tick, " << textPixels << " text, " << others << " other pixels";
    // These are lower bounds, since the exact counts change with the width of the picture and the
    // font.
    EXPECT_GT(tickPixels, 20);
    EXPECT_GT(textPixels, 10);
}
