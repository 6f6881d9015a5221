// The busy overlay on the view's clock: its fade-in, the logo that waits a
// second and then turns about the middle, and a fade that yields to whoever
// changes the opacity next.

#include "app/OrvaneOvershadowForm.h"
#include "view/ViewClock.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace {

const QColor kGround(0x44, 0x46, 0x53);
// A window keeps its opacity in steps of 1/255.
const double kOpacityStep = 1.0 / 255.0;

class OverlayTest : public ::testing::Test
{
protected:
    void SetUp() override { ViewClock::setManual(true); }
    void TearDown() override
    {
        overlay.reset();
        ViewClock::setManual(false);
    }

    void make(bool logo)
    {
        overlay = std::make_unique<OrvaneOvershadowForm>(logo);
        overlay->setWindowFlags(overlay->windowFlags() | Qt::FramelessWindowHint);
        overlay->resize(300, 200);
        overlay->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.get()));
    }

    QImage shot() const { return overlay->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<OrvaneOvershadowForm> overlay;
};

// The box around every pixel that is not the ground; empty when none is.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) != kGround)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(OverlayTest, FadesInToFourFifthsInAFifthOfASecond)
{
    make(false);
    EXPECT_NEAR(overlay->opacity(), 0.0, kOpacityStep);
    double last = overlay->opacity();
    for (int t = 20; t <= 200; t += 20) {
        ViewClock::advance(20);
        const double opacity = overlay->opacity();
        // Linear in time, within one tick of the fade's timer.
        EXPECT_NEAR(opacity, 0.8 * t / 200.0, 0.8 * 10 / 200.0 + kOpacityStep) << t;
        EXPECT_GE(opacity, last) << t;
        last = opacity;
    }
    EXPECT_NEAR(overlay->opacity(), 0.8, kOpacityStep);
    ViewClock::advance(2000);
    EXPECT_NEAR(overlay->opacity(), 0.8, kOpacityStep);
    // Without the logo the overlay stays a plain ground.
    EXPECT_TRUE(inkBox(shot()).isEmpty());
}

TEST_F(OverlayTest, TheLogoTurnsAboutTheMiddleFromASecondOn)
{
    make(true);
    ViewClock::advance(990);
    EXPECT_TRUE(inkBox(shot()).isEmpty()) << "no logo within the first second";

    ViewClock::advance(20);
    const QImage first = shot();
    const QRect box = inkBox(first);
    ASSERT_FALSE(box.isEmpty());
    const QPoint middle(overlay->width() / 2, overlay->height() / 2);
    EXPECT_LE(std::abs(box.center().x() - middle.x()), 2);
    EXPECT_LE(std::abs(box.center().y() - middle.y()), 2);

    // Each 30 ms tick turns it on; the turning keeps it where it is.
    ViewClock::advance(30);
    const QImage second = shot();
    EXPECT_NE(first, second);
    const QRect turned = inkBox(second);
    EXPECT_LE(std::abs(turned.center().x() - middle.x()), 2);
    EXPECT_LE(std::abs(turned.center().y() - middle.y()), 2);
    ViewClock::advance(30);
    EXPECT_NE(shot(), second);
}

TEST_F(OverlayTest, TheFadeYieldsToAnOpacitySetMeanwhile)
{
    make(false);
    ViewClock::advance(60);
    overlay->setOpacity(0.3);
    ViewClock::advance(300);
    EXPECT_NEAR(overlay->opacity(), 0.3, kOpacityStep);
}

// Inside another widget the cover has no window opacity to lean on: it
// paints its ground at its own strength over what it covers.
TEST_F(OverlayTest, InsideAWindowItPaintsItsGroundAtItsStrengthOverTheWindow)
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, Qt::white);
    host.setPalette(palette);
    host.resize(300, 200);
    auto* overlay = new OrvaneOvershadowForm(false, &host);
    overlay->setGeometry(host.rect());
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_FALSE(overlay->isWindow());
    for (const int t : {0, 100, 200}) {
        SCOPED_TRACE(t);
        if (t > 0)
            ViewClock::advance(100);
        const double a = overlay->opacity();
        EXPECT_NEAR(a, 0.8 * t / 200.0, 0.8 * 10 / 200.0 + kOpacityStep);
        const QColor seen = host.grab().toImage().pixelColor(150, 100);
        const auto mix = [a](int ground, int under) { return ground * a + under * (1.0 - a); };
        EXPECT_NEAR(seen.red(), mix(kGround.red(), 255), 2.0);
        EXPECT_NEAR(seen.green(), mix(kGround.green(), 255), 2.0);
        EXPECT_NEAR(seen.blue(), mix(kGround.blue(), 255), 2.0);
    }
}

} // namespace
