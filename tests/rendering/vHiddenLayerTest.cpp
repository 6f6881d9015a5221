// The hidden-image layer: what it is made of with and without the wizard's
// record, what each accessor reaches and which render steps it spoils, the
// update pass, the bas-relief picture, and saving and reading it back whole.
#include "rendering/vHiddenLayer.h"

#include "legacy/ZevuroDiziziProjectData.h"
#include "model/PartPasses.h"
#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Expected of a layer built from pictures or made by the factory. A default-built vHiddenLayer has
// type 0x1000182 instead and carries no hidden data, as the last test shows.
const unsigned int HiddenLayerType = 0x1000187u;

// A grey ramp 60 x 40 pixels at one pixel a point, placed at (10, 20).
TPict sourcePicture()
{
    // The brightest column is x = 59, grey 59 * 4 = 236. qRgb keeps the low byte of each channel,
    // so from x = 64 on a wider ramp would start again at black.
    QImage image(60, 40, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
    TPict picture(image, 1.0, 1.0);
    // SourceRect repeats this offset and the image size, so the three must be changed together:
    // the mesh rectangles are checked against it.
    picture->setTransform(QTransform::fromTranslate(10, 20));
    return picture;
}

// A black disc on white, sharp-edged, so that a blur shows.
QImage discImage()
{
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // No antialiasing hint is set and QPainter draws without it by default, so the pixels are pure
    // black or white. The disc spans 8 to 22 on both axes, which puts its middle at (15, 15), the
    // pixel the bas-relief test samples.
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(8, 8, 14, 14));
    return image;
}

// Makes a new picture on every call. A test that compares handles, or looks at the image after a
// pass has blurred it, has to keep the one it passed to the layer.
TPict hiddenPicture()
{
    return TPict(discImage(), 1.0, 1.0);
}

// Where the source picture lies in the scene.
const QRectF SourceRect(10, 20, 60, 40);

// The numbers differ from one another and from the defaults listed in the first layer test, so a
// field that is ignored, or stored in place of another, shows up in expectGetters.
ZevuroDiziziProjectData wizardRecord()
{
    ZevuroDiziziProjectData w;
    w.interval = 4.25;
    w.secretThickness = 1.25;
    w.angle = 33.0;
    w.convexity = 0.75;
    w.externalTrembling = 0.4;
    w.smoothness = 7;
    w.blur = 3;
    w.thicknessSmoothing = 6;
    w.externalOn = true;
    w.externalAngle = 12.0;
    w.externalThickness = 1.5;
    w.externalThreshold = 100;
    w.validationThickness = 0.35;
    return w;
}

// The render flags of a template as letters: Sources, Continuity,
// Bas-relief, Thickness, Colours.
std::string flagsOf(const TLinearStrokesTemplate& t)
{
    // Letters are added in one fixed order, so the tests can compare whole strings: all five flags
    // give "SCBTK", and smoothing alone gives "CT", never "TC".
    std::string f;
    if (t->needSources)
        f += 'S';
    if (t->needContinuity)
        f += 'C';
    if (t->needBasrelief)
        f += 'B';
    if (t->needThickness)
        f += 'T';
    if (t->needColors)
        f += 'K';
    return f;
}

// Resets the template's change state along with its flags, so that what is seen afterwards comes
// from the call under test and not from building the layer.
void clearFlags(const TLinearStrokesTemplate& t)
{
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
    t->setChangeState(0);
}

// Blanks the three grids and then the layer itself. hiddenData() is dereferenced without a check,
// so this is for real hidden-image layers, not for a plain section.
void clearAllFlags(const vHiddenLayer& layer)
{
    const HiddenLayerData* d = layer.hiddenData();
    for (const TLinearStrokesTemplate& t : {d->secretGrid(), d->externalGrid(), d->validationGrid()})
        clearFlags(t);
    layer->setChangeState(0);
}

// One change cycle of the layer as its owner runs it.
void runPasses(const vHiddenLayer& layer)
{
    // Check, update and reset run in this order on the same layer. The grids' need flags outlive
    // the cycle: the tests read them after it, for example "T" after setThickness and a full run.
    checkPart(layer.data());
    updatePart(layer.data());
    resetPart(layer.data());
}

QRectF meshRect(const TFreeMesh& mesh)
{
    return mesh->boundingRect();
}

// Compared with a tolerance because an inset such as 0.1 has no exact binary form, so 10 + 0.1 and
// 60 - 0.2 may differ in the last digits depending on how they were reached.
void expectRectNear(const QRectF& a, const QRectF& b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
    EXPECT_NEAR(a.width(), b.width(), 1e-9);
    EXPECT_NEAR(a.height(), b.height(), 1e-9);
}

// The layer's parts are there, are its children, and carry the layer's marks.
void expectWhole(const vHiddenLayer& layer)
{
    const HiddenLayerData* d = layer.hiddenData();
    // The null checks come first because the lines below dereference the parts. A failed ASSERT
    // returns from this helper alone; the calling test runs on, so it needs its own check before
    // using hiddenData().
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(d->backgroundMesh().isNull());
    ASSERT_FALSE(d->validationMesh().isNull());
    ASSERT_FALSE(d->secretGrid().isNull());
    ASSERT_FALSE(d->externalGrid().isNull());
    ASSERT_FALSE(d->validationGrid().isNull());
    // The meshes need only be present, not at a set index: a layer built with a hidden picture has
    // that picture as child 0 and the meshes after it, while one fresh from the factory has just
    // the two meshes.
    EXPECT_GE(layer->getChildIndex(d->backgroundMesh()), 0);
    EXPECT_GE(layer->getChildIndex(d->validationMesh()), 0);
    // The places of the grids are fixed, though: the background mesh holds the secret grid first
    // and the external grid second, and the validation mesh holds its one grid first.
    EXPECT_EQ(d->backgroundMesh()->getChildIndex(d->secretGrid()), 0);
    EXPECT_EQ(d->backgroundMesh()->getChildIndex(d->externalGrid()), 1);
    EXPECT_EQ(d->validationMesh()->getChildIndex(d->validationGrid()), 0);
    EXPECT_FALSE(d->backgroundMesh()->isEditable());
    EXPECT_FALSE(d->validationMesh()->transformUndo());
}

