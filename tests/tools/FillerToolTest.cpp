// The mask filler: the flooded area against a flood fill written here, the
// modes its modifiers choose, one undo entry per click, and the target
// section and mask switch.

#include "tools/vFillerTool.h"

#include "commands/commEditMask.h"
#include "geometry/ScanlinesQImage.h"
#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "view/ImageBlur.h"
#include "tools/vToolFactory.h"
#include "view/InputTestSupport.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace {

int grey(QRgb v)
{
    return (11 * qRed(v) + 16 * qGreen(v) + 5 * qBlue(v)) >> 5;
}

// Eight-connected pixels of grey lower..upper reached from the seed's
// neighbours, never stepping from a pixel on the image's outermost ring
// (which counts as white).
int referenceFlood(const QImage& source, int lower, int upper, const QPoint& seed, int* boundary = nullptr)
{
    const int w = source.width();
    const int h = source.height();
    auto greyAt = [&](int x, int y) {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            return 255;
        return grey(source.pixel(x, y));
    };
    std::vector<char> filled(size_t(w) * size_t(h), 0);
    std::deque<QPoint> queue{seed};
    int count = 0;
    while (!queue.empty()) {
        const QPoint p = queue.front();
        queue.pop_front();
        if (p.x() < 1 || p.y() < 1 || p.x() > w - 2 || p.y() > h - 2)
            continue;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x() + dx;
                const int y = p.y() + dy;
                const int g = greyAt(x, y);
                char& f = filled[size_t(y) * size_t(w) + size_t(x)];
                if ((dx || dy) && !f && g >= lower && g <= upper) {
                    f = 1;
                    ++count;
                    queue.push_back(QPoint(x, y));
                }
            }
        }
    }
    if (boundary) {
        *boundary = 0;
        auto at = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < w && y < h && filled[size_t(y) * size_t(w) + size_t(x)];
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *boundary += at(x, y) && !(at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1));
    }
    return count;
}

int zeros(const QImage& mask)
{
    int n = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            n += reinterpret_cast<const quint32*>(mask.constScanLine(y))[x] == 0;
    return n;
}

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(20, 20, 60, 40), QColor(40, 40, 40));
    // Touches the first only at a corner.
    p.fillRect(QRect(80, 60, 50, 50), QColor(40, 40, 40));
    p.fillRect(QRect(150, 20, 40, 40), QColor(51, 51, 51));
    return image;
}

double filledArea(const QList<TGraphicsBase>& curves, const QSize& size)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const TGraphicsBase& c : curves)
        path.addPath(vCurve(c).getPath());
    int n = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            n += path.contains(QPointF(x + 0.5, y + 0.5));
    return n;
}

struct FillerFixture : ::testing::Test
{
    FillerFixture()
    {
        vEnvironment::_tool_tolerance = 50;
        vEnvironment::setCurrentGLWidget(&view);
        document.documentPict().setImage(image);
        view.installDocument(document);
    }
    ~FillerFixture() override { vEnvironment::setCurrentGLWidget(previous); }

    // Press and release without moving, as the view hands a click over.
    bool click(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseRelease);
        event.setScenePos(at);
        event.setButton(Qt::LeftButton);
        event.setModifiers(modifiers);
        if (!tool->canAcceptClick(&event))
            return false;
        tool->click(&event);
        return true;
    }

    TFreeMesh addForm()
    {
        TFreeMesh form(QRectF(0, 0, 200, 120));
        section->addChild(form);
        view.setSelection(QList<TGraphicsBase>{form}, true);
        return form;
    }

    vGLWidget* previous = vEnvironment::glWidget();
    vGLWidget view;
    QImage image = picture(200, 120);
    TLrSection section;
    vDocument document{TPict(image, 1.0, 1.0), section};
    vFillerTool tool{&view};
};

} // namespace

