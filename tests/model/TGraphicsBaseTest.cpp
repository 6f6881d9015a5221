/*
 * Checks what graphic objects have in common: hit distances, transforms, owner chains, attached
 * properties, previews, XML and the old binary stream. The tests build their own boxes and groups,
 * and count changes through the data behind a box. The XML tests create an element, with
 * writeOne() or from literal text, and read it into a box that often holds a different value
 * beforehand, so that a reset shows. The stream test has no writer: it puts the bytes together
 * with streamWith() and str() and reads them through a file. Groups that were linked are emptied
 * with clearAll() before their test ends.
 */
#include "ModelTestKinds.h"

#include "model/ObjStreamReader.h"
#include "model/RenderParameters.h"
#include "model/StorageData.h"
#include "templates/TPict.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <random>

using namespace modeltest;

namespace {

// What distance() returns for a point that is not within the tolerance. It is larger than every
// tolerance in the case table, so the comparison expected < tolerance also yields the right answer
// for isHit().
const double NoHit = 16777215.0;

// Distance from a point to the outline of a rectangle by dense sampling.
double sampledOutlineDistance(const QPointF& p, const QRectF& r)
{
    // Starts above any distance that can occur, so the first sample always replaces it.
    double best = 1e300;
    // The longest side measured is 40, which makes the samples 0.01 apart. The nearest one is at
    // most 0.005 from the true nearest point, well inside the 0.02 the caller allows.
    const int n = 4000;
    // The first corner is repeated at the end so that the fourth side can use corners[side + 1]
    // like the others.
    const QPointF corners[5] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
    for (int side = 0; side < 4; ++side) {
        for (int i = 0; i <= n; ++i) {
            const QPointF q = corners[side] + (corners[side + 1] - corners[side]) * (double(i) / n);
            best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
        }
    }
    return best;
}

TEST(GraphicsBaseHitTest, DistanceToTheBoundingRectangle)
{
    // The box spans x 10 to 40 and y 20 to 60. The point (43, 64) is thus 3 to the right and 4
    // below the corner (40, 60), at distance 5.
    TGraphicsBase b = box(QRectF(10, 20, 30, 40));
    struct Case { QPointF p; double tolerance; double expected; };
    const Case cases[] = {
        {{25, 30}, 5, 0},       // inside
        {{10, 20}, 5, 0},       // on a corner
        {{43, 30}, 5, 3},       // 3 right of it
        {{43, 30}, 3, NoHit},   // not within the tolerance
        {{43, 64}, 10, 5},      // off a corner: 3-4-5
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(b->distance(c.p, c.tolerance), c.expected) << c.p.x() << "," << c.p.y();
        // The comparison is strict: a point at distance 3 with tolerance 3 is no hit.
        EXPECT_EQ(b->isHit(c.p, c.tolerance), c.expected < c.tolerance);
    }

    // The fixed seed gives the same points on each run. The range from -20 to 80 reaches past the
    // box on all four sides.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(-20, 80);
    for (int i = 0; i < 300; ++i) {
        const QPointF p(coord(rng), coord(rng));
        const QRectF r(10, 20, 30, 40);
        // Inside the rectangle the distance is 0, not the way to the nearest edge, so the sampled
        // outline serves as reference for outside points only.
        const double reference = r.contains(p) ? 0.0 : sampledOutlineDistance(p, r);
        // No point of the range is more than 57 away from the box, so a tolerance of 1000 keeps
        // NoHit out of the comparison.
        EXPECT_NEAR(b->distance(p, 1000), reference, 0.02) << p.x() << "," << p.y();
    }

    // An empty rectangle contains nothing: only the origin is near it.
    TGraphicsBase empty = box(QRectF(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(empty->distance(QPointF(3, 4), 10), 5.0);
    EXPECT_DOUBLE_EQ(empty->distance(QPointF(0, 0), 10), 0.0);
    EXPECT_FALSE(empty->isHit(QPointF(30, 40), 10));
}

TEST(GraphicsBaseHitTest, HitRecordsAndPredicates)
{
    TGraphicsBase a = box(QRectF(0, 0, 10, 10));
    TGraphicsBase b = box(QRectF(0, 0, 10, 10));
    ObjectInfo info;
    // The distance in the record is the limit to beat. The point is 2 to the right of both boxes:
    // 2 is below 5, so a is taken and the limit drops to 2, which b then fails to undercut.
    info.distance = 5;
    EXPECT_TRUE(a->getHitObject(QPointF(12, 5), info));
    EXPECT_EQ(info.object, a);
    EXPECT_DOUBLE_EQ(info.distance, 2);
    // Equal distance: the first stays.
    EXPECT_FALSE(b->getHitObject(QPointF(12, 5), info));
    EXPECT_EQ(info.object, a);

    ObjectInfo rejected;
    rejected.distance = 5;
    // The box is near enough, but the predicate refuses it, and the record must keep its old
    // distance.
    EXPECT_FALSE(b->getHitObjectCmp(QPointF(12, 5), rejected, [](const TGraphicsBase&) { return false; }));
    EXPECT_DOUBLE_EQ(rejected.distance, 5);
    ObjectInfo accepted;
    accepted.distance = 5;
    EXPECT_TRUE(b->getHitObjectCmp(QPointF(12, 5), accepted, [](const TGraphicsBase&) { return true; }));
    EXPECT_EQ(accepted.object, b);
}

TEST(GraphicsBaseTransform, ChangesAndSnapshots)
{
    TGraphicsBase b = box(QRectF());
    BoxData* d = asBox(b);
    // Setting the transform the object already has counts as no change, whereas translate() counts
    // as one even when the offset is zero.
    b->setTransform(QTransform());
    EXPECT_EQ(d->changeState(), 0);
    EXPECT_EQ(d->transformChanges, 0);
    b->translate(QPointF(0, 0));
    EXPECT_EQ(d->changeState(), 2);
    EXPECT_EQ(d->transformChanges, 1);

    b->setTransform(QTransform::fromTranslate(5, 0));
    b->setTransform(QTransform().scale(2, 2), true);
    // The given transform applies first, then the current one.
    EXPECT_EQ(b->transform().map(QPointF(1, 1)), QPointF(7, 2));
    b->storeTransform("a");
    // The offset passes through the current scale: the origin moves from x = 5 by 2 * 1 to x = 7.
    b->translate(QPointF(1, 0));
    EXPECT_EQ(b->transform().map(QPointF(0, 0)), QPointF(7, 0));
    b->restoreTransform("a");
    EXPECT_EQ(b->transform().map(QPointF(1, 1)), QPointF(7, 2));
    // An unknown name does not leave the current transform in place but resets it to the identity.
    b->restoreTransform("never stored");
    EXPECT_TRUE(b->transform().isIdentity());
    // Six changes: the zero translation, two setTransform() calls, the second translation and both
    // restores. The first identity and storeTransform() do not count.
    EXPECT_EQ(d->transformChanges, 6);
}

TEST(GraphicsBaseOwners, ChainQuestions)
{
    TGraphicsGroup root;
    TGraphicsGroup middle;
    TGraphicsBase leaf = box(QRectF());
    root->addChild(middle);
    middle->addChild(leaf);
    // Each level leaves its own trace in the result: the leaf's origin goes to (1, 1), the middle
    // doubles that to (2, 2), and the root shifts it to (102, 2).
    root->setTransform(QTransform::fromTranslate(100, 0));
    middle->setTransform(QTransform().scale(2, 2));
    leaf->setTransform(QTransform::fromTranslate(1, 1));

    EXPECT_TRUE(leaf->searchInOwners(root));
    EXPECT_TRUE(leaf->searchInOwners(middle));
    EXPECT_FALSE(middle->searchInOwners(leaf));

    // Leaf to root: the leaf's transform, then the middle's; the target's own is left out.
    EXPECT_EQ(leaf->transformTo(root).map(QPointF(0, 0)), QPointF(2, 2));
    // Not an ancestor: all the way up, the root included.
    EXPECT_EQ(leaf->transformTo(box(QRectF())).map(QPointF(0, 0)), QPointF(102, 2));

    TGraphicsBase found;
    EXPECT_FALSE(leaf->getSelectedOwner(found));
    // The search does not stop at the direct owner: middle is unselected, and the root two levels
    // up is still found.
    root.setSelected(true);
    EXPECT_TRUE(leaf->getSelectedOwner(found));
    EXPECT_EQ(found, root);

    EXPECT_FALSE(leaf->isLockedSibling());
    // A lock on the root is enough, since the question runs up the whole chain and not just to the
    // direct owner.
    root->setLocked(true);
    EXPECT_TRUE(leaf->isLockedSibling());

    // An owner chain that loops back is refused.
    root->setOwner(leaf);
    EXPECT_TRUE(root->owner().isNull());
    // A refused owner leaves the previous one in place, so the leaf still belongs to middle.
    leaf->setOwner(leaf);
    EXPECT_EQ(leaf->owner(), middle);

    // Children know their owners and groups hold their children, so the links are undone before
    // the handles go out of scope.
    root->clearAll();
    middle->clearAll();
}

TEST(GraphicsBaseAttached, ObjectsAndVariants)
{
    TGraphicsBase b = box(QRectF());
    vxGraphics out;
    EXPECT_FALSE(b->getPropertyObject(3, out));
    TGraphicsBase other = box(QRectF());
    b->setPropertyObject(3, other);
    EXPECT_TRUE(b->getPropertyObject(3, out));
    EXPECT_EQ(out, other);
    // Storing a null object removes the entry. A lookup that fails returns false and leaves the
    // caller's variable as it was.
    b->setPropertyObject(3, vxGraphics());
    vxGraphics untouched = other;
    EXPECT_FALSE(b->getPropertyObject(3, untouched));
    EXPECT_EQ(untouched, other);

    EXPECT_EQ(b->getPropertyVariant(9, 4).toInt(), 4);
    b->setPropertyVariant(9, 2.5);
    EXPECT_EQ(b->getPropertyVariant(9, 0).toDouble(), 2.5);
    // Attached objects and variants do not count as a change of the object.
    EXPECT_EQ(b->changeState(), 0);
}

TEST(GraphicsBasePreview, BuildClearAndScale)
{
    TGraphicsBase wide = box(QRectF(0, 0, 200, 100));
    TGraphicsBase out;
    RenderParameters noBuild;
    EXPECT_FALSE(wide->getPreviewPict(out, &noBuild));
    EXPECT_TRUE(wide->preview().isNull());

    // Only a request that permits building creates a missing preview. The 200 by 100 box is
    // enlarged by 2.56 on both sides and keeps its ratio.
    RenderParameters build;
    build.buildPreviews = true;
    ASSERT_TRUE(wide->getPreviewPict(out, &build));
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out->objectType(), 0x1000201u);
    EXPECT_EQ(TPict(out).image().size(), QSize(512, 256));

    // A height of zero gives no usable aspect ratio; the icon is then a square of 256.
    TGraphicsBase flat = box(QRectF(0, 0, 50, 0));
    flat->updatePreviewIcon();
    EXPECT_EQ(TPict(flat->preview()).image().size(), QSize(256, 256));

    // Without a preview of its own an object shows the shared empty icon.
    TGraphicsBase bare = box(QRectF(0, 0, 10, 10));
    EXPECT_FALSE(bare->previewPict().isNull());
    EXPECT_EQ(bare->previewPict(), TGraphicsBase(vEnvironment::emptyIcon()));
    EXPECT_EQ(flat->previewPict(), flat->preview());

    // A scaled copy keeps the aspect ratio and is not cached.
    TGraphicsBase scaled;
    // This succeeds although building is off, because the preview from above exists: 512 by 256
    // shrinks by 8 to 64 by 32.
    ASSERT_TRUE(wide->getPreviewPict(scaled, QSize(64, 64), &noBuild));
    EXPECT_EQ(TPict(scaled).image().size(), QSize(64, 32));
    EXPECT_EQ(wide->preview(), out);

    // Clearing three levels down clears every owner up to the root.
    TGraphicsGroup g1, g2, g3;
    g1->addChild(g2);
    g2->addChild(g3);
    g3->addChild(wide);
    // Every group needs a preview of its own first, or the check after clearing would prove
    // nothing.
    for (TGraphicsGroup g : {g1, g2, g3}) {
        g->updatePreviewIcon();
        EXPECT_FALSE(g->preview().isNull());
    }
    wide->clearPreview();
    EXPECT_TRUE(wide->preview().isNull());
    for (TGraphicsGroup g : {g1, g2, g3})
        EXPECT_TRUE(g->preview().isNull());
    g1->clearAll();
}

QDomElement writeOne(const TGraphicsBase& object, QDomDocument& doc)
{
    StorageData storage;
    QDomElement e = object->createDomElement(QStringLiteral("X"), doc, &storage);
    // The element becomes the root of the document, so that toByteArray() includes it. Callers
    // pass a new document for each object.
    doc.appendChild(e);
    return e;
}

TEST(GraphicsBaseXml, TransformsComeBackExactly)
{
    // The values include ones without a short decimal form, and the last matrix is a projective
    // one, with m13, m23 and m33 away from their defaults.
    const QTransform cases[] = {
        QTransform().rotate(1),
        QTransform().scale(0.333, 0.333),
        QTransform().translate(12.3456789, -0.1).rotate(1).scale(0.333, 3),
        QTransform(1, 0.1, 0.001, 0.2, 1, 0.002, 5, 6, 1.5),
    };
    for (const QTransform& t : cases) {
        TGraphicsBase b = box(QRectF());
        b->setTransform(t);
        QDomDocument doc;
        const QDomElement e = writeOne(b, doc);
        // Through text, as a file would carry it.
        QDomDocument reparsed;
        ASSERT_TRUE(reparsed.setContent(doc.toByteArray()));
        TGraphicsBase back = box(QRectF());
        StorageData storage;
        ASSERT_TRUE(back->readData(reparsed.documentElement(), &storage));
        // QTransform and EXPECT_EQ compare doubles exactly, so a single digit lost in the text
        // would show.
        EXPECT_EQ(back->transform(), t);
        EXPECT_EQ(back->transform().m11(), t.m11());
        EXPECT_EQ(back->transform().m31(), t.m31());
    }

    // A 1 degree rotation saved and loaded a hundred times is still 1 degree.
    TGraphicsBase b = box(QRectF());
    b->setTransform(QTransform().rotate(1));
    for (int i = 0; i < 100; ++i) {
        QDomDocument doc;
        const QDomElement e = writeOne(b, doc);
        StorageData storage;
        // The copy just read is written in the next round, so that even a tiny rounding error
        // would add up.
        b = box(QRectF());
        ASSERT_TRUE(b->readData(e, &storage));
    }
    EXPECT_DOUBLE_EQ(std::atan2(b->transform().m12(), b->transform().m11()) * 180 / M_PI, 1.0);

    // The short form of older files still reads.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QByteArray(
        "<X type=\"1\"><Transform m11=\"0.87\" m12=\"0.5\" m13=\"0\" m21=\"-0.5\" m22=\"0.87\" m23=\"0\""
        " m31=\"0\" m32=\"0\" m33=\"1\"/></X>")));
    TGraphicsBase old = box(QRectF());
    StorageData storage;
    ASSERT_TRUE(old->readData(doc.documentElement(), &storage));
    EXPECT_EQ(old->transform(), QTransform(0.87, 0.5, 0, -0.5, 0.87, 0, 0, 0, 1));
    // Reading leaves change state 4, unlike the 2 that a translation leaves.
    EXPECT_EQ(old->changeState(), 4);

    // An entry the element lacks takes the identity's value: m11, m22 and
    // m33 are 1, the others 0.
    struct Partial { const char* attributes; QTransform expected; };
    // The last entry lacks m22, which becomes 1. Its determinant is 0 * 1 - 1 * 1 = -1, so the
    // matrix can be inverted and is kept.
    const Partial partial[] = {
        {"m11=\"2\" m12=\"0\" m13=\"0\" m21=\"0\" m22=\"3\" m23=\"0\" m31=\"4\" m32=\"5\"",
         QTransform(2, 0, 0, 0, 3, 0, 4, 5, 1)},
        {"m31=\"7\"", QTransform::fromTranslate(7, 0)},
        {"m12=\"0.5\" m33=\"2\"", QTransform(1, 0.5, 0, 0, 1, 0, 0, 0, 2)},
        {"m11=\"0\" m12=\"1\" m21=\"1\"", QTransform(0, 1, 0, 1, 1, 0, 0, 0, 1)},
    };
    for (const Partial& p : partial) {
        QDomDocument d;
        ASSERT_TRUE(d.setContent(QByteArray("<X type=\"1\"><Transform ") + p.attributes + "/></X>"));
        TGraphicsBase read = box(QRectF());
        ASSERT_TRUE(read->readData(d.documentElement(), &storage));
        EXPECT_EQ(read->transform(), p.expected) << p.attributes;
        EXPECT_EQ(read->transform().m33(), p.expected.m33()) << p.attributes;
    }

    // No "Transform" (or a bare one) means the identity.
    for (const char* text : {"<X type=\"1\"/>", "<X type=\"1\"><Transform/></X>"}) {
        QDomDocument d;
        ASSERT_TRUE(d.setContent(QByteArray(text)));
        TGraphicsBase moved = box(QRectF());
        // Starting from a moved box shows that the read resets the transform instead of leaving it
        // alone.
        moved->setTransform(QTransform::fromTranslate(3, 3));
        ASSERT_TRUE(moved->readData(d.documentElement(), &storage));
        EXPECT_TRUE(moved->transform().isIdentity());
    }
    // An identity transform writes nothing.
    QDomDocument plainDoc;
    EXPECT_TRUE(writeOne(box(QRectF()), plainDoc).firstChildElement("Transform").isNull());
}

