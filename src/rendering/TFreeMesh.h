#pragma once

#include "rendering/StrokeCups.h"
#include "rendering/TStrokesGroup.h"
#include "templates/FormCalculator.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTimer>
#include <QTransform>
#include <QVector>

#include <functional>

class Edge;
class ObjectInfo;
class QGraphicsScene;
class QOpenGLContext;
class QPainter;
class QOpenGLFunctions_2_1;
class QTextStream;
class QThread;
class TStrokesTemplate;
struct ClipPolygon;
struct FormGeneratorData;

// A strokes group whose templates live in the unit square (u to the right,
// v downwards) and are bent onto a deformable grid: row edges running left to
// right (the first is the top side, the last the bottom side) and column
// edges running downwards (the first is the left side, the last the right
// side), crossing at nodes that carry FormCalculator::CrossingNode. The grid
// is the mesh's own FormCalculator part; every edge is owned by the mesh.
//
// A QObject first, so that it can own a timer and live in a thread. Handles
// point at its strokes-group part.
class FreeMeshData : public QObject, public StrokesGroupData, public FormCalculator
{
    Q_OBJECT

public:
    // Over the rectangle (0, 0, 100, 100).
    FreeMeshData();
    explicit FreeMeshData(const QRectF& rect);
    ~FreeMeshData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void clearAll() override;
    void update_s() override;
    // False when the outline cannot be read or gives no grid.
    bool readFromStream(ObjStreamReader* reader) override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    // False when the strokes-group part or the grid cannot be read.
    bool readData(const QDomElement& element, StorageData* storage) override;
    QRectF boundingRect() override;
    // With a level index i >= 0 only template number i is painted, so that a
    // section can interleave the templates of all its meshes.
    void paintGl(PaintParams* params) override;
    void applyTransform(const QTransform& transform) override;
    void updateMask(const QTransform& transform) override;
    void buildStrokes(RenderStrokesData* ctx) override;
    QList<TGraphicsBase> getFormMask() override;
    bool checkChanges_s() override;
    void reset_s() override;
    void updatePreviewIcon() override;
    // Inside the outline only; then by the vector mask (hit-mode bit 2, with
    // a source picture), by the preview's pixels (bit 4) or by the grid's
    // outline with some template that can be edited.
    bool getHitObject(const QPointF& point, ObjectInfo& info) override;

    // ---- output. Both draw the visible templates (with every owner
    // visible) and of each stroke only its visible parts, with round caps
    // where the cap settings ask for them; a template index of 0 or more in
    // the parameters picks that template alone. Nothing of the document
    // changes.

    // Raster, PDF and SVG export, PDF clipboard data and previews. Raster
    // output samples about once per device pixel; vector output fits each
    // side of a stroke with few cubic pieces.
    void renderTo(QPainter* painter, RenderParameters* params) override;
    // PostScript paths in the operators of the AI/EPS writer, each mapped
    // through the parameters' transform; strokes of variable width as filled
    // outlines, parallel lines or zigzags by the strokes mode.
    void exportEPS(QTextStream* stream, const ExportParams& params) override;

    // ---- placement
    // Each curve that a placement pushed into the mesh moves, with what
    // moves it: the grid edges and, with the mask pinned, the vector-mask
    // curves and wrinkles by the placement itself, and the raster-mask curves
    // (unless `rasterMask` is false) by what moves the source picture's
    // pixels as the form moves in the scene. Each curve takes that after its
    // own placement. Which curves are listed does not depend on `transform`.
    // `pictureMoved` is what the same push gave that picture (its matrix
    // went from P to P x pictureMoved; the identity when it stays): a form
    // that moves with its picture keeps its mask where it lies in the pixels.
    using PlacedCurveVisitor = std::function<void(const TGraphicsBase& curve, const QTransform& by)>;
    void forEachPlacedCurve(const QTransform& transform, bool rasterMask, const PlacedCurveVisitor& visit,
                            const QTransform& pictureMoved = QTransform()) const;
    // The rest of a push, once the curves have moved: the centre, the
    // caches and the render flags. The templates are the caller's.
    void followPlacement(const QTransform& transform, const QTransform& pictureMoved = QTransform());

