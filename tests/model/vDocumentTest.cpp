/*
 * Checks vDocument: a page with a size in millimetres and a resolution, a model of sections,
 * background pictures and view areas. Many tests take the same path: they build a document, run
 * its change passes with runPasses(), save it with writeDocument() and load it again with
 * readDocument(). The passes compose the background pictures into the page picture, so a test that
 * looks at composed pixels has to run them first. The page picture itself may be made as late as
 * its first reading, and several tests depend on when that happens.
 */
#include "model/vDocument.h"

#include "DocumentTestKinds.h"
#include "TempSettings.h"
#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/vEnvironment.h"
#include "support/CanonicalXml.h"
#include "support/RequiredTool.h"
#include "templates/TBigPict.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPainter>

#include <cmath>

using doctest::picture;

namespace {

// The element is created by doc but not appended to it. Tests that compare the text of a whole
// save append it themselves, since toString() and toByteArray() would otherwise leave it out.
QDomElement writeDocument(const vDocument& document, QDomDocument& doc, StorageData& storage)
{
    QDomElement element = doc.createElement(QStringLiteral("Document"));
    document->writeData(element, doc, &storage);
    return element;
}

vDocument readDocument(QDomElement& element)
{
    // A fresh storage for each reading, so nothing is handed over from the storage used for the
    // save.
    StorageData storage;
    const TGraphicsPersistent object = vEnvironment::readObject(element, &storage);
    // An object of another kind and a null object both fail the cast, so the callers get a null
    // document in either case.
    if (!dynamic_cast<DocumentData*>(object.data()))
        return vDocument();
    return vDocument(object);
}

// Runs the three passes over the document as the view does.
void runPasses(const vDocument& document)
{
    const quint8 state = document->changeState();
    // In state 2 the check is run for its effects alone and the update follows whatever it
    // returns. In state 0 its result decides between 4, which leads to the update, and 3, which
    // does not. Any other state goes on without a check.
    if (state == 2) {
        document->checkChanges_s();
        document->setChangeState(4);
    } else if (state == 0) {
        document->setChangeState(document->checkChanges_s() ? 4 : 3);
    }
    // The state is read again here because the branches above may have changed it.
    if (document->changeState() == 4)
        document->update_s();
    document->reset_s();
    // reset_s() runs in every case, and the state ends at 0, so the next call starts with the
    // check again.
    document->setChangeState(0);
}

} // namespace

TEST(Document, PagePictureSizeAndResolutions)
{
    struct Case {
        double widthMM;
        double heightMM;
        double dpi;
    };
    const Case cases[] = {{150, 100, 300}, {210, 297, 72}, {10, 10, 254}, {0.5, 3, 600}};
    for (const Case& c : cases) {
        const vDocument document(QSizeF(c.widthMM, c.heightMM), c.dpi);
        const TPict page = document.documentPict();
        ASSERT_FALSE(page.isNull());
        // Millimetres become pixels by dpi / 25.4, rounded to the nearest. The page of 0.5 x 3 mm
        // at 600 dpi gives 11.81 and 70.87, so 12 x 71 pixels.
        const QSize expected(int(std::lround(c.widthMM * c.dpi / 25.4)), int(std::lround(c.heightMM * c.dpi / 25.4)));
        EXPECT_EQ(page.image().size(), expected) << c.widthMM << "x" << c.heightMM << "@" << c.dpi;
        // The picture's resolution counts pixels a point, with 72 points to the inch: 254 dpi is
        // about 3.53 pixels a point, but exactly 10 pixels a millimetre.
        EXPECT_DOUBLE_EQ(page.hResolution(), c.dpi / 72);
        EXPECT_DOUBLE_EQ(page.vResolution(), c.dpi / 72);
        EXPECT_EQ(page->caption(), QStringLiteral("__is_empty"));
        EXPECT_EQ(page.image().pixelColor(0, 0), QColor(Qt::white));
        EXPECT_DOUBLE_EQ(document.resolution(), c.dpi / 72);
        EXPECT_DOUBLE_EQ(document.resolutionPXMm(), c.dpi / 25.4);
        EXPECT_EQ(document.resolutionDPI(), c.dpi);
        EXPECT_EQ(document.sizeMM(), QSizeF(c.widthMM, c.heightMM));
        EXPECT_EQ(document->boundingRect(), page->boundingRect());
        // The model belongs to the document.
        EXPECT_EQ(document.model()->owner(), TGraphicsBase(document));
        EXPECT_EQ(document.currentAreaIx(), -1);
        EXPECT_FALSE(document.isSigleWorkspace());
    }
    EXPECT_EQ(vDocument(QSizeF(150, 100), 300).documentPict().image().size(), QSize(1772, 1181));
    EXPECT_EQ(vDocument(QSizeF(1, 1), 72).resolution(), 1.0);
    EXPECT_EQ(vDocument(QSizeF(1, 1), 254).resolutionPXMm(), 10.0);

    // Made from its type number, as an object is when no size is known. The size is then (-1, -1),
    // and the model has no owner, unlike that of a document built from a size.
    const vDocument made(TObjects::createObject(0x1000003u));
    ASSERT_NE(dynamic_cast<DocumentData*>(made.vxGraphics::data()), nullptr);
    EXPECT_EQ(made.sizeMM(), QSizeF(-1, -1));
    EXPECT_TRUE(made.model()->owner().isNull());

    const vDocument copy(vxGraphics(made->createData()));
    EXPECT_EQ(copy.sizeMM(), QSizeF(-1, -1));
}

