/*
 * Checks that stroke templates survive saving and loading, both as XML elements and from an older
 * binary stream. The usual path is to create a template with no current document, change it, turn
 * it into a DOM element, read that back with a fresh storage context and compare the two. Other
 * cases feed hand-written XML or byte records to the reader to pin down what missing, malformed or
 * wrongly typed input gives. Where strokes are built, it is done over one square form with a fixed
 * random seed, so that two builds can be compared. References between objects are resolved through
 * StorageData, so elements that name each other are read with the same one.
 */
#include "templates/TLinearStrokesTemplate.h"

#include "PictTestSupport.h"
#include "TemplateTestSupport.h"

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/XmlWriting.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "support/ObjStreamBuilder.h"
#include "support/XmlTreeDifference.h"
#include "templates/FormCalculator.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <type_traits>

using namespace templatetest;
using testsupport::StreamBuilder;

namespace {

// The XML texts below spell these same kinds in decimal: 0x1001101 is 16781569, 0x1002400 is
// 16786432 and 0x1000100 is 16777472. A change here has to be made in those texts as well.
const unsigned int LinearType = 0x1001101u;
const unsigned int CurveType = 0x1002400u;
const unsigned int PlainGroupType = 0x1000100u;
const double Side = 100.0;

// The scope object lives until the return value has been made, so the constructor runs with an
// empty current document, and the previous state is not touched beyond this call.
TLinearStrokesTemplate newTemplate()
{
    CurrentDocumentScope none{TGraphicsBase()};
    return TLinearStrokesTemplate();
}

// Gives null when the object is of another kind, so callers check the result before using it. The
// pointer is not an owning one: the handle it came from must stay alive while it is used.
StrokesTemplateData* templateOf(const TGraphicsBase& object)
{
    return dynamic_cast<StrokesTemplateData*>(object.data());
}

// Tag name and content both come from the object's own kind, as in a real save. The object must
// not be null, since it is dereferenced at once.
QDomElement elementOf(const TGraphicsBase& object, QDomDocument& doc, StorageData& storage)
{
    return object->createDomElement(TObjects::typeToStr(object->objectType()), doc, &storage);
}

// The storage is new for each call, so an href_id can only find objects read within this same
// element. The class of the result follows from the type attribute and not from the tag, which is
// why the texts below can use tags such as T or G.
TGraphicsBase readBack(QDomElement element)
{
    StorageData storage;
    return TGraphicsBase(vEnvironment::readObject(element, &storage));
}

// The caller supplies the document so that it outlives the returned element. Whatever the document
// held before is replaced. A parse error is reported with the text but does not stop the test,
// because the fatal gtest assertions cannot be used in a function that returns a value.
QDomElement parsed(QDomDocument& doc, const QString& xml)
{
    EXPECT_TRUE(doc.setContent(xml)) << xml.toStdString();
    return doc.documentElement();
}

// A one-cell form whose four edges are straight lines of length Side.
struct SquareForm
{
    FormCalculator form;

    // The four corners are given once and the outline is flagged as closed, which supplies the
    // fourth edge from (0, Side) back to (0, 0). The transform is initialised last, as it needs
    // the grid. A failed grid is only recorded, since a constructor cannot use the fatal
    // assertions.
    SquareForm()
    {
        const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(Side, 0), QPointF(Side, Side),
                                              QPointF(0, Side)},
                             true);
        EXPECT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
        form._init_transform();
    }
};

// Every step over the square form and a picture laid over it; the jitter of
// the line ends repeats.
void buildAll(const TStrokesTemplate& t, FormCalculator& form)
{
    RenderStrokesData ctx;
    ctx.formCalculator = &form;
    // 63 is binary 111111, so the six lowest step bits are all set.
    ctx.stepMask = 63;
    ctx.sourcePict = TPict(pictsupport::noise(50, 50, 17), 0.5, 0.5);
    // Seeding right before the build makes the random sequence independent of what ran earlier.
    // Without it two builds of equal templates would differ in their line ends and could not be
    // compared point by point.
    std::srand(4711);
    t.buildStrokes(&ctx);
}

// The source lines a new linear template builds over the square form.
int freshLineCount()
{
    // The count is worked out by a real build instead of being written down as a number, so the
    // tests that use it keep holding when the defaults of a new template change.
    SquareForm square;
    const TLinearStrokesTemplate t = newTemplate();
    t.setNeedRender(RenderSources);
    buildAll(t, square.form);
    // A lower bound keeps the comparisons meaningful: if nothing were built, a broken template
    // with no lines would otherwise match this count.
    EXPECT_GT(t->source_curves->getChildsCount(), 30);
    return t->source_curves->getChildsCount();
}

using testsupport::IdNumbers;
using testsupport::difference;

// The text with its object ids numbered by first appearance.
QByteArray canonicalIds(const QByteArray& bytes)
{
    // Both attributes go through the same numbering, so a reference keeps pointing to its object:
    // if 17 is the first id met, each object_id="17" and href_id="17" gets the same first number.
    // Two texts then come out equal when they differ only in how ids were handed out.
    const QString text = QString::fromUtf8(bytes);
    const QRegularExpression re(QStringLiteral("(object_id|href_id)=\"(\\d+)\""));
    IdNumbers ids;
    QString out;
    int last = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous match and this one, then the attribute with its new
        // number.
        out += text.mid(last, m.capturedStart() - last) + m.captured(1) + QStringLiteral("=\"")
            + ids.of(m.captured(2)) + QLatin1Char('"');
        last = m.capturedEnd();
    }
    // The text after the last match still has to be added; with no match at all this is the whole
    // input.
    return (out + text.mid(last)).toUtf8();
}

QByteArray bytesOf(const QDomElement& element)
{
    QDomDocument doc;
    // The element belongs to another document, so a deep copy is imported and the original stays
    // where it is.
    doc.appendChild(doc.importNode(element, true));
    QByteArray out;
    EXPECT_TRUE(writeXmlDocument(doc, out));
    return out;
}

// A picture as it is after one save: its JPEG bytes are kept, so it saves and
// decodes the same every time.
TPict savedPicture(const QImage& image)
{
    // One save and one load through the same code that the tests use. Pictures made this way can
    // be compared after a further save, whereas the first save of raw pixels is lossy.
    QDomDocument doc;
    StorageData storage;
    QDomElement element = TPict(image, 2.0, 2.0)->createDomElement(QStringLiteral("Pict"), doc, &storage);
    return TPict(readBack(element));
}

} // namespace

