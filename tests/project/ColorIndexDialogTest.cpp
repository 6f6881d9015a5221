// The indexed-colour split as a person runs it: a form selected, the dialog
// opened as the menu command opens it, settings typed and ticked, Start.

#include "DialogTestSupport.h"
#include "ExampleProject.h"
#include "ProjectTestSupport.h"

#include "commands/MaskPicture.h"
#include "model/ExportParams.h"
#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "support/CanonicalXml.h"
#include "project/ColorIndexDialog.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "view/ViewClock.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

using namespace projecttest;
using namespace dialogtest;

namespace {

// Ids for reading a template's values through its generic property getters. The tests use them for
// the angle, the colour mode and the two pictures that the grey-band split sets or leaves alone.
const unsigned int PropAngle = 0x11000002u;
const unsigned int PropColorMode = 0x11000040u;
const unsigned int PropContinuityPict = 0x11000101u;
const unsigned int PropThicknessPict = 0x11000103u;

// Three colours in shapes that are no rectangles, drawn without smoothing
// so that no fourth colour appears.
QImage threeColours()
{
    // The red ground covers most of the 3072 pixels. The ellipse takes roughly 520 and the
    // triangle roughly 380, and the two do not touch, so the order by frequency is clear: red,
    // green, blue.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 160, 40));
    painter.drawEllipse(QRect(4, 6, 30, 22));
    painter.setBrush(QColor(30, 40, 210));
    painter.drawPolygon(QPolygon({QPoint(40, 2), QPoint(60, 20), QPoint(44, 44)}));
    // The painter would otherwise still be active on the image at the return, since it is
    // destroyed only after the return value has been made.
    painter.end();
    return image;
}

// The picture's colours, most frequent first (equal counts by value).
QVector<QRgb> coloursByCount(const QImage& image)
{
    // The alpha byte is masked off, so pixels that differ only in alpha count as one colour. The
    // values returned have no alpha either, and a caller comparing them with a full ARGB value has
    // to add it.
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xffffffu];
    QVector<QPair<int, QRgb>> sorted;
    for (const auto& c : counts)
        sorted.append(qMakePair(-c.second, c.first));
    // The counts are stored negated, so the ascending sort puts the largest first and breaks ties
    // by the smaller colour value. The tests expect copy i of a split to belong to entry i of this
    // list.
    std::sort(sorted.begin(), sorted.end());
    QVector<QRgb> result;
    for (const auto& s : sorted)
        result.append(s.second);
    return result;
}

// The object's XML in canonical form (attributes in a fixed order), without
// its selected flag: undo gives the view its own selection back.
QByteArray xmlOf(const TGraphicsBase& object)
{
    // The element is written into a throwaway document with its own storage, so taking the XML of
    // an object twice compares only the object's state. The result is used as bytes, which is why
    // the attribute order has to be fixed.
    QDomDocument doc;
    StorageData storage;
    QDomElement element = object->createDomElement(QStringLiteral("object"), doc, &storage);
    element.removeAttribute(QStringLiteral("selected"));
    doc.appendChild(element);
    return testsupport::canonicalXml(doc.toByteArray());
}

// Looks at direct children only and keeps their order, so entry j of a copy can be compared with
// entry j of the form it was made from.
QList<TStrokesTemplate> templatesOf(const TGraphicsBase& mesh)
{
    QList<TStrokesTemplate> list;
    for (const TGraphicsBase& child : TGraphicsGroup(mesh)->children()) {
        if (TObjects::isStrokesTemplate(child->objectType()))
            list.append(TStrokesTemplate(child));
    }
    return list;
}

