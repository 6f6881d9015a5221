/*
 * Builds the built-in preset packages in memory, so that the same description can be written to
 * files and compared with stored ones. build() takes a position in packages(), fills a list of
 * presets from the lines(), waves() and preset() helpers, then renders each preview and adds the
 * preset to the package. The first two packages run through the shared variants() table, while the
 * others are spelled out by hand. The order of packages() must match the cases in build(), and the
 * order of presets and templates ends up in the files.
 */
#pragma once

// The four built-in preset packages as the program makes them: the template
// parameters chosen here, the previews rendered by the presets themselves.
// The files under src/resources/presets are these packages as written.

#include "library/vPresetTemplate.h"
#include "library/vPresetsPackage.h"
#include "model/RenderParameters.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TSigmoidStrokesTemplate.h"
#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"
#include "templates/advanced/TPeanoStrokesTemplate.h"
#include "templates/advanced/TTracedAreaTemplate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace builtin {

// Width and height, in pixels, of the area each preview is asked to fill.
constexpr int PreviewSize = 160;

struct PackageInfo {
    const char* file;
    const char* caption;
};

// The list is made on first use, so it does not depend on the order in which static objects of
// other files are set up. A row's position is the index build() expects.
inline const QList<PackageInfo>& packages()
{
    static const QList<PackageInfo> list = {
        {"lines.prstx", "Lines"},
        {"wavy.prstx", "Wavy"},
        {"first.prstx", "Random"},
        {"trace.prstx", "Trace"},
    };
    return list;
}

// The strength variants shared by the line and wave packages.
struct Variant {
    // The two captions are kept apart because the packages spell some of them differently, as in
    // "Lightest" and "Lightests". They are stored in the files and compared letter by letter, so
    // they must not be unified.
    const char* lineCaption;
    const char* waveCaption;
    double multiplier;
    bool basrelief;
    bool dashed;
    int whiteDownLimit;
};

inline const QList<Variant>& variants()
{
    static const QList<Variant> list = {
        {"Lines", "Lines", 1.0, false, false, 128},
        {"Light", "Light", 0.6, false, false, 128},
        {"Lightest", "Lightests", 0.35, false, false, 128},
        {"Basrelief", "Basrelief", 1.0, true, false, 128},
        {"Basrelief Dashed", "Basrelief Dashed", 1.0, true, true, 160},
        {"Basrelief Strong Dashed", "Basrelief Strond Dashed", 1.0, true, true, 96},
        {"Dashed", "Dashed", 1.0, false, true, 160},
        {"Medium Dashed", "Medium Dashed", 1.0, false, true, 128},
        {"Strong Dashed", "Strong Dashed", 1.0, false, true, 96},
    };
    return list;
}

// A template, so that one body serves both the linear and the sigmoid handle. It overwrites the
// multiplier and base width set by lines() or waves(), so call it after them. The strength is
// scaled by 0.45: Light gives 0.6 * 0.45 = 0.27.
template<typename Handle>
void applyVariant(Handle& t, const Variant& v)
{
    t->multiplier = v.multiplier * 0.45;
    t->base_width = 0.1;
    t->enbl_basrelief = v.basrelief;
    // The two relief values are set only for relief variants; elsewhere they keep the template's
    // defaults, and those are what gets written.
    if (v.basrelief) {
        t->bsrf_rise = 1.5;
        t->bsrf_smoothness = 3;
    }
    t->enbl_dotted = v.dashed;
    // Set for undashed variants too, so the limit in the table reaches each preset.
    t->white_down_limit = v.whiteDownLimit;
}

inline TLinearStrokesTemplate lines(double angle, double interval, double multiplier = 1.0)
{
    TLinearStrokesTemplate t;
    t->angle = angle;
    t->interval = interval;
    t->multiplier = multiplier;
    t->base_width = 0.1;
    return t;
}

inline TSigmoidStrokesTemplate waves(double amplitude, double period, double multiplier = 1.0)
{
    TSigmoidStrokesTemplate t;
    // Start and end are equal, so the amplitude stays the same along the stroke.
    t->amplitude_start = amplitude;
    t->amplitude_end = amplitude;
    t->period = period;
    t->interval = 4.5;
    t->multiplier = multiplier;
    t->base_width = 0.1;
    return t;
}

// The templates are added in the order given, and the files and their tests depend on that order.
inline vPresetTemplate preset(const QString& caption, const QList<TGraphicsBase>& templates)
{
    vPresetTemplate p = vPresetTemplate::createInstance();
    p->setCaption(caption);
    for (const TGraphicsBase& t : templates)
        p->templatesGroup()->add(t);
    return p;
}

// The index must be a valid row of packages(), here 0 to 3, because the caption is read from it
// before the switch is reached. A new package needs a row there and a case here.
inline vPresetsPackage build(int index)
{
    vPresetsPackage package = vPresetsPackage::createInstance();
    package->setCaption(QString::fromLatin1(packages()[index].caption));
    QList<vPresetTemplate> presets;
    switch (index) {
    case 0:
        for (const Variant& v : variants()) {
            // A new template for each variant, so that settings left untouched by applyVariant
            // start from the defaults and not from the previous variant.
            TLinearStrokesTemplate t = lines(0.0, 2.83);
            applyVariant(t, v);
            presets << preset(QString::fromLatin1(v.lineCaption), {t});
        }
        break;
    case 1:
        for (const Variant& v : variants()) {
            TSigmoidStrokesTemplate t = waves(15.0, 2.0);
            applyVariant(t, v);
            presets << preset(QString::fromLatin1(v.waveCaption), {t});
        }
        break;
    // The braces give the named templates a scope of their own; without them the later cases would
    // jump past their initialisation, which does not compile.
    case 2: {
        TLinearStrokesTemplate wave = lines(30.0, 2.5, 0.4);
        wave->dispersion = 0.4;
        presets << preset(QStringLiteral("Wave"), {wave});
        presets << preset(QStringLiteral("Sky1"), {waves(20.0, 3.0, 0.35), lines(90.0, 4.0, 0.25)});
        TAutoWireFrameStrokesTemplate frame;
        frame->base_width = 0.1;
        frame->multiplier = 0.3;
        presets << preset(QStringLiteral("Wireframe"), {frame});
        presets << preset(QStringLiteral("Skin"), {lines(0.0, 3.0, 0.2), lines(45.0, 3.0, 0.2),
                                                    lines(90.0, 3.0, 0.2), lines(135.0, 3.0, 0.2)});
        TPeanoStrokesTemplate peanoA;
        peanoA->level = 4;
        peanoA->base_width = 0.1;
        peanoA->multiplier = 0.3;
        TPeanoStrokesTemplate peanoB;
        peanoB->level = 5;
        peanoB->base_width = 0.1;
        peanoB->multiplier = 0.3;
        presets << preset(QStringLiteral("Peano"), {lines(20.0, 4.0, 0.2), lines(110.0, 4.0, 0.2), peanoA, peanoB});
        break;
    }
    case 3: {
        TTracedAreaTemplate traced;
        traced->base_width = 0.1;
        traced->multiplier = 0.3;
        presets << preset(QStringLiteral("Middle level"), {traced});
        break;
    }
    default:
        break;
    }
    // Previews come last, when each preset holds its complete set of templates; rendered earlier
    // they would show only part of it. Each preset gets its own fresh parameters.
    for (vPresetTemplate& p : presets) {
        RenderParameters params;
        p.setPreviewPreset(p->renderPreview(QSize(PreviewSize, PreviewSize), &params));
        package->add(p);
    }
    return package;
}

} // namespace builtin
