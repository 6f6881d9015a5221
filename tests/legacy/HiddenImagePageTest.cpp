// The hidden-image wizard page and its parameter form as a person meets
// them: a real window under the test X server, typed values, the file
// dialog, and the layer's values as the saved project holds them.

#include "project/DialogTestSupport.h"
#include "project/ProjectTestSupport.h"

#include "legacy/HiddenImagePage.h"
#include "legacy/HiddenParamsForm.h"
#include "legacy/ZevuroDiziziProjectData.h"
#include "library/WizardImagePreviewForm.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/vHiddenLayer.h"
#include "support/FileDialogAnswer.h"
#include "support/WindowFocus.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBox>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The picture has one colour throughout, so a single pixel of it, or of a scaled view of it, is
// enough to recognise it in the tests.
QImage plainPicture(const QColor& colour, int width = 120, int height = 80)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels until it is filled.
    image.fill(colour);
    return image;
}

// Types the text into the box as a person does and ends the edit with Return.
void typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    // Ctrl+A selects the old text, so the typed text replaces it instead of being inserted into
    // it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Shows the page in a window of its own for each test. The page is owned here; label and preview
// are its children, found by object name, and must not be used once the page is reset.
class HiddenImagePageTest : public projecttest::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        vEnvironment::setCurrentGLWidget(view.get());
        // The 2 is the page number that a dropped image has to carry to be taken by this page.
        page = std::make_unique<HiddenImagePage>(2);
        // The page has to be laid out before a test clicks the label, because the click position
        // is worked out from the label's width and height.
        ASSERT_TRUE(testsupport::showAndWait(*page));
        label = page->findChild<QLabel*>(QStringLiteral("dropLabel"));
        preview = page->findChild<WizardImagePreviewForm*>(QStringLiteral("imagePreview"));
        ASSERT_TRUE(label && preview);
    }

    void TearDown() override
    {
        // The page is destroyed ahead of the base fixture's own cleanup, so its form, which a test
        // may have given the view through init(), is gone by then.
        page.reset();
        ControllerFixture::TearDown();
    }

    // Looks a control up by object name and type. T may be a base class such as QAbstractSpinBox,
    // which finds integer and decimal boxes alike. A wrong name or type records a failure and
    // returns null without ending the test, so a caller that uses the result at once would
    // dereference null.
    template <class T>
    T* field(const char* name) const
    {
        T* widget = page->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    // The colour the page shows at the middle of its preview.
    QColor previewCentre() const
    {
        const QImage shot = preview->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    }

    // Chooses the file through the page's link and its file dialog; the
    // message a refusal shows, or an empty text when none showed.
    QString choose(const QString& file)
    {
        // A refusal shows a message box inside the dialog's answer; it is
        // read and closed while the click is still being handled.
        auto message = std::make_shared<QString>();
        // The click further down does not return until the file dialog has closed. This timer
        // still fires in the meantime, because a modal dialog runs an event loop of its own.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [message] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *message = box->text();
                // The text is copied before this click, since the box need not outlive its
                // closing. button() returns null for a box without an Ok button, so this serves
                // only boxes that have one.
                box->button(QMessageBox::Ok)->click();
            }
        });
        watch.start();
        // The answer has to be arranged before the click, because the click blocks while the
        // dialog is open. What was seen of the dialog is read from the result afterwards.
        auto seen = testsupport::answerNextFileDialog(file);
        // The link sits at the right end of the right-aligned text.
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier,
                          QPoint(label->width() - 6, label->height() / 2));
        watch.stop();
        // Without this check, a click that missed the link would return an empty text, just as an
        // accepted picture does.
        EXPECT_TRUE(seen->answered);
        EXPECT_EQ(seen->title, QStringLiteral("Load image"));
        QCoreApplication::processEvents();
        return *message;
    }

    std::unique_ptr<HiddenImagePage> page;
    QLabel* label = nullptr;
    WizardImagePreviewForm* preview = nullptr;
};