// Builds the document, drives the dialog and finds what Start added. The members section and mesh
// tie these together: makeDocument() fills them, newSections() searches below the one and leaves
// out the other, and tests that build their own document must assign both before calling
// newSections().
class ColorIndex : public ControllerFixture
{
protected:
    // A page with the picture as the section's source and one form of two
    // engravings, selected.
    void makeDocument(const QImage& picture, bool select = true)
    {
        vDocument document(QSizeF(60, 40), 72);
        {
            // The new objects are created while this document is the current one. The block ends
            // the scope before the document is installed in the view.
            CurrentDocumentScope scope(document);
            section = TLrSection(document.model());
            section.setSourcePict(TPict(picture, 1, 1));
            mesh = TFreeMesh(QRectF(0, 0, 160, 110));
            TLinearStrokesTemplate lines = example::engraving(45.0, 3.0);
            // Mode 3 differs from the mode 2 that a coloured split sets, and the colour occurs in
            // none of the test pictures. A template whose colour was rewritten can therefore be
            // told from one left alone.
            lines->color_mode = 3;
            lines->color_argb = 0xff123456u;
            mesh->addTemplate(lines);
            mesh->addTemplate(example::engraving(100.0, 4.0));
            section->addChild(mesh);
            mesh->setOwner(section);
        }
        // The document goes into the view before the selection is made, because the form to be
        // selected belongs to it.
        view->installDocument(document);
        if (select)
            view->setSelection({mesh}, false);
    }

    // Only direct children of the source section are searched. makeDocument() puts nothing but the
    // form there, so before a Start and after its undo the list is empty.
    QList<TGraphicsBase> newSections() const
    {
        QList<TGraphicsBase> found;
        for (const TGraphicsBase& child : section->children()) {
            if (child != mesh && TObjects::isSection(child->objectType()))
                found.append(child);
        }
        return found;
    }

    // Sets the spin box by typing, as a person does.
    static void type(ColorIndexDialog* dialog, const char* name, int value)
    {
        auto* box = dialog->findChild<QSpinBox*>(QString::fromLatin1(name));
        box->setFocus();
        // The typed digits replace the old number only because it is selected. With 3 in the box,
        // typing 2 would otherwise make a two-digit number.
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
    }

    // Ticks or clears the check box by clicking it when it differs (the
    // dialog starts from the choices stored by the last Start).
    static void tick(ColorIndexDialog* dialog, const char* name, bool on)
    {
        auto* box = dialog->findChild<QCheckBox*>(QString::fromLatin1(name));
        ASSERT_TRUE(box) << name;
        // A blind click would toggle a box that already has the wanted state. The check after it
        // also catches a click that did not reach the box.
        if (box->isChecked() != on)
            click(dialog, name);
        EXPECT_EQ(box->isChecked(), on) << name;
    }

    // Works for push buttons and check boxes alike, as it looks for their common base class. A
    // missing widget ends this helper only, not the test that called it.
    static void click(ColorIndexDialog* dialog, const char* name)
    {
        auto* widget = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(widget) << name;
        // The click lands near the left edge, where a check box has its indicator. The centre of a
        // wide check box can lie beyond its label, where a click does nothing.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(8, widget->height() / 2));
    }

    // Runs the dialog modally with body as its user. exec() blocks until the dialog is closed, so
    // each body ends with a click on the Start or the Close button.
    void run(std::function<void(ColorIndexDialog*)> body)
    {
        // Must be set up before exec(), since no line after that call runs while the dialog is
        // open.
        whenShown<ColorIndexDialog>(body);
        ColorIndexDialog dialog(view.get());
        dialog.exec();
    }

    // Made from an empty vxGraphics, so that constructing the fixture builds no section or form.
    // Each test assigns the real ones.
    TLrSection section = TLrSection(vxGraphics());
    TFreeMesh mesh = TFreeMesh(vxGraphics());
};

