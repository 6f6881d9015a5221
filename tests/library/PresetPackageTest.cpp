// Preset packages: what a ".prstx" file keeps, how templates are copied into
// and out of a preset, and the odd elements older and broken files carry.

#include "PresetTestSupport.h"
#include "support/ObjStreamBuilder.h"

#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TBigPict.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TSigmoidStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace presettest;

namespace {

// Builds preset packages in memory or as literal XML, writes and reads them, then compares the
// result with its source by object fields, by objectXml text and by the canonical bytes of a
// second write. Presets come from makePreset, fed by rows of presetCases that the tests also pick
// by index, so reordering those rows changes what the tests cover. Other tests pin down which
// operations copy templates, when the continuity picture travels with a copy, and what becomes of
// children or elements that are no proper presets. Each test that writes files does so in its own
// temporary directory.
TLinearStrokesTemplate linear(double angle, double interval)
{
    TLinearStrokesTemplate t;
    t->angle = angle;
    t->interval = interval;
    t->base_width = 0.25;
    return t;
}

// Opaque pictures are stored as JPEG: equal within the codec's loss.
bool nearlyEqual(const QImage& a, const QImage& b)
{
    // Must come first: the loops run over a's bounds only, so a smaller b would be read outside
    // its pixels.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Each channel may be off by 24: 99 against 120 passes, 99 against 124 does not. Alpha
            // is not compared, which suits opaque pictures only.
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24
                || std::abs(qBlue(p) - qBlue(q)) > 24)
                return false;
        }
    return true;
}

// A smooth ramp that never leaves the byte range: the last pixel (23, 15) is (230, 225, 99).
// Gentle steps keep the JPEG loss small enough for nearlyEqual; a larger picture with the same
// factors would pass 255.
QImage continuityImage()
{
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 15, 99));
    return image;
}

// The rows are filled by position, so the order of the fields here is part of the tables that use
// them.
struct PresetCase {
    const char* caption;
    // An empty list gives a preset without templates, and continuity then has no effect.
    QList<double> angles; // one linear template per angle
    bool continuity;      // the first template carries a continuity picture
    bool preview;
};

// Intervals count up from 2.0 with the position, so angles {30, 120} get intervals 2.0 and 3.0.
// Tests use these values to tell which template stands where.
vPresetTemplate makePreset(const PresetCase& c)
{
    vPresetTemplate preset = vPresetTemplate::createInstance();
    preset->setCaption(QString::fromUtf8(c.caption));
    for (int i = 0; i < c.angles.size(); ++i) {
        TLinearStrokesTemplate t = linear(c.angles[i], 2.0 + i);
        if (c.continuity && i == 0)
            t->continuity_pict = TPict(continuityImage(), 1.0, 1.0);
        preset->templatesGroup()->add(t);
    }
    if (c.preview)
        preset.setPreviewPreset(halfDarkImage(40, 30));
    return preset;
}

// Tests rely on the positions: 0 has the continuity picture, 1 is empty, 2 has a preview. The list
// is built on the first call and lives on, so references to its rows stay valid.
const QList<PresetCase>& presetCases()
{
    static const QList<PresetCase> cases = {
        {"Linear with picture", {30.0, 120.0}, true, false},
        {"Empty", {}, false, false},
        {"With preview", {75.0}, false, true},
    };
    return cases;
}