TEST(Document, FromPictureTakesItsSizeAndKeepsItAsBackground)
{
    // 300 x 150 pixels at 2 pixels a point (144 dpi).
    const TPict source = picture(300, 150, 2, Qt::red);
    TLrSection model;
    const vDocument document(source, model);
    EXPECT_EQ(document.resolutionDPI(), 144.0);
    // The picture's size exactly: 300 pixels at 144 dpi are 52.916... mm.
    EXPECT_DOUBLE_EQ(document.sizeMM().width(), 300 * 25.4 / 144);
    EXPECT_DOUBLE_EQ(document.sizeMM().height(), 150 * 25.4 / 144);
    EXPECT_EQ(document.documentPict().image().size(), QSize(300, 150));
    EXPECT_EQ(document.model(), TGraphicsBase(model));
    EXPECT_EQ(model->owner(), TGraphicsBase(document));
    ASSERT_EQ(document.backgroundPicts().size(), 1);
    EXPECT_EQ(document.backgroundPicts().first(), TGraphicsBase(source));
    // The model's sections see the page picture.
    EXPECT_EQ(model.sourcePict(true), document.documentPict());
    // The passes paint the source into the page picture, and its caption then tells that it has
    // been composed.
    runPasses(document);
    EXPECT_EQ(document.documentPict().image().pixelColor(150, 75), QColor(Qt::red));
    EXPECT_EQ(document.documentPict()->caption(), QStringLiteral("doc_pict"));
}

// A page made from a picture keeps the picture's pixels through a save and
// a read, however far its size lies from whole millimetres.
TEST(Document, PageMadeFromAPictureKeepsItsPixelsThroughSaveAndRead)
{
    struct Case {
        int width;
        int height;
        int dpi;
    };
    // Sizes that whole millimetres would spoil. At 150 dpi, 590 pixels are 99.907 mm; stored as
    // 100 mm they would read back as 590.55, so 591 pixels. One pixel at 600 dpi is 0.042 mm and
    // would be stored as 0.
    const Case cases[] = {{2480, 3508, 300}, {6, 4, 144}, {590, 413, 150}, {1, 1, 600}, {333, 777, 96}, {4000, 3, 72}};
    for (const Case& c : cases) {
        const TPict source = picture(c.width, c.height, c.dpi / 72.0, Qt::red);
        const vDocument document(source, TLrSection());
        const QSizeF expectedMM(c.width * 25.4 / c.dpi, c.height * 25.4 / c.dpi);
        EXPECT_NEAR(document.sizeMM().width(), expectedMM.width(), 1e-9) << c.width << "x" << c.height << "@" << c.dpi;
        EXPECT_NEAR(document.sizeMM().height(), expectedMM.height(), 1e-9) << c.width << "x" << c.height << "@" << c.dpi;

        QDomDocument doc;
        StorageData storage;
        QDomElement element = writeDocument(document, doc, storage);
        const vDocument back = readDocument(element);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.sizeMM(), document.sizeMM()) << c.width << "x" << c.height << "@" << c.dpi;
        EXPECT_EQ(back.resolutionDPI(), c.dpi);
        // The number of pixels is worked out again from the millimetres and dpi read, so this
        // fails if the saved text lost too many digits.
        EXPECT_EQ(back->pagePictSize(), QSize(c.width, c.height)) << c.width << "x" << c.height << "@" << c.dpi;
        EXPECT_EQ(back.documentPict().image().size(), QSize(c.width, c.height));

        // Saved again, the page reads the same once more.
        QDomDocument again;
        StorageData againStorage;
        QDomElement second = writeDocument(back, again, againStorage);
        // Comparing the attribute texts is stricter than comparing the sizes, as QSizeF equality
        // allows a small tolerance.
        EXPECT_EQ(second.attribute(QStringLiteral("width_mm")), element.attribute(QStringLiteral("width_mm")));
        EXPECT_EQ(second.attribute(QStringLiteral("height_mm")), element.attribute(QStringLiteral("height_mm")));
    }
}

