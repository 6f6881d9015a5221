/*
 * Keeps the settings shared by the stroke template kinds and works out which rendering steps must
 * run again when one of them changes. Settings are read and written by property id; a setter
 * compares the new value with the current one, stores it and calls setNeedRender, which marks the
 * step and those that depend on it. The needSources to needColors flags are the shared state, and
 * the TStrokesTemplate handle reads them to tell whether work is pending. A kind overrides
 * createStrokes to fill source_curves and then calls _adjust_source_size to bring the curves to
 * the size of the area. A clone made by cloneStrokes copies settings and keeps a link to its
 * source template.
 */
#include "templates/TStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "model/PreviewPictures.h"
#include "model/SparedObjects.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "rendering/vStrokesProcessor.h"
#include "templates/RenderingProgressNotifier.h"
#include "templates/StoredPropertyWrite.h"

#include <QColor>
#include <QPixmap>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

// Type codes compared with objectType() before a handle is converted to the matching class.
const unsigned int DocumentType = 0x1000003u;
const unsigned int CurveType = 0x1002400u;
const unsigned int ShapeType = 0x1002407u;

// Property ids of the template parameters and of the panel's groups.
enum : unsigned int {
    // Some ids serve a double purpose: GroupThickness also carries the multiplier as a double, and
    // GroupColor carries the colour as a variant.
    PropNotLockedSibling = 0x100002u,
    PropSelectedPreview = 0x11000021u,
    PropColorMode = 0x11000040u,
    PropThickCup = 0x11000056u,
    PropCupFront = 0x11000060u,
    PropCupBack = 0x11000061u,
    PropSourcePict = 0x11000100u,
    PropContinuityPict = 0x11000101u,
    PropBasreliefPict = 0x11000102u,
    PropThicknessPict = 0x11000103u,
    PropDashesPict = 0x11000104u,
    PropEdgedDashes = 0x11000203u,
    PropInvertCont = 0x1301001fu,
    PropNullInCut = 0x13010020u,
    PropUpLimit = 0x13010011u,
    PropDownLimit = 0x13010012u,
    PropInvertWidth = 0x13020022u,
    PropBaseWidth = 0x13020013u,
    PropWidthScale = 0x13020023u,
    PropNullTails = 0x13030031u,
    PropSmoothWidth = 0x13030032u,
    PropWidthMode = 0x13030033u,
    PropWhiteDownLimit = 0x13050024u,
    PropBlackMaxLen = 0x13050025u,
    PropBlackMinConstLen = 0x13050026u,
    PropWhiteMaxLen = 0x13050027u,
    PropWhiteMinConstLen = 0x13050028u,
    PropInvertDotted = 0x13050029u,
    PropEnableDotted = 0x13050030u,
    PropDashesCup = 0x13050031u,
    PropBsrfRise = 0x13060034u,
    PropBsrfSmoothness = 0x13060035u,
    PropBsrfFront = 0x13060036u,
    PropBsrfRandom = 0x13060037u,
    PropEnableBasrelief = 0x13060038u,
    GroupContinuity = 0x2010000u,
    GroupThickness = 0x2020000u,
    GroupLineStyle = 0x2030000u,
    GroupColor = 0x2040000u,
    GroupDashes = 0x2050000u,
    GroupBasrelief = 0x2060000u,
    GroupParameters = 0x2070000u,
    GroupMask = 0x2080000u
};

// The continuity step divides by 255 - uplimit, so the lower limit stays
// below full darkness.
int clampLowerLimit(double value)
{
    // Written as a negated comparison so that NaN also ends up as 0 and never reaches the
    // conversion to int.
    if (!(value > 0.0))
        return 0;
    // Truncates, so 120.7 gives 120, while 254.3 and 300 both give 254. With 254 the divisor 255 -
    // uplimit is still 1.
    return value >= 254.0 ? 254 : int(value);
}