TEST(PresetPackage, RoundTripKeepsCaptionsOrderKindsParametersPicturesAndPreviews)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.prstx"));
    const QString second = dir.filePath(QStringLiteral("b.prstx"));

    vPresetsPackage package = vPresetsPackage::createInstance();
    package->setCaption(QStringLiteral("My package"));
    // Keeps the presets as built, so that what comes back from the file can be compared with them
    // and not only with the table.
    QList<vPresetTemplate> written;
    for (const PresetCase& c : presetCases()) {
        written << makePreset(c);
        package->add(written.last());
    }
    ASSERT_TRUE(writePackage(package, first));

    bool ok = false;
    vPresetsPackage back = readPackage(first, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->objectType(), 0x1000113u);
    EXPECT_EQ(back->caption(), QStringLiteral("My package"));
    // Fatal on a mismatch, because the loop below indexes the children by the table's rows.
    ASSERT_EQ(back->children().size(), presetCases().size());
    for (int i = 0; i < presetCases().size(); ++i) {
        const PresetCase& c = presetCases()[i];
        SCOPED_TRACE(c.caption);
        vPresetTemplate preset(back->children()[i]);
        ASSERT_EQ(preset->objectType(), 0x1000112u);
        EXPECT_EQ(preset->caption(), QString::fromUtf8(c.caption));
        const QList<TGraphicsBase> templates = preset->templatesGroup()->children();
        // Also fatal: the inner loop indexes the angles and the original templates with the same
        // k.
        ASSERT_EQ(templates.size(), c.angles.size());
        const QList<TGraphicsBase> original = written[i]->templatesGroup()->children();
        for (int k = 0; k < templates.size(); ++k) {
            TLinearStrokesTemplate t(templates[k]);
            ASSERT_EQ(t->objectType(), original[k]->objectType());
            EXPECT_DOUBLE_EQ(t->angle, c.angles[k]);
            // Mirrors the interval makePreset gives by position, so templates read back in another
            // order would show here.
            EXPECT_DOUBLE_EQ(t->interval, 2.0 + k);
            EXPECT_DOUBLE_EQ(t->base_width, 0.25);
            // Covers whatever else objectXml writes, beyond the three parameters checked one by
            // one.
            EXPECT_EQ(objectXml(t).toStdString(), objectXml(original[k]).toStdString());
        }
        if (c.continuity) {
            TLinearStrokesTemplate t(templates[0]);
            ASSERT_FALSE(t->continuity_pict.isNull());
            // The picture is opaque and goes through JPEG, so exact equality would be too strict
            // here.
            EXPECT_TRUE(nearlyEqual(t->continuity_pict->image(), continuityImage()));
        }
        EXPECT_EQ(preset->preview().isNull(), !c.preview);
        if (c.preview) {
            const QImage image = TPict(preset->preview())->image();
            EXPECT_EQ(image.size(), QSize(40, 30));
            // The lower part, row 25 of 30, must still be transparent. The upper pixel is compared
            // exactly, and since qRgb sets alpha to 255 it must also be fully opaque; the
            // tolerance for opaque pictures is not used for a preview.
            EXPECT_EQ(qAlpha(image.pixel(5, 25)), 0);
            EXPECT_EQ(image.pixel(5, 5), qRgb(20, 30, 40));
        }
    }

    // Writing what was just read must give the same canonical content, so reading may lose nothing
    // that writing stores.
    ASSERT_TRUE(writePackage(back, second));
    const QByteArray one = canonical(readAll(first));
    // Two empty results would compare equal and prove nothing.
    ASSERT_FALSE(one.isEmpty());
    EXPECT_EQ(one, canonical(readAll(second)));
}

TEST(PresetPackage, FileLayoutPutsTemplatesThenOneEmptyTrailingPreviewIcon)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.prstx"));
    vPresetsPackage package = vPresetsPackage::createInstance();
    package->add(makePreset(presetCases()[2]));
    package->add(makePreset(presetCases()[1]));
    ASSERT_TRUE(writePackage(package, path));
    const QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.startsWith("<?xml"));

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("Presets"));
    // The file holds types in decimal: 16777491 is 0x1000113, the package type.
    EXPECT_EQ(root.attribute(QStringLiteral("type")), QStringLiteral("16777491"));
    const QDomElement objects = root.firstChildElement(QStringLiteral("Objects"));
    // The loop's first preset lands in withPreview because that list is still empty, and the next
    // one in without. This depends on the preset with the preview being added first.
    QStringList withPreview;
    QStringList without;
    for (QDomElement p = objects.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        EXPECT_EQ(p.tagName(), QStringLiteral("PresetTemplate"));
        QStringList children;
        for (QDomElement c = p.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            children << c.tagName();
        // The closing icon is bare even when the preset has a preview. The picture then sits in
        // another PreviewIcon ahead of Templates, so a reader meets the tag twice and must not let
        // the empty one wipe the first.
        const QDomElement last = p.lastChildElement();
        EXPECT_EQ(last.tagName(), QStringLiteral("PreviewIcon"));
        EXPECT_FALSE(last.hasAttributes());
        EXPECT_FALSE(last.hasChildNodes());
        // 16777472 is 0x1000100, the type of a plain group.
        EXPECT_EQ(p.firstChildElement(QStringLiteral("Templates")).attribute(QStringLiteral("type")),
                  QStringLiteral("16777472"));
        (withPreview.isEmpty() ? withPreview : without) = children;
    }
    EXPECT_EQ(withPreview, (QStringList{"PreviewIcon", "Templates", "PreviewIcon"}));
    EXPECT_EQ(without, (QStringList{"Templates", "PreviewIcon"}));
}