TEST_F(HiddenImagePageTest, AnImageDroppedForThisPageShowsAndHidesTheLabel)
{
    // Taken before any image arrives, this is the colour the preview must still show after a drop
    // meant for another page.
    const QColor background = previewCentre();
    EXPECT_TRUE(label->isVisible());
    vEnvironment* hub = vEnvironment::instance();

    // Page 3 is not this page, so the label, the stored image and the preview all have to stay as
    // they were.
    emit hub->imageDroppedToWizard(3, plainPicture(Qt::red));
    QCoreApplication::processEvents();
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(page->hiddenImage().isNull());
    EXPECT_EQ(previewCentre(), background);

    const QImage blue = plainPicture(QColor(20, 40, 220));
    emit hub->imageDroppedToWizard(2, blue);
    QCoreApplication::processEvents();
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(page->hiddenImage(), blue);
    EXPECT_EQ(previewCentre(), QColor(20, 40, 220));

    // The dropped image must reach the record as well as the preview, since fillData() is how the
    // page's values are passed on.
    ZevuroDiziziProjectData record;
    page->fillData(&record);
    EXPECT_EQ(record.hiddenImage, blue);
}

TEST_F(HiddenImagePageTest, FillDataWritesEveryField)
{
    // Each field set as a person would, and where it lands in the record.
    struct Row
    {
        const char* field;
        QString typed;
        std::function<double(const ZevuroDiziziProjectData&)> read;
        double expected;
    };
    // Each row gives the object name, the typed text, a reader for the record's field and the
    // value expected there. Only the interval changes its unit on the way: 2 millimetres times
    // 2.83 gives 5.66 points. The other values arrive as typed.
    const Row rows[] = {
        {"intervalEdit", "2", [](const ZevuroDiziziProjectData& d) { return d.interval; }, 2 * 2.83},
        {"angleEdit", "-35.5", [](const ZevuroDiziziProjectData& d) { return d.angle; }, -35.5},
        {"thicknessEdit", "1.25", [](const ZevuroDiziziProjectData& d) { return d.secretThickness; }, 1.25},
        {"smoothThicknessEdit", "17", [](const ZevuroDiziziProjectData& d) { return d.thicknessSmoothing; }, 17},
        {"convexEdit", "0.33", [](const ZevuroDiziziProjectData& d) { return d.convexity; }, 0.33},
        {"smoothnessEdit", "21", [](const ZevuroDiziziProjectData& d) { return d.smoothness; }, 21},
        {"blurEdit", "4", [](const ZevuroDiziziProjectData& d) { return d.blur; }, 4},
        {"extAngleEdit", "12", [](const ZevuroDiziziProjectData& d) { return d.externalAngle; }, 12},
        {"extThicknessEdit", "0.75", [](const ZevuroDiziziProjectData& d) { return d.externalThickness; }, 0.75},
        {"extTreshold", "200", [](const ZevuroDiziziProjectData& d) { return d.externalThreshold; }, 200},
        {"extTremblingEdit", "3.5", [](const ZevuroDiziziProjectData& d) { return d.externalTrembling; }, 3.5},
        {"thicknessValidationEdit", "0.6",
         [](const ZevuroDiziziProjectData& d) { return d.validationThickness; }, 0.6},
    };
    auto* toolBox = page->findChild<QToolBox*>(QStringLiteral("toolBox"));
    ASSERT_TRUE(toolBox);
    for (const Row& row : rows) {
        auto* box = field<QAbstractSpinBox>(row.field);
        ASSERT_TRUE(box);
        // Brings forward the tool box page that holds the control, because a widget on a hidden
        // page cannot take the keyboard focus. A control outside the tool box matches no page and
        // leaves the index alone.
        for (int i = 0; i < toolBox->count(); ++i) {
            if (toolBox->widget(i)->isAncestorOf(box))
                toolBox->setCurrentIndex(i);
        }
        QCoreApplication::processEvents();
        typeInto(box, row.typed);
    }
    auto* external = field<QCheckBox>("extSwitchedOn");
    toolBox->setCurrentIndex(1);
    QCoreApplication::processEvents();
    // The click lands near the left edge, on the check mark's own square. The middle of a wide
    // check box can lie beyond its text, where a click does not toggle it.
    QTest::mouseClick(external, Qt::LeftButton, Qt::NoModifier, QPoint(8, external->height() / 2));
    ASSERT_TRUE(external->isChecked());

    // The record is filled once, after all the edits, so an edit that disturbed a field typed
    // earlier would show up too.
    ZevuroDiziziProjectData record;
    page->fillData(&record);
    for (const Row& row : rows)
        EXPECT_NEAR(row.read(record), row.expected, 1e-9) << row.field;
    EXPECT_TRUE(record.externalOn);
    // Without a view the edits reached no layer and changed nothing else.
    EXPECT_TRUE(record.hiddenImage.isNull());
}

