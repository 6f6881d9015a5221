/*
 * Checks vEnvironment, the object through which the program's parts announce and request things,
 * together with its static state. The first tests pin its signal signatures and show that signals
 * emitted on a worker thread reach a receiver on the GUI thread later, through the event loop and
 * in order. The next ones cover selection announcements, stored preferences, source display,
 * rendering notifications and object ids. The last group reads XML elements into graphics objects
 * and checks repeated ids, references, thread ownership and nesting depth. Many tests share one
 * hub instance, so they tie their connections to local objects and put back the shared values they
 * change.
 */
#include "model/vEnvironment.h"

#include "model/ObjStreamReader.h"
#include "model/SettingsBatch.h"
#include "model/StorageData.h"
#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaMethod>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <algorithm>

#include <atomic>
#include <thread>

// Readable failure messages for texts.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Test kinds: a stroke template, a layer section and a leaf the factory can build.
const unsigned int TemplateType = 0x1001101;
const unsigned int SectionType = 0x1000182;
const unsigned int LeafType = 0x10009f1;

class TemplateData : public GraphicsGroupData
{
public:
    // Code that looks for a template goes by this number, which is why the selection tests build
    // their groups on TemplateData.
    unsigned int objectType() const override { return TemplateType; }
    GraphicsData* createData() const override { return new TemplateData; }
};

class SectionData : public GraphicsGroupData
{
public:
    // The owner-chain search must stop at an object of this type and pass over plain groups and
    // leaves.
    unsigned int objectType() const override { return SectionType; }
    GraphicsData* createData() const override { return new SectionData; }
};

class LeafData : public GraphicsBaseData
{
public:
    unsigned int objectType() const override { return LeafType; }
    GraphicsData* createData() const override { return new LeafData; }
};

// Runs during static initialisation, before any test, so that reading an element of type 0x10009f1
// can build a LeafData. The template and section kinds are not registered here, because the tests
// create them directly and never read them from a document.
const bool leafRegistered = TObjects::registerCreator(
    LeafType, [] { return TGraphicsPersistent(TGraphicsBase(new LeafData)); });

// Fails the running test on every warning: a queued argument whose type is
// not registered is reported as a warning and the call is dropped.
class NoWarnings
{
public:
    // The handler is process-wide, so it also catches messages from worker threads while the guard
    // lives. The previous handler is kept and put back by the destructor.
    NoWarnings() { _previous = qInstallMessageHandler(&NoWarnings::handler); }
    ~NoWarnings() { qInstallMessageHandler(_previous); }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Debug and info messages pass silently. Warnings and anything more severe fail the test
        // that is running.
        if (type != QtDebugMsg && type != QtInfoMsg)
            ADD_FAILURE() << "unexpected message: " << message.toStdString();
    }
    QtMessageHandler _previous;
};

// Settings of the test go to a folder of their own.
class ScratchSettings
{
public:
    ScratchSettings()
    {
        // setPath affects only QSettings objects created afterwards, so a test must declare its
        // ScratchSettings before anything that touches preferences. The folder already exists
        // here, because members are constructed before the constructor body runs.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _dir.path());
        // Empties both stores the tests use: the organisation-wide one, which holds preferences by
        // id, and project_config, which holds the bucket tolerance.
        QSettings(QStringLiteral("quillion_config")).clear();
        QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config")).clear();
    }

private:
    QTemporaryDir _dir;
};

} // namespace

// Receives hub signals by their recorded signatures, as the other subsystems
// connect to them.
class HubReceiver : public QObject
{
    Q_OBJECT

public:
    // One delivered call with its arguments. The same struct also serves as the expected value, so
    // a test can compare the two lists row by row.
    struct Added
    {
        TGraphicsBase object;
        TGraphicsBase dest;
        // Position given by the insert signal, or -1 when the call came from the signal that
        // carries no index.
        int index;
        // Recorded inside the slot, so it tells where the call was delivered and not where the
        // signal was emitted.
        bool onGuiThread;
    };
    QVector<Added> received;
    QVector<int> progress;

public slots:
    void added(TGraphicsBase object, TGraphicsBase dest)
    {
        // Through an automatic connection this runs on the receiver's thread. The vectors are
        // therefore filled and read on the GUI thread alone and need no lock.
        received.append({object, dest, -1, QThread::currentThread() == qApp->thread()});
    }
    void inserted(int index, TGraphicsBase object, TGraphicsBase dest)
    {
        received.append({object, dest, index, QThread::currentThread() == qApp->thread()});
    }
    // The pointer is left unused on purpose: a queued call can arrive after the reader, a local of
    // the worker function, has been destroyed.
    void readerProgress(ObjStreamReader*, int percent) { progress.append(percent); }
};