// ---------------------------------------------------------- the attributes

// One saved field: its attribute, a value that is neither the constructor's
// nor the reader's default, that value's text in the file, and the reader's
// default for a file without the attribute.
struct Field
{
    // Attribute names double as the names of the test instances, so they have to be unique and
    // made of letters, digits and underscores.
    const char* attribute;
    // Values travel as double whatever the field's own type is. That loses nothing for the 32-bit
    // samples, since a double holds 4294967295 exactly.
    double (*get)(const StrokesTemplateData*);
    void (*set)(StrokesTemplateData*, double);
    double sample;
    const char* text;
    double readDefault;
};

// The member's name is turned into text here, before it is passed on, and serves as the attribute
// name. Use FIELD_AS directly where the two differ, as with the attribute color and the member
// color_argb.
#define FIELD(member, sample, text, readDefault) FIELD_AS(#member, member, sample, text, readDefault)
// The lambdas capture nothing, which lets them convert to the plain function pointers in Field.
// The setter casts back to the member's declared type, so that one table covers flags, integers
// and doubles.
#define FIELD_AS(attribute, member, sample, text, readDefault)                                       \
    Field                                                                                            \
    {                                                                                                \
        attribute, [](const StrokesTemplateData* t) { return double(t->member); },                  \
            [](StrokesTemplateData* t, double v) {                                                   \
                t->member = static_cast<std::remove_reference_t<decltype(t->member)>>(v);            \
            },                                                                                       \
            sample, text, readDefault                                                                \
    }

class TemplateAttribute : public ::testing::TestWithParam<Field>
{
};

// Runs once for each row of the table below, in three steps: write, read back, and read an element
// that lacks the attribute.
TEST_P(TemplateAttribute, IsWrittenInItsFormatReadBackAndDefaultsWhenMissing)
{
    const Field f = GetParam();
    TLinearStrokesTemplate t = newTemplate();
    f.set(t.data(), f.sample);
    QDomDocument doc;
    StorageData storage;
    const QDomElement element = elementOf(t, doc, storage);
    EXPECT_EQ(element.attribute(QLatin1String(f.attribute)), QLatin1String(f.text));

    const TGraphicsBase back = readBack(element);
    ASSERT_NE(templateOf(back), nullptr);
    // Compared with the number in the text and not with the sample, since writing rounds: the
    // multiplier 2.71828 is written as 2.7183 and comes back as 2.7183.
    EXPECT_EQ(f.get(templateOf(back)), QString::fromLatin1(f.text).toDouble());

    TLinearStrokesTemplate bare = newTemplate();
    // The field is first set to the sample, so the default seen afterwards must have been put
    // there by the reader. A reader that merely skipped a missing attribute would leave the sample
    // and fail.
    f.set(bare.data(), f.sample);
    ASSERT_TRUE(bare->readData(parsed(doc, QStringLiteral("<T type=\"16781569\"/>")), &storage));
    EXPECT_EQ(f.get(bare.data()), f.readDefault);
}

// The last column is what the reader assumes, which need not be what the constructor sets: an
// absent length_black reads as 30 and an absent uplimit as 0. A new saved field needs a row here
// with a sample that differs from both defaults.
INSTANTIATE_TEST_SUITE_P(
    Fields, TemplateAttribute,
    ::testing::Values(
        FIELD(enbl_dotted, 1, "1", 0), FIELD(enbl_width, 0, "0", 1), FIELD(color_mode, 2, "2", 0),
        FIELD(channel_mask, 4294967295.0, "4294967295", 0), FIELD(channel_invert, 1, "1", 0),
        FIELD(channel_mode, 2, "2", 1), FIELD_AS("color", color_argb, 4278255360.0, "4278255360", 0),
        FIELD(uplimit, 17, "17", 0), FIELD(downlimit, 201, "201", 0), FIELD(invert_cont, 1, "1", 0),
        FIELD(invert_wdth, 1, "1", 0), FIELD(invert_dotted, 1, "1", 0),
        FIELD(multiplier, 2.71828, "2.7183", 1), FIELD(static_stroke, 1, "1", 0),
        FIELD(curve_cup_front, 2, "2", 0), FIELD(curve_cup_back, 3, "3", 0), FIELD(thick_cup, 1, "1", 0),
        FIELD(dashes_cup, 2, "2", 1), FIELD(null_in_cut, 0, "0", 1), FIELD(base_width, 0.35, "0.35", 0),
        FIELD(black_max_len, 1.5, "1.5", 0), FIELD(black_min_constlen, 0.25, "0.25", 0),
        FIELD(white_max_len, 2.125, "2.125", 0.1), FIELD(white_min_const_len, 0.3, "0.3", 0.1),
        FIELD(white_down_limit, 77, "77", 0), FIELD(null_tails_count, 3.5, "3.5", 0),
        FIELD(random_continuity, 1, "1", 0), FIELD(enbl_basrelief, 1, "1", 0),
        FIELD(bsrf_rise, -1.25, "-1.25", 1), FIELD(bsrf_smoothness, 7, "7", 4),
        FIELD(bsrf_random, 0.5, "0.5", 0), FIELD(bsrf_front, 1, "1", 0), FIELD(width_mode, 2, "2", 0),
        FIELD(smooth_width, 5, "5", 0), FIELD(min_length, 0.05, "0.05", 0), FIELD(is_edge, 1, "1", 0),
        FIELD(edge_global, 0, "0", 1), FIELD(edged_dashes, 1, "1", 0), FIELD(edged_strokes, 1, "1", 0),
        FIELD(dashes_orientation, -1, "-1", 0), FIELD(edge_mul, 1.75, "1.75", 1),
        FIELD(page_b, 2, "2", 0), FIELD(crossed_dir, 1, "1", 0), FIELD(length_black, 12.5, "12.5", 30),
        FIELD(length_white, 7.25, "7.25", 10), FIELD(wrinkles_enbl, 0, "0", 1)),
    [](const ::testing::TestParamInfo<Field>& info) { return std::string(info.param.attribute); });