// Takes the form's XML and the undo count before the split, then checks the copies against the
// picture itself: the order and colour from coloursByCount(), the mask pixel by pixel. The same
// XML is compared after Start and again after the undo.
TEST_F(ColorIndex, OneMaskedCopyPerColourAtStepAnglesInOneUndoStep)
{
    QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
    const QImage picture = threeColours();
    makeDocument(picture);
    const QByteArray meshBefore = xmlOf(mesh);
    // Two empty results would compare equal, and the later checks that the form is unchanged would
    // then pass without having compared anything.
    ASSERT_FALSE(meshBefore.isEmpty());
    const int childrenBefore = section->getChildsCount();
    const int stepsBefore = view->undoStack()->count();

    run([](ColorIndexDialog* dialog) {
        auto* colours = dialog->findChild<QSpinBox*>(QStringLiteral("colorEdit"));
        // The picture has three colours, so no more than three copies can be asked for, and the
        // dialog starts from that number.
        EXPECT_EQ(colours->maximum(), 3);
        EXPECT_EQ(colours->value(), 3);
        EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("messageLabel"))->isVisible());
        type(dialog, "angleEdit", 10);
        tick(dialog, "colouredBox", true);
        EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("colouredBox"))->isChecked());
        click(dialog, "startButton");
    });

    ASSERT_EQ(view->undoStack()->count(), stepsBefore + 1);
    // Undo texts count from zero, so the old number of steps is the index of the one just added.
    EXPECT_EQ(view->undoStack()->text(stepsBefore).toLower(), QStringLiteral("index image"));
    const QList<TGraphicsBase> added = newSections();
    ASSERT_EQ(added.size(), 1);
    const TGraphicsGroup copies(added.first());
    ASSERT_EQ(copies->getChildsCount(), 3);

    const QVector<QRgb> expectedColours = coloursByCount(picture);
    ASSERT_EQ(expectedColours.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const TGraphicsBase copy = copies->childAt(i);
        ASSERT_EQ(copy->objectType(), 0x1004101u);
        EXPECT_NE(copy, TGraphicsBase(mesh));
        const TFreeMesh form(copy);
        EXPECT_TRUE(form->isMaskEnabled());
        const QList<TStrokesTemplate> templates = templatesOf(copy);
        ASSERT_EQ(templates.size(), 2);
        for (const TStrokesTemplate& t : templates) {
            // Both templates of a copy get the same angle, whatever their own angles were: with a
            // step of 10 the copies stand at 0, 10 and 20.
            EXPECT_DOUBLE_EQ(t->getPropertyDouble(PropAngle, -1), 10.0 * i) << "copy " << i;
            EXPECT_EQ(t->getPropertyInt(PropColorMode, -1), 2);
            // coloursByCount() returns colours without alpha, so the opaque alpha byte is added
            // before comparing.
            EXPECT_EQ(t->color_argb, 0xff000000u | expectedColours.at(i)) << "copy " << i;
        }
        // The mask is black exactly where the picture holds the copy's colour.
        const QImage mask = MaskPicture::render(form->maskObjects()->children(), picture.size());
        // Wrong pixels are counted and checked once per copy. A check on each pixel could report
        // up to 3072 failures for a single misplaced mask.
        int wrong = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const bool own = (picture.pixel(x, y) & 0xffffffu) == expectedColours.at(i);
                const QRgb shown = mask.pixel(x, y) & 0xffffffu;
                if (shown != (own ? 0u : 0xffffffu))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "copy " << i;
    }
    EXPECT_EQ(xmlOf(mesh), meshBefore) << "the selected form is left as it was";

    // A single undo has to remove the new section together with all its copies, which is what
    // makes the split one step for the user.
    view->undo();
    EXPECT_TRUE(newSections().isEmpty());
    EXPECT_EQ(section->getChildsCount(), childrenBefore);
    EXPECT_EQ(xmlOf(mesh), meshBefore);
}

// Asks for two copies of a three-colour picture, so the copies stand at the angles 0 and 7. Angles
// change even though the colours do not.
TEST_F(ColorIndex, UncheckedColouredKeepsTheTemplatesColours)
{
    makeDocument(threeColours());
    run([](ColorIndexDialog* dialog) {
        type(dialog, "colorEdit", 2);
        type(dialog, "angleEdit", 7);
        click(dialog, "startButton");
    });
    const QList<TGraphicsBase> added = newSections();
    ASSERT_EQ(added.size(), 1);
    const TGraphicsGroup copies(added.first());
    ASSERT_EQ(copies->getChildsCount(), 2);
    // Read from the form after the split. The first entry carries the mode and colour set in
    // makeDocument(), which a coloured split would have overwritten.
    const QList<TStrokesTemplate> originals = templatesOf(mesh);
    for (int i = 0; i < 2; ++i) {
        const QList<TStrokesTemplate> templates = templatesOf(copies->childAt(i));
        ASSERT_EQ(templates.size(), originals.size());
        for (int j = 0; j < templates.size(); ++j) {
            EXPECT_EQ(templates.at(j)->color_mode, originals.at(j)->color_mode);
            EXPECT_EQ(templates.at(j)->color_argb, originals.at(j)->color_argb);
            EXPECT_DOUBLE_EQ(templates.at(j)->getPropertyDouble(PropAngle, -1), 7.0 * i);
        }
    }
}

