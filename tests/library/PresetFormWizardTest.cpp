// The preset form wizard driven as a person uses it: the blank page that
// comes after a moment, pictures dropped and chosen in the file dialog for
// a new project and for the open one, the two pages with Back, Next and
// Finish, a preset with its stroke parameters, and what the caller reads.

#include "library/PresetFormWizard.h"
#include "library/PresetsFrame.h"
#include "library/PresetsWidget.h"
#include "library/ProjectParams.h"
#include "library/WizardImagePreviewForm.h"
#include "library/vPresetsPackage.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "support/Eventually.h"
#include "support/FileDialogAnswer.h"
#include "support/WindowFocus.h"
#include "templates/PictImageCodec.h"
#include "templates/TPict.h"
#include "view/ViewClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <functional>
#include <memory>

namespace {

const double PointsPerMillimetre = 72 / 25.4;

// Closes every message box that shows while it lives and keeps their texts.
class MessageCatcher
{
public:
    MessageCatcher()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        timer.start();
    }
    QStringList texts;

private:
    QTimer timer;
};

// Pixels of a side of `mm` millimetres at `dpi`, as the page is made.
int pixelsOf(double mm, int dpi)
{
    return int(std::lround(mm * PointsPerMillimetre * dpi / 72.0));
}

// Whole millimetres of `pixels` at `dpi`.
int wholeMM(int pixels, int dpi)
{
    return int(std::floor(pixels * 25.4 / dpi));
}

bool withinLimit(const QSize& size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= PictImageCodec::MaxSide
        && size.height() <= PictImageCodec::MaxSide
        && qint64(size.width()) * size.height() <= PictImageCodec::MaxPixels;
}

class FormWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        ViewClock::setManual(true);
    }
    void TearDown() override
    {
        wizard.reset();
        ViewClock::setManual(false);
    }

    void open(bool newProject)
    {
        wizard.reset(new PresetFormWizard(newProject));
        ASSERT_TRUE(testsupport::showAndWait(*wizard));
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A picture file of one colour; a stored density when dpi > 0.
    QString pictureFile(const QString& name, int width, int height, int dpi = 0, QColor colour = Qt::red)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        if (dpi > 0) {
            image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
            image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        }
        const QString file = path(name);
        EXPECT_TRUE(image.save(file));
        return file;
    }

    // Offers the data to the wizard as the window system does; whether the
    // drag was welcomed and the drop taken.
    std::pair<bool, bool> drop(QMimeData& data)
    {
        const QPoint where(100, 100);
        QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(wizard.get(), &enter);
        QDropEvent event(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QCoreApplication::sendEvent(wizard.get(), &event);
        return {enter.isAccepted(), event.isAccepted()};
    }
    bool dropFile(const QString& file)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        return drop(data).second;
    }

    void type(QAbstractSpinBox* edit, const QString& text)
    {
        ASSERT_TRUE(testsupport::focusAndWait(*edit));
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Enter);
    }

    ProjectParams& params() { return *wizard->projectParams; }
    double fieldWidth() { return params().widthEdit->value(); }
    double fieldHeight() { return params().heightEdit->value(); }
    int fieldDpi() { return params().resolutionDPI->value(); }

    // Clicks the tab, then the icon of the row, on the presets page; the
    // preset of that row, or a null one when it is not there.
    vPresetTemplate clickPreset(int tab, int row)
    {
        auto* tabs = wizard->presetsFrame->findChild<QTabWidget*>(QStringLiteral("presetsTab"));
        if (!tabs || tab >= tabs->count())
            return vPresetTemplate();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(tab).center());
        auto* widget = qobject_cast<PresetsWidget*>(tabs->widget(tab));
        if (!widget || tabs->currentIndex() != tab)
            return vPresetTemplate();
        auto* list = widget->findChild<QListWidget*>(QStringLiteral("presetsList"));
        if (!list || row >= list->count())
            return vPresetTemplate();
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
        return vPresetTemplate(widget->package()->children().value(row));
    }

    QTemporaryDir dir;
    std::unique_ptr<PresetFormWizard> wizard;
};

} // namespace

