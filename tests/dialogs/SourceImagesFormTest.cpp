// The source-image dialog as a person uses it: the channel chosen with the
// keyboard, the blur radius set by keys, by a click on the groove and by a
// drag, Reset and Apply, and Load with its file dialog, judged by the picture
// the dialog shows and the one it hands back.

#include "dialogs/SourceImagesForm.h"

#include "support/Eventually.h"
#include "support/FileDialogAnswer.h"
#include "support/WindowFocus.h"

#include "model/TempSettings.h"
#include "templates/TPict.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// A picture whose three components differ at every pixel and are not grey
// anywhere, so each channel gives its own grey picture.
QImage colourful(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 11 + 40) % 256, (x * 3 + y * 5 + 90) % 256));
    return image;
}

// Black with a white square in the middle: a blur shows as grey around it.
QImage square(int side, int inner)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::black);
    const int from = (side - inner) / 2;
    for (int y = from; y < from + inner; ++y)
        for (int x = from; x < from + inner; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

// The grey picture of one component, worked out here pixel by pixel.
QImage componentAsGrey(const QImage& source, int channel)
{
    QImage grey(source.size(), QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = source.pixel(x, y);
            const int g = channel == 1 ? qRed(p) : channel == 2 ? qGreen(p) : qBlue(p);
            grey.setPixel(x, y, qRgb(g, g, g));
        }
    }
    return grey;
}

// Pixels compared as opaque colours, whatever the formats.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) | 0xff000000u) != (b.pixel(x, y) | 0xff000000u))
                ++count;
    return count;
}

class SourceImages : public ::testing::Test
{
protected:
    void open(const TPict& picture, ProcessInfo info = ProcessInfo())
    {
        given = picture;
        form = std::make_unique<SourceImagesForm>();
        form->setPict(picture, info);
        form->resize(500, 400);
        ASSERT_TRUE(testsupport::showAndWait(*form));
        slider = form->findChild<QSlider*>(QStringLiteral("horizontalSlider"));
        combo = form->findChild<QComboBox*>(QStringLiteral("channelCombo"));
        label = form->findChild<QLabel*>(QStringLiteral("imageLabel"));
        ASSERT_TRUE(slider && combo && label);
    }