    // ---- outline and grid
    // The four sides one after the other (top, right, bottom reversed, left
    // reversed), corners twice; not closed. Empty without two row and two
    // column edges.
    vCurve formCurve() const;
    // a, b, c, d: node counts of the top, left, bottom and right sides. A
    // curve that gives no grid leaves the mesh as it was (false).
    bool setFormCurve(const vCurve& curve, int a, int b, int c, int d);
    // Moves the grid's outline to the node positions given in the order of
    // formCurve(): the sides take them, a corner follows whichever of its two
    // copies moved, and the inner edges that meet a side at a moved crossing
    // go along. False, with the grid unchanged, when the count differs.
    bool moveOutline(const QVector<QPointF>& positions);
    void setFormRect(const QRectF& rect);
    QTransform meshToTemplTx();
    bool getAffineTransform(QTransform& out);
    bool isRectForm();
    bool isUnbounded();
    // Refused (false, the grid unchanged) unless the counts, the curves and
    // their crossings make a whole grid.
    bool applyFormData(const FormGeneratorData& data);
    void removeEdge(const vCurve& curve);
    bool getSegByRowNode(unsigned int id, int node, int& col, int& row);

    // ---- grid editing
    void insertRight(int c);
    void insertLeft(int c);
    void insertUnder(int r);
    void insertAbove(int r);
    bool getRowSectorUnit(int col, int row, QVector<vNode>& out);
    void setRowSectorUnit(int col, int row, const QVector<vNode>& unit);

    // ---- edge XML, as the undo commands keep a grid
    void writeEdges(QDomElement& element, QDomDocument& doc, StorageData* storage) const;
    // Refused (false, the grid unchanged) for a grid of fewer than two row or
    // column edges, or whose crossings do not give every cell its corners.
    bool readEdges(const QDomElement& element, StorageData* storage);

    // ---- flags, settings
    int flags() const { return _flags; }
    void setFlag(int bit, bool on);
    bool flag(int bit) const { return (_flags & bit) != 0; }
    bool isZMaskEnbl() const { return _z_mask_enabled; }
    void setZMaskEnbl(bool on);
    int zOrder() const { return _z_order; }
    int zMaskQuality() const { return _z_mask_quality; }
    // An order outside FirstZOrder..LastZOrder is refused: nothing changes.
    void createZMask(int order, int quality);
    static bool isZOrder(int order);
    // The stacking priority of cell (column, row) of a z-grid of columns x
    // rows; the higher one is on top. Orders that give several cells the same
    // value are told apart by the cells' running numbers when clipping.
    static int zCellPriority(int order, int column, int row, int columns, int rows);
    int zGridColumns() const { return _z_grid_columns; }
    int zGridRows() const { return _z_grid_rows; }
    // The z-grid never has more cells than this, however fine the quality or
    // large the mesh: its columns and rows shrink together to fit.
    static constexpr int MaxZCells = 250000;
    // The z-grid for the total lengths of the row and of the column edges.
    static void zGridSize(double rowLength, double columnLength, int quality, int& columns, int& rows);
    bool maskByForm() const;
    void setMaskByForm(bool on);
    QPointF centerPoint() const { return QPointF(_cx, _cy); }
    void setCenterPoint(const QPointF& point);
    bool hasFreeCurves() const;
    bool needValidateFormRect();
    void validateFormRect();
    void moveMeshToThread(QThread* thread);

    // ---- hit tests, point mapping, stroke ejection. Out-parameters follow
    // vCurveCalculator::getDistaceTo: `distance` is the limit on entry.
    bool hitToCurve(const QPointF& point, double& distance, double& t, QPointF& nearest, vCurve& curve,
                    TStrokesTemplate& strokesTemplate);
    bool hitToFormCurve(const QPointF& point, double& distance, double& t, QPointF& nearest, vCurve& curve);
    bool hitToPreview(const QPointF& point);
    // The unit-square point the grid maps onto the scene point, found by
    // halving the square; OutsidePoint when no part of the grid covers it.
    QPointF mapMeshToTemplate(const QPointF& point);
    static constexpr double OutsideCoordinate = 16777215.0;
    QList<vCurve> ejectCurves(int mode);

    // ---- state the build, the z-mask and the drawing read
    bool isFormMaskDirty() const { return _form_mask_dirty; }
    bool isZMaskDirty() const { return _z_mask_dirty; }
    const QList<vCurve>& unitGridLines() const { return _unit_grid_lines; }
    QList<Edge*>& zEdgesPositive() { return _z_edges_positive; }
    QList<Edge*>& zEdgesOther() { return _z_edges_other; }
    QList<QPolygonF>& zUnitPolygonsPositive() { return _z_unit_positive; }
    QList<QPolygonF>& zUnitPolygonsOther() { return _z_unit_other; }
    QList<QPolygonF>& zScenePolygonsPositive() { return _z_scene_positive; }
    QList<QPolygonF>& zScenePolygonsOther() { return _z_scene_other; }
    const QTimer& cacheTimer() const { return _cache_timer; }

