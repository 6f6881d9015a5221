// Files and pictures dropped on a shown view, the new-project wizard they
// lead to, the place-image dialog's choices with their undo, and the
// question that guards unsaved changes, driven as a person answers them.

#include "DialogTestSupport.h"
#include "ProjectTestSupport.h"

#include "dialogs/PlaceImageDialog.h"
#include "legacy/ZevuroDiziziProjectData.h"
#include "library/PresetsFrame.h"
#include "library/PresetsWidget.h"
#include "library/ProjectWizard.h"
#include "library/WizardPictureFile.h"
#include "library/vPresetTemplate.h"
#include "library/vPresetsPackage.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "support/CanonicalXml.h"
#include "support/RequiredTool.h"
#include "support/WizardPresets.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "rendering/vHiddenLayer.h"
#include "templates/TPict.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <cmath>
#include <memory>

using namespace projecttest;

namespace {

const double PointsPerMillimetre = 72 / 25.4;

// Presses a dialog's OK or Cancel as a person would.
void press(QDialog* dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

void pick(QDialog* dialog, const char* name)
{
    auto* choice = dialog->findChild<QRadioButton*>(QString::fromLatin1(name));
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(choice->isEnabled());
    QTest::mouseClick(choice, Qt::LeftButton, Qt::NoModifier, QPoint(4, choice->height() / 2));
}

// Counts (and closes) every modal dialog of type T that shows while it lives.
template <class T>
class ModalWatch
{
public:
    ModalWatch()
    {
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                ++shown;
                dialog->reject();
            }
        });
        _timer.start(5);
    }
    int shown = 0;

private:
    QTimer _timer;
};

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The signature and a valid header chunk of a PNG picture of the size, and
// nothing behind them: only a reader that decodes would notice.
QByteArray pngHeader(quint32 width, quint32 height)
{
    auto be32 = [](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((v >> (24 - 8 * i)) & 0xff);
        return out;
    };
    QByteArray chunk = QByteArray("IHDR") + be32(width) + be32(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // A scrap of pixel data, so that the header reads as complete.
    const QByteArray data = QByteArray("IDAT") + QByteArray(8, '\x11');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + chunk + be32(crc32(chunk)) + be32(8) + data
           + be32(crc32(data));
}

class Drops : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        vDocument document(QSizeF(60, 40), 72);
        section = TLrSection(document.model());
        original = TPict(solid(Qt::blue, 170, 113), 1.0, 1.0);
        section->setSourcePict(original);
        view->installDocument(document);
        view->updateModel();
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    static QImage solid(const QColor& colour, int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    QString pictureFile(const QString& name, const QColor& colour, int width = 120, int height = 80)
    {
        const QString file = path(name);
        EXPECT_TRUE(solid(colour, width, height).save(file));
        return file;
    }

    // Drops the URLs on the middle of the view, as the window system
    // delivers them; whether the drop was consumed.
    bool drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint where(view->width() / 2, view->height() / 2);
        QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(view.get(), &enter);
        enteredAccepted = enter.isAccepted();
        QDropEvent event(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QCoreApplication::sendEvent(view.get(), &event);
        return event.isAccepted();
    }
    bool dropFile(const QString& file) { return drop({QUrl::fromLocalFile(file)}); }

    QByteArray saved(const QString& name)
    {
        const QString file = path(name);
        EXPECT_TRUE(controller->saveProject(file));
        return testsupport::canonicalXml(readFile(file));
    }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < view->undoStack()->count(); ++i)
            out << view->undoStack()->text(i);
        return out;
    }

    void showWorkspace() { emit vEnvironment::instance()->showWorkspaceRequest(); }

    TLrSection section;
    TPict original;
    bool enteredAccepted = false;
};

} // namespace

