// The cursor set of on-canvas handles and the choice of tool cursor pictures.

#include "tools/vCursors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

// Checks cursor lookup by number and tool picture lookup by path against images read straight from
// the resources. The cursor tests share one process-wide set, while the tool picture test needs a
// widget only for its pixel ratio.
TEST(Cursors, NumbersOutsideTheSetGiveTheArrow)
{
    // 0 and 5 sit just outside the numbers 1 to 4 used in the next test, so an off-by-one bound
    // shows here.
    for (int number : {0, 5, -1, 1000})
        EXPECT_EQ(vCursors::instance().cursor(number).shape(), Qt::ArrowCursor) << number;
}

TEST(Cursors, TheSetIsMadeOnceFromItsPictures)
{
    struct Case
    {
        int number;
        const char* picture;
    };
    const Case cases[] = {{3, ":/cursors/arrow_move.png"}, {4, ":/cursors/arrow_circle_045_left.png"}};
    const vCursors& set = vCursors::instance();
    EXPECT_EQ(&set, &vCursors::instance());
    for (const Case& c : cases) {
        const QImage picture(QString::fromLatin1(c.picture));
        // A path that fails to load gives a null image, so stop before comparing anything with it.
        ASSERT_FALSE(picture.isNull()) << c.picture;
        const QCursor cursor = set.cursor(c.number);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), QPoint(7, 7));
        // QImage equality also compares the pixel format, so both sides are brought to one format
        // first.
        EXPECT_EQ(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  picture.convertToFormat(QImage::Format_ARGB32));
        // Later lookups are copies of the same cursor, not new ones.
        EXPECT_EQ(set.cursor(c.number).pixmap().cacheKey(), cursor.pixmap().cacheKey());
    }
    // The edge cursors have no pictures among the resources; any cursor serves.
    for (int number : {1, 2})
        EXPECT_EQ(set.cursor(number).shape(), Qt::ArrowCursor);
}

TEST(Cursors, ToolPicturesAreDoubledOnlyAtARatioOfExactlyTwo)
{
    QWidget widget;
    // This display runs at ratio 1.
    ASSERT_EQ(widget.devicePixelRatioF(), 1.0);
    // The path is passed without its extension; at ratio 1 the result must match the ".png" file,
    // not the "@2x.png" one.
    const QPixmap plain = vCursors::toolPixmap(&widget, QStringLiteral(":/cursors/resources/cursors/open_hand_cursor"));
    const QImage expected(QStringLiteral(":/cursors/resources/cursors/open_hand_cursor.png"));
    const QImage doubled(QStringLiteral(":/cursors/resources/cursors/open_hand_cursor@2x.png"));
    ASSERT_FALSE(expected.isNull());
    ASSERT_FALSE(doubled.isNull());
    EXPECT_EQ(doubled.size(), expected.size() * 2);
    EXPECT_EQ(plain.toImage().convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    // A null widget has no ratio to ask for, and the picture comes back at its plain size.
    EXPECT_EQ(vCursors::toolPixmap(nullptr, QStringLiteral(":/images/resources/cursor_zoom")).size(),
              QImage(QStringLiteral(":/images/resources/cursor_zoom.png")).size());
}
