// Copy, paste and duplicate through the system clipboard in the program's
// own format, on a shown view: what other programs read off the clipboard,
// where pasted objects land, their captions, one undo step each, and
// payloads that are hostile or malformed.

#include "ProjectTestSupport.h"

#include "commands/MaskPicture.h"
#include "geometry/vCurve.h"
#include "rendering/RasterMask.h"
#include "model/StorageData.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "support/ClipboardLock.h"
#include "support/RequiredTool.h"
#include "support/TestSupport.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/vAbstractTool.h"
#include "tools/vCurveControl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainterPath>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace projecttest;

namespace {

const char* const Format = "orvane/quillion";

// A page whose model holds four forms and, last, a layer placed by a
// translation that holds a curve scaled by its own transform.
class Clipboard : public ControllerFixture
{
protected:
    void SetUp() override
    {
        _clipboard_lock = std::make_unique<testsupport::ClipboardLock>();
        ASSERT_TRUE(_clipboard_lock->locked());
        ControllerFixture::SetUp();
        vDocument document(QSizeF(200, 120), 72);
        model = TLrSection(document.model());
        for (int i = 0; i < 4; ++i) {
            const TFreeMesh form(QRectF(20 + 60 * i, 20, 50, 40));
            form->setCaption(QStringLiteral("Form %1").arg(i));
            form->addTemplate(TLinearStrokesTemplate());
            model->addChild(form);
            forms << form;
        }
        layer->setCaption(QStringLiteral("Layer"));
        layer->setTransform(QTransform::fromTranslate(30, 10));
        curve->setCaption(QStringLiteral("Curve"));
        curve->setTransform(QTransform::fromScale(2, 1.5));
        layer->addChild(curve);
        model->addChild(layer);
        view->installDocument(document);
        view->setActiveLayer(TLayer(model));
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->updateModel();
    }

    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        ControllerFixture::TearDown();
        _clipboard_lock.reset();
    }

    void select(const QList<TGraphicsBase>& objects) { view->setSelection(objects, true); }

    QByteArray saved(const QString& name)
    {
        const QList<TGraphicsBase> selection = view->selection(false)->children();
        view->unselectAll(false);
        const QString file = path(name);
        EXPECT_TRUE(controller->saveProject(file));
        view->setSelection(selection, false);
        return testsupport::canonicalXml(testsupport::renumberedIds(readFile(file)));
    }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < view->undoStack()->count(); ++i)
            out << view->undoStack()->text(i);
        return out;
    }

    void undoAll()
    {
        while (view->canUndo())
            view->undo();
        view->undoStack()->clear();
    }

    // What another program reads off the clipboard in the format. This
    // process serves the clipboard, so the event loop runs until xclip ends.
    QByteArray readWithXclip()
    {
        QProcess xclip;
        xclip.start(testsupport::findProgram("xclip"),
                    {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-t"), QString::fromLatin1(Format)});
        EXPECT_TRUE(xclip.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        while (xclip.state() != QProcess::NotRunning && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(xclip.state(), QProcess::NotRunning);
        EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().constData();
        return xclip.readAllStandardOutput();
    }

    void putOnClipboard(const QByteArray& payload)
    {
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(Format), payload);
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    }

    // Scene position of each node: the curve's transform, then every owner's.
    static QVector<QPointF> scenePoints(const vCurve& c)
    {
        QTransform chain;
        for (TGraphicsBase at = c; !at.isNull(); at = at->owner())
            chain = chain * at->transform();
        QVector<QPointF> out;
        for (const vNode& node : c->nodes())
            out << chain.map(node.position);
        return out;
    }

    std::unique_ptr<testsupport::ClipboardLock> _clipboard_lock;
    TLrSection model;
    QList<TFreeMesh> forms;
    TLayer layer;
    vCurve curve = vCurve::createRect(QRectF(0, 0, 20, 10));
};

#define REQUIRE_TOOLS()                                                                           \
    QUILLION_REQUIRE(!testsupport::findProgram("xclip").isEmpty(), "xclip");                    \
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint")

void expectSamePoints(const QVector<QPointF>& got, const QVector<QPointF>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-6) << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-6) << i;
    }
}