TEST_F(Drops, OnlyOneLocalProjectFileRaisesAnOpenRequest)
{
    struct Case
    {
        const char* name;
        QList<QUrl> urls;
        bool opens;
    };
    const QString project = path(QStringLiteral("drawing.strx"));
    const QString upper = path(QStringLiteral("OLD.QLP"));
    const QList<Case> cases = {
        {"one project file", {QUrl::fromLocalFile(project)}, true},
        {"suffix in capitals", {QUrl::fromLocalFile(upper)}, true},
        {"two project files", {QUrl::fromLocalFile(project), QUrl::fromLocalFile(upper)}, false},
        {"a remote file", {QUrl(QStringLiteral("http://example.org/drawing.strx"))}, false},
        {"another suffix", {QUrl::fromLocalFile(path(QStringLiteral("notes.txt")))}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy requests(vEnvironment::instance(), &vEnvironment::openProjectRequest);
        const bool consumed = drop(c.urls);
        EXPECT_TRUE(enteredAccepted);
        EXPECT_EQ(consumed, c.opens);
        ASSERT_EQ(requests.count(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(requests.first().first().toString(), c.urls.first().toLocalFile());
        }
    }
    EXPECT_TRUE(rows().isEmpty());

    // While a wizard is open the drops are its own.
    controller->deactivateDrops();
    QSignalSpy requests(vEnvironment::instance(), &vEnvironment::openProjectRequest);
    EXPECT_FALSE(drop({QUrl::fromLocalFile(project)}));
    EXPECT_EQ(requests.count(), 0);
    controller->activateDrops();
}

// On the welcome page a picture goes straight to the wizard, which owns the
// drops while it is open; accepted, it makes a page the picture's size at
// its resolution with the picture as placeholder source.
TEST_F(Drops, APictureDroppedOnTheWelcomePageStartsANewProjectFromTheWizard)
{
    ASSERT_FALSE(controller->workspaceShown());
    const QString file = pictureFile(QStringLiteral("sea.png"), Qt::red, 600, 300);
    bool dropsDuringWizard = true;
    bool pictureChosen = false;
    QString title;
    dialogtest::whenShown<ProjectWizard>([&](ProjectWizard* wizard) {
        dropsDuringWizard = controller->dropsActive();
        pictureChosen = wizard->imageLoaded;
        title = wizard->windowTitle();
        QTest::mouseClick(wizard->finishButton, Qt::LeftButton);
    });
    {
        ModalWatch<PlaceImageDialog> placeDialogs;
        EXPECT_TRUE(dropFile(file));
        EXPECT_EQ(placeDialogs.shown, 0);
    }
    EXPECT_FALSE(dropsDuringWizard);
    EXPECT_TRUE(pictureChosen);
    EXPECT_EQ(title, QStringLiteral("New project"));
    EXPECT_TRUE(controller->dropsActive());
    EXPECT_TRUE(controller->workspaceShown());

    const vDocument document = view->document();
    ASSERT_NE(document.model(), section);
    // 600 x 300 pixels at 300 dpi, exactly.
    EXPECT_NEAR(document.sizeMM().width(), 600 / 300.0 * 25.4, 1e-9);
    EXPECT_NEAR(document.sizeMM().height(), 300 / 300.0 * 25.4, 1e-9);
    EXPECT_EQ(document.resolutionDPI(), 300);
    EXPECT_FALSE(document.isSigleWorkspace());
    const QList<TGraphicsBase> pictures = document.backgroundPicts();
    ASSERT_EQ(pictures.size(), 1);
    const TPict source(pictures.first());
    EXPECT_EQ(source->caption(), QStringLiteral("__is_empty"));
    EXPECT_EQ(QColor(source.image().pixel(10, 10)), QColor(Qt::red));
    // The picture covers the page: its placed size in points is the page's.
    const QPointF corner = source->transform().map(
        QPointF(source.image().width() / source.hResolution(), source.image().height() / source.hResolution()));
    EXPECT_NEAR(corner.x(), document.sizeMM().width() * PointsPerMillimetre, 1e-6);
    EXPECT_NEAR(corner.y(), document.sizeMM().height() * PointsPerMillimetre, 1e-6);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Drops, ACancelledWizardLeavesTheDocumentAsItWas)
{
    dialogtest::whenShown<ProjectWizard>(
        [](ProjectWizard* wizard) { QTest::mouseClick(wizard->cancelButton, Qt::LeftButton); });
    QSignalSpy hidden(vEnvironment::instance(), &vEnvironment::hideOvershadow);
    emit vEnvironment::instance()->actionWizardRequest(true);
    EXPECT_EQ(view->document().model(), section);
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(controller->workspaceShown());
    EXPECT_TRUE(controller->dropsActive());
}

// New, a picture dropped on the open wizard, Ok: the page is the picture's
// whole millimetres at its guessed resolution and the picture is placed
// onto it. The wizard owns the drops while it is open, the controller after.
TEST_F(Drops, APictureDroppedOnTheOpenWizardMakesTheNewDocument)
{
    const QString file = pictureFile(QStringLiteral("wide.png"), Qt::green, 1000, 500);
    bool taken = false;
    bool controllerDrops = true;
    QSignalSpy workspaceDrops(vEnvironment::instance(), &vEnvironment::imageDroppedToWorkspace);
    dialogtest::whenShown<ProjectWizard>([&](ProjectWizard* wizard) {
        controllerDrops = controller->dropsActive();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(wizard, &enter);
        QDropEvent event(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QCoreApplication::sendEvent(wizard, &event);
        taken = event.isAccepted();
        // A refused picture leaves Ok disabled: close the wizard all the same.
        if (!wizard->finishButton->isEnabled())
            wizard->reject();
        QTest::mouseClick(wizard->finishButton, Qt::LeftButton);
    });
    emit vEnvironment::instance()->actionWizardRequest(true);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(controllerDrops);
    EXPECT_EQ(workspaceDrops.count(), 0);
    EXPECT_TRUE(controller->dropsActive());

    const vDocument document = view->document();
    ASSERT_NE(document.model(), section);
    // 1000 x 500 pixels carry no density: 300 dpi, 84.67 x 42.33 mm.
    EXPECT_EQ(document.resolutionDPI(), 300);
    EXPECT_NEAR(document.sizeMM().width(), 1000 / 300.0 * 25.4, 1e-9);
    EXPECT_NEAR(document.sizeMM().height(), 500 / 300.0 * 25.4, 1e-9);
    const QList<TGraphicsBase> pictures = document.backgroundPicts();
    ASSERT_EQ(pictures.size(), 1);
    const TPict source(pictures.first());
    EXPECT_NEAR(source.hResolution(), 300.0 / 72.0, 1e-12);
    const QTransform tx = source->transform();
    const QPointF corner = tx.map(QPointF(1000 * 72.0 / 300.0, 500 * 72.0 / 300.0));
    EXPECT_NEAR(tx.map(QPointF(0, 0)).x(), 0.0, 1e-9);
    EXPECT_NEAR(tx.map(QPointF(0, 0)).y(), 0.0, 1e-9);
    // The page is the picture's size: the picture lies on it as it is.
    EXPECT_NEAR(corner.x(), 240.0, 1e-6);
    EXPECT_NEAR(corner.y(), 120.0, 1e-6);

    // After the wizard the drops are the controller's again.
    showWorkspace();
    ModalWatch<PlaceImageDialog> placeDialogs;
    EXPECT_TRUE(dropFile(file));
    EXPECT_EQ(placeDialogs.shown, 1);
}

namespace {

// Template parameters the wizard's three edits scale and turn.
const unsigned int IntervalParameter = 0x11000001u;
const unsigned int AngleParameter = 0x11000002u;
const unsigned int MinWidthParameter = 0x13020013u;
const unsigned int MaxWidthParameter = 0x2020000u;

struct TemplateValues
{
    double interval;
    double angle;
    double minWidth;
    double maxWidth;
};

TemplateValues valuesOf(const TGraphicsBase& strokes)
{
    return {strokes->getPropertyDouble(IntervalParameter, 1.0), strokes->getPropertyDouble(AngleParameter, 0.0),
            strokes->getPropertyDouble(MinWidthParameter, 0.0), strokes->getPropertyDouble(MaxWidthParameter, 0.0)};
}

// Types into a spin box as a person does: select all, type, Enter.
void typeInto(QAbstractSpinBox* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Enter);
}

QList<TGraphicsBase> formsIn(const TGraphicsBase& group)
{
    QList<TGraphicsBase> out;
    for (const TGraphicsBase& child : TGraphicsGroup(group)->children())
        if (TObjects::isFreeMesh(child->objectType()))
            out << child;
    return out;
}

} // namespace

// New, a preset picked on the wizard's presets page, the three edits, Ok:
// one step adds a form over the whole page holding copies of the preset's
// templates with the edits baked in and the page as its mask; undo takes
// the form away and redo brings the same file back.
TEST_F(Drops, APresetChosenInTheWizardBecomesAFormOverThePage)
{
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    struct Case
    {
        const char* name;
        bool picture;
        int tab;
        int row;
        const char* interval;
        const char* thickness;
        const char* skew;
    };
    const Case cases[] = {
        {"page, edits untouched", false, 0, 1, "1", "1", "0"},
        {"picture, scaled and turned", true, 1, 2, "2", "0.5", "30"},
        {"picture, finer and thicker", true, 3, 0, "0.25", "3", "-45"},
    };
    const QString file = pictureFile(QStringLiteral("wide.png"), Qt::green, 1000, 500);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        vPresetTemplate chosen;
        QSizeF pageMM;
        dialogtest::whenShown<ProjectWizard>([&](ProjectWizard* wizard) {
            if (c.picture) {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(file)});
                QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(wizard, &enter);
                QDropEvent event(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(wizard, &event);
            } else {
                QTest::mouseClick(wizard->buttonPageDoc, Qt::LeftButton);
            }
            chosen = testsupport::clickWizardPreset(*wizard, c.tab, c.row);
            typeInto(wizard->intervalEdit, QString::fromLatin1(c.interval));
            typeInto(wizard->thicknessEdit, QString::fromLatin1(c.thickness));
            typeInto(wizard->angleEdit, QString::fromLatin1(c.skew));
            pageMM = wizard->documentSize();
            if (!wizard->finishButton->isEnabled() || wizard->preset.isNull())
                wizard->reject();
            QTest::mouseClick(wizard->finishButton, Qt::LeftButton);
        });
        emit vEnvironment::instance()->actionWizardRequest(true);
        ASSERT_FALSE(chosen.isNull());
        // A picture's page is its true size: 1000 x 500 px at 300 dpi.
        const QSizeF expectedMM = c.picture ? QSizeF(1000 * 25.4 / 300, 500 * 25.4 / 300) : QSizeF(85.6, 53.98);
        EXPECT_NEAR(pageMM.width(), expectedMM.width(), 1e-9);
        EXPECT_NEAR(pageMM.height(), expectedMM.height(), 1e-9);

        const vDocument document = view->document();
        ASSERT_NE(document.model(), section);
        EXPECT_EQ(document.backgroundPicts().size(), c.picture ? 1 : 0);
        EXPECT_EQ(rows(), QStringList({QStringLiteral("created with wizard")}));
        const QList<TGraphicsBase> forms = formsIn(document.model());
        ASSERT_EQ(forms.size(), 1);
        const TFreeMesh form(forms.first());

        // The page is the mask: one rectangle, drawn, enabled, not see-through.
        // Mask objects lie in the pixels of the page's picture, which has
        // the page's size at the project's resolution: the rectangle covers
        // all of them (laid in points, it covered a corner of a 300 dpi page).
        EXPECT_TRUE(form->isMaskEnabled());
        EXPECT_FALSE(form->isTransparentMask());
        const QList<TGraphicsBase> mask = form->maskObjects().isNull() ? QList<TGraphicsBase>()
                                                                       : form->maskObjects()->children();
        ASSERT_EQ(mask.size(), 1);
        const QRectF maskBounds = mask.first()->boundingRect();
        const double pixelsPerMM = document.resolutionPXMm();
        EXPECT_NEAR(maskBounds.left(), 0.0, 1e-6);
        EXPECT_NEAR(maskBounds.top(), 0.0, 1e-6);
        EXPECT_NEAR(maskBounds.right(), pageMM.width() * pixelsPerMM, 0.5);
        EXPECT_NEAR(maskBounds.bottom(), pageMM.height() * pixelsPerMM, 0.5);

        // Fresh copies of the preset's templates with the edits baked in;
        // the form's own multipliers are back at rest.
        const double interval = QString::fromLatin1(c.interval).toDouble();
        const double thickness = QString::fromLatin1(c.thickness).toDouble();
        const double skew = QString::fromLatin1(c.skew).toDouble();
        const QList<TGraphicsBase> expected = chosen.templates();
        const QList<TGraphicsBase> made = TGraphicsGroup(form)->children();
        ASSERT_EQ(made.size(), expected.size());
        ASSERT_FALSE(made.isEmpty());
        for (int i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(made[i]->objectType(), expected[i]->objectType());
            for (const TGraphicsBase& own : chosen->templatesGroup()->children())
                EXPECT_NE(made[i].data(), own.data());
            const TemplateValues was = valuesOf(expected[i]);
            const TemplateValues is = valuesOf(made[i]);
            EXPECT_NEAR(is.interval, was.interval * interval, 1e-9);
            EXPECT_NEAR(is.minWidth, was.minWidth * thickness, 1e-9);
            EXPECT_NEAR(is.maxWidth, was.maxWidth * thickness, 1e-9);
            EXPECT_NEAR(is.angle, was.angle - skew, 1e-9);
        }
        EXPECT_DOUBLE_EQ(form->intervalMul(), 1.0);
        EXPECT_DOUBLE_EQ(form->thicknessMul(), 1.0);
        EXPECT_DOUBLE_EQ(form->rotationMul(), 0.0);

        const QByteArray withForm = saved(QStringLiteral("form%1.strx").arg(n));
        view->undo();
        EXPECT_TRUE(formsIn(document.model()).isEmpty());
        const QByteArray without = saved(QStringLiteral("without%1.strx").arg(n));
        EXPECT_NE(without, withForm);
        EXPECT_FALSE(without.contains("FreeMesh"));
        view->redo();
        EXPECT_EQ(formsIn(document.model()), forms);
        EXPECT_EQ(saved(QStringLiteral("redone%1.strx").arg(n)), withForm);
    }
}

