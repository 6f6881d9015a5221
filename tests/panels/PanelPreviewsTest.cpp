// The panels' pictures as QML fetches them, through the "previews" image
// provider of the scene's engine: kind icons, halftone item previews and
// layer-row previews; and the render notices that tell rows to fetch again.

#include "PanelTestSupport.h"

#include "geometry/vCurve.h"
#include "model/PreviewPictures.h"
#include "model/RenderParameters.h"
#include "panels/vImageProvider.h"
#include "plugins/ICustomTemplatePlugin.h"
#include "plugins/PluginTestSupport.h"
#include "templates/TCircleStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <QPainter>
#include <QQuickImageProvider>
#include <QSignalSpy>

using namespace paneltest;

namespace {

// Used as a set of bits: an object type matches when all of these bits are set in it.
const unsigned int SectionType = 0x1000182u;

// The largest channel difference between two pictures of one size, compared
// premultiplied: the form in which two pictures that show the same thing
// agree whatever their formats.
int largestDifference(const QImage& first, const QImage& second)
{
    // EXPECT records the failure but goes on, so the early return keeps the loops from reading
    // outside the smaller picture, and 255 makes the caller's own comparison fail too. Two null
    // pictures have equal sizes and give 0, which is why callers first assert that the expected
    // picture is not null.
    EXPECT_EQ(first.size(), second.size());
    if (first.size() != second.size())
        return 255;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The single worst channel decides, so one wrong pixel is not averaged away. Callers allow 0
    // for an unchanged copy and 1 where blending or scaling may round differently.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = qMax(worst, qAbs(qRed(p) - qRed(q)));
            worst = qMax(worst, qAbs(qGreen(p) - qGreen(q)));
            worst = qMax(worst, qAbs(qBlue(p) - qBlue(q)));
            worst = qMax(worst, qAbs(qAlpha(p) - qAlpha(q)));
        }
    }
    return worst;
}

// The range is half open: from 0 to 8 checks columns 0 to 7. An empty range counts as transparent.
bool fullyTransparentColumns(const QImage& image, int from, int to)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Adds the image provider to the engine that the base fixture has already set up. Inside this
// fixture the name "provider" means the image provider and hides the base's provider(page) method,
// so tests here reach pages by other ways.
struct PreviewScene : PanelScene
{
    PreviewScene()
    {
        // The engine takes ownership of the image provider, so nothing here deletes it. The
        // pointer fetched back on the next line is only borrowed and is valid as long as the
        // engine lives.
        engine.addImageProvider(QStringLiteral("previews"), new vImageProvider(bridge));
        provider = static_cast<QQuickImageProvider*>(engine.imageProvider(QStringLiteral("previews")));
    }

    // What an Image of the scene gets for "image://previews/<id>".
    QImage fetch(const QString& id, const QSize& requested = QSize(), QSize* given = nullptr)
    {
        // No picture can have this size, so a provider that returns a picture without reporting
        // its size fails the comparison below.
        QSize size(-7, -7);
        const QPixmap picture = provider->requestPixmap(id, &size, requested);
        if (given)
            *given = size;
        if (picture.isNull())
            EXPECT_TRUE(size.isEmpty()) << id.toStdString();
        else
            EXPECT_EQ(size, picture.size()) << id.toStdString();
        // A null pixmap stays null through both conversions, so callers can still test the result
        // with isNull(). One fixed format lets them read pixels directly.
        return picture.toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // Puts a tree of the test's own under the root and lets the rows follow.
    void rebuild() { emit vEnvironment::instance()->modelChanged(); }
    // A row's picture is asked for by the bare decimal object id, without a prefix.
    QString idOf(const TGraphicsBase& object) const { return QString::number(object->objectId()); }

    QQuickImageProvider* provider = nullptr;
};

QImage resource(const char* path)
{
    // A missing resource gives a null picture and no error, so callers assert on it before
    // comparing.
    return QImage(QString::fromLatin1(path));
}

} // namespace

