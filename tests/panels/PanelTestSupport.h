/*
 * Builds a complete panel environment for each test, takes it down again, and offers helpers that
 * cross from C++ into a QML scene and back. A request goes by function name through call() into
 * the script of sceneSource(), which finds a page's provider by its code, and the answer returns
 * through plain(). A few helpers, such as provider() and keyOf(), skip QML and look at the C++
 * objects directly. Construction order matters: the project and its controller come first, then
 * the tree, the bridge and the document, and the scene last, because it needs the bridge.
 */
#pragma once

// A shown canvas with three free meshes side by side, one linear template in
// each, a project controller on the view, the panel bridge, and a small QML
// scene that reaches the bridge as the panels do, through the context
// property "dataServer": every read and write of the tests goes through it.

#include "view/InputTestSupport.h"

#include "model/TLrSection.h"
#include "panels/vDataProvider.h"
#include "panels/vDataServer.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "tools/vAbstractTool.h"

#include <gtest/gtest.h>

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVariant>

#include <memory>

namespace paneltest {

// The fixed unsigned type keeps the codes the same on every platform and lets them pass as plain
// numbers. TemplateType is no page in the panel table, and ColorId has the same number as
// ColorPage, so the two can't be told apart by value.
enum : unsigned int {
    Continuity = 0x2010000u,
    ThicknessPage = 0x2020000u,
    StylePage = 0x2030000u,
    ColorPage = 0x2040000u,
    DashesPage = 0x2050000u,
    BasreliefPage = 0x2060000u,
    PropertiesPage = 0x2070000u,
    MaskPage = 0x2080000u,
    TemplateType = 0x2090000u,
    BaseThickness = 0x13020013u,
    ThicknessInverted = 0x13020022u,
    ContinuityUpLimit = 0x13010011u,
    ContinuityDownLimit = 0x13010012u,
    ContinuityInverted = 0x1301001fu,
    MaskOpacity = 0x13080014u,
    MaskOn = 0x13080016u,
    MaskIsTrnsparent = 0x13080017u,
    SelectedPreview = 0x11000021u,
    ColorId = 0x2040000u,
    IntervalMinValue = 0x31000001u,
    LinearKind = 0x1001101u,
    CirclesKind = 0x1001103u,
};

inline const char* sceneSource()
{
    // The function names and parameter counts must match what call() passes. page() returns null
    // for a code without a panel, and the functions built on it don't check, so an unknown code
    // ends in a script error. In read() and write() the kinds "d", "i" and "b" pick the double,
    // int and bool accessors and any other text the variant one. pagesCount() leaves its page size
    // set on the provider.
    return R"(
import QtQuick 2.0
import com.orvane.DataServer 1.0
import com.orvane.ModelItem 1.0
import com.orvane.DataProvider 1.0

Item {
    property var built: []
    property int selectionAnnouncements: 0
    Connections {
        target: dataServer
        onControlsBuilded: built.push(has_controls)
    }

    function page(code) {
        for (var i = 0; i < dataServer.getPanelsCount(); ++i)
            if (dataServer.getControlId(i) === code)
                return dataServer.getDataProvider(i)
        return null
    }
    function panelsCount() { return dataServer.getPanelsCount() }
    function panelRow(index) {
        var p = dataServer.getDataProvider(index)
        return [dataServer.getControlId(index), p === null ? "null" : p.getTitle(),
                p === null ? "null" : p.pageState]
    }
    function keys(code) {
        var p = page(code)
        var out = []
        for (var i = 0; i < p.controlsCount; ++i)
            out.push(p.controlCodeAt(i))
        return out
    }
    function templatesStr(code) { return page(code).templatesStr }
    function pagesCount(code, size) {
        var p = page(code)
        p.pageSize = size
        return p.pagesCount
    }
    function write(code, kind, key, id, value) {
        var p = page(code)
        if (kind === "d") p.setDoubleValue(key, id, value)
        else if (kind === "i") p.setIntValue(key, id, value)
        else if (kind === "b") p.setBoolValue(key, id, value)
        else p.setVariantValue(key, id, value)
    }
    function read(code, kind, key, id) {
        var p = page(code)
        if (kind === "d") return p.getDoubleValue(key, id)
        if (kind === "i") return p.getIntValue(key, id)
        if (kind === "b") return p.getBoolValue(key, id)
        return p.getVariantValue(key, id)
    }
    // A control's gesture: the edit starts, the values are written, the edit ends.
    function gesture(code, writes) {
        var p = page(code)
        p.editStarted()
        for (var i = 0; i < writes.length; ++i)
            write(code, writes[i][0], writes[i][1], writes[i][2], writes[i][3])
        p.notifyValuesChanged()
        p.editFinished()
    }
    function selectFromPanel(objectId) { dataServer.setSelected(objectId, true, DataServer.SelectOne) }
    function enumValues() {
        return [DataProvider.MaskControl, DataProvider.TemplateType, DataProvider.Circles,
                DataProvider.ContinuityInverted, DataServer.PropertiesPanel, DataServer.SelectBetween]
    }
}
)";
}