// A snapshot of the layer's parameters, filled by position. Many neighbours are doubles, so moving
// a field without changing gettersOf and the brace lists in the tests would still compile and
// compare the wrong values. Blur is not here: after reading a file without the kept picture it is
// 0, while all of these come back.
struct Getters
{
    double angle, interval, thickness;
    int thicknessSmooth;
    double validationThickness, convex;
    int smoothness;
    // Starts out equal to the external grid's bsrf_rise and keeps its last value when trembling is
    // turned off, so it does not tell whether the relief is on; enbl_basrelief does.
    double extTrembling;
    bool extOn;
    double extAngle, extThickness;
    // The external grid holds this turned round, as uplimit = 255 - threshold: 127 gives 128, 100
    // gives 155 and 60 gives 195.
    int extThreshold;
};

Getters gettersOf(const vHiddenLayer& layer)
{
    return Getters{layer.angle(), layer.interval(), layer.thickness(), layer.thicknessSmooth(),
                   layer.validationThickness(), layer.convex(), layer.smoothness(), layer.extTrembling(),
                   layer.extIsSwitchedOn(), layer.extAngle(), layer.extThickness(), layer.extThreshold()};
}

// EXPECT_DOUBLE_EQ allows a difference of four units in the last place, which leaves room for
// doubles that went through a file's text. The integers and the switch must match exactly.
void expectGetters(const vHiddenLayer& layer, const Getters& g)
{
    const Getters got = gettersOf(layer);
    EXPECT_DOUBLE_EQ(got.angle, g.angle);
    EXPECT_DOUBLE_EQ(got.interval, g.interval);
    EXPECT_DOUBLE_EQ(got.thickness, g.thickness);
    EXPECT_EQ(got.thicknessSmooth, g.thicknessSmooth);
    EXPECT_DOUBLE_EQ(got.validationThickness, g.validationThickness);
    EXPECT_DOUBLE_EQ(got.convex, g.convex);
    EXPECT_EQ(got.smoothness, g.smoothness);
    EXPECT_DOUBLE_EQ(got.extTrembling, g.extTrembling);
    EXPECT_EQ(got.extOn, g.extOn);
    EXPECT_DOUBLE_EQ(got.extAngle, g.extAngle);
    EXPECT_DOUBLE_EQ(got.extThickness, g.extThickness);
    EXPECT_EQ(got.extThreshold, g.extThreshold);
}

} // namespace

// A null record stands for "no wizard". The numbers here are the ones later tests lean on when
// they expect a part missing from a file to come back with defaults, such as thickness 0.9 and
// threshold 127.
TEST(HiddenLayer, WithoutARecordTakesTheDefaultsAndLiesOverTheSourcePicture)
{
    const TPict source = sourcePicture();
    const TPict hidden = hiddenPicture();
    const vHiddenLayer layer(source, hidden, nullptr);
    ASSERT_NE(layer.hiddenData(), nullptr);
    EXPECT_EQ(layer->objectType(), HiddenLayerType);
    // This name is also the element tag when the layer is saved by itself, since the saved()
    // helper takes the tag from typeToStr.
    EXPECT_EQ(TObjects::typeToStr(HiddenLayerType), QStringLiteral("HiddenLayer"));
    expectWhole(layer);
    // The external grid's relief rise is the template's own until it trembles.
    const double rise = TLinearStrokesTemplate()->bsrf_rise;
    expectGetters(layer, Getters{90, 2.83, 0.9, 10, 0.5, 0.5, 5, rise, false, 45, 0.9, 127});
    EXPECT_EQ(layer.blur(), 10);

    // The hidden picture first, at half opacity, then the two meshes.
    const HiddenLayerData* d = layer.hiddenData();
    ASSERT_EQ(layer->getChildsCount(), 3);
    EXPECT_EQ(layer->childAt(0), TGraphicsBase(hidden));
    EXPECT_EQ(layer->childAt(1), TGraphicsBase(d->backgroundMesh()));
    EXPECT_EQ(layer->childAt(2), TGraphicsBase(d->validationMesh()));
    EXPECT_EQ(layer.hiddenPict(), hidden);
    EXPECT_DOUBLE_EQ(hidden.opacity(), 0.5);
    EXPECT_EQ(layer.sourcePict(false), source);

    EXPECT_EQ(d->backgroundMesh()->caption(), QStringLiteral("Background"));
    EXPECT_EQ(d->validationMesh()->caption(), QStringLiteral("Validation"));
    EXPECT_FALSE(d->backgroundMesh()->isMaskEnabled());
    EXPECT_FALSE(d->validationMesh()->isMaskEnabled());
    // The background mesh is drawn in by 0.1 on every side: (10, 20, 60, 40) becomes (10.1, 20.1,
    // 59.8, 39.8). The validation mesh covers the source rectangle in full.
    expectRectNear(meshRect(d->backgroundMesh()), SourceRect.adjusted(0.1, 0.1, -0.1, -0.1));
    expectRectNear(meshRect(d->validationMesh()), SourceRect);

    // The validation mesh has a black picture of its own, with the pixel size and resolution of
    // the source. The mask 0xffffff leaves the alpha byte out, so the two corners are tested for
    // colour alone.
    const TPict black = d->validationMesh()->ownSourcePict();
    ASSERT_FALSE(black.isNull());
    EXPECT_EQ(black.width(), 60);
    EXPECT_EQ(black.height(), 40);
    EXPECT_DOUBLE_EQ(black.hResolution(), 1.0);
    EXPECT_DOUBLE_EQ(black.vResolution(), 1.0);
    EXPECT_EQ(black.image().pixel(0, 0) & 0xffffffu, 0u);
    EXPECT_EQ(black.image().pixel(59, 39) & 0xffffffu, 0u);

    const TLinearStrokesTemplate s = d->secretGrid(), e = d->externalGrid(), v = d->validationGrid();
    EXPECT_TRUE(s->enbl_basrelief);
    EXPECT_EQ(s->base_width, 0.0);
    EXPECT_EQ(e->base_width, 0.0);
    EXPECT_EQ(v->base_width, 0.0);
    // The secret grid takes the whole range from 0 to 255, while the external grid starts at 255 -
    // 127 = 128, the default threshold turned round.
    EXPECT_EQ(s->uplimit, 0);
    EXPECT_EQ(s->downlimit, 255);
    EXPECT_EQ(e->uplimit, 128);
    EXPECT_EQ(e->downlimit, 255);
    // Switched off, the external grid still exists and holds its parameters; it is just not
    // visible. Code that walks the grids can therefore count on all three being there.
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->smooth_width, 10);
    EXPECT_DOUBLE_EQ(v->angle, 90.0);
    EXPECT_DOUBLE_EQ(e->interval, 2.83);
    EXPECT_DOUBLE_EQ(v->interval, 2.83);
}

