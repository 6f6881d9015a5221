/*
 * Checks a section: the pictures it owns or inherits, its vector mask, its painting and rendering
 * by levels, its storage in XML and in the old stream format, and its part in hit tests and update
 * passes. Most tests build a section with a few children, call one operation and read the effect
 * from the children, which record the levels and opacities they were given or collect pending
 * render steps. Storage tests write a section or a hand-made record and read it back through the
 * general object reader, so the choice of class is tested too. Pictures and mask curves point back
 * to their section as owner, a link that must be set on assignment and on reading and broken on
 * closing.
 */
#include "model/TLrSection.h"

#include "DocumentTestKinds.h"
#include "model/StorageData.h"
#include "model/TLayer.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "support/ObjStreamBuilder.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QPainter>

using doctest::levelRecorder;
using doctest::picture;
using doctest::square;

namespace {

// Writes the section into a DOM element and reads it back with a fresh StorageData, so nothing
// remembered while writing can help the reader. The picture switch is set for the writer only.
TLrSection roundTrip(const TLrSection& section, bool writePictures = true)
{
    QDomDocument doc;
    StorageData storage;
    storage.writePictures = writePictures;
    QDomElement element = section->createDomElement(QStringLiteral("LrSection"), doc, &storage);
    StorageData readStorage;
    const TGraphicsPersistent back = vEnvironment::readObject(element, &readStorage);
    // A fatal ASSERT is possible only in a function that returns void, so the kind is checked with
    // EXPECT here.
    EXPECT_NE(dynamic_cast<LrSectionData*>(back.data()), nullptr);
    return TLrSection(back);
}

} // namespace

TEST(LrSection, NewSectionDefaults)
{
    TLrSection section;
    EXPECT_EQ(section->objectType(), 0x1000182u);
    EXPECT_TRUE(section.sourcePict(true).isNull());
    EXPECT_TRUE(section.basreliefPict().isNull());
    EXPECT_EQ(section->resolution(), 0.0);
    EXPECT_FALSE(section.isMaskTransparent());
    EXPECT_FALSE(section.isFusionTemplates());
    EXPECT_FALSE(section.hasVectorMask());
    EXPECT_TRUE(section->isTransparentForHit());
    EXPECT_NE(section.vectorMaskIntf(), nullptr);
    // A handle without a data object answers with a null interface instead of reaching through it.
    EXPECT_EQ(TLrSection(vxGraphics()).vectorMaskIntf(), nullptr);
    // Without any picture the resolution is that of a null picture.
    EXPECT_EQ(section->getPropertyDouble(14, 5.0), 72.0);
    // Asking for property 14 also stores the answer: the resolution was 0 above and is 72 now. The
    // check for 0 therefore has to come before the property is read.
    EXPECT_EQ(section->resolution(), 72.0);

    TLrSection named(QStringLiteral("Layer 1"));
    EXPECT_EQ(named->caption(), QStringLiteral("Layer 1"));
    EXPECT_EQ(named->changeState(), 2);
    EXPECT_EQ(TObjects::createObject(0x1000182u)->objectType(), 0x1000182u);
    EXPECT_EQ(TObjects::_create_persistent(18)->objectType(), 0x1000182u);
}