// A wizard that adds to the open project (its flag cleared, as the slot for
// that does) puts the form into the current section when no picture was
// chosen, else into a new "Layer" section whose own picture is the chosen
// one on the open page; undo gives back the file as it was.
TEST_F(Drops, APresetAddedToTheOpenProjectGoesToTheSectionOrANewLayer)
{
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    struct Case
    {
        const char* name;
        bool picture;
    };
    const Case cases[] = {{"no picture: the current section", false}, {"a picture: a new layer", true}};
    showWorkspace();
    // The layer list expands the root of every document it is given, so an
    // open project always has it expanded; the wizard's own expanding of the
    // root (outside the undo step) must find it so here too.
    section->setExpanded(true);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QByteArray before = saved(QStringLiteral("before%1.strx").arg(n));
        // The stack's index, not its count: the step undone in the row
        // before is still counted until the next push drops it.
        const int undoBase = view->undoStack()->index();
        vPresetTemplate chosen;
        dialogtest::whenShown<ProjectWizard>([&](ProjectWizard* wizard) {
            if (c.picture) {
                QMimeData data;
                data.setImageData(solid(Qt::green, 1000, 500));
                QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(wizard, &enter);
                QDropEvent event(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(wizard, &event);
            } else {
                QTest::mouseClick(wizard->buttonPageDoc, Qt::LeftButton);
            }
            wizard->forNewProject = false;
            chosen = testsupport::clickWizardPreset(*wizard, 0, 0);
            if (!wizard->finishButton->isEnabled() || wizard->preset.isNull())
                wizard->reject();
            QTest::mouseClick(wizard->finishButton, Qt::LeftButton);
        });
        emit vEnvironment::instance()->actionWizardRequest(false);
        ASSERT_FALSE(chosen.isNull());
        ASSERT_EQ(view->document().model(), section);
        ASSERT_EQ(view->undoStack()->count(), undoBase + 1);
        EXPECT_EQ(view->undoStack()->text(undoBase), QStringLiteral("created with wizard"));
        ASSERT_EQ(section->getChildsCount(), 1);
        const TGraphicsBase added = section->childAt(0);
        TGraphicsBase form = added;
        if (c.picture) {
            ASSERT_TRUE(TObjects::isSection(added->objectType()));
            EXPECT_EQ(added->caption(), QStringLiteral("Layer"));
            const TPict own = TLrSection(added).sourcePict(false);
            ASSERT_FALSE(own.isNull());
            // The open page (60 x 40 mm at 72 dpi) with the picture on it.
            EXPECT_NEAR(own.image().width(), 60 / 25.4 * 72, 1.0);
            EXPECT_EQ(QColor(own.image().pixel(5, 5)), QColor(Qt::green));
            const QList<TGraphicsBase> forms = formsIn(added);
            ASSERT_EQ(forms.size(), 1);
            form = forms.first();
        }
        ASSERT_TRUE(TObjects::isFreeMesh(form->objectType()));
        EXPECT_EQ(TGraphicsGroup(form)->getChildsCount(), chosen.templates().size());
        EXPECT_EQ(view->selection(false)->children(), QList<TGraphicsBase>({form}));
        EXPECT_EQ(section.sourcePict(false), original);

        view->undo();
        EXPECT_EQ(section->getChildsCount(), 0);
        EXPECT_EQ(saved(QStringLiteral("undone%1.strx").arg(n)), before);
    }
}