// Covers rules that the table cannot express because they involve two attributes, the value held
// before reading, or malformed text.
TEST(TemplateAttributes, RulesOfSingleAttributes)
{
    QDomDocument doc;
    StorageData storage;
    // Fields are preset before reading so that an untouched value can be told from a read one: 9.0
    // matches none of the expected tail counts.
    auto read = [&](const QString& attributes, int nullInCut = 1) {
        TLinearStrokesTemplate t = newTemplate();
        t->null_in_cut = nullInCut;
        t->null_tails_count = 9.0;
        const QDomElement e = parsed(doc, QStringLiteral("<T type=\"16781569\" %1/>").arg(attributes));
        EXPECT_TRUE(t->readData(e, &storage));
        return t;
    };

    // The old single cap gives both caps unless they are there.
    TLinearStrokesTemplate caps = read(QStringLiteral("curve_cup=\"2\""));
    EXPECT_EQ(caps->curve_cup_front, 2);
    EXPECT_EQ(caps->curve_cup_back, 2);
    // An explicit curve_cup_back wins over the old attribute even when it is 0, so the reader has
    // to test for presence and not for a nonzero value.
    caps = read(QStringLiteral("curve_cup=\"2\" curve_cup_back=\"0\""));
    EXPECT_EQ(caps->curve_cup_front, 2);
    EXPECT_EQ(caps->curve_cup_back, 0);

    // Sharp caps switched off drop their length.
    EXPECT_EQ(read(QStringLiteral("null_tails=\"0\" null_tails_count=\"5\""))->null_tails_count, 0.0);
    // Without null_tails the length is taken as it stands; only an explicit "0" drops it.
    EXPECT_EQ(read(QStringLiteral("null_tails_count=\"5\""))->null_tails_count, 5.0);

    // A kind without the thickness mapping option keeps it off.
    EXPECT_EQ(read(QStringLiteral("null_in_cut=\"1\""), -1)->null_in_cut, -1);
    EXPECT_EQ(read(QStringLiteral("null_in_cut=\"0\""))->null_in_cut, 0);

    // Read as a number and truncated toward zero, within the integer range.
    const struct
    {
        const char* text;
        qint32 expected;
    } orientations[] = {{"2.7", 2},
                        {"-2.7", -2},
                        {"1e300", std::numeric_limits<qint32>::max()},
                        {"-1e300", std::numeric_limits<qint32>::min()},
                        {"nan", 0},
                        {"x", 0}};
    for (const auto& o : orientations)
        EXPECT_EQ(read(QStringLiteral("dashes_orientation=\"%1\"").arg(QLatin1String(o.text)))->dashes_orientation,
                  o.expected)
            << o.text;

    // Malformed numbers read as 0.
    EXPECT_EQ(read(QStringLiteral("multiplier=\"wide\" uplimit=\"7.5\""))->multiplier, 0.0);
    EXPECT_EQ(read(QStringLiteral("uplimit=\"7.5\""))->uplimit, 0);
}

TEST(TemplateAttributes, OptionalAttributesAndTheSourceRectangle)
{
    TLinearStrokesTemplate t = newTemplate();
    // The rectangle is given as position and size but saved as edges: left 10 and width 30 give
    // cb_r 40, top 20 and height 40 give cb_b 60.
    t->sourceRect = QRectF(10, 20, 30, 40);
    // With the option marked as missing, the attribute has to stay out of the file.
    t->null_in_cut = -1;
    QDomDocument doc;
    StorageData storage;
    const QDomElement e = elementOf(t, doc, storage);
    EXPECT_EQ(e.attribute(QStringLiteral("cb_l")), QStringLiteral("10"));
    EXPECT_EQ(e.attribute(QStringLiteral("cb_t")), QStringLiteral("20"));
    EXPECT_EQ(e.attribute(QStringLiteral("cb_r")), QStringLiteral("40"));
    EXPECT_EQ(e.attribute(QStringLiteral("cb_b")), QStringLiteral("60"));
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("page_b")));
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("null_in_cut")));
    // Leaving this one out matters, since the reader goes by its presence and would take even a
    // value of "0" as a clone.
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("is_clone_strokes")));
    // The two old attributes are still understood when reading but are no longer written.
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("null_tails")));
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("curve_cup")));
    EXPECT_EQ(templateOf(readBack(e))->sourceRect, QRectF(10, 20, 30, 40));
}

// ------------------------------------------ base data, rendered and source strokes

TEST(TemplateXml, WithoutRenderedResultsTheBaseDataLieOnTheTemplateElement)
{
    // One rendered and one source stroke are added on purpose, so that finding none after reading
    // shows that the switch kept them out and not that there were none.
    TLinearStrokesTemplate t = newTemplate();
    t->setCaption(QStringLiteral("lines"));
    t->setTransform(QTransform().rotate(1.0));
    t->add(vCurve(QPointF(0, 0), QPointF(5, 5)));
    t->source_curves->add(vCurve(QPointF(0, 0), QPointF(1, 0)));
    t->continuity_pict = TPict(pictsupport::filled(4, 4, Qt::gray), 1.0, 1.0);

    // Saves once without and once with a storage context. A null context leaves out the strokes
    // and the pictures, while a context whose writeTemplateCurves is off leaves out only the
    // strokes.
    for (int withStorage = 0; withStorage < 2; ++withStorage) {
        QDomDocument doc;
        QDomElement e = doc.createElement(QStringLiteral("LinearStrokesTmpl"));
        StorageData storage;
        storage.writeTemplateCurves = false;
        t->writeData(e, doc, withStorage ? &storage : nullptr);
        EXPECT_FALSE(e.firstChildElement(QStringLiteral("Transform")).isNull());
        EXPECT_TRUE(e.firstChildElement(QStringLiteral("Rendered")).isNull());
        EXPECT_TRUE(e.firstChildElement(QStringLiteral("source_curves")).isNull());
        // Pictures need a context that asks for them.
        EXPECT_EQ(e.firstChildElement(QStringLiteral("continuity_pict")).isNull(), !withStorage);

        const TGraphicsBase back = readBack(e);
        ASSERT_NE(templateOf(back), nullptr);
        EXPECT_EQ(back->caption(), QStringLiteral("lines"));
        EXPECT_NEAR(back->transform().m12(), t->transform().m12(), 1e-12);
        EXPECT_EQ(templateOf(back)->getChildsCount(), 0);
        EXPECT_EQ(templateOf(back)->source_curves->getChildsCount(), 0);
    }
}

