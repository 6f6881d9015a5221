/*
 * Checks how the strokes preview follows the environment's default strokes, judging the form by
 * pixels of a grab and by the announcements that clicks cause. The defaults are shared by the
 * whole process, so each test begins with a restorer. A form is grabbed blank or showing, the
 * defaults are set or a click is sent, and the next grab is compared with colours computed here or
 * with the earlier grab.
 */
#include "dialogs/PreviewCurrentStrokesForm.h"

#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

#include <cmath>

namespace {

// Keeps the environment's default strokes as they were before the test.
struct DefaultStrokesRestorer
{
    TGraphicsPersistent previous = vEnvironment::instance()->_default_strokes;
    // Assigns the field directly instead of calling setDefaultStrokes. Declared before the form,
    // the restorer is destroyed after it, so the form is gone when the old value returns.
    ~DefaultStrokesRestorer() { vEnvironment::instance()->_default_strokes = previous; }
};

// Source-over blending of a colour at an opacity, channel by channel.
QColor over(const QColor& below, const QColor& above, double opacity)
{
    // White at 0.8 over a channel of 100 gives 100 * 0.2 + 255 * 0.8 = 224.
    auto mix = [&](int b, int a) { return int(std::lround(b * (1 - opacity) + a * opacity)); };
    return QColor(mix(below.red(), above.red()), mix(below.green(), above.green()), mix(below.blue(), above.blue()));
}

void expectNear(const QColor& got, const QColor& expected, const char* where)
{
    // Three levels of slack per channel absorb rounding in the painted blends.
    EXPECT_NEAR(got.red(), expected.red(), 3) << where;
    EXPECT_NEAR(got.green(), expected.green(), 3) << where;
    EXPECT_NEAR(got.blue(), expected.blue(), 3) << where;
}

QImage shot(PreviewCurrentStrokesForm& form)
{
    // One fixed format lets whole grabs be compared with ==.
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void click(PreviewCurrentStrokesForm& form)
{
    // A release alone, with no press before it, has to toggle the form. sendEvent delivers it
    // before returning, so callers can check the result at once.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 8), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &release);
}

// A form whose cached preview is a flat 20 x 10 picture of the colour.
TFreeMesh strokesWithPreview(const QColor& colour)
{
    QImage image(20, 10, QImage::Format_ARGB32);
    // A flat colour survives any scaling, so the expected pixels don't depend on how the picture
    // is resampled.
    image.fill(colour);
    TFreeMesh mesh(QRectF(0, 0, 10, 10));
    mesh->setPreview(TPict(image, 1.0, 1.0));
    return mesh;
}

struct Announcements
{
    // Receiver of the connection: its destruction disconnects the lambda, which captures this.
    QObject context;
    QList<TGraphicsBase> seen;
    Announcements()
    {
        QObject::connect(vEnvironment::instance(), &vEnvironment::defaultStrokesChanged, &context,
                         [this](const TGraphicsBase& strokes) { seen << strokes; });
    }
};

} // namespace

TEST(PreviewCurrentStrokesForm, ShowsTheDefaultStrokesAndDimsThemWhileSuspended)
{
    DefaultStrokesRestorer restore;
    PreviewCurrentStrokesForm form;
    // The pixel positions below hold only for this size, hence the assertion.
    ASSERT_EQ(form.size(), QSize(40, 40));
    const QImage blank = shot(form);
    const QColor background = blank.pixelColor(20, 20);

    const QColor red(220, 30, 40);
    const TFreeMesh mesh = strokesWithPreview(red);
    vEnvironment::setDefaultStrokes(mesh);
    EXPECT_EQ(form.strokes(), TGraphicsBase(mesh));

    QImage shown = shot(form);
    // The rounded white plate at 0.8 shows in the 2-pixel border; the
    // picture, stretched over the inner square, at full strength.
    expectNear(shown.pixelColor(1, 20), over(blank.pixelColor(1, 20), Qt::white, 0.8), "plate");
    expectNear(shown.pixelColor(20, 20), red, "picture centre");
    // Kept in proportion, the 20 x 10 picture would fill only 36 x 18 of the inner square, about
    // rows 11 to 28; row 36 proves the stretch.
    expectNear(shown.pixelColor(5, 36), red, "picture corner");
    expectNear(shown.pixelColor(0, 0), blank.pixelColor(0, 0), "outside the rounded corner");

    // Connected after the strokes were set, so only the clicks are counted.
    Announcements announced;
    click(form);
    EXPECT_TRUE(form.isSuspended());
    EXPECT_TRUE(vEnvironment::instance()->_default_strokes.isNull());
    ASSERT_EQ(announced.seen.size(), 1);
    EXPECT_TRUE(announced.seen.first().isNull());
    const QImage suspended = shot(form);
    const QColor plate = over(blank.pixelColor(1, 20), Qt::white, 0.3);
    expectNear(suspended.pixelColor(1, 20), plate, "dimmed plate");
    // Beside the pause bars the dimmed picture shows; on them the sign.
    expectNear(suspended.pixelColor(5, 20), over(over(background, Qt::white, 0.3), red, 0.3), "dimmed picture");
    const QColor bar = suspended.pixelColor(15, 20);
    // Even over a black background the dimmed red alone would give about 120 here, so a value
    // under 90 needs the bar.
    EXPECT_LT(bar.red(), 90);
    EXPECT_LT(bar.green(), 90);

    click(form);
    EXPECT_FALSE(form.isSuspended());
    EXPECT_EQ(vEnvironment::instance()->_default_strokes, TGraphicsPersistent(mesh));
    ASSERT_EQ(announced.seen.size(), 2);
    EXPECT_EQ(announced.seen.last(), TGraphicsBase(mesh));
    // Exact equality: resuming leaves no trace of the dimming or the sign.
    EXPECT_EQ(shot(form), shown);
}

TEST(PreviewCurrentStrokesForm, AnEmptyAnnouncementKeepsThePictureShown)
{
    DefaultStrokesRestorer restore;
    PreviewCurrentStrokesForm form;
    const TFreeMesh mesh = strokesWithPreview(QColor(10, 120, 200));
    vEnvironment::setDefaultStrokes(mesh);
    const QImage shown = shot(form);
    // Same empty value that a suspending click announces, but set from outside: the form must
    // neither drop its strokes nor count as suspended.
    vEnvironment::setDefaultStrokes(TGraphicsPersistent());
    EXPECT_EQ(form.strokes(), TGraphicsBase(mesh));
    EXPECT_FALSE(form.isSuspended());
    EXPECT_EQ(shot(form), shown);
}

TEST(PreviewCurrentStrokesForm, StaysBlankWithoutAPictureToShow)
{
    DefaultStrokesRestorer restore;
    PreviewCurrentStrokesForm form;
    const QImage blank = shot(form);

    // Never announced: clicks still toggle and announce an empty object.
    Announcements announced;
    click(form);
    EXPECT_TRUE(form.isSuspended());
    // Suspended with nothing to show, the form draws neither plate nor pause sign.
    EXPECT_EQ(shot(form), blank);
    click(form);
    EXPECT_FALSE(form.isSuspended());
    ASSERT_EQ(announced.seen.size(), 2);
    EXPECT_TRUE(announced.seen.at(0).isNull());
    EXPECT_TRUE(announced.seen.at(1).isNull());

    // Strokes with no preview made yet: the default parameters make none.
    TFreeMesh plain(QRectF(0, 0, 10, 10));
    vEnvironment::setDefaultStrokes(plain);
    EXPECT_EQ(shot(form), blank);
    // Checked after the grab, so it also shows that painting the form doesn't make a preview.
    EXPECT_TRUE(plain->preview().isNull());
}