TEST(LrSection, SourcePictureInheritance)
{
    const TPict page = picture(10, 10, 1);
    const TPict own = picture(4, 4, 1);
    vDocument document(QSizeF(10, 10), 72);
    TLrSection outer;
    TLrSection inner;
    // This makes the outer section the document's model, so the inner section can climb through
    // the outer one, which has no picture yet, up to the page picture.
    document.setModel(outer);
    outer->addChild(inner);
    // The document hands out its page picture.
    const TPict docPict = document.documentPict();
    ASSERT_FALSE(docPict.isNull());

    // With true the call climbs to the owners when the section has no picture of its own; with
    // false it reports only the section's own. The bas-relief picture falls back in the same way.
    EXPECT_EQ(inner.sourcePict(true), docPict);
    EXPECT_TRUE(inner.sourcePict(false).isNull());
    EXPECT_EQ(inner.basreliefPict(), docPict);

    // The outer section now has a picture of its own, and the nearer one wins over the page
    // picture.
    outer.setSourcePict(own);
    EXPECT_EQ(inner.sourcePict(true), own);
    inner.setBasreliefPict(page);
    EXPECT_EQ(inner.basreliefPict(), page);
    EXPECT_EQ(page->owner(), TGraphicsBase(inner));

    // Only sections and the document hand a picture down.
    TLayer plain;
    TLrSection underPlain;
    plain->addChild(underPlain);
    EXPECT_TRUE(underPlain.sourcePict(true).isNull());

    // Property 14 follows the inherited picture: 2 pixels a point is 144 dpi.
    TLrSection sharp;
    sharp.setSourcePict(picture(2, 2, 2));
    TLrSection below;
    sharp->addChild(below);
    EXPECT_EQ(below->getPropertyDouble(14, 0), 144.0);
    // Property 3 is not answered by the section here, so the default passed in comes back
    // unchanged.
    EXPECT_EQ(below->getPropertyDouble(3, 9.5), 9.5);
}

TEST(LrSection, SetSourcePictAlwaysMarksAndOwns)
{
    TLrSection section;
    const TPict own = picture(2, 2, 1);
    section.setSourcePict(own);
    section->setChangeState(0);
    // The owner is removed by hand, so assigning the same picture again has something to repair.
    // An early return for an equal picture would leave it without an owner and the section
    // unmarked.
    own->setOwner(TGraphicsBase());
    section.setSourcePict(own);
    EXPECT_EQ(section->changeState(), 2);
    EXPECT_EQ(own->owner(), TGraphicsBase(section));
    section->setChangeState(0);
    section->clearSourceImage();
    EXPECT_TRUE(section.sourcePict(false).isNull());
    EXPECT_EQ(section->changeState(), 2);
}

TEST(LrSection, SwitchesFlagStrokesGroupsButNotTheSection)
{
    TLrSection section;
    TStrokesGroup group;
    TFreeMesh mesh;
    section->addChild(group);
    section->addChild(mesh);
    // Building the tree is not what is tested. With the state at 0 here, the 0 checked at the end
    // shows that none of the switches marks the section itself.
    section->setChangeState(0);

    // The switch is already off, so setting it to false must not put any render work on the
    // children.
    section.setMaskIsTransparent(false);
    EXPECT_FALSE(group->isMaskChanged());
    EXPECT_EQ(group->pendingRenderSteps(), 0);

    section.setMaskIsTransparent(true);
    EXPECT_TRUE(section.isMaskTransparent());
    // The mesh data is also a strokes group by class, which lets one loop check both children for
    // the same flag and the same pending steps.
    for (StrokesGroupData* g : {group.data(), static_cast<StrokesGroupData*>(mesh.data())}) {
        EXPECT_TRUE(g->isMaskChanged());
        EXPECT_EQ(g->pendingRenderSteps(), 8);
    }
    EXPECT_EQ(section->changeState(), 0);

    section.setFusionOfTemplates(true);
    EXPECT_TRUE(section.isFusionTemplates());
    // The switch can be set through the handle and through the data object; both must reach the
    // same value.
    section->setIsFusionOfTemplates(false);
    EXPECT_FALSE(section.isFusionTemplates());
    EXPECT_EQ(section->changeState(), 0);
}