TEST(GraphicsBaseXml, MatricesThatCannotBeUndoneReadAsTheIdentity)
{
    // Each would map points to infinity or onto a line, and nothing drawn
    // through it could be copied back.
    const char* const singular[] = {
        "m11=\"1\" m12=\"0\" m13=\"0\" m21=\"0\" m22=\"1\" m23=\"0\" m31=\"12\" m32=\"7\" m33=\"0\"",
        "m13=\"1\" m33=\"0\"",
        "m11=\"0\"",
        "m11=\"2\" m12=\"4\" m21=\"1\" m22=\"2\"",
        "m11=\"0\" m12=\"0\" m21=\"0\" m22=\"0\" m31=\"5\" m32=\"5\"",
        "m11=\"inf\"",
        "m32=\"nan\"",
    };
    StorageData storage;
    // Missing entries are filled from the identity before the matrix is judged: "m11=0" alone
    // gives determinant 0 * 1 = 0, and the fourth entry gives 2 * 2 - 4 * 1 = 0.
    for (const char* attributes : singular) {
        QDomDocument d;
        ASSERT_TRUE(d.setContent(QByteArray("<X type=\"1\"><Transform ") + attributes + "/></X>"));
        TGraphicsBase read = box(QRectF());
        read->setTransform(QTransform::fromTranslate(3, 3));
        // Such a matrix does not fail the read; just the transform falls back to the identity, and
        // the earlier translation is gone too.
        ASSERT_TRUE(read->readData(d.documentElement(), &storage)) << attributes;
        EXPECT_TRUE(read->transform().isIdentity()) << attributes;
    }
}