// A new-project wizard shows, a moment after it opens, a near-white page of
// the entered size and resolution, and offers Next and Finish.
TEST_F(FormWizard, ABlankPageComesAfterAMoment)
{
    open(true);
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Wizard"));
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(wizard->shownImage().isNull());
    EXPECT_FALSE(wizard->nextButton->isEnabled());
    EXPECT_FALSE(wizard->finishButton->isEnabled());
    EXPECT_FALSE(wizard->backButton->isEnabled());
    // A new project's picture keeps its own resolution.
    EXPECT_FALSE(params().resample->isChecked());

    ViewClock::advance(199);
    EXPECT_TRUE(wizard->shownImage().isNull());
    ViewClock::advance(1);
    const QSize expected(pixelsOf(85.6, 300), pixelsOf(53.98, 300));
    EXPECT_EQ(expected, QSize(1011, 638));
    EXPECT_EQ(wizard->shownImage().size(), expected);
    EXPECT_EQ(wizard->imagePreview->image().size(), expected);
    EXPECT_EQ(wizard->shownImage().pixel(expected.width() / 2, expected.height() / 2), 0xfffefefeu);
    EXPECT_TRUE(wizard->nextButton->isEnabled());
    EXPECT_TRUE(wizard->finishButton->isEnabled());
    EXPECT_FALSE(wizard->backButton->isEnabled());
    EXPECT_FALSE(wizard->isImageLoaded());

    // What a person sees: the page drawn in the preview area.
    const QImage grab = wizard->imagePreview->grab().toImage();
    EXPECT_EQ(grab.pixel(wizard->imagePreview->imageRect().center()), 0xfffefefeu);
    const QString shots = qEnvironmentVariable("QUILLION_TEST_SHOTS");
    if (!shots.isEmpty())
        wizard->grab().save(QDir(shots).filePath(QStringLiteral("preset-form-wizard-page0.png")));

    // A page follows every finished edit until a picture is chosen; Enter
    // finishes the edit and neither turns the page nor closes the wizard.
    type(params().widthEdit, QStringLiteral("40"));
    EXPECT_EQ(wizard->shownImage().size(), QSize(pixelsOf(40, 300), pixelsOf(53.98, 300)));
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), 0);
}

// A picture for a new project keeps its own resolution and size.
TEST_F(FormWizard, ANewProjectKeepsThePicturesResolution)
{
    open(true);
    ASSERT_TRUE(dropFile(pictureFile(QStringLiteral("wide.png"), 1200, 600, 600)));
    EXPECT_TRUE(wizard->isImageLoaded());
    EXPECT_DOUBLE_EQ(fieldWidth(), wholeMM(1200, 600));
    EXPECT_DOUBLE_EQ(fieldHeight(), wholeMM(600, 600));
    EXPECT_EQ(fieldDpi(), 600);
    EXPECT_DOUBLE_EQ(fieldWidth(), 50.0);
    EXPECT_DOUBLE_EQ(fieldHeight(), 25.0);
    EXPECT_EQ(wizard->shownImage().size(), QSize(1200, 600));
    EXPECT_FALSE(wizard->dropLabel->isVisible());
    EXPECT_TRUE(wizard->nextButton->isEnabled());
    EXPECT_TRUE(wizard->finishButton->isEnabled());

    // The moment's blank page no longer replaces a chosen picture.
    ViewClock::advance(200);
    EXPECT_EQ(wizard->shownImage().size(), QSize(1200, 600));
    const TPict picture = wizard->sourcePict();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 1200);
    EXPECT_EQ(picture.resolutionDPI(), 600);
    EXPECT_EQ(wizard->documentSize(), QSizeF(50, 25));
    EXPECT_EQ(wizard->resolutionDPI(), 600);
}