// The grown area is the flood fill's, pixel for pixel in count, with the
// band's ends inside and corners joining areas.
TEST_F(FillerFixture, GrowingMatchesAFloodFill)
{
    const QImage soft = blurred(image, image.rect(), 4, false);
    struct Case {
        QPoint seed;
        int tolerance;
    };
    for (const Case& c : {Case{QPoint(50, 40), 10}, Case{QPoint(100, 80), 50}, Case{QPoint(5, 100), 30},
                          Case{QPoint(170, 40), 0}, Case{QPoint(170, 40), 300}, Case{QPoint(50, 40), -1}}) {
        QImage source = soft.copy();
        const int g = grey(source.pixel(c.seed));
        QImage mask(source.size(), source.format());
        ScanlinesQImage lines(&source);
        const bool grown = tool->_grow_region(&lines, g - c.tolerance, g + c.tolerance, c.seed, &mask);
        const int expected = referenceFlood(soft, g - c.tolerance, g + c.tolerance, c.seed);
        EXPECT_EQ(grown, expected > 1) << c.seed.x();
        EXPECT_EQ(zeros(mask), expected) << c.seed.x() << " " << c.tolerance;
    }

    // A lone pixel is no area.
    QImage lone(6, 6, QImage::Format_ARGB32);
    lone.fill(Qt::white);
    lone.setPixel(2, 2, qRgb(0, 0, 0));
    {
        QImage mask(lone.size(), lone.format());
        ScanlinesQImage lines(&lone);
        EXPECT_FALSE(tool->_grow_region(&lines, 0, 10, QPoint(2, 2), &mask));
        EXPECT_EQ(zeros(mask), 0);
    }

    // Exact greys: the band's ends are in, one step beyond is out.
    QImage steps(7, 5, QImage::Format_ARGB32);
    steps.fill(qRgb(100, 100, 100));
    steps.setPixel(2, 2, qRgb(90, 90, 90));
    steps.setPixel(3, 2, qRgb(110, 110, 110));
    steps.setPixel(4, 2, qRgb(111, 111, 111));
    for (int lowerShift : {0, 1}) {
        QImage source = steps.copy();
        QImage mask(source.size(), source.format());
        ScanlinesQImage lines(&source);
        ASSERT_TRUE(tool->_grow_region(&lines, 90 + lowerShift, 110, QPoint(3, 2), &mask));
        EXPECT_EQ(zeros(mask), referenceFlood(steps, 90 + lowerShift, 110, QPoint(3, 2)));
        EXPECT_EQ(reinterpret_cast<const quint32*>(mask.constScanLine(2))[4], 0xffu);
        EXPECT_EQ(reinterpret_cast<const quint32*>(mask.constScanLine(2))[2], lowerShift ? 0xffu : 0u);
    }
}

// With no form selected a click makes a new form masked by the area, selects
// it and leaves one undo entry; Alt does the same, Shift nothing.
TEST_F(FillerFixture, AClickWithoutAFormMakesAMaskedForm)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool makes;
    };
    for (const Case& c : {Case{Qt::NoModifier, true}, Case{Qt::AltModifier, true}, Case{Qt::ShiftModifier, false}}) {
        view.unselectAll(false);
        const int before = view.undoStack()->index();
        const int children = section->getChildsCount();
        ASSERT_TRUE(click(QPointF(50, 40), c.modifiers));
        if (!c.makes) {
            EXPECT_EQ(view.undoStack()->index(), before);
            continue;
        }
        ASSERT_EQ(view.undoStack()->index(), before + 1);
        EXPECT_EQ(view.undoStack()->text(before), QStringLiteral("create layer"));
        ASSERT_EQ(section->getChildsCount(), children + 1);
        const TStrokesGroup form(section->childAt(children));
        EXPECT_EQ(form->objectType(), 0x1004101u);
        EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{form});
        EXPECT_TRUE(form->isMaskEnabled());

        // The mask holds the flooded area: both squares, joined at a corner.
        const QImage soft = blurred(image, image.rect(), 4, false);
        const int g = grey(soft.pixel(50, 40));
        int boundary = 0;
        const double flooded = referenceFlood(soft, g - 50, g + 50, QPoint(50, 40), &boundary);
        // The outline runs through the centres of the edge pixels: half of
        // each lies outside it.
        const double expected = flooded - boundary / 2.0;
        EXPECT_NEAR(filledArea(form->maskObjects()->children(), image.size()), expected, 0.02 * expected);

        view.undo();
        EXPECT_EQ(section->getChildsCount(), children);
    }
}