TEST_F(ColorIndex, AnEmptyPictureSplitsIntoGreyBands)
{
    // The band limits: 256 / c wide, the first from 0, the last to 255; the
    // copy's grey lies between them in the share k / c.
    struct Case
    {
        int colours;
        bool originalThickness;
    };
    for (const Case& c : {Case{3, false}, Case{5, true}}) {
        // Each case gets a document of its own, so newSections() finds only the copies of this
        // case.
        makeDocument(QImage());
        run([&](ColorIndexDialog* dialog) {
            EXPECT_EQ(dialog->findChild<QSpinBox*>(QStringLiteral("colorEdit"))->maximum(), 255);
            type(dialog, "colorEdit", c.colours);
            type(dialog, "angleEdit", 15);
            tick(dialog, "colouredBox", true);
            tick(dialog, "originalThick", c.originalThickness);
            click(dialog, "startButton");
        });
        const QList<TGraphicsBase> added = newSections();
        ASSERT_EQ(added.size(), 1);
        const TGraphicsGroup copies(added.first());
        ASSERT_EQ(copies->getChildsCount(), c.colours);
        // Integer division: 256 / 3 gives 85 and 256 / 5 gives 51. In both cases the bands end at
        // 255, not 256.
        const int width = 256 / c.colours;
        for (int k = 1; k <= c.colours; ++k) {
            const int lo = width * (k - 1) < 1 ? 0 : width * (k - 1);
            const int hi = width * k > 254 ? 255 : width * k;
            const double share = double(k) / c.colours;
            // For three colours the bands are 0 to 85, 85 to 170 and 170 to 255. The shares 1/3,
            // 2/3 and 1 give 28.3, 141.7 and 255, cut down to the greys 28, 141 and 255. The last
            // band thus always ends in white.
            const int grey = int(share * hi + (1 - share) * lo);
            const TGraphicsBase copy = copies->childAt(k - 1);
            EXPECT_TRUE(copy->isVisible());
            for (const TStrokesTemplate& t : templatesOf(copy)) {
                EXPECT_EQ(t->color_mode, 2);
                EXPECT_EQ(t->color_argb, qRgb(grey, grey, grey)) << "band " << k << " of " << c.colours;
                EXPECT_DOUBLE_EQ(t->getPropertyDouble(PropAngle, -1), 15.0 * (k - 1));
                // Declared anew for each template, so a picture found on the previous one cannot
                // make the checks below pass.
                vxGraphics continuity;
                vxGraphics thickness;
                t->getPropertyObject(PropContinuityPict, continuity);
                t->getPropertyObject(PropThicknessPict, thickness);
                EXPECT_FALSE(continuity.isNull());
                if (c.originalThickness)
                    EXPECT_TRUE(thickness.isNull()) << "the thickness picture stays the template's own";
                else
                    EXPECT_EQ(thickness, continuity) << "the band picture drives the width too";
            }
        }
    }
}

// Here makeDocument() leaves the form unselected. The undo count and the absence of new sections
// together show that merely opening and closing the dialog leaves the document alone.
TEST_F(ColorIndex, WithoutASelectedFormTheDialogSaysWhyAndChangesNothing)
{
    makeDocument(threeColours(), false);
    const int steps = view->undoStack()->count();
    run([](ColorIndexDialog* dialog) {
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("messageLabel"));
        EXPECT_TRUE(message->isVisible());
        EXPECT_TRUE(message->text().contains(QStringLiteral("Select the form"))) << message->text().toStdString();
        EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("startButton"))->isEnabled());
        // With Start disabled, Close is the way out of the dialog. Without this click exec() would
        // not return.
        click(dialog, "closeButton");
    });
    EXPECT_EQ(view->undoStack()->count(), steps);
    EXPECT_TRUE(newSections().isEmpty());
}

