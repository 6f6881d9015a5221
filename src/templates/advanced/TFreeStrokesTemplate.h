#pragma once

#include "templates/TStrokesTemplate.h"

#include <QList>
#include <QPointF>
#include <QTransform>
#include <QVector>

#include <memory>

class FormCalculator;
class vCurveCalculator;

// What a free template generates from its template curves.
enum TypeConvolution : int {
    // The template curves themselves.
    ConvolutionHand = 0,
    // A family of lines between neighbouring template curves; the hard blend
    // when the smoothness is 0.
    ConvolutionBlend = 1,
    // Lines at a constant spacing between neighbouring curves.
    ConvolutionNorm = 2,
    // Level lines around the curves: square, hexagonal and radial distance.
    ConvolutionQuad = 3,
    ConvolutionHex = 4,
    ConvolutionCircle = 5,
    // The group's combined vector mask as solid shapes.
    ConvolutionMask = 6,
    // Dots whose density follows the picture.
    ConvolutionDots = 7
};

// The stroke template whose lines come from curves the user draws, pastes or
// imports (the template curves) rather than from a formula. The template
// curves live in template space, the unit square of the form in force, and
// the template is the owner of each. Only ever made as the free-curve kind.
//
// Every setter of a generation setting regenerates (flags the sources) when
// the value changes; every edit of the template curves regenerates.
class FreeStrokesTemplateData : public StrokesTemplateData
{
public:
    FreeStrokesTemplateData();
    ~FreeStrokesTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    bool readFromStream(ObjStreamReader* reader) override;
    int getPropertyInt(unsigned int id, int def) override;
    void setPropertyInt(unsigned int id, int value) override;
    bool getPropertyBool(unsigned int id, bool def) override;
    void setPropertyBool(unsigned int id, bool value) override;
    double getPropertyDouble(unsigned int id, double def) override;
    void setPropertyDouble(unsigned int id, double value) override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;
    void clearAll() override;
    QRectF boundingRect() override;
    QList<unsigned int> getPropertiesList() const override;
    qint64 propertiesCode() const override;
    void assignCloneData() override;
    void validateParams() override;
    void createStrokes(RenderStrokesData* ctx) override;
    QList<TGraphicsBase> getStrokesMask() override;
    bool alwaysRoundCups() const override;

    // ---- template curves
    // Appends the curve coloured red.
    void addTemplateCurve(const vCurve& curve);
    // Appends the curves as they are coloured.
    void addTemplateCurves(const QList<vCurve>& curves);
    void insertTemplateCurve(int index, const vCurve& curve);
    // Appends the objects and drops what cannot be a template curve.
    void appendTemplateCurves(const QList<TGraphicsBase>& objects);
    void removeTemplateCurve(const vCurve& curve);
    void clearTemplateCurves();
    // Shares the group as the template curves (a clone takes its source's).
    void setCloneTemplateCurves(const TGraphicsGroup& group);
    // Drops every template curve that is no curve, is empty or has fewer
    // than two nodes; regenerates when it dropped any.
    void _validate_template_curves();
    void _update_owners();
    // Copies of the template curves; without `keep` they also become the
    // source curves.
    QList<TGraphicsBase> cloneCurves(bool keep);
    const TGraphicsGroup& templateCurves() const { return template_curves; }
    void setTypeDrawing(int type);