// Pages stored in whole millimetres, as every earlier save wrote them, read as before.
TEST(Document, WholeMillimetrePagesReadAsBefore)
{
    const vDocument document(QSizeF(209, 297), 300);
    QDomDocument doc;
    StorageData storage;
    QDomElement element = writeDocument(document, doc, storage);
    // A whole number must be written without decimals, so that such a page keeps the form of
    // earlier saves.
    EXPECT_EQ(element.attribute(QStringLiteral("width_mm")), QStringLiteral("209"));
    EXPECT_EQ(element.attribute(QStringLiteral("height_mm")), QStringLiteral("297"));
    EXPECT_EQ(element.attribute(QStringLiteral("dpi")), QStringLiteral("300"));
    const vDocument back = readDocument(element);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.sizeMM(), QSizeF(209, 297));
    // The width comes to 2468.504 pixels, just past the half, and rounds to 2469. A slight loss in
    // the width read back would cost a pixel.
    EXPECT_EQ(back->pagePictSize(), QSize(int(std::lround(209 * 300 / 25.4)), int(std::lround(297 * 300 / 25.4))));
}

// The page made from a picture has one resolution, as a saved page has: its
// picture is made as a read of the saved page makes it, so that the page
// saves the same once opened again, whatever the picture's resolutions.
TEST(Document, APageFromAPictureIsMadeAsAReadOfItMakesIt)
{
    struct Case {
        double h;
        double v;
        int dpi; // the page's: the picture's across, or 72 where that rounds to none
    };
    // The resolution down the page plays no part: {1, 4} gives 72 dpi, not 288. In the last two
    // rows 0.001 * 72 is 0.072, which rounds to 0, so 72 dpi is used instead.
    const Case cases[] = {{2, 1, 144}, {3, 2, 216}, {1, 4, 72}, {0.001, 0.001, 72}, {0.001, 2, 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " x " << c.v);
        QImage image(6, 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        const vDocument document(TPict(image, c.h, c.v), TLrSection());
        EXPECT_EQ(document.resolutionDPI(), c.dpi);
        EXPECT_NEAR(document.sizeMM().width(), 6 * 25.4 / c.dpi, 1e-9);
        EXPECT_NEAR(document.sizeMM().height(), 4 * 25.4 / c.dpi, 1e-9);
        runPasses(document);
        const TPict page = document.documentPict();
        ASSERT_FALSE(page.isNull());
        // The pixels stay 6 x 4 in each case. What follows from the resolution is the size in
        // millimetres: at 144 dpi the width is 1.058 mm, at 72 dpi 2.117 mm.
        EXPECT_EQ(page.image().size(), QSize(6, 4));
        EXPECT_EQ(page.hResolution(), c.dpi / 72.0);
        EXPECT_EQ(page.vResolution(), c.dpi / 72.0);

        QDomDocument doc;
        StorageData storage;
        QDomElement element = writeDocument(document, doc, storage);
        const vDocument back = readDocument(element);
        ASSERT_FALSE(back.isNull());
        // The first document was saved after its passes, so the second must go through them too
        // before the two saves can be compared.
        runPasses(back);
        QDomDocument again;
        StorageData againStorage;
        const QDomElement second = writeDocument(back, again, againStorage);
        for (const char* attribute : {"width_mm", "height_mm", "dpi"})
            EXPECT_EQ(second.attribute(QLatin1String(attribute)), element.attribute(QLatin1String(attribute)))
                << attribute;
        const QDomElement a = element.firstChildElement(QStringLiteral("doc_pict"));
        const QDomElement b = second.firstChildElement(QStringLiteral("doc_pict"));
        for (const char* attribute : {"width", "height", "h_resolution", "v_resolution"})
            EXPECT_EQ(b.attribute(QLatin1String(attribute)), a.attribute(QLatin1String(attribute))) << attribute;
        EXPECT_EQ(back->pagePictSize(), document->pagePictSize());
    }
}

// A document made from no picture has no page (a negative size) and no page
// picture. Read back, it must stay so: a blank picture made for it would make
// the second save differ from the first.
TEST(Document, ADocumentWithNoPageSavesTheSameAfterARead)
{
    const vDocument document{TPict(), TLrSection()};
    ASSERT_FALSE(document.sizeMM().isValid());
    runPasses(document);
    QDomDocument doc;
    StorageData storage;
    QDomElement element = writeDocument(document, doc, storage);
    doc.appendChild(element);
    const QDomElement firstPict = element.firstChildElement(QStringLiteral("doc_pict"));
    // The element is written even without a picture, but with nothing in it.
    ASSERT_FALSE(firstPict.isNull());
    EXPECT_FALSE(firstPict.hasChildNodes());

    const vDocument back = readDocument(element);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.sizeMM(), document.sizeMM());
    EXPECT_TRUE(back.documentPict().isNull());
    runPasses(back);
    QDomDocument again;
    StorageData againStorage;
    QDomElement second = writeDocument(back, again, againStorage);
    again.appendChild(second);
    EXPECT_FALSE(second.firstChildElement(QStringLiteral("doc_pict")).hasChildNodes());
    // Both saves go through the same renumbering and canonical form, so that differences in ids or
    // layout do not count. The check below keeps a failed conversion from passing as two equal
    // empty texts.
    const QByteArray firstSave = testsupport::canonicalXml(testsupport::renumberedIds(doc.toByteArray()));
    ASSERT_FALSE(firstSave.isEmpty());
    EXPECT_EQ(testsupport::canonicalXml(testsupport::renumberedIds(again.toByteArray())).toStdString(),
              firstSave.toStdString());

    // Pages of no size at all still get their (empty) blank picture, as
    // before: files holding one read as they always did.
    const vDocument zero(QSizeF(0, 0), 300);
    EXPECT_FALSE(zero.documentPict().isNull());
    EXPECT_EQ(zero->pagePictSize(), QSize(0, 0));
}