TEST(LrSection, VectorMaskChangeFlagsOnlyFreeMeshes)
{
    TLrSection section;
    TStrokesGroup group;
    TFreeMesh mesh;
    TLrSection nested;
    TFreeMesh nestedMesh;
    section->addChild(group);
    section->addChild(nested);
    // This mesh sits one section deeper, to show that a mask change goes down through nested
    // sections as well as to direct children.
    nested->addChild(nestedMesh);
    section->addChild(mesh);
    section->setChangeState(0);

    section->appendVectorMask(square(QRectF(0, 0, 5, 5)));
    EXPECT_TRUE(section.hasVectorMask());
    EXPECT_EQ(vCurve(section->vectorMask().first()).penColor(), QColor(255, 0, 0));
    EXPECT_EQ(mesh->pendingRenderSteps(), 47);
    EXPECT_EQ(nestedMesh->pendingRenderSteps(), 47);
    // The plain strokes group gets nothing, although the mask transparency switch does reach that
    // kind.
    EXPECT_EQ(group->pendingRenderSteps(), 0);
    EXPECT_EQ(section->changeState(), 2);

    // Anything that is no curve stays out of the mask.
    section->appendVectorMask(TGraphicsGroup());
    EXPECT_EQ(section->vectorMask().size(), 1);
}

TEST(LrSection, MaskAndBoundAddsTheRectangleOfThePictureInForce)
{
    TLrSection section;
    section.setSourcePict(picture(30, 20, 1));
    section->appendVectorMask(square(QRectF(1, 1, 3, 3)));
    const QList<TGraphicsBase> list = section.getVectorMaskAndBound();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.first(), section->vectorMask().first());
    const vCurve rect(list.last());
    EXPECT_EQ(rect->caption(), QStringLiteral("rect"));
    // The picture has 30 by 20 pixels at 1 pixel a point, so the added rectangle is 30 by 20. The
    // alpha of 0 checked below keeps it an outline without a visible fill.
    EXPECT_EQ(rect->boundingRect(), QRectF(0, 0, 30, 20));
    EXPECT_EQ(rect.penColor(), QColor(0, 0, 0));
    EXPECT_EQ(rect.brushColor().alpha(), 0);
    // The mask itself is untouched.
    EXPECT_EQ(section->vectorMask().size(), 1);
}

TEST(LrSection, BoundingRectFromChildrenElseOwnPicture)
{
    TLrSection section;
    EXPECT_TRUE(section->boundingRect().isNull());
    // At 2 pixels a point, 40 by 10 pixels make a rectangle of 20 by 5.
    TPict own = picture(40, 10, 2);
    own->setTransform(QTransform::fromTranslate(100, 100));
    section.setSourcePict(own);
    // The picture's own rectangle, not moved by its transform.
    EXPECT_EQ(section->boundingRect(), QRectF(0, 0, 20, 5));
    TGraphicsGroup child;
    child->add(picture(6, 8, 1));
    child->childAt(0)->setTransform(QTransform::fromTranslate(1, 2));
    section->addChild(child);
    // As soon as a child has bounds, the section's own picture no longer counts. The picture
    // inside the child does follow its transform: 6 by 8 moved by (1, 2).
    EXPECT_EQ(section->boundingRect(), QRectF(1, 2, 6, 8));
}

TEST(LrSection, FusionPaintsLevelByLevel)
{
    struct Case {
        const char* name;
        bool fusion;
        int callerLevel;
        QVector<int> expected;
        int levelAfter;
    };
    // In fusion without a chosen level, the number of passes comes from the child with the most
    // levels, here five. The child with three levels is painted in all five passes too. A level
    // set by the caller gives one pass with that level, and without fusion there is one pass with
    // -1.
    const Case cases[] = {
        {"fusion, all levels", true, -1, {0, 1, 2, 3, 4}, -1},
        {"fusion, caller asks for level 2", true, 2, {2}, 2},
        {"no fusion", false, 3, {-1}, 3},
    };
    for (const Case& c : cases) {
        TLrSection section;
        section.setFusionOfTemplates(c.fusion);
        const doctest::LevelRecorder three = levelRecorder(3);
        const doctest::LevelRecorder five = levelRecorder(5);
        section->addChild(three.handle);
        section->addChild(five.handle);
        PaintParams params;
        params.levelIndex = c.callerLevel;
        section->paintGl(&params);
        EXPECT_EQ(three->paintedLevels, c.expected) << c.name;
        EXPECT_EQ(five->paintedLevels, c.expected) << c.name;
        // The section changes the level in the caller's own record while it paints, so it has to
        // put the old value back for whatever is painted next.
        EXPECT_EQ(params.levelIndex, c.levelAfter) << c.name;
    }
}