// Same truncation and NaN handling as the lower limit, but this one may reach 255.
int clampUpperLimit(double value)
{
    if (!(value > 0.0))
        return 0;
    return value >= 255.0 ? 255 : int(value);
}

// Maps a kind's type code to its icon resource. A type without an entry gives an empty path, which
// getTemplatePixmap takes as the signal to use the empty icon, so a new kind needs a line here to
// get its own picture.
QString iconOf(unsigned int type)
{
    switch (type) {
    case 0x1001101u: return QStringLiteral(":/images/tmpl_lines.png");
    case 0x1001102u: return QStringLiteral(":/images/tmpl_sigmoids.png");
    case 0x1001103u: return QStringLiteral(":/images/tmpl_circles.png");
    case 0x1001104u: return QStringLiteral(":/images/tmpl_radials.png");
    case 0x1001105u: return QStringLiteral(":/images/tmpl_spiral.png");
    case 0x1001106u: return QStringLiteral(":/images/tmpl_halftone.png");
    case 0x1001107u: return QStringLiteral(":/images/tmpl_contours.png");
    case 0x1001108u: return QStringLiteral(":/images/tmpl_peano.png");
    case 0x1001109u: return QStringLiteral(":/images/tmpl_trace.png");
    case 0x100110au: return QStringLiteral(":/images/tmpl_template.png");
    default: return QString();
    }
}

} // namespace

StrokesTemplateData::StrokesTemplateData()
{
    // The document type is checked before the conversion to vDocument, since the current document
    // may be null or of another type. The multiplier keeps its member default unless the document
    // has a single workspace.
    const TGraphicsBase document = currentDocument();
    if (!document.isNull() && document->objectType() == DocumentType
        && vDocument(document).isSigleWorkspace())
        multiplier = 0.1;
    setExpanded(false);
}

StrokesTemplateData::~StrokesTemplateData()
{
    // A template without an id was never stored by a renderer.
    if (hasObjectId())
        vStrokesProcessor::forgetTemplate(objectId());
}

unsigned int StrokesTemplateData::objectType() const
{
    return TypeBits;
}

// ------------------------------------------------------------- properties

int StrokesTemplateData::getPropertyInt(unsigned int id, int def)
{
    // Values as the panel sees them. Two of them depend on a switch: with dots off the white limit
    // reads 255, and with bas-relief off the smoothness reads 0, although the members keep their
    // real values. Code that needs the real values goes through storedPropertyInt.
    switch (id) {
    case PropNotLockedSibling: return isLockedSibling() ? 0 : 1;
    case PropSelectedPreview: return isExpanded() ? 1 : 0;
    case PropColorMode: return color_mode;
    case PropThickCup: return thick_cup;
    case PropCupFront: return curve_cup_front;
    case PropCupBack: return curve_cup_back;
    case PropEdgedDashes: return edged_dashes ? 1 : 0;
    case PropInvertCont: return invert_cont ? 1 : 0;
    case PropNullInCut: return null_in_cut;
    case PropInvertWidth: return invert_wdth ? 1 : 0;
    case PropSmoothWidth: return smooth_width;
    case PropWidthMode: return width_mode;
    case PropWhiteDownLimit: return enbl_dotted ? white_down_limit : 255;
    case PropInvertDotted: return invert_dotted ? 1 : 0;
    case PropEnableDotted: return enbl_dotted ? 1 : 0;
    case PropDashesCup: return dashes_cup;
    case PropBsrfSmoothness: return enbl_basrelief ? bsrf_smoothness : 0;
    case PropBsrfFront: return bsrf_front;
    case PropEnableBasrelief: return enbl_basrelief ? 1 : 0;
    default: return def;
    }
}

// Bypasses the two masked cases of getPropertyInt. An integer property that gets masked there
// needs a case here as well, or a stored write would be compared with the masked value.
int StrokesTemplateData::storedPropertyInt(unsigned int id, int def)
{
    switch (id) {
    case PropWhiteDownLimit: return white_down_limit;
    case PropBsrfSmoothness: return bsrf_smoothness;
    default: return getPropertyInt(id, def);
    }
}

