// Pictures in the window: Place Image into the active layer section, the
// picture frame of Transform Image, the pictures of a template, Clear All
// Images and the Background menu, on the example project opened in a real
// window and driven through the actions, dialogs and keys a user would use.

#include "MainWindowTestSupport.h"

#include "ExampleProject.h"

#include "support/ViewFramebuffer.h"
#include "support/WindowFocus.h"

#include "dialogs/SourceImagesForm.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TBigPict.h"
#include "templates/TPict.h"
#include "tools/vAbstractTool.h"
#include "view/vGLWidget.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QUndoStack>

#include <cmath>

namespace {

using namespace windowtest;

constexpr unsigned int TransformControl = AbstractToolData::TransformControl;
constexpr unsigned int DashesPicture = 0x11000104u;
constexpr unsigned int IntervalPicture = 0x11000101u;

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Presses `button` on every message box that opens while it lives, from
// whatever nested event loop shows it, and keeps what each said. It never
// gives up while the case runs: a box that comes late is still answered.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button)
    {
        _poll.setInterval(10);
        QObject::connect(&_poll, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || _answering)
                return;
            _answering = true;
            seen.append({true, box->windowTitle(), box->text()});
            if (QAbstractButton* pressed = box->button(button))
                pressed->click();
            else
                box->reject();
            _answering = false;
        });
        _poll.start();
    }

    QList<Answered> seen;

private:
    QTimer _poll;
    bool _answering = false;
};

class MainWindowPictures : public MainWindowTest
{
protected:
    // The example, with a second layer section beside its form: the section
    // holds a free mesh of its own. Both forms carry pictures of their own.
    void openWithSecondSection()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        root = TGraphicsGroup(view->document().model());
        ASSERT_FALSE(root.isNull());
        ASSERT_TRUE(TObjects::isSection(root->objectType()));
        first = root->childAt(0);
        ASSERT_TRUE(TObjects::isFreeMesh(first->objectType()));
        TStrokesGroup(first)->setOwnSourcePict(TPict(solid(8, 8, Qt::red), 1.0, 1.0));

        section = TLrSection();
        root->addChild(section);
        TFreeMesh mesh(QRectF(0, 0, 100, 100));
        mesh->addTemplate(TLinearStrokesTemplate());
        TGraphicsGroup(section)->addChild(mesh);
        second = mesh;
        TStrokesGroup(second)->setOwnSourcePict(TPict(solid(8, 8, Qt::green), 1.0, 1.0));
        firstOwn = TStrokesGroup(first)->ownSourcePict();
        secondOwn = TStrokesGroup(second)->ownSourcePict();
        view->setActiveLayer(TLayer(section));
        view->updateModel();
    }

    QUndoStack* undo() const { return view->undoStack(); }

    void select(const QList<TGraphicsBase>& objects)
    {
        view->setSelection(objects, true);
        QCoreApplication::processEvents();
    }

    // A PNG that states its resolution.
    QString writePng(const QString& name, int dpi, QColor colour = Qt::darkCyan)
    {
        QImage image = solid(60, 40, colour);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QString file = path(name);
        EXPECT_TRUE(image.save(file, "PNG"));
        return file;
    }

    // Chooses the file in Place Image's dialog; true when the dialog came.
    bool placeImage(const QString& file)
    {
        auto dialog = answerNextFileDialog(file);
        action("actionPlace_Image")->trigger();
        QCoreApplication::processEvents();
        lastDialogTitle = dialog->title;
        lastDialogFolder = dialog->folder;
        return dialog->seen;
    }

    vGLWidget* view = nullptr;
    TGraphicsGroup root;
    TGraphicsBase first;
    TGraphicsBase second;
    TLrSection section;
    TPict firstOwn;
    TPict secondOwn;
    QString lastDialogTitle;
    QString lastDialogFolder;
};

