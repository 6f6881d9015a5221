// The wizard's picture area as a person sees it: where the picture lands in
// a grab, found by its dark grey outline, and the click that asks for a file.

#include "library/WizardImagePreviewForm.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Sizes are in whole pixels, and drawn is the exact rectangle that both the rule and the form have
// to reproduce.
struct PlacementCase
{
    QSize widget;
    QSize picture;
    QRect drawn;
};

// The bounding box of the pixels in the outline's colour.
QRect outlineBox(const QImage& grab)
{
    // rgb() gives an opaque value, which matches grabs in RGB32, where alpha reads as 255; with
    // another alpha no pixel would compare equal.
    const QRgb grey = QColor(Qt::darkGray).rgb();
    // The box starts inside out, so the first matching pixel sets all four edges and a right edge
    // still at -1 means that none was found.
    int left = grab.width(), top = grab.height(), right = -1, bottom = -1;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (grab.pixel(x, y) == grey) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Both corner pixels belong to the rectangle: left 12 and right 387 give a width of 376.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage grabbed(WizardImagePreviewForm& form)
{
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The margin is a twenty-fifth of the smaller side (whole pixels); the
// picture keeps its proportions, centred in what is left.
TEST(WizardImagePreviewForm, DrawsThePictureFittedInsideTheMarginWithADarkGreyOutline)
{
    // Row one: the margin 300 / 25 = 12 leaves 376 by 276, the scale is min(0.376, 0.552), so the
    // picture is 376 by 188 at y = 12 + 44. Row two is limited by its height instead, and in row
    // three 20 / 25 is 0, so there is no margin.
    const PlacementCase cases[] = {
        {{400, 300}, {1000, 500}, {12, 56, 376, 188}},
        {{300, 300}, {100, 200}, {81, 12, 138, 276}},
        {{20, 20}, {7, 7}, {0, 0, 20, 20}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.widget.width()).arg(c.widget.height()).toStdString());
        // The expected rectangle from the rule itself.
        const int margin = std::min(c.widget.width(), c.widget.height()) / 25;
        const QSizeF inner(c.widget.width() - 2 * margin, c.widget.height() - 2 * margin);
        const double scale = std::min(inner.width() / c.picture.width(), inner.height() / c.picture.height());
        const QSizeF size(c.picture.width() * scale, c.picture.height() * scale);
        // The rule may give fractions while the rows hold whole pixels, so half a pixel of
        // rounding is allowed.
        EXPECT_NEAR(margin + (inner.width() - size.width()) / 2, c.drawn.x(), 0.5);
        EXPECT_NEAR(margin + (inner.height() - size.height()) / 2, c.drawn.y(), 0.5);
        EXPECT_NEAR(size.width(), c.drawn.width(), 0.5);
        EXPECT_NEAR(size.height(), c.drawn.height(), 0.5);

        WizardImagePreviewForm form;
        form.setAutoFillBackground(true);
        QPalette palette = form.palette();
        // Black differs from both the grey outline and the red picture, so a pixel just outside
        // the rectangle shows whether the drawing spilled over.
        palette.setColor(QPalette::Window, Qt::black);
        form.setPalette(palette);
        form.setFixedSize(c.widget);
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::red);
        form.setImage(picture);
        const QImage grab = grabbed(form);
        EXPECT_EQ(outlineBox(grab), c.drawn);
        EXPECT_EQ(form.imageRect(), c.drawn);
        // Inside the outline is the picture, outside it the background.
        EXPECT_EQ(QColor(grab.pixel(c.drawn.center())), QColor(Qt::red));
        // In the 20 by 20 row the rectangle starts at 0, and column -1 would lie outside the grab.
        if (c.drawn.left() > 0) {
            EXPECT_EQ(QColor(grab.pixel(c.drawn.left() - 1, c.drawn.center().y())), QColor(Qt::black));
        }
        if (c.drawn.top() > 0) {
            EXPECT_EQ(QColor(grab.pixel(c.drawn.center().x(), c.drawn.top() - 1)), QColor(Qt::black));
        }
    }
}

TEST(WizardImagePreviewForm, AnEmptyPictureDrawsNothing)
{
    WizardImagePreviewForm form;
    form.setAutoFillBackground(true);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, Qt::black);
    form.setPalette(palette);
    form.setFixedSize(200, 100);
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(Qt::red);
    form.setImage(picture);
    // Without this check, the empty result below could also come from a form that had not drawn
    // the first picture.
    ASSERT_FALSE(outlineBox(grabbed(form)).isNull());
    form.setImage(QImage());
    const QImage grab = grabbed(form);
    EXPECT_TRUE(outlineBox(grab).isNull());
    EXPECT_EQ(QColor(grab.pixel(100, 50)), QColor(Qt::black));
}

TEST(WizardImagePreviewForm, EachReleaseOfTheMouseAsksForAPictureOnce)
{
    WizardImagePreviewForm form;
    EXPECT_EQ(form.objectName(), QStringLiteral("WizardImagePreviewForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form"));
    form.resize(200, 150);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QSignalSpy asks(&form, &WizardImagePreviewForm::selectImage);
    QTest::mouseClick(&form, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    EXPECT_EQ(asks.count(), 1);
    QTest::mouseClick(&form, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(asks.count(), 2);
    // A press without a release must leave the count at 2, which shows that the signal waits for
    // the release.
    QTest::mousePress(&form, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(asks.count(), 2);
}
