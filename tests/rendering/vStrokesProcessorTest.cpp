// The renderer: what a render signals and logs, which groups it builds,
// how progress reaches the user, what it reports at the end, which document
// it renders, how requests during a render are handled, and the masks and
// edges it hands down the layer stack.
#include "rendering/vStrokesProcessor.h"

#include "commands/MaskPicture.h"
#include "geometry/vCurve.h"
#include "model/ExportParams.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "templates/FormCalculator.h"
#include "templates/RenderingProgressNotifier.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QLoggingCategory>
#include <QImage>
#include <QPainterPath>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const double PageSide = 100.0;

QImage ramp()
{
    QImage image{int(PageSide), int(PageSide), QImage::Format_ARGB32};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, x * 2, x * 2));
    return image;
}

vCurve square(double x, double y, double side)
{
    return vCurve(QVector<QPointF>{QPointF(x, y), QPointF(x + side, y), QPointF(x + side, y + side),
                                   QPointF(x, y + side)},
                  true);
}

// A strokes group that builds its templates over a square form of its own,
// as a free mesh does, and records its builds. A hook runs first; without
// `buildTemplates` it is all the build does.
class FormGroupData : public StrokesGroupData
{
public:
    FormGroupData()
    {
        EXPECT_TRUE(form.createGrid(square(0, 0, PageSide), 2, 2, 2, 2));
        form._init_transform();
    }
    GraphicsData* createData() const override { return new FormGroupData; }
    void buildStrokes(RenderStrokesData* ctx) override
    {
        ++builds;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        aboveMaskSeen = ctx->aboveVectorMask.size();
        edgesSeen = ctx->groupEdges.size();
        if (hook)
            hook(ctx);
        if (buildTemplates) {
            FormCalculator* saved = ctx->formCalculator;
            ctx->formCalculator = &form;
            StrokesGroupData::buildStrokes(ctx);
            ctx->formCalculator = saved;
        }
        --depth;
    }

    FormCalculator form;
    int builds = 0;
    int aboveMaskSeen = -1;
    int edgesSeen = -1;
    bool buildTemplates = true;
    std::function<void(RenderStrokesData*)> hook;
    static int depth;
    static int maxDepth;
};
int FormGroupData::depth = 0;
int FormGroupData::maxDepth = 0;

struct Group
{
    TStrokesGroup handle;
    FormGroupData* data;
    TLinearStrokesTemplate templ;
};

Group addGroup(const TLrSection& section, const char* name, double angle = 0.0)
{
    auto* data = new FormGroupData;
    TStrokesGroup group(data);
    group->setCaption(QString::fromLatin1(name));
    TLinearStrokesTemplate t;
    t->interval = 10.0;
    t->angle = angle;
    group->addTemplate(t);
    section->add(group);
    group->setOwner(section);
    return Group{group, data, t};
}

TLrSection addSection(const TLrSection& parent, const char* name)
{
    TLrSection section{QString::fromLatin1(name)};
    parent->add(section);
    section->setOwner(parent);
    return section;
}

// A page of 100 x 100 points at 72 dpi whose model section follows a grey ramp.
struct Doc
{
    vDocument document{QSizeF(PageSide / 2.83465, PageSide / 2.83465), 72.0};
    TLrSection model;

    Doc()
    {
        model->setSourcePict(TPict(ramp(), 1.0, 1.0));
        document.setModel(model);
    }
};

// What the hub announces of a render, in order.
struct Recorder
{
    QStringList events;
    QList<int> progress;
    QList<bool> progressDuringBuild;
    int finishedSignals = 0;
    bool* inBuild = nullptr;
    QList<QMetaObject::Connection> connections;

    explicit Recorder(vStrokesProcessor& processor)
    {
        vEnvironment* env = vEnvironment::instance();
        connections << QObject::connect(env, &vEnvironment::renderingBegin,
                                        [this](const QString& t) { events << "begin:" + t; });
        connections << QObject::connect(env, &vEnvironment::renderingProgress, [this](const QString& t, int v) {
            events << QStringLiteral("%1:%2").arg(t).arg(v);
            if (t == QLatin1String("Progress")) {
                progress << v;
                progressDuringBuild << (inBuild && *inBuild);
            }
        });
        connections << QObject::connect(env, &vEnvironment::renderingFinished,
                                        [this](bool ok) { events << (ok ? "end:ok" : "end:failed"); });
        connections << QObject::connect(&processor, &vStrokesProcessor::renderingFinished,
                                        [this] { ++finishedSignals; });
    }
    ~Recorder()
    {
        for (const QMetaObject::Connection& c : connections)
            QObject::disconnect(c);
    }
    QString last() const { return events.isEmpty() ? QString() : events.last(); }
    QStringList without(const char* prefix) const
    {
        QStringList result;
        for (const QString& e : events)
            if (!e.startsWith(QLatin1String(prefix)))
                result << e;
        return result;
    }
};

// Log lines written during its lifetime.
struct LogCapture
{
    static QStringList lines;
    QtMessageHandler previous;
    LogCapture()
    {
        lines.clear();
        // The render's timings are debug lines, off unless asked for.
        QLoggingCategory::setFilterRules(QStringLiteral("quillion.debug=true"));
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines << m; });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    bool contains(const char* text) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(QLatin1String(text)); });
    }
};
QStringList LogCapture::lines;