    // ---- canvas drawing caches, by template id. The buffers live in
    // `glContext` and are freed there when their template or the mesh goes;
    // the strip maps say what each buffer holds.
    QMap<quint32, quint32> glBuffers;
    QMap<quint32, QVector<int>> stripFirsts;
    QMap<quint32, QVector<int>> stripCounts;
    QMap<quint32, int> stripTotals;
    QMap<quint32, QImage> imageCache;
    QMap<quint32, QPainterPath> pathCache;
    QRectF cacheRect;
    QRectF viewportRect;
    QRectF visibleRect;
    QPointer<QOpenGLContext> glContext;

    bool _has_selection();
    // Refreshes the stale templates: drops their caches and uploads the
    // arrays of the line-mode ones.
    void _update_gl_data(QOpenGLFunctions_2_1* f);
    // Moves the template's arrays from the renderer's store into its buffer.
    void _upload_vertex_arrays(QOpenGLFunctions_2_1* f, StrokesTemplateData* strokesTemplate);
    void _paintGL_simple_template(QOpenGLFunctions_2_1* f, StrokesTemplateData* strokesTemplate,
                                  PaintParams* params);
    void _paintGL_template(QOpenGLFunctions_2_1* f, StrokesTemplateData* strokesTemplate, PaintParams* params);
    void _draw_grid_edges(PaintParams* params);
    // The template curves of selected free-curve templates, in red.
    void _draw_guide_curves(QPainter* painter, FormCalculator& form);
    // The object or one of its owners up the chain is selected.
    static bool isSelectedInChain(const TGraphicsBase& object);

    // Resets the cached cell, takes the form bounds from the outline and
    // loads the corner evaluators.
    static void _update_bounds(FormCalculator& form);
    // The row edges, then the column edges, each curve once.
    static QList<vCurve> _all_edges(const FormCalculator& form);
    static vCurve _outline_of(const FormCalculator& form);

    // A side of the form mask's outline gives about one point per unit of
    // length, and at most this many: a side from a file can be any length.
    static constexpr int MaxSideSamples = 100000;

private slots:
    void _rebuid_cache();

private:
    void _init_mesh(const QRectF& rect);
    // What moves a pinned raster mask in the picture's pixels when the form
    // moves by `t` in the scene and the picture by `pictureMoved`; false when
    // nothing does (no pinned mask curves, or a picture that cannot be placed).
    bool _raster_mask_follows(const QTransform& t, const QTransform& pictureMoved, QTransform& follow) const;
    TGraphicsBase _self() const;
    void _own_edges();
    // Drops the owner link of every edge that names this mesh.
    void _release_edges();
    void _drop_caches();
    // The strip maps only: a template keeps its buffer name for its next upload.
    void _drop_drawing_caches();
    // Hands every buffer to its context for deletion.
    void _release_gl_buffers();
    // The user curves of a free-curve template, which follow the grid; a null
    // group for anything else.
    static TGraphicsGroup _template_curves(const TGraphicsBase& freeTemplate);
    // The child as a template; null for anything else a file put there.
    static StrokesTemplateData* _template_of(const TGraphicsBase& child);
    QRectF _free_content_rect();
    vCurve _middle_col_edge(int i, int j) const;
    vCurve _middle_row_edge(int i, int j) const;
    bool _row_sector_frame(int col, int row, QPointF& mid, QPointF& dir);
    // The sector's frame: its middle line and its left and right column
    // lines, each 100 long.
    bool _sector_lines(int col, int row, QLineF& middle, QLineF& left, QLineF& right);
    // The crossing-table entry (column edge c, row edge r), or (-1, -1).
    Crossing _crossing(int c, int r) const;
    void _insert_edge(bool column, int at, int neighbour);
    QList<Edge> _unit_grid_edges();
    void _build_form_mask(QList<TGraphicsBase>& out, const QList<ClipPolygon*>& cells) const;
    void _follow_edge(const vCurve& edge);
    bool _has_rendered_strokes();
    bool _slow_updates_disabled() const;
    void _clear_z_edges();

    // ---- z-mask
    void _z_grid_size();
    // False when a difference failed and the clipping stopped there.
    bool _clip_z_cells(QList<ClipPolygon*>& cells);
    static bool __sort_edges_asc(const ClipPolygon& a, const ClipPolygon& b);
    // The visible pieces of the clipped cells into the result lists.
    void _store_z_pieces(const QList<ClipPolygon*>& cells, const QVector<QVector<QPointF>>& grid);