TEST(Document, BackgroundPicturesComposedAtTheirPixels)
{
    // 100 x 60 mm at 25.4 dpi: 100 x 60 pixels, one pixel a millimetre.
    const vDocument document(QSizeF(100, 60), 25.4);
    runPasses(document);
    // Nothing added: the page stays white.
    EXPECT_EQ(document.documentPict().image().pixelColor(50, 30), QColor(Qt::white));

    // 20 x 10 pixels at 1 pixel a point, moved by (28.3, 14.15) points.
    TPict blue = picture(20, 10, 1, Qt::blue);
    // The transform is in points, not in pixels of the page.
    blue->setTransform(QTransform::fromTranslate(28.3, 14.15));
    document.addBackgroundPict(blue);
    // Adding a picture puts the document in state 2, the one in which runPasses() updates whatever
    // the check returns.
    EXPECT_EQ(document->changeState(), 2);
    runPasses(document);

    const QImage& page = document.documentPict().image();
    const double pxPerPoint = 25.4 / 72;
    // In page pixels the picture runs from 9.98 to 17.04 across and from 4.99 to 8.52 down. Wholly
    // inside lie columns 10 to 16 and rows 5 to 7, which is 21 pixels.
    const QRectF expected(28.3 * pxPerPoint, 14.15 * pxPerPoint, 20 * pxPerPoint, 10 * pxPerPoint);
    int checked = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRectF pixel(x, y, 1, 1);
            // Pixels wholly inside or wholly outside; edges blend.
            if (expected.contains(pixel)) {
                EXPECT_EQ(page.pixelColor(x, y), QColor(Qt::blue)) << x << "," << y;
                ++checked;
            } else if (!expected.intersects(pixel)) {
                EXPECT_EQ(page.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
            }
        }
    }
    // Keeps the loop from passing without having compared any blue pixel.
    EXPECT_GT(checked, 10);

    document.clearBackgroundPicts();
    EXPECT_TRUE(document.backgroundPicts().isEmpty());
    // The page is back to its blank picture at once, with no pass in between.
    EXPECT_EQ(document.documentPict()->caption(), QStringLiteral("__is_empty"));
}

