/*
 * Checks that a strokes group survives storage in the two forms it can be read from: XML, written
 * by save and read by load, and an older binary stream, which is built by hand with StreamBuilder.
 * The XML tests set fields, save to a DOM element, load it and compare fields, raw attributes or a
 * second save. The stream tests write records field by field in the order the reader takes them,
 * then look at the group found under the root object. Object ids can be compared only after
 * canonicalIds has renumbered them. The last test covers the owner links between a closed group
 * and its curves.
 */
#include "rendering/TStrokesGroup.h"

#include "GroupTestSupport.h"
#include "templates/PictTestSupport.h"

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TMaskGraphGroup.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/XmlWriting.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "support/ObjStreamBuilder.h"
#include "templates/FormCalculator.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <limits>

using testsupport::StreamBuilder;

namespace {

using grouptest::load;
using grouptest::save;
using grouptest::savedPicture;
using grouptest::wrinkleText;

const unsigned int GroupType = 0x1004100u;
const unsigned int MaskGroupType = 0x1000103u;
const unsigned int CurveType = 0x1002400u;

// Gives null both for an empty handle and for an object of another kind, so callers can assert on
// the pointer before using it. The pointer does not keep the object alive: a handle has to be held
// for as long as it is used.
StrokesGroupData* groupOf(const TGraphicsBase& object)
{
    return object.isNull() ? nullptr : dynamic_cast<StrokesGroupData*>(object.vxGraphics::data());
}

QByteArray bytesOf(const QDomElement& element)
{
    QDomDocument doc;
    // A node belongs to the document that made it, so a deep copy is imported and the element
    // given stays where it is in its own tree.
    doc.appendChild(doc.importNode(element, true));
    QByteArray out;
    EXPECT_TRUE(writeXmlDocument(doc, out));
    return out;
}

// Object ids differ from one save to the next: each text numbers them by first appearance.
QByteArray canonicalIds(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const QRegularExpression re(QStringLiteral("(object_id|href_id)=\"(\\d+)\""));
    // Both attributes share one map, so a reference still matches the object it names after
    // renumbering: ids 57, 12 and 57 become 1, 2 and 1 whether they stand in object_id or href_id.
    QMap<QString, int> ids;
    QString out;
    int last = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // An id seen before keeps its number. The new number is worked out from the size before
        // the insertion, so numbering starts at 1.
        if (!ids.contains(m.captured(2)))
            ids.insert(m.captured(2), ids.size() + 1);
        out += text.mid(last, m.capturedStart() - last) + m.captured(1) + QStringLiteral("=\"")
            + QString::number(ids.value(m.captured(2))) + QLatin1Char('"');
        last = m.capturedEnd();
    }
    // The text behind the last match is not copied by the loop and is added here. Without a match
    // this is the whole text.
    return (out + text.mid(last)).toUtf8();
}

// The caller passes in the document and has to keep it for as long as it works with the element.
// The text is printed when it does not parse.
QDomElement parsed(QDomDocument& doc, const QString& xml)
{
    EXPECT_TRUE(doc.setContent(xml)) << xml.toStdString();
    return doc.documentElement();
}

// Lists the corners once round the square without repeating the first. The bounding rectangle is
// therefore (x, y, side, side), which the reload test relies on for its vector mask.
vCurve square(double x, double y, double side)
{
    return vCurve(QVector<QPointF>{QPointF(x, y), QPointF(x + side, y), QPointF(x + side, y + side),
                                   QPointF(x, y + side)},
                  true);
}

TLinearStrokesTemplate newTemplate()
{
    // The scope lasts until the return value is built, so the template is made with no current
    // document and cannot depend on one that another test left current.
    CurrentDocumentScope none{TGraphicsBase()};
    return TLinearStrokesTemplate();
}

// A one-cell form whose edges are straight lines 100 points long.
struct SquareForm
{
    FormCalculator form;

    SquareForm()
    {
        // The grid has to exist before _init_transform runs, since the transform is set up for the
        // form just created.
        EXPECT_TRUE(form.createGrid(square(0, 0, 100), 2, 2, 2, 2));
        form._init_transform();
    }
};

// The template's strokes as its group's multipliers and picture make them;
// the jitter of the line ends repeats.
QVector<QVector<QPointF>> strokesOf(const TGraphicsBase& groupHandle)
{
    // The lines are built inside the group's own template and stay there as its children, so this
    // changes the group it is given. Exactly one child is expected, and only that one is built.
    StrokesGroupData* group = groupOf(groupHandle);
    EXPECT_EQ(group->getChildsCount(), 1);
    const TStrokesTemplate t(group->childAt(0));
    SquareForm square;
    // The context only points at the form and takes the picture and the three multipliers from the
    // group. A multiplier or picture lost on reload would thus change the resulting lines.
    RenderStrokesData ctx;
    ctx.formCalculator = &square.form;
    ctx.stepMask = 63;
    ctx.sourcePict = group->sourcePict();
    ctx.intervalMul = group->intervalMul();
    ctx.thicknessMul = group->thicknessMul();
    ctx.rotationMul = group->rotationMul();
    t.setNeedRender(1);
    // The seed is set right before the build so that two calls draw the same random numbers.
    // Anything that used std::rand between these two lines would shift the sequence and make equal
    // groups look different.
    std::srand(4711);
    t.buildStrokes(&ctx);
    QVector<QVector<QPointF>> result;
    for (int i = 0; i < t->getChildsCount(); ++i) {
        const vCurve c(t->childAt(i));
        QVector<QPointF> points;
        // Positions are copied out as plain points, so results of two groups compare by value and
        // not by the identity of their curves.
        for (const vNode& n : c->nodes())
            points.append(n.position);
        result.append(points);
    }
    return result;
}

} // namespace