TEST_F(HiddenImagePageTest, AnUnreadableOrOversizePictureSaysSoAndLeavesThePage)
{
    // The temporary QSettings is destroyed at the end of the statement, which stores the folder
    // before the page is clicked.
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
        .setValue(QStringLiteral("source_image_path"), dir.path());
    const QString good = path(QStringLiteral("good.png"));
    ASSERT_TRUE(plainPicture(QColor(10, 200, 30)).save(good));
    const QString text = path(QStringLiteral("notes.png"));
    {
        // The inner scope closes the file and so flushes its text to disk before the page tries to
        // open it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("these are words, not pixels\n");
    }
    // Wider than any picture the program takes; its bytes are few.
    const QString wide = path(QStringLiteral("wide.png"));
    ASSERT_TRUE(plainPicture(Qt::white, 40000, 2).save(wide));

    struct Row
    {
        const char* name;
        QString file;
        QString says;
    };
    // Only a part of each message is compared, so the rest of its wording may change. The size has
    // to be named in the form "40000 by 2 pixels".
    const Row rows[] = {{"not a picture", text, QStringLiteral("not a picture")},
                        {"too large", wide, QStringLiteral("40000 by 2 pixels")}};
    for (const Row& row : rows) {
        const QString message = choose(row.file);
        EXPECT_TRUE(message.contains(row.says)) << row.name << ": " << message.toStdString();
        EXPECT_TRUE(label->isVisible()) << row.name;
        EXPECT_TRUE(page->hiddenImage().isNull()) << row.name;
    }

    // A good picture is taken; a bad one after it leaves it in place.
    EXPECT_TRUE(choose(good).isEmpty());
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(previewCentre(), QColor(10, 200, 30));
    // Here it only matters that some message came up; the next two checks show that both the
    // stored picture and the preview keep the green one.
    EXPECT_FALSE(choose(text).isEmpty());
    EXPECT_EQ(page->hiddenImage().pixelColor(5, 5), QColor(10, 200, 30));
    EXPECT_EQ(previewCentre(), QColor(10, 200, 30));
}

// A project whose first layer is a hidden-image layer with values unlike the
// form's, saved and opened again.
class HiddenParamsFormTest : public HiddenImagePageTest
{
protected:
    void SetUp() override
    {
        HiddenImagePageTest::SetUp();
        // The record starts as a copy, so fields not set below keep usable values and the
        // environment's defaults stay untouched. A later test expects to see those defaults in the
        // form after init().
        ZevuroDiziziProjectData record = vEnvironment::instance()->_hidden_image_defaults;
        record.interval = 2.0;
        record.angle = 60;
        record.secretThickness = 1.5;
        record.convexity = 0.25;
        record.validationThickness = 0.4;
        record.thicknessSmoothing = 12;
        record.smoothness = 7;
        record.blur = 3;
        record.externalOn = true;
        record.externalAngle = 30;
        record.externalThickness = 0.9;
        record.externalThreshold = 140;
        record.externalTrembling = 2.5;
        vDocument document(QSizeF(60, 40), 72);
        TLrSection model(QStringLiteral("model"));
        const TPict source(plainPicture(QColor(128, 128, 128), 64, 48), 72, 72);
        const TPict hidden(plainPicture(Qt::black, 64, 48), 72, 72);
        // The hidden layer has to be the first child of the model, because layer() looks nowhere
        // else.
        model->addChild(vHiddenLayer(source, hidden, &record));
        document.setModel(model);
        view->installDocument(document);
        const QString file = path(QStringLiteral("hidden.strx"));
        ASSERT_TRUE(controller->saveProject(file));
        // Reading the file back puts the reopened project in the view, so the tests work on a
        // layer that has been through the file format and not on the one built above.
        ASSERT_TRUE(read(file).finished);
        // layer() wraps the first child without checking its type, so the type is checked here
        // once, before a test reads values through it.
        ASSERT_EQ(layer()->objectType(), 0x1000187u);
        form = page->paramsForm();
        // The spy is created after the project is saved and reopened, so renders asked for during
        // the setup are not counted.
        renders = std::make_unique<QSignalSpy>(vEnvironment::instance(), &vEnvironment::startRender);
    }