// "Replace Current" gives the layer a page-sized copy of the picture as one
// step; undo gives back the old picture and the file as it was.
TEST_F(Drops, ReplaceCurrentThenUndoGivesBackTheOldPicture)
{
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    showWorkspace();
    const QByteArray before = saved(QStringLiteral("before.strx"));
    ASSERT_FALSE(before.isEmpty());
    const QString file = pictureFile(QStringLiteral("green.png"), Qt::green, 50, 40);
    bool offered[3] = {false, false, false};
    dialogtest::whenShown<PlaceImageDialog>([&](PlaceImageDialog* dialog) {
        offered[0] = dialog->findChild<QRadioButton*>(QStringLiteral("newProject"))->isEnabled();
        offered[1] = dialog->findChild<QRadioButton*>(QStringLiteral("replaceCurrent"))->isEnabled();
        offered[2] = dialog->findChild<QRadioButton*>(QStringLiteral("createLayer"))->isEnabled();
        pick(dialog, "replaceCurrent");
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(dropFile(file));
    EXPECT_TRUE(offered[0] && offered[1] && offered[2]);
    EXPECT_EQ(rows(), QStringList({QStringLiteral("replace source")}));
    const TPict replaced = section.sourcePict(false);
    ASSERT_FALSE(replaced.isNull());
    ASSERT_NE(replaced, original);
    // The page, 60 x 40 mm at 72 dpi, white where the picture does not reach.
    const QImage page = replaced.image();
    EXPECT_NEAR(page.width(), 60 / 25.4 * 72, 1.0);
    EXPECT_EQ(QColor(page.pixel(10, 10)), QColor(Qt::green));
    EXPECT_EQ(QColor(page.pixel(page.width() - 3, page.height() - 3)), QColor(Qt::white));
    EXPECT_NE(saved(QStringLiteral("after.strx")), before);

    view->undo();
    EXPECT_EQ(section.sourcePict(false), original);
    EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
}

TEST_F(Drops, NewLayerAddsASectionWithThePageSizedPicture)
{
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    showWorkspace();
    const QByteArray before = saved(QStringLiteral("before.strx"));
    dialogtest::whenShown<PlaceImageDialog>([&](PlaceImageDialog* dialog) {
        pick(dialog, "createLayer");
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(dropFile(pictureFile(QStringLiteral("yellow.png"), Qt::yellow, 30, 30)));
    EXPECT_EQ(rows(), QStringList({QStringLiteral("create layer")}));
    ASSERT_EQ(section->getChildsCount(), 1);
    const TGraphicsBase added = section->childAt(0);
    ASSERT_TRUE(TObjects::isSection(added->objectType()));
    const TPict picture = TLrSection(added).sourcePict(false);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QColor(picture.image().pixel(5, 5)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(picture.image().pixel(40, 40)), QColor(Qt::white));
    EXPECT_EQ(view->selection(false)->children(), QList<TGraphicsBase>({added}));
    // The section's own picture is untouched.
    EXPECT_EQ(section.sourcePict(false), original);

    view->undo();
    EXPECT_EQ(section->getChildsCount(), 0);
    EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
}

// Cancel in the place-image dialog, whatever was clicked first, leaves the
// project as it was: no entry, no new layer, the same picture, no wizard.
TEST_F(Drops, CancelInThePlaceDialogLeavesTheProjectAsItWas)
{
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    showWorkspace();
    const QByteArray before = saved(QStringLiteral("before.strx"));
    for (const char* clicked : {"newProject", "createLayer", "replaceCurrent"}) {
        SCOPED_TRACE(clicked);
        bool seen = false;
        dialogtest::whenShown<PlaceImageDialog>([&](PlaceImageDialog* dialog) {
            seen = true;
            pick(dialog, clicked);
            press(dialog, QDialogButtonBox::Cancel);
        });
        ModalWatch<ProjectWizard> wizards;
        EXPECT_TRUE(dropFile(pictureFile(QStringLiteral("cyan.png"), Qt::cyan, 30, 30)));
        EXPECT_TRUE(seen);
        EXPECT_EQ(wizards.shown, 0);
        EXPECT_TRUE(rows().isEmpty());
        EXPECT_EQ(section->getChildsCount(), 0);
        EXPECT_EQ(section.sourcePict(false), original);
        EXPECT_EQ(saved(QStringLiteral("after.strx")), before);
    }
}

// A picture that cannot be read, or whose header announces more pixels than
// the program takes, is reported and changes nothing: no dialog, no step,
// no white page as the new source.
TEST_F(Drops, APictureThatCannotBeReadIsReportedAndChangesNothing)
{
    showWorkspace();
    const QString broken = path(QStringLiteral("broken.png"));
    ASSERT_TRUE(writeFile(broken, QByteArray("\x89PNG\r\n\x1a\nthis is no picture", 26)));
    const QString huge = path(QStringLiteral("huge.png"));
    ASSERT_TRUE(writeFile(huge, pngHeader(40000, 40000)));
    const QString vast = path(QStringLiteral("vast.png"));
    ASSERT_TRUE(writeFile(vast, pngHeader(20000, 20000)));

    struct Case
    {
        QString file;
        const char* says;
    };
    for (const Case& c : {Case{broken, "Cannot read"}, Case{huge, "too large"}, Case{vast, "too large"}}) {
        SCOPED_TRACE(c.file.toStdString());
        warnings.clear();
        ModalWatch<QDialog> dialogs;
        EXPECT_TRUE(dropFile(c.file));
        EXPECT_EQ(dialogs.shown, 0);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(QLatin1String(c.says))) << warnings.first().toStdString();
        EXPECT_TRUE(rows().isEmpty());
        EXPECT_EQ(section.sourcePict(false), original);
    }
}

// Drops and the wizards keep one limit with one message: a picture the
// wizard opens is taken when dropped, one it refuses is refused in the same
// words.
TEST_F(Drops, ADroppedPictureMeetsTheWizardsLimit)
{
    showWorkspace();
    struct Case
    {
        const char* name;
        QSize size;
        bool header;
    };
    // 31000 px a side passed the wizard and not the drops; 40000 and
    // 20000 x 20000 (more than 2^28 pixels) pass neither.
    for (const Case& c : {Case{"wide.png", QSize(31000, 3), false}, Case{"huge.png", QSize(40000, 40000), true},
                          Case{"vast.png", QSize(20000, 20000), true}}) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        if (c.header)
            ASSERT_TRUE(writeFile(file, pngHeader(c.size.width(), c.size.height())));
        else
            ASSERT_TRUE(solid(Qt::green, c.size.width(), c.size.height()).save(file));
        QImage image;
        QString wizardSays;
        const bool wizardTakes = WizardPictureFile::read(file, image, wizardSays);
        image = QImage();
        EXPECT_EQ(wizardTakes, !c.header);

        warnings.clear();
        ModalWatch<PlaceImageDialog> asked;
        EXPECT_TRUE(dropFile(file));
        if (wizardTakes) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('|').toStdString();
            EXPECT_EQ(asked.shown, 1);
        } else {
            EXPECT_EQ(asked.shown, 0);
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings.first().endsWith(QStringLiteral(": ") + wizardSays))
                << warnings.first().toStdString() << " / " << wizardSays.toStdString();
        }
        EXPECT_TRUE(rows().isEmpty());
    }
}

