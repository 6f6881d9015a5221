// The new-project wizard driven as a person uses it: pictures handed in,
// dropped and chosen in the file dialog, the size edits, the two document
// kinds and what the caller reads afterwards.

#include "library/PresetsFrame.h"
#include "library/PresetsWidget.h"
#include "library/ProjectWizard.h"
#include "library/vPresetsPackage.h"
#include "rendering/TFreeMesh.h"
#include "library/WizardImagePreviewForm.h"
#include "support/WizardPresets.h"
#include "templates/TPict.h"
#include "support/Eventually.h"
#include "support/FileDialogAnswer.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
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
#include <initializer_list>

namespace {

// Runs `body` on the modal widget of type T once it shows; closes whatever
// is modal after a few seconds so that a test cannot hang.
template <class T>
void whenShown(std::function<void(T*)> body, int attempts = 300)
{
    QTimer::singleShot(10, [body, attempts] {
        QWidget* modal = QApplication::activeModalWidget();
        if (T* widget = qobject_cast<T*>(modal)) {
            body(widget);
            return;
        }
        if (attempts > 0) {
            whenShown<T>(body, attempts - 1);
            return;
        }
        ADD_FAILURE() << "the dialog did not show";
        if (modal)
            modal->close();
    });
}

// The resolution and size a picture should come in at: its stored density,
// or for none (72) 300 dpi once it would be more than 200 mm on a side at 72;
// its size is its pixels at that density.
struct Expected
{
    int dpi;
    double widthMM;
    double heightMM;
};

Expected expectedFor(int width, int height, int storedDpi)
{
    int dpi = storedDpi;
    if (dpi == 72 && (width * 25.4 / 72 > 200.0 || height * 25.4 / 72 > 200.0))
        dpi = 300;
    return {dpi, width * 25.4 / dpi, height * 25.4 / dpi};
}

// The edits show two decimals.
const double Shown = 0.005;

class Wizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        wizard.reset(new ProjectWizard(true));
        wizard->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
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
    bool dropUrls(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        return drop(data).second;
    }
    bool dropFile(const QString& file) { return dropUrls({QUrl::fromLocalFile(file)}); }

    // Types into a spin box as a person does: select all, type, Enter.
    static void type(QAbstractSpinBox* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Enter);
    }

    void pressPage() { QTest::mouseClick(wizard->buttonPageDoc, Qt::LeftButton); }
    void pressImage() { QTest::mouseClick(wizard->buttonImageDoc, Qt::LeftButton); }

    QTemporaryDir dir;
    std::unique_ptr<ProjectWizard> wizard;
};

} // namespace

TEST_F(Wizard, OpensWithTheDropHintsAndOkDisabledAndThePageKindEnablesOk)
{
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Wizard"));
    EXPECT_TRUE(wizard->dropLabel->isVisible());
    EXPECT_TRUE(wizard->dropImage->isVisible());
    EXPECT_EQ(wizard->dropLabel->text(), QStringLiteral("Drop image \n or click to open"));
    EXPECT_FALSE(wizard->finishButton->isEnabled());
    EXPECT_TRUE(wizard->imagePreview->image().isNull());

    pressPage();
    EXPECT_TRUE(wizard->buttonPageDoc->isChecked());
    EXPECT_FALSE(wizard->buttonImageDoc->isChecked());
    EXPECT_TRUE(wizard->finishButton->isEnabled());
    EXPECT_FALSE(wizard->dropLabel->isVisible());
    // 85.6 x 53.98 mm: whole millimetres, three pixels each.
    EXPECT_EQ(wizard->pagePreview().size(), QSize(85 * 3, 53 * 3));
    const QImage grab = wizard->imagePreview->grab().toImage();
    EXPECT_EQ(QColor(grab.pixel(wizard->imagePreview->imageRect().center())), QColor(Qt::white));

    pressImage();
    EXPECT_FALSE(wizard->finishButton->isEnabled());
    EXPECT_TRUE(wizard->dropLabel->isVisible());
}

