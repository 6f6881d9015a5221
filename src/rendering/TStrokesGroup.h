#pragma once

#include "model/TGraphicsGroup.h"
#include "model/VectorMaskObject.h"
#include "rendering/MaskData.h"
#include "templates/TPict.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QRectF>
#include <QSet>
#include <QTransform>
#include <QVector>
#include <QSize>
#include <QImage>

#include <memory>

class ObjStreamReader;
class QOpenGLContext;
class QOpenGLFunctions_2_1;
class QDomDocument;
class QDomElement;
class QImage;
class QPainterPath;
class RenderStrokesData;
class RenderingProgressNotifier;
class StrokesTemplateData;
class TStrokesTemplate;
class vCurve;

// The unit the renderer builds: an ordered list of stroke templates (index 0
// lowest) sharing one source picture, a raster mask, a vector mask, wrinkle
// curves and three multipliers. Setters store, flag the render steps they
// invalidate on the templates and mark the group changed; the next render
// does the work.
class StrokesGroupData : public GraphicsGroupData, private MaskData, private VectorMaskObject
{
public:
    StrokesGroupData();
    ~StrokesGroupData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    // False only when the base group or the vector mask cannot be read.
    bool readData(const QDomElement& element, StorageData* storage) override;
    int getPropertyInt(unsigned int id, int def) override;
    void setPropertyInt(unsigned int id, int value) override;
    bool getPropertyBool(unsigned int id, bool def) override;
    double getPropertyDouble(unsigned int id, double def) override;
    void setPropertyBool(unsigned int id, bool value) override;
    bool checkChanges_s() override;
    void update_s() override;
    void clearAll() override;
    bool readFromStream(ObjStreamReader* reader) override;
    bool getHitObject(const QPointF& point, ObjectInfo& info) override;
    void transformChanged() override;
    // Hits are looked for inside the group, not on the group as one object.
    bool isTransparentForHit() const override;
    void applyTransform(const QTransform& transform) override;
    void removeChild(const TGraphicsBase& child) override;
    void insertChild(int index, const TGraphicsBase& child) override;
    void addChild(const TGraphicsBase& child) override;
    bool findDragAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    bool findClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    bool findDblClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    bool findHoverAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    QSharedDataPointer<GraphicsGroupMemento> createMemento() override;
    void setMemento(const QSharedDataPointer<GraphicsGroupMemento>& memento) override;