// The same layer built from a full record. Getters are checked first, then the grid fields behind
// them, because interval and angle must arrive in more than one grid.
TEST(HiddenLayer, AWizardRecordSetsEveryGrid)
{
    const TPict source = sourcePicture();
    const ZevuroDiziziProjectData w = wizardRecord();
    const vHiddenLayer layer(source, hiddenPicture(), &w);
    expectWhole(layer);
    expectGetters(layer, Getters{33, 4.25, 1.25, 6, 0.35, 0.75, 7, 0.4, true, 12, 1.5, 100});
    EXPECT_EQ(layer.blur(), 3);

    const HiddenLayerData* d = layer.hiddenData();
    const TLinearStrokesTemplate s = d->secretGrid(), e = d->externalGrid(), v = d->validationGrid();
    // 255 minus the record's threshold of 100. Setting 100 again at the end leaves 155, and the
    // getter turns it back into 100, so the conversion loses nothing.
    EXPECT_EQ(e->uplimit, 155);
    EXPECT_EQ(e->downlimit, 255);
    // The record's smoothing of 6 does not reach the external grid, which stays at 10 although
    // thicknessSmooth() answers 6. The setter is different: setThicknessSmooth(4) changes the
    // external grid as well.
    EXPECT_EQ(e->smooth_width, 10);
    EXPECT_DOUBLE_EQ(e->interval, 4.25);
    EXPECT_DOUBLE_EQ(v->interval, 4.25);
    EXPECT_DOUBLE_EQ(v->angle, 33.0);
    // The trembling follows the source picture in relief.
    EXPECT_TRUE(e->enbl_basrelief);
    EXPECT_EQ(e->basrelief_pict, source);
    EXPECT_TRUE(s->enbl_basrelief);

    layer.setExtThreshold(100);
    EXPECT_EQ(e->uplimit, 155);
    EXPECT_EQ(layer.extThreshold(), 100);
}