namespace {

TEST(vEnvironmentSignals, DeclaredWithTheirSignatures)
{
    // The lookup goes through the meta-object because string-based connections do the same. A
    // changed parameter type still compiles there and fails only at run time.
    const QMetaObject& meta = vEnvironment::staticMetaObject;
    const char* signatures[] = {
        "modelChanged()",
        "documentInstalled(TGraphicsBase)",
        "objectAddedTo(TGraphicsBase,TGraphicsBase)",
        "objectRemovedFrom(TGraphicsBase,TGraphicsBase)",
        "objectInsertedTo(int,TGraphicsBase,TGraphicsBase)",
        "objectChanged(TGraphicsBase,QString)",
        "changedTemplate(TGraphicsBase,TGraphicsBase)",
        "sourcesPictListChanged(QList<TPict>)",
        "basicComponentChanged(vCurve)",
        "selectionGroupChanged(TGraphicsGroup)",
        "selectionChangedDetails(vxGraphics,bool)",
        "setSelectedRequest(vxGraphics,bool,bool)",
        "objectSelectionChanged(uint)",
        "nodeSelected(vCurve,int)",
        "activeLayerChanged(TLayer)",
        "renderingProgress(QString,int)",
        "needRenderRequest(QRectF)",
        "glWidgetFocusIn(vGLWidget*)",
        "sceneMouseMove(QGraphicsSceneMouseEvent*)",
        "controlEditStarted(QGraphicsItem*)",
        "toolSelected(vAbstractTool)",
        "formCreatorShapeChanged(Shape)",
        "shortcutChanged(QString,QKeySequence)",
        "storeUndoData(QString,int,QList<TGraphicsBase>)",
        "requestReorder(TGraphicsBase,QList<TGraphicsBase>,int,QString)",
        "changePropertyDoubleRequest(qlonglong,uint,double,QList<TGraphicsBase>)",
        "changeColorRequest(TGraphicsBase,int,QPoint)",
        "createFormRequested(TGraphicsBase,QRectF,bool,TGraphicsBase&)",
        "changeSectionSourcePictRequest(bool*)",
        "recentMenuRequst(QMenu*)",
        "actionWizardExec(bool,QImage)",
        "newZevuroDiziziProjectRequest(ZevuroDiziziProjectData*)",
        "appendDockWidgetRequest(QString,QWidget*,Qt::DockWidgetArea,bool)",
        "contextMenuRequested(QWidget*,QContextMenuEvent*)",
        "showQuickHelp(QString,QRect)",
        "refreshQuickHelp()",
    };
    for (const char* signature : signatures) {
        // Normalising removes spaces and turns const references into plain types, the form in
        // which moc records a signature. indexOfSignal gives -1 for an unknown one, and EXPECT
        // lets the loop go on to report every mismatch.
        const int index = meta.indexOfSignal(QMetaObject::normalizedSignature(signature));
        EXPECT_GE(index, 0) << signature;
    }

    // Counting starts at methodOffset(), which leaves out the signals inherited from QObject. A
    // signal with default arguments is counted once for each form moc generates, so adding a
    // default changes the total as well.
    int signalCount = 0;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            ++signalCount;
    // Must be updated together with any signal added to or removed from the class, including those
    // that the list above does not name.
    EXPECT_EQ(signalCount, 146);

    EXPECT_GE(meta.indexOfSlot("onContextHide()"), 0);
    // A private slot can still be reached by its name through the meta-object, so both its
    // presence and its access level are checked.
    const int privateSlot = meta.indexOfSlot("_rendering_notification_start()");
    // Stops the test here when the slot is not found, because method(-1) below would describe
    // nothing.
    ASSERT_GE(privateSlot, 0);
    EXPECT_EQ(meta.method(privateSlot).access(), QMetaMethod::Private);
}

TEST(vEnvironmentThreads, TreeBuiltOnAWorkerIsAnnouncedQueued)
{
    vEnvironment::init();
    NoWarnings noWarnings;
    // Created on the test's thread, which becomes its thread affinity. Emissions from the worker
    // therefore turn into queued calls.
    HubReceiver receiver;
    vEnvironment* hub = vEnvironment::instance();
    // A string-based connect reports a wrong signature by its result at run time, so the result
    // has to be checked.
    ASSERT_TRUE(QObject::connect(hub, SIGNAL(objectAddedTo(TGraphicsBase,TGraphicsBase)),
                                 &receiver, SLOT(added(TGraphicsBase,TGraphicsBase))));
    ASSERT_TRUE(QObject::connect(hub, SIGNAL(objectInsertedTo(int,TGraphicsBase,TGraphicsBase)),
                                 &receiver, SLOT(inserted(int,TGraphicsBase,TGraphicsBase))));

    // Filled by the worker and read here only after wait() has returned, so the two threads never
    // use it at the same time.
    QVector<HubReceiver::Added> expected;
    // Starts without data, unlike a default-constructed TGraphicsGroup, which holds a new empty
    // group. The worker assigns the finished tree to it.
    TGraphicsGroup root(static_cast<GraphicsGroupData*>(nullptr));
    QThread* worker = QThread::create([&] {
        TGraphicsGroup tree;
        for (int i = 0; i < 20; ++i) {
            TGraphicsGroup child;
            for (int j = 0; j < 3; ++j) {
                TGraphicsBase leaf(new LeafData);
                child->add(leaf);
                // Rows are appended in the order of the calls: three leaves go into a child before
                // that child goes into the tree. With 20 children this gives 20 * (3 + 1) = 80
                // rows.
                expected.append({leaf, child, -1, true});
            }
            tree->add(child);
            expected.append({child, tree, -1, true});
        }
        TGraphicsBase first(new LeafData);
        // An insertion is announced by its own signal with the index and not by the plain add
        // signal as well. It adds one row, so 81 calls are expected in all.
        tree->insert(0, first);
        expected.append({first, tree, 0, true});
        // Keeps the tree alive after the worker function has ended, so that it can be examined
        // below.
        root = tree;
    });
    worker->start();
    // The worker function captures locals by reference, so it must have finished before they are
    // used or go out of scope.
    ASSERT_TRUE(worker->wait(30000));
    delete worker;

    // Nothing reached the receiver while the worker ran: every call waits
    // for the GUI thread's event loop.
    EXPECT_TRUE(receiver.received.isEmpty());
    QElapsedTimer clock;
    clock.start();
    // Runs the event loop in slices of up to 50 ms until all calls have arrived, and gives up
    // after 10 seconds so that a lost call fails the test and does not hang it.
    while (receiver.received.size() < expected.size() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The sizes must match before the rows are indexed. Queued calls from one thread to one
    // receiver arrive in the order they were posted, so the rows can be compared one by one.
    ASSERT_EQ(receiver.received.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(receiver.received[i].object, expected[i].object) << i;
        EXPECT_EQ(receiver.received[i].dest, expected[i].dest) << i;
        EXPECT_EQ(receiver.received[i].index, expected[i].index) << i;
        EXPECT_TRUE(receiver.received[i].onGuiThread) << i;
    }
    // The 20 children plus the leaf inserted at the front.
    EXPECT_EQ(root->getChildsCount(), 21);
    QObject::disconnect(hub, nullptr, &receiver, nullptr);
}

// An old stream of one group holding `count` empty groups; no classes table
// (its offset points at the head's zero integer), so every class is a group.
QByteArray oldStreamOfGroups(int count)
{
    // The head takes 8 + 3 * 4 + 84 = 104 bytes. The outer group's three integers follow, then 12
    // bytes for each inner group, so 200 groups make 104 + 12 + 2400 = 2516 bytes.
    QByteArray bytes("ACSTREAM");
    char b[4];
    const auto append = [&](qint32 v) {
        // The stream is little-endian on every platform, so the integer is converted and not
        // copied from memory as it is.
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    append(0);
    append(8);
    append(0);
    bytes.append(QByteArray(84, '\0'));
    append(1);
    append(-1);
    // The number of children comes last in a group's three integers and the children follow it
    // directly. An empty group therefore ends with 0.
    append(count);
    for (int i = 0; i < count; ++i) {
        append(1);
        append(-1);
        append(0);
    }
    return bytes;
}

TEST(vEnvironmentThreads, OldFileReadOnAWorkerReportsQueued)
{
    vEnvironment::init();
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("old.qlp"));
    {
        // The enclosing block closes the file, and so flushes it, before the worker opens it by
        // name.
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(oldStreamOfGroups(200));
    }

    NoWarnings noWarnings;
    HubReceiver receiver;
    vEnvironment* hub = vEnvironment::instance();
    ASSERT_TRUE(QObject::connect(hub, SIGNAL(objectAddedTo(TGraphicsBase,TGraphicsBase)),
                                 &receiver, SLOT(added(TGraphicsBase,TGraphicsBase))));
    TGraphicsPersistent root;
    // The QFile and the reader are created inside the function and so belong to the worker. The
    // receiver lives on the GUI thread, which makes the progress calls queued too.
    QThread* worker = QThread::create([&] {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return;
        ObjStreamReader reader(&file);
        QObject::connect(&reader, SIGNAL(readerProgress(ObjStreamReader*,int)),
                         &receiver, SLOT(readerProgress(ObjStreamReader*,int)));
        // With a bad header, or a file that does not open, root stays null and the check after the
        // wait fails.
        if (reader.validateHeader())
            reader.readObject(root);
    });
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    delete worker;
    ASSERT_FALSE(root.isNull());

    QElapsedTimer clock;
    clock.start();
    // Waits for both kinds of calls, the 200 additions and a final progress of 100. isEmpty() is
    // tested before last(), which must not be called on an empty vector.
    while ((receiver.received.size() < 200 || receiver.progress.isEmpty()
            || receiver.progress.last() != 100) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    ASSERT_EQ(receiver.received.size(), 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(receiver.received[i].dest, TGraphicsBase(root)) << i;
        // The children keep the order of the stream, and each was announced with the very object
        // that is now in the tree.
        EXPECT_EQ(receiver.received[i].object, TGraphicsBase(root)->childAt(i)) << i;
        EXPECT_TRUE(receiver.received[i].onGuiThread) << i;
    }
    ASSERT_FALSE(receiver.progress.isEmpty());
    // Progress may repeat a value but must not go back.
    EXPECT_TRUE(std::is_sorted(receiver.progress.begin(), receiver.progress.end()));
    EXPECT_EQ(receiver.progress.last(), 100);
    QObject::disconnect(hub, nullptr, &receiver, nullptr);
}

TEST(vEnvironmentSelection, NotifySelectionChangedOrder)
{
    vEnvironment* hub = vEnvironment::instance();
    QStringList events;
    QVector<vxGraphics> payload;
    // Connections made with this context end when it is destroyed at the end of the test. The hub
    // outlives the test, and without the context later signals would call lambdas whose captured
    // locals are gone.
    QObject context;
    QObject::connect(hub, &vEnvironment::objectAddedTo, &context,
                     [&](const TGraphicsBase& o, const TGraphicsBase& d) {
                         // Adds two entries to the payload, the object and then its destination.
                         // The other handlers add one or none.
                         events << "added";
                         payload << o << d;
                     });
    QObject::connect(hub, &vEnvironment::selectionGroupChanged, &context, [&](const TGraphicsGroup& g) {
        // Reports -1 when the group carries no data, so a null group cannot be mistaken for an
        // empty one, which reports 0.
        const auto* data = dynamic_cast<GraphicsBaseData*>(g.vxGraphics::data());
        events << QStringLiteral("group:%1").arg(data ? data->getChildsCount() : -1);
        payload << g;
    });
    QObject::connect(hub, &vEnvironment::templateSelected, &context, [&](const TGraphicsBase& t) {
        events << "template";
        payload << t;
    });
    QObject::connect(hub, &vEnvironment::selectionChanged, &context, [&] { events << "changed"; });
    QObject::connect(hub, &vEnvironment::selectionChangedDetails, &context, [&](const vxGraphics& o, bool g) {
        events << QStringLiteral("details:%1").arg(g);
        payload << o;
    });

    // No object: an empty new group, no template.
    vEnvironment::notifySelectionChanged(vxGraphics(), false);
    EXPECT_EQ(events, QStringList({"group:0", "changed", "details:0"}));
    // The last entry comes from the details signal, which passes on the null object it was given.
    EXPECT_TRUE(payload.last().isNull());

    // A template on its own: appended to a new group, owner untouched.
    TGraphicsGroup owner;
    TGraphicsGroup templ(new TemplateData);
    // Gives the template an owner before the notification, so the check at the end can show that
    // joining the selection group did not replace it.
    owner->addChild(templ);
    events.clear();
    payload.clear();
    vEnvironment::notifySelectionChanged(templ, false);
    EXPECT_EQ(events, QStringList({"added", "group:1", "template", "changed", "details:0"}));
    // Two entries from the addition, then one each from the group, template and details signals.
    ASSERT_EQ(payload.size(), 5);
    EXPECT_EQ(payload[0], templ);
    EXPECT_EQ(payload[1], payload[2]);       // added to the group then announced
    EXPECT_EQ(payload[3], templ);
    EXPECT_EQ(payload[4], templ);
    EXPECT_EQ(templ->owner(), TGraphicsBase(owner));

    // A group as the selection: a template among its children is announced
    // only when it comes first.
    struct Case { bool templateFirst; QStringList expected; };
    const Case cases[] = {
        {true, {"group:2", "template", "changed", "details:1"}},
        {false, {"group:2", "changed", "details:1"}},
    };
    for (const Case& c : cases) {
        events.clear();
        payload.clear();
        TGraphicsGroup selection;
        TGraphicsGroup t(new TemplateData);
        TGraphicsGroup plain;
        selection->add(c.templateFirst ? TGraphicsBase(t) : TGraphicsBase(plain));
        selection->add(c.templateFirst ? TGraphicsBase(plain) : TGraphicsBase(t));
        // Filling the selection emitted add signals of its own. They are dropped so that only what
        // the notification emits is compared.
        events.clear();
        payload.clear();
        vEnvironment::notifySelectionChanged(selection, true);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(payload.first(), selection);   // the group itself, not a copy
        // With the template first the payload is the group, the template and the details object.
        // Otherwise no template entry exists to check.
        if (c.templateFirst) {
            EXPECT_EQ(payload[1], t);
        }
    }

    events.clear();
    vEnvironment::notifySelectionChanged(TGraphicsGroup(), true);
    EXPECT_EQ(events, QStringList({"group:0", "changed", "details:1"}));

    // A leaf flagged as a group has no children to look at.
    events.clear();
    vEnvironment::notifySelectionChanged(TGraphicsBase(new LeafData), true);
    EXPECT_EQ(events, QStringList({"group:0", "changed", "details:1"}));
}

TEST(vEnvironmentState, LayerSectionOnTheOwnerChain)
{
    TGraphicsGroup section(new SectionData);
    TGraphicsGroup middle;
    TGraphicsBase leaf(new LeafData);
    // addChild makes the section the owner of middle, and the next line makes middle the owner of
    // the leaf. This is the chain that the search climbs.
    section->addChild(middle);
    middle->addChild(leaf);

    struct Case { TGraphicsBase start; bool found; };
    const Case cases[] = {
        {section, true}, {middle, true}, {leaf, true},
        {TGraphicsBase(new LeafData), false}, {TGraphicsBase(), false},
    };
    for (const Case& c : cases) {
        // A fresh object used as a marker: when no section is found, the output argument must
        // still hold it.
        const TGraphicsBase before(new LeafData);
        TGraphicsBase out = before;
        // The search includes the starting object, so the section finds itself. A leaf without an
        // owner and a null start both give false.
        EXPECT_EQ(vEnvironment::getLrSection(c.start, out), c.found);
        EXPECT_EQ(out, c.found ? TGraphicsBase(section) : before);
    }
}

TEST(vEnvironmentState, PreferencesByNumericId)
{
    ScratchSettings scratch;
    QSettings store(QStringLiteral("quillion_config"));
    // The key is 0x11000005 in decimal. The text cannot be converted to a number, so the getter
    // below must return its default of 5.
    store.setValue(QStringLiteral("285212677"), QStringLiteral("not a number"));
    store.sync();

    EXPECT_EQ(vEnvironment::getPropertyDouble(0x11000005, 5), 5.0);
    // Nothing is stored for this id or for 18, so the defaults come back.
    EXPECT_EQ(vEnvironment::getPropertyDouble(0x11000006, 30), 30.0);
    EXPECT_TRUE(vEnvironment::getPropertyBool(18, true));
    EXPECT_EQ(vEnvironment::getPropertyUInt(18, 7u), 7u);

    vEnvironment::setPropertyDouble(0x13080014, 2.75);
    // Larger than 2147483647, the greatest signed 32-bit value, so it would not survive a
    // conversion through int.
    vEnvironment::setPropertyUInt(0x13080016, 4000000000u);
    vEnvironment::setPropertyBool(18, false);
    EXPECT_EQ(vEnvironment::getPropertyDouble(0x13080014, 0), 2.75);
    EXPECT_EQ(vEnvironment::getPropertyUInt(0x13080016, 0), 4000000000u);
    EXPECT_FALSE(vEnvironment::getPropertyBool(18, true));
    // Stored at once under the id in decimal, in the organisation-wide store.
    QSettings check(QStringLiteral("quillion_config"));
    // 319291412 is 0x13080014 written in decimal.
    EXPECT_EQ(check.value(QStringLiteral("319291412")).toDouble(), 2.75);
    EXPECT_EQ(check.value(QStringLiteral("18")).toBool(), false);
}

// Inside a batch the writes are held (and read back) on this thread only and
// reach the store together when the outermost batch ends; the last value of
// a key wins, as with writes one at a time.
TEST(vEnvironmentState, PreferencesHeldByABatchReachTheStoreAtItsEnd)
{
    ScratchSettings scratch;
    const QString key = QStringLiteral("319291412");
    {
        // Only the end of this batch writes to the store. The inner one ends first and leaves its
        // values held.
        SettingsBatch outer;
        {
            SettingsBatch inner;
            vEnvironment::setPropertyDouble(0x13080014, 1.25);
            vEnvironment::setPropertyDouble(0x13080014, 2.5);
            vEnvironment::setPropertyUInt(0x13080016, 9u);
        }
        // The inner batch has ended, yet its value is still read back. The later 2.5 has replaced
        // 1.25.
        EXPECT_EQ(vEnvironment::getPropertyDouble(0x13080014, 0), 2.5);
        EXPECT_FALSE(QSettings(QStringLiteral("quillion_config")).contains(key)) << "written before the end";
        double elsewhere = -1;
        // Another thread sees neither the held value nor a stored one, so it gets the default it
        // passes, 7. The starting value of -1 would show that the thread never wrote.
        std::thread other([&elsewhere] { elsewhere = vEnvironment::getPropertyDouble(0x13080014, 7); });
        other.join();
        EXPECT_EQ(elsewhere, 7.0) << "another thread sees what a batch holds";
    }
    // Both batches have ended by now. The double and the unsigned value written to different keys
    // must both be in the store.
    QSettings check(QStringLiteral("quillion_config"));
    EXPECT_EQ(check.value(key).toDouble(), 2.5);
    EXPECT_EQ(check.value(QStringLiteral("319291414")).toUInt(), 9u);
    // Without a batch a write is stored at once again.
    vEnvironment::setPropertyDouble(0x13080014, 4.0);
    EXPECT_EQ(QSettings(QStringLiteral("quillion_config")).value(key).toDouble(), 4.0);
}

TEST(vEnvironmentState, ConstructionDefaults)
{
    // Must come before the first hub, whose constructor reads the tolerance from the settings.
    ScratchSettings scratch;
    {
        vEnvironment hub;
        // A static member that every constructor run sets. With nothing stored it becomes 50.
        EXPECT_EQ(vEnvironment::_tool_tolerance, 50.0);
        EXPECT_EQ(hub.maskPaintingMode(), vEnvironment::RasterMask);
        EXPECT_FALSE(hub._need_render);
        EXPECT_FALSE(hub._rendering_active);
        const ZevuroDiziziProjectData& d = hub._hidden_image_defaults;
        EXPECT_EQ(d.size, QSizeF(-1, -1));
        EXPECT_EQ(d.interval, 2.83);
        EXPECT_EQ(d.secretThickness, 0.8);
        EXPECT_EQ(d.angle, 90.0);
        EXPECT_EQ(d.convexity, 0.5);
        EXPECT_EQ(d.externalTrembling, 0.1);
        EXPECT_EQ(d.smoothness, 10);
        EXPECT_EQ(d.blur, 10);
        EXPECT_FALSE(d.pageDocument);
        EXPECT_EQ(d.validationThickness, 0.3);
        EXPECT_TRUE(d.sourceImage.isNull());
        hub.setMaskPaintingMode(vEnvironment::VectorMask);
        EXPECT_EQ(hub.maskPaintingMode(), vEnvironment::VectorMask);
    }
    // The temporary QSettings is destroyed at the end of the statement, so the value is stored
    // before the next hub is constructed and reads it.
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
        .setValue(QStringLiteral("bucket_tolerance"), 37);
    vEnvironment other;
    // Constructing a second hub replaced the shared 50 by the stored 37.
    EXPECT_EQ(vEnvironment::_tool_tolerance, 37.0);

    // Sets up the shared instance and the source display values, and leaves an active project in
    // place without a project handler.
    vEnvironment::init();
    EXPECT_TRUE(vEnvironment::_source_visible);
    EXPECT_EQ(vEnvironment::_source_opacity, 0.9);
    EXPECT_EQ(vEnvironment::instance(), vEnvironment::_instance);
    EXPECT_EQ(vEnvironment::projectHandler(), nullptr);
    EXPECT_FALSE(vEnvironment::activeProject().isNull());
}

TEST(vEnvironmentState, SourceVisibilityAndOpacity)
{
    vEnvironment::init();
    vEnvironment* hub = vEnvironment::instance();
    QStringList events;
    QObject context;
    QObject::connect(hub, &vEnvironment::sourceVisibleChanged, &context,
                     [&](bool v) { events << QStringLiteral("visible:%1").arg(v); });
    QObject::connect(hub, &vEnvironment::updateWorkspace, &context, [&] { events << "update"; });

    // An opacity of 0 is announced as hidden, but the visibility flag itself stays true.
    vEnvironment::setSourceOpacity(0);
    EXPECT_TRUE(vEnvironment::_source_visible);
    EXPECT_EQ(vEnvironment::_source_opacity, 0.0);
    vEnvironment::setSourceOpacity(0.25);
    vEnvironment::setSourceVisible(false);
    EXPECT_FALSE(vEnvironment::_source_visible);
    EXPECT_EQ(vEnvironment::_source_opacity, 0.25);
    // Each of the three calls gives one pair: opacity 0 announces hidden, 0.25 announces visible
    // again, and setSourceVisible(false) announces hidden. Turning the source off leaves the
    // opacity at 0.25.
    EXPECT_EQ(events, QStringList({"visible:0", "update", "visible:1", "update", "visible:0", "update"}));
    // Puts the static values back to those that init() sets, because other tests use the same
    // state.
    vEnvironment::setSourceVisible(true);
    vEnvironment::setSourceOpacity(0.9);
}

TEST(vEnvironmentState, RenderingRelay)
{
    vEnvironment hub;
    QStringList events;
    QObject::connect(&hub, &vEnvironment::renderingBegin, [&](const QString& t) { events << "begin " + t; });
    QObject::connect(&hub, &vEnvironment::renderingProgress,
                     [&](const QString& t, int p) { events << QStringLiteral("progress %1 %2").arg(t).arg(p); });
    QObject::connect(&hub, &vEnvironment::renderingFinished,
                     [&](bool ok) { events << QStringLiteral("finished %1").arg(ok); });

    // Progress before a begin is refused: the call returns false and emits nothing, so "early" is
    // missing from the expected events.
    EXPECT_FALSE(hub._rendering_progress("early", 5));
    hub._rendering_begin("Render");
    EXPECT_TRUE(hub._rendering_active);
    EXPECT_TRUE(hub._rendering_progress("Render", 40));
    // A second begin while one is open is announced too, but begins are not counted: the single
    // finish below closes the notification.
    hub._rendering_begin("Again");
    hub._rendering_finished(true);
    EXPECT_FALSE(hub._rendering_active);
    EXPECT_FALSE(hub._rendering_progress("late", 90));
    // A finish is passed on even when nothing is open, which gives the final "finished 0".
    hub._rendering_finished(false);
    EXPECT_EQ(events, QStringList({"begin Render", "progress Render 40", "begin Again", "finished 1", "finished 0"}));
}

// Two renderers on two threads, as the canvas and the batch export run: one
// ending closes its own notification, not the other's, whose progress goes on.
TEST(vEnvironmentState, EachThreadsRenderingNotificationIsItsOwn)
{
    vEnvironment hub;
    hub._rendering_begin("Canvas");
    // Both flags start with the opposite of the expected result, so a thread that never ran would
    // fail the checks.
    std::atomic<bool> otherProgress{false};
    std::atomic<bool> otherLate{true};
    std::thread other([&] {
        hub._rendering_begin("Batch");
        otherProgress = hub._rendering_progress("Batch", 50);
        hub._rendering_finished(true);
        otherLate = hub._rendering_progress("Batch", 90);
    });
    // After the join the batch's whole cycle of begin, progress and finish lies inside the
    // canvas's open notification.
    other.join();
    EXPECT_TRUE(otherProgress);
    EXPECT_FALSE(otherLate) << "the batch's notification stays open after its end";
    EXPECT_TRUE(hub._rendering_active) << "the batch's end closed the canvas's notification";
    EXPECT_TRUE(hub._rendering_progress("Canvas", 60));

    // A thread that never began reports nothing, while the canvas renders.
    std::atomic<bool> stray{true};
    std::thread never([&] { stray = hub._rendering_progress("Stray", 10); });
    never.join();
    EXPECT_FALSE(stray);

    // Ends the canvas's notification from the thread that began it. After that, progress is
    // refused here as well.
    hub._rendering_finished(true);
    EXPECT_FALSE(hub._rendering_active);
    EXPECT_FALSE(hub._rendering_progress("Canvas", 100));
}

TEST(vEnvironmentState, ProjectRegistryAndRequests)
{
    vEnvironment* hub = vEnvironment::instance();
    int modelChanges = 0;
    QObject context;
    QObject::connect(hub, &vEnvironment::modelChanged, &context, [&] { ++modelChanges; });
    TGraphicsGroup project;
    vEnvironment::setActiveProject(project);
    EXPECT_EQ(vEnvironment::activeProject(), project);
    // Setting the project emits modelChanged exactly once.
    EXPECT_EQ(modelChanges, 1);

    TGraphicsBase object(new LeafData);
    EXPECT_FALSE(object->hasObjectId());
    // Storing gives the object its id and enters it in the registry. Storing it again returns the
    // same id and does not take a new one.
    const unsigned int id = vEnvironment::storeObject(object);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(id, object->objectId());
    EXPECT_EQ(vEnvironment::storeObject(object), id);
    EXPECT_EQ(vEnvironment::_stored_objects.value(id), object);
    const unsigned int nextId = vEnvironment::storeObject(TGraphicsBase(new LeafData));
    // Ids grow from one stored object to the next.
    EXPECT_GT(nextId, id);
    // 0 stands for no object, so a real id is never 0.
    EXPECT_EQ(vEnvironment::storeObject(TGraphicsBase()), 0u);

    int index = -1;
    TGraphicsBase requested;
    QObject::connect(hub, &vEnvironment::addHalftoneItemToRequest, &context,
                     [&](int i, const TGraphicsBase& t) { index = i; requested = t; });
    // A static call that does no work itself here: it passes its arguments to whoever is connected
    // to the signal.
    vEnvironment::requestAddHalftoneItemTo(3, object);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(requested, object);

    hub->setProperty("__context_shown", true);
    hub->onContextHide();
    // The property is set to false and not removed, since an invalid QVariant would not equal
    // QVariant(false).
    EXPECT_EQ(hub->property("__context_shown"), QVariant(false));
}

// ---------------------------------------------------------------------------
// Reading object elements.

QDomElement element(QDomDocument& doc, unsigned int type, const QString& extraName = QString(),
                    const QString& extraValue = QString())
{
    QDomElement e = doc.createElement(QStringLiteral("Object"));
    // The type is written in decimal, so 0x1000100 becomes "16777472".
    e.setAttribute(QStringLiteral("type"), QString::number(type));
    if (!extraName.isEmpty())
        e.setAttribute(extraName, extraValue);
    return e;
}

TEST(vEnvironmentReadObject, ReferencesAreCheckedForKind)
{
    QDomDocument doc;
    StorageData storage;
    QDomElement group = element(doc, 0x1000100, "object_id", "5");
    group.setAttribute("caption", "first");
    // Reading an element with an object_id also enters the result in the storage under that
    // number. The cases below rely on the entry for 5.
    const TGraphicsPersistent read = vEnvironment::readObject(group, &storage);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(storage.objects.value(5), read);

    struct Case { unsigned int type; const char* attribute; const char* id; bool same; };
    const Case cases[] = {
        {0x1000100, "href_id", "5", true},
        {LeafType, "href_id", "5", false},       // a group is no leaf
        {0x1000100, "href_id", "6", false},      // unknown to the context
        {0x1000100, "href_id", "x", false},
        {0x1000100, "object_id", "5", true},     // the object first read, not read again
        {0x1000100, "object_id", "05", true},    // the same number
        {LeafType, "object_id", "5", false},
        {0x1000100, "object_id", "-3", false},
    };
    // All cases share one storage. An element may name object 5 by either attribute, but its own
    // type must fit the object found, and an id that is unknown, negative or not a number gives
    // null.
    for (const Case& c : cases) {
        QDomElement e = element(doc, c.type, c.attribute, c.id);
        const TGraphicsPersistent result = vEnvironment::readObject(e, &storage);
        if (c.same) {
            EXPECT_EQ(result, read) << c.attribute << " " << c.id;
        } else {
            EXPECT_TRUE(result.isNull()) << c.attribute << " " << c.id << " " << c.type;
        }
    }
    // Objects read by object id get no id of their own from the file.
    EXPECT_EQ(storage.objects.size(), 1);

    // A reference re-reads its element only when asked.
    QDomElement again = element(doc, 0x1000100, "href_id", "5");
    again.setAttribute("caption", "second");
    vEnvironment::readObject(again, &storage);
    // The reference returned the object but ignored the new caption. Only rereadReferences makes
    // the same element change it.
    EXPECT_EQ(read->caption(), QStringLiteral("first"));
    storage.rereadReferences = true;
    vEnvironment::readObject(again, &storage);
    EXPECT_EQ(read->caption(), QStringLiteral("second"));

    QDomElement noType = doc.createElement("Object");
    QDomElement negative = element(doc, 0);
    // Replaces the 0 given to the helper, whose unsigned parameter cannot carry a negative type.
    negative.setAttribute("type", "-1");
    QDomElement unknown = element(doc, 0x7fff0001);
    EXPECT_TRUE(vEnvironment::readObject(noType).isNull());
    EXPECT_TRUE(vEnvironment::readObject(negative).isNull());
    EXPECT_TRUE(vEnvironment::readObject(unknown).isNull());
    QDomElement leaf = element(doc, LeafType);
    // Works through the creator registered at the top, and without a storage, which is optional.
    EXPECT_EQ(vEnvironment::readObject(leaf)->objectType(), LeafType);
}

TEST(vEnvironmentReadObject, ARepeatedIdNamesTheObjectFirstReadWhichIsNeverReadAgain)
{
    // A group (id 5) holding a leaf (id 6), then elements that repeat those
    // ids: each stands for the object first read, or for nothing.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<Root type=\"16777472\"><Objects>"
        "<G type=\"16777472\" object_id=\"5\" caption=\"first\"><Objects>"
        "<L type=\"%1\" object_id=\"6\" caption=\"leaf\"/></Objects></G>"
        "</Objects></Root>").arg(LeafType)));
    QDomElement root = doc.documentElement();
    StorageData storage;
    const TGraphicsGroup tree(vEnvironment::readObject(root, &storage));
    ASSERT_FALSE(tree.isNull());
    // The XML in the cases below spells this number out, so a changed LeafType has to stop the
    // test here.
    ASSERT_EQ(LeafType, 16779761u);
    const TGraphicsGroup group(tree->childAt(0));
    ASSERT_EQ(group->getChildsCount(), 1);
    const TGraphicsBase leaf = group->childAt(0);