// The masks of a picture with many colours, against a per-pixel test.
TEST(MaskPictureTrace, RectanglesOfEveryColourRenderBackToTheColoursPixels)
{
    // This format keeps the colour bytes unscaled beside the alpha. Two of three rows are half
    // transparent, and their pixels must still be matched by colour alone.
    QImage picture(97, 61, QImage::Format_ARGB32);
    quint32 seed = 12345;
    auto next = [&seed] {
        // The fixed seed makes the same picture on each run, and the unsigned arithmetic wraps by
        // definition. The upper 16 bits are used because the low bits of such a generator repeat
        // after short periods.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 16;
    };
    // Runs of random length and colour, so that rows share some runs.
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width();) {
            const int length = 1 + int(next() % 9);
            const QRgb colour = qRgba(int(next() % 4) * 60, 90, 30, y % 3 == 0 ? 255 : 128);
            for (int i = 0; i < length && x < picture.width(); ++i, ++x)
                line[x] = y > 0 && next() % 4 == 0 ? picture.pixel(x, y - 1) : colour;
        }
    }
    // The runs have the red values 0, 60, 120 and 180. The 120 is left out on purpose, so its
    // pixels must stay white in all masks, and the last colour does not occur in the picture at
    // all.
    const QVector<QRgb> colours{qRgb(0, 90, 30), qRgb(60, 90, 30), qRgb(180, 90, 30), qRgb(1, 2, 3)};
    const QVector<QList<TGraphicsBase>> masks = MaskPicture::traceColours(picture, colours);
    ASSERT_EQ(masks.size(), colours.size());
    EXPECT_TRUE(masks.last().isEmpty()) << "a colour the picture lacks has no mask";
    // The loop includes the colour without a mask: an empty list has to render as an all-white
    // image.
    for (int i = 0; i < colours.size(); ++i) {
        const QImage mask = MaskPicture::render(masks.at(i), picture.size());
        int wrong = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const bool own = (picture.pixel(x, y) & 0xffffffu) == (colours.at(i) & 0xffffffu);
                if ((mask.pixel(x, y) & 0xffffffu) != (own ? 0u : 0xffffffu))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "colour " << i;
    }
}

} // namespace

namespace {

// Four colours in four blocks of unequal size and darkness.
QImage fourColours()
{
    // Of the 2400 pixels the dark ground keeps 1026, the reddish block has 630, the bluish 420 and
    // the greenish 324. No two counts are equal, so the order of the copies is fixed.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(qRgb(40, 40, 40));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(25, 0, 35, 18), QColor(200, 60, 60));
    painter.fillRect(QRect(0, 22, 18, 18), QColor(60, 200, 60));
    painter.fillRect(QRect(30, 26, 30, 14), QColor(90, 90, 220));
    painter.end();
    return image;
}

// Mean darkness of an exported page, unpainted pixels counted as white.
double pageInk(const QImage& page)
{
    double sum = 0.0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            // Opaque black adds 1, while white or a fully transparent pixel adds 0. Black at alpha
            // 128 adds about 0.5.
            sum += (255 - qGray(p)) / 255.0 * qAlpha(p) / 255.0;
        }
    // An image without pixels would divide zero by zero, so the tests check that the pages loaded,
    // or compare their sizes, before calling this.
    return sum / (double(page.width()) * page.height());
}

} // namespace