    QPushButton* button(const char* name) const
    {
        return form->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    QImage shown() const
    {
        return label->pixmap(Qt::ReturnByValue).toImage();
    }

    // Presses the key on the widget once it holds the keyboard.
    void key(QWidget* widget, Qt::Key which)
    {
        ASSERT_TRUE(testsupport::focusAndWait(*widget));
        QTest::keyClick(widget, which);
    }

    QPoint handleCentre() const
    {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.upsideDown = slider->invertedAppearance();
        option.rect = slider->rect();
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    }

    // The folder the dialog starts in is the test's; the person's own
    // settings are never read or written.
    TempSettings settings;
    TPict given;
    std::unique_ptr<SourceImagesForm> form;
    QSlider* slider = nullptr;
    QComboBox* combo = nullptr;
    QLabel* label = nullptr;
};

// Each channel chosen with the keyboard: RGB without blur is the picture
// itself, a colour is its component as grey, in what is shown and in what
// is handed back.
TEST_F(SourceImages, EachChannelShowsAndReturnsItsComponentAsGrey)
{
    const QImage picture = colourful(40, 30);
    open(TPict(picture, 1.0, 1.0));
    EXPECT_EQ(differingPixels(shown(), picture), 0);
    const struct
    {
        const char* text;
        int downs;
    } cases[] = {{"Red", 1}, {"Green", 2}, {"Blue", 3}, {"RGB", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        key(combo, Qt::Key_Home);
        for (int i = 0; i < c.downs; ++i)
            key(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), QString::fromLatin1(c.text));
        const QImage expected = c.downs == 0 ? picture : componentAsGrey(picture, c.downs);
        EVENTUALLY_EQ(differingPixels(shown(), expected), 0);
        const TPict returned = form->modified();
        ASSERT_FALSE(returned.isNull());
        EXPECT_EQ(differingPixels(returned.image(), expected), 0);
        EXPECT_EQ(returned.processInfo().channel, c.downs);
        EXPECT_EQ(returned.processInfo().blur, 0);
    }
    // The given picture is never changed.
    EXPECT_EQ(given.image(), picture);
}

// A radius set by the arrow keys, by a click on the groove beside the handle
// and by a drag of the handle: each shows the blurred picture at once, and
// what Apply hands back is what is shown.
TEST_F(SourceImages, EveryChangeOfTheRadiusIsShownAndReturned)
{
    const QImage picture = square(120, 20);
    open(TPict(picture, 1.0, 1.0));
    auto blurAround = [this](const QImage& image) {
        // Next to the square's edge grey, far from it still black.
        return qRed(image.pixel(49, 60)) > 0 && qRed(image.pixel(49, 60)) < 255 && qRed(image.pixel(5, 5)) == 0;
    };
    ASSERT_FALSE(blurAround(shown()));

    for (int i = 0; i < 3; ++i)
        key(slider, Qt::Key_Right);
    ASSERT_EQ(slider->value(), 3);
    EVENTUALLY(blurAround(shown()));
    EXPECT_EQ(form->modified().processInfo().blur, 3);
    EXPECT_EQ(differingPixels(form->modified().image(), shown()), 0);
    const QImage three = shown();

    // A click on the groove far right of the handle moves it one page.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 3, slider->height() / 2));
    EVENTUALLY(slider->value() > 3);
    EVENTUALLY(differingPixels(shown(), three) > 0);
    EXPECT_EQ(form->modified().processInfo().blur, slider->value());
    EXPECT_EQ(differingPixels(form->modified().image(), shown()), 0);

    // Home takes it back to no blur: the picture itself again.
    key(slider, Qt::Key_Home);
    EVENTUALLY_EQ(differingPixels(shown(), picture), 0);
    EXPECT_EQ(form->modified().processInfo().blur, 0);

    // A drag of the handle to the right.
    const QPoint from = handleCentre();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
    // Sent to the slider itself: the shared pointer is not moved.
    QMouseEvent move(QEvent::MouseMove, from + QPoint(30, 0), slider->mapToGlobal(from + QPoint(30, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 0));
    EVENTUALLY(slider->value() > 0);
    EVENTUALLY(blurAround(shown()));
    EXPECT_EQ(form->modified().processInfo().blur, slider->value());
}

// Apply right after Reset hands back no picture (the caller then removes the
// picture); a change after Reset gives one again.
TEST_F(SourceImages, ApplyAfterResetReturnsNoPicture)
{
    const QImage picture = colourful(20, 20);
    ProcessInfo info;
    info.channel = 2;
    info.blur = 4;
    open(TPict(picture, 1.0, 1.0), info);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(slider->value(), 4);
    ASSERT_FALSE(form->modified().isNull());

    QTest::mouseClick(button("resetButton"), Qt::LeftButton);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(slider->value(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->modified().isNull());
    QTest::mouseClick(button("applyButton"), Qt::LeftButton);
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_TRUE(form->modified().isNull());

    form->show();
    key(slider, Qt::Key_Right);
    EVENTUALLY(!form->modified().isNull());
    EXPECT_EQ(form->modified().processInfo().blur, 1);
    QTest::mouseClick(button("cancelButton"), Qt::LeftButton);
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
}

// What a file dialog listed, read once its folder is loaded.
struct Listing
{
    bool seen = false;
    QString folder;
    QStringList names;
};

// Answers the next file dialog: records the picture files it lists, then
// types the name and presses Return (Escape for an empty name).
std::shared_ptr<Listing> answerFileDialog(const QString& name, int expectedEntries)
{
    auto listing = std::make_shared<Listing>();
    testsupport::answerNextFileDialog(name, [listing, expectedEntries](QFileDialog* dialog) {
        listing->seen = true;
        listing->folder = dialog->directory().absolutePath();
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (!view)
            return;
        auto listed = [view] {
            QStringList names;
            QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, view->rootIndex());
                if (model->flags(index) & Qt::ItemIsEnabled)
                    names << index.data().toString();
            }
            names.sort();
            return names;
        };
        // The folder is read on a thread of the dialog's own.
        const bool full = QTest::qWaitFor([&] { return listed().size() >= expectedEntries; },
                                          testsupport::EventuallyDeadlineMs);
        if (!full)
            ADD_FAILURE() << "the file dialog listed fewer files than expected";
        listing->names = listed();
    });
    return listing;
}

// Presses OK on the next message box and keeps its text.
std::shared_ptr<QString> answerMessage()
{
    auto text = std::make_shared<QString>();
    auto poll = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> self = poll;
    *poll = [text, self](int left) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            if (left > 0)
                if (auto again = self.lock())
                    QTimer::singleShot(10, [again, left] { (*again)(left - 1); });
            return;
        }
        *text = box->text();
        box->accept();
    };
    QTimer::singleShot(10, [poll] { (*poll)(6000); });
    return text;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A PNG header stating the size, with a scrap of data behind it: only a
