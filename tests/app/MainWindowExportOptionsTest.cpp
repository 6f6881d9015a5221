// The raster export's options as a person meets them in the window: File ▸
// Export with the keys, a PNG name typed into the file dialog, the options
// dialog answered with the keyboard and the pointer, and the written file
// read back by ImageMagick and by Qt's reader.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"

#include "model/TObjects.h"
#include "project/JpegDialog.h"
#include "view/vGLWidget.h"

#include "support/RequiredTool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>

namespace exportoptionstest {

using namespace windowtest;

constexpr unsigned int StrokeColourProperty = 0x2040000u;

// What ImageMagick's identify says of a file in the given format.
QString identified(const QString& file, const char* format)
{
    QProcess process;
    process.start(testsupport::findProgram("identify"), {QStringLiteral("-format"), QLatin1String(format), file});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// What the options dialog showed when it came.
struct OptionsSeen
{
    bool seen = false;
    bool antialiasing = false;
    QString colour;
};

class ExportOptions : public MainWindowTest
{
protected:
    void open()
    {
        ASSERT_NO_FATAL_FAILURE(openFixtureActive());
        view = window->view();
    }
    // The example with its strokes red and rendered.
    void openWithRedStrokes()
    {
        open();
        const TFreeMesh form = firstFormIn(view->model());
        ASSERT_FALSE(form.isNull());
        int templates = 0;
        for (const TGraphicsBase& child : TGraphicsGroup(form)->children()) {
            if (TObjects::isStrokesTemplate(child->objectType())) {
                child->setPropertyVariant(StrokeColourProperty, QVariant::fromValue<uint>(0xffff0000u));
                ++templates;
            }
        }
        ASSERT_GT(templates, 0);
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
        awaitRender();
    }

    // Ctrl+E on the canvas, the file's name typed, and the options dialog
    // answered at 72 dpi after `choose` had its say; what the dialog showed.
    std::shared_ptr<OptionsSeen> exportPng(const QString& file, const std::function<void(JpegDialog*)>& choose)
    {
        auto seen = std::make_shared<OptionsSeen>();
        auto fileDialog = answerNextFileDialog(file);
        onNextModal<JpegDialog>([seen, choose](JpegDialog* dialog) {
            seen->seen = true;
            auto* antialiasing = dialog->findChild<QCheckBox*>(QStringLiteral("antialiasing"));
            auto* colour = dialog->findChild<QComboBox*>(QStringLiteral("comboBox"));
            auto* resolution = dialog->findChild<QSpinBox*>(QStringLiteral("resolution"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (!antialiasing || !colour || !resolution || !buttons) {
                ADD_FAILURE() << "the options dialog lacks a control";
                dialog->reject();
                return;
            }
            seen->antialiasing = antialiasing->isChecked();
            seen->colour = colour->currentText();
            choose(dialog);
            if (!testsupport::focusAndWait(*resolution)) {
                ADD_FAILURE() << "the options dialog never became active";
                dialog->reject();
                return;
            }
            QTest::keyClick(resolution, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(resolution, QStringLiteral("72"));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        if (!testsupport::focusAndWait(*view)) {
            ADD_FAILURE() << "the canvas never took the keyboard";
            return seen;
        }
        QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(waitFor([&] { return fileDialog->seen && seen->seen && !QApplication::activeModalWidget(); },
                            60000));
        QCoreApplication::processEvents();
        return seen;
    }

    vGLWidget* view = nullptr;
};

// Grayscale, the dialog's first choice, writes one 8-bit grey channel with
// the page's white under the strokes; RGBA keeps the red of the strokes.
TEST_F(ExportOptions, TheColourChosenIsTheColourOfThePng)
{
    QUILLION_REQUIRE(!testsupport::findProgram("identify").isEmpty(), "ImageMagick (identify)");
    openWithRedStrokes();
    const struct
    {
        const char* name;
        bool rgba;
        const char* identifiedAs;
    } cases[] = {{"grey.png", false, "Gray 8"}, {"colour.png", true, "sRGB 8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        const auto seen = exportPng(file, [&c](JpegDialog* dialog) {
            // The person picks RGBA from the list with the keyboard.
            if (!c.rgba)
                return;
            auto* colour = dialog->findChild<QComboBox*>(QStringLiteral("comboBox"));
            ASSERT_TRUE(testsupport::focusAndWait(*colour));
            QTest::keyClick(colour, Qt::Key_Up);
        });
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->colour, QStringLiteral("Grayscale")) << "the dialog's first choice";
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(identified(file, "%[colorspace] %z"), QString::fromLatin1(c.identifiedAs));

        const QImage image(file);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.isGrayscale(), !c.rgba);
        EXPECT_EQ(image.hasAlphaChannel(), c.rgba) << "grey has no alpha: the page is under the strokes";
        int red = 0;
        int dark = 0;
        int white = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                red += qAlpha(p) > 128 && qRed(p) > 160 && qGreen(p) < 96 ? 1 : 0;
                dark += qAlpha(p) > 128 && qGray(p) < 160 ? 1 : 0;
                white += qAlpha(p) == 255 && qGray(p) == 255 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 100) << "the strokes are there";
        EXPECT_EQ(red > 100, c.rgba) << red << " red pixels";
        // Grey has the page's white between the strokes; RGBA leaves it clear.
        EXPECT_EQ(white > 100, !c.rgba) << white << " white pixels";
    }
}

// The antialiasing a person left in the options dialog is there when the
// program starts again: the store a former run left on disk is read back
// as it was written.
TEST_F(ExportOptions, TheAntialiasingLeftInTheDialogHoldsAfterARestart)
{
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left ticked" : "left unticked");
        // Each run on settings of its own, which this process has not read.
        TempSettings machine;
        // What the program writes when the person leaves the box so: the
        // store of a former run, made in a folder of its own and put where
        // the next run reads it.
        QTemporaryDir former;
        const QString written = former.filePath(QStringLiteral("values.conf"));
        {
            QSettings store(written, QSettings::IniFormat);
            store.setValue(QStringLiteral("antialiasing"), left);
            store.sync();
        }
        ASSERT_TRUE(QDir(machine.path()).mkpath(QStringLiteral("ui")));
        ASSERT_TRUE(QFile::copy(written, QDir(machine.path()).filePath(QStringLiteral("ui/values.conf"))));

        open();
        const auto seen = exportPng(path(left ? QStringLiteral("ticked.png") : QStringLiteral("unticked.png")),
                                    [](JpegDialog*) {});
        window.reset();
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->antialiasing, left);
    }
}

} // namespace exportoptionstest