// Adding to an open document of 300 dpi resamples the picture to it; the
// page takes the whole millimetres of the resampled picture.
TEST_F(FormWizard, AddingResamplesThePictureToTheDocument)
{
    open(false);
    EXPECT_FALSE(params().isEnabled());
    wizard->setDocumentParams(QSizeF(100, 50), 300, true);
    ASSERT_TRUE(dropFile(pictureFile(QStringLiteral("wide.png"), 1200, 600, 600)));
    const QSize expected(pixelsOf(wholeMM(1200, 600), 300), pixelsOf(wholeMM(600, 600), 300));
    EXPECT_EQ(expected, QSize(591, 295));
    const TPict picture = wizard->sourcePict();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QSize(picture.width(), picture.height()), expected);
    EXPECT_EQ(picture.resolutionDPI(), 300);
    EXPECT_EQ(QColor(picture.image().pixel(expected.width() / 2, expected.height() / 2)), QColor(Qt::red));
    // The picture as loaded is what the preview shows.
    EXPECT_EQ(wizard->shownImage().size(), QSize(1200, 600));

    EXPECT_DOUBLE_EQ(fieldWidth(), wholeMM(expected.width(), 300));
    EXPECT_DOUBLE_EQ(fieldHeight(), wholeMM(expected.height(), 300));
    EXPECT_DOUBLE_EQ(fieldHeight(), 24.0);
    EXPECT_EQ(fieldDpi(), 300);
    EXPECT_TRUE(params().isEnabled());
    EXPECT_TRUE(params().resample->isChecked());
    EXPECT_FALSE(params().resample->isEnabled());
    EXPECT_FALSE(params().resolutionDPI->isEnabled());
    EXPECT_FALSE(params().labelResolution->isEnabled());

    // Adding finishes on the presets page only.
    EXPECT_TRUE(wizard->nextButton->isEnabled());
    EXPECT_FALSE(wizard->finishButton->isEnabled());
    QTest::mouseClick(wizard->nextButton, Qt::LeftButton);
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 1);
    EXPECT_TRUE(wizard->finishButton->isEnabled());
    EXPECT_TRUE(wizard->backButton->isEnabled());
    EXPECT_FALSE(wizard->nextButton->isEnabled());
    ViewClock::advance(200);
    EXPECT_EQ(wizard->sourcePict().width(), expected.width());
}