// Every edit shows the whole of what is typed into it, unit included, up to
// its largest value: none cuts "180.00 mm" to "180.00 mn".
TEST_F(Wizard, TheEditsShowTheirWholeValueWithItsUnit)
{
    pressPage();
    pressImage();
    for (QAbstractSpinBox* edit : std::initializer_list<QAbstractSpinBox*>{
             wizard->imageWidth, wizard->imageHeight, wizard->imageDPI, wizard->paperWidth, wizard->paperHeight,
             wizard->intervalEdit, wizard->thicknessEdit, wizard->angleEdit}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        auto* lineEdit = edit->findChild<QLineEdit*>();
        ASSERT_TRUE(lineEdit);
        QStringList typed;
        if (auto* real = qobject_cast<QDoubleSpinBox*>(edit))
            typed << QStringLiteral("180") << QString::number(real->maximum(), 'f', real->decimals())
                  << QString::number(real->minimum(), 'f', real->decimals());
        else if (auto* whole = qobject_cast<QSpinBox*>(edit))
            typed << QString::number(whole->maximum()) << QString::number(whole->minimum());
        for (const QString& text : typed) {
            type(edit, text);
            const QString shown = lineEdit->text();
            EXPECT_TRUE(shown.endsWith(edit->property("suffix").toString())) << shown.toStdString();
            // A line edit keeps two pixels free on either side of its text.
            const int room = lineEdit->contentsRect().marginsRemoved(lineEdit->textMargins()).width() - 4;
            EXPECT_LE(lineEdit->fontMetrics().horizontalAdvance(shown), room) << shown.toStdString();
        }
    }
}

// Pictures of the table come in at the resolution of the rule and their
// true size; left as shown, the page is that size exactly.
TEST_F(Wizard, APictureComesInAtItsGuessedResolutionAndItsTrueSize)
{
    struct Case
    {
        int width, height, storedDpi;
    };
    // A stored density of 0 stands for a file written without one.
    const Case cases[] = {{2480, 3508, 0}, {1000, 800, 72}, {500, 400, 72}, {4000, 3000, 150},
                          {300, 200, 150}, {512, 512, 72}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3").arg(c.width).arg(c.height).arg(c.storedDpi).toStdString());
        const QString file = pictureFile(QStringLiteral("p%1.png").arg(n++), c.width, c.height, c.storedDpi);
        ASSERT_TRUE(dropFile(file));
        const Expected e = expectedFor(c.width, c.height, c.storedDpi == 0 ? 72 : c.storedDpi);
        EXPECT_EQ(wizard->imageDPI->value(), e.dpi);
        EXPECT_NEAR(wizard->imageWidth->value(), e.widthMM, Shown);
        EXPECT_NEAR(wizard->imageHeight->value(), e.heightMM, Shown);
        EXPECT_NEAR(wizard->documentSize().width(), e.widthMM, 1e-9);
        EXPECT_NEAR(wizard->documentSize().height(), e.heightMM, 1e-9);
        EXPECT_TRUE(wizard->imageLoaded);
        EXPECT_TRUE(wizard->finishButton->isEnabled());
        EXPECT_FALSE(wizard->dropLabel->isVisible());
        EXPECT_EQ(wizard->imagePreview->image().size(), QSize(c.width, c.height));
        EXPECT_EQ(wizard->resolutionDPI(), e.dpi);
    }
    // The table's own figures, as a check on the rule written above.
    EXPECT_NEAR(expectedFor(2480, 3508, 72).widthMM, 209.97, Shown);
    EXPECT_NEAR(expectedFor(2480, 3508, 72).heightMM, 297.01, Shown);
    EXPECT_NEAR(expectedFor(1000, 800, 72).widthMM, 84.67, Shown);
    EXPECT_EQ(expectedFor(500, 400, 72).dpi, 72);
    EXPECT_NEAR(expectedFor(500, 400, 72).heightMM, 141.11, Shown);
    // As a person reads it: 512 pixels at 72 dpi are 180.62 mm.
    const QString shown = wizard->imageWidth->findChild<QLineEdit*>()->text();
    EXPECT_EQ(shown, QStringLiteral("180.62 mm"));
}

// A file whose stored density is zero counts as one without a density.
TEST_F(Wizard, AStoredDensityOfZeroCountsAsNone)
{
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
    const Expected e = expectedFor(1000, 800, 72);
    EXPECT_EQ(wizard->imageDPI->value(), e.dpi);
    EXPECT_NEAR(wizard->imageWidth->value(), e.widthMM, Shown);
}