// Table-driven: every row gives one setter, a check that the value arrived, and the exact flags
// expected on each grid. A flag too many fails just as one too few does, since it would mean
// needless rebuilding.
TEST(HiddenLayer, EachSetterReachesItsGridsAndSpoilsItsSteps)
{
    struct Case
    {
        const char* name;
        std::function<void(const vHiddenLayer&)> set;
        // Looks past the getter where a setter touches several grids or must leave one alone:
        // after setAngle(30) the validation grid follows, but extAngle() is still the default 45.
        std::function<bool(const vHiddenLayer&)> took;
        // Expected flag letters in the order flagsOf writes them. An empty string means the grid
        // must not be asked for anything.
        std::string secret, external, validation;
    };
    // Angle and interval spoil all the steps of the grids they reach. The threshold leaves the
    // sources alone, hence its "CBTK".
    const std::string all = "SCBTK";
    const Case cases[] = {
        {"angle", [](const vHiddenLayer& l) { l.setAngle(30); },
         [](const vHiddenLayer& l) { return l.angle() == 30 && l.hiddenData()->validationGrid()->angle == 30 && l.extAngle() == 45; },
         all, "", all},
        {"interval", [](const vHiddenLayer& l) { l.setInterval(5); },
         [](const vHiddenLayer& l) {
             // One interval serves all three grids, so a change must reach the external and
             // validation grids too, and each is then asked for everything.
             const HiddenLayerData* d = l.hiddenData();
             return l.interval() == 5 && d->externalGrid()->interval == 5 && d->validationGrid()->interval == 5;
         },
         all, all, all},
        {"thickness", [](const vHiddenLayer& l) { l.setThickness(1.7); },
         [](const vHiddenLayer& l) { return l.thickness() == 1.7; }, "T", "", ""},
        {"thicknessSmooth", [](const vHiddenLayer& l) { l.setThicknessSmooth(4); },
         [](const vHiddenLayer& l) { return l.thicknessSmooth() == 4 && l.hiddenData()->externalGrid()->smooth_width == 4; },
         "CT", "CT", ""},
        {"validationThickness", [](const vHiddenLayer& l) { l.setValidationThickness(0.2); },
         [](const vHiddenLayer& l) { return l.validationThickness() == 0.2; }, "", "", "T"},
        {"convex", [](const vHiddenLayer& l) { l.setConvex(0.8); },
         [](const vHiddenLayer& l) { return l.convex() == 0.8; }, "B", "", ""},
        {"smoothness", [](const vHiddenLayer& l) { l.setSmoothness(9); },
         [](const vHiddenLayer& l) { return l.smoothness() == 9; }, "B", "", ""},
        {"extTrembling", [](const vHiddenLayer& l) { l.setExtTrembling(0.6); },
         [](const vHiddenLayer& l) { return l.extTrembling() == 0.6 && l.hiddenData()->externalGrid()->enbl_basrelief; },
         "", "B", ""},
        {"extSwitchedOn", [](const vHiddenLayer& l) { l.setExtSwitchedOn(true); },
         [](const vHiddenLayer& l) { return l.extIsSwitchedOn(); }, "", "", ""},
        {"extAngle", [](const vHiddenLayer& l) { l.setExtAngle(10); },
         [](const vHiddenLayer& l) { return l.extAngle() == 10 && l.angle() == 90; }, "", all, ""},
        {"extThickness", [](const vHiddenLayer& l) { l.setExtThickness(1.1); },
         [](const vHiddenLayer& l) { return l.extThickness() == 1.1; }, "", "T", ""},
        {"extThreshold", [](const vHiddenLayer& l) { l.setExtThreshold(60); },
         [](const vHiddenLayer& l) { return l.extThreshold() == 60 && l.hiddenData()->externalGrid()->uplimit == 195; },
         "", "CBTK", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new layer for each row, because the checks count on untouched defaults, for instance
        // angle() == 90 in the extAngle row.
        const vHiddenLayer layer(sourcePicture(), hiddenPicture(), nullptr);
        // Must stand between building the layer and calling the setter; earlier flags would
        // otherwise be taken for the setter's own.
        clearAllFlags(layer);
        c.set(layer);
        EXPECT_TRUE(c.took(layer));
        const HiddenLayerData* d = layer.hiddenData();
        EXPECT_EQ(flagsOf(d->secretGrid()), c.secret);
        EXPECT_EQ(flagsOf(d->externalGrid()), c.external);
        EXPECT_EQ(flagsOf(d->validationGrid()), c.validation);
        // The layer is marked changed by every setter in the table, even by setExtSwitchedOn,
        // which raises no flag on a grid. clearAllFlags had put this state to 0.
        EXPECT_EQ(layer->changeState(), 2);
    }
}

// A value of 0 turns the relief off without being stored, so the getter still answers 0.6. Whoever
// needs to know whether trembling is on has to ask enbl_basrelief, not compare extTrembling() with
// 0.
TEST(HiddenLayer, TremblingOffKeepsItsLastValue)
{
    const TPict source = sourcePicture();
    const vHiddenLayer layer(source, hiddenPicture(), nullptr);
    const TLinearStrokesTemplate e = layer.hiddenData()->externalGrid();
    layer.setExtTrembling(0.6);
    EXPECT_TRUE(e->enbl_basrelief);
    EXPECT_EQ(e->basrelief_pict, source);
    layer.setExtTrembling(0.0);
    EXPECT_FALSE(e->enbl_basrelief);
    EXPECT_DOUBLE_EQ(layer.extTrembling(), 0.6);
}

TEST(HiddenLayer, TheUpdatePassBlursFromTheKeptImageAndRebuildsOnlyForNewPictures)
{
    const TPict source = sourcePicture();
    // Kept so that the source can be put back to its first size later in the test; setImage below
    // replaces the image inside the same picture the layer uses.
    const QImage sourceImage = source.image();
    const TPict hidden = hiddenPicture();
    // Images are brought to ARGB32 before each comparison, because QImage counts two images of
    // different formats as unequal even if their pixels look alike.
    const QImage original = hidden.image().convertToFormat(QImage::Format_ARGB32);
    const vHiddenLayer layer(source, hidden, nullptr);
    const HiddenLayerData* d = layer.hiddenData();

    // No blur was set, so this cycle applies the default radius of 10.
    runPasses(layer);
    const QImage blurred = hidden.image().convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(blurred, original);
    // Blurring again starts from the kept image: the same result, not a blur of the blur.
    layer.setBlur(10);
    runPasses(layer);
    EXPECT_EQ(hidden.image().convertToFormat(QImage::Format_ARGB32), blurred);
    layer.setBlur(0);
    runPasses(layer);
    EXPECT_EQ(hidden.image().convertToFormat(QImage::Format_ARGB32), original);

    // A change of a grid alone rebuilds no strokes.
    clearAllFlags(layer);
    // Thickness raises just "T" on the secret grid. Had the pass taken this for a new picture, the
    // full "SCBTK" would appear on both grids checked.
    layer.setThickness(1.3);
    runPasses(layer);
    EXPECT_EQ(flagsOf(d->secretGrid()), "T");
    EXPECT_EQ(flagsOf(d->validationGrid()), "");

    // A source picture of another size asks both meshes for everything.
    clearAllFlags(layer);
    QImage larger(80, 50, QImage::Format_ARGB32);
    larger.fill(Qt::gray);
    source.setImage(larger);
    // The new image went in through the picture's own handle and not through a setter of the
    // layer, so the layer is marked as changed by hand before the cycle.
    layer->doChanged_s();
    runPasses(layer);
    for (const TLinearStrokesTemplate& t : {d->secretGrid(), d->externalGrid(), d->validationGrid()})
        EXPECT_EQ(flagsOf(t), "SCBTK");

    // So does a new blur, and the bas-relief picture made from the old one goes.
    source.setImage(sourceImage);
    // Going back from 80 x 50 to 60 x 40 is a change of size too. Its cycle is run before the
    // flags are cleared, so that the rebuild seen at the end is owed to the blur alone.
    layer->doChanged_s();
    runPasses(layer);
    layer.setBasreliefPict(TPict(original, 1.0, 1.0));
    clearAllFlags(layer);
    layer.setBlur(2);
    runPasses(layer);
    // Asks for the stored picture and not basreliefPict(), which makes one on demand when a
    // document is current and would hide that the old one was dropped.
    EXPECT_TRUE(layer->ownBasreliefPict().isNull());
    for (const TLinearStrokesTemplate& t : {d->secretGrid(), d->externalGrid(), d->validationGrid()})
        EXPECT_EQ(flagsOf(t), "SCBTK");
}

// The picture is made lazily by the first basreliefPict() call that finds a current document.
// Without one the call gives null, and that null is not remembered: the later call succeeds.
TEST(HiddenLayer, TheBasReliefPictureIsMadeFromTheHiddenPictureOnce)
{
    const vHiddenLayer layer(sourcePicture(), hiddenPicture(), nullptr);
    {
        CurrentDocumentScope none{TGraphicsBase()};
        EXPECT_TRUE(layer.basreliefPict().isNull());
    }
    vDocument document{QSizeF(100 / 2.83465, 100 / 2.83465), 72.0};
    // Declared after the document, so it is destroyed before it, and the current document stays
    // valid for as long as the scope names it.
    CurrentDocumentScope scope{document};
    const TPict relief = layer.basreliefPict();
    ASSERT_FALSE(relief.isNull());
    // The layer becomes the owner of what it made, and the second call must return the same
    // handle, not an equal copy.
    EXPECT_EQ(relief->owner(), TGraphicsBase(layer));
    EXPECT_EQ(layer.basreliefPict(), relief);
    // The disc of the hidden picture is in it, on white.
    EXPECT_EQ(qGray(relief.image().pixel(15, 15)), 0);
    // This point lies outside the 30 x 30 hidden picture, so the relief picture is larger than the
    // hidden one and white where that does not reach.
    EXPECT_EQ(qGray(relief.image().pixel(90, 90)), 255);
}

// What a file written before the user's picture was kept holds: the blurred
// picture alone.
void dropOriginals(QDomElement& element)
{
    // A QDomNodeList is live: removing a node while walking it would shift the rest and skip some.
    // The nodes are gathered in a plain list first and removed afterwards.
    const QDomNodeList found = element.elementsByTagName(QStringLiteral("HiddenOriginal"));
    QList<QDomNode> nodes;
    for (int i = 0; i < found.size(); ++i)
        nodes.append(found.at(i));
    for (QDomNode& node : nodes)
        node.parentNode().removeChild(node);
}

// Saves and reads twice, the second time from what was read, so that a loss or a doubled child
// that appears only on a layer from a file is caught as well.
TEST(HiddenLayer, ReadBackItIsWholeWithItsPictureOnceAndEveryParameter)
{
    const ZevuroDiziziProjectData w = wizardRecord();
    const vHiddenLayer layer(sourcePicture(), hiddenPicture(), &w);
    // Blurs the hidden picture before it is saved; the image taken on the next line is therefore
    // the blurred one, which the read picture is compared with.
    runPasses(layer);
    const QImage saved = layer.hiddenPict().image().convertToFormat(QImage::Format_ARGB32);
    const Getters expected = gettersOf(layer);

    // Inside a section, as a project holds it, and read again twice.
    TLrSection model;
    model->add(layer);
    layer->setOwner(model);
    vHiddenLayer back = layer;
    // The section read last: its layer names it as owner without holding it.
    TGraphicsBase lastRead;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QDomDocument doc;
        StorageData saving;
        if (round > 0) {
            ASSERT_EQ(back->owner(), lastRead);
        }
        // The first round saves the section built by hand, the second the one read in the first.
        // lastRead keeps that section alive meanwhile, since the layer in back does not hold its
        // owner.
        TGraphicsBase holder = round == 0 ? TGraphicsBase(model) : lastRead;
        QDomElement element = holder->createDomElement(TObjects::typeToStr(holder->objectType()), doc, &saving);
        // Holds in the second round too, where the blur was set to 2 and back to 0 before saving.
        // The element is then cut out so that the read sees the older form.
        EXPECT_EQ(element.elementsByTagName(QStringLiteral("HiddenOriginal")).size(), 1);
        dropOriginals(element);
        StorageData reading;
        const TLrSection read(TGraphicsBase(vEnvironment::readObject(element, &reading)));
        ASSERT_FALSE(read.isNull());
        ASSERT_EQ(read->getChildsCount(), 1);
        lastRead = read;
        back = vHiddenLayer(read->childAt(0));
        // An older file reads as it always did: no radius is known.
        EXPECT_EQ(back.blur(), 0);
        ASSERT_NE(back.hiddenData(), nullptr);
        EXPECT_EQ(back->objectType(), HiddenLayerType);
        expectWhole(back);
        expectGetters(back, expected);
        EXPECT_EQ(back.sourcePict(false).width(), 60);

        ASSERT_EQ(back->getChildsCount(), 3);
        const TPict hidden = back.hiddenPict();
        ASSERT_FALSE(hidden.isNull());
        EXPECT_EQ(back->childAt(0), TGraphicsBase(hidden));
        EXPECT_EQ(back->childAt(1), TGraphicsBase(back.backgroundMesh()));
        EXPECT_EQ(back->childAt(2), TGraphicsBase(back.validationMesh()));
        // The picture was saved blurred (and, being opaque, as JPEG): reading
        // it blurs it no further.
        const QImage asRead = hidden.image().convertToFormat(QImage::Format_ARGB32);
        // The loops below read both images at the same coordinates, so a difference in size has to
        // stop the test here.
        ASSERT_EQ(asRead.size(), saved.size());
        int worst = 0;
        for (int y = 0; y < asRead.height(); ++y)
            for (int x = 0; x < asRead.width(); ++x)
                worst = std::max(worst, std::abs(qGray(asRead.pixel(x, y)) - qGray(saved.pixel(x, y))));
        // The largest grey difference at one pixel, out of 255. JPEG loses some detail at the
        // disc's edges, so an exact match cannot be asked for; a second blur would have to stay
        // within 24 as well to pass, which is why the passes below compare exactly.
        EXPECT_LE(worst, 24);
        runPasses(back);
        EXPECT_EQ(hidden.image().convertToFormat(QImage::Format_ARGB32), asRead);
        // A new blur starts from the image read, and taking it away gives that image back.
        back.setBlur(2);
        runPasses(back);
        EXPECT_NE(hidden.image().convertToFormat(QImage::Format_ARGB32), asRead);
        back.setBlur(0);
        runPasses(back);
        EXPECT_EQ(hidden.image().convertToFormat(QImage::Format_ARGB32), asRead);
    }
    model->clearAll();
}