TEST_F(PreviewScene, KindIconsComeFromTheirResourcesAtTheirOwnSize)
{
    ASSERT_TRUE(provider);
    // This type makes the engine call requestPixmap(), the same entry that fetch() uses.
    EXPECT_EQ(provider->imageType(), QQmlImageProviderBase::Pixmap);

    struct Kind
    {
        unsigned int type;
        const char* icon;
    };
    const Kind kinds[] = {
        {0x1001101u, ":/tmpls/resources/tmpls/tmpl_lines.png"},
        {0x1001102u, ":/tmpls/resources/tmpls/tmpl_sigmoids.png"},
        {0x1001103u, ":/tmpls/resources/tmpls/tmpl_circles.png"},
        {0x1001104u, ":/tmpls/resources/tmpls/tmpl_radials.png"},
        {0x1001105u, ":/tmpls/resources/tmpls/tmpl_spirales.png"},
        {0x1001106u, ":/tmpls/resources/tmpls/tmpl_halftones.png"},
        {0x1001107u, ":/tmpls/resources/tmpls/tmpl_wareframes.png"},
        {0x1001108u, ":/tmpls/resources/tmpls/tmpl_peano.png"},
        {0x1001109u, ":/tmpls/resources/tmpls/tmpl_trace.png"},
        {0x100110au, ":/tmpls/resources/tmpls/tmpl_painting.png"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.type);
        EXPECT_EQ(vDataServer::getTemplateIconSource(int(kind.type)), QString::fromLatin1(kind.icon));
        const QImage expected = resource(kind.icon);
        ASSERT_FALSE(expected.isNull());
        // The requested size is not applied to kind icons.
        QSize given;
        // The type is written in decimal, so 0x1001101 asks for "tmplicon-16781569". The 20 x 12
        // request is there to show that it changes nothing.
        const QImage got = fetch(QStringLiteral("tmplicon-%1").arg(kind.type), QSize(20, 12), &given);
        EXPECT_EQ(given, expected.size());
        EXPECT_EQ(largestDifference(got, expected), 0);
    }
    // Ten kinds, ten different pictures.
    QSet<uint> contents;
    for (const Kind& kind : kinds) {
        // One common format makes the bytes depend on the pixels alone. Two kinds sharing a
        // picture would hash alike and leave fewer than ten entries.
        const QImage image = resource(kind.icon).convertToFormat(QImage::Format_ARGB32);
        contents.insert(qHash(QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()))));
    }
    EXPECT_EQ(contents.size(), 10);

    // 0x1001100 and 0x100110b are the direct neighbours of the built-in range, so a bound off by
    // one shows up here.
    for (int other : {0, 0x1001100, 0x100110b, -1})
        EXPECT_TRUE(vDataServer::getTemplateIconSource(other).isEmpty()) << other;
}