    void TearDown() override
    {
        renders.reset();
        HiddenImagePageTest::TearDown();
    }

    // The layer is fetched anew on each call, because reading a project replaces the document and
    // a handle kept from before would still refer to the old one.
    vHiddenLayer layer() const { return vHiddenLayer(view->model()->childAt(0)); }

    // The layer as the project saved now holds it.
    vHiddenLayer savedLayer()
    {
        // This changes the view as well as reporting on it: afterwards the view holds the reopened
        // project. A test that goes on editing has to call init() and select the layer again.
        const QString file = path(QStringLiteral("edited.strx"));
        EXPECT_TRUE(controller->saveProject(file));
        EXPECT_TRUE(read(file).finished);
        return layer();
    }

    HiddenParamsForm* form = nullptr;
    std::unique_ptr<QSignalSpy> renders;
};

TEST_F(HiddenParamsFormTest, WithoutInitEditsReachNoLayer)
{
    // init() was not called, so the form knows no view: selecting the layer must not load its
    // angle of 60, and typing must not change it.
    view->setSelection({layer()}, true);
    QCoreApplication::processEvents();
    // Still the form's own start values.
    EXPECT_DOUBLE_EQ(field<QDoubleSpinBox>("angleEdit")->value(), 90.0);
    typeInto(field<QDoubleSpinBox>("angleEdit"), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(layer().angle(), 60.0);
}

TEST_F(HiddenParamsFormTest, SelectingTheLayerLoadsItAndAnEditWritesOnlyWhatChanged)
{
    form->init(view.get());
    // The environment's defaults first.
    EXPECT_DOUBLE_EQ(field<QDoubleSpinBox>("intervalEdit")->value(), 1.0);
    EXPECT_DOUBLE_EQ(field<QDoubleSpinBox>("thicknessEdit")->value(), 0.8);

    view->setSelection({layer()}, true);
    QCoreApplication::processEvents();
    // The interval is stored as 2.0 points and shown in millimetres: 2.0 / 2.83 = 0.70671...,
    // which is 0.707 at three decimals. The other values appear as they are stored.
    const struct
    {
        const char* name;
        double value;
    } loaded[] = {{"intervalEdit", 0.707}, {"angleEdit", 60},      {"thicknessEdit", 1.5},
                  {"convexEdit", 0.25},    {"thicknessValidationEdit", 0.4}, {"extAngleEdit", 30},
                  {"extThicknessEdit", 0.9}, {"extTremblingEdit", 2.5}};
    for (const auto& l : loaded)
        EXPECT_NEAR(field<QDoubleSpinBox>(l.name)->value(), l.value, 1e-9) << l.name;
    EXPECT_EQ(field<QSpinBox>("smoothThicknessEdit")->value(), 12);
    EXPECT_EQ(field<QSpinBox>("smoothnessEdit")->value(), 7);
    EXPECT_EQ(field<QSpinBox>("blurEdit")->value(), 3);
    EXPECT_EQ(field<QSpinBox>("extTreshold")->value(), 140);
    EXPECT_TRUE(field<QCheckBox>("extSwitchedOn")->isChecked());
    EXPECT_TRUE(field<QDoubleSpinBox>("extAngleEdit")->isEnabled());
    // Loading wrote nothing back.
    EXPECT_EQ(renders->count(), 0);

    typeInto(field<QDoubleSpinBox>("angleEdit"), QStringLiteral("45"));
    // Two digits and Return make a single render request, so the form must not write to the layer
    // at each key.
    EXPECT_EQ(renders->count(), 1);
    vHiddenLayer saved = savedLayer();
    EXPECT_DOUBLE_EQ(saved.angle(), 45.0);
    // This shows that untouched fields are not written back. The box displays 0.707, and 0.707
    // times 2.83 is 2.00081, so rewriting the interval from the form would fail this exact
    // comparison.
    EXPECT_DOUBLE_EQ(saved.interval(), 2.0);
    EXPECT_EQ(saved.smoothness(), 7);
    EXPECT_EQ(saved.blur(), 3);
    EXPECT_EQ(saved.thicknessSmooth(), 12);
    EXPECT_EQ(saved.extThreshold(), 140);
    EXPECT_DOUBLE_EQ(saved.thickness(), 1.5);

    // The interval typed in millimetres lands in points.
    form->init(view.get());
    // savedLayer() has replaced the document, so the layer has to be selected again before the
    // form can edit it.
    view->setSelection({layer()}, true);
    QCoreApplication::processEvents();
    typeInto(field<QDoubleSpinBox>("intervalEdit"), QStringLiteral("2"));
    saved = savedLayer();
    EXPECT_NEAR(saved.interval(), 5.66, 1e-9);
    // The angle from the earlier edit has to survive both the edit of the interval and another
    // round of saving and reading.
    EXPECT_DOUBLE_EQ(saved.angle(), 45.0);

    // The external grid switched off from its box: written, and its
    // controls disabled.
    form->init(view.get());
    view->setSelection({layer()}, true);
    QCoreApplication::processEvents();
    auto* toolBox = page->findChild<QToolBox*>(QStringLiteral("toolBox"));
    // The check box sits on the second page of the tool box, which has to be in front before a
    // click can reach it.
    toolBox->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto* external = field<QCheckBox>("extSwitchedOn");
    QTest::mouseClick(external, Qt::LeftButton, Qt::NoModifier, QPoint(8, external->height() / 2));
    // The controls are checked before savedLayer() runs, so it is the click that disables them and
    // not a reload of the layer.
    EXPECT_FALSE(field<QDoubleSpinBox>("extAngleEdit")->isEnabled());
    EXPECT_FALSE(field<QSpinBox>("extTreshold")->isEnabled());
    EXPECT_FALSE(savedLayer().extIsSwitchedOn());
}

TEST_F(HiddenParamsFormTest, WithoutAHiddenLayerEditsWriteNothing)
{
    // A document whose first object is an ordinary layer section.
    vDocument document(QSizeF(60, 40), 72);
    TLrSection model(QStringLiteral("model"));
    model->addChild(TLrSection(QStringLiteral("plain")));
    document.setModel(model);
    // This replaces the document from the setup, so no hidden layer is left in the view for the
    // form to find.
    view->installDocument(document);
    form->init(view.get());
    view->setSelection({view->model()->childAt(0)}, true);
    QCoreApplication::processEvents();
    typeInto(field<QDoubleSpinBox>("angleEdit"), QStringLiteral("15"));
    // The box itself still accepts the value; what must not happen is a write to the plain
    // section, which the missing render request shows.
    EXPECT_DOUBLE_EQ(field<QDoubleSpinBox>("angleEdit")->value(), 15.0);
    EXPECT_EQ(renders->count(), 0);
}

} // namespace

