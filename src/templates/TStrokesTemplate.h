#pragma once

#include "geometry/Edge.h"
#include "geometry/vShape.h"
#include "model/TGraphicsGroup.h"
#include "templates/TPict.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QRectF>

#include <memory>

class FormCalculator;
class QPainterPath;
class QPixmap;
class QPolygonF;
class RenderStrokesData;
class vCurve;
class RenderingProgressNotifier;
class StrokeRenderWork;
class vIntervals;
enum DashesCupPosition : int;

// What a change invalidates. Each step also invalidates every later one, in
// the order sources, continuity, bas-relief, thickness, colours.
using RenderStep = int;
enum : RenderStep {
    RenderSources = 1,
    RenderBasrelief = 2,
    RenderThickness = 4,
    RenderContinuity = 8,
    RenderColors = 32,
    RenderAll = 47
};

// Base of every stroke template kind: the render parameters that turn the
// kind's source lines into finished strokes, the four modulation pictures,
// the source strokes, the render flags and, as children, the rendered
// strokes of the last build. Lengths and widths are in millimetres.
class StrokesTemplateData : public GraphicsGroupData
{
public:
    // Every object type of a template has these bits.
    static constexpr unsigned int TypeBits = 0x1001100u;
    static bool isTemplateType(unsigned int type) { return (type & TypeBits) == TypeBits; }

    StrokesTemplateData();
    ~StrokesTemplateData() override;

    unsigned int objectType() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    bool readFromStream(ObjStreamReader* reader) override;
    int getPropertyInt(unsigned int id, int def) override;
    void setPropertyInt(unsigned int id, int value) override;
    bool getPropertyBool(unsigned int id, bool def) override;
    double getPropertyDouble(unsigned int id, double def) override;
    void setPropertyDouble(unsigned int id, double value) override;
    void setPropertyBool(unsigned int id, bool value) override;
    bool getPropertyObject(unsigned int id, vxGraphics& out) override;
    void setPropertyObject(unsigned int id, const vxGraphics& object) override;
    QVariant getPropertyVariant(unsigned int id, const QVariant& def) override;
    void setPropertyVariant(unsigned int id, const QVariant& value) override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;
    void clearAll() override;
    void assign(const TGraphicsBase& other) override;
    void transformChanged() override;
    bool isUniform() const override;
    QList<unsigned int> getPropertiesList() const override;
    QImage renderPreview(const QSize& size, RenderParameters* params) override;

    // Operations the kinds override.
    // Equal for templates of one kind whose kind parameters are equal.
    virtual qint64 propertiesCode() const;
    // A clone takes the kind parameters it shares from its source template.
    virtual void assignCloneData();
    virtual int itemsCount() const;
    // The rendered stroke at the index; `transform` is left as it is.
    virtual TGraphicsBase itemAt(int index, QTransform& transform) const;
    virtual double angleAt(int index) const;
    virtual QPixmap templatePixmat() const;
    // The template's share of a render's progress scale.
    virtual double renderCount() const;
    // Repairs out-of-range kind parameters before a build.
    virtual void validateParams();
    // Fills `source_curves` with the kind's lines in the unit square.
    virtual void createStrokes(RenderStrokesData* ctx);
    virtual void renderBasrelief(RenderStrokesData* ctx);
    virtual void renderContinuity(RenderStrokesData* ctx, const QList<TGraphicsBase>& in,
                                  QList<TGraphicsBase>& out);
    virtual void renderThickness(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes);
    virtual void renderWrinkles(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes);
    virtual void renderVectorMask(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes);
    virtual void renderColors(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes);
    // Raises the flag of the step and of every later step, and marks the
    // object changed whatever the step.
    virtual void setNeedRender(RenderStep step);
    // Stores a kind parameter; only a real change asks for new source lines.
    template <typename T>
    void setSourceParameter(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        setNeedRender(RenderSources);
    }
    // Closed curves of the template's strokes mask.
    virtual QList<TGraphicsBase> getStrokesMask();
    // Whether the strokes get round caps at both ends whatever the cap settings say.
    virtual bool alwaysRoundCups() const;