    // ---- point mapping and ejection
    QPainterPath _unit_rect_path(double a, double b, double w, double h);
    bool _find_unit_point(const QPointF& point, double a, double b, double w, double h, QPointF& out);
    void _eject_template(const StrokesTemplateData* strokesTemplate, bool outlines, QList<vCurve>& out);
    void _eject_curve_nodes(const vCurve& item, QList<vCurve>& out);
    void _eject_curve_outline(const vCurve& item, QList<vCurve>& out);
    // Takes the edges as the mesh's grid when they make one.
    bool _take_grid(const QList<vCurve>& rows, const QList<vCurve>& columns);

    // ---- QPainter output
    void _render_template(const TStrokesTemplate& strokesTemplate, QPainter* painter, RenderParameters* params);
    void _render_template_strokes(const TStrokesTemplate& strokesTemplate, QPainter* painter,
                                  RenderParameters* params);
    // Halftone, traced-area and plug-in shapes: filled without an outline.
    void _render_template_solid(const TStrokesTemplate& strokesTemplate, QPainter* painter);
    void _render_stroke(QPainter* painter, const TStrokesTemplate& strokesTemplate, const vCurve& stroke,
                        RenderParameters* params);
    // A loop without widths seen whole: filled.
    void _render_polygon(QPainter* painter, const vCurve& stroke);
    // The visible parts of a stroke without widths: lines 2 wide.
    void _render_polyline(QPainter* painter, const vCurve& stroke, const QColor& colour);
    // Raster: one filled polygon per visible part, round caps of 17 points.
    void _render_width_func_transformed(QPainter* painter, const vCurve& stroke, RenderParameters* params,
                                        double nullTails, int fillDetail, CurveCup front, CurveCup back,
                                        DashesCup dashes, ThickCup thick);
    // Vector: per visible part two reduced sides joined by cubic round caps;
    // stretches thinner than 0.002 are left out and a loop's parts are
    // joined across its seam.
    void _render_width_func_transformed_optimized(QPainter* painter, const vCurve& stroke,
                                                  RenderParameters* params, double nullTails, int fillDetail,
                                                  CurveCup front, CurveCup back, DashesCup dashes,
                                                  ThickCup thick);

    // ---- EPS text
    void _export_template(QTextStream* stream, const ExportParams& params, const TStrokesTemplate& strokesTemplate);
    void _export_template_strokes(QTextStream* stream, const ExportParams& params,
                                  const TStrokesTemplate& strokesTemplate, const QColor& colour);
    void _export_template_solid(QTextStream* stream, const ExportParams& params,
                                const TStrokesTemplate& strokesTemplate, const QColor& colour);
    // A closed copy filled and outlined in the colour.
    void _export_filled_curve(QTextStream* stream, const ExportParams& params, const vCurve& curve,
                              const QColor& colour);
    // A stroke of one width: its visible parts as stroked paths.
    void _export_simple_stroke(QTextStream* stream, const ExportParams& params, const vCurve& stroke,
                               double widthMm, const QColor& colour, bool roundCaps);
    void _export_stroke(QTextStream* stream, const ExportParams& params, const vCurve& stroke,
                        const QColor& colour, CurveCup front, CurveCup back, DashesCup dashes, double nullTails,
                        ThickCup thick);
    // Strokes mode 0: a closed filled outline per visible part.
    void _export_filled_outline(QTextStream* stream, const ExportParams& params, const vCurve& stroke,
                                const QColor& colour, CurveCup front, CurveCup back, DashesCup dashes);
    // Strokes mode 1: a centre line and parallel lines the setting's number
    // per millimetre apart, the outermost following the edge.
    void _export_stroked_lines(const vCurve& stroke, QTextStream* stream, const ExportParams& params,
                               const QColor& colour, CurveCup front, ThickCup thick, double nullTails);
    // Strokes mode 2: one line zigzagging across the stroke, the setting's
    // number of zigzags per millimetre, round caps when the front value asks.
    void _export_zigzag(const vCurve& stroke, QTextStream* stream, const ExportParams& params,
                        const QColor& colour, CurveCup front, ThickCup thick, double nullTails);
    // The visible parts of a stroke without widths as open stroked lines.
    void _export_thin_stroke(QTextStream* stream, const ExportParams& params, const vCurve& stroke,
                             const QColor& colour);