    // ---- generation
    // The generation over `rect` (the form's corners, in points), through
    // the form and with the template transform (scene to template space);
    // `colorMode` is the template's colour setting.
    void createStrokes(RenderStrokesData* ctx, const QRectF& rect, FormCalculator* form,
                       const QTransform& templateTx, int colorMode);
    void _create_blend(FormCalculator* form, bool hand);
    void _create_hard_blend();
    void _create_norm(FormCalculator* form);
    void _create_convolution(const QRectF& rect, FormCalculator* form, const QTransform& templateTx);
    void _create_mask(RenderStrokesData* ctx, const QTransform& templateTx);
    void _create_dots(RenderStrokesData* ctx, const QRectF& rect, const QTransform& templateTx);
    // Re-chains three or more curves from the first by nearest start points.
    static void _order_curves(QList<TGraphicsBase>& curves);
    // Adds a straight line before the first and after the last curve.
    static void _do_expand_curves(QList<TGraphicsBase>& curves);
    // Gives the curve a compensate function of |a - b| / divisor per node.
    static void _render_compensate(const vCurve& curve, vCurveCalculator& a, vCurveCalculator& b,
                                   double divisor);

    // Settings. Lengths in points.
    TGraphicsGroup template_curves;
    qint32 averaning = 2;
    double interval = 2.83;
    // Shift of the line family in percent of the interval.
    double vert_disp = 0.0;
    bool is_imported = false;
    qint32 type_conv = ConvolutionHand;
    // 0 every line, 1 odd, 2 even (the norm mode).
    qint32 parity = 0;
    bool is_expand_curves = false;
    // Kept and saved; no mode reads it.
    double shear = 0.0;
    qint32 smoothness = 20;
    qint32 contrast = 0;

private:
    // Cleans the template curves before a generation.
    void cleanTemplateCurves();
    // The template curves that are curves, in order.
    QList<TGraphicsBase> curveList() const;
    void appendSources(const QList<TGraphicsBase>& curves);
    // The grid the strokes mask maps through: the owner mesh's, else the form
    // of the last generation; false when there is neither.
    bool maskForm(FormCalculator& out) const;
    // Scene to template space: the owner mesh's, else the template transform
    // of the generation running.
    QTransform templateTransform() const;

    QTransform _template_tx;
    std::unique_ptr<FormCalculator> _last_form;
};

// A trailing moving average over `window` values in place (all values so
// far while the window is below 2).
void averangePoints(QVector<QPointF>& points, int window);
void averange(QVector<double>& values, int window);

// View of a template as a free template; no type check.
class TFreeStrokesTemplate : public TStrokesTemplate
{
public:
    TFreeStrokesTemplate() noexcept = default;
    TFreeStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TFreeStrokesTemplate(FreeStrokesTemplateData* data) : TStrokesTemplate(data) {}

    FreeStrokesTemplateData* data() const { return static_cast<FreeStrokesTemplateData*>(_d); }
    FreeStrokesTemplateData* operator->() const { return data(); }

    TGraphicsGroup templateCurves() const;
    double averanging() const;
    void setAveragind(int value) const;
    void addTemplateCurve(const vCurve& curve) const;
    void addTemplateCurves(const QList<vCurve>& curves) const;
    void insertTemplateCurve(int index, const vCurve& curve) const;
    void appendTemplateCurves(const QList<TGraphicsBase>& objects) const;
    // As appendTemplateCurves, and the template is marked imported.
    void appendImportedCurves(const QList<TGraphicsBase>& objects) const;
    void removeTemplateCurve(const vCurve& curve) const;
    void clearTemplateCurves() const;
    void setCloneTemplateCurves(const TGraphicsGroup& group) const;
    QList<TGraphicsBase> cloneCurves(bool keep) const;
    int typeConvolution() const;
    // Regenerates even when the mode is unchanged.
    void setTypeConvolution(int type) const;
    void orderCurves(QList<TGraphicsBase>& curves) const;
    bool isStrokesMask() const;
    // Changes the annotation only; nothing regenerates.
    void setStrokesMask(bool on) const;
    bool isImported() const;

    static bool isFreeStrokesTemplate(const TGraphicsBase& object);
    // A new template with the settings of `source` and no template curves;
    // null when it cannot be made.
    static TFreeStrokesTemplate cloneEmptyTemplate(const TFreeStrokesTemplate& source);
};

Q_DECLARE_METATYPE(TFreeStrokesTemplate)