TEST(LrSection, OpacityHalvedWhileMaskedSectionIsSelected)
{
    struct Case {
        bool selected;
        bool selectedOwner;
        bool mask;
        double childOpacity;
    };
    // The opacity is halved, 0.8 to 0.4, only when there is a mask and either the section itself
    // or an owner is selected. A mask alone or a selection alone leaves it at 0.8.
    const Case cases[] = {
        {true, false, true, 0.4},
        {false, true, true, 0.4},
        {true, false, false, 0.8},
        {false, false, true, 0.8},
    };
    for (const Case& c : cases) {
        TLrSection section;
        const doctest::LevelRecorder child = levelRecorder(0);
        section->addChild(child.handle);
        section->setSelected(c.selected);
        if (c.mask)
            section->appendVectorMask(square(QRectF(0, 0, 1, 1)));
        PaintParams params;
        params.opacity = 0.8;
        params.selectedOwner = c.selectedOwner;
        section->paintGl(&params);
        // One entry is required before it is read: the section paints its child once, and first()
        // on an empty list is not allowed.
        ASSERT_EQ(child->paintedOpacities.size(), 1);
        EXPECT_DOUBLE_EQ(child->paintedOpacities.first(), c.childOpacity);
        // The halving must not stay in the caller's record, or siblings painted later would be
        // fainter as well.
        EXPECT_EQ(params.opacity, 0.8);
    }
}

TEST(LrSection, MaskOverlayShadesThePictureOutsideTheMask)
{
    struct Case {
        const char* name;
        bool overlayPass;
        bool selected;
        bool shaded;
    };
    // Shading needs both conditions, so each of the other two cases takes one of them away.
    const Case cases[] = {
        {"overlay pass, selected", true, true, true},
        {"not the overlay pass", false, true, false},
        {"not selected", true, false, false},
    };
    for (const Case& c : cases) {
        TLrSection section;
        section.setSourcePict(picture(100, 100, 1));
        section->appendVectorMask(square(QRectF(20, 20, 40, 40)));
        section->setSelected(c.selected);
        QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        PaintParams params;
        params.painter = &painter;
        params.maskOverlay = c.overlayPass;
        params.selectionColor = QColor(0, 0, 255);
        section->paintGl(&params);
        // The painter has to be finished before the pixels are read from the canvas.
        painter.end();

        // Outside the mask, inside the picture: the fill at alpha 32.
        const QColor outside = canvas.pixelColor(10, 80);
        const QColor inside = canvas.pixelColor(40, 40);
        if (c.shaded) {
            EXPECT_NEAR(outside.alpha(), 32, 1) << c.name;
            // pixelColor undoes the premultiplication, so the blue stays near full strength even
            // though the alpha is only about 32.
            EXPECT_GT(outside.blue(), 200) << c.name;
            EXPECT_EQ(inside.alpha(), 0) << c.name;
            // The outline is stroked on the mask's edge.
            EXPECT_GT(canvas.pixelColor(20, 40).alpha(), 100) << c.name;
        } else {
            EXPECT_EQ(outside.alpha(), 0) << c.name;
        }
    }
}