namespace {

TEST_F(HiddenImagePageTest, AMissingPictureFolderOpensTheDialogAtHomeAndCancelChangesNothing)
{
    struct Row
    {
        const char* name;
        QString stored;
        QString opens;
    };
    // The first folder is never created, so the dialog has to fall back to the home folder. The
    // second exists and has to be used as stored.
    const Row rows[] = {{"missing folder", path(QStringLiteral("gone/away")), QDir::homePath()},
                        {"existing folder", dir.path(), dir.path()}};
    for (const Row& row : rows) {
        QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
            .setValue(QStringLiteral("source_image_path"), row.stored);
        // No file name is given, so the dialog is left by cancelling.
        auto seen = testsupport::answerNextFileDialog(QString());
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(label->width() - 6, label->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_TRUE(seen->answered) << row.name;
        // canonicalPath() resolves links, so a test folder reached through a link still compares
        // equal. For a folder that does not exist it returns an empty string, so a dialog that
        // kept the missing folder would not match home.
        EXPECT_EQ(QDir(seen->folder).canonicalPath(), QDir(row.opens).canonicalPath()) << row.name;
        EXPECT_TRUE(label->isVisible()) << row.name;
        EXPECT_TRUE(page->hiddenImage().isNull()) << row.name;
    }
}

} // namespace