TEST(TemplateXml, RenderedAndSourceStrokesAreWrittenAndReadButTheNextRenderRebuilds)
{
    TLinearStrokesTemplate t = newTemplate();
    t->setTransform(QTransform().translate(3, 4));
    const vCurve stroke(QVector<QPointF>{QPointF(0.125, 1), QPointF(7, 2.5), QPointF(9, -1)}, false);
    t->add(stroke);
    t->source_curves->add(vCurve(QPointF(0, 0.5), QPointF(1, 0.5)));
    // Both flags are cleared so that finding them set after loading can only be the work of the
    // reader.
    t->needSources = t->needContinuity = false;

    QDomDocument doc;
    StorageData storage;
    const QDomElement e = elementOf(t, doc, storage);
    // Rendered strokes are written compressed by switching this flag on for a while. If it stayed
    // on, objects saved later with the same context would be compressed too.
    EXPECT_FALSE(storage.compressCurves) << "the context's flags are restored";
    const QDomElement rendered = e.firstChildElement(QStringLiteral("Rendered"));
    ASSERT_FALSE(rendered.isNull());
    // With rendered results the transform moves into the Rendered element and must not appear
    // twice.
    EXPECT_TRUE(e.firstChildElement(QStringLiteral("Transform")).isNull());
    EXPECT_FALSE(rendered.firstChildElement(QStringLiteral("Transform")).isNull());
    const QDomElement renderedCurve = rendered.firstChildElement(QStringLiteral("Objects")).firstChildElement();
    EXPECT_EQ(renderedCurve.attribute(QStringLiteral("compressed")), QStringLiteral("1"));
    const QDomElement sources = e.firstChildElement(QStringLiteral("source_curves"));
    ASSERT_FALSE(sources.isNull());
    EXPECT_EQ(sources.attribute(QStringLiteral("type")).toUInt(), PlainGroupType);
    // Source strokes are written outside the stretch in which compression is on, so they carry no
    // such attribute.
    EXPECT_FALSE(sources.firstChildElement(QStringLiteral("Objects")).firstChildElement().hasAttribute(
        QStringLiteral("compressed")));

    const TGraphicsBase back = readBack(e);
    StrokesTemplateData* b = templateOf(back);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->transform(), t->transform());
    ASSERT_EQ(b->getChildsCount(), 1);
    EXPECT_EQ(vCurve(b->childAt(0))->nodes().size(), 3);
    // 0.125 is an exact binary fraction, so the position can be compared without a tolerance even
    // though it has passed through text.
    EXPECT_EQ(vCurve(b->childAt(0))->nodes().at(0).position, QPointF(0.125, 1));
    // The strokes read from the file must name the new template as their owner.
    EXPECT_EQ(b->childAt(0)->owner().data(), b);
    ASSERT_EQ(b->source_curves->getChildsCount(), 1);
    // Loaded strokes can be shown at once, yet source and continuity steps are marked as due, so
    // the next build makes them anew from the parameters.
    EXPECT_EQ(flagsOf(b), Sources | Continuity);
    EXPECT_TRUE(b->isDisplayListDirty());

    // An empty template still carries its (empty) list of strokes.
    QDomDocument doc2;
    StorageData storage2;
    const QDomElement empty = elementOf(newTemplate(), doc2, storage2);
    EXPECT_FALSE(empty.firstChildElement(QStringLiteral("Rendered")).firstChildElement(QStringLiteral("Objects")).isNull());
}

TEST(TemplateXml, SourceStrokesThatAreNoGroupLeaveTheTemplatesOwnAndItStillRenders)
{
    const char* variants[] = {
        "<source_curves type=\"16786432\"><Nodes/></source_curves>",          // a curve
        "<source_curves type=\"-1\"/>",                                         // no kind
        "<source_curves type=\"16777472\" href_id=\"424242\"/>",                // a reference to nothing
        "<source_curves type=\"16781569\"/>",                                   // a template
    };
    // In each variant the source group must stay the plain one that the template made for itself,
    // because the build steps add their lines to it and rely on it being there.
    for (const char* variant : variants) {
        QDomDocument doc;
        QDomElement e = parsed(doc, QStringLiteral("<T type=\"16781569\">%1</T>").arg(QLatin1String(variant)));
        const TGraphicsBase back = readBack(e);
        StrokesTemplateData* b = templateOf(back);
        ASSERT_NE(b, nullptr) << variant;
        ASSERT_FALSE(b->source_curves.isNull());
        EXPECT_EQ(b->source_curves->objectType(), PlainGroupType) << variant;

        // Built without and then with the source step.
        SquareForm square;
        RenderStrokesData ctx;
        ctx.formCalculator = &square.form;
        // 8 | 32 sets two of the six step bits and leaves out the source step, so the later steps
        // meet a source group that has never been filled. The full build afterwards must still
        // reach the count of a new template.
        ctx.stepMask = 8 | 32;
        TStrokesTemplate(back).buildStrokes(&ctx);
        buildAll(TStrokesTemplate(back), square.form);
        EXPECT_EQ(b->source_curves->getChildsCount(), freshLineCount()) << variant;
    }
}

// ------------------------------------------------------------------ pictures

TEST(TemplateXml, PicturesAreWrittenWhenAskedAndReadBackSharedAsTheyWere)
{
    const TPict shared(pictsupport::noise(6, 5, 3), 2.0, 2.0);
    const TPict own(pictsupport::filled(3, 2, Qt::darkGray), 1.0, 1.0);
    TLinearStrokesTemplate t = newTemplate();
    // The same picture goes into two fields and a different one into a third, so both sharing and
    // separation can be checked by comparing the data pointers.
    t->continuity_pict = shared;
    t->thickness_pict = shared;
    t->basrelief_pict = own;

    for (bool pictures : {false, true}) {
        QDomDocument doc;
        StorageData storage;
        storage.writePictures = pictures;
        const QDomElement e = elementOf(t, doc, storage);
        for (const char* name : {"continuity_pict", "thickness_pict", "basrelief_pict"})
            EXPECT_EQ(e.firstChildElement(QLatin1String(name)).isNull(), !pictures) << name;
        // An empty picture field writes no element, even when pictures are asked for.
        EXPECT_TRUE(e.firstChildElement(QStringLiteral("dashes_pict")).isNull());
        if (!pictures)
            continue;
        EXPECT_FALSE(pictsupport::imageData(e.firstChildElement(QStringLiteral("continuity_pict"))).isNull());

        const TGraphicsBase back = readBack(e);
        StrokesTemplateData* b = templateOf(back);
        ASSERT_NE(b, nullptr);
        ASSERT_FALSE(b->continuity_pict.isNull());
        // Identity and not just equal content: were each field to get its own copy, one shared
        // picture would become two with every load.
        EXPECT_EQ(b->continuity_pict.data(), b->thickness_pict.data());
        EXPECT_EQ(b->continuity_pict.width(), 6);
        EXPECT_EQ(b->continuity_pict.hResolution(), 2.0);
        ASSERT_FALSE(b->basrelief_pict.isNull());
        EXPECT_NE(b->basrelief_pict.data(), b->continuity_pict.data());
        EXPECT_EQ(b->basrelief_pict.height(), 2);
        EXPECT_TRUE(b->dashes_pict.isNull());
    }
}