TEST_F(MainWindowPictures, PlaceImageIsOneStepInTheActiveSectionOnly)
{
    openWithSecondSection();
    // The example's document has a picture: its resolution is the one the
    // placed picture takes, whatever the file states.
    const TPict page = view->document().documentPict();
    ASSERT_FALSE(page.isNull());
    projectStore().setValue(QStringLiteral("source_image_path"), files.path());
    const QString file = writePng(QStringLiteral("scan300.png"), 300);
    const int steps = undo()->count();
    view->setHasChanges(false);

    ASSERT_TRUE(placeImage(file));
    EXPECT_EQ(lastDialogTitle, QStringLiteral("Load image"));
    EXPECT_EQ(QDir(lastDialogFolder), QDir(files.path()));

    TLayer active;
    ASSERT_TRUE(view->getActiveLayer(active));
    const TLrSection target(active);
    const TPict placed = target.sourcePict(false);
    ASSERT_FALSE(placed.isNull());
    EXPECT_NEAR(placed.hResolution(), page.hResolution(), 1e-9);
    EXPECT_NEAR(placed.vResolution(), page.vResolution(), 1e-9);
    EXPECT_EQ(placed->caption(), QStringLiteral("scan300.png"));
    EXPECT_TRUE(placed->isLocked());

    ASSERT_EQ(undo()->count(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("place image"));
    EXPECT_TRUE(view->hasChanges());
    EXPECT_EQ(QDir(projectStore().value(QStringLiteral("source_image_path")).toString()), QDir(files.path()));

    action("actionUndo")->trigger();
    EXPECT_NE(target.sourcePict(false).data(), placed.data());
    action("actionRedo")->trigger();
    EXPECT_EQ(target.sourcePict(false).data(), placed.data());
}

// A page too large for a page picture leaves the document without one: the
// placed picture then takes the resolution its file states. The section is
// made the active one the way a user does it, by selecting a form in it; the
// forms of that section drop their own pictures to follow the new one, those
// of the other section keep theirs.
TEST_F(MainWindowPictures, PlacedIntoADocumentWithoutAPictureTheFileResolutionHoldsAndOnlyTheActiveSectionFollows)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    view = window->view();
    const vDocument document(QSizeF(5000, 5000), 300);
    ASSERT_TRUE(document.documentPict().isNull());
    const TLrSection outer(document.model());
    ASSERT_FALSE(outer.isNull());
    TFreeMesh outerForm(QRectF(0, 0, 100, 100));
    outerForm->addTemplate(TLinearStrokesTemplate());
    TGraphicsGroup(outer)->addChild(outerForm);
    TLrSection inner;
    TGraphicsGroup(outer)->addChild(inner);
    TFreeMesh innerForm(QRectF(200, 0, 100, 100));
    innerForm->addTemplate(TLinearStrokesTemplate());
    TGraphicsGroup(inner)->addChild(innerForm);
    const TPict outerOwn(solid(8, 8, Qt::red), 1.0, 1.0);
    const TPict innerOwn(solid(8, 8, Qt::green), 1.0, 1.0);
    TStrokesGroup(outerForm)->setOwnSourcePict(outerOwn);
    TStrokesGroup(innerForm)->setOwnSourcePict(innerOwn);
    view->installDocument(document);
    ASSERT_TRUE(view->document().documentPict().isNull());
    select({innerForm});
    TLayer active;
    ASSERT_TRUE(view->getActiveLayer(active));
    ASSERT_TRUE(active == inner);

    projectStore().setValue(QStringLiteral("source_image_path"), files.path());
    ASSERT_TRUE(placeImage(writePng(QStringLiteral("scan300.png"), 300)));
    const TPict placed = inner.sourcePict(false);
    ASSERT_FALSE(placed.isNull());
    EXPECT_NEAR(placed.hResolution(), 300.0 / 72.0, 1e-9);
    EXPECT_NEAR(placed.vResolution(), 300.0 / 72.0, 1e-9);
    EXPECT_EQ(placed.image().size(), QSize(60, 40));
    // The active section's form follows the section's picture ...
    EXPECT_TRUE(TStrokesGroup(innerForm)->ownSourcePict().isNull());
    // ... the other section and its form keep what they had.
    EXPECT_TRUE(outer.sourcePict(false).isNull());
    EXPECT_EQ(TStrokesGroup(outerForm)->ownSourcePict().data(), outerOwn.data());

    action("actionUndo")->trigger();
    EXPECT_TRUE(inner.sourcePict(false).isNull());
    EXPECT_EQ(TStrokesGroup(innerForm)->ownSourcePict().data(), innerOwn.data());
    EXPECT_EQ(TStrokesGroup(outerForm)->ownSourcePict().data(), outerOwn.data());
}