// A page with no background pictures is white. The passes leave its picture
// unmade (a page at 300 dpi is tens of megabytes to allocate and fill); the
// picture made when first read is white, of the page's size, and captioned
// as composed once a pass has composed the page, as the placeholder before.
TEST(Document, PageComposedFromNoPicturesIsMadeWhenRead)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can capture nothing and each
        // builds its document from scratch.
        vDocument (*make)();
        const char* caption;
    };
    // The captions differ on purpose: a new page is expected to keep "__is_empty" through the
    // passes, while a page read from a save and a page whose pictures were removed come out as
    // "doc_pict".
    const Case cases[] = {
        {"new page", [] { return vDocument(QSizeF(40, 30), 254); }, "__is_empty"},
        {"read page",
         [] {
             const vDocument written(QSizeF(40, 30), 254);
             QDomDocument doc;
             StorageData storage;
             QDomElement element = writeDocument(written, doc, storage);
             return readDocument(element);
         },
         "doc_pict"},
        {"pictures removed",
         [] {
             const vDocument document(QSizeF(40, 30), 254);
             document.addBackgroundPict(picture(20, 10, 1, Qt::blue));
             runPasses(document);
             // Pictures changed again, and none left when the pass comes.
             document.addBackgroundPict(picture(4, 4, 1, Qt::red));
             document.clearBackgroundPicts();
             return document;
         },
         "doc_pict"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vDocument document = c.make();
        ASSERT_FALSE(document.isNull());
        document->doChanged_s();
        // The number of live graphics objects shows when the page picture is made: it must not
        // move during the passes or while sizes are asked for, and must grow by one at the first
        // documentPict().
        const qint64 before = GraphicsData::liveObjectCount();
        runPasses(document);
        EXPECT_EQ(GraphicsData::liveObjectCount(), before);
        // At 254 dpi a millimetre is 10 pixels, so 40 x 30 mm are 400 x 300 pixels. Divided by 254
        // / 72 pixels a point, that is about 113.39 x 85.04 points.
        EXPECT_EQ(document->boundingRect(), QRectF(0, 0, 400 / (254 / 72.0), 300 / (254 / 72.0)));
        // What the status bar and the view read of the page leaves it unmade.
        EXPECT_EQ(document->pagePictSize(), QSize(400, 300));
        EXPECT_EQ(GraphicsData::liveObjectCount(), before);

        const TPict page = document.documentPict();
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(GraphicsData::liveObjectCount(), before + 1);
        EXPECT_EQ(page.image().size(), QSize(400, 300));
        EXPECT_EQ(document->pagePictSize(), QSize(400, 300));
        EXPECT_TRUE(page.isWhite());
        EXPECT_EQ(page->boundingRect(), document->boundingRect());
        // A second reading gives the picture already made, not another one.
        EXPECT_EQ(document.documentPict(), page);
        EXPECT_EQ(page->caption(), QString::fromLatin1(c.caption));
    }
}

// The first background picture composes into a page not made yet: made once,
// white around the picture.
TEST(Document, FirstPictureComposedIntoAPageNotMadeYet)
{
    const vDocument document(QSizeF(100, 60), 25.4);
    runPasses(document);
    TPict blue = picture(20, 10, 1, Qt::blue);
    document.addBackgroundPict(blue);
    runPasses(document);
    const TPict page = document.documentPict();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page->caption(), QStringLiteral("doc_pict"));
    // Twenty by ten points are 7.06 x 3.53 pixels on this page, so pixel (2, 2) lies wholly inside
    // the picture at the origin, and the two checked next lie far outside.
    EXPECT_EQ(page.image().pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(page.image().pixelColor(50, 30), QColor(Qt::white));
    EXPECT_EQ(page.image().pixelColor(99, 59), QColor(Qt::white));
}

TEST(Document, GeneratePictPaintsOnlyInsideThePage)
{
    const vDocument document(QSizeF(50.8, 25.4), 72); // 144 x 72 pixels, a pixel a point
    TPict green = picture(100, 100, 1, Qt::green);
    // The picture covers 100 to 200 across and -50 to 50 down, so the page cuts it on the right
    // and at the top. Of the points checked, (120, 20) is inside, (120, 60) below it and (50, 20)
    // to its left.
    green->setTransform(QTransform::fromTranslate(100, -50));
    const TPict result = document.generatePict(green);
    ASSERT_FALSE(result.isNull());
    // generatePict() gives a picture of its own. Painting into the page picture would leave the
    // green on the page.
    EXPECT_NE(result, document.documentPict());
    EXPECT_EQ(result.image().size(), QSize(144, 72));
    EXPECT_EQ(result.image().pixelColor(120, 20), QColor(Qt::green));
    EXPECT_EQ(result.image().pixelColor(120, 60), QColor(Qt::white));
    EXPECT_EQ(result.image().pixelColor(50, 20), QColor(Qt::white));
    // The page itself is untouched.
    EXPECT_EQ(document.documentPict().image().pixelColor(120, 20), QColor(Qt::white));
}