TEST(TemplateXml, OnlyPicturesBecomeTemplatePictures)
{
    // A file with a picture (id 5) and a curve (id 6) before the template.
    const QString pictureXml = [] {
        QDomDocument d;
        StorageData written;
        const TPict picture(pictsupport::filled(2, 2, Qt::white), 1.0, 1.0);
        QDomElement e = picture->createDomElement(QStringLiteral("P"), d, &written);
        e.setAttribute(QStringLiteral("object_id"), 5);
        d.appendChild(e);
        return d.toString(-1);
    }();
    // An absent element keeps what the field held. Any element that is present replaces it, with
    // null if it does not lead to a picture. What counts is the object a reference finds, not the
    // type it claims: id 6 with a picture's type is still a curve and gives null.
    const struct
    {
        const char* name;
        const char* element;
        bool kept;   // the template's earlier picture stays
        bool picture; // the field holds the file's picture
    } cases[] = {
        {"absent", "", true, false},
        {"reference to the picture", "<continuity_pict type=\"16777728\" href_id=\"5\"/>", false, true},
        {"reference to a curve", "<continuity_pict type=\"16786432\" href_id=\"6\"/>", false, false},
        {"reference claiming a picture to a curve", "<continuity_pict type=\"16777728\" href_id=\"6\"/>", false,
         false},
        {"a curve in full", "<continuity_pict type=\"16786432\"><Nodes/></continuity_pict>", false, false},
        {"a picture without pixels", "<continuity_pict type=\"16777728\"/>", false, false},
        {"a group", "<continuity_pict type=\"16777472\"/>", false, false},
    };
    for (const auto& c : cases) {
        QDomDocument doc;
        QDomElement root = parsed(
            doc, QStringLiteral("<G type=\"16777472\"><Objects>%1<C type=\"16786432\" object_id=\"6\"><Nodes/></C>"
                                "<T type=\"16781569\">%2</T></Objects></G>")
                     .arg(pictureXml, QLatin1String(c.element)));
        QDomElement objects = root.firstChildElement(QStringLiteral("Objects"));
        StorageData storage;
        QDomElement first = objects.firstChildElement();
        // The picture and the curve are read first and with the same storage, because the
        // references to ids 5 and 6 in the template can only be resolved once those objects are
        // known.
        const TGraphicsPersistent filePicture = vEnvironment::readObject(first, &storage);
        ASSERT_FALSE(filePicture.isNull());
        QDomElement curve = first.nextSiblingElement();
        ASSERT_FALSE(vEnvironment::readObject(curve, &storage).isNull());

        TLinearStrokesTemplate t = newTemplate();
        const TPict earlier(pictsupport::filled(1, 1, Qt::black), 1.0, 1.0);
        t->continuity_pict = earlier;
        // Reads into an existing template instead of making a new one, since only then is there an
        // earlier picture that could be kept.
        ASSERT_TRUE(t->readData(curve.nextSiblingElement(), &storage)) << c.name;
        if (c.kept)
            EXPECT_EQ(t->continuity_pict.data(), earlier.data()) << c.name;
        else if (c.picture)
            EXPECT_EQ(t->continuity_pict.data(), filePicture.data()) << c.name;
        else
            EXPECT_TRUE(t->continuity_pict.isNull()) << c.name;
    }
}

// -------------------------------------------------------------------- clones

TEST(TemplateXml, AClonesSourceIsTheSameTemplateAfterReadingWhereverItStands)
{
    for (bool cloneFirst : {false, true}) {
        TLinearStrokesTemplate source = newTemplate();
        source->angle = 33.0;
        source->interval = 6.0;
        const TGraphicsBase clone = source->cloneStrokes();
        ASSERT_NE(templateOf(clone), nullptr);
        // Gives the clone a stroke of its own, to see that it is kept next to the link to the
        // source.
        templateOf(clone)->add(vCurve(QPointF(0, 0), QPointF(1, 1)));
        TGraphicsGroup group;
        if (cloneFirst)
            group->add(clone);
        group->add(source);
        if (!cloneFirst)
            group->add(clone);

        QDomDocument doc;
        StorageData storage;
        QDomElement e = elementOf(group, doc, storage);
        const TGraphicsGroup back(readBack(e));
        ASSERT_EQ(back->getChildsCount(), 2);
        const TGraphicsBase readClone = back->childAt(cloneFirst ? 0 : 1);
        const TGraphicsBase readSource = back->childAt(cloneFirst ? 1 : 0);
        StrokesTemplateData* c = templateOf(readClone);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->is_clone_strokes);
        EXPECT_EQ(c->sourceTemplate.data(), readSource.data()) << "clone first: " << cloneFirst;
        EXPECT_EQ(c->getChildsCount(), 1);
        // The distinctive angle shows that the source was read in full and not left as an empty
        // object that merely satisfies the reference.
        EXPECT_DOUBLE_EQ(TLinearStrokesTemplate(readSource)->angle, 33.0);
        EXPECT_FALSE(templateOf(readSource)->is_clone_strokes);
    }
}

TEST(TemplateXml, AnUnreadableSourceLeavesTheCloneUnlinkedAndItRenders)
{
    // None of these gives a template, so the clone flag is dropped along with the link. A flag
    // without a source would leave the template with nothing to take its strokes from; as an
    // ordinary template it builds its own lines.
    const char* variants[] = {
        "<SourceStrokes type=\"16786432\"><Nodes/></SourceStrokes>", // a curve
        "<SourceStrokes type=\"-1\"/>",                              // no kind
        "<SourceStrokes type=\"16781569\" href_id=\"99\"/>",         // a reference to nothing
        "<SourceStrokes type=\"16777728\"/>",                        // a picture without pixels
        "<SourceStrokes type=\"16777472\"/>",                        // a plain group
    };
    for (const char* variant : variants) {
        QDomDocument doc;
        QDomElement e = parsed(
            doc, QStringLiteral("<T type=\"16781569\" is_clone_strokes=\"true\">%1</T>").arg(QLatin1String(variant)));
        const TGraphicsBase back = readBack(e);
        StrokesTemplateData* b = templateOf(back);
        ASSERT_NE(b, nullptr) << variant;
        EXPECT_FALSE(b->is_clone_strokes) << variant;
        EXPECT_TRUE(b->sourceTemplate.isNull()) << variant;

        SquareForm square;
        buildAll(TStrokesTemplate(back), square.form);
        EXPECT_EQ(b->source_curves->getChildsCount(), freshLineCount()) << variant;
    }
    // The attribute counts by its presence, whatever its value.
    QDomDocument doc;
    QDomElement e = parsed(doc, QStringLiteral("<T type=\"16781569\" is_clone_strokes=\"0\">"
                                               "<SourceStrokes type=\"16781569\"/></T>"));
    EXPECT_TRUE(templateOf(readBack(e))->is_clone_strokes);
}

