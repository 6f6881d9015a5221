// The painted raster mask of a form limits what a render builds: a band cut
// from the mask leaves no ink in the band and the rest as it was, inverted
// the ink is only in the band; for every kind of template.
#include "rendering/vStrokesProcessor.h"

#include "commands/MaskPicture.h"
#include "geometry/vCurve.h"
#include "model/ExportParams.h"
#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/RasterMask.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QImage>
#include <QPainterPath>
#include <QTemporaryDir>

#include <functional>

namespace rastermask_render {

const double Side = 100.0;
const int Dpi = 144;

// Dark on the left, light on the right, with dark blobs for the kinds that
// trace or sample areas.
QImage picture()
{
    QImage image{int(Side), int(Side), QImage::Format_ARGB32};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool blob = ((x / 10) + (y / 10)) % 2 == 0;
            image.setPixel(x, y, blob ? qRgb(30, 30, 30) : qRgb(90 + x, 90 + x, 90 + x));
        }
    return image;
}

struct Page
{
    vDocument document{QSizeF(Side / 2.83465, Side / 2.83465), 72.0};
    TLrSection model;
    TFreeMesh mesh{QRectF(0, 0, Side, Side)};

    explicit Page(const TStrokesTemplate& strokes)
    {
        model->setSourcePict(TPict(picture(), 1.0, 1.0));
        document.setModel(model);
        mesh->addTemplate(strokes);
        model->add(mesh);
        mesh->setOwner(model);
    }
    ~Page() { model->clearAll(); }

    // The page exported as a picture, the ink of every pixel from 0 to 1.
    QImage render(vStrokesProcessor& processor, const QString& file)
    {
        processor.init(model, false, false, true, false);
        processor.run(true);
        ExportParams params(ExportPNG, false, Dpi, QRectF(0, 0, Side, Side), QImage::Format_ARGB32, Qt::white);
        if (!TGraphicsPersistent(model)->exportTo(file, &params))
            return QImage();
        return QImage(file).convertToFormat(QImage::Format_ARGB32);
    }

    // A band cut from the mask (white), across the form.
    void cutBand(const QRectF& band)
    {
        QList<TGraphicsBase> objects;
        QPainterPath path;
        path.addRect(band);
        MaskPicture::paint(objects, path, QBrush(Qt::white));
        mesh->setMaskEnabled(true);
        mesh->setMaskCurves(objects);
        mesh->setNeedRender(8);
    }
};

double inkOf(QRgb p)
{
    return (255 - qGray(p)) / 255.0 * qAlpha(p) / 255.0;
}

// Mean ink over the pixels whose page position answers `where`, in points.
double ink(const QImage& page, const std::function<bool(double)>& whereY)
{
    double sum = 0.0;
    int n = 0;
    const double scale = Side / page.height();
    for (int y = 0; y < page.height(); ++y) {
        if (!whereY((y + 0.5) * scale))
            continue;
        for (int x = 0; x < page.width(); ++x) {
            sum += inkOf(page.pixel(x, y));
            ++n;
        }
    }
    return n ? sum / n : 0.0;
}

struct KindCase
{
    const char* name;
    unsigned int type;
    // How far the ink away from the band may change: a traced kind closes
    // its outlines along the band's edges.
    double keep = 0.1;
};

TStrokesTemplate make(const KindCase& c)
{
    if (c.type == 0x100110au) {
        TFreeCurveStrokesTemplate free;
        free->interval = 2.0;
        free.addTemplateCurve(vCurve(QPointF(0.05, 0.1), QPointF(0.95, 0.9)));
        free.addTemplateCurve(vCurve(QPointF(0.05, 0.9), QPointF(0.95, 0.1)));
        return free;
    }
    if (c.type == 0x1001106u) {
        THalftoneStrokesTemplate halftone;
        halftone.insertBasicItemTo(vCurve(
            QVector<QPointF>{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}, true));
        halftone->cell_size = 2.0;
        return halftone;
    }
    return TStrokesTemplate(TGraphicsBase(TObjects::createObject(c.type)));
}

class RasterMaskKinds : public ::testing::TestWithParam<KindCase>
{
};

// The band lies from 35 to 65 points down the page; a margin of stroke
// width on either side is not judged.
bool inBand(double y)
{
    return y > 38 && y < 62;
}
bool outsideBand(double y)
{
    return y < 32 || y > 68;
}