TEST_F(PreviewScene, IdsThatFitNoRuleGiveTheEmptyIconOrANullPicture)
{
    const QImage empty = resource(":/images/empty.png");
    ASSERT_FALSE(empty.isNull());
    const int itemsBefore = bridge->modelItemsCount();

    enum Expect { Null, EmptyIcon };
    struct Case
    {
        const char* id;
        Expect expect;
    };
    // The outcome follows the number of parts between the hyphens. Two parts give null only after
    // "tmplicon"; four parts give null whatever the first word, as "a-b-c-d" and "---" show. One,
    // three or five parts, as in "hfitem-1-2" or "hfitem-1-2-3-4", are no known form and end at
    // the empty icon, as does a plain number that belongs to no row.
    const Case cases[] = {
        {"tmplicon-abc", Null},
        {"tmplicon-", Null},
        {"tmplicon-0", Null},
        {"tmplicon-16781700", Null},
        {"tmplicon-16781571-x", EmptyIcon},
        {"tmplicon", EmptyIcon},
        {"icon-16781571", EmptyIcon},
        {"", EmptyIcon},
        {"abc", EmptyIcon},
        {"99999999", EmptyIcon},
        {"-1", EmptyIcon},
        {"hfitem-1-2", EmptyIcon},
        {"hfitem-1-2-3-4", EmptyIcon},
        {"a-b-c-d", Null},
        {"tmplicon-1-2-3", Null},
        {"---", Null},
        {"hfitem-x-7-0", Null},
        {"hfitem-12-7-y", Null},
        {"hfitem--7-0", Null},
        {"hfitem-99999999-7-0", Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        QSize given;
        const QImage got = fetch(id, QSize(), &given);
        // Null cases stop here, as there is no picture to frame at a second size.
        if (c.expect == Null) {
            EXPECT_TRUE(got.isNull());
            continue;
        }
        EXPECT_EQ(given, empty.size());
        EXPECT_EQ(largestDifference(got, empty), 0);

        // At a requested size of another shape the icon is fitted and
        // centred: 48 x 32 holds it as 32 x 32 from x = 8.
        const QImage framed = fetch(id, QSize(48, 32), &given);
        ASSERT_EQ(framed.size(), QSize(48, 32));
        EXPECT_TRUE(fullyTransparentColumns(framed, 0, 8));
        EXPECT_TRUE(fullyTransparentColumns(framed, 40, 48));
        const QImage fitted = empty.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Cuts out columns 8 to 39, the part the icon should fill. The size check in
        // largestDifference() also fails if the icon is not square, because it would then not
        // scale to 32 x 32.
        EXPECT_LE(largestDifference(framed.copy(8, 0, 32, 32), fitted), 1);
    }
    // Lookups add no item.
    EXPECT_EQ(bridge->modelItemsCount(), itemsBefore);
    EXPECT_EQ(bridge->modelItemByObjectId(99999999), nullptr);
}

TEST_F(PreviewScene, APlugInKindShowsThePlugInsIcon)
{
    plugintest::loadedHost();
    ICustomTemplatePlugin* plugin = vPluginsManager::instance()->templatePlugin(plugintest::TemplateType);
    ASSERT_TRUE(plugin);
    // The path lookup knows built-in resources only and stays empty for a plug-in kind, so the
    // picture has to come from the plug-in's own icon().
    EXPECT_TRUE(vDataServer::getTemplateIconSource(int(plugintest::TemplateType)).isEmpty());
    QSize given;
    // The plug-in's icon keeps its own size as well: the 64 x 64 request is not applied.
    const QImage got = fetch(QStringLiteral("tmplicon-%1").arg(plugintest::TemplateType), QSize(64, 64), &given);
    const QImage expected = plugin->icon().toImage();
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(given, expected.size());
    EXPECT_EQ(largestDifference(got, expected), 0);
}

TEST_F(PreviewScene, ATemplateRowShowsItsKindsMaskInItsColour)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    // The circles join the tree before rebuild(), because a row picture is found through the
    // bridge's item for that object id, and the item exists only once the rows have followed the
    // tree.
    TCircleStrokesTemplate circles;
    meshes.at(1)->addTemplate(circles);
    rebuild();

    struct Case
    {
        const char* name;
        TStrokesTemplate strokes;
        qint32 mode;
        QRgb colour;
        bool clone;
        const char* mask;
    };
    // The expected picture is built from the colour alone, so color_argb must win under each of
    // the four modes used. The last case shows that the clone flag comes before the kind: linear
    // strokes marked as cloned use the clone mask, not the lines mask.
    const Case cases[] = {
        {"red lines", templates.at(0), 2, qRgb(255, 0, 0), false, ":/soda/resources/soda/tmpl_lines_a.png"},
        {"black lines", templates.at(1), 0, qRgb(0, 0, 0), false, ":/soda/resources/soda/tmpl_lines_a.png"},
        {"white circles", circles, 1, qRgb(255, 255, 255), false, ":/soda/resources/soda/tmpl_circles_a.png"},
        {"half-clear circles", circles, 3, qRgba(30, 60, 90, 128), false, ":/soda/resources/soda/tmpl_circles_a.png"},
        {"cloned lines", templates.at(2), 2, qRgb(30, 60, 90), true, ":/soda/resources/soda/tmpl_clone_a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case holds a handle to the object in the tree, not a copy of its data, so what is
        // written here is what the row shows when it is fetched below.
        StrokesTemplateData* data = c.strokes.data();
        data->color_mode = c.mode;
        data->color_argb = c.colour;
        data->is_clone_strokes = c.clone;

        // Filling a picture with the colour and taking its alpha from the mask.
        const QImage mask = resource(c.mask);
        ASSERT_FALSE(mask.isNull());
        QImage expected(mask.size(), QImage::Format_ARGB32);
        expected.fill(QColor::fromRgba(c.colour));
        // The mask's brightness serves as alpha, so its black pixels end up fully clear.
        expected.setAlphaChannel(mask);

        const QImage tinted = vDataServer::_get_template_preview(c.strokes);
        EXPECT_LE(largestDifference(tinted, expected), 1);

        // As the row asks for it: unscaled when no size is requested...
        const QString id = idOf(c.strokes);
        QSize given;
        const QImage plain = fetch(id, QSize(), &given);
        EXPECT_EQ(given, mask.size());
        EXPECT_LE(largestDifference(plain, expected), 1);
    }

    // ...and fitted, centred on a transparent picture of the requested size.
    const QImage row = fetch(idOf(templates.at(0)), QSize(40, 24));
    ASSERT_EQ(row.size(), QSize(40, 24));
    EXPECT_TRUE(fullyTransparentColumns(row, 0, 8));
    EXPECT_TRUE(fullyTransparentColumns(row, 32, 40));
    // The mask is turned to grey first, so the brightness after scaling can be compared directly
    // with the row's alpha.
    const QImage fittedMask = resource(":/soda/resources/soda/tmpl_lines_a.png")
                                  .convertToFormat(QImage::Format_Grayscale8)
                                  .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    int inked = 0;
    int worstAlpha = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const QRgb pixel = row.pixel(8 + x, y);
            worstAlpha = qMax(worstAlpha, qAbs(qAlpha(pixel) - qGray(fittedMask.pixel(x, y))));
            // Only nearly opaque pixels are checked for colour: at low alpha, rounding in the
            // premultiplied form distorts the channels too much for limits this tight.
            if (qAlpha(pixel) > 200) {
                ++inked;
                EXPECT_GE(qRed(pixel), 245) << x << "," << y;
                EXPECT_LE(qGreen(pixel), 10) << x << "," << y;
                EXPECT_LE(qBlue(pixel), 10) << x << "," << y;
            }
        }
    }
    // At least 73 of the 576 pixels must be inked; without this a blank row would pass the colour
    // checks, since none of them would run.
    EXPECT_GT(inked, 24 * 24 / 8);
    // The provider may scale and tint in another order than the test does, so the edges get a
    // little more room than the unscaled pictures.
    EXPECT_LE(worstAlpha, 4);
}