    struct Case
    {
        const char* name;
        const char* xml;
        // A raw pointer, compared for identity. The tree keeps both objects alive throughout the
        // test.
        GraphicsData* expected; // null: refused
    };
    const Case cases[] = {
        {"group again, with other content",
         "<G type=\"16777472\" object_id=\"5\" caption=\"second\"><Objects/></G>", group.data()},
        {"group again, naming itself inside",
         "<G type=\"16777472\" object_id=\"5\"><Objects><G type=\"16777472\" href_id=\"5\"/></Objects></G>",
         group.data()},
        {"group again, written 05", "<G type=\"16777472\" object_id=\"05\" caption=\"third\"/>", group.data()},
        {"leaf again (type 0x10009f1)", "<L type=\"16779761\" object_id=\"6\" caption=\"other\"/>", leaf.data()},
        {"leaf id as a group, holding what holds the leaf",
         "<G type=\"16777472\" object_id=\"6\"><Objects><G type=\"16777472\" href_id=\"5\"/></Objects></G>",
         nullptr},
        {"group id as a leaf", "<L type=\"16779761\" object_id=\"5\"/>", nullptr},
    };
    // The same storage and objects serve all cases, so the state is checked again after each one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument d;
        ASSERT_TRUE(d.setContent(QString::fromUtf8(c.xml)));
        QDomElement e = d.documentElement();
        const TGraphicsPersistent result = vEnvironment::readObject(e, &storage);
        EXPECT_EQ(result.data(), c.expected);
        // What was read first stays as read: no second reading emptied the
        // group or put it inside itself.
        EXPECT_EQ(group->caption(), QStringLiteral("first"));
        // Must hold before childAt(0) is used on the next line.
        ASSERT_EQ(group->getChildsCount(), 1);
        EXPECT_EQ(group->childAt(0), leaf);
        EXPECT_EQ(leaf->caption(), QStringLiteral("leaf"));
        EXPECT_EQ(storage.objects.value(5).data(), group.data());
        EXPECT_EQ(storage.objects.value(6).data(), leaf.data());
    }
    tree->clearAll();
}

