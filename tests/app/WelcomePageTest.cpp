// The welcome page as a user meets it: the invitation on its dark ground, a
// click that asks for the new-project wizard, a drag that does not.

#include "app/WelcomePage.h"
#include "model/vEnvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

const QColor kGround(0x44, 0x47, 0x51);

class WelcomePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page = std::make_unique<WelcomePage>();
        page->resize(528, 471);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        text = page->findChild<QLabel*>(QStringLiteral("label"));
        picture = page->findChild<QLabel*>(QStringLiteral("label_2"));
        ASSERT_TRUE(text);
        ASSERT_TRUE(picture);
    }

    std::unique_ptr<WelcomePage> page;
    QLabel* text = nullptr;
    QLabel* picture = nullptr;
};

// Number of pixels inside `rect` of `image` that differ from `ground`.
int inkIn(const QImage& image, const QRect& rect, const QColor& ground)
{
    int ink = 0;
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink += QColor(image.pixel(x, y)) != ground;
    return ink;
}

TEST_F(WelcomePageTest, ShowsTheInvitationOnItsDarkGround)
{
    EXPECT_EQ(text->text(), QStringLiteral("Drop image or click"));
    EXPECT_TRUE(page->acceptDrops());

    const QImage shot = page->grab().toImage();
    ASSERT_EQ(shot.size(), page->size() * page->devicePixelRatioF());
    const QRect textRect(text->mapTo(page.get(), QPoint(0, 0)), text->size());
    const QRect pictureRect(picture->mapTo(page.get(), QPoint(0, 0)), picture->size());
    // Both stand in the middle of the page (the labels overhang their box's
    // margin a little), the picture above the text.
    EXPECT_NEAR(textRect.center().x(), page->width() / 2, 8);
    EXPECT_NEAR(pictureRect.center().x(), page->width() / 2, 8);
    EXPECT_LT(pictureRect.bottom(), textRect.center().y());

    // The ground all around the invitation is the page's colour.
    const QRect around = (textRect | pictureRect).adjusted(-12, -12, 12, 12);
    ASSERT_TRUE(page->rect().contains(around));
    for (int x = around.left(); x <= around.right(); x += 3) {
        EXPECT_EQ(QColor(shot.pixel(x, around.top())), kGround) << x;
        EXPECT_EQ(QColor(shot.pixel(x, around.bottom())), kGround) << x;
    }
    for (int y = around.top(); y <= around.bottom(); y += 3) {
        EXPECT_EQ(QColor(shot.pixel(around.left(), y)), kGround) << y;
        EXPECT_EQ(QColor(shot.pixel(around.right(), y)), kGround) << y;
    }
    EXPECT_EQ(QColor(shot.pixel(2, 2)), kGround);
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), kGround);

    // The text is drawn in light ink on that ground, and so is the picture.
    EXPECT_GT(inkIn(shot, textRect, kGround), 40);
    EXPECT_GT(inkIn(shot, pictureRect, kGround), 400);
    int lightest = 0;
    for (int y = textRect.top(); y <= textRect.bottom(); ++y)
        for (int x = textRect.left(); x <= textRect.right(); ++x)
            lightest = std::max(lightest, qGray(shot.pixel(x, y)));
    EXPECT_GT(lightest, 160);
}

TEST_F(WelcomePageTest, AClickAsksForTheWizardADragDoesNot)
{
    QSignalSpy wizard(vEnvironment::instance(), SIGNAL(actionWizardRequest(bool)));
    // Through the window, as the pointer reaches the page: a held button
    // keeps the moves on the label it was pressed on.
    QWindow* window = page->windowHandle();
    ASSERT_TRUE(window);
    for (QLabel* label : {text, picture}) {
        SCOPED_TRACE(label->objectName().toStdString());
        wizard.clear();
        const QPoint middle = label->mapTo(page.get(), label->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, middle);
        ASSERT_EQ(wizard.count(), 1);
        EXPECT_EQ(wizard.takeFirst().at(0).toBool(), true);

        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, middle);
        QTest::mouseMove(window, middle + QPoint(20, 3));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, middle + QPoint(20, 3));
        EXPECT_EQ(wizard.count(), 0);

        // A drag does not spoil the next click.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, middle);
        EXPECT_EQ(wizard.count(), 1);
    }
}

} // namespace