// The rise is the one double that getPropertyDouble masks, reading as 0 while bas-relief is off.
double StrokesTemplateData::storedPropertyDouble(unsigned int id, double def)
{
    return id == PropBsrfRise ? bsrf_rise : getPropertyDouble(id, def);
}

// Sets mode and colour as a pair. Going through PropColorMode instead would overwrite the colour
// for modes 0 and 1, so the exact pair could not be put back.
void StrokesTemplateData::restoreColor(qint32 mode, quint32 argb)
{
    if (color_mode == mode && color_argb == argb)
        return;
    color_mode = mode;
    color_argb = argb;
    setNeedRender(RenderColors);
}

void StrokesTemplateData::setPropertyInt(unsigned int id, int value)
{
    // The comparison normally uses the visible value. Say white_down_limit holds 100 and dots are
    // off: writing 255 equals the visible 255 and is dropped, so the held 100 survives. During a
    // StoredPropertyWrite the comparison uses 100, and 255 is stored.
    const int current = StoredPropertyWrite::active() ? storedPropertyInt(id, 0) : getPropertyInt(id, 0);
    if (current == value)
        return;
    const bool flag = value != 0;
    switch (id) {
    // Expansion and selection change together here and no rendering step is marked.
    case PropSelectedPreview:
        setExpanded(flag);
        setSelected(flag);
        return;
    case PropColorMode:
        color_mode = value;
        // Modes 0 and 1 reset the stored colour; other modes keep the one already held, so a
        // custom colour is lost by passing through black or white.
        if (value == 0)
            color_argb = 0;
        else if (value == 1)
            color_argb = 0xffffffu;
        setNeedRender(RenderColors);
        return;
    case PropThickCup:
        thick_cup = value;
        setNeedRender(RenderContinuity);
        setNeedRender(RenderThickness);
        return;
    case PropCupFront:
        curve_cup_front = value;
        setNeedRender(RenderThickness);
        return;
    case PropCupBack:
        curve_cup_back = value;
        setNeedRender(RenderThickness);
        return;
    case PropInvertCont:
        invert_cont = flag;
        setNeedRender(RenderContinuity);
        return;
    case PropNullInCut:
        null_in_cut = value;
        setNeedRender(RenderContinuity);
        return;
    case PropInvertWidth:
        invert_wdth = flag;
        setNeedRender(RenderThickness);
        return;
    case PropSmoothWidth:
        smooth_width = value;
        setNeedRender(RenderThickness);
        return;
    case PropWidthMode:
        width_mode = value;
        setNeedRender(RenderThickness);
        return;
    case PropWhiteDownLimit:
        // The one integer setting here that marks the sources, and with them the later steps too.
        white_down_limit = value;
        setNeedRender(RenderSources);
        return;
    case PropInvertDotted:
        invert_dotted = flag;
        setNeedRender(RenderContinuity);
        return;
    case PropEnableDotted:
        enbl_dotted = flag;
        setNeedRender(RenderContinuity);
        return;
    case PropDashesCup:
        dashes_cup = value;
        setNeedRender(RenderThickness);
        return;
    case PropBsrfSmoothness:
        bsrf_smoothness = value;
        // The bas-relief cases leave with break instead of return to reach the shared marking
        // after the switch.
        break;
    case PropBsrfFront:
        bsrf_front = value;
        break;
    case PropEnableBasrelief:
        enbl_basrelief = flag;
        break;
    default:
        // Returns rather than breaks, so an id with no case does not mark the bas-relief steps.
        return;
    }
    // The bas-relief parameters.
    setNeedRender(RenderContinuity);
    setNeedRender(RenderBasrelief);
}

bool StrokesTemplateData::getPropertyBool(unsigned int id, bool def)
{
    return getPropertyInt(id, def ? 1 : 0) != 0;
}