// A value read from the scene as plain Qt data: JavaScript arrays and
// objects come wrapped.
inline QVariant plain(const QVariant& value)
{
    // Without this step toList() on a returned script array would be empty, since the variant
    // holds a QJSValue and not a list.
    if (value.userType() == qMetaTypeId<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

// The templates' thickness bases: the first two equal, the third its own.
const double Bases[3] = {0.3, 0.3, 0.6};

struct PanelScene : ::testing::Test
{
    PanelScene()
    {
        // Redirected before anything else is made, so that data files go to the temporary
        // directory; the old value is kept for the destructor.
        dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        // The environment is shared by the whole process, so each test starts from an empty
        // project and leaves an empty one behind.
        vEnvironment::setActiveProject(TGraphicsGroup(vxGraphics()));
        vProjectHandler::init(&view);
        controller = vProjectHandler::_instance;
        canvas.view.setTool(AbstractToolData::SelectionTool);
        for (int i = 0; i < 3; ++i) {
            // The meshes start at x = 20, 80 and 140 and are 50 wide, which leaves gaps of 10 and
            // ends at 190, inside the 200 wide document.
            TFreeMesh mesh(QRectF(20 + 60 * i, 20, 50, 50));
            TLinearStrokesTemplate strokes;
            strokes.data()->base_width = Bases[i];
            mesh->addTemplate(strokes);
            root->addChild(mesh);
            // The lists keep handles to the same objects as the tree, so a change made through
            // them shows up in the scene.
            meshes.append(mesh);
            templates.append(strokes);
        }
        bridge = new vDataServer(&view);
        // A document of the fixture's own: the view ignores a second install
        // of the document it shows.
        view.installDocument(document);
        // Cleared after the install, so a test that looks for changes sees only its own.
        view.setHasChanges(false);
        // Must come before create(): the scene's Connections element looks up "dataServer" as it
        // is built.
        engine.rootContext()->setContextProperty(QStringLiteral("dataServer"), bridge);
        QQmlComponent component(&engine);
        component.setData(QByteArray(sceneSource()), QUrl(QStringLiteral("qrc:/PanelScene.qml")));
        // On a QML error this is null and the text lands in sceneErrors. The constructor doesn't
        // stop, so tests that use the scene assert it first and print that text.
        scene.reset(component.create());
        sceneErrors = component.errorString();
    }
    ~PanelScene() override
    {
        // The scene goes first, while the engine and the bridge it refers to still exist.
        scene.reset();
        delete vProjectHandler::_instance;
        vEnvironment::setActiveProject(TGraphicsGroup(vxGraphics()));
        qputenv("XDG_DATA_HOME", dataHome);
    }

    QVariant call(const char* function, const QVariantList& args = {})
    {
        QVariant result;
        // Unfilled entries stay empty, which ends the argument list for invokeMethod(). Five is
        // the most that is passed on, just enough for write(), and further arguments are dropped.
        QGenericArgument a[5];
        for (int i = 0; i < args.size() && i < 5; ++i)
            a[i] = Q_ARG(QVariant, args.at(i));
        // The arguments are passed by address and stay valid because args outlives the call. If no
        // function has this name and number of parameters, the result stays invalid and reads as 0
        // or an empty list.
        QMetaObject::invokeMethod(scene.get(), function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2], a[3],
                                  a[4]);
        return plain(result);
    }
    QVariantList keys(unsigned int page) { return call("keys", {page}).toList(); }
    void write(unsigned int page, const char* kind, const QVariant& key, unsigned int id, const QVariant& value)
    {
        call("write", {page, QString::fromLatin1(kind), key, id, value});
    }
    QVariant read(unsigned int page, const char* kind, const QVariant& key, unsigned int id)
    {
        return call("read", {page, QString::fromLatin1(kind), key, id});
    }
    vDataProvider* provider(unsigned int page) const { return bridge->provider(int(page)); }
    // The key under which a template sits on a page; invalid when it is on none.
    QVariant keyOf(unsigned int page, const TGraphicsBase& object) const
    {
        // Searches by value, since the page's map runs from key to object. An object under several
        // keys gives the first one found.
        const auto& objects = provider(page)->objects();
        for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
            if (it.value() == object)
                return QVariant(it.key());
        }
        return QVariant();
    }
    void select(const QList<TGraphicsBase>& objects) { view.setSelection(objects, true); }
    QUndoStack* stack() const { return view.undoStack(); }
    StrokesTemplateData* at(int i) const { return templates.at(i).data(); }
    TGraphicsBase defaultTemplate() const
    {
        // Takes the first child of the default strokes, so that group must not be empty.
        return TGraphicsGroup(TGraphicsBase(vEnvironment::instance()->defaultStrokes()))->childAt(0);
    }

    QTemporaryDir dir;
    QByteArray dataHome;
    // Members are built in this order and destroyed in reverse: the view reference needs the
    // canvas, and the root needs the document.
    inputtest::CanvasView canvas{1.0};
    vGLWidget& view = canvas.view;
    vDocument document{QSizeF(200, 120), 72};
    // The model of the document itself, so meshes added to it in the constructor are already there
    // when the document is installed.
    TGraphicsBase root = document.model();
    vProjectHandler* controller = nullptr;
    vDataServer* bridge = nullptr;
    QList<TFreeMesh> meshes;
    QList<TLinearStrokesTemplate> templates;
    QQmlEngine engine;
    // Declared after the engine, so even without the explicit reset the scene would be destroyed
    // before it.
    std::unique_ptr<QObject> scene;
    QString sceneErrors;
};

} // namespace paneltest