TEST(Document, SingleWorkspaceIsClearedByPassesAndAnnounced)
{
    const vDocument document(QSizeF(10, 10), 72);
    int announced = 0;
    const QMetaObject::Connection connection =
        QObject::connect(vEnvironment::instance(), &vEnvironment::preferencesChanged, [&] { ++announced; });
    document.setSigleWorkspace(true);
    // The lambda holds a reference to a local variable, so it must not stay connected to the
    // shared environment after the test. It also keeps the second setting of the flag below out of
    // the count.
    QObject::disconnect(connection);
    EXPECT_TRUE(document.isSigleWorkspace());
    EXPECT_EQ(announced, 1);
    document->doChanged_s();
    runPasses(document);
    EXPECT_FALSE(document.isSigleWorkspace());

    document.setSigleWorkspace(true);
    document.addBackgroundPict(picture(2, 2, 1));
    // Adding a picture clears the flag by itself, before any pass has run.
    EXPECT_FALSE(document.isSigleWorkspace());
}

TEST(Document, XmlRoundTrip)
{
    const TPict source = picture(60, 40, 1, Qt::red);
    TLrSection model(QStringLiteral("model"));
    TLrSection nested(QStringLiteral("nested"));
    model->addChild(nested);
    const vDocument document(QSizeF(150, 100), 300);
    document.setModel(model);
    document.addBackgroundPict(source);
    document.areas().append({QStringLiteral("first"), QRectF(1.5, 2.25, 30, 40)});
    // A negative origin and a fraction, both exact in binary, so the rectangles can be compared
    // for equality after the trip through text.
    document.areas().append({QStringLiteral("second"), QRectF(-5, 0, 0.125, 7)});
    document.setCurrentAreaIx(1);
    // Set last, because addBackgroundPict() clears this flag.
    document.setSigleWorkspace(true);

    QDomDocument doc;
    StorageData storage;
    QDomElement element = writeDocument(document, doc, storage);
    EXPECT_EQ(element.attribute(QStringLiteral("single_workspace")), QStringLiteral("1"));
    // Children in their order.
    QStringList tags;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName();
    // The order is part of the format checked here, and view_areas is there only because the
    // document has areas.
    EXPECT_EQ(tags, QStringList({"Images", "model", "doc_pict", "view_areas"}));

    const vDocument back = readDocument(element);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.sizeMM(), QSizeF(150, 100));
    EXPECT_EQ(back.resolutionDPI(), 300.0);
    // The flag was saved as 1, as checked above, yet a document read from that save starts without
    // it.
    EXPECT_FALSE(back.isSigleWorkspace());
    ASSERT_EQ(back.areas().size(), 2);
    EXPECT_EQ(back.areas().at(0).title, QStringLiteral("first"));
    EXPECT_EQ(back.areas().at(0).rect, QRectF(1.5, 2.25, 30, 40));
    EXPECT_EQ(back.areas().at(1).rect, QRectF(-5, 0, 0.125, 7));
    EXPECT_EQ(back.currentAreaIx(), 1);
    EXPECT_EQ(back.backgroundPicts().size(), 1);
    EXPECT_EQ(back.documentPict().image().size(), QSize(1772, 1181));

    const TLrSection backModel(back.model());
    ASSERT_NE(dynamic_cast<LrSectionData*>(backModel.vxGraphics::data()), nullptr);
    EXPECT_EQ(backModel->caption(), QStringLiteral("model"));
    // The owner must be the document just read; through it the sections reach the page picture.
    EXPECT_EQ(backModel->owner(), TGraphicsBase(back));
    ASSERT_EQ(backModel->getChildsCount(), 1);
    const TLrSection backNested(backModel->childAt(0));
    EXPECT_EQ(backNested->caption(), QStringLiteral("nested"));
    // Nested sections without pictures inherit the page picture.
    EXPECT_EQ(backNested.sourcePict(true), back.documentPict());

    // The first passes compose the background into the page again (the
    // picture's pixels are its own kind's to save).
    EXPECT_EQ(back.documentPict()->caption(), QStringLiteral("__is_empty"));
    runPasses(back);
    EXPECT_EQ(back.documentPict()->caption(), QStringLiteral("doc_pict"));
}