TEST(LrSection, RenderingSplitsLevelsWithAFreshRecord)
{
    TLrSection section;
    section.setFusionOfTemplates(true);
    const doctest::LevelRecorder two = levelRecorder(2);
    const doctest::LevelRecorder three = levelRecorder(3);
    section->addChild(two.handle);
    section->addChild(three.handle);
    QImage image(4, 4, QImage::Format_ARGB32);
    QPainter painter(&image);

    RenderParameters split;
    split.coarseSteps = false;
    section->renderTo(&painter, &split);
    // Three rounds come from the child with the most levels. The split happens because coarse
    // steps are off and no template index has been chosen.
    EXPECT_EQ(three->renderedLevels, QVector<int>({0, 1, 2}));
    // The fresh record holds the defaults, so nested sections do not split again.
    EXPECT_EQ(three->renderedCoarse, QVector<bool>({true, true, true}));

    // Neither record may be split: the first asks for coarse steps, the second already names
    // template 1. The child is then rendered once, with the index the caller gave.
    for (bool coarse : {true, false}) {
        RenderParameters whole;
        whole.coarseSteps = coarse;
        whole.templateIndex = coarse ? -1 : 1;
        // The recorder still holds the levels of the rendering before, which would be counted in.
        two->renderedLevels.clear();
        section->renderTo(&painter, &whole);
        EXPECT_EQ(two->renderedLevels, QVector<int>({whole.templateIndex}));
    }
}

TEST(LrSection, PreviewComposesChildPreviews)
{
    TLrSection empty;
    TGraphicsBase out;
    RenderParameters params;
    EXPECT_FALSE(empty->getPreviewPict(out, &params));

    // A child whose preview is a red picture covering its bounds.
    TGraphicsGroup child;
    child->add(picture(50, 25, 1));
    QImage red(10, 5, QImage::Format_ARGB32);
    red.fill(Qt::red);
    child->setPreview(TPict(red, 1, 1));
    TLrSection section;
    section->addChild(child);
    // A group with nothing in it must not stop the section from composing a preview out of its
    // other children.
    section->addChild(TGraphicsGroup());
    params.previewHeight = 64;
    ASSERT_TRUE(section->getPreviewPict(out, &params));
    const QImage image = TPict(out).image();
    // The child's bounds are 50 by 25, twice as wide as high, so a preview height of 64 gives a
    // width of 128. The small red picture is stretched over that area, which makes the middle
    // pixel red.
    EXPECT_EQ(image.size(), QSize(128, 64));
    EXPECT_EQ(out->objectType(), 0x1000201u);
    EXPECT_EQ(image.pixelColor(64, 32), QColor(Qt::red));
}