// The two directions differ: building a preset from a strokes group copies its templates without
// their continuity pictures, while templates() copies them with the pictures.
TEST(PresetPackage, PresetFromStrokesGroupDropsPicturesButTemplatesKeepsThem)
{
    TStrokesGroup group;
    TLinearStrokesTemplate t = linear(15.0, 3.0);
    t->continuity_pict = TPict(continuityImage(), 1.0, 1.0);
    group->addTemplate(t);
    group->addTemplate(linear(105.0, 4.0));

    vPresetTemplate preset(group);
    EXPECT_TRUE(preset->caption().isEmpty());
    EXPECT_TRUE(preset->preview().isNull());
    const QList<TGraphicsBase> own = preset->templatesGroup()->children();
    ASSERT_EQ(own.size(), 2);
    // The preset must hold objects of its own; otherwise clearing the picture would also clear it
    // in the group, which is checked further down.
    EXPECT_NE(own[0].data(), t.data());
    EXPECT_TRUE(TLinearStrokesTemplate(own[0])->continuity_pict.isNull());
    EXPECT_DOUBLE_EQ(TLinearStrokesTemplate(own[1])->angle, 105.0);
    // The group is left as it was.
    EXPECT_FALSE(t->continuity_pict.isNull());
    EXPECT_EQ(group->children().size(), 2);

    // A picture the preset does hold travels with every copy.
    TLinearStrokesTemplate(own[0])->continuity_pict = TPict(continuityImage(), 1.0, 1.0);
    const QList<TGraphicsBase> copies = preset.templates();
    ASSERT_EQ(copies.size(), 2);
    ASSERT_FALSE(TLinearStrokesTemplate(copies[0])->continuity_pict.isNull());
    EXPECT_TRUE(nearlyEqual(TLinearStrokesTemplate(copies[0])->continuity_pict->image(), continuityImage()));

    // The braces matter: with parentheses the compiler would take this line for a function
    // declaration. A group without templates gives a preset without templates.
    vPresetTemplate empty{TStrokesGroup()};
    EXPECT_TRUE(empty.templates().isEmpty());
}

TEST(PresetPackage, EachCallOfTemplatesGivesItsOwnObjects)
{
    vPresetTemplate preset = makePreset({"p", {10.0, 80.0}, false, false});
    // Taken before any copy is made or changed, and compared at the end to show that the preset
    // itself was not touched.
    const QString before = objectXml(preset->templatesGroup());
    const QList<TGraphicsBase> a = preset.templates();
    const QList<TGraphicsBase> b = preset.templates();
    ASSERT_EQ(a.size(), 2);
    ASSERT_EQ(b.size(), 2);
    const QList<TGraphicsBase> own = preset->templatesGroup()->children();
    for (int i = 0; i < 2; ++i) {
        // No object may be shared between the two calls or with the preset, so all three pairs are
        // compared by address.
        EXPECT_NE(a[i].data(), b[i].data());
        EXPECT_NE(a[i].data(), own[i].data());
        EXPECT_NE(b[i].data(), own[i].data());
        // A copy has the content of its source but no object id.
        EXPECT_FALSE(a[i]->hasObjectId());
        EXPECT_EQ(objectXml(a[i]).toStdString(), objectXml(own[i]).toStdString());
    }
    // Changes to the first set must not reach the second: b[0] keeps angle 10, and b[1] keeps
    // interval 3.0, which is 2.0 plus its position 1.
    TLinearStrokesTemplate(a[0])->angle = 55.0;
    TLinearStrokesTemplate(a[1])->interval = 9.0;
    EXPECT_DOUBLE_EQ(TLinearStrokesTemplate(b[0])->angle, 10.0);
    EXPECT_DOUBLE_EQ(TLinearStrokesTemplate(b[1])->interval, 3.0);
    EXPECT_EQ(objectXml(preset->templatesGroup()), before);
}