void StrokesTemplateData::setPropertyBool(unsigned int id, bool value)
{
    // Compares truth values, not numbers: writing true to a property that holds 3 leaves it at 3
    // instead of turning it into 1.
    if (getPropertyBool(id, false) == value)
        return;
    setPropertyInt(id, value ? 1 : 0);
}

double StrokesTemplateData::getPropertyDouble(unsigned int id, double def)
{
    switch (id) {
    case GroupThickness: return multiplier;
    case PropUpLimit: return uplimit;
    case PropDownLimit: return downlimit;
    case PropBaseWidth: return base_width;
    // Derived from two other settings and not stored. A multiplier of 3.5 with a base width of 1.0
    // gives floor(4.5) + 1 = 5; 0.5 with 0.2 gives 1, which is raised to 2.
    case PropWidthScale: return std::max(std::floor(multiplier + base_width) + 1.0, 2.0);
    case PropNullTails: return null_tails_count;
    case PropBlackMaxLen: return black_max_len;
    case PropBlackMinConstLen: return black_min_constlen;
    case PropWhiteMaxLen: return white_max_len;
    case PropWhiteMinConstLen: return white_min_const_len;
    case PropBsrfRise: return enbl_basrelief ? bsrf_rise : 0.0;
    case PropBsrfRandom: return bsrf_random;
    default: return GraphicsGroupData::getPropertyDouble(id, def);
    }
}

void StrokesTemplateData::setPropertyDouble(unsigned int id, double value)
{
    // The limits are whole grey levels; a value that truncates to the one held is no change.
    if (id == PropUpLimit)
        value = clampLowerLimit(value);
    else if (id == PropDownLimit)
        value = clampUpperLimit(value);
    // The stored rise is used during a StoredPropertyWrite; otherwise writing the visible 0 while
    // bas-relief is off is no change and leaves bsrf_rise alone. This runs after the clamping
    // above, so the limits are compared in the form in which they are held.
    const double current =
        StoredPropertyWrite::active() ? storedPropertyDouble(id, 0.0) : getPropertyDouble(id, 0.0);
    if (current == value)
        return;
    switch (id) {
    case GroupThickness:
        multiplier = value;
        setNeedRender(RenderThickness);
        return;
    case PropUpLimit:
        uplimit = int(value);
        setNeedRender(RenderContinuity);
        return;
    case PropDownLimit:
        downlimit = int(value);
        setNeedRender(RenderContinuity);
        return;
    case PropBaseWidth:
        base_width = value;
        setNeedRender(RenderThickness);
        return;
    // The scale is computed from the multiplier and base width, so there is nothing to write.
    case PropWidthScale:
        return;
    case PropNullTails:
        null_tails_count = value;
        setNeedRender(RenderThickness);
        return;
    case PropBlackMaxLen:
        black_max_len = value;
        setNeedRender(RenderContinuity);
        return;
    case PropBlackMinConstLen:
        black_min_constlen = value;
        setNeedRender(RenderContinuity);
        return;
    case PropWhiteMaxLen:
        white_max_len = value;
        setNeedRender(RenderContinuity);
        return;
    case PropWhiteMinConstLen:
        white_min_const_len = value;
        setNeedRender(RenderContinuity);
        return;
    case PropBsrfRise:
        bsrf_rise = value;
        break;
    case PropBsrfRandom:
        bsrf_random = value;
        break;
    default:
        // The base class decides about ids unknown here; no step is marked on this path by this
        // method.
        GraphicsGroupData::setPropertyDouble(id, value);
        return;
    }
    setNeedRender(RenderContinuity);
    setNeedRender(RenderBasrelief);
}

// Gives the member that holds the picture, so that the getter and setter share one table. The
// source picture is absent because it belongs to the owning group; nullptr sends the caller on to
// the base class.
TPict* StrokesTemplateData::pictureOfProperty(unsigned int id)
{
    switch (id) {
    case PropContinuityPict: return &continuity_pict;
    case PropBasreliefPict: return &basrelief_pict;
    case PropThicknessPict: return &thickness_pict;
    case PropDashesPict: return &dashes_pict;
    default: return nullptr;
    }
}