bool flagged(const TStrokesTemplate& t)
{
    return t->needSources || t->needContinuity || t->needBasrelief || t->needThickness || t->needColors;
}

void clearFlags(const TStrokesTemplate& t)
{
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
}

// Shows a document in a view for the lifetime of the scope.
struct ViewScope
{
    vGLWidget view;
    explicit ViewScope(const vDocument& document)
    {
        view.installDocument(document);
        vEnvironment::setCurrentGLWidget(&view);
    }
    ~ViewScope() { vEnvironment::setCurrentGLWidget(nullptr); }
};

class vStrokesProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FormGroupData::depth = 0;
        FormGroupData::maxDepth = 0;
        previousView = vEnvironment::glWidget();
        vEnvironment::setCurrentGLWidget(nullptr);
    }
    void TearDown() override { vEnvironment::setCurrentGLWidget(previousView); }

    vGLWidget* previousView = nullptr;
    vStrokesProcessor processor;
};

TEST_F(vStrokesProcessorTest, FullRenderSignalsLogsAndBuildsEveryGroup)
{
    Doc doc;
    const Group a = addGroup(doc.model, "a", 0);
    const Group b = addGroup(doc.model, "b", 45);
    const Group c = addGroup(doc.model, "c", 90);
    Recorder recorder(processor);
    LogCapture log;
    processor.init(doc.model, false, false, true, false);
    processor.run(true);

    EXPECT_EQ(recorder.without("Progress:"),
              (QStringList{"begin:Rendering", "Rendering:1", "finished:100", "end:ok"}));
    EXPECT_EQ(recorder.finishedSignals, 1);
    EXPECT_TRUE(std::is_sorted(recorder.progress.begin(), recorder.progress.end()));
    for (int v : recorder.progress)
        EXPECT_LE(v, 98);
    EXPECT_TRUE(log.contains("elapsed time[ms]:"));
    EXPECT_TRUE(log.contains("Render mask time:"));

    for (const Group& g : {a, b, c}) {
        EXPECT_EQ(g.data->builds, 1) << g.handle->caption().toStdString();
        EXPECT_GT(g.templ->getChildsCount(), 0);
        EXPECT_FALSE(flagged(g.templ));
        EXPECT_FALSE(processor.vertexArrays.value(g.templ->objectId()).isEmpty());
        EXPECT_FALSE(g.handle->buildInProgress);
    }
    EXPECT_EQ(processor.totalCount, 300);
    EXPECT_EQ(processor.doneCount, 300);
    EXPECT_TRUE(processor.groupBuilt);
}

TEST_F(vStrokesProcessorTest, PartialRenderBuildsOnlyListedGroupsThatAreFlaggedAndCountsThemAll)
{
    Doc doc;
    const Group a = addGroup(doc.model, "a");
    const Group b = addGroup(doc.model, "b");
    const Group c = addGroup(doc.model, "c");
    processor.init(doc.model, false, false, true, false);
    processor.run(true);

    b.templ.setNeedRender(RenderSources);
    c.templ.setNeedRender(RenderSources);
    processor.setStrokesToRender({a.handle, b.handle});
    processor.run(false);
    EXPECT_EQ(a.data->builds, 1); // listed, nothing to do
    EXPECT_EQ(b.data->builds, 2); // listed and flagged
    EXPECT_EQ(c.data->builds, 1); // flagged, not listed
    EXPECT_TRUE(flagged(c.templ));
    EXPECT_EQ(processor.totalCount, 300);
    EXPECT_EQ(processor.doneCount, 300);
}

TEST_F(vStrokesProcessorTest, ProgressReachesTheUserWhileAGroupIsStillBuilding)
{
    Doc doc;
    const Group g = addGroup(doc.model, "long");
    g.data->buildTemplates = false;
    qint64 now = 0;
    processor.setClock([&now] { return now; });
    bool inBuild = false;
    // Reports every 100 ms, never pausing: the display must still move.
    g.data->hook = [&](RenderStrokesData*) {
        inBuild = true;
        for (int i = 1; i <= 9; ++i) {
            now += 100;
            emit g.handle->progressNotifier()->renderingProgress(i * 10);
        }
        inBuild = false;
    };
    Recorder recorder(processor);
    recorder.inBuild = &inBuild;
    processor.init(doc.model, false, false, true, false);
    processor.run(true);

    const int during = int(std::count(recorder.progressDuringBuild.begin(), recorder.progressDuringBuild.end(), true));
    EXPECT_GE(during, 2);
    EXPECT_TRUE(std::is_sorted(recorder.progress.begin(), recorder.progress.end()));
    // Each value is the share of the units reported so far: p x 98 / 100.
    for (int i = 0; i < recorder.progress.size(); ++i) {
        if (!recorder.progressDuringBuild.at(i))
            continue;
        const int v = recorder.progress.at(i);
        bool matches = false;
        for (int p = 10; p <= 90; p += 10)
            matches = matches || v == p * 98 / 100;
        EXPECT_TRUE(matches) << v;
    }
    EXPECT_EQ(recorder.last(), "end:ok");
}