// Save clears the modified flag only once the file is written: a cancelled
// Save As keeps the changes marked as unsaved.
TEST_F(Drops, TheUnsavedChangesQuestion)
{
    struct Case
    {
        const char* name;
        QMessageBox::StandardButton answer;
        QString saveAs;
        bool result;
        bool stillModified;
    };
    const QList<Case> cases = {
        {"discard", QMessageBox::Discard, QString(), true, false},
        {"cancel", QMessageBox::Cancel, QString(), false, true},
        {"save, Save As cancelled", QMessageBox::Save, QString(), false, true},
        {"save", QMessageBox::Save, path(QStringLiteral("kept.strx")), true, false},
    };
    view->setHasChanges(false);
    EXPECT_TRUE(controller->checkSaveChanges());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setHasChanges(true);
        saveAnswer = c.saveAs;
        QString text, informative;
        bool saveIsDefault = false;
        dialogtest::whenShown<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            informative = box->informativeText();
            saveIsDefault = box->defaultButton() == box->button(QMessageBox::Save);
            QTest::mouseClick(box->button(c.answer), Qt::LeftButton);
        });
        EXPECT_EQ(controller->checkSaveChanges(), c.result);
        EXPECT_EQ(text, QStringLiteral("The document has been modified."));
        EXPECT_EQ(informative, QStringLiteral("Do you want to save your changes?"));
        EXPECT_TRUE(saveIsDefault);
        EXPECT_EQ(view->hasChanges(), c.stillModified);
    }
    EXPECT_FALSE(readFile(path(QStringLiteral("kept.strx"))).isEmpty());
}

