// The rubber band drawn through a painter at a zoom: where its outline lands,
// how wide it is, and the colour it takes from the settings.

#include "model/TempSettings.h"
#include "view/PaintParams.h"
#include "view/vSelectionFrame.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSettings>

namespace {

const double Zoom = 4.0;

// The frame painted on white at the zoom; every pixel the pen touched is
// listed.
QImage painted(const vSelectionFrame& frame)
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(QTransform::fromScale(Zoom, Zoom));
    PaintParams params;
    params.painter = &painter;
    frame->paintGl(&params);
    EXPECT_EQ(painter.transform(), QTransform::fromScale(Zoom, Zoom));
    return image;
}

QList<QPoint> inked(const QImage& image)
{
    QList<QPoint> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                out << QPoint(x, y);
    return out;
}

} // namespace

TEST(SelectionFrame, EitherDragDirectionCoversTheSameOutlineOnePixelWide)
{
    TempSettings settings;
    vSelectionFrame forward(nullptr, vSelectionFrame::Rectangle);
    forward.setFrameRect(QRectF(10, 10, 20, 10));
    vSelectionFrame backward(nullptr, vSelectionFrame::Rectangle);
    backward.setFrameRect(QRectF(30, 20, -20, -10));
    EXPECT_EQ(backward.frameRect(), QRectF(30, 20, -20, -10));
    EXPECT_EQ(backward->boundingRect(), QRectF(30, 20, -20, -10));
    EXPECT_EQ(backward->objectType(), 0x1001002u);

    const QList<QPoint> a = inked(painted(forward));
    EXPECT_EQ(a, inked(painted(backward)));
    // The outline of (40, 40)-(120, 80) in pixels: on a row through the
    // middle only its two sides are inked, each one pixel wide.
    int onRow = 0;
    QRect box;
    for (const QPoint& p : a) {
        box |= QRect(p, QSize(1, 1));
        onRow += p.y() == 60;
    }
    EXPECT_EQ(onRow, 2);
    EXPECT_NEAR(box.left(), 40, 1);
    EXPECT_NEAR(box.right(), 120, 1);
    EXPECT_NEAR(box.top(), 40, 1);
    EXPECT_NEAR(box.bottom(), 80, 1);
}

TEST(SelectionFrame, ModesDrawTheirOwnShape)
{
    TempSettings settings;
    vSelectionFrame frame(nullptr, vSelectionFrame::Polygon);
    frame.setFrameRect(QRectF(0, 0, 45, 45));
    EXPECT_TRUE(inked(painted(frame)).isEmpty()) << "a lasso with no points shows nothing";

    for (const QPointF& p : {QPointF(10, 10), QPointF(40, 10), QPointF(10, 40)})
        frame.addPoint(p);
    EXPECT_EQ(frame.polygon().size(), 3);
    const QImage lasso = painted(frame);
    // The far corner of the rectangle is not drawn; the diagonal of the lasso is.
    EXPECT_EQ(lasso.pixel(179, 179), qRgb(255, 255, 255));
    EXPECT_NE(inked(lasso).size(), 0);
    bool diagonal = false;
    for (int d = -1; d <= 1; ++d)
        diagonal = diagonal || lasso.pixel(100 + d, 100) != qRgb(255, 255, 255);
    EXPECT_TRUE(diagonal);

    frame.setMode(vSelectionFrame::Ellipse);
    frame.setFrameRect(QRectF(10, 10, 40, 20));
    const QImage ellipse = painted(frame);
    EXPECT_EQ(ellipse.pixel(40, 40), qRgb(255, 255, 255)) << "the ellipse leaves the corners";
    EXPECT_NE(ellipse.pixel(120, 40), qRgb(255, 255, 255)) << "and touches the middle of the top side";
}

TEST(SelectionFrame, ColourComesFromTheSettingsWhenTheFrameIsMade)
{
    TempSettings settings;
    const vSelectionFrame before(nullptr, vSelectionFrame::Rectangle);
    EXPECT_EQ(before->color, QColor(0xa4, 0xcd, 0xfd));
    QSettings(QStringLiteral("quillion_config")).setValue(QStringLiteral("frame_color"), QStringLiteral("#ff0000"));
    const vSelectionFrame after(nullptr, vSelectionFrame::Rectangle);
    EXPECT_EQ(after->color, QColor(Qt::red));
    EXPECT_EQ(before->color, QColor(0xa4, 0xcd, 0xfd));
    after.setFrameRect(QRectF(10, 10, 20, 10));
    const QImage image = painted(after);
    EXPECT_EQ(QColor(image.pixel(40, 60)), QColor(Qt::red));
}