// ------------------------------------------------------------ a whole group

TEST(GroupXml, AGroupWithEveryFieldSetSavesLoadsAndSavesTheSame)
{
    // The scale is pixels per point: 300 / 72 stands for 300 dpi, which agrees with the dpi set on
    // the group below.
    const TPict picture = savedPicture(pictsupport::noise(40, 30, 3), 300.0 / 72.0);
    TStrokesGroup group;
    StrokesGroupData* g = group.data();
    g->setCaption(QStringLiteral("every field"));
    TLinearStrokesTemplate t = newTemplate();
    t->angle = 17.5;
    t->interval = 7.25;
    t->enbl_dotted = true;
    t->multiplier = 1.6;
    g->addTemplate(t);
    g->setOwnSourcePict(picture);
    g->dpi = 300;
    g->setDetalization(1.5);
    g->setIntensity(0.75);
    g->setExtRotation(12.5);
    g->enbl_move = false;
    g->setMaskEnabled(true);
    g->setInvertMask(true);
    g->setTolerance(7);
    g->setTransparentMask(false);
    g->setTransparency(40);
    g->setMaskPinned(false);
    // The fractions are chosen so that rounding the edges and rounding the size give different
    // numbers; the attributes checked after the save show which one is used.
    g->setMaskMapImage(QImage(), QRectF(10.4, 20.5, 30.2, 40.6));
    g->maskData()->mask_resolution_dpi = 150;
    TGraphicsGroup objects;
    objects->addChild(square(5, 5, 20));
    g->setMaskObjects(objects);
    g->appendVectorMask(TGraphicsBase(square(10, 10, 50)));
    vCurve wrinkle(QVector<QPointF>{QPointF(0, 50), QPointF(40, 45), QPointF(100, 55)}, false);
    // The two properties get different texts, so a reader that mixed up the ids or dropped one of
    // them would be noticed.
    wrinkle->setPropertyVariant(1001, wrinkleText(6, 2.5, true));
    wrinkle->setPropertyVariant(1002, wrinkleText(0, 0, false));
    g->appendWrinkle(wrinkle);

    QDomDocument doc1;
    StorageData storage1;
    QDomElement first = save(group, doc1, storage1);
    // The edges are rounded, not the size. Horizontally 10.4 becomes 10 and 10.4 + 30.2 = 40.6
    // becomes 41, so the width is 31. Vertically 20.5 becomes 21 and 61.1 becomes 61, so the
    // height is 40, although 40.6 alone would round to 41.
    EXPECT_EQ(first.attribute(QStringLiteral("mask_map_rect_X")), QStringLiteral("10"));
    EXPECT_EQ(first.attribute(QStringLiteral("mask_map_rect_Y")), QStringLiteral("21"));
    EXPECT_EQ(first.attribute(QStringLiteral("mask_map_rect_W")), QStringLiteral("31"));
    EXPECT_EQ(first.attribute(QStringLiteral("mask_map_rect_H")), QStringLiteral("40"));

    const TGraphicsBase back = load(first);
    StrokesGroupData* b = groupOf(back);
    // An assertion and not an expectation, because everything below goes through this pointer. The
    // handle back keeps the loaded group alive meanwhile.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->objectType(), GroupType);
    EXPECT_EQ(b->caption(), QStringLiteral("every field"));
    ASSERT_EQ(b->getChildsCount(), 1);
    const TLinearStrokesTemplate bt(b->childAt(0));
    // Looks at the class of the object itself, because a handle of the right type does not prove
    // that the reader created the right kind of template.
    ASSERT_NE(dynamic_cast<LinearStrokesTemplateData*>(bt.vxGraphics::data()), nullptr);
    EXPECT_EQ(bt->angle, 17.5);
    EXPECT_EQ(bt->owner(), back);
    ASSERT_FALSE(b->ownSourcePict().isNull());
    EXPECT_EQ(b->ownSourcePict().image(), picture.image());
    EXPECT_EQ(b->dpi, 300.0);
    EXPECT_EQ(b->intervalMul(), 1.5);
    EXPECT_EQ(b->thicknessMul(), 0.75);
    EXPECT_EQ(b->rotationMul(), 12.5);
    EXPECT_FALSE(b->enbl_move);
    EXPECT_TRUE(b->isMaskEnabled());
    EXPECT_TRUE(b->isInvertMask());
    EXPECT_EQ(b->tolerance(), 7);
    EXPECT_FALSE(b->isTransparentMask());
    EXPECT_TRUE(b->isMaskChanged()) << "an opaque mask is drawn again";
    EXPECT_EQ(b->transparency(), 40);
    EXPECT_FALSE(b->isMaskPinned());
    // The file holds whole numbers only, so the reloaded rectangle equals the rounded one and not
    // the one set above.
    EXPECT_EQ(b->maskMapRect(), QRectF(QRectF(10.4, 20.5, 30.2, 40.6).toRect()));
    EXPECT_EQ(b->maskResolutionDpi(), 150);
    ASSERT_EQ(b->vectorMask().size(), 1);
    EXPECT_EQ(vCurve(b->vectorMask().first())->boundingRect(), QRectF(10, 10, 50, 50));
    ASSERT_EQ(b->wrinkles().size(), 1);
    const vCurve w(b->wrinkles().first());
    EXPECT_EQ(w->objectType(), CurveType);
    EXPECT_EQ(w->owner(), back);
    EXPECT_EQ(w->nodesCount(), wrinkle->nodesCount());
    EXPECT_EQ(w->getPropertyVariant(1001, QVariant()).toString(), wrinkleText(6, 2.5, true));
    EXPECT_EQ(w->getPropertyVariant(1002, QVariant()).toString(), wrinkleText(0, 0, false));
    // A group read from a file counts as built, whereas a newly made group starts with this flag
    // off.
    EXPECT_TRUE(b->strokesBuilt);

    QDomDocument doc2;
    StorageData storage2;
    const QDomElement second = save(back, doc2, storage2);
    // Comparing the whole text of both saves also catches fields that have no check of their own
    // above.
    EXPECT_EQ(canonicalIds(bytesOf(first)).toStdString(), canonicalIds(bytesOf(second)).toStdString());

    // The multipliers and the picture came back: the template draws the same lines.
    const QVector<QVector<QPointF>> before = strokesOf(group);
    // Guards the comparison below: two empty results would be equal as well and prove nothing.
    EXPECT_GT(before.size(), 3);
    EXPECT_EQ(strokesOf(back), before);
}