TEST(GraphicsBaseXml, FormDataSurvivesAnyText)
{
    // In XML the sequence "]]>" ends a CDATA section, so the texts hold it alone, repeated and
    // overlapping, next to characters that need escaping and a null string.
    const QString texts[] = {
        QStringLiteral("]]>"),
        QStringLiteral("a]]>b]]>]]>c"),
        QStringLiteral("]]]]>>"),
        QStringLiteral("Ünïcødé <&> \"quoted\""),
        QString(),
    };
    TGraphicsBase b = box(QRectF());
    for (int i = 0; i < int(sizeof(texts) / sizeof(texts[0])); ++i)
        b->setPropertyVariant(100 + i, texts[i]);
    b->setPropertyVariant(7, 2.5);
    QDomDocument doc;
    writeOne(b, doc);
    // Written with indentation; the added white space must not find its way into the texts.
    const QByteArray text = doc.toByteArray(1);

    QDomDocument reparsed;
    QString error;
    ASSERT_TRUE(reparsed.setContent(text, &error)) << error.toStdString();
    TGraphicsBase back = box(QRectF());
    // A read replaces the attached variants as a whole: an id that the element lacks must be gone
    // afterwards.
    back->setPropertyVariant(999, "stale");
    StorageData storage;
    ASSERT_TRUE(back->readData(reparsed.documentElement(), &storage));
    for (int i = 0; i < int(sizeof(texts) / sizeof(texts[0])); ++i)
        EXPECT_EQ(back->getPropertyVariant(100 + i, QVariant()).toString(), texts[i]) << i;
    const QVariant number = back->getPropertyVariant(7, QVariant());
    // The type of a variant is not kept: the double 2.5 comes back as the string "2.5".
    EXPECT_EQ(number.type(), QVariant::String);
    EXPECT_EQ(number.toString(), "2.5");
    EXPECT_FALSE(back->getPropertyVariant(999, QVariant()).isValid());
}