// With one form selected: Shift adds, Alt cuts, Shift and Alt clear, each one
// "edit mask" entry that undo takes back, mask switch included.
TEST_F(FillerFixture, ModifiersEditTheSelectedFormsMask)
{
    const TFreeMesh form = addForm();
    QGraphicsSceneMouseEvent probe(QEvent::GraphicsSceneMouseRelease);
    probe.setScenePos(QPointF(50, 40));
    ASSERT_TRUE(tool->canAcceptClick(&probe));
    // Choosing the target changes nothing of it.
    EXPECT_FALSE(form->isMaskEnabled());

    ASSERT_TRUE(click(QPointF(50, 40), Qt::ShiftModifier));
    EXPECT_EQ(view.undoStack()->text(view.undoStack()->count() - 1), QStringLiteral("edit mask"));
    EXPECT_TRUE(form->isMaskEnabled());
    const QList<TGraphicsBase> added = form->maskObjects()->children();
    ASSERT_FALSE(added.isEmpty());
    EXPECT_EQ(vCurve(added.first())->brushColor().rgba(), 0xff000000u);

    const int count = view.undoStack()->count();
    ASSERT_TRUE(click(QPointF(170, 40), Qt::AltModifier));
    EXPECT_EQ(view.undoStack()->count(), count + 1);
    const QList<TGraphicsBase> cut = form->maskObjects()->children();
    ASSERT_GT(cut.size(), added.size());
    EXPECT_EQ(vCurve(cut.last())->brushColor().rgba(), 0xffffffffu);

    // Shift and Alt clear the whole mask: one white sheet over the picture
    // takes the place of everything painted before.
    ASSERT_TRUE(click(QPointF(50, 40), Qt::ShiftModifier | Qt::AltModifier));
    const QList<TGraphicsBase> cleared = form->maskObjects()->children();
    ASSERT_EQ(cleared.size(), 1);
    EXPECT_EQ(vCurve(cleared.first())->brushColor().rgba(), 0xffffffffu);

    view.undo();
    EXPECT_EQ(form->maskObjects()->children(), cut);
    view.undo();
    EXPECT_EQ(form->maskObjects()->children(), added);
    view.undo();
    EXPECT_TRUE(form->maskObjects()->children().isEmpty());
    EXPECT_FALSE(form->isMaskEnabled());

    // A plain click makes a new form in the selected form's own section.
    ASSERT_TRUE(click(QPointF(50, 40)));
    EXPECT_EQ(view.undoStack()->text(view.undoStack()->count() - 1), QStringLiteral("create layer"));
    EXPECT_EQ(section->getChildsCount(), 2);
}

// Grey 51 with tolerance 50 gives a band from 1: the outline tracing ends.
// Clicks on the outermost pixels or beside the picture make nothing.
TEST_F(FillerFixture, EdgeClicksEnd)
{
    const int before = view.undoStack()->count();
    ASSERT_TRUE(click(QPointF(170, 40)));
    EXPECT_EQ(view.undoStack()->count(), before + 1);
    for (const QPointF& at : {QPointF(0, 0), QPointF(199, 60), QPointF(-30, 40), QPointF(400, 400)}) {
        const int n = view.undoStack()->count();
        click(at);
        EXPECT_EQ(view.undoStack()->count(), n) << at.x();
    }
}

// A form made while another document's form was the target goes into the
// section that holds the target, never one kept from an earlier click.
TEST_F(FillerFixture, NewFormsGoToTheTargetsOwnSection)
{
    ASSERT_TRUE(click(QPointF(50, 40)));
    ASSERT_EQ(section->getChildsCount(), 1);

    TLrSection other;
    vDocument second{TPict(image, 1.0, 1.0), other};
    second.documentPict().setImage(image);
    view.installDocument(second);
    TFreeMesh form(QRectF(0, 0, 200, 120));
    other->addChild(form);
    view.setSelection(QList<TGraphicsBase>{form}, true);
    ASSERT_TRUE(click(QPointF(50, 40)));
    ASSERT_EQ(other->getChildsCount(), 2);
    EXPECT_TRUE(other->childAt(1)->owner() == other);
    EXPECT_FALSE(section->contains(other->childAt(1)));
}