TEST(vEnvironmentReadObject, FreeMeshesReadOnAWorkerBelongToTheGuiThread)
{
    const unsigned int freeMesh = 0x1004101;
    // The kind may not be registered in a given test program. The test is then skipped and not
    // failed.
    if (TObjects::createObject(freeMesh).isNull())
        GTEST_SKIP() << "no free mesh kind registered";
    TGraphicsPersistent mesh;
    QThread* readerThread = nullptr;
    // A whole mesh, written here: an element without its grid is no mesh.
    QDomDocument doc;
    const QDomElement written =
        TObjects::createObject(freeMesh)->createDomElement(QStringLiteral("Object"), doc, nullptr);
    QThread* worker = QThread::create([&] {
        // A copied QDomElement refers to the same node. The GUI thread only waits meanwhile, so
        // the document is not used from two threads at once.
        QDomElement e = written;
        // A QObject belongs to the thread that creates it, and queued calls to it would stay
        // undelivered once that worker has ended. The object must therefore be handed over during
        // reading.
        mesh = vEnvironment::readObject(e);
        readerThread = QThread::currentThread();
    });
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    ASSERT_FALSE(mesh.isNull());
    // The mesh data also derives from QObject, which a cross-cast reveals. A null result means it
    // does not.
    QObject* object = dynamic_cast<QObject*>(mesh.data());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->thread(), qApp->thread());
    EXPECT_NE(object->thread(), readerThread);
    // Deleted only after the comparison above, which still needs the worker's address to be that
    // of a living thread object.
    delete worker;
}