TEST_F(vStrokesProcessorTest, ProgressOfGroupsWithoutUnitsDividesByNothing)
{
    Doc doc;
    auto* data = new FormGroupData;
    TStrokesGroup empty(data);
    doc.model->add(empty);
    empty->setOwner(doc.model);
    qint64 now = 0;
    processor.setClock([&now] { return now; });
    data->hook = [&](RenderStrokesData*) {
        now += 1000;
        emit empty->progressNotifier()->renderingProgress(50);
    };
    // Without templates it needs nothing: the build is forced.
    processor.init(doc.model, false, true, true, false);
    Recorder recorder(processor);
    processor.run(true);
    EXPECT_EQ(data->builds, 1);
    EXPECT_FALSE(recorder.progress.isEmpty());
    EXPECT_EQ(processor.totalCount, 0);
    for (int v : recorder.progress)
        EXPECT_EQ(v, 0);
}

struct OutcomeCase
{
    const char* name;
    bool picture;
    bool flagged;
    bool success;
};

class RenderOutcomeTest : public vStrokesProcessorTest, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(RenderOutcomeTest, OnlyARenderThatBuiltIsReportedAsASuccess)
{
    const OutcomeCase& param = GetParam();
    // Without a document nothing stands in for the section's own picture.
    TLrSection model;
    if (param.picture)
        model->setSourcePict(TPict(ramp(), 1.0, 1.0));
    const Group g = addGroup(model, "g");
    processor.init(model, false, false, true, false);
    if (!param.flagged) {
        processor.run(true);
        g.data->builds = 0;
    }
    Recorder recorder(processor);
    LogCapture log;
    processor.setStrokesToRender({g.handle});
    processor.run(false);