TEST(GraphicsBaseXml, PreviewIcons)
{
    TGraphicsBase b = box(QRectF(0, 0, 20, 10));
    b->updatePreviewIcon();
    StorageData storage;
    storage.writePreviews = true;
    QDomDocument doc;
    QDomElement e = b->createDomElement("X", doc, &storage);
    const QDomElement icon = e.firstChildElement("PreviewIcon");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.attribute("type"), QString::number(0x1000201u));

    TGraphicsBase back = box(QRectF());
    StorageData readStorage;
    ASSERT_TRUE(back->readData(e, &readStorage));
    ASSERT_FALSE(back->preview().isNull());
    EXPECT_EQ(back->preview()->objectType(), 0x1000201u);

    // A bare element keeps the preview; one of another kind is not taken.
    QDomDocument d;
    ASSERT_TRUE(d.setContent(QByteArray("<X type=\"1\"><PreviewIcon/></X>")));
    const TGraphicsBase kept = back->preview();
    ASSERT_TRUE(back->readData(d.documentElement(), &readStorage));
    EXPECT_EQ(back->preview(), kept);
    // 16777472 is 0x1000100, not the 0x1000201 of a picture. The old preview is dropped as well,
    // so the result is null.
    ASSERT_TRUE(d.setContent(QByteArray("<X type=\"1\"><PreviewIcon type=\"16777472\"/></X>")));
    ASSERT_TRUE(back->readData(d.documentElement(), &readStorage));
    EXPECT_TRUE(back->preview().isNull());
}