TEST(LrSection, XmlKeepsAttributesPicturesAndVectorMask)
{
    TLrSection section(QStringLiteral("s"));
    section.setSourcePict(picture(8, 8, 1));
    section.setBasreliefPict(picture(4, 4, 1));
    section->appendVectorMask(square(QRectF(1, 2, 3, 4)));
    section.setMaskIsTransparent(true);
    section.setFusionOfTemplates(true);
    // Called for its side effect: it stores the resolution taken from the picture, 72, in the
    // section before it is written.
    section->getPropertyDouble(14, 0);

    const TLrSection back = roundTrip(section);
    EXPECT_EQ(back->resolution(), 72.0);
    EXPECT_TRUE(back.isMaskTransparent());
    EXPECT_TRUE(back.isFusionTemplates());
    ASSERT_FALSE(back.sourcePict(false).isNull());
    EXPECT_EQ(back.sourcePict(false)->owner(), TGraphicsBase(back));
    // Without these the project loses the bas-relief picture and the mask on every save.
    ASSERT_FALSE(back->basreliefPict().isNull());
    // The two pictures have separate slots and must not be read into each other's place.
    EXPECT_NE(back->basreliefPict(), back.sourcePict(false));
    ASSERT_EQ(back->vectorMask().size(), 1);
    EXPECT_EQ(back->vectorMask().first()->boundingRect(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(back->vectorMask().first()->owner(), TGraphicsBase(back));
    EXPECT_EQ(vCurve(back->vectorMask().first()).penColor(), QColor(255, 0, 0));

    const TLrSection bare = roundTrip(section, false);
    EXPECT_TRUE(bare.sourcePict(false).isNull());
    EXPECT_TRUE(bare->basreliefPict().isNull());
    // Writing without pictures (the clipboard) still keeps the mask: its curves are no picture.
    ASSERT_EQ(bare->vectorMask().size(), 1);
    EXPECT_EQ(bare->vectorMask().first()->boundingRect(), QRectF(1, 2, 3, 4));
}

TEST(LrSection, XmlResolutionFromThePictureOnlyWhenUnset)
{
    struct Case {
        const char* dpi; // null: no attribute
        bool picture;
        double expected;
    };
    // A dpi of 0 counts as unset, just like a missing attribute, and the picture's 72 is used. A
    // real value such as 150 wins over the picture, and without a picture 0 stays 0.
    const Case cases[] = {
        {"0", true, 72.0}, {nullptr, true, 72.0}, {"150", true, 150.0}, {"0", false, 0.0},
    };
    for (const Case& c : cases) {
        TLrSection section;
        if (c.picture)
            section.setSourcePict(picture(4, 4, 1));
        QDomDocument doc;
        StorageData storage;
        QDomElement element = section->createDomElement(QStringLiteral("LrSection"), doc, &storage);
        // The attribute is changed in the finished element, so each case sets what the reader
        // sees, whatever the section wrote.
        if (c.dpi)
            element.setAttribute(QStringLiteral("dpi"), QString::fromLatin1(c.dpi));
        else
            element.removeAttribute(QStringLiteral("dpi"));
        StorageData readStorage;
        const TLrSection back(vEnvironment::readObject(element, &readStorage));
        EXPECT_EQ(back->resolution(), c.expected) << (c.dpi ? c.dpi : "absent");
    }

    // A picture element that holds another kind gives no picture.
    TLrSection section;
    QDomDocument doc;
    StorageData storage;
    QDomElement element = section->createDomElement(QStringLiteral("LrSection"), doc, &storage);
    QDomElement wrong = TGraphicsGroup()->createDomElement(QStringLiteral("SourcePict"), doc, &storage);
    element.appendChild(wrong);
    StorageData readStorage;
    const TLrSection back(vEnvironment::readObject(element, &readStorage));
    // Only the picture is dropped; the section around the unusable element must still be read.
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(back.sourcePict(false).isNull());
}

TEST(LrSection, OldStreamRecord)
{
    // The group record (count, objects, caption above 104000), then the
    // picture and the skipped values; the caption is the group record's.
    for (int version : {104000, 104001, 104003, 104005}) {
        for (bool withPicture : {true, false}) {
            SCOPED_TRACE(version);
            testsupport::StreamBuilder b(version);
            // Announces the class names with the numbers that the records below refer to. A class
            // has to be known before its first record.
            b.cls("TLrSection", 7).cls("TPict", 8).cls("TGraphGroup", 9);
            // The section announces one object, and that object's whole record follows inside.
            // This is why the child's caption is written before the section's own.
            b.record(7).i32(1);
            b.record(9).i32(0);
            if (version > 104000)
                b.str("child");
            if (version > 104000)
                b.str("section");
            // A leading byte tells whether a picture record follows. With 0 the next value comes
            // at once.
            if (withPicture)
                b.u8(1).record(8).base("source").f32(0).f32(0).raw(testsupport::bmpFile());
            else
                b.u8(0);
            b.i32(3).i32(4).boolean(true).boolean(false).boolean(true);
            testsupport::TempFiles files;
            testsupport::OpenReader r(files.write(b.build()));
            ASSERT_TRUE(r.valid);
            TGraphicsPersistent root;
            ASSERT_TRUE(r.reader.readObject(root));
            // The number of bytes left shows that the record was read exactly to its end,
            // including the values that are skipped. A field read too short or too long would
            // change it.
            EXPECT_EQ(r.reader.bytesLeft(), b.build().size() - 104 - b.body.size());
            const TLrSection section(root);
            ASSERT_NE(dynamic_cast<LrSectionData*>(root.data()), nullptr);
            EXPECT_EQ(section->caption(), version > 104000 ? QStringLiteral("section") : QString());
            ASSERT_EQ(section->getChildsCount(), 1);
            EXPECT_EQ(section->childAt(0)->caption(), version > 104000 ? QStringLiteral("child") : QString());
            // The resolution is 72 with and without a picture, since a null picture also answers
            // 72.
            EXPECT_EQ(section->resolution(), 72.0);
            EXPECT_EQ(section.sourcePict(false).isNull(), !withPicture);
            if (withPicture) {
                EXPECT_EQ(section.sourcePict(false)->owner(), TGraphicsBase(section));
            }
        }
    }
}

// A picture slot naming an object that is no graphic object (a node) fails
// the record; the object is asked its kind before it is taken for a graphic
// one, which the undefined-behaviour check would report.
TEST(LrSection, OldStreamPictureSlotHoldingANodeFailsTheRecord)
{
    // The second round is the control: the same stream with an empty picture slot must be
    // readable, so the failure of the first round is due to the node alone.
    for (bool node : {true, false}) {
        SCOPED_TRACE(node ? "a node" : "no object");
        testsupport::StreamBuilder b(104005);
        b.cls("TLrSection", 7).cls("TNodeXY", 8);
        b.record(7).i32(0).str("section");
        if (node)
            b.u8(1).record(8).u8(7).f32(1).f32(2);
        else
            b.u8(0);
        b.i32(3).i32(4).boolean(true).boolean(false).boolean(true);
        testsupport::TempFiles files;
        testsupport::OpenReader r(files.write(b.build()));
        ASSERT_TRUE(r.valid);
        TGraphicsPersistent root;
        EXPECT_EQ(r.reader.readObject(root), !node);
    }
}

TEST(LrSection, ClearAllDropsPicturesKeepsMask)
{
    TLrSection section;
    section.setSourcePict(picture(2, 2, 1));
    section.setBasreliefPict(picture(2, 2, 1));
    section->appendVectorMask(square(QRectF(0, 0, 1, 1)));
    section->addChild(TGraphicsGroup());
    section->clearAll();
    EXPECT_TRUE(section.sourcePict(false).isNull());
    EXPECT_TRUE(section->basreliefPict().isNull());
    EXPECT_EQ(section->getChildsCount(), 0);
    // The mask outlives the closing, unlike the pictures and children, so code that runs
    // afterwards may still meet its curves.
    EXPECT_TRUE(section.hasVectorMask());
}

TEST(LrSection, ClosingAReadSectionFreesItsMaskCurves)
{
    // Mask curves read from a file hold the section as their owner; closing
    // must break that link, or the section and its whole subtree leak.
    TLrSection section;
    section->appendVectorMask(square(QRectF(0, 0, 1, 1)));
    section->appendVectorMask(square(QRectF(2, 2, 1, 1)));
    const TLrSection back = roundTrip(section);
    ASSERT_EQ(back->vectorMask().size(), 2);
    ASSERT_EQ(back->vectorMask().first()->owner(), TGraphicsBase(back));

    back->clearAll();
    // The curves stay in the list; only their link back to the section has to be gone.
    for (const TGraphicsBase& curve : back->vectorMask())
        EXPECT_TRUE(curve->owner().isNull());
    // The one reference left is the handle in this test. A child, picture or curve that still held
    // the section would raise the count.
    EXPECT_EQ(int(back.data()->ref.loadRelaxed()), 1) << "something still holds the closed section";
}

TEST(LrSection, PictureSlotsAndMaskSkipKindsThatAreNoGraphicObject)
{
    // A node object (0x1000800) is no graphic object: taking it into a
    // picture slot or the vector mask would use it as one.
    const char* texts[] = {
        "<LrSection type='16777602'><SourcePict type='16779264'/></LrSection>",
        "<LrSection type='16777602'><BasreliefPict type='16779264'/></LrSection>",
        "<LrSection type='16777602'><VectorMask><curve type='16779264'/></VectorMask></LrSection>",
    };
    for (const char* text : texts) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromLatin1(text)));
        QDomElement e = doc.documentElement();
        StorageData storage;
        const TLrSection section(vEnvironment::readObject(e, &storage));
        ASSERT_NE(dynamic_cast<LrSectionData*>(section.data()), nullptr) << text;
        EXPECT_TRUE(section.sourcePict(false).isNull()) << text;
        EXPECT_TRUE(section->basreliefPict().isNull()) << text;
        EXPECT_TRUE(section->vectorMask().isEmpty()) << text;
        // Closing goes through pictures and mask, so it must also work after their unusable
        // entries have been skipped.
        section->clearAll();
    }
}