// Only one local picture file, or picture data, is taken; a picture dropped
// while the presets page shows goes to the hub and replaces nothing.
TEST_F(FormWizard, DropsAreTakenOnTheFirstPageOnly)
{
    open(true);
    ViewClock::advance(200);
    const qint64 blank = wizard->shownImage().cacheKey();
    const QString good = pictureFile(QStringLiteral("good.png"), 120, 80);
    const QString text = path(QStringLiteral("notes.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QList<QUrl> refused[] = {
        {QUrl::fromLocalFile(good), QUrl::fromLocalFile(good)},
        {QUrl(QStringLiteral("https://example.org/picture.png"))},
        {QUrl::fromLocalFile(text)},
    };
    for (const QList<QUrl>& urls : refused) {
        SCOPED_TRACE(urls.first().toString().toStdString());
        QMimeData data;
        data.setUrls(urls);
        const auto result = drop(data);
        EXPECT_TRUE(result.first);
        EXPECT_FALSE(result.second);
        EXPECT_FALSE(wizard->isImageLoaded());
        EXPECT_EQ(wizard->shownImage().cacheKey(), blank);
    }
    QMimeData plain;
    plain.setText(QStringLiteral("hello"));
    EXPECT_FALSE(drop(plain).first);

    QTest::mouseClick(wizard->nextButton, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 1);
    int heardPage = -1;
    QSize heardSize;
    const auto connection = QObject::connect(vEnvironment::instance(), &vEnvironment::imageDroppedToWizard,
                                             [&](int page, const QImage& image) {
                                                 heardPage = page;
                                                 heardSize = image.size();
                                             });
    QImage blue(30, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QMimeData image;
    image.setImageData(blue);
    drop(image);
    QObject::disconnect(connection);
    EXPECT_EQ(heardPage, 1);
    EXPECT_EQ(heardSize, QSize(30, 20));
    EXPECT_EQ(wizard->shownImage().cacheKey(), blank);
    EXPECT_FALSE(wizard->isImageLoaded());

    QTest::mouseClick(wizard->backButton, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(drop(image).second);
    EXPECT_TRUE(wizard->isImageLoaded());
    EXPECT_EQ(QColor(wizard->shownImage().pixel(5, 5)), QColor(Qt::blue));
    EXPECT_TRUE(dropFile(good));
    EXPECT_EQ(QColor(wizard->shownImage().pixel(5, 5)), QColor(Qt::red));
}

// The caller gets the source picture placed on the page in points.
TEST_F(FormWizard, TheSourcePictureIsPlacedOnThePage)
{
    open(true);
    wizard->setDocumentParams(QSizeF(100, 50), 300, false);
    ViewClock::advance(200);
    ASSERT_EQ(wizard->shownImage().size(), QSize(pixelsOf(100, 300), pixelsOf(50, 300)));
    const TPict picture = wizard->sourcePict();
    ASSERT_FALSE(picture.isNull());
    const ZevuroDiziziProjectData& record = vEnvironment::projectData;
    EXPECT_EQ(record.size, QSizeF(100, 50));
    EXPECT_EQ(record.dpi, 300);
    EXPECT_FALSE(record.pageDocument);

    const QRectF own = picture->boundingRect();
    const QTransform tx = picture->transform();
    const double right = 100 * PointsPerMillimetre, bottom = 50 * PointsPerMillimetre;
    const std::pair<QPointF, QPointF> corners[] = {
        {own.topLeft(), QPointF(0, 0)},
        {own.topRight(), QPointF(right, 0)},
        {own.bottomRight(), QPointF(right, bottom)},
        {own.bottomLeft(), QPointF(0, bottom)},
    };
    for (const auto& corner : corners) {
        const QPointF mapped = tx.map(corner.first);
        EXPECT_NEAR(mapped.x(), corner.second.x(), 1e-6);
        EXPECT_NEAR(mapped.y(), corner.second.y(), 1e-6);
    }
    EXPECT_NEAR(right, 283.464567, 1e-6);
    EXPECT_NEAR(bottom, 141.732283, 1e-6);
    EXPECT_EQ(wizard->documentSize(), QSizeF(100, 50));
    EXPECT_EQ(wizard->resolutionDPI(), 300);
}

// A blank page past the largest picture the program holds is refused with
// one message; the former page stays.
TEST_F(FormWizard, APagePastThePictureLimitIsRefusedOnce)
{
    open(true);
    ViewClock::advance(200);
    QTest::mouseClick(params().buttonPageDoc, Qt::LeftButton);
    ASSERT_FALSE(withinLimit(QSize(pixelsOf(9999, 300), pixelsOf(53.98, 300))));
    ASSERT_TRUE(withinLimit(QSize(pixelsOf(999, 300), pixelsOf(53.98, 300))));
    MessageCatcher messages;
    // Every step of the edit makes a page: 9, 99, 999, then 9999 mm.
    type(params().widthEdit, QStringLiteral("9999"));
    EXPECT_EQ(fieldWidth(), 9999.0);
    ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.texts.first().contains(QString::number(pixelsOf(9999, 300))))
        << messages.texts.first().toStdString();
    EXPECT_EQ(wizard->shownImage().size(), QSize(pixelsOf(999, 300), pixelsOf(53.98, 300)));
    EXPECT_TRUE(wizard->nextButton->isEnabled());

    // Back within the limit the page follows again, and a new refusal is told.
    type(params().widthEdit, QStringLiteral("60"));
    EXPECT_EQ(wizard->shownImage().size(), QSize(pixelsOf(60, 300), pixelsOf(53.98, 300)));
    type(params().heightEdit, QStringLiteral("9000"));
    EXPECT_EQ(messages.texts.size(), 2);
}

// Adding to a document of high resolution: a picture whose resampled copy
// would pass the limit is refused with a message and the former stays.
TEST_F(FormWizard, AResampledPicturePastTheLimitIsRefused)
{
    open(false);
    const int documentDpi = 1000;
    wizard->setDocumentParams(QSizeF(100, 50), documentDpi, true);
    ASSERT_TRUE(dropFile(pictureFile(QStringLiteral("small.png"), 60, 30, 72)));
    const QSize kept(pixelsOf(wholeMM(60, 72), documentDpi), pixelsOf(wholeMM(30, 72), documentDpi));
    ASSERT_EQ(QSize(wizard->sourcePict().width(), wizard->sourcePict().height()), kept);
    const double keptWidth = fieldWidth();

    const QSize huge(pixelsOf(wholeMM(2000, 72), documentDpi), pixelsOf(wholeMM(2000, 72), documentDpi));
    ASSERT_FALSE(withinLimit(huge));
    MessageCatcher messages;
    EXPECT_FALSE(dropFile(pictureFile(QStringLiteral("large.png"), 2000, 2000, 72, Qt::green)));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().contains(QString::number(huge.width())))
        << messages.texts.first().toStdString();
    EXPECT_EQ(QSize(wizard->sourcePict().width(), wizard->sourcePict().height()), kept);
    EXPECT_EQ(wizard->shownImage().size(), QSize(60, 30));
    EXPECT_DOUBLE_EQ(fieldWidth(), keptWidth);
}

// A file that does not decode, or whose header claims more pixels than the
// program takes, is refused with a message and the former picture stays.
TEST_F(FormWizard, AnUnreadableFileKeepsTheFormerPicture)
{
    open(true);
    const QString broken = path(QStringLiteral("broken.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\nthis is no picture");
    }
    const QString huge = path(QStringLiteral("huge.bmp"));
    {
        // A bitmap header of 40000 x 40000 pixels with no pixels behind it.
        QByteArray header(54, '\0');
        auto le32 = [&header](int at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                header[at + i] = char((v >> (8 * i)) & 0xff);
        };
        header[0] = 'B';
        header[1] = 'M';
        le32(2, 54);
        le32(10, 54);
        le32(14, 40);
        le32(18, 40000);
        le32(22, 40000);
        header[26] = 1;
        header[28] = 24;
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header);
    }
    const QString empty = path(QStringLiteral("empty.jpg"));
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString kept = pictureFile(QStringLiteral("kept.png"), 1000, 500, 300);
    const QString truncated = path(QStringLiteral("truncated.png"));
    {
        QFile whole(kept);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile file(truncated);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(whole.read(40));
    }
    ASSERT_TRUE(dropFile(kept));
    const qint64 shown = wizard->shownImage().cacheKey();
    for (const QString& file : {broken, huge, empty, truncated}) {
        SCOPED_TRACE(file.toStdString());
        MessageCatcher messages;
        EXPECT_FALSE(dropFile(file));
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts.first().contains(QFileInfo(file).fileName())) << messages.texts.first().toStdString();
        EXPECT_EQ(wizard->shownImage().cacheKey(), shown);
        EXPECT_EQ(wizard->lastImagePath(), kept);
        EXPECT_DOUBLE_EQ(fieldWidth(), wholeMM(1000, 300));
        EXPECT_EQ(fieldDpi(), 300);
        EXPECT_TRUE(wizard->nextButton->isEnabled());
    }
}