bool StrokesTemplateData::getPropertyObject(unsigned int id, vxGraphics& out)
{
    if (id == PropSourcePict) {
        const TGraphicsBase group = ownerGroup();
        if (group.isNull())
            return false;
        // True here means that an owning strokes group was found. The picture itself is not tested
        // for null, unlike the template's own pictures below.
        out = TStrokesGroup(group)->sourcePict();
        return true;
    }
    // An unset picture gives false and leaves `out` untouched.
    if (TPict* picture = pictureOfProperty(id)) {
        if (picture->isNull())
            return false;
        out = *picture;
        return true;
    }
    return GraphicsGroupData::getPropertyObject(id, out);
}

void StrokesTemplateData::setPropertyObject(unsigned int id, const vxGraphics& object)
{
    // The source picture is read from the group and cannot be replaced through a template.
    if (id == PropSourcePict)
        return;
    TPict* picture = pictureOfProperty(id);
    if (!picture) {
        GraphicsGroupData::setPropertyObject(id, object);
        return;
    }
    // Anything else than a picture would be read as one by the steps.
    if (!object.isNull() && !isPictureType(object->objectType()))
        return;
    *picture = TPict(object);
    // The default branch is reached by the dashes picture, which feeds the continuity step. A null
    // object gets this far too, so removing a picture also marks its step.
    switch (id) {
    case PropContinuityPict: setNeedRender(RenderContinuity); break;
    case PropBasreliefPict: setNeedRender(RenderBasrelief); break;
    case PropThicknessPict: setNeedRender(RenderThickness); break;
    default: setNeedRender(RenderContinuity); break;
    }
}

QVariant StrokesTemplateData::getPropertyVariant(unsigned int id, const QVariant& def)
{
    if (id == GroupColor) {
        // Modes 0 and 1 give opaque black and white whatever color_argb holds, since setting those
        // modes through PropColorMode leaves a colour with zero alpha.
        const QRgb rgba = color_mode == 0 ? 0xff000000u : color_mode == 1 ? 0xffffffffu : color_argb;
        return QVariant(QColor::fromRgba(rgba));
    }
    return GraphicsGroupData::getPropertyVariant(id, def);
}

void StrokesTemplateData::setPropertyVariant(unsigned int id, const QVariant& value)
{
    if (id != GroupColor) {
        GraphicsGroupData::setPropertyVariant(id, value);
        return;
    }
    // The panel may hand back the colour it read.
    const quint32 v = value.userType() == QMetaType::QColor ? value.value<QColor>().rgba()
                                                             : value.toUInt();
    // The mode is chosen without the alpha byte. Black read as 0xff000000 masks to 0 and returns
    // to mode 0, 0xffffffff masks to 0xffffff and gives mode 1, and 0xffff0000 gives mode 2. The
    // stored colour keeps its alpha. A variant that cannot be converted to a number yields 0 and
    // so mode 0.
    const quint32 rgb = v & 0xffffffu;
    color_mode = rgb == 0xffffffu ? 1 : rgb != 0 ? 2 : 0;
    color_argb = v;
    setNeedRender(RenderColors);
}

QList<unsigned int> StrokesTemplateData::getPropertiesList() const
{
    return {GroupContinuity, GroupThickness, GroupLineStyle, GroupColor,
            GroupDashes,     GroupBasrelief, GroupParameters, GroupMask};
}

// ------------------------------------------------------ change passes, list

bool StrokesTemplateData::checkChanges_s()
{
    // Moves state 2 on to 4, and reports true for a template that is in 4 afterwards. The answer
    // stays true on repeated calls until something changes the state, such as reset_s, which sets
    // it to 0.
    if (changeState() == 2)
        setChangeState(4);
    return changeState() == 4;
}

void StrokesTemplateData::update_s() {}

void StrokesTemplateData::reset_s()
{
    setChangeState(0);
}