TEST(LrSection, HitOnBarePictureSelectsThePicture)
{
    // A picture that is hit wherever it lies and remembers where it was asked.
    class HitPictData : public PictData
    {
    public:
        HitPictData() : PictData(QImage(10, 10, QImage::Format_ARGB32), 1, 1) {}
        double distance(const QPointF& point, double tolerance) override
        {
            asked = point;
            // A point inside counts as distance 0; a point outside gets the full tolerance back.
            return boundingRect().contains(point) ? 0 : tolerance;
        }
        QPointF asked;
    };
    TLrSection section;
    // The raw pointer gives access to the recorded point, while the handle made from it keeps the
    // object alive.
    auto* data = new HitPictData;
    TPict own(data);
    own->setTransform(QTransform::fromTranslate(50, 0));
    section.setSourcePict(own);

    ObjectInfo info;
    info.distance = 1;
    ASSERT_TRUE(section->getHitObject(QPointF(55, 5), info));
    EXPECT_EQ(info.object, TGraphicsBase(own));
    // The picture is moved 50 to the right, so the section has to map the point back before
    // asking: (55, 5) becomes (5, 5) in the picture's own coordinates.
    EXPECT_EQ(data->asked, QPointF(5, 5));

    // The first round locks and hides the picture and expects no hit. The second undoes both and
    // expects the hit again, so the state is looked at on every call.
    for (bool locked : {true, false}) {
        own->setLocked(locked);
        own->setVisible(!locked);
        ObjectInfo none;
        none.distance = 1;
        EXPECT_EQ(section->getHitObject(QPointF(55, 5), none), !locked);
    }
}