TEST(Document, ViewAreasReadWhateverTheirTag)
{
    const vDocument empty(QSizeF(10, 10), 72);
    QDomDocument doc;
    StorageData storage;
    QDomElement element = writeDocument(empty, doc, storage);
    // With no areas the element is left out altogether, and reading such a save gives an empty
    // list and no current area.
    EXPECT_TRUE(element.firstChildElement(QStringLiteral("view_areas")).isNull());
    const vDocument noAreas = readDocument(element);
    ASSERT_FALSE(noAreas.isNull());
    EXPECT_TRUE(noAreas.areas().isEmpty());
    EXPECT_EQ(noAreas.currentAreaIx(), -1);

    QDomElement areas = doc.createElement(QStringLiteral("view_areas"));
    // Neither the expected tag nor any attribute: each child counts as an area, its title falls
    // back to "area" and its rectangle to zeros.
    areas.appendChild(doc.createElement(QStringLiteral("anything")));
    QDomElement second = doc.createElement(QStringLiteral("view_area"));
    // A width that is no number must not cost the area its place in the list or its title.
    second.setAttribute(QStringLiteral("width"), QStringLiteral("abc"));
    second.setAttribute(QStringLiteral("title"), QStringLiteral("t"));
    areas.appendChild(second);
    element.appendChild(areas);
    const vDocument read = readDocument(element);
    ASSERT_EQ(read.areas().size(), 2);
    EXPECT_EQ(read.areas().at(0).title, QStringLiteral("area"));
    EXPECT_EQ(read.areas().at(0).rect, QRectF(0, 0, 0, 0));
    EXPECT_EQ(read.areas().at(1).title, QStringLiteral("t"));
    // The element built here carries no index, which reads as no current area.
    EXPECT_EQ(read.currentAreaIx(), -1);
}

TEST(Document, AStoredCurrentBookmarkOutsideTheListIsNone)
{
    // Every reader of the index (a click on the preview zooms to it) may then
    // take a non-negative index as one the list holds.
    const struct {
        const char* stored;
        int expected;
    } cases[] = {{"0", 0}, {"1", 1}, {"2", -1}, {"99", -1}, {"-1", -1}, {"-7", -1}};
    // The list holds two areas, so 0 and 1 are the valid indices and 2 is the first one past the
    // end. Negative values other than -1 are also brought to -1.
    for (const auto& c : cases) {
        vDocument document(QSizeF(10, 10), 72);
        document.areas().append(ViewArea{QStringLiteral("a"), QRectF(0, 0, 5, 5)});
        document.areas().append(ViewArea{QStringLiteral("b"), QRectF(5, 5, 5, 5)});
        QDomDocument doc;
        StorageData storage;
        QDomElement element = writeDocument(document, doc, storage);
        // Replaces the index in the saved element, since the test needs values that the saved
        // document itself does not hold.
        element.firstChildElement(QStringLiteral("view_areas"))
            .setAttribute(QStringLiteral("view_area_ix"), QString::fromLatin1(c.stored));
        const vDocument read = readDocument(element);
        ASSERT_FALSE(read.isNull()) << c.stored;
        EXPECT_EQ(read.areas().size(), 2);
        EXPECT_EQ(read.currentAreaIx(), c.expected) << c.stored;
    }
}

TEST(Document, BrokenFilesAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(QDomElement&)> spoil;
    };
    const Case cases[] = {
        {"page a billion millimetres wide",
         [](QDomElement& e) { e.setAttribute(QStringLiteral("width_mm"), QStringLiteral("1e9")); }},
        {"resolution not finite", [](QDomElement& e) { e.setAttribute(QStringLiteral("dpi"), QStringLiteral("inf")); }},
        {"no model",
         [](QDomElement& e) { e.removeChild(e.firstChildElement(QStringLiteral("model"))); }},
        {"no pictures",
         [](QDomElement& e) { e.removeChild(e.firstChildElement(QStringLiteral("Images"))); }},
        {"model that is no graphic object",
         [](QDomElement& e) {
             e.firstChildElement(QStringLiteral("model")).setAttribute(QStringLiteral("type"), QString::number(0x1000800));
         }},
        {"model of an unknown kind",
         [](QDomElement& e) {
             e.firstChildElement(QStringLiteral("model")).setAttribute(QStringLiteral("type"), QString::number(0x7123456));
         }},
        {"background pictures that are no group",
         [](QDomElement& e) {
             // The element stays in its place with another type number, so the reader has to check
             // the kind of the object and not just that one is there.
             e.firstChildElement(QStringLiteral("Images")).setAttribute(QStringLiteral("type"), QString::number(0x1000200));
         }},
    };
    for (const Case& c : cases) {
        const vDocument document(QSizeF(10, 10), 72);
        QDomDocument doc;
        StorageData storage;
        QDomElement element = writeDocument(document, doc, storage);
        // The number from which the first test creates a document. Set before the damage, it makes
        // sure that a refusal comes from what spoil() did and not from the kind of the element.
        element.setAttribute(QStringLiteral("type"), QString::number(0x1000003));
        // Each case damages a newly written element in one place, so the name printed on failure
        // points to the cause.
        c.spoil(element);
        EXPECT_TRUE(readDocument(element).isNull()) << c.name;
    }
}

