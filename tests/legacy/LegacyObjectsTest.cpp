// The project group and the two text kinds as document objects: saved and
// read back, copied, and painted on a real view.

#include "legacy/TGraphicsText.h"
#include "legacy/vProject.h"
#include "legacy/vText.h"

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/ProjectTestSupport.h"
#include "support/RequiredTool.h"
#include "view/PaintParams.h"
#include "view/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QPainter>

using namespace viewtest;

namespace {

// Draws its rectangle with whatever pen and brush the painter holds, as an
// object that relies on the paint's own settings does.
class InheritingBoxData : public GraphicsBaseData
{
public:
    explicit InheritingBoxData(const QRectF& rect) : rect(rect) {}
    unsigned int objectType() const override { return 0x1077101u; }
    QRectF boundingRect() override { return rect; }
    // Keeps the pen and brush as they stood on arrival, before drawing, so a test can compare them
    // with what it set on the painter. Without a painter nothing is recorded and both fields stay
    // at their defaults.
    void paintGl(PaintParams* params) override
    {
        if (params->painter) {
            pen = params->painter->pen();
            brush = params->painter->brush();
            params->painter->drawRect(rect);
        }
    }
    QRectF rect;
    QPen pen;
    QBrush brush;
};

vCurve line(double x0, double y0, double x1, double y1)
{
    return vCurve(QPointF(x0, y0), QPointF(x1, y1), Qt::red, Qt::transparent);
}

// Rows of the image in `area` that hold a pixel near the colour.
int inkRows(const QImage& image, const QRect& area, const QColor& colour)
{
    // -1 marks that no matching row has been met yet, since 0 is a valid row.
    int first = -1;
    int last = -1;
    // The area is clipped to the image, so a caller may pass a rectangle that reaches past its
    // edges. QRect's bottom and right are the last row and column inside it, hence the inclusive
    // comparisons.
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The wide tolerance lets softened glyph edges count as ink. Against pure red a pixel
            // of (200, 60, 60) matches, as it is off by 55, 60 and 60, while white fails on green
            // and blue.
            if (std::abs(c.red() - colour.red()) < 90 && std::abs(c.green() - colour.green()) < 90
                && std::abs(c.blue() - colour.blue()) < 90) {
                if (first < 0)
                    first = y;
                last = y;
                // One matching pixel settles the row.
                break;
            }
        }
    }
    // Gives the span from the first inked row to the last, blank rows between them included: ink
    // in rows 12 and 20 alone gives 9. No ink gives 0.
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

TEST(ProjectGroup, IsAGroupThatSavesUnderProjectAndComesBackWithItsChildren)
{
    vProject project;
    EXPECT_EQ(project->objectType(), 0x1000111u);
    EXPECT_EQ(TObjects::typeToStr(0x1000111u), QStringLiteral("Project"));
    EXPECT_EQ(TObjects::typeToCaption(0x1000111u), QStringLiteral("Project"));
    project->setCaption(QStringLiteral("older project"));
    project->add(line(0, 0, 10, 10));
    vProject inner;
    inner->add(line(5, 5, 6, 7));
    // A group inside the group makes the reader restore a second level, not just a flat list of
    // children.
    project->add(inner);

    QDomDocument doc;
    StorageData writeStorage;
    QDomElement element = project->createDomElement(TObjects::typeToStr(project->objectType()), doc, &writeStorage);
    EXPECT_EQ(element.tagName(), QStringLiteral("Project"));
    // toUInt() parses base ten, so the attribute has to hold the type as a decimal number, here
    // 16777489.
    EXPECT_EQ(element.attribute(QStringLiteral("type")).toUInt(), 0x1000111u);

    // Reading gets a storage of its own, so nothing left in the writing one can help it.
    StorageData readStorage;
    const TGraphicsBase read = vEnvironment::readObject(element, &readStorage);
    ASSERT_FALSE(read.isNull()) << "a project group read back as nothing";
    EXPECT_EQ(read->objectType(), 0x1000111u);
    EXPECT_EQ(read->caption(), QStringLiteral("older project"));
    ASSERT_EQ(read->getChildsCount(), 2);
    EXPECT_EQ(read->childAt(0)->objectType(), 0x1002400u);
    EXPECT_EQ(read->childAt(0)->boundingRect(), QRectF(0, 0, 10, 10));
    ASSERT_EQ(read->childAt(1)->objectType(), 0x1000111u);
    ASSERT_EQ(read->childAt(1)->getChildsCount(), 1);
    // The line from (5, 5) to (6, 7) comes back as a box 1 wide and 2 high, which shows that the
    // nested child kept its geometry too.
    EXPECT_EQ(read->childAt(1)->childAt(0)->boundingRect(), QRectF(5, 5, 1, 2));

    const vxGraphics copy = vxGraphics(project).clone();
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy->objectType(), 0x1000111u);
    EXPECT_EQ(TGraphicsBase(copy)->getChildsCount(), 2);
}