TEST(LrSection, PassesIncludeTheOwnPicture)
{
    TLrSection section;
    const TPict own = picture(2, 2, 1);
    section.setSourcePict(own);
    // The section has no change of its own at the start, so the first true result must come from
    // the picture.
    section->setChangeState(0);

    struct Case {
        quint8 pictureState;
        bool changed;
        quint8 pictureAfterCheck;
    };
    // A picture without a change of its own is checked and left at 3.
    const Case cases[] = {{2, true, 4}, {0, false, 3}, {5, false, 5}};
    for (const Case& c : cases) {
        own->setChangeState(c.pictureState);
        EXPECT_EQ(section->checkChanges_s(), c.changed) << int(c.pictureState);
        EXPECT_EQ(own->changeState(), c.pictureAfterCheck) << int(c.pictureState);
    }

    // From 4 the update moves section and picture to 5, and the reset brings both from 5 to 0, so
    // the picture keeps step with its section.
    section->setChangeState(4);
    own->setChangeState(4);
    section->doUpdate_s();
    EXPECT_EQ(section->changeState(), 5);
    EXPECT_EQ(own->changeState(), 5);
    section->doReset_s();
    EXPECT_EQ(section->changeState(), 0);
    EXPECT_EQ(own->changeState(), 0);
    // The reset does not wipe every state: a picture at 1 keeps it.
    own->setChangeState(1);
    section->doReset_s();
    EXPECT_EQ(own->changeState(), 1);
}
