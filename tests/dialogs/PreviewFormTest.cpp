// The Preview dock's content as a user meets it: a real form and view under
// the X server, time on the view's clock, the picture judged from a grab.

#include "dialogs/PreviewForm.h"
#include "dialogs/PreviewProcessor.h"
#include "dialogs/WorkspaceControls.h"
#include "model/RenderParameters.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/vProjectReader.h"
#include "support/Eventually.h"
#include "support/PaintGate.h"
#include "support/StrokedForm.h"
#include "support/WindowFocus.h"
#include "view/ViewClock.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDomDocument>
#include <QGraphicsBlurEffect>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace {

// A leaf that paints its rectangle solid black. The preview paints a copy
// of the document: the box is written and read with its rectangle.
class InkBoxData : public GraphicsBaseData
{
public:
    static constexpr unsigned int Type = 0x7700051u;
    explicit InkBoxData(const QRectF& rect = QRectF()) : rect(rect) {}
    unsigned int objectType() const override { return Type; }
    GraphicsData* createData() const override { return new InkBoxData; }
    QRectF boundingRect() override { return rect; }
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override
    {
        GraphicsBaseData::writeData(element, doc, storage);
        element.setAttribute(QStringLiteral("x"), rect.x());
        element.setAttribute(QStringLiteral("y"), rect.y());
        element.setAttribute(QStringLiteral("w"), rect.width());
        element.setAttribute(QStringLiteral("h"), rect.height());
    }
    bool readData(const QDomElement& element, StorageData* storage) override
    {
        rect = QRectF(element.attribute(QStringLiteral("x")).toDouble(), element.attribute(QStringLiteral("y")).toDouble(),
                      element.attribute(QStringLiteral("w")).toDouble(), element.attribute(QStringLiteral("h")).toDouble());
        return GraphicsBaseData::readData(element, storage);
    }
    void renderTo(QPainter* painter, RenderParameters*) override { painter->fillRect(rect, Qt::black); }
    QRectF rect;
};

const bool inkBoxRegistered =
    TObjects::registerCreator(InkBoxData::Type, [] { return TGraphicsPersistent(TGraphicsBase(new InkBoxData)); });

// A reader whose read is already done: it only hands its document on.
class ReadDocument : public vProjectReader
{
public:
    explicit ReadDocument(const vDocument& document) : vProjectReader(QStringLiteral("read.strx"), nullptr)
    {
        _document = document;
    }

protected:
    void run() override {}
};

// The document's page in scene units, as the form maps it.
QRectF pageOf(const vDocument& document)
{
    return document->boundingRect();
}

// The picture size worked out here: the longer side 8000 pixels, the shorter
// one in proportion to the page's pixels at its resolution (halves up),
// truncated, never below one pixel.
QSize expectedSize(double width, double height, double pixelsPerMM)
{
    const double w = std::floor(width * pixelsPerMM + 0.5);
    const double h = std::floor(height * pixelsPerMM + 0.5);
    if (!(w > 0 && h > 0))
        return QSize();
    if (w > h)
        return QSize(8000, std::max(1, int(std::floor(h * 8000 / w))));
    return QSize(std::max(1, int(std::floor(w * 8000 / h))), 8000);
}

bool dark(QRgb pixel)
{
    return qGray(pixel) < 80;
}

class PreviewFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ViewClock::setManual(true);
        previous = vEnvironment::glWidget();
        view = std::make_unique<vGLWidget>();
        view->setWidgetFlags(vGLWidget::WorkspaceControlsOverlay);
        view->resize(400, 300);
        vEnvironment::setCurrentGLWidget(view.get());
        form = std::make_unique<PreviewForm>();
        form->resize(320, 320);
        QObject::connect(form->processor(), &PreviewProcessor::updatePreview, [this](const QImage& image) {
            ++renders;
            last = image;
        });
    }

    void TearDown() override
    {
        form.reset();
        vEnvironment::setCurrentGLWidget(previous);
        view.reset();
        ViewClock::setManual(false);
    }

    // A page of the given millimetres at the given resolution holding one
    // black box (scene units), installed in the view.
    vDocument install(const QSizeF& mm, double dpi, const QRectF& box = QRectF())
    {
        vDocument document(mm, dpi);
        TGraphicsGroup model;
        if (!box.isEmpty())
            model->addChild(TGraphicsBase(new InkBoxData(box)));
        document.setModel(model);
        view->installDocument(document);
        view->setHasChanges(false);
        return document;
    }

    // The view's clock moves on; a picture that started meanwhile is
    // painted on its own thread and awaited.
    void advance(qint64 milliseconds)
    {
        ViewClock::advance(milliseconds);
        awaitPicture();
    }

    // Up to 256 MB of picture filled and painted under the sanitizers on a
    // loaded machine: far longer than a window's wait.
    void awaitPicture() { EVENTUALLY_WITHIN(!form->processor()->isPainting(), 120000); }

    template <class T>
    T* child(const char* name) const
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    QWidget* viewport() const { return child<QWidget>("viewport"); }
    QListWidget* thumbnails() const { return child<QListWidget>("areasList"); }
    QPushButton* closeButton() const { return child<QPushButton>("closeBookmark"); }

    void clickBookmarkButton()
    {
        WorkspaceControls* overlay = view->workspaceControls();
        ASSERT_NE(overlay, nullptr);
        auto* button = overlay->findChild<QToolButton*>(QStringLiteral("bookmarkButton"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void clickThumbnail(int row)
    {
        QListWidgetItem* item = thumbnails()->item(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(thumbnails()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          thumbnails()->visualItemRect(item).center());
    }

    vGLWidget* previous = nullptr;
    std::unique_ptr<vGLWidget> view;
    std::unique_ptr<PreviewForm> form;
    int renders = 0;
    QImage last;
};

} // namespace

// ------------------------------------------------------------ picture size

TEST(PreviewProcessorSize, TheLongerSideIsAlways8000Pixels)
{
    struct Case
    {
        double width, height, pixelsPerMM;
    };
    const Case cases[] = {
        {500, 500, 2.83465},  // square page
        {300, 200, 10},       // 254 dpi: 3000 x 2000 pixels
        {200, 300, 10},       // portrait
        {0.2, 0.1, 10},       // two pixels by one
        {100000, 1, 1},       // a strip: the short side keeps one pixel
        {1, 100000, 1},
        {1e6, 999999, 1},     // products that would overflow 32 bits
    };
    for (const Case& c : cases) {
        const QSize expected = expectedSize(c.width, c.height, c.pixelsPerMM);
        EXPECT_EQ(PreviewProcessor::imageSize(QRectF(0, 0, c.width, c.height), c.pixelsPerMM), expected)
            << c.width << " x " << c.height << " at " << c.pixelsPerMM;
        EXPECT_EQ(std::max(expected.width(), expected.height()), 8000);
        EXPECT_GE(std::min(expected.width(), expected.height()), 1);
    }
    // The two named pages.
    EXPECT_EQ(PreviewProcessor::imageSize(QRectF(0, 0, 8000, 8000), 1), QSize(8000, 8000));
    EXPECT_EQ(PreviewProcessor::imageSize(QRectF(0, 0, 300, 200), 254 / 25.4), QSize(8000, 5333));
}

TEST(PreviewProcessorSize, APageWithoutAreaGivesNoPicture)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QRectF pages[] = {QRectF(), QRectF(0, 0, 0, 100), QRectF(0, 0, 100, 0), QRectF(0, 0, -5, 10),
                            QRectF(0, 0, 0.01, 100), QRectF(0, 0, nan, 10), QRectF(0, 0, inf, 10)};
    for (const QRectF& page : pages)
        EXPECT_TRUE(PreviewProcessor::imageSize(page, 10).isEmpty()) << page.width() << " x " << page.height();
    EXPECT_TRUE(PreviewProcessor::imageSize(QRectF(0, 0, 100, 100), 0).isEmpty());
    EXPECT_TRUE(PreviewProcessor::imageSize(QRectF(0, 0, 100, 100), nan).isEmpty());
}

TEST_F(PreviewFormTest, ARenderPaintsThePageColourAtThePagesSize)
{
    const vDocument document = install(QSizeF(120, 60), 72);
    view->background.setPageColor(QColor(250, 240, 200));
    ASSERT_TRUE(testsupport::showAndWait(*form));
    form->startPreview();
    advance(200);
    ASSERT_EQ(renders, 1);
    EXPECT_EQ(last.size(), expectedSize(pageOf(document).width(), pageOf(document).height(), 72 / 25.4));
    EXPECT_EQ(last.pixel(10, 10), QColor(250, 240, 200).rgba());
    EXPECT_EQ(last.pixel(last.width() - 1, last.height() - 1), QColor(250, 240, 200).rgba());
}

TEST_F(PreviewFormTest, AnEmptyPageRendersNothingAndAStripKeepsAPixel)
{
    install(QSizeF(0, 50), 72);
    ASSERT_TRUE(testsupport::showAndWait(*form));
    form->startPreview();
    advance(200);
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(form->previewImage().isNull());

    const vDocument strip = install(QSizeF(2000, 0.5), 72);
    form->startPreview();
    advance(200);
    ASSERT_EQ(renders, 1);
    EXPECT_EQ(last.width(), 8000);
    EXPECT_EQ(last.height(), 1);
    // The viewport paints the strip without dividing by its height.
    const QImage grab = viewport()->grab().toImage();
    EXPECT_FALSE(grab.isNull());
}

// ------------------------------------------------------------ scheduling

TEST_F(PreviewFormTest, OneRender200MsAfterTheLastOfABurstAndNoneWhileHidden)
{
    install(QSizeF(50, 50), 72);
    ASSERT_TRUE(testsupport::showAndWait(*form));
    vEnvironment* hub = vEnvironment::instance();

    emit hub->previewStart();
    advance(199);
    EXPECT_EQ(renders, 0);
    advance(1);
    EXPECT_EQ(renders, 1);

    // Triggers of every kind, each within 200 ms of the last.
    form->startPreview();
    advance(150);
    emit hub->visibleChanged();
    advance(150);
    form->_rendering_finished(true);
    advance(150);
    emit hub->previewStart();
    advance(199);
    EXPECT_EQ(renders, 1);
    advance(1);
    EXPECT_EQ(renders, 2);
    advance(1000);
    EXPECT_EQ(renders, 2);

    // Hidden when the timer falls due: nothing, and nothing later either.
    form->startPreview();
    form->hide();
    advance(1000);
    EXPECT_EQ(renders, 2);
    // Shown again (the dock asks for a preview then): one render 200 ms later.
    ASSERT_TRUE(testsupport::showAndWait(*form));
    form->startPreview();
    advance(199);
    EXPECT_EQ(renders, 2);
    advance(1);
    EXPECT_EQ(renders, 3);
}

// The page is painted on a thread of its own from a copy of the document:
// the timer's slot returns at once, the last finished picture stays shown
// until the new one is done, and an edit made meanwhile starts the painting
// again, so that the picture handed out is that of the edited page.
TEST_F(PreviewFormTest, ThePageIsPaintedAwayFromTheWindowAndAnEditStartsItAgain)
{
    testsupport::PaintGate::reset();
    const vDocument document = install(QSizeF(100, 70), 72);
    auto* box = new testsupport::GatedBoxData(QRectF(10, 10, 40, 30));
    TGraphicsGroup(document.model())->addChild(TGraphicsBase(box));
    ASSERT_TRUE(testsupport::showAndWait(*form));
    PreviewProcessor* processor = form->processor();

    testsupport::PaintGate::open(1);
    form->startPreview();
    advance(200);
    ASSERT_EQ(renders, 1);
    const QImage first = form->previewImage();
    const double scale = first.width() / pageOf(document).width();
    const auto pixelAt = [scale](const QImage& image, const QPointF& scene) {
        return image.pixel((scene * scale).toPoint());
    };
    EXPECT_TRUE(dark(pixelAt(first, QPointF(30, 25))));

    // The next painting is held inside the page.
    form->startPreview();
    ViewClock::advance(200);
    EVENTUALLY_WITHIN(testsupport::PaintGate::arrived() == 2, 120000);
    EXPECT_TRUE(processor->isPainting());
    EXPECT_EQ(renders, 1) << "a picture was handed out before it was painted";
    EXPECT_EQ(form->previewImage().cacheKey(), first.cacheKey()) << "the last finished picture stays shown";

    // The box moves while the page is painted: the object being painted is
    // a copy, and the painting starts again.
    box->rect = QRectF(60, 35, 30, 20);
    form->startPreview();
    ViewClock::advance(200);
    EXPECT_TRUE(processor->isPainting());
    testsupport::PaintGate::open(2);
    awaitPicture();
    EXPECT_EQ(testsupport::PaintGate::arrived(), 3) << "the page was not painted again";
    EXPECT_EQ(renders, 2) << "the picture of the page before the edit is not handed out";
    ASSERT_EQ(last.size(), first.size());
    EXPECT_TRUE(dark(pixelAt(last, QPointF(75, 45)))) << "the box where it was moved to";
    EXPECT_FALSE(dark(pixelAt(last, QPointF(30, 25)))) << "nothing where the box was";
    EXPECT_EQ(form->previewImage().cacheKey(), last.cacheKey());
}

// The picture painted from the copy is the page painted in place: every
// stroke with its width function and only its visible pieces, also when the
// strokes change while the copy is painted.
TEST_F(PreviewFormTest, APageOfStrokesIsPaintedAsItStands)
{
    const vDocument document = install(QSizeF(60, 40), 72);
    const TFreeMesh strokes = testsupport::strokedForm(pageOf(document), 2, 120, 12);
    TGraphicsGroup(document.model())->addChild(strokes);
    ASSERT_TRUE(testsupport::showAndWait(*form));
    form->startPreview();
    ViewClock::advance(200);
    ASSERT_TRUE(form->processor()->isPainting());
    // The document's strokes change under way; the copy being painted does not.
    const vCurve changed(strokes->childAt(0)->childAt(3));
    const QVector<QVector<double>> pieces = changed->allAuxValues();
    ASSERT_EQ(pieces.size(), 7);
    changed->setAuxValues(6, {0.0, 0.1});
    awaitPicture();
    ASSERT_EQ(renders, 1);
    changed->setAuxValues(6, pieces.at(6));

    const QImage inPlace = PreviewProcessor::paintPage(document.model(), pageOf(document), document.resolutionPXMm(),
                                                       view->background.pageColor());
    ASSERT_EQ(last.size(), inPlace.size());
    int ink = 0;
    for (int y = 0; y < last.height(); y += 4) {
        for (int x = 0; x < last.width(); x += 4)
            ink += dark(last.pixel(x, y)) ? 1 : 0;
    }
    EXPECT_GT(ink, 1000) << "the strokes are painted with their widths";
    EXPECT_TRUE(last == inPlace) << "the picture differs from the page painted in place";
}

// Closing the form while its page is painted waits for the painting and
// hands nothing out.
TEST_F(PreviewFormTest, ClosingWhilePaintingEndsThePainting)
{
    testsupport::PaintGate::reset();
    const vDocument document = install(QSizeF(100, 70), 72);
    TGraphicsGroup(document.model())->addChild(TGraphicsBase(new testsupport::GatedBoxData(QRectF(10, 10, 40, 30))));
    ASSERT_TRUE(testsupport::showAndWait(*form));
    form->startPreview();
    ViewClock::advance(200);
    EVENTUALLY_WITHIN(testsupport::PaintGate::arrived() == 1, 120000);
    testsupport::PaintGate::open(1);
    form.reset();
    EXPECT_EQ(renders, 0);
}

// ------------------------------------------------------------ what the viewport shows

TEST_F(PreviewFormTest, ABlackBoxLandsAtItsMappedPlaceInTheViewport)
{
    const QRectF box(60, 40, 50, 30);
    const vDocument document = install(QSizeF(100, 70), 72, box);
    ASSERT_TRUE(testsupport::showAndWait(*form));
    form->startPreview();
    advance(200);
    ASSERT_EQ(renders, 1);

    const QImage grab = viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(grab.isNull());
    // Page to viewport, worked out here: the page's proportion fitted into
    // the viewport grown by two pixels a side, centred.
    const QRectF page = pageOf(document);
    const QRectF target = QRectF(0, 0, grab.width(), grab.height()).adjusted(-2, -2, 2, 2);
    const double scale = std::min(target.width() / page.width(), target.height() / page.height());
    const QPointF origin(grab.width() / 2.0 - page.width() * scale / 2, grab.height() / 2.0 - page.height() * scale / 2);
    const QRectF expected(origin + box.topLeft() * scale, box.size() * scale);

    // The dark pixels of the grab are the box, to within a pixel of smoothing
    // (around the page the viewport shows the form's own dark colour).
    const QRgb formColour = qRgb(0x43, 0x46, 0x50);
    QRect found;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (dark(grab.pixel(x, y)) && grab.pixel(x, y) != formColour)
                found |= QRect(x, y, 1, 1);
    ASSERT_FALSE(found.isEmpty());
    EXPECT_NEAR(found.left(), expected.left(), 1.5);
    EXPECT_NEAR(found.top(), expected.top(), 1.5);
    EXPECT_NEAR(found.right() + 1, expected.right(), 1.5);
    EXPECT_NEAR(found.bottom() + 1, expected.bottom(), 1.5);
    // Around the box the page is white.
    EXPECT_EQ(QColor(grab.pixel(expected.left() - 4, expected.center().y())), QColor(Qt::white));
}

// The viewport paints all its pixels itself (nothing is filled behind it):
// the page where the picture lies, the form's colour around it. Rendered
// over magenta, any pixel left unpainted shows.
TEST_F(PreviewFormTest, EveryPixelOfTheViewportIsThePageOrTheFormsColour)
{
    form->resize(300, 300);
    ASSERT_TRUE(testsupport::showAndWait(*form));
    const QRgb formColour = qRgb(0x43, 0x46, 0x50);
    const QRgb magenta = qRgb(255, 0, 255);
    struct Case
    {
        const char* what;
        QSizeF mm;
        bool rendered;
    };
    for (const Case& c : {Case{"no picture yet", {100, 30}, false}, Case{"a wide page", {100, 30}, true},
                          Case{"a tall page", {30, 100}, true}}) {
        renders = 0;
        const vDocument document = install(c.mm, 72);
        if (c.rendered) {
            form->startPreview();
            advance(200);
            ASSERT_EQ(renders, 1) << c.what;
        }
        QImage shown(viewport()->size(), QImage::Format_RGB32);
        shown.fill(magenta);
        viewport()->render(&shown);
        // Where the page lies, worked out here as in the box test.
        QRectF placed;
        if (c.rendered) {
            const QRectF page = pageOf(document);
            const QRectF target = QRectF(shown.rect()).adjusted(-2, -2, 2, 2);
            const double scale = std::min(target.width() / page.width(), target.height() / page.height());
            placed = QRectF(QPointF(shown.width() / 2.0 - page.width() * scale / 2,
                                    shown.height() / 2.0 - page.height() * scale / 2),
                            page.size() * scale);
        }
        int unpainted = 0;
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y) | 0xff000000u;
                const QPointF centre(x + 0.5, y + 0.5);
                if (pixel == (magenta | 0xff000000u))
                    ++unpainted;
                else if (!placed.isEmpty() && placed.adjusted(1.5, 1.5, -1.5, -1.5).contains(centre))
                    wrong += pixel != qRgb(255, 255, 255);
                else if (placed.isEmpty() || !placed.adjusted(-1.5, -1.5, 1.5, 1.5).contains(centre))
                    wrong += pixel != formColour;
            }
        EXPECT_EQ(unpainted, 0) << c.what;
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST_F(PreviewFormTest, TheStandInAfterReadingIsViewportSizedWhateverThePage)
{
    form->resize(300, 300);
    ASSERT_TRUE(testsupport::showAndWait(*form));
    struct Case
    {
        QSizeF mm;
        double dpi;
    };
    // A 9999 mm page would be over 3 GB at a pixel a point.
    for (const Case& c : {Case{{9999, 9999}, 50}, Case{{100, 50}, 72}, Case{{5000, 0.5}, 72}}) {
        vDocument document(c.mm, c.dpi);
        view->installDocument(document);
        ReadDocument reader(document);
        form->_document_readed(&reader);
        const QImage& standIn = form->previewImage();
        ASSERT_FALSE(standIn.isNull()) << c.mm.width();
        EXPECT_LE(standIn.width(), viewport()->width());
        EXPECT_LE(standIn.height(), viewport()->height());
        EXPECT_GE(standIn.height(), 1);
        const QRectF page = pageOf(document);
        const double fitted = std::min(viewport()->width() / page.width(), viewport()->height() / page.height());
        EXPECT_NEAR(standIn.width(), std::max(1.0, page.width() * fitted), 1.0);
        EXPECT_EQ(standIn.pixel(0, 0), QColor(Qt::white).rgba());
    }
    // An empty page gives no stand-in to divide by.
    vDocument empty(QSizeF(0, 0), 72);
    view->installDocument(empty);
    ReadDocument reader(empty);
    form->_document_readed(&reader);
    EXPECT_TRUE(form->previewImage().isNull());
    EXPECT_FALSE(viewport()->grab().isNull());
}

// ------------------------------------------------------------ bookmarks

TEST_F(PreviewFormTest, TwoBookmarksThenRemovingThemOneByOne)
{
    const vDocument document = install(QSizeF(200, 150), 72);
    ASSERT_TRUE(testsupport::showAndWait(*form));
    EXPECT_FALSE(thumbnails()->isVisible());
    EXPECT_FALSE(closeButton()->isVisible());
    form->startPreview();
    advance(200);

    const QRectF page = pageOf(document);
    const QRectF first(10, 10, 100, 80);
    const QRectF second(page.width() / 2, page.height() / 2, page.width(), page.height());
    view->zoomToRect(first);
    const QRectF firstSeen = view->sceneRect().intersected(page);
    clickBookmarkButton();
    EXPECT_TRUE(view->hasChanges()) << "a new bookmark is an unsaved change";
    view->zoomToRect(second);
    const QRectF secondSeen = view->sceneRect().intersected(page);
    clickBookmarkButton();

    ASSERT_EQ(document.areas().size(), 2);
    EXPECT_EQ(document.areas()[0].title, QStringLiteral("area 1"));
    EXPECT_EQ(document.areas()[1].title, QStringLiteral("area 2"));
    EXPECT_EQ(document.areas()[0].rect, firstSeen);
    EXPECT_EQ(document.areas()[1].rect, secondSeen);
    EXPECT_EQ(document.currentAreaIx(), 1);
    EXPECT_EQ(form->shownArea(), secondSeen);
    EVENTUALLY(thumbnails()->isVisible());
    EXPECT_EQ(thumbnails()->count(), 2);
    EXPECT_FALSE(thumbnails()->item(0)->icon().isNull());
    EXPECT_TRUE(closeButton()->isVisible());

    // Area 1 chosen from its thumbnail, then removed: area 2 is current.
    clickThumbnail(0);
    EXPECT_EQ(document.currentAreaIx(), 0);
    EXPECT_EQ(form->shownArea(), firstSeen);
    view->setHasChanges(false);
    QTest::mouseClick(closeButton(), Qt::LeftButton);
    ASSERT_EQ(document.areas().size(), 1);
    EXPECT_EQ(document.areas()[0].title, QStringLiteral("area 2"));
    EXPECT_EQ(document.currentAreaIx(), 0);
    EXPECT_EQ(form->shownArea(), secondSeen);
    EXPECT_EQ(thumbnails()->count(), 1);
    EXPECT_TRUE(view->hasChanges()) << "a removed bookmark is an unsaved change";

    // The last one removed: no bookmark, the whole page, nothing to close.
    QTest::mouseClick(closeButton(), Qt::LeftButton);
    EXPECT_TRUE(document.areas().isEmpty());
    EXPECT_EQ(document.currentAreaIx(), -1);
    EXPECT_TRUE(form->shownArea().isEmpty());
    EXPECT_FALSE(closeButton()->isVisible());
    EXPECT_FALSE(thumbnails()->isVisible());
}

TEST_F(PreviewFormTest, TheViewOffThePageKeepsNoBookmark)
{
    const vDocument document = install(QSizeF(100, 100), 72);
    ASSERT_TRUE(testsupport::showAndWait(*form));
    view->zoomToRect(QRectF(5000, 5000, 100, 100));
    ASSERT_TRUE(view->sceneRect().intersected(pageOf(document)).isEmpty());
    clickBookmarkButton();
    EXPECT_TRUE(document.areas().isEmpty());
    EXPECT_EQ(document.currentAreaIx(), -1);
    EXPECT_FALSE(view->hasChanges());
    EXPECT_FALSE(closeButton()->isVisible());
}

TEST_F(PreviewFormTest, AClickOnThePreviewZoomsToTheCurrentBookmarkAndADragDoesNot)
{
    const vDocument document = install(QSizeF(200, 200), 72);
    ASSERT_TRUE(testsupport::showAndWait(*form));
    int workspaceUpdates = 0;
    const QMetaObject::Connection counting = QObject::connect(
        vEnvironment::instance(), &vEnvironment::updateWorkspace, [&workspaceUpdates] { ++workspaceUpdates; });

    view->zoomToRect(QRectF(20, 30, 120, 90));
    clickBookmarkButton();
    ASSERT_EQ(document.areas().size(), 1);
    const QRectF bookmark = document.areas()[0].rect;
    const QRectF whole = pageOf(document);
    view->zoomToRect(whole);
    const QRectF before = view->sceneRect();

    const QPoint middle = viewport()->rect().center();
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    // Sent to the viewport itself: QTest's move goes through the shared pointer.
    QMouseEvent move(QEvent::MouseMove, middle + QPoint(15, 10), viewport()->mapToGlobal(middle + QPoint(15, 10)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &move);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, middle + QPoint(15, 10));
    EXPECT_EQ(view->sceneRect(), before) << "a drag is no click";
    EXPECT_EQ(workspaceUpdates, 0);

    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    const QRectF seen = view->sceneRect();
    EXPECT_NE(seen, before);
    EXPECT_TRUE(seen.contains(bookmark)) << "the bookmark fits the view";
    // Fitted: centred on the bookmark, whose longer side and a tenth of it
    // either way span the view's shorter side.
    EXPECT_NEAR(seen.center().x(), bookmark.center().x(), 1e-6);
    EXPECT_NEAR(seen.center().y(), bookmark.center().y(), 1e-6);
    const double span = 1.2 * std::max(bookmark.width(), bookmark.height());
    EXPECT_NEAR(std::min(seen.width(), seen.height()), span, 1e-6);
    EXPECT_EQ(workspaceUpdates, 1);

    // A current index the list does not hold zooms nowhere.
    document.setCurrentAreaIx(3);
    view->zoomToRect(whole);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(view->sceneRect(), before);
    EXPECT_EQ(PreviewForm::validAreaIndex(document), -1);
    QObject::disconnect(counting);
}

TEST_F(PreviewFormTest, RenamingABookmarkMarksTheProjectChanged)
{
    const vDocument document = install(QSizeF(100, 100), 72);
    ASSERT_TRUE(testsupport::showAndWait(*form));
    view->zoomToRect(QRectF(10, 10, 50, 50));
    clickBookmarkButton();
    view->setHasChanges(false);
    auto* combo = child<QComboBox>("areasCombo");
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isVisible());
    // Showing the same title again is no change.
    combo->setEditText(QStringLiteral("area 1"));
    EXPECT_FALSE(view->hasChanges());
    combo->setEditText(QStringLiteral("left eye"));
    EXPECT_EQ(document.areas()[0].title, QStringLiteral("left eye"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("left eye"));
    EXPECT_TRUE(view->hasChanges());
}

TEST_F(PreviewFormTest, AfterReadingTheStoredBookmarkOrTheFirstIsShown)
{
    struct Case
    {
        const char* storedIndex;
        int current; // in the document after the refill, and the bookmark shown
    };
    // An index the list does not hold counts as none: the refill shows the first.
    const Case cases[] = {{"1", 1}, {"0", 0}, {"7", 0}, {"-3", 0}, {"2", 0}};
    for (const Case& c : cases) {
        vDocument written(QSizeF(100, 100), 72);
        written.areas().append(ViewArea{QStringLiteral("north"), QRectF(1, 2, 30, 40)});
        written.areas().append(ViewArea{QStringLiteral("south"), QRectF(5, 60, 30, 20)});
        written.setCurrentAreaIx(1);
        QDomDocument xml;
        StorageData storage;
        QDomElement element = xml.createElement(QStringLiteral("Document"));
        written->writeData(element, xml, &storage);
        QDomElement areas = element.firstChildElement(QStringLiteral("view_areas"));
        ASSERT_FALSE(areas.isNull());
        areas.setAttribute(QStringLiteral("view_area_ix"), QString::fromLatin1(c.storedIndex));
        StorageData reading;
        const vDocument read(vEnvironment::readObject(element, &reading));
        ASSERT_NE(dynamic_cast<DocumentData*>(read.vxGraphics::data()), nullptr);
        ASSERT_EQ(read.areas().size(), 2);

        view->installDocument(read);
        ReadDocument reader(read);
        form->_document_readed(&reader);
        EXPECT_EQ(read.currentAreaIx(), c.current) << c.storedIndex;
        EXPECT_EQ(form->shownArea(), read.areas()[c.current].rect) << c.storedIndex;
        EXPECT_EQ(thumbnails()->count(), 2);
        EXPECT_FALSE(view->hasChanges()) << "reading is no change";
    }
}

// ------------------------------------------------------------ blur

TEST_F(PreviewFormTest, TheSliderBlursByATenthOfItsValueAndZeroIsSharp)
{
    ASSERT_TRUE(testsupport::showAndWait(*form));
    auto* slider = child<QSlider>("slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(viewport()->graphicsEffect(), nullptr);
    slider->setValue(30);
    auto* blur = qobject_cast<QGraphicsBlurEffect*>(viewport()->graphicsEffect());
    ASSERT_NE(blur, nullptr);
    EXPECT_DOUBLE_EQ(blur->blurRadius(), 3.0);
    // Home takes it to 0 in one step: the blur goes.
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(viewport()->graphicsEffect(), nullptr);
    QTest::keyClick(slider, Qt::Key_Right);
    blur = qobject_cast<QGraphicsBlurEffect*>(viewport()->graphicsEffect());
    ASSERT_NE(blur, nullptr);
    EXPECT_DOUBLE_EQ(blur->blurRadius(), 0.1);
    QTest::keyClick(slider, Qt::Key_End);
    blur = qobject_cast<QGraphicsBlurEffect*>(viewport()->graphicsEffect());
    ASSERT_NE(blur, nullptr);
    EXPECT_DOUBLE_EQ(blur->blurRadius(), 10.0);
}