TEST_F(MainWindowPictures, UnreadablePictureFilesAreRefusedWithAMessage)
{
    openWithSecondSection();
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        solid(60, 40, Qt::blue).save(&buffer, "PNG");
    }
    // A PNG header that claims 60000 x 60000 pixels over a few bytes.
    QByteArray huge = png.left(33);
    huge[16] = char(0x00), huge[17] = char(0x00), huge[18] = char(0xea), huge[19] = char(0x60);
    huge[20] = char(0x00), huge[21] = char(0x00), huge[22] = char(0xea), huge[23] = char(0x60);
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool exists;
    } cases[] = {
        {"empty.png", QByteArray(), true},
        {"text.png", "this is no picture", true},
        {"truncated.png", png.left(png.size() / 2), true},
        {"huge.png", huge, true},
        {"missing.png", QByteArray(), false},
    };
    const int steps = undo()->count();
    view->setHasChanges(false);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QString file = path(QString::fromLatin1(test.name));
        if (test.exists) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(test.bytes);
        }
        // Every file is loaded as Place Image's dialog hands it over (the
        // dialog itself is tested with Place Image above); the message is answered
        // whenever it comes, however slowly a loaded machine brings it up.
        BoxAnswerer boxes(QMessageBox::Ok);
        QMetaObject::invokeMethod(window.get(), "_load_image", Q_ARG(QString, file));
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Place Image"));
        EXPECT_TRUE(boxes.seen.first().text.contains(QFileInfo(file).fileName()))
            << boxes.seen.first().text.toStdString();
        EXPECT_TRUE(section.sourcePict(false).isNull());
        EXPECT_EQ(TStrokesGroup(second)->ownSourcePict().data(), secondOwn.data());
        EXPECT_EQ(undo()->count(), steps);
        EXPECT_FALSE(view->hasChanges());
    }
}