// ------------------------------------------ mask settings with the mask off

namespace {

// Each case combines the raster mask switch with the presence of a vector mask, so all four pairs
// are run and neither setting can hide a loss caused by the other.
struct MaskCase
{
    const char* name;
    bool enabled;
    bool vectorMask;
};

class MaskSettings : public ::testing::TestWithParam<MaskCase>
{
};

} // namespace

TEST_P(MaskSettings, SurviveAReloadWhetherTheRasterMaskIsOnOrOff)
{
    const MaskCase c = GetParam();
    TStrokesGroup group;
    StrokesGroupData* g = group.data();
    // The values below differ from those of a new group, for instance tolerance 9 against 0 and
    // pinned off against on, so a setting lost on the way would fall back and show.
    g->setMaskEnabled(c.enabled);
    g->setTolerance(9);
    g->setMaskPinned(false);
    // This setter leaves the mask switch alone: the cases with the mask off still expect it off
    // after the reload, although the transparency is below 100.
    g->setTransparency(55);
    g->setInvertMask(true);
    g->setTransparentMask(false);
    // Without a rectangle argument the map covers the image itself, here (0, 0, 640, 480). That is
    // the rectangle expected after the reload.
    g->setMaskMapImage(QImage(640, 480, QImage::Format_ARGB32));
    g->maskData()->mask_resolution_dpi = 200;
    if (c.vectorMask)
        g->appendVectorMask(TGraphicsBase(square(0, 0, 10)));

    QDomDocument doc;
    StorageData storage;
    const QDomElement element = save(group, doc, storage);
    // The switch is written only when it is on; a mask that is off shows as a missing attribute,
    // not as a zero. The VectorMask element is left out likewise when there are no curves.
    EXPECT_EQ(element.hasAttribute(QStringLiteral("mask_enabled")), c.enabled);
    EXPECT_EQ(element.firstChildElement(QStringLiteral("VectorMask")).isNull(), !c.vectorMask);

    const TGraphicsBase back = load(element);
    StrokesGroupData* b = groupOf(back);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->isMaskEnabled(), c.enabled);
    EXPECT_EQ(b->tolerance(), 9);
    EXPECT_FALSE(b->isMaskPinned());
    EXPECT_EQ(b->transparency(), 55);
    EXPECT_TRUE(b->isInvertMask());
    EXPECT_FALSE(b->isTransparentMask());
    EXPECT_EQ(b->maskMapRect(), QRectF(0, 0, 640, 480));
    EXPECT_EQ(b->maskResolutionDpi(), 200);
    EXPECT_EQ(b->vectorMask().size(), c.vectorMask ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskSettings,
                         ::testing::Values(MaskCase{"off", false, false}, MaskCase{"off_vector", false, true},
                                           MaskCase{"on", true, false}, MaskCase{"on_vector", true, true}),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST(GroupXml, MaskMapRectangleIsWrittenAsQRectFRoundsIt)
{
    // Covers halves, negative positions, a zero width and positions around a million. In the third
    // rectangle the top 3.5 becomes 4 and the bottom 3.5 + 7.5 = 11 stays, so a height of 7.5 is
    // written as 7.
    const QRectF rects[] = {QRectF(10.4, 20.5, 30.2, 40.6), QRectF(-0.5, -1.5, 2.5, 0.49),
                            QRectF(-10.6, 3.5, 0.0, 7.5), QRectF(1e6 + 0.5, -1e6 - 0.5, 3.5, 3.5)};
    for (const QRectF& r : rects) {
        TStrokesGroup group;
        group->setMaskMapImage(QImage(), r);
        QDomDocument doc;
        StorageData storage;
        const QDomElement element = save(group, doc, storage);
        const QRect expected = r.toRect();
        EXPECT_EQ(element.attribute(QStringLiteral("mask_map_rect_X")).toInt(), expected.x());
        EXPECT_EQ(element.attribute(QStringLiteral("mask_map_rect_Y")).toInt(), expected.y());
        EXPECT_EQ(element.attribute(QStringLiteral("mask_map_rect_W")).toInt(), expected.width());
        EXPECT_EQ(element.attribute(QStringLiteral("mask_map_rect_H")).toInt(), expected.height());
        // The handle returned by load lives until the end of this statement, which is just long
        // enough for the pointer taken from it.
        EXPECT_EQ(groupOf(load(element))->maskMapRect(), QRectF(expected));
    }

    // A rectangle read at the edge of the int range is written back within it.
    QDomDocument doc;
    // Every %1 is replaced by the same number. X and W are both the largest int, so the right edge
    // is about twice what an int can hold; a sum made in int would overflow. The type 16793856 is
    // GroupType in decimal.
    const QString max = QString::number(std::numeric_limits<int>::max());
    const QDomElement edge = parsed(
        doc, QStringLiteral("<StrokesGroup type=\"16793856\" mask_map_rect_X=\"%1\" mask_map_rect_Y=\"-%1\" "
                            "mask_map_rect_W=\"%1\" mask_map_rect_H=\"%1\"><MaskData/></StrokesGroup>")
                 .arg(max));
    const TGraphicsBase read = load(edge);
    ASSERT_NE(groupOf(read), nullptr);
    QDomDocument doc2;
    StorageData storage;
    const QDomElement written = save(read, doc2, storage);
    EXPECT_EQ(written.attribute(QStringLiteral("mask_map_rect_X")), max);
    EXPECT_EQ(written.attribute(QStringLiteral("mask_map_rect_W")), max);
}

// ----------------------------------------------------------- reading rules

TEST(GroupXml, MissingItemsTakeTheReadersDefaultsAndEmptyWhatTheObjectHeld)
{
    // Every field is first moved away from what the reader is expected to give, so that a field it
    // skipped would keep its old value and fail.
    TStrokesGroup group;
    StrokesGroupData* g = group.data();
    g->dpi = 96;
    g->setDetalization(2);
    g->setIntensity(3);
    g->setExtRotation(4);
    g->enbl_move = false;
    g->setMaskEnabled(true);
    g->setTransparentMask(false);
    g->setTolerance(5);
    g->setMaskPinned(false);
    g->appendVectorMask(TGraphicsBase(square(0, 0, 10)));
    g->appendWrinkle(vCurve(QPointF(0, 0), QPointF(10, 10)));
    // An entry under an arbitrary id stands for paint data of the old content, which must not
    // outlive a read.
    g->displayLists.insert(42, 7);
    g->staleDisplayLists.insert(42);
    // Has to come after the setters, which may raise the flag; the check after the read could
    // otherwise not tell who raised it.
    g->setMaskChanged(false);

    QDomDocument doc;
    const QDomElement bare = parsed(doc, QStringLiteral("<StrokesGroup type=\"16793856\"><Objects/></StrokesGroup>"));
    StorageData storage;
    // Reads into the existing object instead of a new one, which is what shows whether old values
    // are replaced, emptied or kept.
    ASSERT_TRUE(g->readData(bare, &storage));
    EXPECT_EQ(g->dpi, 0.0);
    EXPECT_EQ(g->intervalMul(), 1.0);
    EXPECT_EQ(g->thicknessMul(), 1.0);
    EXPECT_EQ(g->rotationMul(), 0.0);
    EXPECT_TRUE(g->enbl_move);
    EXPECT_FALSE(g->isMaskEnabled());
    EXPECT_TRUE(g->isTransparentMask());
    EXPECT_FALSE(g->isMaskChanged());
    // Without "MaskData" the mask settings stay as they were.
    EXPECT_EQ(g->tolerance(), 5);
    EXPECT_FALSE(g->isMaskPinned());
    // The curves are not among the settings that stay: a missing VectorMask or wrinkle list
    // empties what the group held.
    EXPECT_TRUE(g->vectorMask().isEmpty());
    EXPECT_TRUE(g->wrinkles().isEmpty());
    EXPECT_TRUE(g->displayLists.isEmpty());
    EXPECT_TRUE(g->staleDisplayLists.isEmpty());
    EXPECT_TRUE(g->strokesBuilt);

    // The interval multiplier keeps its floor; numbers that are no numbers read 0.
    g->setMaskPinned(true);
    const QDomElement odd = parsed(
        doc, QStringLiteral("<StrokesGroup type=\"16793856\" interval_mul=\"0\" thickness_mul=\"x\" "
                            "enbl_move=\"0\" is_transparent=\"0\"><MaskData tolerance=\"3\"/></StrokesGroup>"));
    ASSERT_TRUE(g->readData(odd, &storage));
    // A written 0 is raised to the floor, while the unreadable thickness becomes plain 0, since
    // thickness has no floor. A missing attribute is a different matter and gave 1 for both above.
    EXPECT_EQ(g->intervalMul(), StrokesGroupData::MinIntervalMul);
    EXPECT_EQ(g->thicknessMul(), 0.0);
    EXPECT_FALSE(g->enbl_move);
    EXPECT_TRUE(g->isMaskChanged());
    EXPECT_EQ(g->tolerance(), 3);
    EXPECT_FALSE(g->isMaskPinned()) << "MaskData reads its own defaults";
}

TEST(GroupXml, TheVectorMaskElementDecidesTransparencyAndPinning)
{
    // Both elements carry the same settings with opposite values, so the result shows which one
    // wins: transparency is 20 from VectorMask and not 10 from MaskData. The attribute name has a
    // doubled s in the format and must be matched as it stands.
    QDomDocument doc;
    const QDomElement element = parsed(
        doc, QStringLiteral("<StrokesGroup type=\"16793856\" is_transparent=\"0\">"
                            "<MaskData transsparency=\"10\" joined_mask=\"1\"/>"
                            "<VectorMask transsparency=\"20\" is_transparent=\"1\" joined_mask=\"0\"/>"
                            "</StrokesGroup>"));
    const TGraphicsBase back = load(element);
    StrokesGroupData* g = groupOf(back);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->isTransparentMask());
    EXPECT_EQ(g->transparency(), 20);
    EXPECT_FALSE(g->isMaskPinned());
    // The group's own is_transparent="0" would ask for the mask to be drawn again. The later value
    // from VectorMask makes it transparent, so the flag must end up lowered.
    EXPECT_FALSE(g->isMaskChanged());

    TStrokesGroup transparent;
    transparent->appendVectorMask(TGraphicsBase(square(0, 0, 10)));
    QDomDocument out;
    StorageData storage;
    const QDomElement written = save(transparent, out, storage);
    // On the group a transparent mask is expressed by leaving the attribute out, but the
    // VectorMask element states it all the same.
    EXPECT_FALSE(written.hasAttribute(QStringLiteral("is_transparent")));
    EXPECT_EQ(written.firstChildElement(QStringLiteral("VectorMask")).attribute(QStringLiteral("is_transparent")),
              QStringLiteral("1"));
}