TEST(TemplateXml, ACloneIsNeverItsOwnSourceSoSavingEnds)
{
    // The second template is read again into the object that the first one's
    // source element made, and its source element names the first one.
    QDomDocument doc;
    // Id 2 takes id 1 as its source and reads it from the nested element. Id 1 then names id 2 in
    // turn, which would close a loop, and id 3 names itself. The reader refuses the link that
    // would complete each loop.
    QDomElement root = parsed(
        doc, QStringLiteral("<G type=\"16777472\"><Objects>"
                            "<T type=\"16781569\" object_id=\"2\" is_clone_strokes=\"true\">"
                            "<SourceStrokes type=\"16781569\" object_id=\"1\"/></T>"
                            "<T type=\"16781569\" object_id=\"1\" is_clone_strokes=\"true\">"
                            "<SourceStrokes type=\"16781569\" href_id=\"2\"/></T>"
                            "<T type=\"16781569\" object_id=\"3\" is_clone_strokes=\"true\">"
                            "<SourceStrokes type=\"16781569\" href_id=\"3\"/></T>"
                            "</Objects></G>"));
    const TGraphicsGroup group(readBack(root));
    ASSERT_EQ(group->getChildsCount(), 3);
    // The names follow the ids and not the order: the child at position 0 has id 2.
    StrokesTemplateData* second = templateOf(group->childAt(0));
    StrokesTemplateData* first = templateOf(group->childAt(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->sourceTemplate.data(), first);
    // The link from 2 to 1 was made first and stays. The one from 1 back to 2 is refused, and the
    // clone flag of 1 goes with it.
    EXPECT_TRUE(first->sourceTemplate.isNull());
    EXPECT_FALSE(first->is_clone_strokes);
    EXPECT_TRUE(templateOf(group->childAt(2))->sourceTemplate.isNull());

    QDomDocument out;
    StorageData storage;
    // Saving follows the source links, so this call returns only if no loop was left behind.
    const QDomElement saved = elementOf(group, out, storage);
    EXPECT_EQ(saved.firstChildElement(QStringLiteral("Objects")).childNodes().count(), 3);
}

// ----------------------------------------------- a whole linear template

TEST(TemplateXml, ALinearTemplateWithEveryFieldSetSavesLoadsAndSavesTheSameAndBuildsTheSame)
{
    // Both pictures have been through a save already. Fresh pixels would be changed by the first
    // JPEG encoding, and the two builds and the two files below would then differ for that reason
    // alone.
    const TPict grain = savedPicture(pictsupport::noise(24, 18, 11));
    const TPict relief = savedPicture(pictsupport::noise(10, 12, 5));
    TLinearStrokesTemplate t = newTemplate();
    templatetest::setEveryLinearField(t, grain, relief);

    SquareForm square;
    t.setNeedRender(RenderSources);
    // Strokes are built before saving so that the file also holds rendered and source strokes,
    // with their colours and thickness curves.
    buildAll(t, square.form);
    ASSERT_GT(t->getChildsCount(), 0);

    QDomDocument doc1;
    StorageData storage1;
    QDomElement first = elementOf(t, doc1, storage1);
    const TGraphicsBase back = readBack(first);
    ASSERT_NE(templateOf(back), nullptr);
    QDomDocument doc2;
    StorageData storage2;
    const QDomElement second = elementOf(back, doc2, storage2);
    // Compares the trees first, because its message tells where they differ; the byte comparison
    // below is stricter but only says that they do.
    EXPECT_EQ(difference(first, second).toStdString(), "");
    // Ids aside, the sorted writer gives the very same bytes.
    EXPECT_EQ(canonicalIds(bytesOf(first)), canonicalIds(bytesOf(second)));

    const TLinearStrokesTemplate b(back);
    EXPECT_EQ(flagsOf(b.data()), Sources | Continuity);
    // The flags checked above make this a true rebuild from the loaded parameters. With the same
    // form, picture and seed, any field lost on the way shows up as a different stroke.
    buildAll(b, square.form);
    ASSERT_EQ(b->getChildsCount(), t->getChildsCount());
    int withWidths = 0;
    for (int i = 0; i < t->getChildsCount(); ++i) {
        const vCurve a(t->childAt(i)), c(b->childAt(i));
        // The kinds are checked with a fatal assertion because the lines below read both objects
        // as curves.
        ASSERT_EQ(a->objectType(), CurveType);
        ASSERT_EQ(c->objectType(), CurveType);
        EXPECT_EQ(a->nodes().size(), c->nodes().size()) << i;
        // The size check above does not stop the test, so the loop runs only to the shorter length
        // and stays within both node lists.
        for (int k = 0; k < std::min(a->nodes().size(), c->nodes().size()); ++k)
            EXPECT_EQ(a->nodes().at(k).position, c->nodes().at(k).position) << i << " " << k;
        EXPECT_EQ(a->penColor(), c->penColor()) << i;
        EXPECT_EQ(a->allAuxValues(), c->allAuxValues()) << i;
        const TGraphFunc fa = a->thicknessFunc(), fc = c->thicknessFunc();
        // A thickness curve must be present on both strokes or on neither; the loop then goes on
        // to compare only existing ones.
        ASSERT_EQ(fa.isNull(), fc.isNull()) << i;
        if (fa.isNull())
            continue;
        ++withWidths;
        // The braces are needed: with round brackets these would be parsed as function
        // declarations.
        const vCurve wa{TGraphicsBase(fa)}, wc{TGraphicsBase(fc)};
        ASSERT_EQ(wa->nodes().size(), wc->nodes().size()) << i;
        for (int k = 0; k < wa->nodes().size(); ++k)
            EXPECT_EQ(wa->nodes().at(k).position, wc->nodes().at(k).position) << i << " " << k;
    }
    // Makes sure that the thickness comparison ran at least once and was not skipped for each
    // stroke.
    EXPECT_GT(withWidths, 0);
}

// ------------------------------------------------------------ the old stream

namespace {

// Numbers that tie a record to its class in the stream's table. They only have to agree with the
// numbers passed to cls for the same stream.
const qint32 LinearClass = 7;
const qint32 GroupClass = 3;

// The optional parts are nested: continuity and relief count only with more, widths only with
// relief, and limits only with widths. A flag set under a missing parent adds nothing to the
// record.
struct StreamCase
{
    const char* name;
    int version;
    bool nullTails;  // T
    bool more;       // E1
    bool continuity; // E2
    bool relief;     // E3
    bool widths;     // E4
    bool limits;     // E5
    int rendered;    // rendered strokes in the group part
    int sourceItems; // members of the source group (read only after 104002), -1 for none
};

// A linear template record as the old writer laid it out.
StreamBuilder linearRecord(const StreamCase& c)
{
    StreamBuilder s(c.version);
    s.cls("TLinearStrokesTemplate", LinearClass).cls("TGraphGroup", GroupClass);
    s.group(LinearClass, -1, "old lines", c.rendered, [&] {
        for (int i = 0; i < c.rendered; ++i)
            s.group(GroupClass, -1, "stroke", 0);
    });
    const bool rendered = c.rendered > 0;
    // Versions up to 104002 have neither the source group nor the two flags, so sourceItems has no
    // effect on them.
    if (c.version > 104002) {
        if (c.sourceItems < 0)
            s.boolean(false);
        else
            s.boolean(true).group(GroupClass, -1, "sources", c.sourceItems, [&] {
                for (int i = 0; i < c.sourceItems; ++i)
                    s.group(GroupClass, -1, "source", 0);
            });
        // The flags the file holds are worked out again from what was read.
        s.boolean(rendered || c.sourceItems > 0).boolean(rendered);
    }
    s.boolean(true).boolean(false).i32(2).i32(-1).boolean(true).i32(2).i32(0x00123456).i32(12);
    s.boolean(true).boolean(true).boolean(true).ext(3.5).boolean(true).boolean(false).boolean(c.nullTails);
    s.ext(0.25).ext(1.5).ext(0.5).ext(2.5).ext(0.75).i32(99).ext(123.0);
    s.ext(10).ext(40).ext(20).ext(60); // left, right, top, bottom
    s.boolean(c.more);
    if (c.more) {
        s.i32(6).boolean(c.continuity);
        // The value itself follows only when the preceding flag announces it.
        if (c.continuity)
            s.boolean(false);
        s.boolean(c.relief);
        if (c.relief) {
            s.boolean(true).ext(-5.66).ext(3.9).ext(8.0).ext(0.4).boolean(true).boolean(c.widths);
            if (c.widths) {
                s.i32(2).i32(1).i32(4).ext(0.02).ext(9.0).boolean(c.limits);
                if (c.limits)
                    s.i32(200).i32(1).i32(2);
                s.boolean(false);
            }
        }
    }
    s.boolean(true).boolean(true);
    // The kind's own part.
    s.ext(30.0).ext(5.66).boolean(true).boolean(false).boolean(true);
    for (int i = 0; i < 6; ++i)
        s.i32(100 + i);
    s.ext(25.0).ext(0.5).ext(77.0);
    return s;
}

class OldStreamTemplate : public ::testing::TestWithParam<StreamCase>
{
};

} // namespace

// Reads each layout back and compares it with the literals in linearRecord. Parts that the layout
// leaves out are compared with a new template or with the reader's own default for old files.
TEST_P(OldStreamTemplate, ReadsItsFieldsAndLeavesTheRestAtTheDefaults)
{
    const StreamCase c = GetParam();
    TGraphicsPersistent root;
    {
        // Held only while reading, so that the record is read with no current document, just as
        // newTemplate does.
        CurrentDocumentScope none{TGraphicsBase()};
        ASSERT_TRUE(testsupport::readRoot(linearRecord(c).build(), root));
    }
    ASSERT_FALSE(root.isNull());
    ASSERT_EQ(root->objectType(), LinearType);
    const TLinearStrokesTemplate t(root);
    const TLinearStrokesTemplate fresh = newTemplate();

    // Captions are taken only from versions above 104000, so the oldest case gives an empty one
    // although the record was built with a name.
    EXPECT_EQ(t->caption(), c.version > 104000 ? QStringLiteral("old lines") : QString());
    EXPECT_EQ(t->getChildsCount(), c.rendered);
    // The -1 that stands for an absent source group counts as no members, hence the lower bound of
    // 0.
    EXPECT_EQ(t->source_curves->getChildsCount(), c.version > 104002 ? std::max(c.sourceItems, 0) : 0);
    EXPECT_TRUE(t->enbl_dotted);
    EXPECT_FALSE(t->enbl_width);
    EXPECT_EQ(t->color_mode, 2);
    EXPECT_EQ(t->channel_mask, 0xffffffffu);
    EXPECT_TRUE(t->channel_invert);
    EXPECT_EQ(t->channel_mode, 2);
    // The record holds 0x00123456 with a zero alpha byte; the reader sets that byte to 0xff.
    EXPECT_EQ(t->color_argb, 0xff123456u) << "always opaque";
    EXPECT_EQ(t->uplimit, 12);
    EXPECT_TRUE(t->invert_cont && t->invert_wdth && t->invert_dotted && t->static_stroke);
    EXPECT_EQ(t->multiplier, 3.5);
    EXPECT_EQ(t->null_in_cut, 0);
    EXPECT_EQ(t->base_width, 0.25);
    EXPECT_EQ(t->black_max_len, 1.5);
    EXPECT_EQ(t->black_min_constlen, 0.5);
    EXPECT_EQ(t->white_max_len, 2.5);
    EXPECT_EQ(t->white_min_const_len, 0.75);
    EXPECT_EQ(t->white_down_limit, 99);
    // The stream stores left 10, right 40, top 20 and bottom 60, so the width is 40 - 10 = 30 and
    // the height 60 - 20 = 40.
    EXPECT_EQ(t->sourceRect, QRectF(10, 20, 30, 40));

    // The length 6 is in the record whenever more is set, but it counts only with the tails flag.
    // Without the length part, as in the oldest case, the result is 0 although the flag is true.
    EXPECT_EQ(t->null_tails_count, c.more && c.nullTails ? 6.0 : 0.0);
    // Turned around because the record only ever writes false: when the value is missing, random
    // continuity comes out as true, unlike the XML reader's default of 0.
    EXPECT_EQ(t->random_continuity, !(c.more && c.continuity));
    const bool relief = c.more && c.relief;
    EXPECT_EQ(t->enbl_basrelief, relief);
    // None of the relief numbers in the record is 2.0, so the reader calculates this one, and a
    // small tolerance allows for that.
    EXPECT_NEAR(t->bsrf_rise, relief ? 2.0 : fresh->bsrf_rise, 1e-12);
    EXPECT_EQ(t->bsrf_smoothness, relief ? 3 : fresh->bsrf_smoothness);
    EXPECT_EQ(t->bsrf_random, relief ? 0.4 : fresh->bsrf_random);
    const bool widths = relief && c.widths;
    EXPECT_EQ(t->width_mode, widths ? 2 : fresh->width_mode);
    EXPECT_EQ(t->bsrf_front, widths ? 1 : fresh->bsrf_front);
    EXPECT_EQ(t->smooth_width, widths ? 4 : fresh->smooth_width);
    EXPECT_EQ(t->min_length, widths ? 0.02 : fresh->min_length);
    // An old file without limits gets 255 here, whereas an XML element without the attribute gets
    // 0.
    EXPECT_EQ(t->downlimit, widths && c.limits ? 200 : 255);
    // Never in the old stream.
    EXPECT_EQ(t->dashes_cup, fresh->dashes_cup);
    EXPECT_EQ(t->length_black, fresh->length_black);
    EXPECT_EQ(t->curve_cup_front, fresh->curve_cup_front);

    EXPECT_EQ(t->angle, 30.0);
    EXPECT_EQ(t->interval, 5.66);
    EXPECT_EQ(t->vert_disp, 25.0);
    EXPECT_EQ(t->dispersion, 0.5);

    const bool hasSources = c.version > 104002 && c.sourceItems > 0;
    EXPECT_EQ(t->needSources, c.rendered == 0 && !hasSources);
    EXPECT_EQ(t->needContinuity, c.rendered == 0);
}

// The versions lie on both sides of the two thresholds, 104000 for captions and 104002 for
// sources. Each optional part appears both present and absent.
INSTANTIATE_TEST_SUITE_P(
    Layouts, OldStreamTemplate,
    ::testing::Values(StreamCase{"oldest", 104000, true, false, false, false, false, false, 0, 0},
                      StreamCase{"captioned", 104002, true, true, false, false, false, false, 1, 0},
                      StreamCase{"tails off", 104002, false, true, true, false, false, false, 0, 0},
                      StreamCase{"relief", 104003, true, true, true, true, false, false, 0, 0},
                      StreamCase{"widths", 104003, true, true, false, true, true, false, 0, 2},
                      StreamCase{"limits", 104005, true, true, true, true, true, true, 1, 1},
                      StreamCase{"limits, no tails", 104005, false, true, true, true, true, true, 0, 1}),
    [](const ::testing::TestParamInfo<StreamCase>& info) {
        std::string name;
        // Test names allow only letters, digits and underscores, so "limits, no tails" becomes
        // limits__no_tails. The cast is needed because isalnum is undefined for negative char
        // values.
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(OldStreamTemplateFile, EveryCutOfTheRecordFailsCleanly)
{
    // No group inside the record, so that one class is named; its table sits
    // in the unused header texts 3 and 4, so that cutting the file cuts the
    // record and nothing else.
    StreamBuilder s = linearRecord({"cut", 104005, true, true, true, true, true, true, 0, -1});
    s.classes = {{"TLinearStrokesTemplate", LinearClass}};
    const QByteArray full = s.buildWithTableInHeader();
    ASSERT_FALSE(full.isEmpty()) << "the classes table fits the header";

    TGraphicsPersistent root;
    // The whole file has to load first, otherwise the failures of the shortened ones would prove
    // nothing. The dispersion is the last but one value of the record, so it also shows that
    // reading got nearly to the end.
    ASSERT_TRUE(testsupport::readRoot(full, root));
    ASSERT_EQ(root->objectType(), LinearType);
    EXPECT_EQ(TLinearStrokesTemplate(root)->dispersion, 0.5);
    // The last length tried is one byte short of the full file, so even a loss in the final value
    // has to be noticed and reported as a failure.
    for (int n = 104; n < full.size(); ++n) {
        TGraphicsPersistent cut;
        EXPECT_FALSE(testsupport::readRoot(full.left(n), cut)) << "cut at " << n;
    }
}

TEST(OldStreamTemplateFile, SourcesThatReferToAnEnclosingGroupAreNotTaken)
{
    const StreamBuilder plain = linearRecord({"inner", 104005, true, false, false, false, false, false, 0, 0});
    // The record up to its source group, which is replaced by a reference to
    // the enclosing group (table position 0); then the rest as it was.
    StreamBuilder head(104005);
    head.group(LinearClass, -1, "old lines", 0);
    // Rebuilds the opening of the plain record only to measure it; its length tells where the
    // remainder starts. This works as long as linearRecord begins with exactly these writes, so a
    // change there has to be repeated here.
    StreamBuilder upToSources = head;
    upToSources.boolean(true).group(GroupClass, -1, "sources", 0);
    const QByteArray rest = plain.body.mid(upToSources.body.size());
    head.boolean(true).record(GroupClass, 0);

    StreamBuilder s(104005);
    s.cls("TLinearStrokesTemplate", LinearClass).cls("TGraphGroup", GroupClass);
    // The outer group is the first object of the stream and so takes table position 0, the one
    // that the reference in head names.
    s.group(GroupClass, -1, "root", 1, [&] { s.raw(head.body).raw(rest); });

    TGraphicsPersistent root;
    {
        CurrentDocumentScope none{TGraphicsBase()};
        ASSERT_TRUE(testsupport::readRoot(s.build(), root));
    }
    const TGraphicsGroup group(root);
    ASSERT_EQ(group->getChildsCount(), 1);
    const TLinearStrokesTemplate read(group->childAt(0));
    ASSERT_NE(templateOf(read), nullptr);
    // The reference is read but not taken, and the template keeps an empty group of its own.
    EXPECT_NE(read->source_curves.data(), group.data());
    EXPECT_EQ(read->source_curves->getChildsCount(), 0);
    // The angle comes after the replaced part, so a correct value shows that the reader stayed in
    // step with the stream when it dropped the reference.
    EXPECT_EQ(read->angle, 30.0);

    // Saving walks the sources: through the enclosing group it would never end.
    QDomDocument doc;
    StorageData storage;
    EXPECT_FALSE(elementOf(group, doc, storage).isNull());
}