TEST_F(Wizard, TheSizeEditsKeepThePicturesProportion)
{
    // Before any picture the other edit takes the same value.
    type(wizard->imageWidth, QStringLiteral("120"));
    EXPECT_DOUBLE_EQ(wizard->imageHeight->value(), 120.0);

    ASSERT_TRUE(dropFile(pictureFile(QStringLiteral("wide.png"), 1000, 500)));
    ASSERT_DOUBLE_EQ(wizard->imageWidth->value(), 84.67);
    ASSERT_DOUBLE_EQ(wizard->imageHeight->value(), 42.33);
    type(wizard->imageWidth, QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(wizard->imageHeight->value(), 50.0);
    EXPECT_EQ(wizard->documentSize(), QSizeF(100, 50));
    type(wizard->imageHeight, QStringLiteral("21"));
    EXPECT_DOUBLE_EQ(wizard->imageWidth->value(), 42.0);
    // The resolution is its own.
    type(wizard->imageDPI, QStringLiteral("600"));
    EXPECT_DOUBLE_EQ(wizard->imageWidth->value(), 42.0);
}

// A picture under a millimetre has no whole millimetre to divide by: the
// edits keep its exact proportion.
TEST_F(Wizard, APictureUnderAMillimetreStillLinksTheEdits)
{
    ASSERT_TRUE(dropFile(pictureFile(QStringLiteral("dot.png"), 4, 2, 300)));
    type(wizard->imageWidth, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(wizard->imageHeight->value(), 5.0);
    type(wizard->imageHeight, QStringLiteral("8"));
    EXPECT_DOUBLE_EQ(wizard->imageWidth->value(), 16.0);
}

TEST_F(Wizard, OnlyOneLocalPictureFileIsTakenFromADrop)
{
    const QString good = pictureFile(QStringLiteral("good.png"), 120, 80);
    const QString other = pictureFile(QStringLiteral("other.png"), 60, 40);
    const QString text = path(QStringLiteral("notes.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QList<QUrl> refused[] = {
        {QUrl::fromLocalFile(good), QUrl::fromLocalFile(other)},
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
        EXPECT_FALSE(wizard->imageLoaded);
        EXPECT_FALSE(wizard->finishButton->isEnabled());
        EXPECT_TRUE(wizard->imagePreview->image().isNull());
        EXPECT_DOUBLE_EQ(wizard->imageWidth->value(), 85.6);
    }
    // Plain text is not even welcomed.
    QMimeData plain;
    plain.setText(QStringLiteral("hello"));
    EXPECT_FALSE(drop(plain).first);

    EXPECT_TRUE(dropFile(good));
    EXPECT_TRUE(wizard->imageLoaded);
    EXPECT_TRUE(wizard->finishButton->isEnabled());
    EXPECT_EQ(QColor(wizard->imagePreview->image().pixel(5, 5)), QColor(Qt::red));

    // Picture data dropped straight in is taken as well.
    QImage blue(30, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QMimeData image;
    image.setImageData(blue);
    EXPECT_TRUE(drop(image).second);
    EXPECT_EQ(QColor(wizard->imagePreview->image().pixel(5, 5)), QColor(Qt::blue));
}

// A file that does not decode, one cut short (its decoder fills the missing
// part with grey), or one whose header claims more pixels than the program
// takes, is refused with a message and the former picture stays.
TEST_F(Wizard, APictureThatCannotBeTakenIsRefusedWithAMessage)
{
    const QString cut = path(QStringLiteral("cut.jpg"));
    {
        QImage whole(600, 500, QImage::Format_RGB32);
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                whole.setPixel(x, y, qRgb((x * 7) % 256, (y * 3) % 256, (x * y) % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(whole.save(&buffer, "JPEG", 90));
        ASSERT_GT(bytes.size(), 3000);
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(3000));
    }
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
    for (bool startEmpty : {true, false}) {
        if (!startEmpty) {
            ASSERT_TRUE(dropFile(pictureFile(QStringLiteral("kept.png"), 1000, 500)));
        }
        const qint64 shown = wizard->imagePreview->image().cacheKey();
        const struct
        {
            QString file;
            const char* says;
        } cases[] = {
            {broken, "Cannot read the picture"},
            // The reader's own limit may refuse it before ours does.
            {huge, ""},
            {cut, "is damaged: only part of it could be read. Please choose another picture."},
        };
        for (const auto& c : cases) {
            const QString& file = c.file;
            SCOPED_TRACE(file.toStdString());
            QString message;
            whenShown<QMessageBox>([&message](QMessageBox* box) {
                message = box->text();
                box->accept();
            });
            EXPECT_FALSE(dropFile(file));
            EXPECT_TRUE(message.contains(QFileInfo(file).fileName())) << message.toStdString();
            EXPECT_TRUE(message.contains(QLatin1String(c.says))) << message.toStdString();
            EXPECT_EQ(wizard->imageLoaded, !startEmpty);
            EXPECT_EQ(wizard->finishButton->isEnabled(), !startEmpty);
            EXPECT_EQ(wizard->imagePreview->image().cacheKey(), shown);
            EXPECT_DOUBLE_EQ(wizard->imageWidth->value(), startEmpty ? 85.6 : 84.67);
        }
    }
}

// The file dialog opens where the last picture came from, or at home once
// that folder is gone; it lists every format the reader decodes.
TEST_F(Wizard, TheFileDialogRemembersTheFolderOfTheLastPicture)
{
    QDir(dir.path()).mkpath(QStringLiteral("pictures"));
    const QString folder = path(QStringLiteral("pictures"));
    const QString file = QDir(folder).filePath(QStringLiteral("chosen.png"));
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        ASSERT_TRUE(image.save(file));
    }
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
        .setValue(QStringLiteral("source_image_path"), path(QStringLiteral("gone")));

    // Answers the dialog the picture's click opens: the file typed in, or
    // Escape for none.
    auto openDialog = [this](const QString& answer) {
        auto seen = testsupport::answerNextFileDialog(answer);
        QTest::mouseClick(wizard->imagePreview, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_TRUE(seen->seen);
        EXPECT_TRUE(seen->answered);
        return seen;
    };

    auto seen = openDialog(QString());
    EXPECT_EQ(seen->folder, QDir::homePath());
    EXPECT_EQ(seen->title, QStringLiteral("Load image"));
    EXPECT_FALSE(wizard->imageLoaded);
    ASSERT_FALSE(seen->filters.isEmpty());
    // Qt's dialog splits a filter's patterns at spaces.
    const QString all = seen->filters.first();
    const QStringList patterns =
        all.mid(all.indexOf(QLatin1Char('(')) + 1, all.lastIndexOf(QLatin1Char(')')) - all.indexOf(QLatin1Char('(')) - 1)
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString name : {"a.png", "b.jpg", "c.bmp", "d.jpeg"})
        EXPECT_TRUE(QDir::match(patterns, name)) << name.toStdString();

    openDialog(file);
    EXPECT_TRUE(wizard->imageLoaded);
    EXPECT_EQ(QColor(wizard->imagePreview->image().pixel(5, 5)), QColor(Qt::yellow));

    seen = openDialog(QString());
    EXPECT_EQ(seen->folder, QDir(folder).absolutePath());
    EXPECT_EQ(QColor(wizard->imagePreview->image().pixel(5, 5)), QColor(Qt::yellow));

    ASSERT_TRUE(QDir(folder).removeRecursively());
    seen = openDialog(QString());
    EXPECT_EQ(seen->folder, QDir::homePath());
}

TEST_F(Wizard, TheCallerReadsThePlacedPictureOrThePage)
{
    ASSERT_TRUE(dropFile(pictureFile(QStringLiteral("wide.png"), 1000, 500)));
    {
        const TPict picture = wizard->sourcePict();
        ASSERT_FALSE(picture.isNull());
        EXPECT_NEAR(wizard->documentSize().width(), 1000 * 25.4 / 300, 1e-9);
        EXPECT_NEAR(wizard->documentSize().height(), 500 * 25.4 / 300, 1e-9);
        EXPECT_EQ(wizard->resolutionDPI(), 300);
        // 1000 x 500 pixels at 300 dpi are 240 x 120 points, and so is the
        // page: the picture lies on it as it is.
        const QTransform tx = picture->transform();
        const QPointF corner = tx.map(QPointF(240.0, 120.0));
        EXPECT_NEAR(corner.x(), 240.0, 1e-6);
        EXPECT_NEAR(corner.y(), 120.0, 1e-6);
        EXPECT_NEAR(tx.map(QPointF(0, 0)).x(), 0.0, 1e-9);
    }
    // The page kind keeps the picture but hands over the page.
    pressPage();
    EXPECT_TRUE(wizard->finishButton->isEnabled());
    type(wizard->paperWidth, QStringLiteral("150"));
    type(wizard->paperHeight, QStringLiteral("100"));
    EXPECT_EQ(wizard->pagePreview().size(), QSize(450, 300));
    EXPECT_EQ(wizard->documentSize(), QSizeF(150, 100));
    EXPECT_TRUE(wizard->sourcePict().isNull());
    EXPECT_EQ(wizard->resolutionDPI(), 300);
    EXPECT_TRUE(wizard->imageLoaded);
    pressImage();
    EXPECT_DOUBLE_EQ(wizard->imageWidth->value(), 84.67);
    EXPECT_FALSE(wizard->dropLabel->isVisible());
    EXPECT_TRUE(wizard->finishButton->isEnabled());
}

// A page of metres is previewed no larger than the area that shows it.
TEST_F(Wizard, TheWhitePageIsDrawnAtTheAreasSize)
{
    pressPage();
    type(wizard->paperWidth, QStringLiteral("9999"));
    type(wizard->paperHeight, QStringLiteral("5000"));
    const QSize area = wizard->imagePreview->size();
    const QSize page = wizard->pagePreview().size();
    EXPECT_LE(page.width(), area.width());
    EXPECT_LE(page.height(), area.height());
    EXPECT_NEAR(double(page.width()) / page.height(), 9999.0 / 5000.0, 0.02);
    EXPECT_EQ(QColor(wizard->imagePreview->grab().toImage().pixel(wizard->imagePreview->imageRect().center())),
              QColor(Qt::white));
}

TEST_F(Wizard, OkAcceptsAndCancelRejects)
{
    pressPage();
    QTest::mouseClick(wizard->finishButton, Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    ProjectWizard second(true);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    QTest::mouseClick(second.cancelButton, Qt::LeftButton);
    EXPECT_EQ(second.result(), QDialog::Rejected);
}

namespace {

QList<const GraphicsData*> objectsOf(const TGraphicsGroup& group)
{
    QList<const GraphicsData*> out;
    for (const TGraphicsBase& child : group->children())
        out << child.data();
    return out;
}

} // namespace

// The presets page holds the browser in its wizard mode; a click hands the
// caller the preset and a group of copies of its templates carrying what
// the three edits show, whether typed before or after the choice; Escape
// takes the preset back and keeps the group.
TEST_F(Wizard, ThePresetsPageHandsOverTheChosenPresetAndTheEdits)
{
    struct Case
    {
        const char* name;
        bool picture;
        bool typeFirst;
        int tab;
        int row;
        const char* interval;
        const char* thickness;
        const char* skew;
        double intervalMul;
        double thicknessMul;
        double rotation;
    };
    const Case cases[] = {
        {"page, edits untouched", false, false, 0, 1, nullptr, nullptr, nullptr, 1.0, 1.0, 0.0},
        {"picture, edits typed first", true, true, 1, 2, "2", "0.5", "30", 2.0, 0.5, -30.0},
        {"picture, edits typed after", true, false, 3, 0, "0.25", "3", "-45", 0.25, 3.0, 45.0},
    };
    const QString file = pictureFile(QStringLiteral("wide.png"), 1000, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWizard dialog(true);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.presetsFrame->mode(), PresetsFrame::WizardMode);
        EXPECT_TRUE(dialog.preset.isNull());
        EXPECT_TRUE(dialog.mesh().isNull());
        if (c.picture) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(file)});
            QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &enter);
            QDropEvent event(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            event.setAccepted(false);
            QCoreApplication::sendEvent(&dialog, &event);
            ASSERT_TRUE(dialog.imageLoaded);
        } else {
            QTest::mouseClick(dialog.buttonPageDoc, Qt::LeftButton);
        }
        const bool okBefore = dialog.finishButton->isEnabled();
        EXPECT_TRUE(okBefore);
        auto typeEdits = [&] {
            if (c.interval)
                type(dialog.intervalEdit, QString::fromLatin1(c.interval));
            if (c.thickness)
                type(dialog.thicknessEdit, QString::fromLatin1(c.thickness));
            if (c.skew)
                type(dialog.angleEdit, QString::fromLatin1(c.skew));
        };
        if (c.typeFirst) {
            ASSERT_TRUE(testsupport::slideWizardToPresets(dialog));
            typeEdits();
        }
        const vPresetTemplate shown = testsupport::clickWizardPreset(dialog, c.tab, c.row);
        ASSERT_FALSE(shown.isNull());
        ASSERT_EQ(dialog.preset.data(), shown.data());
        if (!c.typeFirst)
            typeEdits();
        const QString keep = qEnvironmentVariable("QUILLION_SCREENSHOT_DIR");
        if (!keep.isEmpty())
            dialog.grab().save(keep + QStringLiteral("/wizard_presets_%1.png").arg(c.tab));

        const TFreeMesh group = dialog.mesh();
        ASSERT_FALSE(group.isNull());
        EXPECT_DOUBLE_EQ(group->intervalMul(), c.intervalMul);
        EXPECT_DOUBLE_EQ(group->thicknessMul(), c.thicknessMul);
        EXPECT_DOUBLE_EQ(group->rotationMul(), c.rotation);
        // Copies of the preset's templates, in order: the preset keeps its own.
        const QList<TGraphicsBase> own = shown->templatesGroup()->children();
        const QList<TGraphicsBase> held = TGraphicsGroup(group)->children();
        ASSERT_EQ(held.size(), own.size());
        ASSERT_FALSE(held.isEmpty());
        for (int i = 0; i < held.size(); ++i) {
            EXPECT_EQ(held[i]->objectType(), own[i]->objectType()) << i;
            EXPECT_NE(held[i].data(), own[i].data()) << i;
            EXPECT_EQ(own[i]->owner().data(), shown->templatesGroup().data()) << i;
        }
        EXPECT_EQ(dialog.finishButton->isEnabled(), okBefore);

        // Escape on the browser: no preset, the group stays for the caller.
        const QList<const GraphicsData*> heldObjects = objectsOf(TGraphicsGroup(group));
        QTest::keyRelease(dialog.presetsFrame, Qt::Key_Escape);
        EXPECT_TRUE(dialog.preset.isNull());
        EXPECT_EQ(dialog.mesh().data(), group.data());
        EXPECT_EQ(objectsOf(TGraphicsGroup(dialog.mesh())), heldObjects);
        EXPECT_EQ(dialog.finishButton->isEnabled(), okBefore);
        dialog.reject();
    }
}

namespace {

// The rectangle of a child widget in its window's coordinates.
QRect inWindow(const QWidget* child)
{
    return QRect(child->mapTo(child->window(), QPoint(0, 0)), child->size());
}

// Columns of the picture holding ink: pixels far from the background.
std::pair<int, int> inkColumns(const QImage& picture, const QRect& area, QRgb background)
{
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (std::abs(qGray(picture.pixel(x, y)) - qGray(background)) > 60) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

// The two pages slide, one slide at a time and each way from its side; on
// either page, at the form's size, narrower, and in a larger font, both
// buttons lie inside the window with their captions whole, and no preset
// caption is cut at its cell's edges: it shows whole, wrapped or elided.
TEST_F(Wizard, PagesSlideAndKeepTheButtonsAndCaptionsInside)
{
    struct Case
    {
        const char* name;
        QSize size;
        int pointSize;
        bool presetsBeforeShowing;
    };
    const Case cases[] = {
        {"the form's size", QSize(800, 622), 0, false},
        {"narrower", QSize(560, 480), 0, false},
        {"larger font", QSize(800, 622), 14, false},
        {"turned to the presets before showing", QSize(800, 622), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWizard dialog(true);
        if (c.pointSize > 0) {
            QFont font = dialog.font();
            font.setPointSize(c.pointSize);
            dialog.setFont(font);
        }
        dialog.resize(c.size);
        QSignalSpy slid(&dialog, &ProjectWizard::animationFinished);
        if (c.presetsBeforeShowing) {
            ASSERT_TRUE(testsupport::slideWizardToPresets(dialog));
        }
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

        if (!c.presetsBeforeShowing) {
            EXPECT_EQ(dialog.stackedWidget->currentIndex(), 0);
            const int width = dialog.stackedWidget->contentsRect().width();
            dialog.slideInNext();
            ASSERT_TRUE(dialog.isSliding());
            // The presets page lies after: it enters from the right.
            EXPECT_EQ(dialog.presetsPage->x(), width);
            EXPECT_TRUE(dialog.presetsPage->isVisible());
            dialog.slideInPrev();
            dialog.slideInIdx(0);
            EVENTUALLY_WITHIN(!dialog.isSliding(), 60000);
            EXPECT_EQ(slid.count(), 1);
            EXPECT_EQ(dialog.stackedWidget->currentIndex(), 1);
            EXPECT_FALSE(dialog.welcomePage->isVisible());
            EXPECT_EQ(dialog.welcomePage->pos(), QPoint(0, 0));
            EXPECT_EQ(dialog.presetsPage->pos(), QPoint(0, 0));
            // Past the last page wraps to the first, entering from the right.
            dialog.slideInIdx(2);
            EXPECT_EQ(dialog.welcomePage->x(), width);
            EVENTUALLY_WITHIN(!dialog.isSliding(), 60000);
            EXPECT_EQ(dialog.stackedWidget->currentIndex(), 0);
            // A slide to the page shown is no slide.
            dialog.slideInPrev();
            dialog.slideInIdx(0);
            EXPECT_FALSE(dialog.isSliding());
            EXPECT_EQ(slid.count(), 2);
        }

        for (int page : {0, 1}) {
            SCOPED_TRACE(page);
            if (page == 1) {
                ASSERT_TRUE(testsupport::slideWizardToPresets(dialog));
            } else if (dialog.stackedWidget->currentIndex() != 0) {
                dialog.on_navbtnParameters_clicked();
                EVENTUALLY_WITHIN(!dialog.isSliding(), 60000);
            }
            const QImage shown = dialog.grab().toImage();
            const QRgb bar = qRgb(0x3a, 0x3d, 0x49);
            for (QPushButton* button : {dialog.cancelButton, dialog.finishButton}) {
                SCOPED_TRACE(button->text().toStdString());
                const QRect where = inWindow(button);
                EXPECT_TRUE(dialog.rect().contains(where)) << where.x() << " " << where.width();
                EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
                // In the grab the button is drawn over the bar: its face differs from it.
                ASSERT_TRUE(shown.rect().contains(where.center()));
                EXPECT_NE(shown.pixel(where.center()), bar);
            }
            // Cancel and Ok sit side by side, in that order, under the parameters column.
            EXPECT_LT(inWindow(dialog.cancelButton).right(), inWindow(dialog.finishButton).left());
        }

        // Every caption of the first tab either shows whole or keeps clear of
        // its cell's sides (wrapped or elided): a cut caption inks both sides.
        auto* tabs = dialog.presetsFrame->findChild<QTabWidget*>(QStringLiteral("presetsTab"));
        ASSERT_NE(tabs, nullptr);
        auto* list = tabs->widget(0)->findChild<QListWidget*>(QStringLiteral("presetsList"));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->count(), 4);
        const QImage cells = list->viewport()->grab().toImage();
        const QRgb background = cells.pixel(cells.width() - 1, cells.height() - 1);
        const QFontMetrics metrics(list->font());
        int longCaptions = 0;
        for (int row = 0; row < list->count(); ++row) {
            const QString caption = list->item(row)->text();
            SCOPED_TRACE(caption.toStdString());
            const QRect cell = list->visualItemRect(list->item(row));
            if (!cells.rect().contains(cell))
                continue;
            // The caption lies below the icon.
            const QRect text(cell.left(), cell.top() + list->iconSize().height() + 2, cell.width(),
                             cell.height() - list->iconSize().height() - 2);
            const auto ink = inkColumns(cells, text, background);
            ASSERT_GE(ink.first, 0);
            EXPECT_GT(ink.first, text.left());
            EXPECT_LT(ink.second, text.right());
            const int advance = metrics.horizontalAdvance(caption);
            if (advance < text.width() - 8) {
                EXPECT_GE(ink.second - ink.first + 1, advance - 4);
            } else {
                ++longCaptions;
            }
        }
        // The built-in "Lines" tab holds captions wider than their cells.
        EXPECT_GT(longCaptions, 0);

        const QString keep = qEnvironmentVariable("QUILLION_SCREENSHOT_DIR");
        if (!keep.isEmpty())
            dialog.grab().save(keep + QStringLiteral("/wizard_%1.png").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        dialog.reject();
    }
}