// "New Project" in the place-image dialog asks about unsaved changes first;
// Cancel there ends everything.
TEST_F(Drops, NewProjectFromADropAsksAboutUnsavedChangesFirst)
{
    showWorkspace();
    view->setHasChanges(true);
    bool asked = false;
    dialogtest::whenShown<PlaceImageDialog>([&](PlaceImageDialog* dialog) {
        pick(dialog, "newProject");
        dialogtest::whenShown<QMessageBox>([&](QMessageBox* box) {
            asked = true;
            QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        });
        press(dialog, QDialogButtonBox::Ok);
    });
    ModalWatch<ProjectWizard> wizards;
    EXPECT_TRUE(dropFile(pictureFile(QStringLiteral("pink.png"), Qt::magenta)));
    EXPECT_TRUE(asked);
    EXPECT_EQ(wizards.shown, 0);
    EXPECT_EQ(view->document().model(), section);
    EXPECT_TRUE(view->hasChanges());
}

// A document whose model is no layer has no layer to take the picture:
// only a new project is offered.
class NoLayer : public ControllerFixture
{
};

TEST_F(NoLayer, OnlyANewProjectIsOfferedForADroppedPicture)
{
    vDocument document(QSizeF(40, 30), 72);
    document.setModel(TStrokesGroup());
    view->installDocument(document);
    emit vEnvironment::instance()->showWorkspaceRequest();
    bool enabled[3] = {true, true, true};
    dialogtest::whenShown<PlaceImageDialog>([&](PlaceImageDialog* dialog) {
        enabled[0] = dialog->findChild<QRadioButton*>(QStringLiteral("newProject"))->isEnabled();
        enabled[1] = dialog->findChild<QRadioButton*>(QStringLiteral("replaceCurrent"))->isEnabled();
        enabled[2] = dialog->findChild<QRadioButton*>(QStringLiteral("createLayer"))->isEnabled();
        EXPECT_EQ(dialog->action(), int(PlaceImageDialog::NewProject));
        press(dialog, QDialogButtonBox::Cancel);
    });
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    emit vEnvironment::instance()->imageObjectDroppedToWorkspace(picture);
    EXPECT_TRUE(enabled[0]);
    EXPECT_FALSE(enabled[1]);
    EXPECT_FALSE(enabled[2]);
    EXPECT_EQ(view->undoStack()->count(), 0);
}