// The head and header of an old stream with the given version text; the
// classes table offset points at the head's unused integer, an empty table,
// so that nothing follows the body.
QByteArray streamWith(const QByteArray& versionText, const QByteArray& body)
{
    // The magic takes bytes 0 to 7, the zero count of the empty table stands at 8, and the offset
    // at 12 holds that 8. The header's integer at 16 and four fields of 21 bytes follow, so the
    // body starts at byte 104.
    QByteArray file("ACSTREAM");
    char b[4];
    qToLittleEndian<qint32>(0, b);
    file.append(b, 4);
    qToLittleEndian<qint32>(8, b);
    file.append(b, 4);
    qToLittleEndian<qint32>(0, b);
    file.append(b, 4); // the header's integer
    for (const QByteArray& text : {QByteArray("one"), versionText, QByteArray("three"), QByteArray("four")}) {
        // A length byte followed by 20 characters padded with zeros. A text must not be longer
        // than 20 bytes, or the copy would run past the field.
        QByteArray field(21, '\0');
        field[0] = char(text.size());
        memcpy(field.data() + 1, text.constData(), size_t(text.size()));
        file.append(field);
    }
    file.append(body);
    return file;
}

// A string as the stream body stores it: a little-endian length of 4 bytes, then the characters
// without a terminator.
QByteArray str(const QByteArray& s)
{
    char b[4];
    qToLittleEndian<qint32>(s.size(), b);
    return QByteArray(b, 4) + s;
}