// The root's type is not checked: a package written from a plain group reads
// like a package object.
TEST(PresetPackage, PlainGroupRootReadsLikePackageRoot)
{
    QTemporaryDir dir;
    const QString plainPath = dir.filePath(QStringLiteral("plain.prstx"));
    const QString packagePath = dir.filePath(QStringLiteral("package.prstx"));
    // A handle constructed by default holds a plain group, type 0x1000100; createInstance gives
    // the package type.
    vPresetsPackage plain;
    EXPECT_EQ(plain->objectType(), 0x1000100u);
    vPresetsPackage package = vPresetsPackage::createInstance();
    // The loop works on copies of the handles, yet plain and package are filled, because a copied
    // handle refers to the same object.
    for (vPresetsPackage p : {plain, package}) {
        p->setCaption(QStringLiteral("Same"));
        p->add(makePreset(presetCases()[0]));
        p->add(makePreset(presetCases()[2]));
    }
    ASSERT_TRUE(writePackage(plain, plainPath));
    ASSERT_TRUE(writePackage(package, packagePath));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(readAll(plainPath)));
    // The plain type really reaches the file, so the two files differ at the root before they are
    // read.
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("type")), QStringLiteral("16777472"));

    const vPresetsPackage a = readPackage(plainPath);
    const vPresetsPackage b = readPackage(packagePath);
    const QString again = dir.filePath(QStringLiteral("a.prstx"));
    const QString again2 = dir.filePath(QStringLiteral("b.prstx"));
    // Compares what was read, not the first files, whose root types differ.
    ASSERT_TRUE(writePackage(a, again));
    ASSERT_TRUE(writePackage(b, again2));
    EXPECT_EQ(a->children().size(), 2);
    EXPECT_EQ(canonical(readAll(again)), canonical(readAll(again2)));
    EXPECT_FALSE(canonical(readAll(again)).isEmpty());
}

// A package may list objects of any kind; the browser takes every child for
// a preset. Only presets are kept, whatever group reads the file, and the
// log says what was dropped.
TEST(PresetPackage, ChildrenThatAreNoPresetsAreDroppedAndNamed)
{
    QTemporaryDir dir;
    const QString mixed = dir.filePath(QStringLiteral("mixed.prstx"));
    QFile file(mixed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Presets are 0x1000112 (16777490); a project group is 0x1000111
    // (16777489) and a curve 0x1002400 (16786432).
    file.write("<Presets type=\"16777491\" caption=\"Mixed\"><Objects>"
               "<PresetTemplate type=\"16777490\" caption=\"one\"/>"
               "<PresetTemplate type=\"16777489\" caption=\"group\"/>"
               "<PresetTemplate type=\"16777490\" caption=\"two\"/>"
               "<Curve type=\"16786432\" caption=\"curve\"><Nodes/></Curve>"
               "</Objects></Presets>");
    // Closing flushes the buffered bytes, which must be on disk before the cases open the file by
    // its path.
    file.close();

    // Pairs one file with one way of reading it. The reader fills its second argument with a new
    // package, so the kind of group that reads is part of the case.
    struct Case
    {
        const char* name;
        QString path;
        std::function<bool(const QString&, vPresetsPackage&)> read;
        QStringList captions;
        // The number of dropped objects the warning must state.
        int droppedNamed;
    };
    const auto packageRead = [](const QString& path, vPresetsPackage& out) {
        out = vPresetsPackage::createInstance();
        return out.readFile(path);
    };
    const auto plainRead = [](const QString& path, vPresetsPackage& out) {
        out = vPresetsPackage();
        return out.readFile(path);
    };
    // Calls the read of the object itself, reached through the arrow, instead of the handle's
    // readFile, so the filtering has to work on this path too.
    const auto packageObjectRead = [](const QString& path, vPresetsPackage& out) {
        out = vPresetsPackage::createInstance();
        return out->readDataFromFile(path);
    };
    // The kept presets stay in file order although a dropped group stood between them.
    const QStringList both{QStringLiteral("one"), QStringLiteral("two")};
    const QString found = testsupport::dataPath("project-group-in-package.prstx");
    const Case cases[] = {
        {"package", mixed, packageRead, both, 2},
        {"plain group", mixed, plainRead, both, 2},
        {"package object read by itself", mixed, packageObjectRead, both, 2},
        {"the fuzzers' file", found, packageRead, {}, 1},
        {"the fuzzers' file, plain group", found, plainRead, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop and before the read, so that it is listening when the warning comes
        // and belongs to this case.
        testsupport::WarningLog log;
        vPresetsPackage package;
        ASSERT_TRUE(c.read(c.path, package));
        QStringList captions;
        for (const TGraphicsBase& child : package->children()) {
            EXPECT_EQ(child->objectType(), 0x1000112u);
            // Checks the C++ class as well as the type number. The tag alone says little: the
            // child named "group" is a PresetTemplate element whose type is that of a project
            // group.
            EXPECT_NE(dynamic_cast<PresetTemplateData*>(child.vxGraphics::data()), nullptr);
            captions.append(child->caption());
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_TRUE(log.contains(QStringLiteral("dropped %1 object(s) that are no presets").arg(c.droppedNamed)))
            << log.all().toStdString();
        // The type numbers are checked only for the file spelled out above, where the dropped
        // kinds are known.
        if (c.path == mixed) {
            EXPECT_TRUE(log.contains(QStringLiteral("0x1000111"))) << log.all().toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("0x1002400"))) << log.all().toStdString();
        }
        // Every kept child serves as a preset.
        for (const TGraphicsBase& child : package->children())
            EXPECT_TRUE(vPresetTemplate(child).templates().isEmpty());
    }
}

// Hand-made elements: previews that are only the trailer, and presets whose
// "Templates" is missing or unreadable.
TEST(PresetPackage, OddPresetElements)
{
    // The body is the XML placed inside a PresetTemplate element; preview tells whether a preview
    // is expected after reading.
    struct Case {
        const char* name;
        const char* body;
        bool preview;
    };
    const QList<Case> cases = {
        {"only the trailer", "<Templates type=\"16777472\"><Objects/></Templates><PreviewIcon/>", false},
        {"no Templates", "<PreviewIcon/>", false},
        {"unreadable Templates", "<Templates type=\"abc\"><Objects/></Templates><PreviewIcon/>", false},
        {"Templates of a curve kind", "<Templates type=\"16777218\"/><PreviewIcon/>", false},
        {"no children", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QStringLiteral("<PresetTemplate type=\"16777490\" caption=\"x\">%1</PresetTemplate>")
                                       .arg(QString::fromUtf8(c.body))));
        QDomElement element = doc.documentElement();
        StorageData storage;
        // Reads the element directly, without a package around it. However poor the body, the
        // outcome must be a preset and not a null object.
        const vPresetTemplate preset(vEnvironment::readObject(element, &storage));
        ASSERT_FALSE(preset.isNull());
        EXPECT_EQ(preset->caption(), QStringLiteral("x"));
        EXPECT_EQ(preset->preview().isNull(), !c.preview);
        // The group exists even when Templates is absent or cannot be read, so code that uses a
        // preset can count on it.
        ASSERT_FALSE(preset->templatesGroup().isNull());
        EXPECT_TRUE(preset.templates().isEmpty());
        // It still writes and renders.
        EXPECT_FALSE(objectXml(preset).isEmpty());
        // With no templates to draw, the preview must still come back in the size asked for.
        const QImage image = preset->renderPreview(QSize(32, 32), nullptr);
        EXPECT_EQ(image.size(), QSize(32, 32));
    }
}