// reader that decodes would notice there are no pixels.
QByteArray pngHeader(quint32 width, quint32 height)
{
    auto be32 = [](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((v >> (24 - 8 * i)) & 0xff);
        return out;
    };
    auto crc = [](const QByteArray& bytes) {
        quint32 c = 0xffffffffu;
        for (const char byte : bytes) {
            c ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    const QByteArray header = QByteArray("IHDR") + be32(width) + be32(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray data = QByteArray("IDAT") + QByteArray(8, '\x11');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + header + be32(crc(header)) + be32(8) + data
           + be32(crc(data));
}

// Load: the file dialog opens in the stored folder and lists the pictures
// only; a loaded picture takes the given picture's size and resolutions, also
// when several are loaded in turn; a file that is no picture, or one whose
// header states more pixels than the program takes, is refused with a
// message and changes nothing.
TEST_F(SourceImages, LoadStretchesToTheGivenSizeAndRefusesWhatItCannotTake)
{
    QTemporaryDir folder;
    QImage halves(100, 50, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < 50; ++y)
        for (int x = 50; x < 100; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(halves.save(folder.filePath(QStringLiteral("halves.png")), "PNG"));
    ASSERT_TRUE(halves.save(folder.filePath(QStringLiteral("halves.bmp")), "BMP"));
    ASSERT_TRUE(halves.save(folder.filePath(QStringLiteral("photo.jpg")), "JPG"));
    ASSERT_TRUE(halves.save(folder.filePath(QStringLiteral("photo.jpeg")), "JPG"));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("notes.txt")), "no picture"));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("broken.png")), "\x89PNG\r\n\x1a\nno picture"));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("huge.png")), pngHeader(40000, 40000)));
    QImage tall(30, 90, QImage::Format_RGB32);
    tall.fill(Qt::green);
    ASSERT_TRUE(tall.save(folder.filePath(QStringLiteral("tall.png")), "PNG"));
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
        .setValue(QStringLiteral("source_image_path"), folder.path());

    const double h = 300 / 72.0;
    const double v = 150 / 72.0;
    QImage white(400, 400, QImage::Format_RGB32);
    white.fill(Qt::white);
    open(TPict(white, h, v));

    auto listing = answerFileDialog(QStringLiteral("halves.png"), 7);
    QTest::mouseClick(button("loadButton"), Qt::LeftButton);
    ASSERT_TRUE(listing->seen);
    EXPECT_EQ(QDir(listing->folder), QDir(folder.path()));
    const QStringList pictures = {"broken.png", "halves.bmp", "halves.png", "huge.png",
                                  "photo.jpeg", "photo.jpg",  "tall.png"};
    EXPECT_EQ(listing->names, pictures);
    TPict loaded = form->modified();
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.image().size(), QSize(400, 400));
    EXPECT_DOUBLE_EQ(loaded.hResolution(), h);
    EXPECT_DOUBLE_EQ(loaded.vResolution(), v);
    EXPECT_EQ(QColor(loaded.image().pixel(100, 200)), QColor(Qt::red));
    EXPECT_EQ(QColor(loaded.image().pixel(300, 200)), QColor(Qt::blue));
    EXPECT_EQ(differingPixels(shown(), loaded.image()), 0);

    listing = answerFileDialog(QStringLiteral("tall.png"), 7);
    QTest::mouseClick(button("loadButton"), Qt::LeftButton);
    ASSERT_TRUE(listing->seen);
    loaded = form->modified();
    EXPECT_EQ(loaded.image().size(), QSize(400, 400));
    EXPECT_EQ(QColor(loaded.image().pixel(200, 200)), QColor(Qt::green));
    EXPECT_EQ(given.image(), white);

    const struct
    {
        const char* file;
        const char* says;
    } refused[] = {{"broken.png", "damaged"}, {"huge.png", "too large: 40000 x 40000"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        listing = answerFileDialog(QString::fromLatin1(c.file), 7);
        auto message = answerMessage();
        QTest::mouseClick(button("loadButton"), Qt::LeftButton);
        ASSERT_TRUE(listing->seen);
        EVENTUALLY(!message->isEmpty());
        EXPECT_TRUE(message->contains(QLatin1String(c.says))) << message->toStdString();
        EXPECT_EQ(form->modified().data(), loaded.data());
    }

    // Cancelled: nothing changes.
    listing = answerFileDialog(QString(), 7);
    QTest::mouseClick(button("loadButton"), Qt::LeftButton);
    ASSERT_TRUE(listing->seen);
    EXPECT_EQ(form->modified().data(), loaded.data());
}

// Without a stored folder, or with one that is gone, the file dialog opens
// in the home folder.
TEST_F(SourceImages, LoadStartsAtHomeWithoutAStoredFolder)
{
    QImage white(10, 10, QImage::Format_RGB32);
    white.fill(Qt::white);
    open(TPict(white, 1.0, 1.0));
    for (const QString& stored : {QString(), QStringLiteral("/no/such/folder/anywhere")}) {
        SCOPED_TRACE(stored.toStdString());
        QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
            .setValue(QStringLiteral("source_image_path"), stored);
        auto listing = answerFileDialog(QString(), 0);
        QTest::mouseClick(button("loadButton"), Qt::LeftButton);
        ASSERT_TRUE(listing->seen);
        EXPECT_EQ(QDir(listing->folder), QDir(QDir::homePath()));
    }
}

} // namespace