TEST_F(Drops, AHiddenImageRequestMakesADocumentWithTheLayerAndItsTwoPictures)
{
    auto request = [] {
        ZevuroDiziziProjectData r;
        r.size = QSizeF(60, 40);
        r.dpi = 150;
        r.interval = 4;
        r.angle = 30;
        r.sourceImage = solid(Qt::gray, 200, 100);
        r.hiddenImage = solid(Qt::black, 300, 150);
        r.hiddenImage.setDotsPerMeterX(qRound(300 / 0.0254));
        r.hiddenImage.setDotsPerMeterY(qRound(300 / 0.0254));
        return r;
    };
    vEnvironment* hub = vEnvironment::instance();

    // Requests the document cannot be made from change nothing.
    const struct
    {
        const char* name;
        void (*spoil)(ZevuroDiziziProjectData&);
    } refused[] = {
        {"no source picture", [](ZevuroDiziziProjectData& r) { r.sourceImage = QImage(); }},
        {"no hidden picture", [](ZevuroDiziziProjectData& r) { r.hiddenImage = QImage(); }},
        {"no resolution", [](ZevuroDiziziProjectData& r) { r.dpi = 0; }},
        {"no page size", [](ZevuroDiziziProjectData& r) { r.size = QSizeF(-1, -1); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ZevuroDiziziProjectData r = request();
        c.spoil(r);
        QSignalSpy renders(hub, SIGNAL(startRender()));
        const void* before = view->document().data();
        emit hub->newZevuroDiziziProjectRequest(&r);
        EXPECT_EQ(view->document().data(), before);
        EXPECT_EQ(renders.count(), 0);
    }

    // Hidden pictures of 300 dpi, of 100 dpi and without a resolution: the
    // scale is the resolution over 72 in whole steps, and at least 1.
    const struct
    {
        int dpi; // 0: none stored
        double scale;
    } scales[] = {{300, 4.0}, {100, 1.0}, {0, 1.0}};
    for (const auto& c : scales) {
        SCOPED_TRACE(c.dpi);
        ZevuroDiziziProjectData r = request();
        if (c.dpi == 0) {
            r.hiddenImage = QImage(300, 150, QImage::Format_ARGB32);
            r.hiddenImage.fill(Qt::black);
            r.hiddenImage.setDotsPerMeterX(0);
        } else {
            r.hiddenImage.setDotsPerMeterX(qRound(c.dpi / 0.0254));
        }
        QSignalSpy renders(hub, SIGNAL(startRender()));
        QSignalSpy workspace(hub, SIGNAL(updateWorkspace()));
        emit hub->newZevuroDiziziProjectRequest(&r);
        EXPECT_EQ(renders.count(), 1);
        EXPECT_EQ(workspace.count(), 1);

        const vDocument document = view->document();
        EXPECT_EQ(document->sizeMM(), QSizeF(60, 40));
        EXPECT_EQ(document->dpi(), 150.0);

        // The source picture lies exactly on the page.
        const QList<TGraphicsBase> backgrounds = document->backgroundPicts();
        ASSERT_EQ(backgrounds.size(), 1);
        const QRectF page(0, 0, 60 * PointsPerMillimetre, 40 * PointsPerMillimetre);
        const QRectF own = backgrounds.first()->boundingRect();
        const QTransform placed = backgrounds.first()->transform();
        EXPECT_NEAR(page.width(), document->boundingRect().width(), 0.5);
        const QPointF corners[][2] = {{own.topLeft(), document->boundingRect().topLeft()},
                                      {own.bottomRight(), document->boundingRect().bottomRight()},
                                      {own.topRight(), document->boundingRect().topRight()}};
        for (const auto& corner : corners) {
            EXPECT_NEAR(placed.map(corner[0]).x(), corner[1].x(), 1e-6);
            EXPECT_NEAR(placed.map(corner[0]).y(), corner[1].y(), 1e-6);
        }

        // One hidden-image layer holding the second picture at its scale.
        const TGraphicsGroup model(document.model());
        ASSERT_EQ(model->getChildsCount(), 1);
        const vHiddenLayer layer(model->childAt(0));
        ASSERT_NE(layer.hiddenData(), nullptr);
        const TPict hidden = layer.hiddenPict();
        ASSERT_FALSE(hidden.isNull());
        EXPECT_EQ(hidden->hResolution(), c.scale);
        EXPECT_EQ(hidden->vResolution(), c.scale);
        EXPECT_EQ(hidden->image().size(), QSize(300, 150));
        EXPECT_DOUBLE_EQ(layer.angle(), 30.0);
    }
}