// The texts of every element of the tag, in document order.
QStringList textsOf(const QDomElement& element, const QString& tag)
{
    // Comparing two such lists checks number and order as well as text, so a picture written twice
    // fails even when both copies are the same.
    QStringList texts;
    const QDomNodeList found = element.elementsByTagName(tag);
    for (int i = 0; i < found.size(); ++i)
        texts.append(found.at(i).toElement().text());
    return texts;
}

QDomElement saved(const TGraphicsBase& holder, QDomDocument& doc)
{
    // A fresh StorageData for every save, so nothing is carried over from an earlier one. The tag
    // follows the holder's type, which lets the helper save a section and a bare layer alike.
    StorageData saving;
    return holder->createDomElement(TObjects::typeToStr(holder->objectType()), doc, &saving);
}

// The element is passed by value, but a QDomElement is a handle: the copy refers to the same
// nodes, and no tree is duplicated.
TLrSection readSection(QDomElement element)
{
    StorageData reading;
    return TLrSection(TGraphicsBase(vEnvironment::readObject(element, &reading)));
}

vHiddenLayer layerIn(const TLrSection& section)
{
    // Anything but exactly one child gives a layer around a null object. Its hiddenData() is null,
    // so the ASSERT_NE in the calling test stops there instead of reading a wrong child.
    if (section.isNull() || section->getChildsCount() != 1)
        return vHiddenLayer(TGraphicsBase());
    return vHiddenLayer(section->childAt(0));
}