TEST(vEnvironmentReadObject, NestingDepthIsBounded)
{
    // Opens all levels first and then closes them. Depth 2 gives a group whose Objects element
    // holds one empty group, so the XML itself nests twice as deep as the groups.
    auto nested = [](int depth) {
        QString text;
        for (int i = 0; i < depth; ++i)
            text += QStringLiteral("<g type=\"16777472\"><Objects>");
        for (int i = 0; i < depth; ++i)
            text += QStringLiteral("</Objects></g>");
        return text;
    };
    struct Case { int depth; bool read; };
    // Checks both sides of the limit: maxDepth levels are read, while one more makes the whole
    // result null and does not merely cut off the innermost group.
    const Case cases[] = {{3000, true}, {StorageData::maxDepth, true}, {StorageData::maxDepth + 1, false}};
    for (const Case& c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(nested(c.depth)));
        QDomElement root = doc.documentElement();
        StorageData storage;
        const TGraphicsPersistent object = vEnvironment::readObject(root, &storage);
        EXPECT_EQ(!object.isNull(), c.read) << c.depth;
        // The depth counter must return to 0 after a refusal too, or later reads with the same
        // storage would reach the limit too early.
        EXPECT_EQ(storage.depth, 0);
    }
}

} // namespace

#include "vEnvironmentTest.moc"