TEST(Document, ClearAllLeavesAnEmptyDocumentThatPassesSurvive)
{
    const vDocument document(QSizeF(10, 10), 72);
    document.addBackgroundPict(picture(2, 2, 1));
    document.areas().append({QStringLiteral("a"), QRectF(0, 0, 1, 1)});
    document->clearAll();
    // After clearAll() the model and the page picture are null, and the passes below have to cope
    // with both.
    EXPECT_TRUE(document.model().isNull());
    EXPECT_TRUE(document.documentPict().isNull());
    EXPECT_TRUE(document.areas().isEmpty());
    document->doChanged_s();
    runPasses(document);
    EXPECT_TRUE(document.backgroundPicts().isEmpty());
}

TEST(Document, ApplyTransformSourcesImagesChangesNothing)
{
    const vDocument document(QSizeF(10, 10), 72);
    TLrSection outer;
    TLrSection inner;
    outer->addChild(inner);
    // A third level of sections, so that a walk through the tree has to go deeper than the section
    // with its own picture.
    inner->addChild(TLrSection());
    TPict own = picture(4, 4, 1);
    own->setTransform(QTransform::fromTranslate(3, 3));
    inner.setSourcePict(own);
    document.setModel(outer);
    const QString text = [&] {
        QDomDocument d;
        StorageData s;
        d.appendChild(writeDocument(document, d, s));
        return d.toString();
    }();
    // Building the tree may have left change states behind. With all of them at 0, a state found
    // after the call can only come from the call.
    for (const TGraphicsBase& o : {TGraphicsBase(document), TGraphicsBase(outer), TGraphicsBase(inner)})
        o->setChangeState(0);
    document.applyTransformSourcesImages();
    EXPECT_EQ(own->transform(), QTransform::fromTranslate(3, 3));
    for (const TGraphicsBase& o : {TGraphicsBase(document), TGraphicsBase(outer), TGraphicsBase(inner)})
        EXPECT_EQ(o->changeState(), 0);
    QDomDocument d;
    StorageData s;
    d.appendChild(writeDocument(document, d, s));
    // Compares the whole save with the one taken before the call, which also covers what the
    // checks above do not name.
    EXPECT_EQ(d.toString(), text);
}

TEST(Document, PageColourFromSettings)
{
    TempSettings settings;
    const vDocument document(QSizeF(1, 1), 72);
    EXPECT_EQ(document.color(), QColor(Qt::white));
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
        .setValue(QStringLiteral("project_back_color"), QColor(10, 20, 30));
    // The document was made before the colour was stored, so color() must look at the settings
    // when called and not keep a value from construction.
    EXPECT_EQ(document.color(), QColor(10, 20, 30));
}

TEST(Document, PaintsTheWhitePageWithTheLegacyPipeline)
{
    // Without a current context nothing is drawn and nothing breaks.
    const vDocument document(QSizeF(25.4, 12.7), 72); // 72 x 36 points
    QImage plain(10, 10, QImage::Format_ARGB32);
    plain.fill(Qt::black);
    {
        QPainter painter(&plain);
        // No context is set in these parameters, and the painter works on a plain image, so the
        // page must leave the black as it is.
        PaintParams params;
        params.painter = &painter;
        document->paintGl(&params);
    }
    EXPECT_EQ(plain.pixelColor(5, 5), QColor(Qt::black));

    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    QUILLION_REQUIRE(context.create() && context.makeCurrent(&surface), "An OpenGL context");
    {
        // The inner block ends before doneCurrent(), because the framebuffer and the paint device
        // must release their OpenGL resources while the context is still current.
        QOpenGLFramebufferObject fbo(100, 100);
        ASSERT_TRUE(fbo.bind());
        QOpenGLPaintDevice device(100, 100);
        QPainter painter(&device);
        painter.fillRect(QRect(0, 0, 100, 100), Qt::black);
        // The page at (10, 20), scaled by 1.
        painter.setTransform(QTransform::fromTranslate(10, 20));
        PaintParams params;
        params.painter = &painter;
        params.context = &context;
        document->paintGl(&params);
        // Ends the painting before the framebuffer is read, so that nothing is still waiting to be
        // drawn.
        painter.end();
        const QImage image = fbo.toImage();
        fbo.release();
        // The page of 72 x 36 points covers 10 to 82 across and 20 to 56 down. The five points are
        // its middle, one two pixels short of its far corner, one before its origin, one 4 pixels
        // past its right edge and one 4 pixels below its lower edge.
        EXPECT_EQ(image.pixelColor(10 + 36, 20 + 18), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(10 + 70, 20 + 34), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(10 + 76, 20 + 18), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(10 + 36, 20 + 40), QColor(Qt::black));
    }
    context.doneCurrent();
}