// The copies of a four-colour split, each limited to its colour's pixels,
// together put down the ink of the unsplit form, within 2 %; and on their own
// each copy's ink lies in its colour's area.
TEST_F(ColorIndex, TheCopiesTogetherInkThePictureOnceLikeTheUnsplitForm)
{
    const QImage picture = fourColours();
    vDocument document(QSizeF(60 / 2.83465, 40 / 2.83465), 144);
    {
        CurrentDocumentScope scope(document);
        section = TLrSection(document.model());
        section.setSourcePict(TPict(picture, 1, 1));
        // The form has the same width and height as the picture has pixels, 60 by 40.
        mesh = TFreeMesh(QRectF(0, 0, 60, 40));
        mesh->addTemplate(example::engraving(0.0, 1.0));
        section->addChild(mesh);
        mesh->setOwner(section);
    }
    view->installDocument(document);
    view->setSelection({mesh}, false);
    run([](ColorIndexDialog* dialog) {
        // Four copies for four colours, with no angle step and no overlap, keep the template's
        // angle of 0 and leave no strip inked twice. The colours stay as they are too, so the ink
        // of both pages can be compared directly.
        type(dialog, "colorEdit", 4);
        type(dialog, "angleEdit", 0);
        type(dialog, "overlapEdit", 0);
        tick(dialog, "colouredBox", false);
        click(dialog, "startButton");
    });
    const QList<TGraphicsBase> added = newSections();
    ASSERT_EQ(added.size(), 1);
    const TGraphicsGroup copies(added.first());
    ASSERT_EQ(copies->getChildsCount(), 4);

    QTemporaryDir dir;
    // Renders before exporting, so the page shows the visibility set just before the call. The
    // image is loaded into memory, and a file that cannot be read yields a null image, which the
    // tests check for.
    const auto exported = [&](const char* name) {
        controller->doStartRendering(false, true);
        const QString file = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(controller->exportProject(file, ExportPNG, 144));
        return QImage(file).convertToFormat(QImage::Format_ARGB32);
    };
    // Form and copies are shown in turn. With both visible the page would carry the ink twice.
    mesh->setVisible(false);
    const QImage split = exported("split.png");
    copies->setVisible(false);
    mesh->setVisible(true);
    const QImage whole = exported("whole.png");
    ASSERT_FALSE(split.isNull());
    ASSERT_FALSE(whole.isNull());
    const double wholeInk = pageInk(whole);
    // Guards the ratio below: two nearly blank pages could agree, or differ wildly, without saying
    // anything about the split.
    ASSERT_GT(wholeInk, 0.05);
    EXPECT_NEAR(pageInk(split) / wholeInk, 1.0, 0.02);

    // One copy alone: no ink where the picture has another colour, away
    // from the edges of its area.
    mesh->setVisible(false);
    copies->setVisible(true);
    const QVector<QRgb> colours = coloursByCount(picture);
    // Copy 0 stays visible. It belongs to the most frequent colour, the dark ground, which is
    // colours.at(0) in the search below.
    for (int i = 1; i < 4; ++i)
        TGraphicsBase(copies->childAt(i))->setVisible(false);
    const QImage one = exported("one.png");
    // Maps page pixels back to picture pixels. On a page 120 pixels wide the scale is 2, and page
    // pixel (90, 10) falls on picture pixel (45, 5).
    const double scale = double(one.width()) / picture.width();
    double foreign = 0.0;
    int pixels = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QPoint at(int(x / scale), int(y / scale));
            bool near = false;
            // A page pixel is skipped when the copy's colour occurs within two picture pixels of
            // it in either direction, as strokes may reach slightly over an edge. The rectangle
            // test keeps the lookup inside the picture.
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const QPoint q = at + QPoint(dx, dy);
                    near = picture.rect().contains(q) && (picture.pixel(q) & 0xffffffu) == colours.at(0);
                }
            if (near)
                continue;
            const QRgb p = one.pixel(x, y);
            foreign += (255 - qGray(p)) / 255.0 * qAlpha(p) / 255.0;
            ++pixels;
        }
    // Without a single pixel away from the copy's area the mean would be undefined and the test
    // would prove nothing.
    ASSERT_GT(pixels, 0);
    EXPECT_LT(foreign / pixels, 0.002);
}