void StrokesTemplateData::clearAll()
{
    // Drops the link to the source template and the source curves before the base class clears the
    // rest. is_clone_strokes is not touched, which is why code that depends on the link should
    // test sourceTemplate as well.
    sourceTemplate = TGraphicsBase();
    SparedObjects::clear(source_curves);
    GraphicsGroupData::clearAll();
}

void StrokesTemplateData::assign(const TGraphicsBase& other)
{
    // The type is checked before the object is read as template data; null or foreign objects
    // leave this template unchanged.
    if (other.isNull() || !isTemplateType(other->objectType()))
        return;
    const StrokesTemplateData* o = TStrokesTemplate(other).data();
    if (o == this)
        return;
    // Copies settings member by member. The pictures, source_curves and the clone link stay as
    // they are, and no step is marked, so a caller that needs a new rendering has to ask for it.
    multiplier = o->multiplier;
    base_width = o->base_width;
    enbl_dotted = o->enbl_dotted;
    enbl_width = o->enbl_width;
    enbl_basrelief = o->enbl_basrelief;
    channel_mask = o->channel_mask;
    channel_invert = o->channel_invert;
    channel_mode = o->channel_mode;
    color_mode = o->color_mode;
    color_argb = o->color_argb;
    uplimit = o->uplimit;
    downlimit = o->downlimit;
    invert_cont = o->invert_cont;
    invert_wdth = o->invert_wdth;
    static_stroke = o->static_stroke;
    black_max_len = o->black_max_len;
    black_min_constlen = o->black_min_constlen;
    white_max_len = o->white_max_len;
    white_min_const_len = o->white_min_const_len;
    white_down_limit = o->white_down_limit;
    invert_dotted = o->invert_dotted;
    null_tails_count = o->null_tails_count;
    random_continuity = o->random_continuity;
    bsrf_rise = o->bsrf_rise;
    bsrf_smoothness = o->bsrf_smoothness;
    bsrf_random = o->bsrf_random;
    bsrf_front = o->bsrf_front;
    curve_cup_front = o->curve_cup_front;
    curve_cup_back = o->curve_cup_back;
    thick_cup = o->thick_cup;
}

void StrokesTemplateData::transformChanged()
{
    // Together these calls mark the four steps after the sources. needSources is left alone, so a
    // transform does not by itself ask for new source curves.
    setNeedRender(RenderBasrelief);
    setNeedRender(RenderContinuity);
    setNeedRender(RenderThickness);
    setNeedRender(RenderColors);
}

bool StrokesTemplateData::isUniform() const
{
    return true;
}

QImage StrokesTemplateData::renderPreview(const QSize&, RenderParameters*)
{
    // The preview is the icon of the kind; the requested size and the parameters have no effect on
    // it.
    return templatePixmat().toImage();
}

// ------------------------------------------------------ the kinds' operations

qint64 StrokesTemplateData::propertiesCode() const
{
    // The base code is just the type. A kind with parameters of its own overrides this.
    return objectType();
}

void StrokesTemplateData::assignCloneData() {}

int StrokesTemplateData::itemsCount() const
{
    return getChildsCount();
}

TGraphicsBase StrokesTemplateData::itemAt(int index, QTransform&) const
{
    // The transform is left as the caller passed it.
    return childAt(index);
}

double StrokesTemplateData::angleAt(int index) const
{
    // An index past the last child gives minus 45 degrees, in radians; with three children, index
    // 2 gives 0 and index 3 gives -M_PI / 4.
    return index < itemsCount() ? 0.0 : -M_PI / 4.0;
}

QPixmap StrokesTemplateData::templatePixmat() const
{
    return TStrokesTemplate::getTemplatePixmap(objectType());
}

double StrokesTemplateData::renderCount() const
{
    return 100.0;
}

void StrokesTemplateData::validateParams() {}

// Empty in the base class: a kind that generates curves overrides it, as the spiral does, and
// fills source_curves.
void StrokesTemplateData::createStrokes(RenderStrokesData*) {}