TEST_F(PreviewScene, OtherRowsShowTheirStoredPreviewOrTheEmptyIcon)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    const QImage empty = resource(":/images/empty.png");
    // A free mesh that was never drawn has no stored preview.
    const QImage bare = fetch(idOf(meshes.at(0)));
    EXPECT_EQ(largestDifference(bare, empty), 0);

    // Once it has one, the row shows that one: at its own size when no size
    // is asked for, else fitted and centred (50 x 20 into 40 x 40 is 40 x 16
    // from y = 12).
    QImage stored(50, 20, QImage::Format_ARGB32);
    stored.fill(QColor(20, 90, 200));
    // Set straight on the mesh, with no rebuild in between: the next request must already see it.
    meshes.at(0)->setPreview(previewPictureServices().makePicture(stored));
    QSize given;
    const QImage shown = fetch(idOf(meshes.at(0)), QSize(), &given);
    EXPECT_EQ(given, stored.size());
    EXPECT_EQ(largestDifference(shown, stored), 0);

    const QImage framed = fetch(idOf(meshes.at(0)), QSize(40, 40), &given);
    ASSERT_EQ(given, QSize(40, 40));
    for (int y = 0; y < 40; ++y) {
        // The scale is 40 / 50 = 0.8, giving 16 rows, and (40 - 16) / 2 = 12 puts them at 12 to
        // 27.
        const bool inside = y >= 12 && y < 28;
        // Columns 0 and 39 are both opaque inside the band, so the picture spans the full width.
        EXPECT_EQ(qAlpha(framed.pixel(0, y)), inside ? 255 : 0) << y;
        EXPECT_EQ(qAlpha(framed.pixel(39, y)), inside ? 255 : 0) << y;
        if (inside) {
            // The stored picture has one colour, so any of its pixels serves as the reference.
            EXPECT_EQ(framed.pixel(20, y), stored.pixel(25, 10)) << y;
        }
    }
}