    EXPECT_EQ(recorder.finishedSignals, 1);
    EXPECT_EQ(recorder.last(), param.success ? "end:ok" : "end:failed");
    EXPECT_EQ(recorder.events.contains("finished:100"), param.success);
    EXPECT_EQ(log.contains("Not found source pict!"), !param.picture);
    EXPECT_EQ(g.data->builds, param.success ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RenderOutcomeTest,
                         ::testing::Values(OutcomeCase{"built", true, true, true},
                                           OutcomeCase{"noPicture", false, true, false},
                                           OutcomeCase{"nothingFlagged", true, false, false}),
                         [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(vStrokesProcessorTest, RendersTheRootItWasGivenNotTheDocumentInTheView)
{
    Doc shown;
    const Group inView = addGroup(shown.model, "shown");
    ViewScope scope(shown.document);

    Doc batch;
    const Group inBatch = addGroup(batch.model, "batch");
    vStrokesProcessor batchRenderer;
    batchRenderer.init(batch.model, false, false, false, true);
    batchRenderer.run(true);
    EXPECT_EQ(inBatch.data->builds, 1);
    EXPECT_EQ(inView.data->builds, 0);
    EXPECT_TRUE(flagged(inView.templ));

    // A renderer that was given no root follows the view.
    processor.run(true);
    EXPECT_EQ(inView.data->builds, 1);
    EXPECT_EQ(inBatch.data->builds, 1);
    EXPECT_TRUE(processor.root == shown.model);

    // Asked to start by the controller, it marks the selected groups from continuity on.
    clearFlags(inView.templ);
    scope.view.selection(false)->add(inView.handle);
    vEnvironment::instance()->_need_render = false;
    processor.onStartRendering(false);
    EXPECT_TRUE(inView.templ->needContinuity);
    EXPECT_FALSE(inView.templ->needSources);
    EXPECT_FALSE(processor.needRender);
}

TEST_F(vStrokesProcessorTest, RequestDuringARenderIsQueuedNotNested)
{
    Doc doc;
    const Group lower = addGroup(doc.model, "lower");
    const Group upper = addGroup(doc.model, "upper");
    ViewScope scope(doc.document);
    // While the lower group builds (after the upper one), the interface asks
    // for the upper group again, as a timer or a click would.
    lower.data->hook = [&](RenderStrokesData*) {
        if (lower.data->builds > 1)
            return;
        upper.templ.setNeedRender(RenderSources);
        processor.setStrokesToRender({upper.handle});
        processor.run(false);
        processor.onStartRendering(false);
    };
    Recorder recorder(processor);
    processor.run(true);

    EXPECT_EQ(FormGroupData::maxDepth, 1);
    EXPECT_EQ(lower.data->builds, 1);
    EXPECT_EQ(upper.data->builds, 2);
    EXPECT_EQ(recorder.without("Progress:"),
              (QStringList{"begin:Rendering", "Rendering:1", "finished:100", "end:ok", "begin:Rendering",
                           "Rendering:1", "finished:100", "end:ok"}));
    EXPECT_EQ(recorder.finishedSignals, 2);
}

TEST_F(vStrokesProcessorTest, GroupRemovedDuringARenderIsNotBuilt)
{
    Doc doc;
    const Group lower = addGroup(doc.model, "lower");
    const Group upper = addGroup(doc.model, "upper");
    upper.data->hook = [&](RenderStrokesData*) { doc.model->removeChild(lower.handle); };
    processor.init(doc.model, false, false, true, false);
    processor.run(true);
    EXPECT_EQ(upper.data->builds, 1);
    EXPECT_EQ(lower.data->builds, 0);
}

TEST_F(vStrokesProcessorTest, ChangedGroupWithGlobalEdgesForcesTheGroupsItOverlaps)
{
    Doc doc;
    const Group lower = addGroup(doc.model, "lower");
    const Group upper = addGroup(doc.model, "upper", 90);
    upper.templ->is_edge = true;
    processor.init(doc.model, false, false, true, false);
    processor.run(true);
    // The upper group's global edges reached the lower group's build.
    EXPECT_EQ(upper.data->edgesSeen, 0);
    EXPECT_GT(lower.data->edgesSeen, 0);

    upper.templ.setNeedRender(RenderSources);
    processor.setStrokesToRender({upper.handle});
    processor.run(false);
    EXPECT_TRUE(processor.forcedGroups.contains(lower.handle));
    EXPECT_TRUE(lower.templ->needSources);
    EXPECT_EQ(lower.data->builds, 1);

    // The next preparation flags it once more, from continuity on.
    clearFlags(lower.templ);
    processor.setStrokesToRender({upper.handle});
    processor.run(false);
    EXPECT_TRUE(processor.forcedGroups.isEmpty());
    EXPECT_TRUE(lower.templ->needContinuity);
    EXPECT_FALSE(lower.templ->needSources);
}

class SectionMaskTest : public vStrokesProcessorTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SectionMaskTest, OnlyAnOpaqueSectionMaskReachesTheGroupsBelow)
{
    const bool transparent = GetParam();
    Doc doc;
    const TLrSection low = addSection(doc.model, "low");
    const Group below = addGroup(low, "below");
    const TLrSection up = addSection(doc.model, "up");
    const Group inside = addGroup(up, "inside");
    up->appendVectorMask(square(20, 20, 40));
    up.setMaskIsTransparent(transparent);
    processor.init(doc.model, false, false, true, false);
    processor.run(true);
    EXPECT_EQ(inside.data->aboveMaskSeen, 1);
    EXPECT_EQ(below.data->aboveMaskSeen, transparent ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Transparency, SectionMaskTest, ::testing::Bool());

// The mask image covers its rectangle at one pixel a point.
int maskAlphaAt(const TFreeMesh& mesh, const QPointF& p)
{
    const QPointF q = p - mesh->maskRect().topLeft();
    return qAlpha(mesh->maskImage().pixel(int(q.x()), int(q.y())));
}

TEST_F(vStrokesProcessorTest, MaskOfAMeshLosesWhatTheOpaqueMaskAboveCovers)
{
    Doc doc;
    TFreeMesh lower;
    lower->appendVectorMask(square(10, 10, 50));
    TFreeMesh upper;
    upper->appendVectorMask(square(40, 40, 50));
    upper->setTransparentMask(false);
    for (const TFreeMesh& mesh : {lower, upper}) {
        doc.model->add(mesh);
        mesh->setOwner(doc.model);
    }
    processor.init(doc.model, false, false, true, false);
    processor.run(true);

    const auto alphaAt = maskAlphaAt;
    EXPECT_EQ(alphaAt(lower, QPointF(25, 25)), 255);
    EXPECT_EQ(alphaAt(lower, QPointF(50, 50)), 0);  // under the upper mask
    EXPECT_EQ(alphaAt(upper, QPointF(50, 50)), 255);
    EXPECT_EQ(alphaAt(upper, QPointF(80, 80)), 255);
}

// Only vector masks hide what lies below: a form limited by a painted mask
// alone (as the copies of an indexed split are) leaves the forms below whole.
TEST_F(vStrokesProcessorTest, APaintedMaskAboveHidesNothingBelow)
{
    Doc doc;
    TFreeMesh lower;
    lower->appendVectorMask(square(10, 10, 50));
    TFreeMesh upper(QRectF(0, 0, PageSide, PageSide));
    QList<TGraphicsBase> objects;
    QPainterPath band;
    band.addRect(QRectF(0, 40, PageSide, 20));
    MaskPicture::paint(objects, band, QBrush(Qt::white));
    upper->setMaskEnabled(true);
    upper->setMaskCurves(objects);
    upper->setTransparentMask(false);
    for (const TFreeMesh& mesh : {lower, upper}) {
        doc.model->add(mesh);
        mesh->setOwner(doc.model);
    }
    processor.init(doc.model, false, false, true, false);
    processor.run(true);
    ASSERT_TRUE(upper->hasRasterMask());

    const auto alphaAt = maskAlphaAt;
    EXPECT_EQ(alphaAt(lower, QPointF(25, 25)), 255);
    EXPECT_EQ(alphaAt(lower, QPointF(25, 50)), 255);
    EXPECT_EQ(alphaAt(lower, QPointF(55, 55)), 255);
    doc.model->clearAll();
}

struct MaskAboveCase
{
    const char* name;
    bool removed;
};

class MaskAboveChangeTest : public vStrokesProcessorTest, public ::testing::WithParamInterface<MaskAboveCase>
{
};

// When the mask above a mesh goes, or covers less, the next render gives
// the mesh's mask back what the mask above had taken from it.
TEST_P(MaskAboveChangeTest, TheMeshBelowGetsBackWhatTheMaskAboveNoLongerCovers)
{
    Doc doc;
    TFreeMesh lower;
    lower->appendVectorMask(square(10, 10, 50));
    TLinearStrokesTemplate strokes;
    strokes->interval = 10.0;
    lower->addTemplate(strokes);
    TFreeMesh upper;
    upper->appendVectorMask(square(40, 40, 50));
    upper->setTransparentMask(false);
    for (const TFreeMesh& mesh : {lower, upper}) {
        doc.model->add(mesh);
        mesh->setOwner(doc.model);
    }
    processor.init(doc.model, false, false, true, false);
    processor.run(true);
    ASSERT_EQ(maskAlphaAt(lower, QPointF(50, 50)), 0);
    // A render that builds nothing; what the first one left to build is
    // then forgotten.
    processor.setStrokesToRender({});
    processor.run(false);
    clearFlags(strokes);

    if (GetParam().removed) {
        doc.model->removeChild(upper);
    } else {
        upper->vectorMask().clear();
        upper->appendVectorMask(square(70, 70, 20));
        upper->clearMaskRect();
    }
    processor.setStrokesToRender({});
    processor.run(false);
    EXPECT_EQ(maskAlphaAt(lower, QPointF(50, 50)), 255);
    EXPECT_EQ(maskAlphaAt(lower, QPointF(25, 25)), 255);
}

INSTANTIATE_TEST_SUITE_P(Changes, MaskAboveChangeTest,
                         ::testing::Values(MaskAboveCase{"removed", true}, MaskAboveCase{"shrunk", false}),
                         [](const ::testing::TestParamInfo<MaskAboveCase>& info) { return std::string(info.param.name); });

TEST_F(vStrokesProcessorTest, ARenderRemakesTheVertexArraysOfTheTemplatesItRebuiltOnly)
{
    Doc doc;
    TFreeMesh mesh(QRectF(0, 0, PageSide, PageSide));
    TLinearStrokesTemplate changed, kept;
    for (const TLinearStrokesTemplate& t : {changed, kept}) {
        t->interval = 10.0;
        mesh->addTemplate(t);
    }
    kept->angle = 90.0;
    doc.model->add(mesh);
    mesh->setOwner(doc.model);
    processor.init(doc.model, false, false, true, false);
    processor.run(true);
    ASSERT_FALSE(processor.vertexArrays.value(changed->objectId()).isEmpty());
    ASSERT_FALSE(processor.vertexArrays.value(kept->objectId()).isEmpty());

    // Marked entries show which arrays a render made again.
    const vStrokesProcessor::VertexArrays marker{QVector<float>{42.0f}};
    processor.vertexArrays.insert(changed->objectId(), marker);
    processor.vertexArrays.insert(kept->objectId(), marker);
    mesh->staleDisplayLists.clear();
    changed->setNeedRender(RenderContinuity);
    processor.setStrokesToRender({mesh});
    processor.run(false);
    EXPECT_NE(processor.vertexArrays.value(changed->objectId()), marker);
    EXPECT_FALSE(processor.vertexArrays.value(changed->objectId()).isEmpty());
    EXPECT_EQ(processor.vertexArrays.value(kept->objectId()), marker);
    EXPECT_TRUE(mesh->staleDisplayLists.contains(changed->objectId()));
    EXPECT_FALSE(mesh->staleDisplayLists.contains(kept->objectId()));

    // Arrays taken away with no buffer to show for them (the mesh was never
    // painted, or painted in a context that is gone) are made again, and the
    // mesh is told to take them.
    processor.vertexArrays.remove(kept->objectId());
    mesh->staleDisplayLists.clear();
    changed->setNeedRender(RenderContinuity);
    processor.setStrokesToRender({mesh});
    processor.run(false);
    EXPECT_FALSE(processor.vertexArrays.value(kept->objectId()).isEmpty());
    EXPECT_TRUE(mesh->staleDisplayLists.contains(kept->objectId()));
}

// Where the lower mesh stands: in the section itself, in a plain layer, or
// in a group inside a group.
enum class Placement { Section, Layer, NestedGroups };

// Lines across a square mesh over the page, limited to a vector mask.
TFreeMesh linesMesh(const vCurve& mask, double angle)
{
    TFreeMesh mesh(QRectF(0, 0, PageSide, PageSide));
    TLinearStrokesTemplate lines;
    lines->interval = 1.5;
    lines->angle = angle;
    mesh->addTemplate(lines);
    mesh->appendVectorMask(mask);
    return mesh;
}

void adopt(const TGraphicsGroup& owner, const TGraphicsBase& child)
{
    owner->add(child);
    child->setOwner(owner);
}

// Mean darkness of the page exported as PNG; negative when the export failed.
double exportedInk(const TLrSection& model, const QString& file)
{
    ExportParams params(ExportPNG, false, 144, QRectF(0, 0, PageSide, PageSide), QImage::Format_ARGB32, Qt::white);
    if (!TGraphicsPersistent(model)->exportTo(file, &params))
        return -1.0;
    // Unpainted pixels are transparent: the page is judged on white.
    const QImage page = QImage(file).convertToFormat(QImage::Format_ARGB32);
    if (page.isNull())
        return -1.0;
    double sum = 0.0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            sum += (255 - qGray(p)) / 255.0 * qAlpha(p) / 255.0;
        }
    return sum / (double(page.width()) * page.height());
}

// A mesh held by a plain layer or groups takes the section's picture, its
// mask and the masks above it: the page comes out as with the mesh in the section.
TEST_F(vStrokesProcessorTest, AMeshInALayerOrInNestedGroupsIsBuiltMaskedAndDrawnAsInTheSection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    double ink[3] = {0, 0, 0};
    double lowerOnly[3] = {0, 0, 0};
    for (Placement placement : {Placement::Section, Placement::Layer, Placement::NestedGroups}) {
        const int k = int(placement);
        SCOPED_TRACE(k);
        Doc doc;
        // The lower mesh's lines run under the opaque mask of the upper one,
        // which must cut them where it covers them.
        const TFreeMesh lower = linesMesh(square(10, 10, 60), 0.0);
        const TFreeMesh upper = linesMesh(square(40, 40, 50), 90.0);
        upper->setTransparentMask(false);
        switch (placement) {
        case Placement::Section:
            adopt(doc.model, lower);
            break;
        case Placement::Layer: {
            TLayer layer;
            adopt(doc.model, layer);
            adopt(layer, lower);
            break;
        }
        case Placement::NestedGroups: {
            TGraphicsGroup outer;
            TGraphicsGroup inner;
            adopt(doc.model, outer);
            adopt(outer, inner);
            adopt(inner, lower);
            break;
        }
        }
        adopt(doc.model, upper);

        processor.init(doc.model, false, false, true, false);
        processor.run(true);
        ASSERT_GT(TGraphicsBase(lower->childAt(0))->getChildsCount(), 0);
        ink[k] = exportedInk(doc.model, dir.filePath(QStringLiteral("page%1.png").arg(k)));
        ASSERT_GT(ink[k], 0.0);
        upper->setVisible(false);
        lowerOnly[k] = exportedInk(doc.model, dir.filePath(QStringLiteral("lower%1.png").arg(k)));
        ASSERT_GT(lowerOnly[k], 0.0);
        doc.model->clearAll();
    }
    for (int k = 1; k < 3; ++k) {
        EXPECT_NEAR(ink[k] / ink[0], 1.0, 0.005) << k;
        EXPECT_NEAR(lowerOnly[k] / lowerOnly[0], 1.0, 0.005) << k;
    }
    // The upper mask took away a part of the lower lines: a quarter of the
    // lower square lies under it.
    {
        Doc doc;
        const TFreeMesh lower = linesMesh(square(10, 10, 60), 0.0);
        adopt(doc.model, lower);
        processor.init(doc.model, false, false, true, false);
        processor.run(true);
        const double whole = exportedInk(doc.model, dir.filePath(QStringLiteral("alone.png")));
        EXPECT_LT(lowerOnly[0], whole * 0.85);
        doc.model->clearAll();
    }
}

// Where a form's lock sits: on its template, on the form, or on a section
// that holds it.
enum class LockedAt { Template, Form, SectionAbove };

class ReadBackLock : public vStrokesProcessorTest, public ::testing::WithParamInterface<LockedAt>
{
};

// A locked form read back from its XML holds strokes without their width
// functions: the first render builds them again, lock or no lock, and the
// page comes out as before; the renders after it keep them.
TEST_P(ReadBackLock, StrokesReadFromAFileAreBuiltOnceThenKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Doc doc;
    const TLrSection above = addSection(doc.model, "above");
    const TFreeMesh form = linesMesh(square(-10, -10, PageSide + 20), 30.0);
    adopt(above, form);
    processor.init(doc.model, false, false, true, false);
    processor.run(true);
    const TGraphicsBase lines = form->childAt(0);
    ASSERT_GT(lines->getChildsCount(), 10);
    const double drawn = exportedInk(doc.model, dir.filePath(QStringLiteral("drawn.png")));
    ASSERT_GT(drawn, 0.0);
    switch (GetParam()) {
    case LockedAt::Template: lines->setLocked(true); break;
    case LockedAt::Form: form->setLocked(true); break;
    case LockedAt::SectionAbove: above->setLocked(true); break;
    }

    // The document written and read back whole, as a project file keeps it.
    QDomDocument xml;
    QDomElement element = xml.createElement(QStringLiteral("copy"));
    StorageData written;
    doc.document->writeData(element, xml, &written);
    vDocument copy(static_cast<DocumentData*>(doc.document->createData()));
    StorageData read;
    ASSERT_TRUE(copy->readData(element, &read));
    const TFreeMesh readForm = TFreeMesh(TGraphicsBase(TGraphicsBase(copy.model()->childAt(0))->childAt(0)));
    ASSERT_FALSE(readForm.isNull());
    ASSERT_TRUE(readForm->isLockedSibling() || GetParam() == LockedAt::Template);
    const TGraphicsBase readLines = readForm->childAt(0);
    ASSERT_EQ(readLines->getChildsCount(), lines->getChildsCount());
    const TGraphicsBase readStroke = readLines->childAt(0);

    vStrokesProcessor again;
    again.init(copy.model(), false, false, true, false);
    again.run(true);
    ASSERT_GT(readLines->getChildsCount(), 0);
    EXPECT_NE(readLines->childAt(0), readStroke) << "the strokes read were kept";
    EXPECT_NEAR(exportedInk(copy.model(), dir.filePath(QStringLiteral("read.png"))) / drawn, 1.0, 0.005);

    const QList<TGraphicsBase> built = TGraphicsGroup(readLines)->children();
    readForm->setNeedRender(RenderAll);
    again.run(true);
    EXPECT_EQ(TGraphicsGroup(readLines)->children(), built) << "a later render rebuilt the locked strokes";
    copy.model()->clearAll();
    doc.model->clearAll();
}

INSTANTIATE_TEST_SUITE_P(Locks, ReadBackLock,
                         ::testing::Values(LockedAt::Template, LockedAt::Form, LockedAt::SectionAbove));

// What changes the masks above a lower mesh, and what the next render is
// asked to build: the upper mesh alone, as the window asks after editing it,
// or nothing at all, as after the upper mesh was taken away.
struct AboveChange
{
    const char* name;
    // The upper mesh's vector mask before and after the change; none when empty.
    QRectF before;
    QRectF after;
    bool removed;
};

class MasksAboveChange : public vStrokesProcessorTest, public ::testing::WithParamInterface<AboveChange>
{
};

// After any change of the masks above it, the next render leaves the lower
// mesh as a fresh render of the same page does: no strokes kept under a new
// mask, none missing where a mask went away.
TEST_P(MasksAboveChange, TheNextRenderGivesWhatAFreshRenderGives)
{
    const AboveChange change = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto upperMesh = [](const QRectF& mask) {
        TFreeMesh upper(QRectF(0, 0, PageSide, PageSide));
        TLinearStrokesTemplate lines;
        lines->interval = 1.5;
        lines->angle = 90.0;
        upper->addTemplate(lines);
        if (!mask.isEmpty())
            upper->appendVectorMask(square(mask.x(), mask.y(), mask.width()));
        upper->setTransparentMask(false);
        return upper;
    };

    // The page the change leads to, rendered from nothing.
    double fresh = 0.0;
    {
        Doc doc;
        const TFreeMesh lower = linesMesh(square(10, 10, 60), 0.0);
        adopt(doc.model, lower);
        const TFreeMesh upper = upperMesh(change.after);
        if (!change.removed)
            adopt(doc.model, upper);
        vStrokesProcessor renderer;
        renderer.init(doc.model, false, false, true, false);
        renderer.run(true);
        fresh = exportedInk(doc.model, dir.filePath(QStringLiteral("fresh.png")));
        ASSERT_GT(fresh, 0.0);
        doc.model->clearAll();
    }

    Doc doc;
    const TFreeMesh lower = linesMesh(square(10, 10, 60), 0.0);
    adopt(doc.model, lower);
    const TFreeMesh upper = upperMesh(change.before);
    adopt(doc.model, upper);
    processor.init(doc.model, false, false, true, false);
    processor.run(true);
    const double first = exportedInk(doc.model, dir.filePath(QStringLiteral("first.png")));
    ASSERT_GT(first, 0.0);

    if (change.removed) {
        doc.model->removeChild(upper);
        processor.setStrokesToRender({});
    } else {
        upper->clearVectorMask();
        if (!change.after.isEmpty())
            upper->appendVectorMask(square(change.after.x(), change.after.y(), change.after.width()));
        // The mask is drawn again, as after the window's mask edits.
        upper->clearMaskRect();
        upper->setNeedRender(RenderSources);
        processor.setStrokesToRender({upper});
    }
    processor.init(doc.model, false, false, true, false);
    processor.run(false);
    const double next = exportedInk(doc.model, dir.filePath(QStringLiteral("next.png")));
    EXPECT_NEAR(next / fresh, 1.0, 0.002) << "first render " << first << ", fresh " << fresh;
    // The change itself is visible: the case is no case otherwise.
    EXPECT_GT(std::abs(first / fresh - 1.0), 0.01);
    if (change.removed)
        upper->clearAll();
    doc.model->clearAll();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MasksAboveChange,
    ::testing::Values(AboveChange{"gains", QRectF(), QRectF(40, 40, 50, 50), false},
                      AboveChange{"loses", QRectF(40, 40, 50, 50), QRectF(), false},
                      AboveChange{"moves", QRectF(40, 40, 50, 50), QRectF(0, 0, 30, 30), false},
                      AboveChange{"removed", QRectF(40, 40, 50, 50), QRectF(), true}),
    [](const ::testing::TestParamInfo<AboveChange>& info) { return std::string(info.param.name); });

// What holds the upper mask, and what is hidden: the form itself, or the
// layer, group or section that holds it; or a section's own vector mask over
// a form without one.
enum class HiddenHolder { Form, Layer, Group, Section, SectionMask };

struct HiddenCase
{
    const char* name;
    HiddenHolder holder;
};

void PrintTo(const HiddenCase& c, std::ostream* out)
{
    *out << c.name;
}

class HiddenAbove : public vStrokesProcessorTest, public ::testing::WithParamInterface<HiddenCase>
{
protected:
    // The page exported as PNG; null when the export failed.
    static QImage page(const TLrSection& model, const QString& file)
    {
        ExportParams params(ExportPNG, false, 144, QRectF(0, 0, PageSide, PageSide), QImage::Format_ARGB32,
                            Qt::white);
        if (!TGraphicsPersistent(model)->exportTo(file, &params))
            return QImage();
        return QImage(file).convertToFormat(QImage::Format_ARGB32);
    }

    // Pixels whose grey differs by more than a quarter of the scale, unpainted
    // ones judged on white.
    static int differing(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return a.width() * a.height() + 1;
        const auto grey = [](QRgb p) { return 255 - (255 - qGray(p)) * qAlpha(p) / 255; };
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += std::abs(grey(a.pixel(x, y)) - grey(b.pixel(x, y))) > 64 ? 1 : 0;
        return count;
    }
};

// A hidden form, hidden itself or through what holds it, neither draws nor
// cuts: the lower form's strokes under its mask come out as with the form
// deleted, after the next render and after Render All; shown again, they are
// cut as before.
TEST_P(HiddenAbove, AHiddenFormNeitherDrawsNorCutsTheFormBelow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto file = [&dir](const char* name) { return dir.filePath(QLatin1String(name) + QStringLiteral(".png")); };

    // The lower form alone, rendered from nothing: what deleting the upper one gives.
    QImage deleted;
    {
        Doc doc;
        adopt(doc.model, linesMesh(square(10, 10, 60), 0.0));
        vStrokesProcessor renderer;
        renderer.init(doc.model, false, false, true, false);
        renderer.run(true);
        deleted = page(doc.model, file("deleted"));
        ASSERT_FALSE(deleted.isNull());
        doc.model->clearAll();
    }

    Doc doc;
    const TFreeMesh lower = linesMesh(square(10, 10, 60), 0.0);
    adopt(doc.model, lower);
    const HiddenHolder holder = GetParam().holder;
    const bool sectionMask = holder == HiddenHolder::SectionMask;
    // Lines across the page, cut by a square over a quarter of the lower form.
    const TFreeMesh upper = sectionMask ? linesMesh(square(-10, -10, PageSide + 20), 90.0)
                                        : linesMesh(square(40, 40, 50), 90.0);
    if (sectionMask)
        upper->clearVectorMask();
    upper->setTransparentMask(false);
    TGraphicsBase hidden = upper;
    switch (holder) {
    case HiddenHolder::Form:
        adopt(doc.model, upper);
        break;
    case HiddenHolder::Layer: {
        TLayer layer;
        adopt(doc.model, layer);
        adopt(layer, upper);
        hidden = layer;
        break;
    }
    case HiddenHolder::Group: {
        TGraphicsGroup group;
        adopt(doc.model, group);
        adopt(group, upper);
        hidden = group;
        break;
    }
    case HiddenHolder::Section:
    case HiddenHolder::SectionMask: {
        const TLrSection section = addSection(doc.model, "upper");
        if (sectionMask)
            section->appendVectorMask(square(40, 40, 50));
        adopt(section, upper);
        hidden = section;
        break;
    }
    }
    processor.init(doc.model, false, false, true, false);
    processor.run(true);
    const QImage whole = page(doc.model, file("whole"));
    // The lower form as the upper one cut it, seen without the upper one's
    // lines (no render in between).
    hidden->setVisible(false);
    const QImage cut = page(doc.model, file("cut"));
    hidden->setVisible(true);
    ASSERT_FALSE(whole.isNull());
    ASSERT_FALSE(cut.isNull());
    // The case is no case unless the upper mask cut a part away.
    ASSERT_GT(differing(cut, deleted), 200);

    // Hidden: the next render, which is asked to build nothing, and Render
    // All give the lower form whole, drawn alone.
    hidden->setVisible(false);
    processor.setStrokesToRender({});
    processor.run(false);
    EXPECT_LT(differing(page(doc.model, file("hidden")), deleted), 20) << "after the next render";
    processor.run(true);
    EXPECT_LT(differing(page(doc.model, file("hiddenAll")), deleted), 20) << "after Render All";

    // Shown again: cut as before, the upper form drawn over it.
    hidden->setVisible(true);
    processor.setStrokesToRender({});
    processor.run(false);
    EXPECT_LT(differing(page(doc.model, file("shown")), whole), 20);
    hidden->setVisible(false);
    EXPECT_LT(differing(page(doc.model, file("shownCut")), cut), 20);
    hidden->setVisible(true);
    doc.model->clearAll();
}

INSTANTIATE_TEST_SUITE_P(Holders, HiddenAbove,
                         ::testing::Values(HiddenCase{"form", HiddenHolder::Form},
                                           HiddenCase{"layer", HiddenHolder::Layer},
                                           HiddenCase{"group", HiddenHolder::Group},
                                           HiddenCase{"section", HiddenHolder::Section},
                                           HiddenCase{"sectionMask", HiddenHolder::SectionMask}),
                         [](const ::testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

} // namespace

TEST(vStrokesProcessorStore, TheCanvasReadsTheOldestRendererStillAlive)
{
    vStrokesProcessor* const before = vStrokesProcessor::active();
    auto* first = new vStrokesProcessor;
    vStrokesProcessor second;
    EXPECT_EQ(vStrokesProcessor::active(), before ? before : first);
    delete first;
    EXPECT_EQ(vStrokesProcessor::active(), before ? before : &second);
}