TEST_F(MainWindowPictures, ClearAllImagesIsOneStepThatUndoRestores)
{
    openWithSecondSection();
    const TPict sectionPicture(solid(10, 10, Qt::yellow), 1.0, 1.0);
    section.setSourcePict(sectionPicture);
    const TGraphicsBase strokesTemplate = TGraphicsGroup(second)->childAt(0);
    ASSERT_TRUE(TObjects::isStrokesTemplate(strokesTemplate->objectType()));
    const TPict dashes(solid(4, 4, Qt::gray), 1.0, 1.0);
    strokesTemplate->setPropertyObject(DashesPicture, dashes);
    const int steps = undo()->count();
    view->setHasChanges(false);

    select({section});
    action("actionClear_All")->trigger();
    EXPECT_TRUE(section.sourcePict(false).isNull());
    EXPECT_TRUE(TStrokesGroup(second)->ownSourcePict().isNull()) << "a free mesh drops its own picture";
    vxGraphics left;
    EXPECT_FALSE(strokesTemplate->getPropertyObject(DashesPicture, left));
    EXPECT_EQ(TStrokesGroup(first)->ownSourcePict().data(), firstOwn.data()) << "not selected";
    ASSERT_EQ(undo()->count(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("clear all images"));
    EXPECT_TRUE(view->hasChanges());

    action("actionUndo")->trigger();
    EXPECT_EQ(section.sourcePict(false).data(), sectionPicture.data());
    EXPECT_EQ(TStrokesGroup(second)->ownSourcePict().data(), secondOwn.data());
    ASSERT_TRUE(strokesTemplate->getPropertyObject(DashesPicture, left));
    EXPECT_EQ(left.data(), dashes.data());

    // A selection without any picture leaves no step behind.
    action("actionRedo")->trigger();
    const int after = undo()->count();
    action("actionClear_All")->trigger();
    EXPECT_EQ(undo()->count(), after);
}

TEST_F(MainWindowPictures, TemplatePictureEditIsOneStepOnTheTemplate)
{
    openWithSecondSection();
    const TGraphicsBase strokesTemplate = TGraphicsGroup(second)->childAt(0);
    const int steps = undo()->count();
    view->setHasChanges(false);
    select({strokesTemplate});

    // No picture of its own: the dialog shows the group's, and Apply makes
    // the result the template's own dashes picture.
    QSize shown;
    onNextModal<SourceImagesForm>([&shown](SourceImagesForm* form) {
        auto* channel = form->findChild<QComboBox*>(QStringLiteral("channelCombo"));
        channel->setCurrentIndex(1);
        shown = form->modified().isNull() ? QSize() : form->modified().image().size();
        form->findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
    });
    action("actionDashes")->trigger();
    EXPECT_EQ(shown, QSize(8, 8));
    vxGraphics stored;
    ASSERT_TRUE(strokesTemplate->getPropertyObject(DashesPicture, stored));
    // Red made grey: the green picture of the group has no red at all.
    const QImage grey = TPict(stored).image();
    EXPECT_EQ(qRed(grey.pixel(4, 4)), 0);
    EXPECT_FALSE(strokesTemplate->getPropertyObject(IntervalPicture, stored));
    ASSERT_EQ(undo()->count(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("dashes"));
    EXPECT_TRUE(view->hasChanges());
    action("actionUndo")->trigger();
    EXPECT_FALSE(strokesTemplate->getPropertyObject(DashesPicture, stored));

    // Cancel changes nothing.
    onNextModal<SourceImagesForm>(
        [](SourceImagesForm* form) { form->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click(); });
    action("actionContinuity")->trigger();
    EXPECT_FALSE(strokesTemplate->getPropertyObject(IntervalPicture, stored));
    EXPECT_EQ(undo()->count(), steps + 1);
}

// Reset then Apply in the dialog takes the template's own picture away, as
// one step that undo gives back; a picture adjusted with the keyboard comes
// back with the resolutions it had.
TEST_F(MainWindowPictures, ResetThenApplyRemovesTheTemplatesOwnPicture)
{
    openWithSecondSection();
    const TGraphicsBase strokesTemplate = TGraphicsGroup(second)->childAt(0);
    ASSERT_TRUE(TObjects::isStrokesTemplate(strokesTemplate->objectType()));
    const TPict dashes(solid(12, 12, Qt::gray), 300 / 72.0, 300 / 72.0);
    strokesTemplate->setPropertyObject(DashesPicture, dashes);
    const int steps = undo()->count();
    select({strokesTemplate});

    // Blurred by one step of the slider's arrow key, then applied.
    onNextModal<SourceImagesForm>([](SourceImagesForm* form) {
        auto* slider = form->findChild<QSlider*>(QStringLiteral("horizontalSlider"));
        if (!testsupport::focusAndWait(*slider))
            ADD_FAILURE() << "the slider never took the keyboard";
        QTest::keyClick(slider, Qt::Key_Right);
        form->findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
    });
    action("actionDashes")->trigger();
    vxGraphics stored;
    ASSERT_TRUE(strokesTemplate->getPropertyObject(DashesPicture, stored));
    ASSERT_NE(stored.data(), dashes.data());
    EXPECT_EQ(TPict(stored).processInfo().blur, 1);
    EXPECT_DOUBLE_EQ(TPict(stored).hResolution(), dashes.hResolution());
    EXPECT_EQ(TPict(stored).image().size(), QSize(12, 12));
    EXPECT_EQ(undo()->count(), steps + 1);

    onNextModal<SourceImagesForm>([](SourceImagesForm* form) {
        form->findChild<QPushButton*>(QStringLiteral("resetButton"))->click();
        form->findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
    });
    action("actionDashes")->trigger();
    EXPECT_FALSE(strokesTemplate->getPropertyObject(DashesPicture, stored));
    ASSERT_EQ(undo()->count(), steps + 2);
    EXPECT_EQ(undo()->text(steps + 1), QStringLiteral("dashes"));
    action("actionUndo")->trigger();
    ASSERT_TRUE(strokesTemplate->getPropertyObject(DashesPicture, stored));
    EXPECT_EQ(TPict(stored).processInfo().blur, 1);
}

// The picture's frame ends with Return, Escape, or Transform Image switched
// off again; the picture leaves the model and the objects are free again.
TEST_F(MainWindowPictures, PictureFrameEndsWithThePictureOutOfTheModel)
{
    const struct {
        const char* name;
        Qt::Key key; // none: the switch triggered once more
        bool restoresTool;
    } ends[] = {
        {"Return", Qt::Key_Return, true},
        {"Escape", Qt::Key_Escape, false},
        {"switched off", Qt::Key_unknown, true},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        openWithSecondSection();
        const TPict picture(solid(30, 20, Qt::blue), 1.0, 1.0);
        section.setSourcePict(picture);
        first->setLocked(false);
        section->setLocked(true);
        const int children = root->getChildsCount();
        action("actionPencil")->trigger();
        select({second});

        QAction* transformImage = action("actionTransform_Image");
        transformImage->trigger();
        ASSERT_TRUE(view->hasControl(TransformControl));
        EXPECT_TRUE(transformImage->isChecked());
        EXPECT_EQ(root->getChildsCount(), children + 1);
        EXPECT_TRUE(first->isLocked());
        EXPECT_EQ(view->tool()->objectType(), unsigned(AbstractToolData::SelectionTool));

        window->activateWindow();
        view->setFocus();
        if (end.key == Qt::Key_unknown)
            transformImage->trigger();
        else
            QTest::keyClick(view, end.key);
        EXPECT_FALSE(view->hasControl(TransformControl));
        EXPECT_FALSE(transformImage->isChecked());
        EXPECT_EQ(root->getChildsCount(), children);
        EXPECT_EQ(root->getChildIndex(picture), -1);
        EXPECT_FALSE(first->isLocked());
        EXPECT_TRUE(section->isLocked());
        EXPECT_EQ(section.sourcePict(false).data(), picture.data());
        if (end.restoresTool) {
            EXPECT_EQ(view->tool()->objectType(), unsigned(AbstractToolData::PencilTool));
        }

        // The saved project holds the picture once, in its section.
        action("actionSave")->trigger();
        QFile saved(fixture());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray xml = saved.readAll();
        const QRegularExpression written(QStringLiteral("<(\\w+)[^>]*height=\"20\"[^>]*width=\"30\""));
        QStringList elements;
        for (auto it = written.globalMatch(QString::fromUtf8(xml)); it.hasNext();)
            elements << it.next().captured(1);
        EXPECT_EQ(elements, (QStringList{QStringLiteral("SourcePict"), QStringLiteral("ImageData")}));
        window.reset();
        QFile::remove(fixture());
        QFile::copy(QStringLiteral(QUILLION_SOURCE_DIR "/examples/example.strx"), fixture());
        QFile(fixture()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_F(MainWindowPictures, TransformImageWithoutASectionPictureDoesNothing)
{
    openWithSecondSection();
    select({second});
    const int children = root->getChildsCount();
    action("actionTransform_Image")->trigger();
    EXPECT_FALSE(view->hasControl(TransformControl));
    EXPECT_EQ(root->getChildsCount(), children);
    EXPECT_FALSE(first->isLocked());
}

TEST_F(MainWindowPictures, BackgroundMenuListsThePicturesAndShowsTheChosenOne)
{
    openWithSecondSection();
    // Pictures far larger than the page, so that each covers the view.
    QList<TPict> pictures;
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255)};
    const QString captions[] = {QStringLiteral("a"), QString(), QString()};
    for (int i = 0; i < 3; ++i) {
        // Drawn on the view as placed pictures are.
        TPict picture = TBigPict(solid(400, 400, colours[i]), 0.05, 0.05, true);
        picture->setCaption(captions[i]);
        pictures.append(picture);
    }
    emit vEnvironment::instance()->sourcesPictListChanged(pictures);

    QMenu* background = menu("menuBackground");
    ASSERT_TRUE(background->isEnabled());
    QStringList texts;
    QList<int> data;
    for (QAction* entry : background->actions()) {
        texts << entry->text();
        data << entry->data().toInt();
        EXPECT_TRUE(entry->isCheckable());
        EXPECT_EQ(entry->isChecked(), entry->data().toInt() == 0);
    }
    EXPECT_EQ(texts, (QStringList{"Auto", "a", "Image 0", "Image 1"}));
    EXPECT_EQ(data, (QList<int>{0, 1, 2, 3}));

    auto choose = [&](int index) { background->actions().at(index)->trigger(); };
    // The share of the view's pixels in which one channel stands well above
    // the other two: what shows behind the canvas, judged by its pixels.
    auto shareOf = [&](int channel) {
        ViewClock::advance(1000);
        QCoreApplication::processEvents();
        const QImage shown = testsupport::viewFramebuffer(*view);
        const QString target = qEnvironmentVariable("QUILLION_SCREENSHOT_DIR");
        if (!target.isEmpty())
            shown.save(target + QStringLiteral("/background-view-%1.png").arg(channel));
        qint64 hits = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
                hits += c[channel] > c[(channel + 1) % 3] + 60 && c[channel] > c[(channel + 2) % 3] + 60 ? 1 : 0;
            }
        }
        return double(hits) / (double(shown.width()) * shown.height());
    };
    vEnvironment::setSourceVisible(true);
    choose(2);
    EXPECT_EQ(view->backgroundPict().data(), pictures.at(1).data());
    EXPECT_TRUE(background->actions().at(2)->isChecked());
    EXPECT_FALSE(background->actions().at(0)->isChecked());
    const double greenUnderImage0 = shareOf(1);
    const double blueUnderImage0 = shareOf(2);
    // The picture covers a good part of the view (about two fifths here).
    EXPECT_GT(greenUnderImage0, 0.2);
    EXPECT_LT(blueUnderImage0, 0.01);
    choose(3);
    EXPECT_EQ(view->backgroundPict().data(), pictures.at(2).data());
    EXPECT_FALSE(background->actions().at(2)->isChecked());
    EXPECT_GT(shareOf(2), 0.2);
    EXPECT_LT(shareOf(1), 0.01);
    choose(0);
    EXPECT_TRUE(view->backgroundPict().isNull());
    // Auto: the section's own picture again, neither of the two.
    EXPECT_LT(shareOf(1), 0.01);
    EXPECT_LT(shareOf(2), 0.01);

    // An empty list leaves the menu disabled.
    emit vEnvironment::instance()->sourcesPictListChanged({});
    EXPECT_FALSE(background->isEnabled());
    EXPECT_TRUE(background->actions().isEmpty());
}

// The bundled example as a new user meets it: the picture under its
// engravings shows on the page when Source is on, in the strength the user
// picks, and as "Image 0" of the Background menu.
TEST_F(MainWindowPictures, TheExamplesPictureShowsOnThePageInEachStrength)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    view = window->view();
    ASSERT_TRUE(testsupport::focusAndWait(*view));

    // The page's pixels in the view, two pixels in from its edge.
    const QRectF pagePoints(0, 0, example::PageWidthMM * example::pointsPerMM(),
                            example::PageHeightMM * example::pointsPerMM());
    const QRect page = view->viewTransform().mapRect(pagePoints).toAlignedRect().adjusted(2, 2, -2, -2)
                           .intersected(QRect(QPoint(0, 0), view->size()));
    ASSERT_GT(page.width(), 100);
    ASSERT_GT(page.height(), 60);
    struct Seen
    {
        double mean = 0;
        double darkShare = 0;
    };
    auto seen = [&] {
        ViewClock::advance(1000);
        QCoreApplication::processEvents();
        const QImage shown = testsupport::viewFramebuffer(*view);
        Seen s;
        qint64 dark = 0;
        for (int y = page.top(); y <= page.bottom(); ++y) {
            for (int x = page.left(); x <= page.right(); ++x) {
                const int g = qGray(shown.pixel(x, y));
                s.mean += g;
                dark += g < 200 ? 1 : 0;
            }
        }
        const double n = double(page.width()) * page.height();
        s.mean /= n;
        s.darkShare = dark / n;
        return s;
    };
    // The picture's own mean grey, worked out from the drawing itself.
    const QImage drawn = example::drawnPicture(709, 472);
    double pictureMean = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            pictureMean += qGray(drawn.pixel(x, y));
    pictureMean /= double(drawn.width()) * drawn.height();
    ASSERT_LT(pictureMean, 200.0);

    // Each strength shows the strokes again; Ctrl+6 hides them, as a user
    // would to see the picture alone.
    auto hideStrokes = [&] {
        ViewClock::advance(1000);
        QCoreApplication::processEvents();
        if (view->model()->isVisible())
            QTest::keyClick(view, Qt::Key_6, Qt::ControlModifier);
        return !view->model()->isVisible();
    };

    // Strokes hidden, Source on: the page shows the picture, not plain white.
    ASSERT_TRUE(hideStrokes());
    if (!vEnvironment::_source_visible)
        QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(vEnvironment::_source_visible);
    const Seen sourceOn = seen();
    EXPECT_GT(sourceOn.darkShare, 0.2);

    // Each strength blends the picture over the white page by its own amount.
    struct Strength
    {
        Qt::Key key;
        const char* name;
    };
    const Strength strengths[] = {{Qt::Key_9, "Strong"}, {Qt::Key_8, "Middle"}, {Qt::Key_7, "Light"}};
    double previous = 0;
    for (const Strength& strength : strengths) {
        QTest::keyClick(view, strength.key, Qt::ControlModifier);
        ASSERT_TRUE(hideStrokes());
        const double alpha = vEnvironment::_source_opacity;
        const Seen blended = seen();
        const double expected = alpha * pictureMean + (1.0 - alpha) * 255.0;
        EXPECT_NEAR(blended.mean, expected, 8.0) << strength.name << " at opacity " << alpha;
        EXPECT_GT(blended.mean, previous + 10.0) << strength.name << " is no lighter than the one before";
        previous = blended.mean;
    }

    // Source off: the page is white again.
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    ASSERT_FALSE(vEnvironment::_source_visible);
    EXPECT_LT(seen().darkShare, 0.01);

    // Background > Image 0 is the layer's picture, drawn when Source is on.
    QTest::keyClick(view, Qt::Key_9, Qt::ControlModifier);
    ASSERT_TRUE(hideStrokes());
    QMenu* background = menu("menuBackground");
    ASSERT_TRUE(background->isEnabled());
    QAction* image0 = nullptr;
    for (QAction* entry : background->actions()) {
        if (entry->text() == QStringLiteral("Image 0"))
            image0 = entry;
    }
    ASSERT_NE(image0, nullptr);
    background->popup(view->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(background));
    QTest::mouseClick(background, Qt::LeftButton, Qt::NoModifier, background->actionGeometry(image0).center());
    EXPECT_TRUE(image0->isChecked());
    EXPECT_FALSE(view->backgroundPict().isNull());
    EXPECT_GT(seen().darkShare, 0.2);
}

} // namespace