// A stored density of zero, like none at all, counts as 72 dpi.
TEST_F(FormWizard, AStoredDensityOfZeroCountsAs72Dpi)
{
    open(true);
    const QString file = path(QStringLiteral("zero.bmp"));
    {
        QImage image(1000, 800, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.setDotsPerMeterX(5906);
        image.setDotsPerMeterY(5906);
        ASSERT_TRUE(image.save(file));
    }
    QFile bmp(file);
    ASSERT_TRUE(bmp.open(QIODevice::ReadWrite));
    // The horizontal and vertical pixels per metre of the info header.
    bmp.seek(38);
    bmp.write(QByteArray(8, '\0'));
    bmp.close();
    ASSERT_TRUE(dropFile(file));
    EXPECT_EQ(fieldDpi(), 72);
    EXPECT_DOUBLE_EQ(fieldWidth(), wholeMM(1000, 72));
    EXPECT_DOUBLE_EQ(fieldHeight(), wholeMM(800, 72));
    EXPECT_EQ(wizard->sourcePict().resolutionDPI(), 72);
}

// The file dialog lists every picture format the reader knows, opens where
// the last picture came from (home once that is gone) and remembers it.
TEST_F(FormWizard, TheFileDialogListsThePictures)
{
    open(true);
    QDir(dir.path()).mkpath(QStringLiteral("pictures"));
    const QString folder = path(QStringLiteral("pictures"));
    const QString file = QDir(folder).filePath(QStringLiteral("chosen.jpg"));
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        ASSERT_TRUE(image.save(file));
    }
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
        .setValue(QStringLiteral("source_image_path"), path(QStringLiteral("gone")));

    auto seen = testsupport::answerNextFileDialog(QString());
    QTest::mouseClick(wizard->imagePreview, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(seen->seen);
    EXPECT_TRUE(seen->answered);
    EXPECT_EQ(seen->title, QStringLiteral("Load image"));
    EXPECT_EQ(seen->folder, QDir::homePath());
    ASSERT_FALSE(seen->filters.isEmpty());
    // The dialog splits a filter's patterns at spaces.
    const QString all = seen->filters.first();
    const int from = all.indexOf(QLatin1Char('(')) + 1;
    const QStringList patterns =
        all.mid(from, all.lastIndexOf(QLatin1Char(')')) - from).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString name : {"a.png", "b.jpg", "c.bmp", "d.jpeg", "E.PNG"})
        EXPECT_TRUE(QDir::match(patterns, name)) << name.toStdString();

    seen = testsupport::answerNextFileDialog(file);
    emit wizard->dropLabel->linkActivated(QStringLiteral("open"));
    ASSERT_TRUE(seen->seen);
    EXPECT_TRUE(seen->answered);
    EXPECT_TRUE(wizard->isImageLoaded());
    EXPECT_EQ(wizard->lastImagePath(), file);
    EXPECT_EQ(wizard->shownImage().size(), QSize(200, 100));
    EXPECT_EQ(QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
                  .value(QStringLiteral("source_image_path"))
                  .toString(),
              QDir(folder).absolutePath());
}