// A form's painted raster mask travels with it through the clipboard: the
// pasted form holds the same mask.
TEST_F(Clipboard, APastedFormKeepsItsPaintedMask)
{
    REQUIRE_TOOLS();
    QList<TGraphicsBase> objects;
    QPainterPath area;
    area.addEllipse(QRectF(80, 25, 30, 30));
    MaskPicture::paint(objects, area, QBrush(Qt::black));
    QPainterPath hole;
    hole.addRect(QRectF(90, 35, 8, 8));
    MaskPicture::paint(objects, hole, QBrush(Qt::white));
    const TFreeMesh form(forms[1]);
    form->setMaskEnabled(true);
    form->setMaskCurves(objects);
    select({forms[1]});
    controller->clipboardCopy();
    controller->clipboardPaste();
    ASSERT_EQ(model->getChildsCount(), 6);
    const TFreeMesh pasted(model->childAt(5));
    EXPECT_TRUE(pasted->isMaskEnabled());
    const QList<TGraphicsBase> back = pasted->maskObjects()->children();
    ASSERT_EQ(back.size(), objects.size());
    QImage painted(200, 120, QImage::Format_ARGB32);
    QImage carried(200, 120, QImage::Format_ARGB32);
    RasterMask::draw(objects, false, painted, QTransform());
    RasterMask::draw(back, false, carried, QTransform());
    EXPECT_EQ(carried, painted);
    undoAll();
}

} // namespace

// Another program reads the copy as an XML document whose first line is the
// start tag alone, the objects indented by one space, non-ASCII captions in
// UTF-8; copying changes nothing in the document, and the copy carries each
// object where the scene shows it.
TEST_F(Clipboard, CopyIsReadableByOtherProgramsAndLeavesTheDocumentAlone)
{
    REQUIRE_TOOLS();
    forms[2]->setCaption(QStringLiteral("Форма"));
    select({forms[2], curve});
    const QByteArray before = saved(QStringLiteral("before.strx"));
    QSignalSpy validate(vEnvironment::instance(), &vEnvironment::validateActions);
    controller->clipboardCopy();
    EXPECT_EQ(validate.count(), 1);
    const QByteArray text = readWithXclip();
    EXPECT_TRUE(text.startsWith("<ClipboardData>\n <FreeMesh ")) << text.left(80).constData();
    EXPECT_FALSE(text.contains("<?xml"));
    EXPECT_TRUE(QString::fromUtf8(text).contains(QStringLiteral("caption=\"Форма\"")));
    EXPECT_EQ(saved(QStringLiteral("after.strx")), before);

    QList<TGraphicsBase> read;
    ASSERT_TRUE(vProjectHandler::readClipboardPayload(text, read));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0]->caption(), QStringLiteral("Форма"));
    ASSERT_EQ(read[1]->objectType(), curve->objectType());
    // Scene of the original: its scale, then the layer's translation.
    QVector<QPointF> want;
    for (const vNode& node : curve->nodes())
        want << QPointF(node.position.x() * 2 + 30, node.position.y() * 1.5 + 10);
    expectSamePoints(scenePoints(vCurve(read[1])), want);

    // Nothing selected: a list without objects.
    view->unselectAll(false);
    controller->clipboardCopy();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(readWithXclip()));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("ClipboardData"));
    EXPECT_TRUE(doc.documentElement().firstChildElement().isNull());
}

