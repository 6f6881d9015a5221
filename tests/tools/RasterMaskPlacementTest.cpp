// The raster mask tools (Mask Lasso, Mask Painter, Mask Bucket) with Alt,
// Shift and both on a form made with a click of Empty Form, on pages made as
// the new-project wizard makes them: a picture laid over the whole page, at a
// resolution whose page has fewer, as many or more pixels than the picture.
// The mask lives in the pixels of the page's picture; a form's whole-form
// mask laid in points instead covered only a corner of the page, so an Alt
// loop left the strokes there alone. Judged by the exported page: ink inside
// the drawn area and outside it, against the page before the gesture.

#include "view/InputTestSupport.h"
#include "support/CurveOracles.h"

#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "tools/vLassoTool.h"
#include "tools/vMaskTool.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cmath>
#include <functional>

namespace rastermaskplacement {

using namespace inputtest;

constexpr double PointsPerMillimetre = 72.0 / 25.4;

// The page, in millimetres and points, and the picture's pixels.
const QSizeF PageMM(60.0, 40.0);
const QRectF Page(0, 0, PageMM.width() * PointsPerMillimetre, PageMM.height() * PointsPerMillimetre);
const QSize PicturePixels(240, 160);

// A dark square on a mid grey, where the picture lies on the page: the
// strokes have ink everywhere, and the bucket fills the square.
const QRectF Square(60, 30, 50, 50);

QImage pictureImage()
{
    QImage image(PicturePixels, QImage::Format_RGB32);
    image.fill(qRgb(150, 150, 150));
    QPainter painter(&image);
    const double k = PicturePixels.width() / Page.width();
    painter.fillRect(QRectF(Square.topLeft() * k, Square.size() * k), QColor(60, 60, 60));
    return image;
}

double inkOf(QRgb p)
{
    return (255 - qGray(p)) / 255.0 * qAlpha(p) / 255.0;
}

// Ink of the page, exported at one pixel a point, summed over the points
// that `where` takes.
double inkWhere(const QImage& page, const std::function<bool(const QPointF&)>& where)
{
    double sum = 0.0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (where(QPointF(x + 0.5, y + 0.5)))
                sum += inkOf(page.pixel(x, y));
    return sum;
}

enum class Tool { Lasso, Painter, Bucket };
enum class Seen { Unchanged, Hidden };

const char* nameOf(Tool tool)
{
    switch (tool) {
    case Tool::Lasso: return "Mask Lasso";
    case Tool::Painter: return "Mask Painter";
    case Tool::Bucket: return "Mask Bucket";
    }
    return "";
}

// The painter's stroke and brush, in points.
const QPointF StrokeFrom(70, 55);
const QPointF StrokeTo(100, 55);
constexpr double BrushDiameter = 24;

// Distance from the painter's stroke.
double fromStroke(const QPointF& p)
{
    return oracle::distanceToPolyline({StrokeFrom, StrokeTo}, p, false);
}

// Whether a point lies well inside, or well outside, the area a tool's
// gesture covers; points near its edge count for neither.
bool inArea(Tool tool, const QPointF& p, double margin)
{
    if (tool == Tool::Painter)
        return fromStroke(p) < BrushDiameter / 2 - margin;
    return Square.adjusted(margin, margin, -margin, -margin).contains(p);
}

bool outOfArea(Tool tool, const QPointF& p, double margin)
{
    if (tool == Tool::Painter)
        return fromStroke(p) > BrushDiameter / 2 + margin;
    return !Square.adjusted(-margin, -margin, margin, margin).contains(p);
}

struct Wizardlike : ::testing::Test
{
    ~Wizardlike() override
    {
        vEnvironment::instance()->setMaskPaintingMode(vEnvironment::RasterMask);
        delete vProjectHandler::_instance;
    }

    // A new project as the wizard makes it: the page at the resolution given,
    // the picture placed over the whole of it.
    void makeProject(int dpi)
    {
        document = vDocument(PageMM, dpi);
        TPict picture(pictureImage(), dpi / 72.0, dpi / 72.0);
        const QRectF own(0, 0, picture.width() / (dpi / 72.0), picture.height() / (dpi / 72.0));
        QTransform placement;
        ASSERT_TRUE(QTransform::quadToQuad(QPolygonF(own).mid(0, 4), QPolygonF(Page).mid(0, 4), placement));
        picture->setTransform(placement, false);
        picture->setCaption(QStringLiteral("__is_empty"));
        canvas.view.installDocument(document);
        document.addBackgroundPict(picture);
        vProjectHandler::init(&canvas.view);
        canvas.view.setViewTransform(QTransform::fromScale(2.0, 2.0));
    }

    // The form a click of Empty Form makes over the whole picture.
    TFreeMesh emptyForm()
    {
        const TLrSection section(document.model());
        return vProjectHandler::actionCreateForm(section, Page, true, false);
    }

    QImage exportPage()
    {
        vProjectHandler* controller = vProjectHandler::_instance;
        controller->doStartRendering(false, true);
        const QString file = pages.filePath(QStringLiteral("page%1.png").arg(++shots));
        EXPECT_TRUE(controller->exportProject(file, ExportPNG, 72));
        return QImage(file).convertToFormat(QImage::Format_ARGB32);
    }