    // The stroke colour that `color_mode` selects (ARGB).
    unsigned int color() const;
    // The values held, also where the getters show a stand-in instead (the
    // emboss settings while emboss is off, the white lower limit while dashes
    // are off): what an undo must give back.
    int storedPropertyInt(unsigned int id, int def);
    double storedPropertyDouble(unsigned int id, double def);
    // Puts back a colour mode together with the own colour, which the colour
    // setters derive from each other.
    void restoreColor(qint32 mode, quint32 argb);
    // Drops the rendered strokes; everything is built again.
    void clearRendered();
    void setBreakInterval(int up, int down);
    // A template that reuses the strokes of `source`; an empty handle ends that.
    void setSourceTemplate(const TGraphicsBase& source);
    // A new template of this kind and parameters that reuses this one's strokes;
    // null when the kind cannot be created.
    TGraphicsBase cloneStrokes();
    // Whether every rendered stroke keeps one width, so that a plain line can draw it.
    bool isSimpleThickness() const;
    // The relief offset as a whole number of thousandths, ties away from zero.
    static int _b_key(double x);
    // Puts every offset of the function on the nearest of the sorted levels
    // (thousandths), judged after smoothing so that a stroke changes level once.
    static void _fix_basrelief(const vCurve& function, const QList<int>& keys);
    // Outside `rect`, whether `value` is below 240; inside, whether neither
    // the mask's transparency at (x, y) nor, with `useAbove`, the alpha of
    // `above` at (x - dx, y - dy) reaches 240.
    static bool _is_contain_mask_and_above(double x, double y, double dx, double dy,
                                           const QRectF& rect, const QImage& mask,
                                           const QImage& above, unsigned int value,
                                           bool useAbove);
    // Maps the source curves, cut to `sourceRect`, so that `sourceRect` becomes `areaRect`.
    void _adjust_source_size();

    // The build driver: rebuilds what the render flags ask for and the
    // context's step mask allows, and makes the result the rendered strokes.
    void buildStrokes(RenderStrokesData* ctx);
    // Runs the modulation steps on `src` into `out`; true when a step produced `out`.
    bool buildStrokes(QList<TGraphicsBase>& src, QList<TGraphicsBase>& out, RenderStrokesData* ctx,
                      bool clearFlags);
    void renderSourceCurves(RenderStrokesData* ctx);
    // Marks in the form set of every source curve what lies in the visible
    // pieces of the chosen side of a folded mesh; solid sources are cut instead.
    void applyGathersToSources(RenderStrokesData* ctx);
    void applyGathersToSolid(const QList<QPolygonF>& polygons);
    // Bends the source curves through the form and cuts them by the vector masks.
    void mapSourcesToForm(RenderStrokesData* ctx);
    // The edges of the visible pieces of the basic curves, for other templates to cross.
    void createCrossEdges();
    static void _shifh_edges_plgn_id(QList<Edge*>& edges, int shift);
    // (0, 0, w, h) with the extent of the form's corners; the empty rectangle without a form.
    static QRectF formCornersRect(FormCalculator* form);
    // Closes the gaps of interval set `slot` of every rendered stroke whose
    // ends lie closer than `distance`.
    void mergeIntervals(int slot, double distance);

    // Stroke post-processing over the numbered interval sets of the strokes:
    // 0 visible, 1 second continuity, 2 dashes, 3 form, 4 vector mask,
    // 5 crossing, 6 the final visible set that painters draw.
    static constexpr int CrossingStrokeCode = 16777201;
    // Sets `slot` of every basic stroke to the whole stroke.
    void initIntervals(int slot);
    // Writes the final visible set of every stroke.
    void mergeIntervals();
    // Appends the edges of every basic stroke, whole for a negative slot,
    // otherwise of the pieces in that slot's set, tagged `tag`.
    void getEdges(QList<Edge>& edges, int tag, int slot);
    // Drops short visible pieces and breaks the strokes where they cross the
    // group's edges, as `crossed_dir` says.
    void createCrossedStrokes(RenderStrokesData* ctx);
    void renderCrossedStrokesHorz(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes,
                                  DashesCupPosition position);
    void renderCrossedStrokesAuto(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes);
    // Cuts the dash set of every rendered stroke into dashes and gaps that
    // follow the dash picture.
    void renderDashes(RenderStrokesData* ctx);
    void cutDashes(StrokeRenderWork& work, vIntervals& set);
    // Tapers the widths to a point at the ends that `curve_cup_front` and
    // `curve_cup_back` make sharp.
    void renderSharpCups(RenderStrokesData* ctx);
    // The pieces of the curve inside the mask; false when nothing of it is.
    static bool intersectCurveMask(const vCurve& curve, const QPainterPath& mask,
                                   QList<TGraphicsBase>& out);
    // The shape made of the pieces of its curves inside the mask; false when nothing of it is.
    static bool intersectShapeMask(const vShape& shape, const QPainterPath& mask, vShape& out);
    // The vector-mask step of solid templates: the shapes are cut by the
    // region of the context's mask curves; a blurred mask leaves them whole.
    void renderVectorMaskSolidTmpl(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes);
    // The curves of `source_curves`, those inside shapes included; the shapes
    // are filed in `shapesById` and their curves tagged with "shape_id".
    QList<TGraphicsBase> getExtractedBasicCurves();