void StrokesTemplateData::renderBasrelief(RenderStrokesData*) {}

// The picture steps (thickness, continuity, colours) live in
// TStrokesTemplateModulation.cpp.

// The wrinkle and vector-mask steps live in TStrokesTemplateWrinkles.cpp and
// TStrokesTemplateVectorMask.cpp.

void StrokesTemplateData::setNeedRender(RenderStep step)
{
    // The cases are ordered from the earliest step to the last, and the fall-through marks
    // everything after the entry point. RenderThickness marks thickness and colours, while
    // RenderContinuity marks bas-relief, thickness and colours. Reordering the cases changes which
    // steps are redone. Flags are only set here, never cleared.
    switch (step) {
    case RenderSources:
    case RenderAll:
        needSources = true;
        Q_FALLTHROUGH();
    case RenderContinuity:
        needContinuity = true;
        Q_FALLTHROUGH();
    case RenderBasrelief:
        needBasrelief = true;
        Q_FALLTHROUGH();
    case RenderThickness:
        needThickness = true;
        Q_FALLTHROUGH();
    case RenderColors:
        needColors = true;
        break;
    default:
        break;
    }
    // Reached for an unknown step too, so the change is announced even when no flag was set.
    doChanged_s();
}

QList<TGraphicsBase> StrokesTemplateData::getStrokesMask()
{
    return QList<TGraphicsBase>();
}

bool StrokesTemplateData::alwaysRoundCups() const
{
    return false;
}

// --------------------------------------------------------------- the rest

unsigned int StrokesTemplateData::color() const
{
    // Unlike getPropertyVariant, which returns color_argb for any mode other than 0 and 1, an
    // unknown mode gives 0 here, fully transparent.
    switch (color_mode) {
    case 0: return 0xff000000u;
    case 1: return 0xffffffffu;
    case 2:
    case 3: return color_argb;
    default: return 0;
    }
}

void StrokesTemplateData::clearRendered()
{
    // Strokes are cleared and the file mark is dropped before the sources are marked, which in
    // turn marks the later steps.
    clear();
    strokesFromFile = false;
    setNeedRender(RenderSources);
}

void StrokesTemplateData::setBreakInterval(int up, int down)
{
    // Out-of-range arguments are clamped rather than refused: (300, 300) becomes 254 and 255, and
    // negative values become 0. The two limits are not compared with each other.
    uplimit = clampLowerLimit(up);
    downlimit = clampUpperLimit(down);
    setNeedRender(RenderContinuity);
    doChanged_s();
}

void StrokesTemplateData::setSourceTemplate(const TGraphicsBase& source)
{
    sourceTemplate = source;
    // The clone flag follows the link, so passing a null handle turns the template back into an
    // ordinary one. needSources is set directly, without the cascade of setNeedRender, so the
    // flags of the later steps stay as they were.
    is_clone_strokes = !source.isNull();
    needSources = true;
    doChanged_s();
}

TGraphicsBase StrokesTemplateData::cloneStrokes()
{
    // The new object has the same type code as this one, so overriding kinds clone as themselves.
    // A null handle is returned if the factory gives nothing or something that is not a template.
    const TGraphicsBase made = TObjects::createObject(objectType());
    if (made.isNull() || !isTemplateType(made->objectType()))
        return TGraphicsBase();
    StrokesTemplateData* clone = TStrokesTemplate(made).data();
    clone->assign(TGraphicsBase(this));
    clone->is_clone_strokes = true;
    clone->sourceTemplate = TGraphicsBase(this);
    // Comes last so that a kind's override finds the common settings and the link to the source
    // already in place.
    clone->assignCloneData();
    return made;
}

// Returns the owner only if it is a strokes group, else a null handle. Callers must test for null
// before converting the result to TStrokesGroup.
TGraphicsBase StrokesTemplateData::ownerGroup() const
{
    const TGraphicsBase& group = owner();
    if (group.isNull() || !TObjects::isStrokesGroup(group->objectType()))
        return TGraphicsBase();
    return group;
}

