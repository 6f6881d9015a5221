/*
 * Checks the static services of vEnvironment against real settings stores, files and Qt objects:
 * units, language, window layouts, shortcuts, default strokes, basic curves and the section of the
 * current view. Tests mostly write a stored value or a file, call the service, and compare what
 * comes back or what a fresh window or action takes on. The hub from vEnvironment::instance()
 * outlives a single test, so tests that touch its cached members, its signals or the current view
 * put them back before they end. DebugLog catches messages, and Window supplies a layout worth
 * saving.
 */
#include "model/vEnvironment.h"

#include "TempSettings.h"
#include "geometry/vCurve.h"
#include "library/vGallery.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "support/ObjStreamBuilder.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLocale>
#include <QMainWindow>
#include <QStringList>
#include <QtEndian>

#include <cmath>

namespace {

// Collects debug lines so that tests can look for the services' messages.
class DebugLog
{
public:
    // Empties the shared list first, so messages caught by an earlier log cannot satisfy a check
    // made on this one.
    DebugLog()
    {
        lines().clear();
        _previous = qInstallMessageHandler(&DebugLog::handler);
    }
    // Puts back the handler found at construction. Logs that overlap must therefore end in reverse
    // order of creation, which scoped locals do by themselves.
    ~DebugLog() { qInstallMessageHandler(_previous); }
    bool contains(const QString& text) const
    {
        for (const QString& line : lines())
            if (line.contains(text))
                return true;
        return false;
    }
    // Static because Qt takes a plain function pointer as message handler, with no object to pass
    // along; the handler and contains() meet in this one list.
    static QStringList& lines()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
    QtMessageHandler _previous;
};

// A main window with two docks, so that its state has something to restore.
class Window : public QMainWindow
{
public:
    Window()
    {
        for (const char* name : {"left", "right"}) {
            auto* dock = new QDockWidget(QString::fromLatin1(name), this);
            // QMainWindow::saveState() and restoreState() match docks by object name. Without the
            // name a saved floating state would not find its dock in another window.
            dock->setObjectName(QString::fromLatin1(name));
            addDockWidget(Qt::LeftDockWidgetArea, dock);
        }
        resize(640, 480);
    }
    QDockWidget* dock(const char* name) const { return findChild<QDockWidget*>(QString::fromLatin1(name)); }
};

void setMainStore(const QString& key, const QVariant& value)
{
    // The temporary store carries an organisation name and no application name, which makes it a
    // different store from the "project_config" and "actions" ones used below. Its destructor
    // writes the value out.
    QSettings(QStringLiteral("quillion_config")).setValue(key, value);
}

// A file that cannot be opened gives an empty array, so a comparison with expected bytes fails
// instead of the helper stopping the test.
QByteArray fileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper but not
    // the calling test. The file is closed on return, so the bytes can be read by name straight
    // afterwards.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(EnvironmentServices, MeasurementUnitsAndConversions)
{
    TempSettings settings;
    struct Case {
        const char* stored; // null: absent
        int unit;
        const char* label;
        double pointsPerUnit;
    };
    // Millimetres as the page measures them: 72 points an inch of 25.4 mm.
    const double mm = 72.0 / 25.4;
    // An absent value counts as unit 1. An unknown one such as 7 is passed through unchanged, with
    // the label "--" and a factor of 1.
    const Case cases[] = {
        {nullptr, 1, "mm", mm}, {"0", 0, "px", 1.0}, {"1", 1, "mm", mm}, {"2", 2, "inch", 72.0}, {"7", 7, "--", 1.0},
    };
    for (const Case& c : cases) {
        // Removed before every case, so that the null case really finds no value and the others do
        // not inherit one.
        QSettings(QStringLiteral("quillion_config")).remove(QStringLiteral("measurement"));
        if (c.stored)
            setMainStore(QStringLiteral("measurement"), QString::fromLatin1(c.stored));
        EXPECT_EQ(vEnvironment::currentMeasurement(), c.unit);
        EXPECT_EQ(vEnvironment::currentMeasurementLabel(), QString::fromLatin1(c.label));
        // Whatever the name says, the result is in the current unit: 28.3 points give about 9.98
        // in millimetres, 0.393 in inches and 28.3 in pixels.
        EXPECT_NEAR(vEnvironment::toCM(28.3), 28.3 / c.pointsPerUnit, 1e-12) << c.label;
        EXPECT_NEAR(vEnvironment::fromCM(10), 10 * c.pointsPerUnit, 1e-12) << c.label;
    }
    // An A4 page's width, 595.28 points, is 210 mm.
    setMainStore(QStringLiteral("measurement"), 1);
    EXPECT_NEAR(vEnvironment::toCM(595.2756), 210, 1e-4);
    EXPECT_NEAR(vEnvironment::fromCM(210), 595.2756, 1e-4);

    QVector<int> announced;
    // The lambda holds a reference to a local list while the hub lives on, so the connection has
    // to be cut before the test ends.
    const auto connection = QObject::connect(vEnvironment::instance(), &vEnvironment::measurementChanged,
                                             [&](int unit) { announced.append(unit); });
    vEnvironment::requestMeasurentChange(0);
    QObject::disconnect(connection);
    // Exactly one announcement is expected, carrying the new unit; the next check shows that the
    // request also changes the unit in force.
    EXPECT_EQ(announced, QVector<int>{0});
    EXPECT_EQ(vEnvironment::currentMeasurement(), 0);
}

TEST(EnvironmentServices, MinimumThickness)
{
    TempSettings settings;
    EXPECT_EQ(vEnvironment::minThickness(), 0.0);
    setMainStore(QStringLiteral("thicknessMin"), QStringLiteral("0.5"));
    // The factor here is 2.83, not the 72 / 25.4 (about 2.8346) of the unit conversions. The
    // stored 0.5 gives 1.415, and the comparison is too tight for the two factors to be swapped.
    EXPECT_DOUBLE_EQ(vEnvironment::minThickness(), 0.5 * 2.83);
}

TEST(EnvironmentServices, LanguageRule)
{
    TempSettings settings;
    struct Case {
        QLocale::Country country;
        int language;
    };
    const Case cases[] = {
        {QLocale::Ukraine, 2}, {QLocale::RussianFederation, 2}, {QLocale::Belarus, 2},
        {QLocale::Germany, 1}, {QLocale::UnitedStates, 1},     {QLocale::AnyCountry, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vEnvironment::languageForCountry(c.country), c.language) << c.country;
    // With nothing stored the system locale decides.
    EXPECT_EQ(vEnvironment::language(), vEnvironment::languageForCountry(QLocale::system().country()));
    QSettings project(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    // Both values are tried because one of them equals what the locale gives; the other proves
    // that a stored language wins over it.
    for (int stored : {1, 2}) {
        project.setValue(QStringLiteral("language"), stored);
        project.sync();
        EXPECT_EQ(vEnvironment::language(), stored);
    }
}

TEST(EnvironmentServices, LayoutInTheStore)
{
    TempSettings settings;
    QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    Window first;
    first.dock("right")->setFloating(true);
    // Differs from the 640 by 480 of the constructor, so the saved geometry is not just that of a
    // new window.
    first.resize(700, 500);
    vEnvironment::saveLayout(&first, store);
    // The store keeps both blobs as hex text, hence the decoding before comparing. The state is
    // taken with version 0, and restoreState() refuses a state saved under another version.
    EXPECT_EQ(QByteArray::fromHex(store.value(QStringLiteral("__geo_data")).toByteArray()), first.saveGeometry());
    EXPECT_EQ(QByteArray::fromHex(store.value(QStringLiteral("__state_data")).toByteArray()), first.saveState(0));

    Window second;
    // Makes sure the dock starts out docked, so that floating afterwards can come only from the
    // load.
    EXPECT_FALSE(second.dock("right")->isFloating());
    vEnvironment::loadLayout(&second, store);
    EXPECT_TRUE(second.dock("right")->isFloating());

    // An empty store restores nothing.
    QSettings empty(QStringLiteral("quillion_config"), QStringLiteral("empty"));
    Window third;
    vEnvironment::loadLayout(&third, empty);
    EXPECT_FALSE(third.dock("right")->isFloating());
}

TEST(EnvironmentServices, LayoutFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("layout.lay"));
    Window first;
    first.dock("left")->setFloating(true);
    vEnvironment::saveLayout(&first, name);
    const QByteArray geometry = first.saveGeometry();
    const QByteArray state = first.saveState(0);
    const QByteArray bytes = fileBytes(name);
    // Short geometries keep the one-byte form older files have.
    ASSERT_LE(geometry.size(), 255);
    // The layout is one length byte, the geometry, then the state up to the end of the file with
    // no length of its own. A geometry of 66 bytes would make the first byte 0x42.
    EXPECT_EQ(bytes, char(geometry.size()) + geometry + state);

    Window second;
    vEnvironment::loadLayout(&second, name);
    EXPECT_TRUE(second.dock("left")->isFloating());

    // The long form, for geometries that do not fit in one byte, reads too.
    char length[4];
    qToBigEndian<quint32>(quint32(geometry.size()), length);
    const QString longName = dir.filePath(QStringLiteral("long.lay"));
    // A leading zero announces the long form: four big-endian length bytes follow, then geometry
    // and state. For 66 bytes the file starts 00 00 00 00 42. The explicit size 4 keeps those zero
    // bytes from ending the array early.
    writeBytes(longName, QByteArray(1, '\0') + QByteArray(length, 4) + geometry + state);
    Window third;
    DebugLog log;
    vEnvironment::loadLayout(&third, longName);
    EXPECT_TRUE(third.dock("left")->isFloating());
    EXPECT_FALSE(log.contains(QStringLiteral("Error reading")));
}

TEST(EnvironmentServices, BrokenLayoutFilesRestoreNothing)
{
    QTemporaryDir dir;
    Window source;
    source.dock("left")->setFloating(true);
    const QByteArray geometry = source.saveGeometry();
    const QByteArray state = source.saveState(0);
    char huge[4];
    // The largest 32-bit length, far beyond the file's size; read as a signed number it would be
    // -1, so a loader must check it before using it.
    qToBigEndian<quint32>(0xffffffffu, huge);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The cases break the file at different points: inside the geometry, right after it, in the
    // long form's length, and before the first byte.
    const Case cases[] = {
        {"length 66, 10 bytes follow", QByteArray(1, char(66)) + QByteArray(10, 'x')},
        {"complete geometry, no state", char(geometry.size()) + geometry},
        {"long form longer than the file", QByteArray(1, '\0') + QByteArray(huge, 4) + geometry + state},
        {"empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        // The case name doubles as the file name, so it must stay valid as one; the expected
        // message contains the full path.
        const QString name = dir.filePath(QString::fromLatin1(c.name));
        writeBytes(name, c.bytes);
        Window window;
        // Created anew for every case, which clears the list.
        DebugLog log;
        vEnvironment::loadLayout(&window, name);
        EXPECT_TRUE(log.contains(QStringLiteral("Error reading %1").arg(name))) << c.name;
        EXPECT_FALSE(window.dock("left")->isFloating()) << c.name;
    }
    // A file that cannot be opened is left alone silently.
    DebugLog log;
    Window window;
    vEnvironment::loadLayout(&window, dir.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(log.contains(QStringLiteral("Error reading")));
}

TEST(EnvironmentServices, ActionShortcuts)
{
    TempSettings settings;
    QAction kept(QStringLiteral("Kept"));
    kept.setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    QAction cleared(QStringLiteral("Cleared"));
    cleared.setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    QAction changed(QStringLiteral("Changed"));
    const QList<QAction*> actions{&kept, &cleared, &changed};

    // The three actions cover the three outcomes, looked up by action text: no key keeps the
    // shortcut, an empty value clears it, and a value replaces it. The tool tip follows, dropping
    // the brackets when no shortcut is left.
    QSettings store(QStringLiteral("actions"), QStringLiteral("default_actions"));
    store.setValue(QStringLiteral("Cleared"), QString());
    store.setValue(QStringLiteral("Changed"), QStringLiteral("Shift+F2"));
    vEnvironment::restoreActions(actions, store);
    EXPECT_EQ(kept.shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    EXPECT_EQ(kept.toolTip(), QStringLiteral("Kept (Ctrl+K)"));
    EXPECT_TRUE(cleared.shortcut().isEmpty());
    EXPECT_EQ(cleared.toolTip(), QStringLiteral("Cleared"));
    EXPECT_EQ(changed.shortcut(), QKeySequence(QStringLiteral("Shift+F2")));
    EXPECT_EQ(changed.toolTip(), QStringLiteral("Changed (Shift+F2)"));

    // Stored through the application's own store, read back into fresh actions.
    vEnvironment::storeActions(actions);
    // Starts without a shortcut, so Shift+F2 can come only from the store.
    QAction again(QStringLiteral("Changed"));
    QAction keptAgain(QStringLiteral("Kept"));
    vEnvironment::restoreActions({&again, &keptAgain});
    EXPECT_EQ(again.shortcut(), QKeySequence(QStringLiteral("Shift+F2")));
    EXPECT_EQ(keptAgain.shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));

    vEnvironment::resetActions();
    EXPECT_TRUE(QSettings(QStringLiteral("quillion_config"), QStringLiteral("actions")).allKeys().isEmpty());
}

TEST(EnvironmentServices, DefaultStrokes)
{
    vEnvironment* hub = vEnvironment::instance();
    // Drops whatever the hub holds, so the next call has to create the strokes; the call after
    // that must return the same object.
    hub->_default_strokes = TGraphicsPersistent();
    const TGraphicsPersistent first = hub->defaultStrokes();
    EXPECT_EQ(hub->defaultStrokes(), first);
    auto* mesh = dynamic_cast<FreeMeshData*>(first.data());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->boundingRect(), QRectF(0, 0, 100, 100));
    ASSERT_EQ(mesh->getChildsCount(), 1);
    EXPECT_EQ(mesh->childAt(0)->objectType(), 0x1001101u);

    const TGraphicsPersistent a = hub->cloneDefaultStrokes();
    const TGraphicsPersistent b = hub->cloneDefaultStrokes();
    ASSERT_FALSE(a.isNull());
    // Two clones of the same strokes compare unequal, so a caller gets an object of its own and
    // can change it without touching the default. The clone is a group with one child, not a mesh.
    EXPECT_NE(a, b);
    EXPECT_NE(a, first);
    EXPECT_EQ(a->objectType(), 0x1004101u);
    EXPECT_EQ(dynamic_cast<GraphicsGroupData*>(a.data())->getChildsCount(), 1);

    TGraphicsBase announced;
    const auto connection = QObject::connect(hub, &vEnvironment::defaultStrokesChanged,
                                             [&](const TGraphicsBase& s) { announced = s; });
    const TFreeMesh replacement;
    vEnvironment::setDefaultStrokes(replacement);
    QObject::disconnect(connection);
    EXPECT_EQ(announced, TGraphicsBase(replacement));
    EXPECT_EQ(hub->defaultStrokes(), TGraphicsPersistent(replacement));
    // The hub outlives this test; without the reset later callers would get the replacement.
    hub->_default_strokes = TGraphicsPersistent();
}

TEST(EnvironmentServices, EmptyIconGalleryAndFolders)
{
    const TPict icon = vEnvironment::emptyIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.image().isNull());
    EXPECT_EQ(icon.hResolution(), 1.0);
    EXPECT_EQ(vEnvironment::emptyIcon(), icon);

    vEnvironment* hub = vEnvironment::instance();
    const vGallery gallery = hub->gallery();
    ASSERT_FALSE(gallery.isNull());
    EXPECT_EQ(gallery.title(), QStringLiteral("Components"));
    EXPECT_EQ(hub->gallery(), gallery);

    // The build folder has no scripts or plug-ins subfolder: those stay at the
    // program's folder. The help pages are copied beside the test programs.
    const QDir own(QCoreApplication::applicationDirPath());
    EXPECT_EQ(hub->getScriptsDir().absolutePath(), own.absolutePath());
    EXPECT_EQ(hub->getPluginsDir().absolutePath(), own.absolutePath());
    const QString docs = own.absoluteFilePath(QStringLiteral("docs"));
    EXPECT_EQ(hub->getDocumentsDir().absolutePath(), QDir(docs).exists() ? docs : own.absolutePath());
    QDir up = own;
    up.cdUp();
    // Presets are expected beside the program's folder, not in it: a program in /build/tests gives
    // /build/Resources/Presets. Only the path is compared, not whether the folder exists.
    EXPECT_EQ(hub->presetsPath(), up.absoluteFilePath(QStringLiteral("Resources/Presets")));
}

TEST(EnvironmentServices, BasicCurvesOnlyFromTheProgramsFolders)
{
    // Two curves and a group; only the curves are basic curves.
    testsupport::StreamBuilder b(104005);
    // The numbers given to the class names here are the ones record() uses below to say what each
    // object is.
    b.cls("TGraphGroup", 1).cls("TMeshRndRoundedRectMask", 2);
    b.record(1).groupPart("links", 3, [&] {
        // The empty caption stands for the nested group. The number of entries has to agree with
        // the count of 3 passed to groupPart().
        for (const char* caption : {"first", "", "second"}) {
            if (!*caption) {
                b.record(1).groupPart("group", 0);
                continue;
            }
            b.record(2).base(caption);
            // These values go into the stream without names, so their order and widths must match
            // what the curve's loader reads.
            for (int i = 0; i < 6; ++i)
                b.ext(0.0);
            b.u32(0xff000000u).u32(0xff000000u);
            b.boolean(false);
            b.u32(0);
            b.boolean(false).boolean(false).boolean(false).boolean(true);
            b.i32(0);
        }
    });
    const QByteArray bytes = b.build();

    vEnvironment* hub = vEnvironment::instance();
    const QDir own(QCoreApplication::applicationDirPath());
    QDir up = own;
    up.cdUp();
    const QString above = up.filePath(QStringLiteral("Links.glr"));
    const QString inOwn = own.filePath(QStringLiteral("Links.glr"));
    // The test writes and then deletes both files, so it stops here rather than destroy one that
    // already exists.
    ASSERT_FALSE(QFile::exists(above));
    ASSERT_FALSE(QFile::exists(inOwn));
    EXPECT_FALSE(vEnvironment::basicCurvesFolders().contains(up.absolutePath()));

    // A file above the program's folder is not the program's.
    hub->_basic_curves.clear();
    writeBytes(above, bytes);
    EXPECT_TRUE(vEnvironment::basicCurves().isEmpty());
    QFile::remove(above);

    // The list is not cleared between the two calls, so an empty result must not count as loaded;
    // the file has to be found on the second attempt.
    writeBytes(inOwn, bytes);
    const QList<vCurve> curves = vEnvironment::basicCurves();
    // Removed before the assertions, so a failure leaves no file behind. It also means that the
    // later call can get its two curves only from memory.
    QFile::remove(inOwn);
    ASSERT_EQ(curves.size(), 2);
    EXPECT_EQ(curves.at(0)->caption(), QStringLiteral("first"));
    EXPECT_EQ(curves.at(1)->caption(), QStringLiteral("second"));
    // Kept for the rest of the run.
    EXPECT_EQ(vEnvironment::basicCurves().size(), 2);
    hub->_basic_curves.clear();
}

TEST(EnvironmentServices, SectionOfTheCurrentView)
{
    vGLWidget view;
    // The view is a local object, so the earlier pointer is restored at the end; otherwise the
    // environment would keep pointing to a destroyed widget.
    vGLWidget* previous = vEnvironment::glWidget();
    vEnvironment::setCurrentGLWidget(&view);

    // A new view shows its default document: its model is the section.
    TGraphicsBase found;
    ASSERT_TRUE(vEnvironment::getLrSection(found));
    EXPECT_EQ(found, view.document().model());

    const vDocument document(QSizeF(10, 10), 72);
    TLrSection inner;
    TGraphicsGroup group;
    // Builds the chain model, inner section, group. With nothing selected the model is the answer;
    // with the group selected it is the inner section, the one that directly holds the group.
    document.model()->addChild(inner);
    inner->addChild(group);
    view.installDocument(document);
    ASSERT_TRUE(vEnvironment::getLrSection(found));
    EXPECT_EQ(found, document.model());

    // The view reads the selection from the objects' flags.
    view.setSelected(group, true, false);
    ASSERT_TRUE(vEnvironment::getLrSection(found));
    EXPECT_EQ(found, TGraphicsBase(inner));

    vEnvironment::setCurrentGLWidget(previous);
}
