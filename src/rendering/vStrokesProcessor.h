#pragma once

#include "model/TGraphicsGroup.h"
#include "model/vxObjectAcceptor.h"
#include "rendering/MaskContextRecords.h"
#include "rendering/StrokeCups.h"
#include "rendering/TStrokesGroup.h"
#include "rendering/VertexStore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QSharedPointer>
#include <QTimer>
#include <QVector>

#include <functional>

class QPainter;
class QPointF;
class QTransform;
class RenderStrokesData;
class TFreeMesh;
class TLrSection;
class TStrokesTemplate;
class TaskPaintMask;
class vCurve;
class vCurveCalculator;
class vDocument;
class vSegment;

// The renderer: on request it brings the rasterised vector masks up to date,
// walks the layer sections and strokes groups from the top of the stack
// down, has every flagged group build its templates, keeps the progress
// display moving and turns the freshly built templates into triangle-strip
// vertex arrays. It has no thread of its own: a render runs to completion on
// the thread that calls `run`, processing events at fixed points so that the
// interface stays alive. A render asked for while one runs is queued and
// runs when the current one has ended, never inside it.
class vStrokesProcessor : public QObject, public vxObjectAcceptor
{
    Q_OBJECT

public:
    // The vertex store: per object id, one float array per strip or outline.
    using VertexArrays = VertexStore::VertexArrays;
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit vStrokesProcessor(QObject* parent = nullptr);
    ~vStrokesProcessor() override;

    // The renderer whose vertex store the canvas reads: the first one made
    // that still exists; null when there is none.
    static vStrokesProcessor* active();

    // Collects the strokes groups of a walk into `strokesToRender`.
    bool acceptObject(vxGraphics& object) override;

    // Prepares the next run on `root`, which the run then renders whatever
    // the view shows (the batch export renders its own document this way).
    void init(const TGraphicsGroup& root, bool useEnvFlag, bool force, bool update, bool option);
    // The groups that a run with false builds.
    void setStrokesToRender(const QList<TStrokesGroup>& groups);
    // One render; with true every strokes group under the root is flagged
    // and built. Called during a render, the request waits for its end.
    void run(bool all);
    // Builds, against the picture in place, the locked groups whose strokes
    // were read from a file (a file keeps no width functions), so that they
    // keep what they show when the project is rendered against another
    // picture. False when there was none.
    bool buildLockedStrokesFromFile();
    QRectF get_brect(const TStrokesGroup& group);

    // Builds and stores the vertex arrays of one template's rendered strokes.
    void renderTemplateVBO(const TStrokesTemplate& strokesTemplate);
    // Drops what every renderer stores for a template that is going away,
    // so that a closed or replaced document leaves no arrays behind.
    static void forgetTemplate(quint32 templateId);

    // The builders: each appends to `out` and keeps no state.
    static void renderFilledVBO(const vCurve& curve, VertexArrays* out, int density,
                                const QTransform& transform);
    static void renderSimpleLineVBO(const vCurve& curve, VertexArrays* out, double width, bool round);
    static void renderStrokeVBO(const vCurve& curve, VertexArrays* out, double unused,
                                double resolution, CurveCup front, CurveCup back,
                                DashesCup dashesCup, ThickCup thickCup);
    static void renderAutoStrokeVBO(const vCurve& curve, VertexArrays* out, double unused1,
                                    double unused2, bool round, ThickCup thickCup);
    static void renderCurveVBO(const vCurve& curve, VertexArrays* out, double unused,
                               double resolution, CurveCup front, CurveCup back,
                               DashesCup dashesCup, ThickCup thickCup);
    static void renderAutoCurveVBO(const vCurve& curve, VertexArrays* out, double unused1,
                                   double unused2, bool round, ThickCup thickCup);
    static void renderFilledTraceVBO(const vCurve& curve, VertexArrays* out);
    // The quantities of one sample of a variable-width stroke: the half
    // width, the relief offset, the centre, the centre moved by the unit
    // normal, and the unit normal.
    static void _get_curr_norm(vCurveCalculator& function, const vSegment& piece, double lambda,
                               double parameter, int pieces, double& halfWidth, double& offset,
                               QPointF& centre, QPointF& normalEnd, QPointF& normal);

    // Replaces the clock that paces progress reports (tests drive time with it).
    void setClock(Clock clock);