// The older built-in files: an identity transform and every attribute on
// every object, and previews in the older picture form.
TEST(PresetPackage, OlderFormReads)
{
    bool ok = false;
    const vPresetsPackage package = readPackage(testsupport::dataPath("older_form.prstx"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(package->caption(), QStringLiteral("Older"));
    ASSERT_EQ(package->children().size(), 2);
    const vPresetTemplate first(package->children()[0]);
    EXPECT_EQ(first->caption(), QStringLiteral("Wave"));
    EXPECT_TRUE(first->transform().isIdentity());
    ASSERT_FALSE(first->preview().isNull());
    const QImage icon = TPict(first->preview())->image();
    EXPECT_EQ(icon.size(), QSize(4, 2));
    // The bottom-left pixel is transparent and the top-left one has full red, so both alpha and
    // colour survive the older picture form.
    EXPECT_EQ(qAlpha(icon.pixel(0, 1)), 0);
    EXPECT_EQ(qRed(icon.pixel(0, 0)), 255);
    const QList<TGraphicsBase> templates = first.templates();
    ASSERT_EQ(templates.size(), 1);
    EXPECT_DOUBLE_EQ(TLinearStrokesTemplate(templates[0])->angle, 30.0);
    const vPresetTemplate second(package->children()[1]);
    EXPECT_EQ(second->caption(), QStringLiteral("Sky"));
    EXPECT_TRUE(second->preview().isNull());
    ASSERT_EQ(second.templates().size(), 1);
    // Takes the expected type from a fresh sigmoid template, so no number has to be repeated here.
    EXPECT_EQ(second.templates()[0]->objectType(), TSigmoidStrokesTemplate()->objectType());
}

} // namespace