    void gesture(Tool tool, Qt::KeyboardModifiers keys)
    {
        switch (tool) {
        case Tool::Lasso: {
            vEnvironment::instance()->setMaskPaintingMode(vEnvironment::RasterMask);
            canvas.view.setTool(AbstractToolData::LassoMaskTool);
            QList<QPointF> loop;
            const QPolygonF corners = QPolygonF(Square).mid(0, 4);
            for (int i = 0; i <= 4; ++i) {
                const QPointF a = corners.at(i % 4);
                const QPointF b = corners.at((i + 1) % 4);
                for (int s = 0; s < 10; ++s)
                    loop << a + (b - a) * (s / 10.0);
            }
            canvas.dragAlong(loop, keys);
            break;
        }
        case Tool::Painter: {
            canvas.view.setTool(AbstractToolData::MaskBrushTool);
            auto* brush = dynamic_cast<MaskToolData*>(canvas.view.tool().data());
            ASSERT_NE(brush, nullptr);
            brush->setRadius(BrushDiameter);
            canvas.dragAlong({StrokeFrom, (StrokeFrom + StrokeTo) / 2, StrokeTo}, keys);
            break;
        }
        case Tool::Bucket:
            canvas.view.setTool(AbstractToolData::MaskFillerTool);
            canvas.click(Square.center(), keys);
            break;
        }
        QCoreApplication::processEvents();
    }

    CanvasView canvas{2.0};
    vDocument document{QSizeF(1, 1), 72};
    QTemporaryDir pages;
    int shots = 0;
};

// For each resolution, each tool and each key: the gesture is one "edit mask"
// step; inside the drawn area and outside it the strokes are hidden or kept
// as the mode says, measured against the page before; undo gives that page
// back.
TEST_F(Wizardlike, RasterMaskGesturesLandWhereDrawnAndTheRestOfTheFormStays)
{
    REQUIRE_CANVAS_VIEW(canvas);
    struct Case
    {
        Tool tool;
        Qt::KeyboardModifiers keys;
        Seen inside;
        Seen outside;
    };
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::AltModifier;
    // Alt cuts the area out of the form's mask, which covers the whole form
    // at first; Shift adds to that, which shows nothing new; Shift with Alt
    // starts the mask anew: a lasso keeps its loop alone, a brush stroke
    // and the bucket hide everything.
    const Case cases[] = {
        {Tool::Lasso, Qt::AltModifier, Seen::Hidden, Seen::Unchanged},
        {Tool::Lasso, Qt::ShiftModifier, Seen::Unchanged, Seen::Unchanged},
        {Tool::Lasso, both, Seen::Unchanged, Seen::Hidden},
        {Tool::Painter, Qt::AltModifier, Seen::Hidden, Seen::Unchanged},
        {Tool::Painter, Qt::ShiftModifier, Seen::Unchanged, Seen::Unchanged},
        {Tool::Painter, both, Seen::Hidden, Seen::Hidden},
        {Tool::Bucket, Qt::AltModifier, Seen::Hidden, Seen::Unchanged},
        {Tool::Bucket, Qt::ShiftModifier, Seen::Unchanged, Seen::Unchanged},
        {Tool::Bucket, both, Seen::Hidden, Seen::Hidden},
    };
    // The picture's 240 pixels across a page of 60 mm: at 300 dpi the page
    // has more pixels than the picture, at 101.6 as many, at 50 fewer.
    for (int dpi : {300, 102, 50}) {
        SCOPED_TRACE(dpi);
        makeProject(dpi);
        for (const Case& c : cases) {
            SCOPED_TRACE(nameOf(c.tool));
            SCOPED_TRACE(int(c.keys));
            canvas.view.setTool(AbstractToolData::SelectionTool);
            const TFreeMesh form = emptyForm();
            ASSERT_FALSE(form.isNull());
            const QImage before = exportPage();
            ASSERT_FALSE(before.isNull());

            QUndoStack* history = canvas.view.undoStack();
            const int steps = history->count();
            gesture(c.tool, c.keys);
            ASSERT_EQ(history->count(), steps + 1);
            EXPECT_EQ(history->text(steps), QStringLiteral("edit mask"));
            const QImage after = exportPage();

            const double margin = 4;
            const auto inside = [&](const QPointF& p) { return inArea(c.tool, p, margin); };
            const auto outside = [&](const QPointF& p) {
                return Page.adjusted(margin, margin, -margin, -margin).contains(p) && outOfArea(c.tool, p, margin);
            };
            const double inBefore = inkWhere(before, inside);
            const double outBefore = inkWhere(before, outside);
            ASSERT_GT(inBefore, 10.0);
            ASSERT_GT(outBefore, 10.0);
            const auto judge = [](Seen expected, double now, double was) {
                if (expected == Seen::Hidden)
                    EXPECT_LT(now, 0.02 * was);
                else
                    EXPECT_NEAR(now / was, 1.0, 0.05);
            };
            {
                SCOPED_TRACE("inside the drawn area");
                judge(c.inside, inkWhere(after, inside), inBefore);
            }
            {
                SCOPED_TRACE("outside the drawn area");
                judge(c.outside, inkWhere(after, outside), outBefore);
            }

            canvas.view.undo();
            EXPECT_EQ(exportPage(), before);
            canvas.view.redo();
            // The next case draws on a form of its own.
            form->setVisible(false);
        }
    }
}

} // namespace rastermaskplacement