    // Guards `vertexArrays`; painters hold it while they read and remove an entry.
    QMutex vboMutex;
    // The arrays of lines are kept as recipes, made when a painter (or
    // anyone else) reads them.
    VertexStore vertexArrays;
    QList<TStrokesGroup> strokesToRender;
    QSet<TStrokesGroup> forcedGroups;
    TGraphicsGroup root = TGraphicsGroup(static_cast<GraphicsGroupData*>(nullptr));
    // Raised whenever a group passes the render filter; the controller clears it.
    bool groupBuilt = false;
    int doneCount = 0;
    int totalCount = 0;
    int currentCount = 0;
    bool needRender = false;
    bool forceBuild = false;
    int runCounter = 0;
    bool placeholderPict = false;
    QRectF dirtyRect = QRectF(0, 0, 0, 0);
    bool runFlag = false;
    bool updateWorkspace = true;
    bool renderPending = false;
    bool initOption = false;
    bool progressBusy = false;
    bool renderAll = false;
    QSet<quint32> listedIds;
    QTimer progressTimer;
    QTimer spareTimer;

    // Milliseconds between two progress reports at most.
    static constexpr int ProgressInterval = 300;

signals:
    void renderingFinished();

public slots:
    void onStartRendering(bool force);

private slots:
    void _on_break_render();
    void _need_render_request(const QRectF& rect);
    void _notify_progress(int value);
    void _notify_progress_timer();
    void prepareStrokes();
    // A new document lets go of the old one's tree.
    void _on_document_installed(const TGraphicsBase& document);

private:
    // One render; false when nothing was built or the render could not run.
    bool runOnce(bool all);
    // The root of the next run: the one given to `init`, else the view's model.
    TGraphicsGroup renderRoot() const;
    // The document the root belongs to, else the view's; null without either.
    vDocument documentOf(const TGraphicsBase& model) const;
    void applyStartRendering(bool force);

    // Plain layers and plain groups carry nothing of a render of their own:
    // what they hold is built, masked and drawn as if it stood in the section
    // around them.
    static GraphicsGroupData* plainContainer(const TGraphicsBase& object);
    bool _build_object(const TGraphicsBase& object, RenderStrokesData& ctx, QPainter* painter, bool flag);
    bool _build_objects(const QList<TGraphicsBase>& objects, RenderStrokesData& ctx, QPainter* painter,
                        bool restore, const TGraphicsBase& parent);
    bool _build_section(const TLrSection& section, RenderStrokesData& ctx, QPainter* painter);
    bool _build_strokes(const TStrokesGroup& group, RenderStrokesData& ctx, QPainter* painter, bool flag);

    // The mask composition of a run.
    void buildMaskTree(const TGraphicsBase& section, TaskPaintMask& parent,
                       QList<QSharedPointer<TaskPaintMask>>& groups, double resolution);
    void addMaskTasks(const QList<TGraphicsBase>& children, TaskPaintMask& task,
                      QList<QSharedPointer<TaskPaintMask>>& groups, double resolution);
    void _render_mask(TaskPaintMask& rootTask, const QList<QSharedPointer<TaskPaintMask>>& groups,
                      const TGraphicsBase& section, const QRectF& rect, bool compose);
    // `image` holds what the masks above the task's take away (a null image
    // while they take nothing: a page of transparent pixels is made only when
    // a mask is drawn into it); with `keepImage` false the caller reads
    // nothing of it afterwards, so it is neither copied nor drawn into.
    void composeMask(const TaskPaintMask& task, QImage& image, const QTransform& toImage, bool keepImage = true);
    // The size of the composed page of the run's mask composition.
    QSize _mask_page_size;
    // What the masks above each group took from it at the last walk.
    MaskContextRecords _mask_records;

    // The progress value of the units done so far: 0 to 98, never lower
    // than the last one sent in this run.
    int progressValue();

    Clock _clock;
    QElapsedTimer _default_clock;
    qint64 _last_progress_time = 0;
    int _last_progress_value = 0;
    // Units of the group being built: its reports count up to this share.
    int _current_share = 0;
    bool _init_root = false;
    // What the current run was started with: a request that arrives during
    // the run changes the next one only.
    bool _run_force = false;
    bool _run_update = true;
    bool _built_any = false;
    // Pixels per millimetre of the document being rendered, for the strips.
    double _run_px_mm = 0.0;

    // Requests that arrived during a run.
    bool _running = false;
    bool _queued_run = false;
    bool _queued_all = false;
    QList<TStrokesGroup> _queued_groups;
    bool _queued_start = false;
    bool _queued_force = false;

    // Per template, the shapes whose entries its last vertex build stored.
    QHash<quint32, QVector<quint32>> _shape_entries;
};