TEST_F(FillerFixture, KeysShowTheCursorOfTheMode)
{
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(tool->keyPressed(&plain));
    addForm();
    struct Case {
        Qt::KeyboardModifiers modifiers;
        MaskMode mode;
    };
    for (const Case& c : {Case{Qt::ShiftModifier, MaskAdd}, Case{Qt::AltModifier, MaskCut},
                          Case{Qt::ShiftModifier | Qt::AltModifier, MaskRemove}}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, c.modifiers);
        EXPECT_TRUE(tool->keyPressed(&key));
        EXPECT_EQ(view.cursor().pixmap().toImage(), tool->cursorFor(c.mode).pixmap().toImage());
        EXPECT_FALSE(tool->cursorFor(c.mode).pixmap().isNull());
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    tool->keyReleased(&release);
    EXPECT_EQ(view.cursor().pixmap().toImage(), tool->cursorFor(MaskNewShape).pixmap().toImage());
    // A drag is taken and does nothing.
    QGraphicsSceneMouseEvent drag(QEvent::GraphicsSceneMouseMove);
    EXPECT_TRUE(tool->canAcceptDrag(&drag));
    const int n = view.undoStack()->count();
    tool->beginDrag(&drag);
    tool->drag(&drag);
    tool->endDrag(&drag);
    EXPECT_EQ(view.undoStack()->count(), n);
    EXPECT_EQ(tool->objectType(), 8u);
}

// The view installs the filler by its tool number.
TEST_F(FillerFixture, TheViewMakesTheFillerByItsNumber)
{
    const vAbstractTool made = vToolFactory::create(AbstractToolData::MaskFillerTool, &view);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->objectType(), unsigned(AbstractToolData::MaskFillerTool));
    EXPECT_NE(dynamic_cast<FillerToolData*>(made.tool()), nullptr);
}

// On a picture moved by (50, 20) and scaled 1.5, a click on the shown view
// fills the area under the pointer: the new form's mask covers that area as
// the scene shows it.
TEST(FillerOnScreen, AClickOnAMovedPictureFillsTheAreaUnderThePointer)
{
    inputtest::CanvasView canvas(1.0);
    REQUIRE_CANVAS_VIEW(canvas);
    vEnvironment::_tool_tolerance = 50;
    const QImage image = picture(200, 120);
    TLrSection section;
    vDocument document{TPict(image, 1.0, 1.0), section};
    document.documentPict().setImage(image);
    canvas.view.installDocument(document);
    // The picture's points are its pixels; the scene sees them placed so.
    const QTransform placement(1.5, 0, 0, 1.5, 50, 20);
    document.documentPict()->setTransform(placement);
    canvas.view.setTool(AbstractToolData::MaskFillerTool);
    ASSERT_NE(dynamic_cast<FillerToolData*>(canvas.view.tool().data()), nullptr);

    // Inside the first dark square, away from where the unplaced picture has
    // anything dark: picture pixel (70, 50).
    const QPoint inPicture(70, 50);
    const QPointF pointer = placement.map(QPointF(inPicture));
    canvas.click(pointer);
    ASSERT_EQ(canvas.view.undoStack()->count(), 1);
    EXPECT_EQ(canvas.view.undoStack()->text(0), QStringLiteral("create layer"));
    ASSERT_EQ(section->getChildsCount(), 1);
    const TStrokesGroup form(section->childAt(0));
    ASSERT_EQ(form->objectType(), 0x1004101u);

    // The area under the pointer, flooded here in the blurred picture; its
    // outline runs through the centres of its edge pixels.
    const QImage soft = blurred(image, image.rect(), 4, false);
    const int g = grey(soft.pixel(inPicture));
    int boundary = 0;
    const int flooded = referenceFlood(soft, g - 50, g + 50, inPicture, &boundary);
    const double scale = std::fabs(placement.determinant());
    const double expected = (flooded - boundary / 2.0) * scale;

    // The mask's curves are in the picture's pixels; measured in the scene.
    QPainterPath mask;
    mask.setFillRule(Qt::OddEvenFill);
    for (const TGraphicsBase& c : form->maskObjects()->children())
        mask.addPath(vCurve(c).getPath());
    const QPainterPath inScene = placement.map(mask);
    const QRectF box = inScene.boundingRect();
    ASSERT_FALSE(box.isEmpty());
    const double step = 0.5;
    double area = 0;
    for (double y = box.top() + step / 2; y < box.bottom(); y += step)
        for (double x = box.left() + step / 2; x < box.right(); x += step)
            area += inScene.contains(QPointF(x, y)) ? step * step : 0.0;
    EXPECT_NEAR(area, expected, 0.01 * expected);
    EXPECT_TRUE(inScene.contains(pointer));

    // The new form lies where the pointer was, in the scene.
    EXPECT_TRUE(form->boundingRect().contains(pointer));
}