bool StrokesTemplateData::isSimpleThickness() const
{
    const TGraphicsBase group = ownerGroup();
    if (!group.isNull()) {
        StrokesGroupData* g = TStrokesGroup(group).data();
        const TPict picture = g->sourcePict();
        if (!picture.isNull()) {
            // A white picture counts only at tolerance 0; with another tolerance the check goes on
            // to the caption and then to the widths.
            if (g->tolerance() == 0 && picture.isWhite())
                return true;
            if (picture->caption() == QLatin1String("__is_empty"))
                return true;
        }
    }
    // Reached without a group or picture as well. The comparison is exact, so widths that differ
    // by a rounding error are not simple.
    return multiplier == base_width;
}

QList<TGraphicsBase> StrokesTemplateData::getExtractedBasicCurves()
{
    // Cleared before the early return, so an empty template does not keep shapes from a former
    // call. Each call rebuilds the map, which replaces what an earlier caller may have relied on.
    shapesById.clear();
    QList<TGraphicsBase> result;
    if (source_curves.isNull())
        return result;
    for (const TGraphicsBase& child : source_curves->children()) {
        if (child.isNull())
            continue;
        // Curves are taken directly and shapes are broken up into their curves; children of other
        // types are left out of the result.
        const unsigned int type = child->objectType();
        if (type == CurveType) {
            result.append(child);
        } else if (type == ShapeType) {
            const vShape shape(child);
            const quint32 id = shape->objectId();
            shapesById.insert(id, shape);
            for (const TGraphicsBase& curve : shape.curves()) {
                if (curve.isNull())
                    continue;
                // Lets a later step find the shape of a curve again through shapesById. Curves
                // that are direct children get no such property here.
                curve->setDynamicProperty("shape_id", id);
                result.append(curve);
            }
        }
    }
    return result;
}

// Needs source_curves, sourceRect and areaRect to be set beforehand. Without the frame, a curve
// filling only a 50 by 50 corner of a 200 by 100 source would be stretched over the whole area;
// with it, an area of 400 by 200 scales that curve by 2, to 100 by 100. The frame is added to the
// local list and not to source_curves. Extracting the curves also rebuilds shapesById.
void StrokesTemplateData::_adjust_source_size()
{
    QList<TGraphicsBase> curves = getExtractedBasicCurves();
    // The frame makes the joint bounds the source rectangle itself.
    curves.append(vCurve(sourceRect, QColor(Qt::black), QColor(0, 0, 0, 0)));
    TGraphicsGroup scaled(curves);
    scaled->resize(areaRect);
}

RenderingProgressNotifier* StrokesTemplateData::progressNotifier()
{
    // Created on first use and owned by the template, so callers must not delete the pointer or
    // keep it beyond the template's life.
    if (!_progress_notifier)
        _progress_notifier.reset(new RenderingProgressNotifier);
    return _progress_notifier.get();
}

// ------------------------------------------------------------------ handle

bool TStrokesTemplate::isNeedRender() const
{
    const StrokesTemplateData* d = data();
    return d->needSources || d->needBasrelief || d->needContinuity || d->needThickness
        || d->needColors;
}

// True for a continuity change as well, because setNeedRender marks bas-relief along with it.
// Changes to thickness or colours alone do not count.
bool TStrokesTemplate::needRenderTraectory() const
{
    return data()->needSources || data()->needBasrelief;
}

void TStrokesTemplate::setNeedRender(RenderStep step) const
{
    data()->setNeedRender(step);
}

int TStrokesTemplate::style() const
{
    return data()->style;
}

QPixmap TStrokesTemplate::getTemplatePixmap(unsigned int type)
{
    const QString path = iconOf(type);
    // An unknown type gets the environment's empty icon rather than a null pixmap.
    if (path.isEmpty())
        return QPixmap::fromImage(vEnvironment::emptyIcon().image());
    return QPixmap(path);
}
