// The whole road of one template: the linear kind generates its lines, the
// driver maps them through the form, and the modulation steps give them the
// widths, breaks and colours of the picture.
#include "templates/TLinearStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"
#include "templates/TPict.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace {

const double Mm = 2.83;
const double Side = 100.0;

// Grey 128 on the left half of the form, white on the right.
QImage halfGrey()
{
    QImage img(100, 100, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, x < 50 ? qRgb(128, 128, 128) : qRgb(255, 255, 255));
    return img;
}

struct Road
{
    FormCalculator form;
    RenderStrokesData ctx;
    TLinearStrokesTemplate t;

    Road()
    {
        const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(Side, 0), QPointF(Side, Side),
                                              QPointF(0, Side)},
                             true);
        EXPECT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
        form._init_transform();
        ctx.formCalculator = &form;
        ctx.stepMask = 63;
        ctx.resolution = 1.0;
        ctx.sourcePict = TPict(halfGrey(), 1.0, 1.0);
        CurrentDocumentScope none{TGraphicsBase()};
        t = TLinearStrokesTemplate();
        t->interval = 10 * Mm;
        t->multiplier = 1.0;
        t->base_width = 0.1;
        t->smooth_width = 0;
        t->bsrf_smoothness = 0;
        t->setNeedRender(RenderAll);
    }
};

} // namespace

TEST(TemplateRoad, LinesOverAHalfGreyPictureTakeTheWidthsOfTheirHalves)
{
    Road road;
    road.t.buildStrokes(&road.ctx);

    // Lines at y = 28.3 k, k = 0..3: the line on the top border is kept by
    // the cut, as a line along any side of the rectangle is.
    const int expectedLines = int(std::floor(Side / (10 * Mm))) + 1;
    ASSERT_EQ(road.t->getChildsCount(), expectedLines);

    const int grey = (11 * 128 + 16 * 128 + 5 * 128) >> 5;
    const double base = 0.1, extra = 1.0 - 0.1;
    const double leftWidth = (base + extra * (255 - grey) / 255.0) * 255 / 256 * Mm;
    const double rightWidth = base * 255 / 256 * Mm;
    for (int i = 0; i < road.t->getChildsCount(); ++i) {
        SCOPED_TRACE(i);
        const vCurve stroke(road.t->childAt(i));
        ASSERT_FALSE(stroke.isNull());
        const QRectF bounds = stroke->boundingRect();
        EXPECT_NEAR(bounds.top(), 10 * Mm * i, 1e-6);
        EXPECT_NEAR(bounds.left(), 0.0, 1e-6);
        EXPECT_NEAR(bounds.right(), Side, 1e-6);

        const vCurve f(TGraphicsBase(stroke->thicknessFunc()));
        ASSERT_FALSE(f.isNull());
        const int n = f->nodesCount();
        // One width sample per device pixel (one a point here).
        ASSERT_EQ(n, int(std::lround(Side)));
        int left = 0, right = 0;
        for (int k = 0; k < n; ++k) {
            const double x = Side * k / n;
            // Samples next to the border may read either pixel.
            if (std::abs(x - 50) < 1.0)
                continue;
            const double w = f->nodes().at(k).position.y();
            if (x < 50) {
                EXPECT_NEAR(w, leftWidth, 1e-9) << "sample " << k;
                ++left;
            } else {
                EXPECT_NEAR(w, rightWidth, 1e-9) << "sample " << k;
                ++right;
            }
        }
        // Every sample but those at the border is checked, on both halves.
        EXPECT_GE(left + right, n - 2);
        EXPECT_GT(left, n / 3);
        EXPECT_GT(right, n / 3);
    }
}

TEST(TemplateRoad, ASecondBuildWithNothingFlaggedChangesNothing)
{
    Road road;
    road.t.buildStrokes(&road.ctx);
    QList<const void*> first;
    for (int i = 0; i < road.t->getChildsCount(); ++i)
        first << road.t->childAt(i).data();
    ASSERT_FALSE(first.isEmpty());

    road.t.buildStrokes(&road.ctx);
    ASSERT_EQ(road.t->getChildsCount(), first.size());
    for (int i = 0; i < first.size(); ++i)
        EXPECT_EQ(road.t->childAt(i).data(), first.at(i));
}