    // The progress relay of kinds with a long-running worker, made on first use
    // so that it belongs to the thread that renders.
    RenderingProgressNotifier* progressNotifier();

    // Render parameters. Brightness values run from 0 to 255.
    bool enbl_dotted = false;
    bool enbl_width = true;
    bool enbl_basrelief = false;
    quint32 channel_mask = 0;
    bool channel_invert = false;
    qint32 channel_mode = 0;
    qint32 color_mode = 0;
    // Own stroke colour (ARGB), saved as "color"; `color()` gives the colour in force.
    quint32 color_argb = 0;
    qint32 uplimit = 0;
    qint32 downlimit = 255;
    bool invert_cont = false;
    bool invert_wdth = false;
    double multiplier = 1.0;
    double base_width = 0.1;
    bool static_stroke = false;
    double black_max_len = 1.0;
    double black_min_constlen = 0.2;
    double white_max_len = 1.0;
    double white_min_const_len = 0.2;
    qint32 white_down_limit = 128;
    bool invert_dotted = false;
    qint32 dashes_cup = 1;
    double null_tails_count = 0.0;
    bool is_edge = false;
    bool edge_global = true;
    bool edged_dashes = false;
    bool edged_strokes = false;
    double edge_mul = 1.0;
    bool random_continuity = true;
    double bsrf_rise = 1.0;
    qint32 bsrf_smoothness = 2;
    double bsrf_random = 0.0;
    qint32 bsrf_front = 0;
    qint32 dashes_orientation = 2;
    qint32 page_b = 0;
    QList<Edge> crossEdges;
    qint32 width_mode = 0;
    qint32 smooth_width = 2;
    double min_length = 0.01;
    TGraphicsGroup source_curves;
    QRectF sourceRect = QRectF(0, 0, 0, 0);

    // Render flags: what the next build must do again.
    bool needSources = false;
    bool needBasrelief = false;
    bool needContinuity = false;
    bool needThickness = false;
    bool needColors = false;
    // The rendered strokes were read from a file, which keeps each stroke's
    // width but not its width function: the first build makes them again,
    // locked or not.
    bool strokesFromFile = false;

    bool is_clone_strokes = false;
    TGraphicsBase sourceTemplate;
    // Steps the kind supports: 2 continuity, 8 thickness, 0x10 colours, 0x20 bas-relief.
    quint32 enabledSteps = 0;
    // 1 line strokes, 2 solid shapes.
    qint32 style = 1;
    qint32 null_in_cut = 1;
    qint32 curve_cup_front = 1;
    qint32 curve_cup_back = 1;
    qint32 thick_cup = 0;
    QRectF areaRect = QRectF(0, 0, 1, 1);
    qint32 crossed_dir = 0;
    double length_black = 40.0;
    double length_white = 20.0;
    QMap<quint32, vShape> shapesById;
    // Larger side of the rectangle the kind last built in.
    double extent = 0.0;
    qint32 fillDetail = 1;
    TPict continuity_pict;
    TPict thickness_pict;
    TPict dashes_pict;
    TPict basrelief_pict;
    bool wrinkles_enbl = true;
    bool fromMask = false;
    // A picture some kinds draw for the mesh painting; dropped when the
    // template's vertex arrays are built again.
    bool rasterOverlayValid = false;
    QImage rasterOverlay;

private:
    // The owner when it is a strokes group, else null.
    TGraphicsBase ownerGroup() const;
    TPict* pictureOfProperty(unsigned int id);

    std::unique_ptr<RenderingProgressNotifier> _progress_notifier;
};

// Handle of a template. The default handle is null: no template.
class TStrokesTemplate : public TGraphicsGroup
{
public:
    TStrokesTemplate() noexcept : TGraphicsGroup(static_cast<GraphicsGroupData*>(nullptr)) {}
    TStrokesTemplate(const vxGraphics& other) : TGraphicsGroup(other) {}
    explicit TStrokesTemplate(StrokesTemplateData* data) : TGraphicsGroup(data) {}

    StrokesTemplateData* data() const { return static_cast<StrokesTemplateData*>(_d); }
    StrokesTemplateData* operator->() const { return data(); }

    bool isNeedRender() const;
    // The stroke geometry changes on the next build.
    bool needRenderTraectory() const;
    void setNeedRender(RenderStep step) const;
    void buildStrokes(RenderStrokesData* ctx) const;
    void renderVectorMask(RenderStrokesData* ctx) const;
    int style() const;

    // The icon of a template kind; the empty icon for a code that is no kind.
    static QPixmap getTemplatePixmap(unsigned int type);
};

Q_DECLARE_METATYPE(TStrokesTemplate)