// The bundled example's grey picture has far more colours than copies: each
// pixel goes to the copy of the nearest of the chosen colours, so four copies
// ink the page about as the unsplit form does, and the file saved right after
// Start (before any render) reads back to the same page.
TEST_F(ColorIndex, FewerCopiesThanColoursCoverThePictureOnceAndReadBackAlike)
{
    vDocument document = example::exampleDocument();
    section = TLrSection(document.model());
    mesh = TFreeMesh(section->childAt(0));
    view->installDocument(document);
    view->setSelection({mesh}, false);
    const QImage picture = section.sourcePict(true).image();
    // With more colours than copies, some pixels have a colour that no copy was made for, which is
    // the case this test is about.
    ASSERT_GT(coloursByCount(picture).size(), 4);
    QTemporaryDir dir;
    const auto exported = [&](const char* name) {
        controller->doStartRendering(false, true);
        const QString file = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(controller->exportProject(file, ExportPNG, 72));
        return QImage(file).convertToFormat(QImage::Format_ARGB32);
    };
    // Taken before the split and before the clock is stopped, as the reference for the later
    // pages.
    const QImage whole = exported("whole.png");
    // The render Start asks for waits on the clock, which stands still here.
    ViewClock::setManual(true);
    // A shared_ptr calls its deleter even for a null pointer, so the clock runs again however the
    // test is left, including by a failed ASSERT.
    const std::shared_ptr<void> clockBack(nullptr, [](void*) { ViewClock::setManual(false); });

    run([](ColorIndexDialog* dialog) {
        type(dialog, "colorEdit", 4);
        type(dialog, "angleEdit", 10);
        type(dialog, "overlapEdit", 0);
        tick(dialog, "colouredBox", false);
        click(dialog, "startButton");
    });
    const QList<TGraphicsBase> added = newSections();
    ASSERT_EQ(added.size(), 1);
    const TGraphicsGroup copies(added.first());
    ASSERT_EQ(copies->getChildsCount(), 4);
    // Until built, a copy holds none of the form's strokes (those lie at the
    // form's angles over the whole form).
    for (int i = 0; i < 4; ++i)
        for (const TStrokesTemplate& t : templatesOf(copies->childAt(i)))
            EXPECT_EQ(t->getChildsCount(), 0) << "copy " << i;

    // Every pixel of the picture lies in exactly one copy's mask: the one of
    // the chosen colour nearest to it.
    const QVector<QRgb> chosen = coloursByCount(picture).mid(0, 4);
    QVector<QImage> masks;
    for (int i = 0; i < 4; ++i)
        masks.append(MaskPicture::render(TFreeMesh(copies->childAt(i))->maskObjects()->children(), picture.size()));
    int wrong = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            int nearest = 0;
            int best = INT_MAX;
            for (int i = 0; i < 4; ++i) {
                const int dr = qRed(p) - qRed(chosen.at(i));
                const int dg = qGreen(p) - qGreen(chosen.at(i));
                const int db = qBlue(p) - qBlue(chosen.at(i));
                // Squared distance in RGB, at most 3 * 255 * 255 = 195075, which fits an int. The
                // strict comparison gives a tie to the earlier, more frequent colour.
                if (dr * dr + dg * dg + db * db < best) {
                    best = dr * dr + dg * dg + db * db;
                    nearest = i;
                }
            }
            for (int i = 0; i < 4; ++i) {
                const bool black = (masks.at(i).pixel(x, y) & 0xffffffu) == 0u;
                // Each pixel is tested against all four masks. One that lies in the wrong copy
                // counts twice: missing from its own mask and extra in the other.
                wrong += black != (i == nearest) ? 1 : 0;
            }
        }
    EXPECT_EQ(wrong, 0);

    const QString saved = dir.filePath(QStringLiteral("split.strx"));
    // Saved while the copies are still unbuilt and both they and the form are visible. The
    // visibility changes below are therefore not in the file.
    ASSERT_TRUE(controller->saveProject(saved));
    copies->setVisible(false);
    const QImage wholeAgain = exported("whole-again.png");
    copies->setVisible(true);
    mesh->setVisible(false);
    const QImage split = exported("split.png");
    ASSERT_FALSE(whole.isNull());
    ASSERT_FALSE(split.isNull());
    const double wholeInk = pageInk(whole);
    ASSERT_GT(wholeInk, 0.05);
    EXPECT_NEAR(pageInk(wholeAgain) / wholeInk, 1.0, 0.01) << "the form itself draws as before";
    // Looser than in the four-colour test, since these copies stand at the angles 0, 10, 20 and 30
    // and their strokes meet the mask edges differently.
    EXPECT_NEAR(pageInk(split) / wholeInk, 1.0, 0.05);

    // Read back: the copies keep their masks, the form shows again as saved.
    ASSERT_TRUE(read(saved).finished);
    const TGraphicsBase model = view->model();
    ASSERT_FALSE(model.isNull());
    // Reading has put a new model into the view. The form must be fetched from it, because hiding
    // the former object would not change the page exported next.
    mesh = TFreeMesh(model->childAt(0));
    ASSERT_EQ(mesh->objectType(), 0x1004101u);
    mesh->setVisible(false);
    const QImage reread = exported("reread.png");
    ASSERT_EQ(reread.size(), split.size());
    EXPECT_NEAR(pageInk(reread) / pageInk(split), 1.0, 0.01);
}
