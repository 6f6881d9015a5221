#include "commands/TemplatePropertiesAgg.h"

#include "commands/PropertiesKeyTable.h"
#include "legacy/TemplatesParamsWidget.h"
#include "templates/TCircleStrokesTemplate.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TRadialStrokesTemplate.h"
#include "templates/TSigmoidStrokesTemplate.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "templates/advanced/TTracedAreaTemplate.h"

namespace {

PropertiesKeyTable& table()
{
    static PropertiesKeyTable keys;
    return keys;
}

// The kind's parameters that decide whether two templates share the page,
// each as itself: the kinds' weighted sums of them meet for different
// settings (interval 3 with no vertical displacement and interval 2 with
// 10 sum alike), and one control would then write both.
void appendKindSettings(const StrokesTemplateData* t, PropertiesKeyTable::Settings& s)
{
    if (const auto* radial = dynamic_cast<const RadialStrokesTemplateData*>(t)) {
        s << radial->angle << radial->interval << radial->vert_disp << radial->dispersion << radial->cx << radial->cy
          << (radial->is_auto ? 1 : 0) << (radial->auto_rnd ? 1 : 0);
    } else if (const auto* circle = dynamic_cast<const CircleStrokesTemplateData*>(t)) {
        // The spiral kind too: it takes its parameters from the circle kind.
        s << circle->angle << circle->interval << circle->vert_disp << circle->dispersion << circle->cx << circle->cy;
    } else if (const auto* wave = dynamic_cast<const SigmoidStrokesTemplateData*>(t)) {
        s << wave->angle << wave->interval << wave->vert_disp << wave->dispersion << wave->amplitude_start
          << wave->amplitude_end << wave->period << wave->phase;
    } else if (const auto* linear = dynamic_cast<const LinearStrokesTemplateData*>(t)) {
        s << linear->angle << linear->interval << linear->vert_disp << linear->dispersion;
    } else if (const auto* halftone = dynamic_cast<const HalftoneStrokesTemplateData*>(t)) {
        s << halftone->cell_size << halftone->rotation_mul << halftone->parity << halftone->morphing_mode
          << halftone->rotation_mode;
    } else if (const auto* traced = dynamic_cast<const TracedAreaTemplateData*>(t)) {
        s << traced->detailing << traced->smoothness << traced->clearing_level;
    } else if (const auto* wire = dynamic_cast<const AutoWireFrameStrokesTemplateData*>(t)) {
        s << wire->detailing << wire->complexity << wire->variety << wire->curviness << wire->smoothness
          << wire->interval << wire->trace_density << wire->parity << wire->outline_type << wire->depth
          << wire->clearing_level;
    } else if (const auto* drawn = dynamic_cast<const FreeStrokesTemplateData*>(t)) {
        s << drawn->averaning << drawn->interval << drawn->vert_disp << drawn->shear << drawn->type_conv << drawn->parity
          << drawn->thick_cup << drawn->curve_cup_front << drawn->curve_cup_back << drawn->smoothness;
    }
    // Every other kind (plug-in kinds among them) shares the page by its kind alone.
}

} // namespace

TemplatePropertiesAgg::TemplatePropertiesAgg() = default;

TemplatePropertiesAgg::~TemplatePropertiesAgg() = default;

qint64 TemplatePropertiesAgg::key(const TGraphicsBase& object)
{
    StrokesTemplateData* t = PropertiesControl::templateOf(object);
    if (!t)
        return 0;
    PropertiesKeyTable::Settings s;
    s << t->objectType();
    appendKindSettings(t, s);
    return table().key(s);
}

PropertiesBasics* TemplatePropertiesAgg::createEditor(QWidget* parent)
{
    return new TemplatesParamsWidget(parent);
}
