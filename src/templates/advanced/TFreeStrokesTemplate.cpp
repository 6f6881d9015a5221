// The free template's settings, properties and template curves. Saving and
// reading are in TFreeStrokesTemplatePersistence.cpp, the generation modes in
// TFreeStrokesTemplateBlend.cpp and TFreeStrokesTemplateModes.cpp.

#include "templates/advanced/TFreeStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"
#include "model/PartPasses.h"
#include "templates/FormCalculator.h"
#include "templates/TemplateStepSupport.h"

#include <QColor>

#include <cmath>
#include <limits>

namespace {

using TemplateSteps::isCurve;

// Ids this class answers itself. An accessor hands any id it has no case for to
// StrokesTemplateData, so the type of the call matters: PropInterval asked through getPropertyInt
// goes to the base, not to the interval field.
enum : unsigned int {
    PropInterval = 0x11000001u,
    PropVertDisp = 0x11000003u,
    PropSmoothness = 0x1100000fu,
    PropAveraning = 0x11000018u,
    PropParity = 0x1100001bu,
    PropTypeConv = 0x11000053u,
    PropExpandCurves = 0x11000054u,
    PropContrast = 0x11000059u,
    PropShear = 0x11000105u
};

const double PointsPerMm = TemplateSteps::PointsPerMillimetre;
const char* const StrokesMaskName = "__strokes_mask";

// Toward zero, and within the integer range: a panel's or file's number may be anything.
qint32 truncated(double value)
{
    // NaN must be caught first, because it fails both range comparisons below and would reach the
    // cast. Converting a double outside the integer range is undefined in C++, hence the clamping;
    // in range, 19.9 gives 19 and -0.7 gives 0.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

// The node count is read only once the type test has passed, so the view as a vCurve is made of
// real curves only. A curve with one node fails, one with two passes.
bool isTemplateCurve(const TGraphicsBase& object)
{
    return isCurve(object) && vCurve(object)->nodesCount() >= 2;
}

} // namespace

FreeStrokesTemplateData::FreeStrokesTemplateData()
{
    setCaption(QStringLiteral("Drawing"));
    enabledSteps = 62;
}

FreeStrokesTemplateData::~FreeStrokesTemplateData() = default;

unsigned int FreeStrokesTemplateData::objectType() const
{
    return StrokesTemplateData::TypeBits;
}

GraphicsData* FreeStrokesTemplateData::createData() const
{
    // The free-curve subclass overrides this to return its own class; a further subclass has to do
    // the same or its new objects would be of the parent class.
    return new FreeStrokesTemplateData;
}

// ------------------------------------------------------------- properties

int FreeStrokesTemplateData::getPropertyInt(unsigned int id, int def)
{
    switch (id) {
    case PropTypeConv: return type_conv;
    case PropParity: return parity;
    case PropExpandCurves: return is_expand_curves ? 1 : 0;
    default: return StrokesTemplateData::getPropertyInt(id, def);
    }
}

void FreeStrokesTemplateData::setPropertyInt(unsigned int id, int value)
{
    switch (id) {
    // The mode is stored without a range check. A value outside the known modes is kept, and
    // getPropertiesList then adds no mode settings for it.
    case PropTypeConv: setSourceParameter(type_conv, qint32(value)); return;
    case PropParity: setSourceParameter(parity, qint32(value)); return;
    case PropExpandCurves: setSourceParameter(is_expand_curves, value != 0); return;
    default: StrokesTemplateData::setPropertyInt(id, value); return;
    }
}

bool FreeStrokesTemplateData::getPropertyBool(unsigned int id, bool def)
{
    // The same flag is reachable as an integer and as a boolean property; both routes read and
    // write one field, so they cannot disagree.
    if (id == PropExpandCurves)
        return is_expand_curves;
    return StrokesTemplateData::getPropertyBool(id, def);
}

void FreeStrokesTemplateData::setPropertyBool(unsigned int id, bool value)
{
    if (id == PropExpandCurves) {
        setSourceParameter(is_expand_curves, value);
        return;
    }
    StrokesTemplateData::setPropertyBool(id, value);
}

double FreeStrokesTemplateData::getPropertyDouble(unsigned int id, double def)
{
    switch (id) {
    // Outside, the interval is in millimetres; the field holds points. The division here and the
    // multiplication in setPropertyDouble must stay a pair, or a value read and written back would
    // drift.
    case PropInterval: return interval / PointsPerMm;
    case PropVertDisp: return vert_disp;
    case PropSmoothness: return smoothness;
    case PropAveraning: return averaning;
    case PropContrast: return contrast;
    case PropShear: return shear;
    default: return StrokesTemplateData::getPropertyDouble(id, def);
    }
}

void FreeStrokesTemplateData::setPropertyDouble(unsigned int id, double value)
{
    switch (id) {
    case PropInterval:
        // The dots would never reach the next row and the blends divide by it.
        if (!(value > 0.0) || !std::isfinite(value))
            return;
        setSourceParameter(interval, value * PointsPerMm);
        return;
    case PropVertDisp: setSourceParameter(vert_disp, value); return;
    // Smoothness, averaging and contrast are whole numbers behind a double property, so 20.9 is
    // stored as 20. Because setSourceParameter gets the truncated number, a move from 20.2 to 20.9
    // is no change.
    case PropSmoothness: setSourceParameter(smoothness, truncated(value)); return;
    case PropAveraning: setSourceParameter(averaning, truncated(value)); return;
    case PropContrast: setSourceParameter(contrast, truncated(value)); return;
    case PropShear: setSourceParameter(shear, value); return;
    default: StrokesTemplateData::setPropertyDouble(id, value); return;
    }
}

QList<unsigned int> FreeStrokesTemplateData::getPropertiesList() const
{
    QList<unsigned int> list = StrokesTemplateData::getPropertiesList();
    // Being a clone takes both the flag and a source that still exists; with the source gone, the
    // full set of settings is listed again.
    const bool clone = is_clone_strokes && !sourceTemplate.isNull();
    if (!clone)
        list << PropTypeConv;
    // Lists only what the current mode uses. Vertical shift, parity and contrast are not copied by
    // assignCloneData, so a clone keeps them in its list. A cloned norm template, for example,
    // adds just PropParity, while an ordinary one adds PropTypeConv, PropInterval, PropParity,
    // PropAveraning and PropExpandCurves.
    switch (type_conv) {
    case ConvolutionBlend:
        list << PropInterval << PropExpandCurves;
        if (!clone)
            list << PropSmoothness;
        list << PropVertDisp;
        break;
    case ConvolutionNorm:
        if (!clone)
            list << PropInterval;
        list << PropParity;
        if (!clone)
            list << PropAveraning << PropExpandCurves;
        break;
    case ConvolutionQuad:
    case ConvolutionHex:
    case ConvolutionCircle:
        if (!clone)
            list << PropInterval;
        list << PropVertDisp;
        break;
    case ConvolutionDots:
        if (!clone)
            list << PropInterval;
        list << PropContrast;
        break;
    // The hand and mask modes land here and add no settings of their own.
    default:
        break;
    }
    return list;
}

qint64 FreeStrokesTemplateData::propertiesCode() const
{
    // Unsigned arithmetic on purpose: the product of the type code exceeds 32 bits and wraps in a
    // defined way, giving the same number on each run. Signed overflow would be undefined.
    const quint32 wrapped = quint32(objectType()) * 100000000u + quint32(averaning) * 10000000u;
    // Folds the settings into one number by weighted sum, then drops the fraction. With mode 1,
    // smoothness 20 and the other weighted settings at 0, the part added to wrapped is 1000 + 200
    // plus the interval; at an interval of 2.83 that is wrapped + 1202. Changing a weight changes
    // the code of existing settings.
    const double code = std::trunc(interval + (double(wrapped) + vert_disp * 1000000.0 + shear * 10000.0
                                               + type_conv * 1000.0 + parity * 200.0 + thick_cup * 110.0
                                               + curve_cup_front * 120.0 + curve_cup_back * 130.0
                                               + smoothness * 10.0));
    // Settings read as NaN or beyond any drawing have no code of their own.
    if (!(std::abs(code) < 9.0e18))
        return qint64(wrapped);
    return qint64(code);
}

void FreeStrokesTemplateData::assignCloneData()
{
    // The cast gives null both for a missing source and for one that is no free template; in
    // either case, as when the template is its own source, the settings stay as they are.
    const auto* source = dynamic_cast<const FreeStrokesTemplateData*>(sourceTemplate.data());
    if (!source || source == this)
        return;
    // Plain assignments, not setSourceParameter, so copying flags nothing by itself. A new setting
    // that a clone should follow has to be added here, and its entry in getPropertiesList made to
    // depend on the clone state.
    averaning = source->averaning;
    is_imported = source->is_imported;
    interval = source->interval;
    type_conv = source->type_conv;
    is_expand_curves = source->is_expand_curves;
    smoothness = source->smoothness;
    shear = source->shear;
}

void FreeStrokesTemplateData::validateParams()
{
    // The setter already refuses such intervals, but the field is public and is also written
    // directly, as assignCloneData does. One millimetre is the fallback, so that later divisions
    // by the interval hold.
    if (!(interval > 0.0) || !std::isfinite(interval))
        interval = PointsPerMm;
}

bool FreeStrokesTemplateData::alwaysRoundCups() const
{
    return type_conv == ConvolutionDots;
}

// ------------------------------------------------------ change passes

bool FreeStrokesTemplateData::checkChanges_s()
{
    // The base check is run and its result kept before the curves are looked at. Putting it inside
    // the final || could skip it, and its own work would be lost.
    const bool changed = StrokesTemplateData::checkChanges_s();
    if (template_curves.isNull())
        return changed;
    // The group has to be checked before its state is read, as the return value depends on what
    // this check leaves there.
    checkPart(template_curves.data());
    return changed || template_curves->changeState() == 4;
}

void FreeStrokesTemplateData::update_s()
{
    StrokesTemplateData::update_s();
    // The template curves are a member of this class and unknown to the base, so each of the three
    // passes has to forward to them, after the base has done its part.
    if (!template_curves.isNull())
        updatePart(template_curves.data());
}

void FreeStrokesTemplateData::reset_s()
{
    StrokesTemplateData::reset_s();
    if (!template_curves.isNull())
        resetPart(template_curves.data());
}

void FreeStrokesTemplateData::clearAll()
{
    if (!template_curves.isNull()) {
        // Empties the group before letting go of it. Afterwards the handle is null, and the
        // editing methods below return without effect until a group is set again, for instance by
        // setCloneTemplateCurves.
        template_curves->clear();
        template_curves = TGraphicsGroup(static_cast<GraphicsGroupData*>(nullptr));
    }
    // Without the last form, the strokes mask has only an owner mesh to map through until the next
    // generation.
    _last_form.reset();
    StrokesTemplateData::clearAll();
}

QRectF FreeStrokesTemplateData::boundingRect()
{
    const QRectF own = StrokesTemplateData::boundingRect();
    if (template_curves.isNull() || template_curves->getChildsCount() == 0)
        return own;
    const QRectF curves = template_curves->boundingRect();
    return own.isNull() ? curves : own | curves;
}

// ------------------------------------------------------- template curves

QList<TGraphicsBase> FreeStrokesTemplateData::curveList() const
{
    // Builds a new list, so callers may change the group while walking it. Filters by type only: a
    // curve with a single node is still returned here, and is dropped only by
    // _validate_template_curves.
    QList<TGraphicsBase> out;
    if (template_curves.isNull())
        return out;
    for (const TGraphicsBase& child : template_curves->children()) {
        if (isCurve(child))
            out.append(child);
    }
    return out;
}

void FreeStrokesTemplateData::addTemplateCurve(const vCurve& curve)
{
    if (curve.isNull() || template_curves.isNull())
        return;
    curve->setPenColor(QColor(Qt::red));
    // Ownership is taken only when the group accepted the curve; a refused one keeps its former
    // owner. The regeneration is flagged in both cases.
    if (template_curves->add(curve))
        curve->setOwner(TGraphicsBase(this));
    setNeedRender(RenderSources);
}

void FreeStrokesTemplateData::addTemplateCurves(const QList<vCurve>& curves)
{
    if (template_curves.isNull())
        return;
    for (const vCurve& curve : curves) {
        if (!curve.isNull() && template_curves->add(curve))
            curve->setOwner(TGraphicsBase(this));
    }
    // Flagged once after the loop, not per curve, and also for an empty list.
    setNeedRender(RenderSources);
}

void FreeStrokesTemplateData::insertTemplateCurve(int index, const vCurve& curve)
{
    if (curve.isNull() || template_curves.isNull())
        return;
    if (template_curves->insert(index, curve))
        curve->setOwner(TGraphicsBase(this));
    setNeedRender(RenderSources);
}

void FreeStrokesTemplateData::appendTemplateCurves(const QList<TGraphicsBase>& objects)
{
    if (template_curves.isNull())
        return;
    template_curves->append(objects);
    // Validation comes before the owners are set, so that a dropped object, such as a curve with
    // one node, is not left pointing to this template as its owner.
    _validate_template_curves();
    _update_owners();
    setNeedRender(RenderSources);
}

void FreeStrokesTemplateData::removeTemplateCurve(const vCurve& curve)
{
    if (curve.isNull() || template_curves.isNull())
        return;
    template_curves->remove(curve);
    // The curve may live on elsewhere after removal, so its link to this template is cut. This
    // happens even if the curve was not in the group.
    curve->setOwner(TGraphicsBase());
    setNeedRender(RenderSources);
}

void FreeStrokesTemplateData::clearTemplateCurves()
{
    if (template_curves.isNull())
        return;
    // Walks a copy of the child list, since each step removes from the group itself.
    const QList<TGraphicsBase> all = template_curves->children();
    for (const TGraphicsBase& object : all) {
        if (isCurve(object)) {
            // Curves go through removeTemplateCurve so that their owner is cleared; other objects
            // were never given this template as owner here and are just taken out.
            removeTemplateCurve(vCurve(object));
        } else {
            template_curves->remove(object);
            setNeedRender(RenderSources);
        }
    }
}

void FreeStrokesTemplateData::setCloneTemplateCurves(const TGraphicsGroup& group)
{
    // Unlike appendTemplateCurves, this leaves the owners of the curves alone, so they still
    // belong to the template they came from.
    template_curves = group;
    _validate_template_curves();
    setNeedRender(RenderSources);
}

void FreeStrokesTemplateData::_validate_template_curves()
{
    if (template_curves.isNull())
        return;
    const QList<TGraphicsBase> all = template_curves->children();
    bool removed = false;
    for (const TGraphicsBase& object : all) {
        // Only curves can be blended, measured or drawn: anything else a
        // file or a paste put here is no template curve.
        if (!isTemplateCurve(object)) {
            template_curves->remove(object);
            removed = true;
        }
    }
    // Flagging only after a real removal keeps a validation that finds nothing from starting
    // another generation.
    if (removed)
        setNeedRender(RenderSources);
}

void FreeStrokesTemplateData::_update_owners()
{
    const TGraphicsBase self(this);
    for (const TGraphicsBase& curve : curveList())
        curve->setOwner(self);
}

QList<TGraphicsBase> FreeStrokesTemplateData::cloneCurves(bool keep)
{
    // Pairs curves and earlier source curves by position: with five template curves and three
    // sources, the first three copies reuse the source objects and the last two are fresh clones.
    // Reused objects are overwritten even when keep is true; keep only decides whether the source
    // group's membership is replaced.
    const QList<TGraphicsBase> curves = curveList();
    QList<TGraphicsBase> sources;
    if (!source_curves.isNull())
        sources = source_curves->children();
    QList<TGraphicsBase> result;
    for (int i = 0; i < curves.size(); ++i) {
        const vCurve curve(curves.at(i));
        vCurve copy;
        if (i < sources.size() && isCurve(sources.at(i))) {
            copy = vCurve(sources.at(i));
            copy->assign(curve);
            vIntervals visible = TemplateSteps::intervalSet(copy, TemplateSteps::VisibleSet);
            // Cuts the visible parts to the range the curve now has. With three segments the limit
            // is 0 to 3, so a visible part from 2.5 to 5 becomes 2.5 to 3.
            visible &= vInterval(0.0, double(copy.getSegments().size()));
            copy->setAuxValues(TemplateSteps::VisibleSet, visible);
        } else {
            copy = curve->clone();
        }
        copy->setAllocationT(curve->allocationT());
        // Marks the copy changed, then runs check and update on it at once, in that order, so that
        // the caller gets curves already through their passes.
        copy->doChanged_s();
        checkPart(copy.data());
        updatePart(copy.data());
        result.append(copy);
    }
    if (!keep) {
        if (source_curves.isNull())
            source_curves = TGraphicsGroup();
        // The handles in result keep reused curves alive while the group is emptied, and appending
        // then restores them in the order of the template curves.
        source_curves->clear();
        source_curves->append(result);
    }
    return result;
}

void FreeStrokesTemplateData::setTypeDrawing(int type)
{
    // Written past setSourceParameter, so the template regenerates even when the type is the one
    // already set; setPropertyInt with PropTypeConv flags only a change.
    type_conv = type;
    setNeedRender(RenderSources);
}

// ------------------------------------------------------------------ handle

TGraphicsGroup TFreeStrokesTemplate::templateCurves() const
{
    return data()->template_curves;
}

double TFreeStrokesTemplate::averanging() const
{
    return data()->averaning;
}

void TFreeStrokesTemplate::setAveragind(int value) const
{
    // Goes through the property so that an unchanged value starts no generation. The trip through
    // double loses nothing, as a double holds each 32-bit integer exactly.
    data()->setPropertyDouble(PropAveraning, value);
}

void TFreeStrokesTemplate::addTemplateCurve(const vCurve& curve) const
{
    data()->addTemplateCurve(curve);
}

void TFreeStrokesTemplate::addTemplateCurves(const QList<vCurve>& curves) const
{
    data()->addTemplateCurves(curves);
}

void TFreeStrokesTemplate::insertTemplateCurve(int index, const vCurve& curve) const
{
    data()->insertTemplateCurve(index, curve);
}

void TFreeStrokesTemplate::appendTemplateCurves(const QList<TGraphicsBase>& objects) const
{
    data()->appendTemplateCurves(objects);
}

void TFreeStrokesTemplate::appendImportedCurves(const QList<TGraphicsBase>& objects) const
{
    data()->appendTemplateCurves(objects);
    // The mark is set whatever the append did, so a template whose objects were all dropped still
    // counts as imported.
    data()->is_imported = true;
}

void TFreeStrokesTemplate::removeTemplateCurve(const vCurve& curve) const
{
    data()->removeTemplateCurve(curve);
}

void TFreeStrokesTemplate::clearTemplateCurves() const
{
    data()->clearTemplateCurves();
}

void TFreeStrokesTemplate::setCloneTemplateCurves(const TGraphicsGroup& group) const
{
    data()->setCloneTemplateCurves(group);
}

QList<TGraphicsBase> TFreeStrokesTemplate::cloneCurves(bool keep) const
{
    return data()->cloneCurves(keep);
}

int TFreeStrokesTemplate::typeConvolution() const
{
    return data()->type_conv;
}

void TFreeStrokesTemplate::setTypeConvolution(int type) const
{
    data()->type_conv = type;
    data()->setNeedRender(RenderSources);
}

void TFreeStrokesTemplate::orderCurves(QList<TGraphicsBase>& curves) const
{
    // Works on the caller's list in place and touches no template data; the template's own curves
    // keep their order.
    FreeStrokesTemplateData::_order_curves(curves);
}

bool TFreeStrokesTemplate::isStrokesMask() const
{
    return data()->dynamicProperty(StrokesMaskName).toBool();
}

void TFreeStrokesTemplate::setStrokesMask(bool on) const
{
    // Kept as a dynamic property under the name that isStrokesMask reads, not as a field, and
    // without a call to setNeedRender.
    data()->setDynamicProperty(StrokesMaskName, on);
}

bool TFreeStrokesTemplate::isImported() const
{
    // Asking marks the template imported, as it always has.
    data()->is_imported = true;
    return true;
}

bool TFreeStrokesTemplate::isFreeStrokesTemplate(const TGraphicsBase& object)
{
    // The null test guards the call after it. The type is compared for equality, not by bits, so
    // other stroke templates are refused; use this before taking a TFreeStrokesTemplate view,
    // which checks nothing itself.
    return !object.isNull() && object->objectType() == TemplateSteps::FreeCurveType;
}