TEST(HiddenLayer, ReadBackItKeepsTheUsersPictureAndItsBlur)
{
    // An opaque picture (saved blurred as JPEG) and one with transparency.
    QImage translucent = discImage().convertToFormat(QImage::Format_ARGB32);
    // The ten left columns become partly transparent, with alpha from 5 at x = 0 to 230 at x = 9,
    // and coloured. At alpha 5 a trip through premultiplied pixels would already change the
    // colour, which the final pixel-for-pixel comparison would reveal.
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            if (x < 10)
                translucent.setPixel(x, y, qRgba(x * 20, 40, 200 - y * 5, 5 + 25 * x));
    const struct { const char* name; QImage image; } cases[] = {{"opaque", discImage()}, {"translucent", translucent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage& given = c.image;
        const QImage original = given.convertToFormat(QImage::Format_ARGB32);
        const vHiddenLayer layer(sourcePicture(), TPict(given, 1.0, 1.0), nullptr);
        layer.setBlur(6);
        runPasses(layer);
        // Makes sure the displayed picture really is blurred; otherwise getting the original back
        // at the end would prove nothing.
        ASSERT_NE(layer.hiddenPict().image().convertToFormat(QImage::Format_ARGB32), original);
        TLrSection model;
        model->add(layer);
        layer->setOwner(model);

        QDomDocument doc;
        const QDomElement first = saved(model, doc);
        const TLrSection read = readSection(first);
        const vHiddenLayer back = layerIn(read);
        ASSERT_NE(back.hiddenData(), nullptr);
        EXPECT_EQ(back.blur(), 6);

        // Saving what was read writes the same hidden-picture bytes.
        QDomDocument again;
        const QDomElement second = saved(read, again);
        // Compressing a decoded JPEG again commonly alters its bytes, so equal texts show that
        // reading and saving do not wear the picture down.
        EXPECT_EQ(textsOf(second, QStringLiteral("HiddenPict")), textsOf(first, QStringLiteral("HiddenPict")));
        const QStringList originals = textsOf(first, QStringLiteral("HiddenOriginal"));
        // Checked before the lists are compared, because two empty lists would be equal too.
        ASSERT_EQ(originals.size(), 1);
        EXPECT_EQ(textsOf(second, QStringLiteral("HiddenOriginal")), originals);

        // Blurring less and then not at all gives the user's picture back, pixel for pixel.
        back.setBlur(2);
        runPasses(back);
        const QImage less = back.hiddenPict().image().convertToFormat(QImage::Format_ARGB32);
        EXPECT_NE(less, original);
        back.setBlur(0);
        runPasses(back);
        EXPECT_EQ(back.hiddenPict().image().convertToFormat(QImage::Format_ARGB32), original);
        read->clearAll();
        model->clearAll();
    }
}

// Each change damages the kept picture's element in one way: a radius that is negative or no
// number, another format name, or unusable content. In every case the read must succeed and fall
// back to the blurred picture with radius 0.
TEST(HiddenLayer, ASpoiltOriginalIsLeftOutAndTheLayerReadsAsBefore)
{
    const vHiddenLayer layer(sourcePicture(), hiddenPicture(), nullptr);
    layer.setBlur(6);
    runPasses(layer);
    TLrSection model;
    model->add(layer);
    layer->setOwner(model);
    const std::function<void(QDomElement&)> spoil[] = {
        [](QDomElement& e) { e.setAttribute(QStringLiteral("blur"), QStringLiteral("-1")); },
        [](QDomElement& e) { e.setAttribute(QStringLiteral("blur"), QStringLiteral("many")); },
        [](QDomElement& e) { e.setAttribute(QStringLiteral("pict_format"), QStringLiteral("jpg")); },
        [](QDomElement& e) { e.firstChild().toCDATASection().setData(QStringLiteral("not*base64")); },
        [](QDomElement& e) { e.firstChild().toCDATASection().setData(QStringLiteral("AAAAAA==")); },
    };
    for (const auto& change : spoil) {
        QDomDocument doc;
        // Saved anew for every change, since the change edits the tree itself: original is a
        // handle into element, not a copy.
        QDomElement element = saved(model, doc);
        QDomElement original = element.elementsByTagName(QStringLiteral("HiddenOriginal")).at(0).toElement();
        ASSERT_FALSE(original.isNull());
        change(original);
        const TLrSection read = readSection(element);
        const vHiddenLayer back = layerIn(read);
        ASSERT_NE(back.hiddenData(), nullptr);
        EXPECT_EQ(back.blur(), 0);
        // With the original left out, the blurred picture as read becomes the base. Blurring by 2
        // and back to 0 must return to this image, not to the sharp disc.
        const QImage asRead = back.hiddenPict().image().convertToFormat(QImage::Format_ARGB32);
        back.setBlur(2);
        runPasses(back);
        back.setBlur(0);
        runPasses(back);
        EXPECT_EQ(back.hiddenPict().image().convertToFormat(QImage::Format_ARGB32), asRead);
        read->clearAll();
    }
    model->clearAll();
}

TEST(HiddenLayer, PartsAFileLacksAreMadeWithTheDefaults)
{
    // Made by the factory, never read: whole.
    const vHiddenLayer made(TGraphicsBase(TObjects::createObject(HiddenLayerType)));
    expectWhole(made);
    // The two meshes alone: the factory has no picture to add, unlike the constructor that takes
    // one and ends up with three children.
    EXPECT_EQ(made->getChildsCount(), 2);

    const ZevuroDiziziProjectData w = wizardRecord();
    const vHiddenLayer layer(sourcePicture(), hiddenPicture(), &w);
    QDomDocument doc;
    StorageData saving;
    const QDomElement full = layer->createDomElement(QStringLiteral("HiddenLayer"), doc, &saving);

    struct Case
    {
        const char* name;
        std::function<void(QDomElement&)> cut;
        // Which of the wizard's values survive the cut. The secret and external grids share the
        // background mesh, so keepsSecret also decides whether the threshold is 100 or the default
        // 127.
        bool keepsSecret, keepsValidation;
    };
    const Case cases[] = {
        {"no_objects", [](QDomElement& e) { e.removeChild(e.firstChildElement("Objects")); }, false, false},
        {"no_validation_mesh",
         [](QDomElement& e) {
             QDomElement objects = e.firstChildElement("Objects");
             // The validation mesh is the last child of the layer, so it is the last element here.
             // Without it only its own thickness falls back, from 0.35 to 0.5.
             QDomElement last = objects.lastChildElement();
             objects.removeChild(last);
         },
         true, false},
        {"background_renamed_and_emptied",
         [](QDomElement& e) {
             // The first FreeMesh is the background. Taking out its inner Objects removes the
             // secret and external grids, so thickness goes back to 0.9, while the untouched
             // validation mesh keeps 0.35.
             QDomElement background = e.firstChildElement("Objects").firstChildElement("FreeMesh");
             background.setAttribute("caption", "Renamed");
             background.removeChild(background.firstChildElement("Objects"));
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A deep clone, so that one case's cut does not carry over into the next.
        QDomElement element = full.cloneNode(true).toElement();
        c.cut(element);
        StorageData reading;
        const vHiddenLayer back(TGraphicsBase(vEnvironment::readObject(element, &reading)));
        ASSERT_NE(back.hiddenData(), nullptr);
        expectWhole(back);
        EXPECT_DOUBLE_EQ(back.thickness(), c.keepsSecret ? 1.25 : 0.9);
        EXPECT_DOUBLE_EQ(back.validationThickness(), c.keepsValidation ? 0.35 : 0.5);
        EXPECT_EQ(back.extThreshold(), c.keepsSecret ? 100 : 127);
    }
}

// The meshes a read makes for a file that lacks them save what the next read
// gives back: a second save writes them as the first did.
TEST(HiddenLayer, MeshesMadeForAFileSaveAsTheyReadBack)
{
    const vHiddenLayer layer(sourcePicture(), hiddenPicture(), nullptr);
    QDomDocument doc;
    QDomElement element = saved(layer, doc);
    // Removes the layer's own Objects and with it both meshes, which forces the read to make them.
    element.removeChild(element.firstChildElement(QStringLiteral("Objects")));
    // Gathers name=value for the attributes of both meshes in one list. object_id is skipped, as
    // it identifies an object within a save and is no property of the mesh.
    const auto meshAttributes = [](const QDomElement& e) {
        QStringList out;
        const QDomNodeList meshes = e.elementsByTagName(QStringLiteral("FreeMesh"));
        for (int i = 0; i < meshes.size(); ++i) {
            const QDomNamedNodeMap attributes = meshes.at(i).attributes();
            for (int k = 0; k < attributes.size(); ++k) {
                const QDomAttr a = attributes.item(k).toAttr();
                if (a.name() != QLatin1String("object_id"))
                    out.append(a.name() + QLatin1Char('=') + a.value());
            }
        }
        // A QDomNamedNodeMap promises no order, so the list is sorted before it is compared.
        out.sort();
        return out;
    };
    StorageData reading;
    const TGraphicsBase first(vEnvironment::readObject(element, &reading));
    ASSERT_FALSE(first.isNull());
    QDomElement once = saved(first, doc);
    StorageData rereading;
    const TGraphicsBase second(vEnvironment::readObject(once, &rereading));
    ASSERT_FALSE(second.isNull());
    // Guards the comparison below: with no meshes written, both lists would be empty and equal.
    EXPECT_EQ(once.elementsByTagName(QStringLiteral("FreeMesh")).size(), 2);
    EXPECT_EQ(meshAttributes(saved(second, doc)), meshAttributes(once));
}

// A reader takes the factory's layer, whose default meshes hold grids that
// name them as owner, and reads the file into it: the defaults it drops must
// be closed, or every hidden-image layer read leaks them.
TEST(HiddenLayer, ReadingIntoTheFactorysLayerFreesTheDefaultsItDrops)
{
    // Runs once with a bare element that holds nothing but its type, and once with a fully saved
    // layer, because the factory's defaults have to go in both cases.
    for (const bool withParts : {false, true}) {
        SCOPED_TRACE(withParts);
        QDomDocument doc;
        QDomElement element = doc.createElement(QStringLiteral("HiddenLayer"));
        element.setAttribute(QStringLiteral("type"), QString::number(HiddenLayerType));
        if (withParts) {
            const vHiddenLayer saved(TGraphicsBase(TObjects::createObject(HiddenLayerType)));
            StorageData saving;
            element = saved->createDomElement(QStringLiteral("HiddenLayer"), doc, &saving);
            saved->clearAll();
        }
        const vHiddenLayer layer(TGraphicsBase(TObjects::createObject(HiddenLayerType)));
        // Holds the default mesh across the read, so that its reference count and children can
        // still be examined after the layer has dropped it.
        const TFreeMesh factoryMesh = layer.backgroundMesh();
        ASSERT_FALSE(factoryMesh.isNull());
        StorageData reading;
        ASSERT_TRUE(layer->readData(element, &reading));
        expectWhole(layer);
        EXPECT_NE(layer.backgroundMesh(), factoryMesh);
        // A count of 1 is the test's own handle. A higher one would mean that the layer or one of
        // the old grids still holds the mesh and it would never be freed.
        EXPECT_EQ(int(factoryMesh.data()->ref.loadRelaxed()), 1) << "something still holds the dropped mesh";
        // The dropped mesh must also have let go of its grids, since they name it as their owner.
        EXPECT_TRUE(factoryMesh->GraphicsGroupData::children().isEmpty());
        layer->clearAll();
    }
}

TEST(HiddenLayer, ANewHiddenPictureIsAddedOnceAndBlurredFromItsOwnImage)
{
    const TPict first = hiddenPicture();
    const vHiddenLayer layer(sourcePicture(), first, nullptr);
    // Setting the picture the layer already has must not add it a second time, so the count stays
    // at 3.
    layer.setHiddenPict(first);
    EXPECT_EQ(layer->getChildsCount(), 3);

    QImage plain(20, 10, QImage::Format_ARGB32);
    plain.fill(Qt::red);
    const TPict second(plain, 1.0, 1.0);
    layer.setHiddenPict(second);
    // The earlier picture is not removed: it remains a child next to the new one, and hiddenPict()
    // alone tells which of them is in use.
    EXPECT_EQ(layer->getChildsCount(), 4);
    EXPECT_GE(layer->getChildIndex(first), 0);
    EXPECT_EQ(layer.hiddenPict(), second);
    // With no blur the pass writes the kept image back. Getting the plain red one shows that the
    // kept image was replaced along with the picture and not left over from the disc.
    layer.setBlur(0);
    runPasses(layer);
    EXPECT_EQ(second.image().convertToFormat(QImage::Format_ARGB32), plain);
}

// A default-built wrapper is not null: it holds an ordinary section without hidden data. Setters
// on it do nothing, numeric getters give 0 and picture or mesh getters give null, so callers test
// hiddenData() and not isNull() to tell the two apart.
TEST(HiddenLayer, APlainSectionAnswersNothingAndIsLeftAlone)
{
    const vHiddenLayer plain;
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain->objectType(), 0x1000182u);
    EXPECT_EQ(plain.hiddenData(), nullptr);
    plain.setThickness(3.0);
    plain.setInterval(3.0);
    plain.setHiddenPict(hiddenPicture());
    EXPECT_EQ(plain.thickness(), 0.0);
    EXPECT_TRUE(plain.hiddenPict().isNull());
    EXPECT_TRUE(plain.backgroundMesh().isNull());
    EXPECT_EQ(plain->getChildsCount(), 0);
}