TEST_F(PreviewScene, HalftoneItemPreviewsFollowTheIndexAndTheRequestedSize)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    THalftoneStrokesTemplate halftone;
    // A square, a triangle and a bar four times as wide as it is high.
    halftone.insertBasicItemTo(vCurve(QVector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
    halftone.insertBasicItemTo(vCurve(QVector<QPointF>{{0, 10}, {5, 0}, {10, 10}}, true));
    halftone.insertBasicItemTo(vCurve(QVector<QPointF>{{0, 0}, {40, 0}, {40, 10}, {0, 10}}, true));
    meshes.at(2)->addTemplate(halftone);
    rebuild();
    const QString hid = idOf(halftone);
    // Makes sure the halftone has its row; otherwise the requests would be null for want of an
    // item and say nothing about the index.
    ASSERT_NE(bridge->modelItemByObjectId(hid.toInt()), nullptr);
    const int itemsBefore = bridge->modelItemsCount();

    struct Case
    {
        QString id;
        QSize requested;
        bool null;
        QSize bound; // the box the picture fits, touching it on one side
    };
    const QString lid = idOf(templates.at(0));
    // The last number picks the basic item, 0 to 2 here, and 3 or 99 gives null. The middle number
    // varies without changing what is expected. A request with a zero side, such as 0 x 50, falls
    // back to 30 x 30 just as no size does. Linear strokes and a mesh have rows but no basic
    // items, so they give null too.
    const Case cases[] = {
        {QStringLiteral("hfitem-%1-7-0").arg(hid), QSize(40, 40), false, QSize(40, 40)},
        {QStringLiteral("hfitem-%1-7-0").arg(hid), QSize(), false, QSize(30, 30)},
        {QStringLiteral("hfitem-%1-7-0").arg(hid), QSize(0, 50), false, QSize(30, 30)},
        {QStringLiteral("hfitem-%1-8-1").arg(hid), QSize(24, 24), false, QSize(24, 24)},
        {QStringLiteral("hfitem-%1-9-2").arg(hid), QSize(), false, QSize(30, 30)},
        {QStringLiteral("hfitem-%1-7-3").arg(hid), QSize(40, 40), true, QSize()},
        {QStringLiteral("hfitem-%1-7-99").arg(hid), QSize(), true, QSize()},
        {QStringLiteral("hfitem-%1-7-0").arg(lid), QSize(), true, QSize()},
        {QStringLiteral("hfitem-%1-7-0").arg(idOf(meshes.at(2))), QSize(), true, QSize()},
        {QStringLiteral("hfitem-77777777-7-0"), QSize(), true, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        QSize given;
        const QImage got = fetch(c.id, c.requested, &given);
        if (c.null) {
            EXPECT_TRUE(got.isNull());
            continue;
        }
        ASSERT_FALSE(got.isNull());
        EXPECT_LE(got.width(), c.bound.width());
        EXPECT_LE(got.height(), c.bound.height());
        // Unlike the row pictures, these are not padded to the requested size: one side meets the
        // box and the other may be shorter.
        EXPECT_TRUE(got.width() == c.bound.width() || got.height() == c.bound.height())
            << got.width() << "x" << got.height();
    }
    // The bar keeps its shape: as wide as the box, a quarter as high or a
    // little more for its outline.
    const QImage bar = fetch(QStringLiteral("hfitem-%1-7-2").arg(hid), QSize(40, 40));
    EXPECT_EQ(bar.width(), 40);
    EXPECT_LE(bar.height(), 16);
    EXPECT_GE(bar.height(), 8);

    // Nothing was added to the rows or the map by any of those requests.
    EXPECT_EQ(bridge->modelItemsCount(), itemsBefore);
    EXPECT_EQ(bridge->modelItemByObjectId(77777777), nullptr);
    // Drawing the previews must leave the template's own three items alone.
    EXPECT_EQ(halftone.basicItems()->getChildsCount(), 3);
}

TEST_F(PreviewScene, ARenderDeepDownRefreshesItsRowAndEveryAncestorOnceAtTheNextProgress)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    TLrSection section;
    // Builds the chain root, section, mesh, template, which puts the deepest item at level 3 with
    // the root at 0.
    TFreeMesh mesh(QRectF(10, 80, 40, 30));
    TLinearStrokesTemplate deep;
    mesh->addTemplate(deep);
    section->addChild(mesh);
    root->addChild(section);
    rebuild();
    ASSERT_EQ(section->objectType() & SectionType, SectionType);

    // Looked up only after rebuild(), since the items for the new objects don't exist before it.
    ModelItem* rootItem = bridge->getModelRoot();
    ModelItem* sectionItem = bridge->modelItemByObjectId(int(section->objectId()));
    ModelItem* meshItem = bridge->modelItemByObjectId(int(mesh->objectId()));
    ModelItem* deepItem = bridge->modelItemByObjectId(int(deep->objectId()));
    ModelItem* otherMesh = bridge->modelItemByObjectId(int(meshes.at(0)->objectId()));
    ModelItem* otherTemplate = bridge->modelItemByObjectId(int(templates.at(0)->objectId()));
    ASSERT_TRUE(rootItem && sectionItem && meshItem && deepItem && otherMesh && otherTemplate);
    ASSERT_EQ(deepItem->level(), 3);
    ASSERT_EQ(deepItem->parentItem(), meshItem);
    ASSERT_EQ(meshItem->parentItem(), sectionItem);
    ASSERT_EQ(sectionItem->parentItem(), rootItem);

    // Order matters here: counts() returns its numbers in this order, so the first four belong to
    // the changed object and its ancestors and the last two to rows that must stay untouched.
    const QList<ModelItem*> chain = {deepItem, meshItem, sectionItem, rootItem};
    const QList<ModelItem*> others = {otherMesh, otherTemplate};
    // A QSignalSpy can't be copied or moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (ModelItem* item : chain + others)
        spies.emplace_back(new QSignalSpy(item, &ModelItem::previewChanged));
    auto counts = [&spies] {
        QList<int> out;
        for (const auto& spy : spies)
            out << spy->count();
        return out;
    };
    QSignalSpy started(bridge, &vDataServer::renderingStarted);
    QSignalSpy progress(bridge, &vDataServer::renderingProgress);
    QSignalSpy finished(bridge, &vDataServer::renderingFinished);
    vEnvironment* hub = vEnvironment::instance();

    emit hub->renderingBegin(QStringLiteral("Rendering"));
    EXPECT_EQ(started.count(), 1);
    emit hub->renderingObjectDone(deep->objectId());
    // Collected, not announced yet.
    EXPECT_EQ(counts(), (QList<int>{0, 0, 0, 0, 0, 0}));
    // The first progress announces what was collected: the object itself and its three ancestors,
    // once each, and no row from another branch.
    emit hub->renderingProgress(QStringLiteral("Rendering"), 40);
    EXPECT_EQ(counts(), (QList<int>{1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(progress.count(), 1);
    // The set was emptied: a later progress repeats nothing.
    emit hub->renderingProgress(QStringLiteral("Rendering"), 60);
    EXPECT_EQ(counts(), (QList<int>{1, 1, 1, 1, 0, 0}));

    // The same object twice and its mesh once still make one notice each.
    emit hub->renderingObjectDone(deep->objectId());
    emit hub->renderingObjectDone(mesh->objectId());
    emit hub->renderingObjectDone(deep->objectId());
    // An id without an item collects nothing and adds nothing to the map.
    emit hub->renderingObjectDone(88888888u);
    EXPECT_EQ(bridge->modelItemByObjectId(88888888), nullptr);
    // Finishing also announces what is still collected and counts as a progress of its own: two
    // progress signals and this one make the 3 expected below.
    emit hub->renderingFinished(true);
    EXPECT_EQ(counts(), (QList<int>{2, 2, 2, 2, 0, 0}));
    EXPECT_EQ(progress.count(), 3);
    EXPECT_EQ(finished.count(), 1);

    // A rebuild between the render and the progress drops what was collected.
    emit hub->renderingObjectDone(deep->objectId());
    // This time a template from another branch is collected as well, so the zeros kept for it
    // below show that the whole collection was dropped.
    emit hub->renderingObjectDone(templates.at(0)->objectId());
    rebuild();
    emit hub->renderingProgress(QStringLiteral("Rendering"), 80);
    EXPECT_EQ(counts(), (QList<int>{2, 2, 2, 2, 0, 0}));
    EXPECT_EQ(progress.count(), 4);
}

TEST_F(PreviewScene, AProviderOutlivingItsBridgeAnswersNullPictures)
{
    // A bridge apart from the fixture's, so it can be deleted without pulling the scene's bridge
    // away.
    auto* lone = new vDataServer(&view);
    vImageProvider provider(lone);
    QSize size;
    // Shows that the id is good while the bridge lives, so the null picture after the delete is
    // due to the bridge alone.
    EXPECT_FALSE(provider.requestPixmap(QStringLiteral("tmplicon-16781571"), &size, QSize()).isNull());
    delete lone;
    // A valid size set beforehand shows that the provider resets it and does not just leave it as
    // it was.
    size = QSize(5, 5);
    EXPECT_TRUE(provider.requestPixmap(QStringLiteral("tmplicon-16781571"), &size, QSize()).isNull());
    EXPECT_FALSE(size.isValid());
    // A caller may pass no size pointer, and this path has to cope with that too.
    EXPECT_TRUE(provider.requestPixmap(QStringLiteral("1"), nullptr, QSize(10, 10)).isNull());
}