    QList<vCurve> _unit_grid_lines;
    int _z_grid_columns = 0;
    int _z_grid_rows = 0;
    QList<Edge*> _z_edges_positive;
    QList<Edge*> _z_edges_other;
    QList<QPolygonF> _z_unit_positive;
    QList<QPolygonF> _z_unit_other;
    QList<QPolygonF> _z_scene_positive;
    QList<QPolygonF> _z_scene_other;
    QList<TGraphicsBase> _form_mask;
    QList<TGraphicsBase> _z_form_mask;
    bool _form_mask_dirty = true;
    bool _unbounded = false;
    int _flags = 0;
    bool _z_mask_dirty = false;
    bool _z_mask_enabled = false;
    int _z_order = 0;
    int _z_mask_quality = 1;
    QTimer _cache_timer;
    // Parentless; made on first use and deleted with the buffers.
    QGraphicsScene* _cache_scene = nullptr;
    double _cx = 0.0;
    double _cy = 0.0;
};

class TFreeMesh : public TStrokesGroup
{
public:
    enum Flag { NoRowInsert = 2, NoColInsert = 4, NoRowRemove = 8, NoColRemove = 16 };
    // Any other value ejects nothing.
    enum EjectMode : int { EjectNodes = 0, EjectOutlines = 1 };
    // The stacking orders of the z-mask's cells, 0 to 5.
    enum ZOrder { FirstZOrder = 0, LastZOrder = 5 };

    // Creates a new free mesh over (0, 0, 100, 100).
    TFreeMesh();
    // A new free mesh whose outline is the rectangle.
    explicit TFreeMesh(const QRectF& rect);
    // Shares the other handle's object, unchecked.
    TFreeMesh(const vxGraphics& other) : TStrokesGroup(other) {}
    explicit TFreeMesh(FreeMeshData* data) : TStrokesGroup(data) {}

    static TGraphicsPersistent createInstance();

    FreeMeshData* data() const
    {
        return _d ? static_cast<FreeMeshData*>(static_cast<StrokesGroupData*>(_d)) : nullptr;
    }
    FreeMeshData* operator->() const { return data(); }

    // Null for a null handle.
    FormCalculator* formCalculator() const;

    void setFormCurve(const vCurve& curve, int a, int b, int c, int d) const;
    vCurve formCurve() const;
    void setFormRect(const QRectF& rect) const;
    QPointF getNewXY(const QPointF& point) const;
    void setFlag(int bit, bool on) const;
    bool flag(int bit) const;
    QTransform meshToTemplTx() const;
    bool applyFormData(const FormGeneratorData& data) const;
    int rowsCount() const;
    int colsCount() const;
    QList<vCurve> rowsEdges() const;
    QList<vCurve> colsEdges() const;
    void removeEdge(const vCurve& curve) const;
    bool isRectForm() const;
    bool getAffineTransform(QTransform& out) const;
    void setZMaskEnbl(bool on) const;
    // False for a null handle.
    bool isZMaskEnbl() const;
    int zOrder() const;
    int zMaskQuality() const;
    void createZMask(int order, int quality) const;
    void writeEdges(QDomElement& element, QDomDocument& doc, StorageData* storage) const;
    bool readEdges(const QDomElement& element, StorageData* storage) const;
    bool getSegByRowNode(unsigned int id, int node, int& col, int& row) const;
    QPointF centerPoint() const;
    void setCenterPoint(const QPointF& point) const;
    void moveToThread(QThread* thread) const;
    bool hasFreeCurves() const;
    bool isUnbounded() const;
    bool maskByForm() const;
    void setMaskByForm(bool on) const;
    void validateFormRect() const;
    bool needValidateFormRect() const;

    bool hitToCurve(const QPointF& point, double& distance, double& t, QPointF& nearest, vCurve& curve,
                    TStrokesTemplate& strokesTemplate) const;
    bool hitToFormCurve(const QPointF& point, double& distance, double& t, QPointF& nearest, vCurve& curve) const;
    bool hitToPreview(const QPointF& point) const;
    // (OutsideCoordinate, OutsideCoordinate) outside the mesh and for a null handle.
    QPointF mapMeshToTemplate(const QPointF& point) const;
    // New curves in mesh coordinates; empty for a mode other than EjectNodes
    // and EjectOutlines.
    QList<vCurve> ejectCurves(EjectMode mode) const;

    // Grid editing; the curve argument is not used.
    void insertRight(int c, const vCurve& curve = vCurve(static_cast<CurveData*>(nullptr))) const;
    void insertLeft(int c, const vCurve& curve = vCurve(static_cast<CurveData*>(nullptr))) const;
    void insertUnder(int r, const vCurve& curve = vCurve(static_cast<CurveData*>(nullptr))) const;
    void insertAbove(int r, const vCurve& curve = vCurve(static_cast<CurveData*>(nullptr))) const;
    bool getRowSectorUnit(int col, int row, QVector<vNode>& out) const;
    void setRowSectorUnit(int col, int row, const QVector<vNode>& unit) const;
};

Q_DECLARE_METATYPE(TFreeMesh)