TEST(GraphicsBaseStream, CaptionByVersion)
{
    struct Case { QByteArray version; QByteArray body; bool ok; QString caption; qint64 left; };
    // 19 bytes: 4 + 5 and 4 + 6. Version 104000 reads none of them, 104003 takes the first string
    // as caption and leaves 10, and 104004 also consumes the second, so it fails when only one is
    // there. The cut case announces 5 characters but holds 2.
    const QByteArray two = str("first") + str("second");
    const Case cases[] = {
        {"VR104000", two, true, QString(), two.size()},
        {"VR104003", two, true, "first", str("second").size()},
        {"VR104004", two, true, "first", 0},
        {"VR104004", str("first"), false, QString(), -1},
        {"VR104001", str("first").left(6), false, QString(), -1},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath("s.bin");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(streamWith(c.version, c.body));
        // Closing flushes the bytes to disk before the same path is opened for reading.
        out.close();
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ObjStreamReader reader(&in);
        // The header has to be read before the object, since the version in it decides which
        // strings the object expects.
        ASSERT_TRUE(reader.validateHeader());
        TGraphicsBase b = box(QRectF());
        EXPECT_EQ(b->readFromStream(&reader), c.ok) << c.version.constData();
        // After a failed read neither caption nor position is checked, so the -1 in those cases is
        // never compared.
        if (c.ok) {
            EXPECT_EQ(b->caption(), c.caption);
            EXPECT_EQ(reader.bytesLeft(), c.left);
        }
    }
}

} // namespace