// Copy and paste appends to the active layer with " clone" added to the
// caption unless it already holds "clone" (case-sensitive); one step, the
// pasted object selected, a new object.
TEST_F(Clipboard, PasteAppendsAClone)
{
    REQUIRE_TOOLS();
    struct Case
    {
        QString caption;
        QString pasted;
    };
    const QList<Case> cases = {
        {QStringLiteral("Form"), QStringLiteral("Form clone")},
        {QStringLiteral("Form clone"), QStringLiteral("Form clone")},
        {QStringLiteral("Clone"), QStringLiteral("Clone clone")},
        {QStringLiteral("Форма"), QStringLiteral("Форма clone")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        forms[2]->setCaption(c.caption);
        select({forms[2]});
        const QByteArray before = saved(QStringLiteral("before.strx"));
        controller->clipboardCopy();
        controller->clipboardPaste();
        ASSERT_EQ(model->getChildsCount(), 6);
        const TGraphicsBase pasted = model->childAt(5);
        EXPECT_NE(pasted, forms[2]);
        EXPECT_EQ(pasted->objectType(), forms[2]->objectType());
        EXPECT_EQ(pasted->caption(), c.pasted);
        EXPECT_EQ(forms[2]->caption(), c.caption);
        EXPECT_EQ(pasted->getChildsCount(), 1);
        EXPECT_EQ(rows(), QStringList{QStringLiteral("paste item")});
        EXPECT_EQ(view->selection(false)->children(), QList<TGraphicsBase>{pasted});
        undoAll();
        EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
    }
}

// With the third child of the layer selected, Paste in Front and Duplicate
// insert at index 3, Paste in Back and Duplicate to Back at 2; every pasted
// object is its own undo step, and undoing them all gives back the file saved
// before.
TEST_F(Clipboard, PasteInFrontAndBackLandBesideTheSelectedObject)
{
    REQUIRE_TOOLS();
    struct Case
    {
        const char* name;
        bool duplicate;
        int position;
        int index;
    };
    const QList<Case> cases = {
        {"paste in front", false, 1, 3},
        {"paste in back", false, 0, 2},
        {"duplicate", true, 1, 3},
        {"duplicate to back", true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select({forms[2]});
        const QByteArray before = saved(QStringLiteral("before.strx"));
        if (c.duplicate) {
            controller->clipboardDuplicate(c.position);
        } else {
            controller->clipboardCopy();
            controller->clipboardPaste(c.position);
        }
        ASSERT_EQ(model->getChildsCount(), 6);
        EXPECT_EQ(model->childAt(c.index)->caption(), QStringLiteral("Form 2 clone"));
        EXPECT_EQ(model->getChildIndex(forms[2]), c.position == 1 ? 2 : 3);
        EXPECT_EQ(rows().size(), 1);
        undoAll();
        EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
    }

    // Three objects: three steps, in their order, in front of the first.
    select({forms[0], forms[1], forms[3]});
    const QByteArray before = saved(QStringLiteral("before.strx"));
    controller->clipboardCopy();
    select({forms[1]});
    controller->clipboardPaste(1);
    EXPECT_EQ(rows(), QStringList({QStringLiteral("paste item"), QStringLiteral("paste item"),
                                   QStringLiteral("paste item")}));
    ASSERT_EQ(model->getChildsCount(), 8);
    QStringList captions;
    for (int i = 0; i < model->getChildsCount(); ++i)
        captions << model->childAt(i)->caption();
    EXPECT_EQ(captions, QStringList({"Form 0", "Form 1", "Form 0 clone", "Form 1 clone", "Form 3 clone", "Form 2",
                                     "Form 3", "Layer"}));
    EXPECT_EQ(view->selection(false)->getChildsCount(), 3);
    undoAll();
    EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
}

// Paste in Front or Back with nothing selected has no object to stand
// beside: the objects join the active layer at its end.
TEST_F(Clipboard, PasteBesideNothingAppendsToTheActiveLayer)
{
    REQUIRE_TOOLS();
    select({forms[1]});
    controller->clipboardCopy();
    view->unselectAll(false);
    for (const int position : {1, 0}) {
        SCOPED_TRACE(position);
        view->unselectAll(false);
        controller->clipboardPaste(position);
        ASSERT_EQ(model->getChildsCount(), 6);
        EXPECT_EQ(model->childAt(5)->caption(), QStringLiteral("Form 1 clone"));
        undoAll();
    }
}

// A curve copied out of a placed layer and pasted beside itself lands on
// top of itself, in the same layer.
TEST_F(Clipboard, CopyThenPasteGivesTheObjectBackWhereItWas)
{
    REQUIRE_TOOLS();
    select({curve});
    controller->clipboardCopy();
    controller->clipboardPaste(1);
    ASSERT_EQ(layer->getChildsCount(), 2);
    const vCurve pasted(layer->childAt(1));
    EXPECT_EQ(pasted->caption(), QStringLiteral("Curve clone"));
    expectSamePoints(scenePoints(pasted), scenePoints(curve));
}

// A layer placed by a matrix that sends a node of its curve to infinity
// pastes placed by the identity, as one that cannot be undone does; copied
// and pasted again it keeps its curve where the payload has it.
TEST_F(Clipboard, ALayerPlacedToSendANodeToInfinityPastesAndCopiesWithItsCurve)
{
    REQUIRE_TOOLS();
    putOnClipboard(readFile(testsupport::dataPath("clipboard-layer-projective-w0.xml")));
    view->unselectAll(false);
    const QVector<QPointF> inPayload = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    for (int pasted = 1; pasted <= 2; ++pasted) {
        SCOPED_TRACE(pasted);
        controller->clipboardPaste();
        ASSERT_EQ(model->getChildsCount(), 5 + pasted);
        const TGraphicsBase layerCopy = model->childAt(4 + pasted);
        ASSERT_EQ(layerCopy->getChildsCount(), 1);
        const TGraphicsBase group = layerCopy->childAt(0);
        ASSERT_EQ(group->getChildsCount(), 1) << "the group keeps its curve";
        expectSamePoints(scenePoints(vCurve(group->childAt(0))), inPayload);
        select({layerCopy});
        controller->clipboardCopy();
        // A selected layer is the active one, which a paste would go into.
        view->unselectAll(false);
    }
}

// An element that names an object read before (its id twice) is one
// object, pasted once; objects shared inside the payload stay shared between
// the pasted objects and are new; an element that refers to a child of an
// earlier one comes only with it.
TEST_F(Clipboard, RepeatedAndSharedObjectsArePastedOnce)
{
    REQUIRE_TOOLS();
    const vCurve shared = vCurve::createRect(QRectF(0, 0, 5, 5));
    TGraphicsGroup first;
    first->setCaption(QStringLiteral("first"));
    TGraphicsGroup second;
    second->setCaption(QStringLiteral("second"));
    first->addChild(shared);
    second->addChild(shared);
    const QByteArray payload = vProjectHandler::clipboardPayload({first, second, shared});
    ASSERT_EQ(payload.count("href_id="), 2) << payload.constData();

    putOnClipboard(payload);
    view->unselectAll(false);
    controller->clipboardPaste();
    ASSERT_EQ(model->getChildsCount(), 7);
    EXPECT_EQ(rows().size(), 2);
    const TGraphicsBase a = model->childAt(5);
    const TGraphicsBase b = model->childAt(6);
    EXPECT_EQ(a->caption(), QStringLiteral("first clone"));
    EXPECT_EQ(b->caption(), QStringLiteral("second clone"));
    ASSERT_EQ(a->getChildsCount(), 1);
    ASSERT_EQ(b->getChildsCount(), 1);
    EXPECT_EQ(a->childAt(0), b->childAt(0));
    EXPECT_NE(a->childAt(0), shared);
    undoAll();

    // The same object written in full twice, under one id.
    const QByteArray one = vProjectHandler::clipboardPayload({forms[0]});
    const int start = one.indexOf(" <FreeMesh");
    const int end = one.lastIndexOf("</ClipboardData>");
    ASSERT_GT(start, 0);
    const QByteArray element = one.mid(start, end - start);
    putOnClipboard("<ClipboardData>\n" + element + element + "</ClipboardData>\n");
    controller->clipboardPaste();
    EXPECT_EQ(model->getChildsCount(), 6);
    EXPECT_EQ(rows().size(), 1);
}

// Bytes that are no payload, or too large, or nested too deep, paste
// nothing, add no step and leave the document as it was.
TEST_F(Clipboard, MalformedOrOversizedPayloadsPasteNothing)
{
    REQUIRE_TOOLS();
    auto nested = [](int depth) {
        QByteArray text = "<ClipboardData>";
        for (int i = 0; i < depth; ++i)
            text += "<g type=\"16777472\"><Objects>";
        for (int i = 0; i < depth; ++i)
            text += "</Objects></g>";
        return text + "</ClipboardData>";
    };
    QByteArray oversized = vProjectHandler::clipboardPayload({forms[0]});
    oversized.append(QByteArray(vProjectHandler::MaxClipboardBytes - oversized.size() + 1, ' '));
    const QByteArray whole = vProjectHandler::clipboardPayload({forms[0]});
    struct Case
    {
        const char* name;
        QByteArray payload;
    };
    const QList<Case> cases = {
        {"not XML", "not xml at all"},
        {"cut short", whole.left(whole.size() / 2)},
        {"unknown kind", "<ClipboardData><Thing type=\"12345\"/></ClipboardData>"},
        {"other root", "<Project><Curve type=\"16786432\"/></Project>"},
        {"nested too deep", nested(StorageData::maxDepth + 1)},
        {"too large", oversized},
    };
    const QByteArray before = saved(QStringLiteral("before.strx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putOnClipboard(c.payload);
        controller->clipboardPaste();
        EXPECT_EQ(model->getChildsCount(), 5);
        EXPECT_TRUE(rows().isEmpty());
    }
    EXPECT_EQ(saved(QStringLiteral("after.strx")), before);
    // Within the bound the same nesting is read.
    QList<TGraphicsBase> read;
    EXPECT_TRUE(vProjectHandler::readClipboardPayload(nested(100), read));
    EXPECT_EQ(read.size(), 1);
}

// A copied template goes into the form of the selected template, beside it,
// or into the selected form (in front of its templates or behind them); with
// no form selected it is not pasted. It keeps its caption.
TEST_F(Clipboard, TemplatesPasteIntoTheSelectedForm)
{
    REQUIRE_TOOLS();
    forms[0]->addTemplate(TLinearStrokesTemplate());
    const TGraphicsBase copied = forms[0]->childAt(0);
    copied->setCaption(QStringLiteral("Lines"));
    select({copied});
    controller->clipboardCopy();
    const QByteArray before = saved(QStringLiteral("before.strx"));

    struct Case
    {
        const char* name;
        QList<TGraphicsBase> selection;
        int position;
        TGraphicsBase form;
        int index;
    };
    forms[1]->addTemplate(TLinearStrokesTemplate());
    const TGraphicsBase second = forms[1]->childAt(1);
    const QList<Case> cases = {
        {"in front of the template of another form", {forms[1]->childAt(0)}, 1, forms[1], 1},
        {"behind the second template", {second}, 0, forms[1], 1},
        {"appended to the selected template's form", {second}, vProjectHandler::AppendPosition, forms[1], 2},
        {"the form selected, in front", {forms[1]}, 1, forms[1], 2},
        {"the form selected, behind", {forms[1]}, 0, forms[1], 0},
        {"nothing selected", {}, 1, TGraphicsBase(), -1},
    };
    const QByteArray withSecond = saved(QStringLiteral("second.strx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selection);
        controller->clipboardPaste(c.position);
        if (c.form.isNull()) {
            EXPECT_TRUE(rows().isEmpty());
            EXPECT_EQ(forms[1]->getChildsCount(), 2);
            continue;
        }
        ASSERT_EQ(c.form->getChildsCount(), 3);
        const TGraphicsBase pasted = c.form->childAt(c.index);
        EXPECT_NE(pasted, copied);
        EXPECT_EQ(pasted->caption(), QStringLiteral("Lines"));
        EXPECT_EQ(pasted->owner(), c.form);
        EXPECT_EQ(rows(), QStringList{QStringLiteral("paste template")});
        undoAll();
        EXPECT_EQ(saved(QStringLiteral("undone.strx")), withSecond);
    }
    EXPECT_NE(before, withSecond);
}

// While a curve of a free-curve template is under edit, Copy takes that
// curve alone; pasted with that template selected it joins the template's
// curves as "paste curve" and the editor opens on it, not on the copied one.
TEST_F(Clipboard, TemplateCurveUnderEditIsCopiedAloneAndPastedIntoTheTemplate)
{
    REQUIRE_TOOLS();
    const unsigned int CurveControlType = AbstractToolData::CurveEditControl;
    TFreeCurveStrokesTemplate drawing;
    const vCurve edited(QPointF(0.25, 0.25), QPointF(0.75, 0.5));
    drawing->addTemplateCurve(edited);
    forms[3]->addTemplate(drawing);
    view->updateModel();
    QTransform placement;
    ASSERT_TRUE(forms[3].getAffineTransform(placement));
    const vCurveControl control(view.get());
    control.setCurve(edited, placement);
    control->setOwner(forms[3]);
    view->appendControl(control);
    select({forms[1], curve});

    const QByteArray before = saved(QStringLiteral("before.strx"));
    controller->clipboardCopy();
    const QByteArray text = readWithXclip();
    EXPECT_TRUE(text.startsWith("<ClipboardData>\n <Curve ")) << text.left(80).constData();
    EXPECT_EQ(text.count("type=\""), 1);

    select({drawing});
    controller->clipboardPaste();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("paste curve")});
    EXPECT_EQ(model->getChildsCount(), 5);
    const QList<TGraphicsBase> curves = drawing.templateCurves()->children();
    ASSERT_EQ(curves.size(), 2);
    EXPECT_EQ(curves[0], edited);
    const vCurve pasted(curves[1]);
    EXPECT_EQ(pasted->nodes().size(), edited->nodes().size());
    for (int i = 0; i < pasted->nodes().size(); ++i)
        EXPECT_EQ(pasted->nodes()[i].position, edited->nodes()[i].position) << i;
    const QList<TGraphicsBase> controls = view->controls(CurveControlType);
    ASSERT_EQ(controls.size(), 1);
    EXPECT_EQ(vCurveControl(controls[0]).curve(), pasted);
    undoAll();
    view->clearControls(CurveControlType);
    EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
}
