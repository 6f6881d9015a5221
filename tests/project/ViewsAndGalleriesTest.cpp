// The controller's services for the main window: the Recent Files menu
// built from a settings store of the test's own and used with the pointer,
// the display modes of the source picture and the strokes, the background
// pictures of a layer tree, and galleries made, opened and refused.

#include "DialogTestSupport.h"
#include "ProjectTestSupport.h"

#include "library/vGalleriesManager.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "templates/TPict.h"

#include <QDir>
#include <QDockWidget>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QTest>

using namespace projecttest;

namespace {

void writeRecent(const QStringList& names)
{
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    settings.remove(QStringLiteral("recent_files"));
    settings.beginWriteArray(QStringLiteral("recent_files"), names.size());
    for (int i = 0; i < names.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("project_name"), names.at(i));
    }
    settings.endArray();
}

QImage plain(QRgb colour)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class Views : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        view->installDocument(vDocument(QSizeF(60, 40), 72));
    }

    QString activeFile() const
    {
        const TGraphicsGroup project = vEnvironment::activeProject();
        return project.isNull() ? QString() : project->dynamicProperty("project_file_name").toString();
    }
};

} // namespace

// Existing files only, each once, in the stored order; a long folder is
// shortened in the middle; building twice and choosing an entry with the
// pointer opens that project once.
TEST_F(Views, RecentFilesMenuListsExistingProjectsAndOpensTheChosenOne)
{
    const QString longFolder = path(QStringLiteral("a-folder-whose-name-is-far-too-wide-for-any-menu-of-recent-files"));
    QDir().mkpath(longFolder);
    const QString one = path(QStringLiteral("one.strx"));
    const QString two = longFolder + QStringLiteral("/two.strx");
    ASSERT_TRUE(controller->saveProject(one));
    ASSERT_TRUE(controller->saveProject(two));
    writeRecent({one, path(QStringLiteral("gone.strx")), one, two, QString()});

    QMenu menu;
    controller->buildRecentFilesMenu(&menu);
    controller->buildRecentFilesMenu(&menu);
    EXPECT_TRUE(menu.isEnabled());
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->data().toString(), one);
    EXPECT_EQ(actions[1]->data().toString(), two);

    const QFontMetrics metrics(menu.font());
    for (QAction* action : actions) {
        const QFileInfo info(action->data().toString());
        const QString text = action->text();
        const QString tail = QStringLiteral("/") + info.fileName();
        ASSERT_TRUE(text.endsWith(tail)) << text.toStdString();
        const QString folder = text.left(text.size() - tail.size());
        if (metrics.horizontalAdvance(info.path()) <= 200) {
            EXPECT_EQ(folder, info.path());
        } else {
            // The centre gives way to an ellipsis; both ends stay.
            EXPECT_TRUE(folder.contains(QChar(0x2026))) << folder.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(folder), 200);
            const QStringList ends = folder.split(QChar(0x2026));
            ASSERT_EQ(ends.size(), 2);
            EXPECT_TRUE(info.path().startsWith(ends[0]));
            EXPECT_TRUE(info.path().endsWith(ends[1]));
            EXPECT_FALSE(ends[0].isEmpty());
            EXPECT_FALSE(ends[1].isEmpty());
        }
    }
    EXPECT_TRUE(actions[1]->text().contains(QChar(0x2026)));

    int started = 0;
    QObject::connect(controller, &vProjectHandler::readingStarted, &menu, [&started] { ++started; });
    int finished = 0;
    QObject::connect(vEnvironment::instance(), &vEnvironment::sourcePictChanged, &menu, [&finished] { ++finished; });
    menu.popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(actions[1]).center());
    ASSERT_TRUE(dialogtest::waitFor([&finished] { return finished > 0; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(activeFile(), two);
}

// Files that are all gone give an enabled, empty menu; no entries at all a
// disabled one.
TEST_F(Views, RecentFilesMenuOfMissingFiles)
{
    QMenu menu;
    writeRecent({path(QStringLiteral("gone.strx")), path(QStringLiteral("also-gone.strx"))});
    controller->buildRecentFilesMenu(&menu);
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_TRUE(menu.actions().isEmpty());
    writeRecent({});
    controller->buildRecentFilesMenu(&menu);
    EXPECT_FALSE(menu.isEnabled());
    EXPECT_TRUE(menu.actions().isEmpty());
}

// The display modes, one step after another: what each leaves of the
// source opacity and visibility, the strokes and the mode.
TEST_F(Views, DisplayModesSetOpacityOnlyWhenTheModeChanges)
{
    const TGraphicsBase model = view->model();
    ASSERT_FALSE(model.isNull());
    struct Step
    {
        const char* name;
        std::function<void()> act;
        double opacity;
        bool visible;
        bool strokes;
        int mode;
    };
    auto ctl = controller;
    const Step steps[] = {
        {"light", [ctl] { ctl->showLightSource(); }, 0.25, true, true, 1},
        {"slider", [] { vEnvironment::setSourceOpacity(0.4); }, 0.4, true, true, 1},
        {"light again", [ctl] { ctl->showLightSource(); }, 0.4, true, true, 1},
        {"middle", [ctl] { ctl->showMiddleSource(); }, 0.5, true, true, 2},
        {"strokes off", [ctl] { ctl->showStrokes(false); }, 0.5, true, false, 2},
        {"middle again", [ctl] { ctl->showMiddleSource(); }, 0.5, true, true, 2},
        {"strong", [ctl] { ctl->showStrongSource(); }, 0.9, true, true, 3},
        {"source off", [ctl] { ctl->showOffSource(); }, 0.9, false, true, 3},
        {"source on", [ctl] { ctl->showOffSource(); }, 0.9, true, true, 3},
        {"top of all", [ctl] { ctl->showTopOfAllSource(); }, 1.0, true, true, 4},
        {"strokes off", [ctl] { ctl->showStrokes(false); }, 1.0, true, false, 4},
        // Mode 4 shows the strokes only when the mode changes.
        {"top of all again", [ctl] { ctl->showTopOfAllSource(); }, 1.0, true, false, 4},
        {"strokes on", [ctl] { ctl->showStrokes(true); }, 1.0, true, true, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_DOUBLE_EQ(vEnvironment::_source_opacity, s.opacity);
        EXPECT_EQ(vEnvironment::_source_visible, s.visible);
        EXPECT_EQ(model->isVisible(), s.strokes);
        EXPECT_EQ(controller->sourceMode(), s.mode);
    }
}

// The distinct source pictures of the layer sections in the order found:
// inherited ones count once, a picture used twice counts once, and a plain
// layer gives none of its own while the sections inside it are walked.
TEST_F(Views, BackgroundListHoldsEachSourcePictureOnceInOrder)
{
    const vDocument document(view->document());
    ASSERT_FALSE(document.isNull());
    const TPict page = document.documentPict();
    ASSERT_FALSE(page.isNull());
    const TLrSection model(view->model());
    const TPict second(plain(0xff336699u), 1, 1);
    const TPict third(plain(0xff993366u), 1, 1);

    TLrSection inherits(QStringLiteral("inherits"));
    TLrSection own(QStringLiteral("own"));
    own.setSourcePict(second);
    TLayer layer;
    TLrSection inLayer(QStringLiteral("in layer"));
    inLayer.setSourcePict(third);
    TLrSection inLayerInherits(QStringLiteral("in layer, inherits"));
    TLrSection again(QStringLiteral("again"));
    again.setSourcePict(second);
    model->addChild(inherits);
    model->addChild(own);
    model->addChild(layer);
    layer->addChild(inLayer);
    layer->addChild(inLayerInherits);
    model->addChild(again);

    QList<QList<TPict>> announced;
    QObject::connect(vEnvironment::instance(), &vEnvironment::sourcesPictListChanged, view.get(),
                     [&announced](const QList<TPict>& list) { announced.append(list); });
    emit vEnvironment::instance()->sourcePictChanged();
    const QList<TPict> expected{page, second, third};
    EXPECT_EQ(controller->backgroundPicts(), expected);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.at(0), expected);

    // A document whose sections all inherit has one background.
    model->removeChild(own);
    model->removeChild(layer);
    model->removeChild(again);
    emit vEnvironment::instance()->sourcePictChanged();
    EXPECT_EQ(controller->backgroundPicts(), QList<TPict>{page});
}

// A new gallery is written and shown floating in a dock and listed in the
// settings; opening its file again shows it; a file that is no gallery
// tells the user and opens nothing.
TEST_F(Views, GalleriesOpenInDocksAndAnUnreadableOneIsReported)
{
    QMainWindow window;
    vGalleriesManager::init(&window);
    const QString file = path(QStringLiteral("strokes.glrx"));
    controller->newGallery(QStringLiteral("Strokes"), file, &window);
    ASSERT_TRUE(QFileInfo::exists(file));
    QList<QDockWidget*> docks = window.findChildren<QDockWidget*>();
    ASSERT_EQ(docks.size(), 1);
    EXPECT_EQ(docks[0]->windowTitle(), QStringLiteral("Gallery - Strokes"));
    EXPECT_TRUE(docks[0]->isFloating());
    EXPECT_TRUE(docks[0]->isVisible());
    auto stored = [] {
        QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
        QStringList out;
        const int n = settings.beginReadArray(QStringLiteral("galleries"));
        for (int i = 0; i < n; ++i) {
            settings.setArrayIndex(i);
            out << settings.value(QStringLiteral("gallery_file_name")).toString() + QStringLiteral(" ")
                       + settings.value(QStringLiteral("visible")).toString();
        }
        settings.endArray();
        return out;
    };
    EXPECT_EQ(stored(), QStringList{file + QStringLiteral(" true")});

    // The file reads back as the same gallery.
    vGallery read{vxGraphics()};
    ASSERT_TRUE(read.read(file));
    EXPECT_EQ(read.title(), QStringLiteral("Strokes"));
    EXPECT_EQ(read.galleryId(), vGalleriesManager::loadedGalleries().firstKey());

    docks[0]->hide();
    EXPECT_TRUE(controller->openGallery(file, &window));
    EXPECT_EQ(window.findChildren<QDockWidget*>().size(), 1);
    EXPECT_TRUE(docks[0]->isVisible());
    EXPECT_TRUE(warnings.isEmpty());

    const QString notAGallery = path(QStringLiteral("project.glrx"));
    ASSERT_TRUE(controller->saveProject(notAGallery));
    const QString broken = path(QStringLiteral("broken.glrx"));
    ASSERT_TRUE(writeFile(broken, "<Gallery type=\"16809985\" title=\"cut"));
    const QStringList bad{notAGallery, broken, path(QStringLiteral("missing.glrx"))};
    for (const QString& name : bad) {
        SCOPED_TRACE(name.toStdString());
        warnings.clear();
        EXPECT_FALSE(controller->openGallery(name, &window));
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(QFileInfo(name).fileName()));
        EXPECT_EQ(window.findChildren<QDockWidget*>().size(), 1);
        EXPECT_EQ(vGalleriesManager::loadedGalleries().size(), 1);
        EXPECT_EQ(stored(), QStringList{file + QStringLiteral(" true")});
    }
}