class ProjectGroupInAProjectFile : public projecttest::ControllerFixture
{
};

TEST_F(ProjectGroupInAProjectFile, SurvivesSavingAndOpening)
{
    vDocument document(QSizeF(100, 80), 72);
    {
        // The scope covers the building of the model and ends with this block, before the view
        // takes the document.
        CurrentDocumentScope scope(document);
        TLrSection model(document.model());
        vProject project;
        project->setCaption(QStringLiteral("kept"));
        project->add(line(1, 2, 30, 40));
        project->add(line(3, 3, 9, 9));
        model->addChild(project);
        project->setOwner(model);
    }
    view->installDocument(document);
    const QString file = path(QStringLiteral("group.strx"));
    ASSERT_TRUE(controller->saveProject(file));
    // The space after the name makes the match demand a whole tag name followed by attributes, not
    // a longer name that merely begins the same way.
    EXPECT_TRUE(projecttest::readFile(file).contains("<Project "));

    // The file is opened into the view that saved it, so the model is fetched from the view after
    // this read and not before.
    ASSERT_TRUE(read(file).finished);
    const TGraphicsBase model = view->model();
    ASSERT_FALSE(model.isNull());
    TGraphicsBase found;
    // The group is looked up by type because the opened model may hold other children and its
    // index is not assumed.
    for (int i = 0; i < model->getChildsCount(); ++i)
        if (model->childAt(i)->objectType() == 0x1000111u)
            found = model->childAt(i);
    ASSERT_FALSE(found.isNull()) << "the project group vanished on opening";
    EXPECT_EQ(found->caption(), QStringLiteral("kept"));
    ASSERT_EQ(found->getChildsCount(), 2);
    // Corners (1, 2) and (30, 40) give a width of 29 and a height of 38.
    EXPECT_EQ(found->childAt(0)->boundingRect(), QRectF(1, 2, 29, 38));
    EXPECT_EQ(found->childAt(1)->boundingRect(), QRectF(3, 3, 6, 6));
}

TEST(TextObjects, CopiesKeepWhatTheyShow)
{
    // A letter outside ASCII, a fractional position and a negative coordinate would expose a copy
    // that narrows the text or rounds the numbers.
    const vText label(QStringLiteral("Label ü"), QPointF(12.5, -3.25), QColor(10, 200, 30));
    EXPECT_EQ(label->objectType(), 0x1002408u);
    EXPECT_EQ(label->boundingRect(), QRectF(12.5, -3.25, 10, 10));
    const vText labelCopy(TGraphicsBase(vxGraphics(label).clone()));
    ASSERT_FALSE(labelCopy.isNull());
    EXPECT_EQ(labelCopy->objectType(), 0x1002408u);
    EXPECT_EQ(labelCopy->text(), QStringLiteral("Label ü"));
    EXPECT_EQ(labelCopy->position(), QPointF(12.5, -3.25));
    EXPECT_EQ(labelCopy->colour(), QColor(10, 200, 30));

    // A new label of the kind, as the kind makes it, is empty and colourless.
    const vText blank(TGraphicsBase(static_cast<GraphicsBaseData*>(label->createData())));
    EXPECT_TRUE(blank->text().isEmpty());
    EXPECT_EQ(blank->position(), QPointF());
    EXPECT_FALSE(blank->colour().isValid());
    const vText blankCopy(TGraphicsBase(vxGraphics(blank).clone()));
    ASSERT_FALSE(blankCopy.isNull());
    // An invalid colour has to stay invalid. Copying it by its components would turn it into a
    // valid black.
    EXPECT_FALSE(blankCopy->colour().isValid());

    const TGraphicsText outline(QStringLiteral("outline"));
    EXPECT_EQ(outline->objectType(), 0x1002409u);
    EXPECT_EQ(outline->boundingRect(), QRectF(0, 0, 20, 20));
    const TGraphicsText outlineCopy(TGraphicsBase(vxGraphics(outline).clone()));
    ASSERT_FALSE(outlineCopy.isNull()) << "a copy of an outline text came back null";
    EXPECT_EQ(outlineCopy->objectType(), 0x1002409u);
    EXPECT_EQ(outlineCopy->text(), QStringLiteral("outline"));
}