TEST(GroupXml, APictureWrittenEarlierInTheFileIsTheGroupsPictureAllTheSame)
{
    // Both groups get the same picture object, so the save meets it twice: the first group writes
    // it in full and the second writes only a reference.
    const TPict picture = savedPicture(pictsupport::noise(20, 10, 8), 150.0 / 72.0);
    TGraphicsGroup parent;
    TStrokesGroup one, two;
    one->setOwnSourcePict(picture);
    two->setOwnSourcePict(picture);
    parent->addChild(one);
    parent->addChild(two);

    QDomDocument doc;
    StorageData storage;
    const QDomElement element = save(parent, doc, storage);
    const QDomElement objects = element.firstChildElement(QStringLiteral("Objects"));
    // Goes to the second group in Objects. A step that finds nothing gives a null element whose
    // queries are harmless, so a wrong structure ends in the assertion on href_id.
    const QDomElement reference = objects.firstChildElement().nextSiblingElement().firstChildElement(QStringLiteral("SourcePict"));
    ASSERT_TRUE(reference.hasAttribute(QStringLiteral("href_id")));
    ASSERT_FALSE(reference.hasChildNodes());

    const TGraphicsGroup back(load(element));
    ASSERT_EQ(back->getChildsCount(), 2);
    StrokesGroupData* a = groupOf(back->childAt(0));
    StrokesGroupData* b = groupOf(back->childAt(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_FALSE(a->ownSourcePict().isNull());
    // Compares the handles and not the pixels: the reference has to lead back to the same object,
    // not to an equal copy.
    EXPECT_EQ(b->ownSourcePict(), a->ownSourcePict());
    // The dpi was not set on either group; it follows from the picture's scale, 150 / 72 * 72.
    EXPECT_EQ(b->dpi, 150.0);

    // Without pictures asked for, no picture is written.
    QDomDocument bare;
    StorageData noPictures;
    noPictures.writePictures = false;
    EXPECT_TRUE(save(one, bare, noPictures).firstChildElement(QStringLiteral("SourcePict")).isNull());
}

TEST(GroupXml, OnlyPicturesBecomeTheGroupsPicture)
{
    QDomDocument doc;
    // The curve has a Nodes child, so the element has content but of the wrong kind. Such an
    // element clears the picture held, unlike the one without content further down, and the dpi
    // then comes from the attribute.
    const QDomElement element = parsed(
        doc, QStringLiteral("<StrokesGroup type=\"16793856\" dpi=\"72\"><Objects/>"
                            "<SourcePict type=\"%1\" closed=\"1\"><Nodes/></SourcePict></StrokesGroup>")
                 .arg(CurveType));
    TStrokesGroup group;
    group->setOwnSourcePict(savedPicture(pictsupport::noise(4, 4, 1), 1.0));
    StorageData storage;
    ASSERT_TRUE(group->readData(element, &storage));
    EXPECT_TRUE(group->ownSourcePict().isNull());
    EXPECT_EQ(group->dpi, 72.0);

    // An empty element is no picture at all: the one held stays.
    const TPict held = savedPicture(pictsupport::noise(4, 4, 2), 2.0);
    group->setOwnSourcePict(held);
    const QDomElement empty = parsed(
        doc, QStringLiteral("<StrokesGroup type=\"16793856\"><SourcePict type=\"16777728\"/></StrokesGroup>"));
    ASSERT_TRUE(group->readData(empty, &storage));
    EXPECT_EQ(group->ownSourcePict(), held);
    // The element has no dpi attribute, which by itself reads as 0. The 144 is 2.0 * 72 and comes
    // from the picture that was kept.
    EXPECT_EQ(group->dpi, 144.0);
}

TEST(GroupXml, WrinklesAreCurvesWhateverTheirTagsAndNothingElse)
{
    TStrokesGroup source;
    vCurve a(QPointF(0, 0), QPointF(10, 0));
    vCurve b(QPointF(0, 5), QPointF(10, 5));
    QDomDocument doc;
    StorageData storage;
    QDomElement wrinkles = doc.createElement(QStringLiteral("Wrinckles"));
    QDomElement first = doc.createElement(QStringLiteral("curve"));
    // Fills an element that already exists, while createDomElement makes its own. One curve is
    // written in each way, so the reader has to accept both.
    a->writeData(first, doc, &storage);
    wrinkles.appendChild(first);
    // The group and the picture use the tag "curve" while a real curve below is tagged "other", so
    // choosing by tag name would keep the wrong ones.
    wrinkles.appendChild(TGraphicsGroup()->createDomElement(QStringLiteral("curve"), doc, &storage));
    wrinkles.appendChild(TPict(pictsupport::noise(3, 3, 4), 1.0, 1.0)->createDomElement(QStringLiteral("curve"), doc, &storage));
    wrinkles.appendChild(b->createDomElement(QStringLiteral("other"), doc, &storage));
    QDomElement element = save(source, doc, storage);
    element.appendChild(wrinkles);

    // Has to exist before the load, since the warnings about the two rejected entries are given
    // while reading.
    testsupport::WarningLog log;
    const TGraphicsBase back = load(element);
    StrokesGroupData* g = groupOf(back);
    ASSERT_NE(g, nullptr);
    // Two of the four entries are left, in the order of the file; their first nodes at y = 0 and y
    // = 5 tell them apart.
    ASSERT_EQ(g->wrinkles().size(), 2);
    EXPECT_EQ(vCurve(g->wrinkles().at(0))->nodes().first().position, QPointF(0, 0));
    EXPECT_EQ(vCurve(g->wrinkles().at(1))->nodes().first().position, QPointF(0, 5));
    for (const TGraphicsBase& w : g->wrinkles())
        EXPECT_EQ(w->owner(), back);
    EXPECT_TRUE(log.contains(QStringLiteral("no curve")));
}

// ------------------------------------------------------------ the old stream

namespace {

// These numbers are set by the tests themselves: stream() enters them in the class table, and the
// records use them to name a class. They only have to be distinct and agree in both places.
const qint32 StrokesClass = 5;
const qint32 MaskClass = 6;
const qint32 PlainClass = 3;
const qint32 NodeClass = 4;

// A mask group record: the group part, then inversion, tolerance, picture,
// transparency and three flags.
void maskRecord(StreamBuilder& s, qint32 index, int children)
{
    // The children called "mask curve" are in fact plain groups without content; the tests only
    // count them.
    s.group(MaskClass, index, "mask", children, [&] {
        for (int i = 0; i < children; ++i)
            s.group(PlainClass, -1, "mask curve", 0);
    });
    // The order and width of these values are the record's layout, so one value more or less would
    // shift everything read after them. The tolerance of 5 is looked up later as property 1 to
    // recognise a mask group that came from the stream.
    s.boolean(true).i32(5).u8(0).boolean(false).i32(77).u8(0).boolean(false).boolean(false).boolean(false);
}

// A strokes group record: the group part with `children` plain groups, the
// mask objects slot as `mask` writes it, three flags.
void groupRecord(StreamBuilder& s, int children, const std::function<void()>& mask)
{
    s.group(StrokesClass, -1, "old group", children, [&] {
        for (int i = 0; i < children; ++i)
            s.group(PlainClass, -1, "child", 0);
    });
    // The slot lies between the children and the flags. The callback must write all of it,
    // including the leading flag in versions that have one.
    mask();
    s.boolean(true).boolean(false).boolean(true);
}

StreamBuilder stream(int version)
{
    // Every class that a record names has to be entered here before use. TNodeXY is needed only
    // for the case that puts something other than a group in the mask slot.
    StreamBuilder s(version);
    s.cls("TStrokesGroup", StrokesClass).cls("TMaskGraphGroup", MaskClass).cls("TGraphGroup", PlainClass);
    s.cls("TNodeXY", NodeClass);
    return s;
}

struct StreamCase
{
    const char* name;
    int version;
    int maskChildren; // -1: the slot is empty
};

class OldStreamGroup : public ::testing::TestWithParam<StreamCase>
{
};

} // namespace

TEST_P(OldStreamGroup, ReadsTheGroupAndItsMaskObjectsAndLeavesTheRestAtTheDefaults)
{
    const StreamCase c = GetParam();
    StreamBuilder s = stream(c.version);
    groupRecord(s, 2, [&] {
        // Up to version 15 the mask group follows without a flag, so it cannot be absent there;
        // the cases for that version therefore use a child count of 0 or more.
        if (c.version > 15)
            s.boolean(c.maskChildren >= 0);
        if (c.maskChildren >= 0)
            maskRecord(s, -1, c.maskChildren);
    });
    TGraphicsPersistent root;
    ASSERT_TRUE(testsupport::readRoot(s.build(), root));
    StrokesGroupData* g = groupOf(TGraphicsBase(root));
    ASSERT_NE(g, nullptr);
    // Captions are kept from versions above 104000: 104000 gives an empty caption and 104001 gives
    // "old group".
    EXPECT_EQ(g->caption(), c.version > 104000 ? QStringLiteral("old group") : QString());
    ASSERT_EQ(g->getChildsCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(g->childAt(i)->owner(), TGraphicsBase(root));

    const TGraphicsGroup& objects = g->maskObjects();
    ASSERT_FALSE(objects.isNull());
    EXPECT_EQ(objects->objectType(), MaskGroupType);
    if (c.maskChildren > 0) {
        EXPECT_EQ(objects->getChildsCount(), c.maskChildren);
        EXPECT_EQ(objects->getPropertyInt(1, 0), 5) << "the record's own mask group";
        EXPECT_TRUE(g->isMaskChanged());
    } else {
        // An empty mask group in the stream is not taken over. The record carries tolerance 5, so
        // reading 0 here shows that the group kept the one it was created with.
        EXPECT_EQ(objects->getChildsCount(), 0);
        EXPECT_EQ(objects->getPropertyInt(1, 0), 0) << "the group's own mask group";
        EXPECT_FALSE(g->isMaskChanged());
    }
    // The layer's record brings the mask settings.
    const TStrokesGroup fresh;
    // Compared with a fresh group instead of fixed numbers, so these checks follow the defaults if
    // they change. The tolerance of 5 in the mask record must not reach the group's own setting.
    EXPECT_EQ(g->isMaskEnabled(), fresh->isMaskEnabled());
    EXPECT_EQ(g->isMaskPinned(), fresh->isMaskPinned());
    EXPECT_EQ(g->tolerance(), fresh->tolerance());
    EXPECT_EQ(g->transparency(), fresh->transparency());
    EXPECT_EQ(g->isTransparentMask(), fresh->isTransparentMask());
    EXPECT_EQ(g->intervalMul(), 1.0);
    EXPECT_TRUE(g->vectorMask().isEmpty());
    EXPECT_TRUE(g->wrinkles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Versions, OldStreamGroup,
    ::testing::Values(StreamCase{"unflagged_slot", 15, 2}, StreamCase{"unflagged_empty_mask", 15, 0},
                      StreamCase{"flagged_slot", 16, 1}, StreamCase{"uncaptioned", 104000, 3},
                      StreamCase{"uncaptioned_no_mask", 104000, -1}, StreamCase{"captioned", 104001, 2},
                      StreamCase{"captioned_empty_mask", 104001, 0}, StreamCase{"captioned_no_mask", 104005, -1}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(OldStreamGroupFile, EveryCutOfTheRecordFailsCleanly)
{
    // Two classes only, so that the table fits in the unused header texts 3
    // and 4 and cutting the file cuts the record and nothing else.
    StreamBuilder s(104001);
    s.cls("TStrokesGroup", StrokesClass).cls("TMaskGraphGroup", MaskClass);
    // Neither group gets children, because a child would be a plain group, whose class is not in
    // this short table.
    groupRecord(s, 0, [&] {
        s.boolean(true);
        maskRecord(s, -1, 0);
    });
    const QByteArray full = s.buildWithTableInHeader();
    ASSERT_FALSE(full.isEmpty()) << "the classes table fits the header";

    TGraphicsPersistent root;
    // The uncut bytes have to read first; otherwise a mistake in the record itself would make
    // every cut below fail for the wrong reason.
    ASSERT_TRUE(testsupport::readRoot(full, root));
    ASSERT_NE(groupOf(TGraphicsBase(root)), nullptr);
    // Tries each length from 104 bytes up to one byte short of the whole, with a new root each
    // time so that no earlier attempt leaves anything behind.
    for (int n = 104; n < full.size(); ++n) {
        TGraphicsPersistent cut;
        EXPECT_FALSE(testsupport::readRoot(full.left(n), cut)) << "cut at " << n;
    }
}

namespace {

struct SlotCase
{
    const char* name;
    // Writes the mask objects slot of the group, which is object 1 inside
    // the root group, object 0.
    std::function<void(StreamBuilder&)> slot;
};

class MaskObjectsSlot : public ::testing::TestWithParam<SlotCase>
{
};

} // namespace

TEST_P(MaskObjectsSlot, AnythingButAGroupOfItsOwnIsLeftOut)
{
    StreamBuilder s = stream(104001);
    // The root is object 0 and the strokes group object 1, as the slots below count on. Another
    // group put before it would change what their references point to.
    s.group(PlainClass, -1, "root", 1, [&] { groupRecord(s, 0, [&] { GetParam().slot(s); }); });
    TGraphicsPersistent root;
    // The read as a whole still succeeds: an unusable mask slot costs only the mask, not the file.
    ASSERT_TRUE(testsupport::readRoot(s.build(), root));
    const TGraphicsGroup group(root);
    ASSERT_EQ(group->getChildsCount(), 1);
    StrokesGroupData* g = groupOf(group->childAt(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->maskObjects()->objectType(), MaskGroupType);
    EXPECT_EQ(g->maskObjects()->getChildsCount(), 0);
    EXPECT_NE(TGraphicsBase(g->maskObjects()), TGraphicsBase(root));
    EXPECT_NE(TGraphicsBase(g->maskObjects()), group->childAt(0));
    EXPECT_FALSE(g->isMaskChanged());
}

// In the first four cases the mask is, or contains, the group itself or the group around it.
// Accepting one would put the group inside its own mask and close a loop. The last case holds an
// object that is no group.
INSTANTIATE_TEST_SUITE_P(
    Slots, MaskObjectsSlot,
    ::testing::Values(
        SlotCase{"enclosing_group", [](StreamBuilder& s) { s.boolean(true).record(PlainClass, 0); }},
        SlotCase{"the_group_itself", [](StreamBuilder& s) { s.boolean(true).record(StrokesClass, 1); }},
        SlotCase{"holding_the_group",
                 [](StreamBuilder& s) {
                     s.boolean(true).group(MaskClass, -1, "mask", 1, [&] { s.record(StrokesClass, 1); });
                     // Written out by hand because maskRecord can only make plain children. A mask
                     // group still needs these trailing fields, whereas the plain group in the
                     // next case ends after its children.
                     s.boolean(false).i32(0).u8(0).boolean(false).i32(0).u8(0).boolean(false).boolean(false).boolean(false);
                 }},
        SlotCase{"holding_the_enclosing_group",
                 [](StreamBuilder& s) { s.boolean(true).group(PlainClass, -1, "mask", 1, [&] { s.record(PlainClass, 0); }); }},
        SlotCase{"no_group", [](StreamBuilder& s) { s.boolean(true).record(NodeClass, -1).u8(0).f32(1).f32(2); }}),
    [](const ::testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });

TEST(OldStreamGroupFile, GroupsShareAMaskGroupReadBefore)
{
    // Objects in the order of the file: root 0, first group 1, its mask
    // group 2 with a curve 3, second group 4 referring to object 2.
    StreamBuilder s = stream(104001);
    s.group(PlainClass, -1, "root", 2, [&] {
        groupRecord(s, 0, [&] {
            s.boolean(true);
            maskRecord(s, -1, 1);
        });
        // Only a reference by object number, with no group content behind it. Number 2 holds only
        // while the first group has no children, since those would be numbered before the mask.
        groupRecord(s, 0, [&] { s.boolean(true).record(MaskClass, 2); });
    });
    TGraphicsPersistent root;
    ASSERT_TRUE(testsupport::readRoot(s.build(), root));
    const TGraphicsGroup group(root);
    ASSERT_EQ(group->getChildsCount(), 2);
    StrokesGroupData* a = groupOf(group->childAt(0));
    StrokesGroupData* b = groupOf(group->childAt(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->maskObjects()->getChildsCount(), 1);
    // Here one mask group serves two strokes groups. Sharing is allowed because the object
    // referred to was finished before, unlike an enclosing group that is still being read.
    EXPECT_EQ(TGraphicsBase(b->maskObjects()), TGraphicsBase(a->maskObjects()));
    EXPECT_TRUE(b->isMaskChanged());
}

// Wrinkles, and vector-mask curves read from a file, name their group as
// owner; closing the group must break those links, or the group and its
// curves keep each other alive after a document closes.
TEST(GroupLifetime, ClosingTheGroupLetsGoOfItsWrinklesAndMaskCurves)
{
    const vCurve wrinkle = vCurve::splineAt({QPointF(0, 0), QPointF(10, 5), QPointF(20, 0)});
    wrinkle->setPropertyVariant(1001, wrinkleText(4.0, 1.5, true));
    TStrokesGroup added;
    added->appendWrinkle(wrinkle);
    added->appendVectorMask(vCurve(QRectF(0, 0, 30, 30)));

    QDomDocument doc;
    StorageData storage;
    // The second group comes from a file, because only there is a mask curve expected to name its
    // group as owner.
    const TStrokesGroup read(load(save(added, doc, storage)));
    ASSERT_FALSE(read.isNull());

    // The braces copy both handles, so each group has extra references during the loop. The count
    // is therefore taken inside the loop and compared only with itself.
    for (const TStrokesGroup& group : {added, read}) {
        ASSERT_EQ(group->wrinkles().size(), 1);
        ASSERT_EQ(group->vectorMask().size(), 1);
        // Holds the curves by handle, so they can still be examined if closing the group drops
        // them from its lists.
        QList<TGraphicsBase> holding{group->wrinkles().first()};
        if (group->vectorMask().first()->owner() == TGraphicsBase(group))
            holding.append(group->vectorMask().first());
        ASSERT_EQ(holding.first()->owner(), TGraphicsBase(group));
        const int before = int(group.data()->ref.loadRelaxed());
        group->clearAll();
        // If the curves had held references to the group, breaking the links would lower the count
        // below; an unchanged count shows that they are weak.
        for (const TGraphicsBase& curve : holding)
            EXPECT_TRUE(curve->owner().isNull());
        // The curves' links back to the group never held it.
        EXPECT_EQ(int(group.data()->ref.loadRelaxed()), before);
    }
    EXPECT_EQ(read->vectorMask().size(), 1) << "closing keeps the mask itself";
}