// The presets page hands over a group of the chosen preset's templates
// carrying what the three edits show; Escape takes the preset back.
TEST_F(FormWizard, ThePresetsPageHandsOverThePresetAndTheEdits)
{
    open(true);
    ViewClock::advance(200);
    vEnvironment::_cancel_render = false;
    QTest::mouseClick(wizard->nextButton, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 1);
    EXPECT_TRUE(vEnvironment::_cancel_render);
    EXPECT_TRUE(wizard->mesh().isNull());

    // Edits before any preset wait for it.
    type(wizard->intervalEdit, QStringLiteral("2"));
    const vPresetTemplate first = clickPreset(0, 0);
    ASSERT_FALSE(first.isNull());
    EVENTUALLY(!wizard->mesh().isNull());
    EXPECT_EQ(wizard->chosenPreset().data(), first.data());
    TFreeMesh group(wizard->mesh());
    EXPECT_DOUBLE_EQ(group->intervalMul(), 2.0);
    EXPECT_DOUBLE_EQ(group->thicknessMul(), 1.0);
    EXPECT_EQ(TGraphicsGroup(group)->children().size(), first.templates().size());

    type(wizard->thicknessEdit, QStringLiteral("1.5"));
    type(wizard->angleEdit, QStringLiteral("30"));
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(group->thicknessMul(), 1.5);
    EXPECT_DOUBLE_EQ(group->rotationMul(), -30.0);

    // A second preset gives a new group with what the edits show.
    const vPresetTemplate second = clickPreset(0, 1);
    ASSERT_FALSE(second.isNull());
    EVENTUALLY(wizard->mesh().data() != group.data());
    TFreeMesh next(wizard->mesh());
    EXPECT_DOUBLE_EQ(next->intervalMul(), 2.0);
    EXPECT_DOUBLE_EQ(next->thicknessMul(), 1.5);
    EXPECT_DOUBLE_EQ(next->rotationMul(), -30.0);

    const QString shots = qEnvironmentVariable("QUILLION_TEST_SHOTS");
    if (!shots.isEmpty())
        wizard->grab().save(QDir(shots).filePath(QStringLiteral("preset-form-wizard-page1.png")));

    QTest::keyRelease(wizard->presetsFrame, Qt::Key_Escape);
    EVENTUALLY(wizard->chosenPreset().isNull());
    EXPECT_EQ(wizard->mesh().data(), next.data());

    QTest::mouseClick(wizard->finishButton, Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
}

TEST_F(FormWizard, TheCloseLinkRejectsAndInsertedPagesRuleNext)
{
    open(true);
    ViewClock::advance(200);
    QWidget inserted;
    wizard->setPage(1, &inserted);
    ASSERT_EQ(wizard->stackedWidget->indexOf(&inserted), 1);
    QTest::mouseClick(wizard->nextButton, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 1);
    wizard->_page_num_enabled(1, true);
    EXPECT_TRUE(wizard->nextButton->isEnabled());
    wizard->_page_num_enabled(2, false);
    EXPECT_TRUE(wizard->nextButton->isEnabled());
    wizard->_page_num_enabled(1, false);
    EXPECT_FALSE(wizard->nextButton->isEnabled());
    wizard->stackedWidget->removeWidget(&inserted);

    wizard->pageLimit = 0;
    wizard->stackedWidget->setCurrentIndex(0);
    wizard->validateButtons();
    EXPECT_FALSE(wizard->nextButton->isEnabled());

    emit wizard->closeLabel->linkActivated(QStringLiteral("close"));
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(wizard->isVisible());
}