TEST(TextObjects, AnObjectDrawnAfterAnOutlineTextKeepsThePaintsPenAndBrush)
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // One unit becomes 8 pixels, so the box at (4, 14) sized 10 by 8 fills pixels 32 to 112 across
    // and 112 to 176 down.
    painter.scale(8, 8);
    // A pen of width 0 is cosmetic and stays one pixel wide under the scale.
    const QPen pen(QColor(0, 0, 255), 0);
    const QBrush brush(QColor(0, 200, 0));
    painter.setPen(pen);
    painter.setBrush(brush);
    PaintParams params;
    params.painter = &painter;

    TGraphicsGroup group;
    // The text goes in ahead of the box because the test needs it painted first; a pen or brush it
    // left behind would then show up in the box.
    group->add(TGraphicsText(QStringLiteral("HH")));
    const TGraphicsBase box(new InheritingBoxData(QRectF(4, 14, 10, 8)));
    group->add(box);
    group->paintGl(&params);
    painter.end();

    // The cast holds because the handle was built from an InheritingBoxData a few lines above.
    auto* boxData = static_cast<InheritingBoxData*>(box.data());
    EXPECT_EQ(boxData->pen, pen);
    EXPECT_EQ(boxData->brush, brush);
    // The sampled point (9, 18) is the centre of the box, well away from its blue outline. The ink
    // check after it stops at row 99, above the box's top at 112, so what it finds comes from the
    // text.
    EXPECT_EQ(image.pixelColor(9 * 8, 18 * 8), QColor(0, 200, 0)) << "the box took the text's black";
    // The text itself is drawn: black ink inside its box, scaled with the paint.
    EXPECT_GT(inkRows(image, QRect(0, 0, 160, 100), Qt::black), 0);
}

TEST(TextObjects, ALabelKeepsItsPixelHeightAtEveryZoom)
{
    QUILLION_REQUIRE(openGlAvailable(), "an OpenGL context on an X display");
    TempSettings settings;
    vGLWidget view;
    view.resize(QSize(500, 400));
    CurrentView current(&view);
    ASSERT_TRUE(showOnScreen(view)) << "the view's window never got its context";
    // The flag is static and outlives this test, so its value is kept and put back below. An
    // ASSERT placed between the two would return early and leave it changed for later tests.
    const bool sourceVisible = vEnvironment::_source_visible;
    vEnvironment::_source_visible = false;

    const vDocument document(QSizeF(150, 100), 72);
    const QPointF anchor(20, 30);
    document.model()->addChild(vText(QStringLiteral("Hg"), anchor, Qt::red));
    view.installDocument(document);

    int heights[2] = {0, 0};
    const double zooms[2] = {1, 4};
    for (int i = 0; i < 2; ++i) {
        // Qt applies the left factor first, so the scale acts before the shift of 10 pixels. The
        // anchor (20, 30) lands on (30, 40) at zoom 1 and on (90, 130) at zoom 4.
        const QTransform transform = QTransform::fromScale(zooms[i], zooms[i]) * QTransform::fromTranslate(10, 10);
        view.setViewTransform(transform);
        const QImage image = grabFramebuffer(view, QImage::Format_RGB32);
        // The text starts at the anchor as the view maps it, its baseline there.
        const QPoint at = transform.map(anchor).toPoint();
        // The area runs from 40 rows above the baseline to 9 below it, leaving room for the tail
        // of the g. At zoom 1 it starts exactly at row 0.
        heights[i] = inkRows(image, QRect(at.x() - 2, at.y() - 40, 80, 50), Qt::red);
        // Red this far to the right would mean that the text had grown with the zoom.
        EXPECT_EQ(inkRows(image, QRect(at.x() + 100, at.y() - 40, 80, 50), Qt::red), 0);
    }
    vEnvironment::_source_visible = sourceVisible;
    // Guards the comparison that follows: two labels that were not drawn would both measure 0 and
    // pass as equal.
    EXPECT_GT(heights[0], 6);
    EXPECT_LE(std::abs(heights[0] - heights[1]), 1) << heights[0] << " pixels at zoom 1, " << heights[1] << " at 4";
}