TEST_P(RasterMaskKinds, ACutBandHasNoInkAndTheRestIsKeptInvertedOnlyTheBand)
{
    const KindCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vStrokesProcessor processor;
    const TStrokesTemplate strokes = make(c);
    ASSERT_FALSE(strokes.isNull());
    Page page(strokes);

    const QImage plain = page.render(processor, dir.filePath("plain.png"));
    ASSERT_FALSE(plain.isNull());
    const double plainBand = ink(plain, inBand);
    const double plainRest = ink(plain, outsideBand);
    ASSERT_GT(plainBand, 0.01) << "the kind draws nothing in the band to cut";
    ASSERT_GT(plainRest, 0.01);

    page.cutBand(QRectF(-5, 35, Side + 10, 30));
    const QImage cut = page.render(processor, dir.filePath("cut.png"));
    ASSERT_FALSE(cut.isNull());
    EXPECT_LT(ink(cut, inBand), plainBand * 0.02);
    EXPECT_NEAR(ink(cut, outsideBand) / plainRest, 1.0, c.keep);

    page.mesh->setInvertMask(true);
    page.mesh->rasterMaskChanged();
    page.mesh->setNeedRender(8);
    const QImage inverted = page.render(processor, dir.filePath("inverted.png"));
    ASSERT_FALSE(inverted.isNull());
    EXPECT_LT(ink(inverted, outsideBand), plainRest * 0.02);
    EXPECT_NEAR(ink(inverted, inBand) / plainBand, 1.0, c.keep);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RasterMaskKinds,
                         ::testing::Values(KindCase{"linear", 0x1001101u}, KindCase{"wave", 0x1001102u},
                                           KindCase{"circle", 0x1001103u}, KindCase{"radial", 0x1001104u},
                                           KindCase{"spiral", 0x1001105u}, KindCase{"halftone", 0x1001106u},
                                           KindCase{"outlines", 0x1001107u, 0.15}, KindCase{"peano", 0x1001108u},
                                           KindCase{"traced", 0x1001109u}, KindCase{"free", 0x100110au}),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Saved and read back, the mask objects are the same curves of the same
// edits, and the form renders the same ink.
TEST(RasterMaskPersistence, MaskObjectsAndInkSurviveSavingAndReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vStrokesProcessor processor;
    TStrokesTemplate strokes(TGraphicsBase(TObjects::createObject(0x1001101u)));
    Page page(strokes);
    QList<TGraphicsBase> objects;
    QPainterPath add;
    add.addEllipse(QRectF(10, 10, 60, 60));
    MaskPicture::paint(objects, add, QBrush(Qt::black));
    QPainterPath cut;
    cut.addRect(QRectF(30, 0, 10, 100));
    MaskPicture::paint(objects, cut, QBrush(Qt::white));
    page.mesh->setMaskEnabled(true);
    page.mesh->setMaskCurves(objects);
    const QImage before = page.render(processor, dir.filePath("before.png"));
    ASSERT_FALSE(before.isNull());

    QDomDocument doc;
    StorageData storage;
    const QDomElement element = page.mesh->createDomElement(QStringLiteral("FreeMesh"), doc, &storage);
    const TFreeMesh read;
    StorageData readStorage;
    ASSERT_TRUE(read->readData(element, &readStorage));
    const QList<TGraphicsBase> back = read->maskObjects()->children();
    ASSERT_EQ(back.size(), objects.size());
    for (int i = 0; i < back.size(); ++i) {
        EXPECT_EQ(vCurve(back.at(i)).getPath().boundingRect(), vCurve(objects.at(i)).getPath().boundingRect());
        EXPECT_EQ(vCurve(back.at(i))->brushColor(), vCurve(objects.at(i))->brushColor());
    }
    // The two edits stay two: the picture of the mask is the same.
    QImage a(100, 100, QImage::Format_ARGB32);
    QImage b(100, 100, QImage::Format_ARGB32);
    RasterMask::draw(objects, false, a, QTransform());
    RasterMask::draw(back, false, b, QTransform());
    EXPECT_EQ(a, b);

    // The read form takes the place of the saved one.
    page.model->removeChild(page.mesh);
    page.model->add(read);
    read->setOwner(page.model);
    page.mesh = read;
    const QImage after = page.render(processor, dir.filePath("after.png"));
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(after, before);

    // A group written without mask objects reads as before: none.
    QDomDocument plainDoc;
    const TFreeMesh unmasked(QRectF(0, 0, 10, 10));
    const QDomElement plainElement = unmasked->createDomElement(QStringLiteral("FreeMesh"), plainDoc, &storage);
    EXPECT_TRUE(plainElement.firstChildElement(QStringLiteral("MaskObjects")).isNull());
    ASSERT_TRUE(read->readData(plainElement, &readStorage));
    EXPECT_EQ(read->maskObjects()->getChildsCount(), 0);
}

} // namespace rastermask_render