    // Slots after setMemento, in this order.
    virtual void buildStrokes(RenderStrokesData* ctx);
    // Nothing to do for a plain group or a free mesh.
    virtual void updateMask(const QTransform& transform);
    // Curves of the form outline that mask the strokes; none for a plain group.
    virtual QList<TGraphicsBase> getFormMask();
    // The "VectorMask" element: the mask's transparency and pinning, then its curves.
    void writeVectorMask(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readVectorMask(const QDomElement& element, StorageData* storage, const TGraphicsBase& owner) override;
    // Every template from the mask step on, and new paint data for all of them.
    void vectorMaskChanged() override;

    // ---- render flags and multipliers
    // Flags every template from the step on, then marks the group changed.
    void setNeedRender(int step);
    // Steps asked for through setNeedRender since the group was made (or-ed).
    int pendingRenderSteps() const { return _pending_render_steps; }
    // The interval multiplier stays at MinIntervalMul or above: templates
    // divide by it.
    void setDetalization(double value);
    void setIntensity(double value);
    void setExtRotation(double value);
    double intervalMul() const { return _interval_mul; }
    double thicknessMul() const { return _thickness_mul; }
    double rotationMul() const { return _rotation_mul; }
    // Bakes the multipliers into the templates' parameters and resets them.
    void applyExtParams();
    void setSelectedTemplates(bool selected);

    static constexpr double MinIntervalMul = 0.01;

    // ---- children
    void addTemplate(const TStrokesTemplate& strokesTemplate);
    void insertTemplate(int index, const TStrokesTemplate& strokesTemplate);
    void addTemplates(const QList<TGraphicsBase>& templates, bool clone);
    // Its display list is freed.
    void removeTemplate(const TStrokesTemplate& strokesTemplate);
    // Puts `replacement` where `replaced` was (appends it when `replaced` is
    // no child) and makes clones of `replaced` follow `replacement`.
    void changeTemplate(const TStrokesTemplate& replacement, const TStrokesTemplate& replaced);
    void clearTemplates();
    void clearRendered();

    // ---- queries over the templates
    // True also for a group without templates.
    bool hasRendered();
    // Some template holds strokes read from a file and not built since.
    bool hasStrokesFromFile() const;
    bool hasEdges();
    bool hasGlobalEdges();
    bool hasEdgedStrokes();
    // The strokes masks of every template but `except`, in list order.
    QList<TGraphicsBase> getStrokesMask(const TGraphicsBase& except);
    // The mask that limits the template `except` (the whole group for a null
    // handle): the group's vector mask, cut to the union of the strokes masks
    // of the other templates when there are both.
    QList<TGraphicsBase> getCombinedVectorMask(const TGraphicsBase& except);
    // The templates' shares of a render's progress scale, added up.
    int renderCount();
    // Whether any template has a render flag raised.
    bool isNeedRender() const;
    // The picture the templates follow: the group's own, else its layer
    // section's, else the current document's; null when there is none.
    TPict sourcePict() const;
    const TPict& ownSourcePict() const { return _own_pict; }
    // Anything but a picture (or null) is refused: the steps read it as one.
    void setOwnSourcePict(const TGraphicsBase& picture);

    // ---- paint data
    void needUpdatePaintData();
    void needUpdatePaintData(const TGraphicsBase& strokesTemplate);

    // ---- painting. Both painters draw the visible templates, and of each
    // stroke only its final visible set (the whole stroke when it has none,
    // as after reading a file). Painting changes nothing of the document.

    // Canvas: one display list per template in the context of the pass,
    // compiled when the template is stale and replayed on every paint; with
    // no current context nothing is drawn.
    void paintGl(PaintParams* params) override;
    void _update_gl_list(QOpenGLFunctions_2_1* f);
    // Deletes the display lists of templates that are no longer in the group
    // and forgets them; the context that made them must be current.
    void _drop_absent_lists(QOpenGLFunctions_2_1* f, const QSet<quint32>& present);
    void _paintGL_strokes(QOpenGLFunctions_2_1* f, const TStrokesTemplate& strokesTemplate);
    // Negative-area strokes cut holes into the positive ones.
    void _paintGL_solid(QOpenGLFunctions_2_1* f, const TStrokesTemplate& strokesTemplate);
    bool _paintGL_transformed(QOpenGLFunctions_2_1* f, const vCurve& stroke);
    bool _paintGL_width_func_transformed(QOpenGLFunctions_2_1* f, const vCurve& stroke);
    bool _paintGL_curve_transformed(QOpenGLFunctions_2_1* f, const vCurve& stroke);

    // Raster, PDF and SVG output and previews. The sample density follows
    // the device resolution for raster output.
    void renderTo(QPainter* painter, RenderParameters* params) override;
    void _render_strokes(QPainter* painter, const TStrokesTemplate& strokesTemplate, RenderParameters* params);
    void _render_solid(QPainter* painter, const TStrokesTemplate& strokesTemplate, RenderParameters* params);
    void _render_transformed(QPainter* painter, const vCurve& stroke, RenderParameters* params);
    void _render_width_func_transformed(QPainter* painter, const vCurve& stroke, RenderParameters* params);
    void _render_polygon_transformed(QPainter* painter, const vCurve& stroke, bool unused);
    void _render_curve_transformed(QPainter* painter, const vCurve& stroke, RenderParameters* params);

    // ---- raster mask
    MaskData* maskData() { return this; }
    const TGraphicsGroup& maskObjects() const { return MaskData::maskObjects; }
    // Views the group's objects as the mask objects; the mask is drawn again.
    void setMaskObjects(const TGraphicsGroup& objects);
    bool isMaskEnabled() const { return mask_enabled; }
    void setMaskEnabled(bool enabled);
    bool isMaskPinned() const { return joined_mask; }
    // Changes the flag only: the mask curves keep their coordinates.
    void setMaskPinned(bool pinned);
    // The mask map covers the image's pixel rectangle; the image is not kept.
    void setMaskMapImage(const QImage& image);
    void setMaskMapImage(const QImage& image, const QRectF& rect);
    void _ensure_mask_map_pict(const TPict& picture);
    void _update_mask_rect();
    const QRectF& maskMapRect() const { return mask_map_rect; }
    int maskResolutionDpi() const { return mask_resolution_dpi; }
    // Scene coordinates to pixels of the source picture; identity when there
    // is no picture or no such mapping.
    QTransform sceneToMaskTx() const;
    QPointF mapSceneToMaskMap(const QPointF& point) const;
    // Draws the mask objects `group` white on black into `image`: outside the
    // curves, or inside them when the mask is inverted.
    void _draw_mask_objects(const TGraphicsGroup& group, QImage& image) const;
    // Whether the raster mask limits the strokes: it is on and holds curves,
    // or it is on and inverted (an empty inverted mask hides everything).
    bool hasRasterMask() const;
    // The mask image the build reads: the vector mask rasterised at `scale`
    // (over `fallback` when it has no curves), cut to the raster mask when
    // that limits the strokes and softened by the tolerance.
    void paintMaskImage(double scale, const QRectF& fallback);
    // The mask curves were changed in place: the raster mask is drawn again.
    void rasterMaskChanged();
    QRect maskContract(int amount);
    QRect maskExpand(int amount);
    QRect maskBorder(int amount);
    QPainterPath getBorderPath(int amount) const;

    // Settings written directly by their editors, who flag the mask themselves.
    bool isInvertMask() const { return invert_mask; }
    void setInvertMask(bool invert) { invert_mask = invert; }
    // Set by the mask editors; nothing of the group reads it.
    QRgb maskColor() const { return _mask_color; }
    void setMaskColor(QRgb color) { _mask_color = color; }
    int tolerance() const { return blurRadius(); }
    void setTolerance(int tolerance) { setBlurRadius(tolerance); }
    bool isTransparentMask() const { return is_transparent; }
    void setTransparentMask(bool transparent) { is_transparent = transparent; }
    int transparency() const { return transsparency; }
    void setTransparency(int transparency) { transsparency = transparency; }
    bool isMaskChanged() const { return maskChanged; }
    void setMaskChanged(bool changed) { maskChanged = changed; }

    // ---- vector mask
    VectorMaskObject* vectorMaskIntf() { return this; }
    using VectorMaskObject::addVectorMask;
    using VectorMaskObject::appendVectorMask;
    using VectorMaskObject::clearVectorMask;
    using VectorMaskObject::getMaskTx;
    using VectorMaskObject::imageLock;
    using VectorMaskObject::maskImage;
    using VectorMaskObject::maskRect;
    using VectorMaskObject::setMaskRect;
    using VectorMaskObject::subVectorMask;
    using VectorMaskObject::vectorMask;
    // All 0: the next build rasterises the vector mask again.
    void clearMaskRect() { setMaskRect(QRectF(0, 0, 0, 0)); }
    // Splices the curve into the mask outline where it crosses one mask
    // curve, or adds or removes whole curves where it crosses none.
    void _edit_vector_mask(const vCurve& curve, int mode);

    // ---- wrinkles
    const QList<TGraphicsBase>& wrinkles() const { return MaskData::wrinkles; }
    // The list itself, for the commands that take a wrinkle out and put it back.
    QList<TGraphicsBase>& wrinkleList() { return MaskData::wrinkles; }
    void appendWrinkle(const vCurve& curve);
    // The content of "Wrinckles": one "curve" element per wrinkle. Reading
    // takes curves only, whatever the elements' tags.
    void writeWrinckles(QDomElement& element, QDomDocument& doc, StorageData* storage) const;
    bool readWrinckles(const QDomElement& element, StorageData* storage);

    // The content of "MaskObjects": one "curve" element per mask curve, with
    // the number of the edit it belongs to. Reading replaces the mask objects.
    void writeMaskObjects(QDomElement& element, QDomDocument& doc, StorageData* storage) const;
    bool readMaskObjects(const QDomElement& element, StorageData* storage);
    // Replaces the curves of the mask group (a new group when there is none).
    void setMaskCurves(const QList<TGraphicsBase>& objects);

    // Image routines of the mask tools, on 32-bit pixels. contractImage grows
    // the area of `value` by `count` pixels into the area of `key`;
    // borderImage marks the boundary of the `key` area with `value` and, for
    // counts above 3, widens that border into the key area.
    static QRect contractImage(QImage& image, const QRect& rect, int count, quint32 value, quint32 key);
    static QRect borderImage(QImage& image, const QRect& rect, int count, quint32 key, quint32 value);

    RenderingProgressNotifier* progressNotifier();

    double dpi = 0.0;
    bool maskChanged = false;
    bool strokesBuilt = false;
    int paintSteps = 0;
    int exportSamples = 0;
    bool enbl_move = true;
    QSet<quint32> staleDisplayLists;
    QMap<quint32, quint32> displayLists;
    // The context the display lists live in; they are freed there.
    QPointer<QOpenGLContext> displayListContext;
    bool buildInProgress = false;

private:
    TGraphicsBase selfHandle() const;
    // Every pointer event the group accepts is taken by the group as a whole.
    bool acceptAsSelf(bool accepted, TGraphicsBase& out) const;
    // The children that are templates; anything else a file put there is left alone.
    QList<StrokesTemplateData*> templates() const;
    void deleteDisplayLists();

    TPict _own_pict;
    QRgb _mask_color = 0xff000000u;
    std::unique_ptr<RenderingProgressNotifier> _progress_notifier;
    double _interval_mul = 1.0;
    double _thickness_mul = 1.0;
    double _rotation_mul = 0.0;
    int _pending_render_steps = 0;
};

class TStrokesGroup : public TGraphicsGroup
{
public:
    // Creates a new, empty strokes group.
    TStrokesGroup();
    TStrokesGroup(const vxGraphics& other) : TGraphicsGroup(other) {}
    explicit TStrokesGroup(StrokesGroupData* data) : TGraphicsGroup(data) {}

    StrokesGroupData* data() const { return static_cast<StrokesGroupData*>(_d); }
    StrokesGroupData* operator->() const { return data(); }

    void setMoveEnabled(bool enabled) const;
};

Q_DECLARE_METATYPE(TStrokesGroup)
