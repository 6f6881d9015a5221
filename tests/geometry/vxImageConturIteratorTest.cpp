#include "geometry/vxImageConturIterator.h"

#include "geometry/ConturIteratorReciver.h"
#include "geometry/ConvolutionIntfHelper32Bit.h"
#include "geometry/ScanlinesIntf.h"
#include "geometry/ScanlinesQImage.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>

#include <climits>
#include <deque>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

const unsigned int kSet = 0xffffffffu;
const unsigned int kFree = 0xff000000u;

struct Recorder : ConturIteratorReciver {
    struct Point {
        long long x, y;
        int kind;
        bool operator==(const Point& o) const { return x == o.x && y == o.y && kind == o.kind; }
    };
    std::vector<Point> points;
    void receivePoint(long long x, long long y, int kind) override { points.push_back({x, y, kind}); }
};

std::ostream& operator<<(std::ostream& os, const Recorder::Point& p)
{
    return os << "(" << p.x << "," << p.y << " k" << p.kind << ")";
}

// Every row its own exact allocation, so a read or write past either end of
// a row is caught by the address sanitizer; rows outside are refused and
// counted.
class GuardedRows : public ScanlinesIntf
{
public:
    GuardedRows(int w, int h) : _w(w), _rows(h, std::vector<unsigned int>(w, kFree)) {}

    int bitsPerPixel() const override { return 32; }
    unsigned char* getBytesScanline(long long row, bool& ok) override
    {
        ok = row >= 0 && row < (long long)_rows.size();
        if (!ok) {
            ++badRequests;
            return nullptr;
        }
        return reinterpret_cast<unsigned char*>(_rows[row].data());
    }
    long long getSizeScanline() const override { return 4LL * _w; }
    long long rowsCount() const override { return (long long)_rows.size(); }
    long long colsCount() const override { return _w; }

    unsigned int& at(int x, int y) { return _rows[y][x]; }
    unsigned int at(int x, int y) const { return _rows[y][x]; }
    int width() const { return _w; }
    int height() const { return int(_rows.size()); }

    int badRequests = 0;

private:
    int _w;
    std::vector<std::vector<unsigned int>> _rows;
};

QImage maskImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(kFree);
    return img;
}

// The 7 x 7 picture with a 5 x 5 set square and a 3 x 3 free hole in it.
QImage squareWithHole()
{
    QImage img = maskImage(7, 7);
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x)
            if (x < 2 || x > 4 || y < 2 || y > 4)
                img.setPixel(x, y, kSet);
    return img;
}

TEST(vxImageConturIterator, TracesTheSquareHole)
{
    QImage img = squareWithHole();
    const QImage original = img.copy();
    ScanlinesQImage lines(&img);
    vxImageConturIterator it(&lines);

    QPoint p(5, 0);
    ASSERT_TRUE(it.getStart(p));
    EXPECT_EQ(p, QPoint(1, 1));
    Recorder rec;
    EXPECT_TRUE(it.iterateImageContour(p, 2, &rec));
    const std::vector<Recorder::Point> expected = {
        {2, 2, 2}, {2, 2, 1}, {3, 2, 1}, {4, 2, 1}, {4, 3, 1},
        {4, 4, 1}, {3, 4, 1}, {2, 4, 1}, {2, 3, 1}, {2, 2, 3}};
    EXPECT_EQ(rec.points, expected);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool ring = x >= 2 && x <= 4 && y >= 2 && y <= 4 && !(x == 3 && y == 3);
            EXPECT_EQ(img.pixel(x, y), ring ? 0xff010101u : original.pixel(x, y)) << x << "," << y;
        }

    p = QPoint(0, 0);
    EXPECT_FALSE(it.getStart(p));
}

TEST(vxImageConturIterator, LabelsNeverReadAsSetOrFree)
{
    for (long long v = -1000; v <= 1000; ++v) {
        const unsigned int plain = unsigned(v) * 0x010101u - 0x01010101u;
        const unsigned int label = vxImageConturIterator::labelForValue(int(v));
        ASSERT_NE(label & 0xff, 0u) << v;
        ASSERT_NE(label & 0xff, 0xffu) << v;
        if ((plain & 0xff) != 0 && (plain & 0xff) != 0xff)
            EXPECT_EQ(label, plain) << v;
        else
            EXPECT_EQ(label & ~0xffu, plain & ~0xffu) << v;
    }
    EXPECT_EQ(vxImageConturIterator::labelForValue(2), 0xff010101u);
    EXPECT_EQ(vxImageConturIterator::labelForValue(1), 0xff000001u);
    EXPECT_EQ(vxImageConturIterator::labelForValue(256), 0xfffffffeu);
    for (int v : {INT_MIN, INT_MAX, 0, 257}) {
        const unsigned int low = vxImageConturIterator::labelForValue(v) & 0xff;
        EXPECT_TRUE(low != 0 && low != 0xff) << v;
    }

    // Value 1 (opaque black) and 256 no longer leave the hole to be found again.
    for (int value : {1, 256, 257}) {
        QImage img = squareWithHole();
        ScanlinesQImage lines(&img);
        vxImageConturIterator it(&lines);
        QPoint p(0, 0);
        ASSERT_TRUE(it.getStart(p));
        Recorder rec;
        EXPECT_TRUE(it.iterateImageContour(p, value, &rec));
        EXPECT_EQ(rec.points.size(), 10u);
        p = QPoint(0, 0);
        EXPECT_FALSE(it.getStart(p)) << value;
    }
}

TEST(vxImageConturIterator, FindsNothingWithoutAnEnclosedCorner)
{
    // A convex set shape on a free background.
    QImage img = maskImage(12, 10);
    for (int y = 2; y < 8; ++y)
        for (int x = 3; x < 10; ++x)
            img.setPixel(x, y, kSet);
    ScanlinesQImage lines(&img);
    vxImageConturIterator it(&lines);
    QPoint p(0, 0);
    EXPECT_FALSE(it.getStart(p));

    // Not a 32-bit picture, no picture, no tracer.
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(0);
    ScanlinesQImage greyLines(&grey);
    p = QPoint(0, 0);
    EXPECT_FALSE(vxImageConturIterator(&greyLines).getStart(p));
    ScanlinesQImage nothing(nullptr);
    EXPECT_FALSE(vxImageConturIterator(&nothing).getStart(p));
    vxImageConturIterator null;
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.getStart(p));
    EXPECT_FALSE(null.iterateImageContour(QPoint(1, 1), 2, nullptr));
}

TEST(vxImageConturIterator, RefusesAStartThatIsNotOne)
{
    QImage img = squareWithHole();
    const QImage original = img.copy();
    ScanlinesQImage lines(&img);
    vxImageConturIterator it(&lines);
    // Bottom-right set, all free, outside, half outside.
    for (QPoint start : {QPoint(0, 0), QPoint(2, 2), QPoint(4, 4), QPoint(-1, 3), QPoint(6, 1), QPoint(3, 6)}) {
        Recorder rec;
        EXPECT_FALSE(it.iterateImageContour(start, 2, &rec)) << start.x() << "," << start.y();
        EXPECT_TRUE(rec.points.empty());
        EXPECT_EQ(img, original);
    }
}

TEST(vxImageConturIterator, RowAccessStaysInsideThePicture)
{
    ScanlinesQImage none(nullptr);
    bool ok = true;
    EXPECT_EQ(none.getBytesScanline(0, ok), nullptr);
    EXPECT_FALSE(ok);
    QImage img = maskImage(4, 3);
    ScanlinesQImage lines(&img);
    for (long long row : {-1LL, 3LL, 1LL << 40}) {
        ok = true;
        EXPECT_EQ(lines.getBytesScanline(row, ok), nullptr);
        EXPECT_FALSE(ok);
    }
    EXPECT_NE(lines.getBytesScanline(2, ok), nullptr);
    EXPECT_TRUE(ok);

    GuardedRows rows(5, 4);
    ConvolutionIntfHelper32Bit helper(&rows);
    rows.at(4, 3) = kSet;
    EXPECT_EQ(helper.pixelAt(4, 3), 0xffu); // the last row is a row like the others
    helper.setPixel(0, 3, 0xff020202u);
    EXPECT_EQ(rows.at(0, 3), 0xff020202u);
    unsigned char code = 0;
    for (QPoint b : {QPoint(-1, 0), QPoint(4, 0), QPoint(0, -1), QPoint(0, 3)})
        EXPECT_FALSE(helper.getCodeByDepth(b.x(), b.y(), code));
    EXPECT_TRUE(helper.getCodeByDepth(3, 2, code));
    EXPECT_EQ(code, 1);
    for (QPoint px : {QPoint(-1, 0), QPoint(5, 1), QPoint(0, -1), QPoint(0, 4)}) {
        EXPECT_EQ(helper.pixelAt(px.x(), px.y()), 0u);
        helper.setPixel(px.x(), px.y(), kSet);
    }
    EXPECT_EQ(rows.badRequests, 0);
}

// A hole in the last row: the start pixel lies in the last row and must be
// labelled, or the same start is found forever.
TEST(vxImageConturIterator, StartsInTheLastRowAreUsedUp)
{
    GuardedRows rows(4, 3);
    rows.at(0, 1) = rows.at(1, 1) = rows.at(0, 2) = kSet;
    vxImageConturIterator it(&rows);
    QPoint p(0, 0);
    ASSERT_TRUE(it.getStart(p));
    EXPECT_EQ(p, QPoint(0, 1));
    Recorder rec;
    EXPECT_FALSE(it.iterateImageContour(p, 2, &rec));
    ASSERT_FALSE(rec.points.empty());
    EXPECT_EQ(rec.points.front(), (Recorder::Point{1, 2, 2}));
    EXPECT_EQ(rows.at(1, 2), 0xff010101u);
    EXPECT_FALSE(it.getStart(p));

    // A hole running into the bottom border ends its walk with false.
    GuardedRows open(6, 4);
    for (int x = 0; x < 6; ++x)
        open.at(x, 0) = kSet;
    for (int y = 0; y < 4; ++y)
        open.at(0, y) = open.at(5, y) = kSet;
    vxImageConturIterator walker(&open);
    p = QPoint(0, 0);
    ASSERT_TRUE(walker.getStart(p));
    EXPECT_EQ(p, QPoint(0, 0));
    EXPECT_FALSE(walker.iterateImageContour(p, 2, nullptr));
    EXPECT_FALSE(walker.getStart(p));
    EXPECT_EQ(open.badRequests, 0);
}

TEST(vxImageConturIterator, HandlesShareAndCopiesOwnTheirRowAccess)
{
    QImage img = squareWithHole();
    ScanlinesQImage lines(&img);
    vxImageConturIterator a(&lines);
    vxImageConturIterator b = a;
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(a.data()->objectType(), 0xFFFFFFFFu);
    // A fresh object through the model's own creation slot, held by a handle like any other.
    const vxImageConturIterator copy{vxGraphics(a.data()->createData())};
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy.data()->scanlines(), &lines);
    EXPECT_NE(&copy.data()->helper(), &a.data()->helper());
    QPoint p(0, 0);
    EXPECT_TRUE(b.getStart(p));
    EXPECT_TRUE(copy.getStart(p));

    // A handle to another kind of object is no tracer.
    const vxGraphics other(new GraphicsData());
    EXPECT_TRUE(vxImageConturIterator(other).isNull());
    EXPECT_FALSE(vxImageConturIterator(other).getStart(p));
}

// ---- The independent walk ------------------------------------------------

struct Oracle {
    const GuardedRows& m;

    bool set(long long x, long long y) const
    {
        return x >= 0 && y >= 0 && x < m.width() && y < m.height() && (m.at(int(x), int(y)) & 0xff) == 0xff;
    }

    static long long floorHalf(long long twice) { return twice >= 0 ? twice / 2 : -((-twice + 1) / 2); }

    // Follows the pixel edges between set and not-set pixels, set on the left
    // (y down), set pixels connected across corners: at each corner turn
    // right when the pixel ahead-right is set, go on when the one ahead-left
    // is, else turn left.
    struct Walk {
        bool leavesInterior = false;
        long long twiceArea = 0;
        std::set<std::pair<long long, long long>> rightPixels;
    };

    Walk walk(QPoint start) const
    {
        Walk w;
        long long vx = start.x() + 1, vy = start.y() + 1;
        const long long x0 = vx, y0 = vy;
        long long hx = 1, hy = 0;
        const long long limit = 8LL * (m.width() + 2) * (m.height() + 2);
        for (long long step = 0; step < limit; ++step) {
            if (vx < 1 || vy < 1 || vx > m.width() - 1 || vy > m.height() - 1)
                w.leavesInterior = true;
            const long long lx = hy, ly = -hx;
            w.rightPixels.insert({floorHalf(2 * vx + hx - lx), floorHalf(2 * vy + hy - ly)});
            const long long nx = vx + hx, ny = vy + hy;
            w.twiceArea += vx * ny - nx * vy;
            vx = nx;
            vy = ny;
            if (vx == x0 && vy == y0)
                return w;
            const bool aheadRight = set(floorHalf(2 * vx + hx - lx), floorHalf(2 * vy + hy - ly));
            const bool aheadLeft = set(floorHalf(2 * vx + hx + lx), floorHalf(2 * vy + hy + ly));
            if (aheadRight) {
                hx = -lx;
                hy = -ly;
            } else if (!aheadLeft) {
                hx = lx;
                hy = ly;
            }
        }
        ADD_FAILURE() << "the reference walk did not close";
        return w;
    }

    // Pixels of `member` plus everything they enclose: what cannot be reached
    // from beyond the border without crossing a member (moves across corners
    // when `diagonal`).
    template <typename Member>
    std::vector<bool> filled(Member member, bool diagonal) const
    {
        const int w = m.width() + 2, h = m.height() + 2;
        std::vector<bool> reached(size_t(w) * h, false);
        std::deque<std::pair<int, int>> queue{{0, 0}};
        reached[0] = true;
        while (!queue.empty()) {
            auto [x, y] = queue.front();
            queue.pop_front();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!diagonal && dx != 0 && dy != 0))
                        continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || reached[size_t(ny) * w + nx])
                        continue;
                    if (member(nx - 1, ny - 1))
                        continue;
                    reached[size_t(ny) * w + nx] = true;
                    queue.push_back({nx, ny});
                }
        }
        std::vector<bool> inside(size_t(m.width()) * m.height());
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                inside[size_t(y) * m.width() + x] = !reached[size_t(y + 1) * w + x + 1];
        return inside;
    }

    // The connected component of `pixel` among pixels with the same set state:
    // free pixels join across edges, set pixels across corners too.
    std::vector<bool> component(QPoint pixel) const
    {
        const bool state = set(pixel.x(), pixel.y());
        const int w = m.width(), h = m.height();
        std::vector<bool> in(size_t(w) * h, false);
        std::deque<QPoint> queue{pixel};
        in[size_t(pixel.y()) * w + pixel.x()] = true;
        while (!queue.empty()) {
            const QPoint p = queue.front();
            queue.pop_front();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!state && dx != 0 && dy != 0))
                        continue;
                    const int nx = p.x() + dx, ny = p.y() + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || in[size_t(ny) * w + nx] || set(nx, ny) != state)
                        continue;
                    in[size_t(ny) * w + nx] = true;
                    queue.push_back(QPoint(nx, ny));
                }
        }
        return in;
    }
};

// The first block from a row on whose three upper-left pixels are set and
// whose bottom-right pixel is free, scanned the plain way.
bool firstStart(const GuardedRows& m, int fromRow, QPoint& found)
{
    auto low = [&](int x, int y) { return m.at(x, y) & 0xff; };
    for (int y = std::max(fromRow, 0); y + 1 < m.height(); ++y)
        for (int x = 0; x + 1 < m.width(); ++x)
            if (low(x, y) == 0xff && low(x + 1, y) == 0xff && low(x, y + 1) == 0xff && low(x + 1, y + 1) == 0) {
                found = QPoint(x, y);
                return true;
            }
    return false;
}

TEST(vxImageConturIterator, RandomMasksAgreeWithAnIndependentWalk)
{
    std::mt19937 rng(2024);
    int closedOutlines = 0, openOutlines = 0, islands = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int w = 6 + int(rng() % 30), h = 5 + int(rng() % 25);
        const bool framed = trial % 3 != 0;
        std::bernoulli_distribution dense(0.3 + 0.4 * (trial % 5) / 4.0);
        GuardedRows mask(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                mask.at(x, y) = (framed && border) || dense(rng) ? kSet : kFree;
            }
        const GuardedRows original = mask;
        const Oracle oracle{original};
        long long freePixels = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                freePixels += (mask.at(x, y) & 0xff) == 0;

        vxImageConturIterator it(&mask);
        QPoint p(0, 0);
        // Values run across 256 and 257, whose plain labels would read as set and free.
        int value = 240;
        long long walks = 0;
        for (;;) {
            QPoint expectedStart;
            const bool expectStart = firstStart(mask, p.y(), expectedStart);
            const bool found = it.getStart(p);
            ASSERT_EQ(found, expectStart) << "trial " << trial;
            if (!found)
                break;
            ASSERT_EQ(p, expectedStart) << "trial " << trial;
            ASSERT_LE(++walks, freePixels) << "the start-and-walk loop does not end";

            const GuardedRows before = mask;
            Recorder rec;
            const bool closed = it.iterateImageContour(p, value, &rec);
            const unsigned int label = vxImageConturIterator::labelForValue(value);
            ++value;

            // Only free or labelled pixels change, and only to the label.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (mask.at(x, y) != before.at(x, y)) {
                        ASSERT_NE(before.at(x, y) & 0xff, 0xffu);
                        ASSERT_EQ(mask.at(x, y), label);
                    }
            ASSERT_FALSE(rec.points.empty());
            EXPECT_EQ(rec.points.front(), (Recorder::Point{p.x() + 1, p.y() + 1, 2}));
            EXPECT_EQ(mask.at(p.x() + 1, p.y() + 1), label);

            const Oracle::Walk ref = oracle.walk(p);
            ASSERT_EQ(closed, !ref.leavesInterior) << "trial " << trial << " start " << p.x() << "," << p.y();
            if (!closed) {
                ++openOutlines;
                continue;
            }
            ++closedOutlines;
            EXPECT_EQ(rec.points.back(), (Recorder::Point{p.x() + 1, p.y() + 1, 3}));
            std::set<std::pair<long long, long long>> reported;
            for (size_t i = 0; i + 1 < rec.points.size(); ++i) {
                EXPECT_EQ(rec.points[i].kind, i == 0 ? 2 : 1);
                reported.insert({rec.points[i].x, rec.points[i].y});
            }
            EXPECT_EQ(reported, ref.rightPixels) << "trial " << trial;

            // Clockwise (free inside) around the free area when it is the
            // enclosed side, else counter-clockwise around the set shape.
            const QPoint freePixel(p.x() + 1, p.y() + 1), setPixel(p.x(), p.y());
            const std::vector<bool> freeArea = oracle.component(freePixel);
            const std::vector<bool> freeFilled =
                oracle.filled([&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && freeArea[size_t(y) * w + x]; }, true);
            const bool freeInside = !freeFilled[size_t(setPixel.y()) * w + setPixel.x()];
            long long count = 0;
            if (freeInside) {
                for (bool b : freeFilled)
                    count += b;
                EXPECT_GT(ref.twiceArea, 0);
            } else {
                ++islands;
                const std::vector<bool> shape = oracle.component(setPixel);
                const std::vector<bool> shapeFilled =
                    oracle.filled([&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && shape[size_t(y) * w + x]; }, false);
                for (bool b : shapeFilled)
                    count += b;
                EXPECT_LT(ref.twiceArea, 0);
            }
            EXPECT_EQ(std::llabs(ref.twiceArea), 2 * count) << "trial " << trial;
        }
        // Nothing left that the start rule would take.
        QPoint any;
        EXPECT_FALSE(firstStart(mask, 0, any));
        EXPECT_EQ(mask.badRequests, 0);
    }
    // The masks exercised every kind of outline.
    EXPECT_GT(closedOutlines, 100);
    EXPECT_GT(openOutlines, 10);
    EXPECT_GT(islands, 5);
}

} // namespace

namespace {

struct Trace {
    QPoint start;
    bool closed;
    std::vector<Recorder::Point> points;
    bool operator==(const Trace& o) const { return start == o.start && closed == o.closed && points == o.points; }
};

// Searches and walks until no start is left, as the templates do.
std::vector<Trace> traceAll(vxImageConturIterator& it)
{
    std::vector<Trace> traces;
    QPoint p(0, 0);
    int value = 250;
    while (it.getStart(p) && traces.size() < 100000) {
        Recorder rec;
        const bool closed = it.iterateImageContour(p, value++, &rec);
        traces.push_back({p, closed, rec.points});
    }
    return traces;
}

QImage toImage(const GuardedRows& rows)
{
    QImage img(rows.width(), rows.height(), QImage::Format_ARGB32);
    for (int y = 0; y < rows.height(); ++y)
        for (int x = 0; x < rows.width(); ++x)
            img.setPixel(x, y, rows.at(x, y));
    return img;
}

} // namespace

// A QImage is read as one block of evenly spaced rows, any other raster row
// by row; both give the same outlines in the same order.
TEST(vxImageConturIterator, PicturesAndOtherRastersTraceAlike)
{
    std::mt19937 rng(77);
    for (int trial = 0; trial < 12; ++trial) {
        const int w = 20 + int(rng() % 300), h = 10 + int(rng() % 200);
        std::bernoulli_distribution dense(0.25 + 0.05 * (trial % 6));
        GuardedRows rows(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows.at(x, y) = x == 0 || y == 0 || x == w - 1 || (trial % 2 && y == h - 1) || dense(rng) ? kSet : kFree;
        QImage img = toImage(rows);

        vxImageConturIterator byRow(&rows);
        ScanlinesQImage lines(&img);
        vxImageConturIterator byImage(&lines);
        const std::vector<Trace> a = traceAll(byRow);
        const std::vector<Trace> b = traceAll(byImage);
        ASSERT_GT(a.size(), 3u) << trial;
        EXPECT_TRUE(a == b) << "trial " << trial;
        EXPECT_EQ(toImage(rows), img) << "trial " << trial;
        EXPECT_EQ(rows.badRequests, 0);
    }
}

// An outline far longer than any buffer the walk may keep arrives whole and
// in walking order: clockwise around the hole from its top-left pixel.
TEST(vxImageConturIterator, LongOutlinesArriveInWalkingOrder)
{
    const int w = 700, h = 500;
    QImage img = maskImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 2 || y < 2 || x > w - 3 || y > h - 3)
                img.setPixel(x, y, kSet);
    std::vector<Recorder::Point> expected{{2, 2, 2}};
    for (int x = 2; x <= w - 3; ++x)
        expected.push_back({x, 2, 1});
    for (int y = 3; y <= h - 3; ++y)
        expected.push_back({w - 3, y, 1});
    for (int x = w - 4; x >= 2; --x)
        expected.push_back({x, h - 3, 1});
    for (int y = h - 4; y >= 3; --y)
        expected.push_back({2, y, 1});
    expected.push_back({2, 2, 3});

    ScanlinesQImage lines(&img);
    vxImageConturIterator it(&lines);
    QPoint p(0, 0);
    ASSERT_TRUE(it.getStart(p));
    EXPECT_EQ(p, QPoint(1, 1));
    Recorder rec;
    EXPECT_TRUE(it.iterateImageContour(p, 2, &rec));
    EXPECT_EQ(rec.points, expected);
}

// Between calls the picture is the caller's: a copy taken then keeps what it
// held, and pixels set or freed through the row access are searched anew.
TEST(vxImageConturIterator, CallsSeeThePictureAsItIsNow)
{
    QImage img = maskImage(12, 7);
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 10; ++x)
            if (x == 1 || x == 5 || x == 10 || y == 1 || y == 5)
                img.setPixel(x, y, kSet);
    ScanlinesQImage lines(&img);
    vxImageConturIterator it(&lines);
    QPoint p(0, 0);
    ASSERT_TRUE(it.getStart(p));
    EXPECT_EQ(p, QPoint(1, 1));
    ASSERT_TRUE(it.iterateImageContour(p, 2, nullptr));

    const QImage snapshot = img;
    const QImage snapshotBytes = img.copy();
    ASSERT_TRUE(it.getStart(p));
    EXPECT_EQ(p, QPoint(5, 1));
    ASSERT_TRUE(it.iterateImageContour(p, 3, nullptr));
    EXPECT_EQ(snapshot, snapshotBytes);
    EXPECT_NE(img, snapshot);
    EXPECT_EQ(img.pixel(6, 2), 0xff020202u);
    EXPECT_FALSE(it.getStart(p));

    // Freeing the first hole's top-left pixel makes its start a start again.
    it.data()->helper().setPixel(2, 2, kFree);
    p = QPoint(0, 0);
    ASSERT_TRUE(it.getStart(p));
    EXPECT_EQ(p, QPoint(1, 1));
}

namespace {

// Components of a mask by flood fill: free pixels joined through their four
// side neighbours, set pixels through all eight (the walk runs between set
// pixels that touch at a corner only when it goes round both).
struct Components
{
    int free = 0;
    int enclosedSet = 0;
};

Components countComponents(const GuardedRows& m)
{
    const int w = m.width(), h = m.height();
    std::vector<int> seen(size_t(w) * h, 0);
    Components out;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[size_t(y0) * w + x0])
                continue;
            const bool set = (m.at(x0, y0) & 0xff) == 0xff;
            bool touchesBorder = false;
            std::deque<std::pair<int, int>> queue{{x0, y0}};
            seen[size_t(y0) * w + x0] = 1;
            while (!queue.empty()) {
                const auto [x, y] = queue.front();
                queue.pop_front();
                touchesBorder = touchesBorder || x == 0 || y == 0 || x == w - 1 || y == h - 1;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (!set && dx != 0 && dy != 0))
                            continue;
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny) * w + nx]
                            || ((m.at(nx, ny) & 0xff) == 0xff) != set)
                            continue;
                        seen[size_t(ny) * w + nx] = 1;
                        queue.push_back({nx, ny});
                    }
            }
            if (!set)
                ++out.free;
            else if (!touchesBorder)
                ++out.enclosedSet;
        }
    return out;
}

// Twice the signed area of the walk's points: positive when they run
// clockwise on the page, round a free area; negative round a set shape.
long long twiceArea(const std::vector<Recorder::Point>& points)
{
    long long sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Recorder::Point& a = points[i];
        const Recorder::Point& b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

struct Walks
{
    int outlines = 0; // closed outline walks round free areas
    int holes = 0;    // closed hole walks
    int open = 0;
};

// The outline loop and then the hole loop, as the traced-area template runs
// them, leaving an outline walk round a hole to the hole loop.
Walks traceOutlinesAndHoles(vxImageConturIterator& it, int limit)
{
    Walks walks;
    int value = 250;
    QPoint p(0, 0);
    while (it.getStart(p) && walks.outlines + walks.open < limit) {
        Recorder rec;
        if (!it.iterateImageContour(p, value++, &rec))
            ++walks.open;
        else if (twiceArea(rec.points) > 0)
            ++walks.outlines;
    }
    p = QPoint(0, 0);
    while (it.getHoleStart(p) && walks.holes + walks.open < limit)
        ++(it.iterateHoleContour(p, value++, nullptr) ? walks.holes : walks.open);
    return walks;
}

} // namespace

// Set pixels standing alone in a free area, whatever their shape, are holes of
// it: a square whose first row is straight, a single pixel, an L whose corner
// step the outline search already finds. Each is walked round once.
TEST(vxImageConturIterator, HolesOfEveryShapeAreWalkedRoundOnce)
{
    // One pixel: its four side neighbours, from the one above, round to it.
    GuardedRows dot(7, 7);
    for (int i = 0; i < 7; ++i)
        dot.at(i, 0) = dot.at(i, 6) = dot.at(0, i) = dot.at(6, i) = kSet;
    dot.at(3, 3) = kSet;
    vxImageConturIterator it(&dot);
    QPoint p(0, 0);
    ASSERT_TRUE(it.getStart(p));
    ASSERT_TRUE(it.iterateImageContour(p, 2, nullptr));
    EXPECT_FALSE(it.getStart(p));
    p = QPoint(0, 0);
    ASSERT_TRUE(it.getHoleStart(p));
    EXPECT_EQ(p, QPoint(2, 2));
    Recorder rec;
    EXPECT_TRUE(it.iterateHoleContour(p, 2, &rec));
    const std::vector<Recorder::Point> ring = {{3, 2, 2}, {2, 3, 1}, {3, 4, 1}, {4, 3, 1}, {3, 2, 3}};
    EXPECT_EQ(rec.points, ring);
    EXPECT_EQ(dot.at(3, 2), 0xff010101u);
    EXPECT_FALSE(it.getHoleStart(p));
    // A block that is no hole corner is refused and nothing is labelled.
    const GuardedRows before = dot;
    EXPECT_FALSE(it.iterateHoleContour(QPoint(1, 1), 5, nullptr));
    EXPECT_FALSE(vxImageConturIterator().getHoleStart(p));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(dot.at(x, y), before.at(x, y));

    struct Case
    {
        const char* name;
        std::vector<QRect> holes;
    };
    const Case cases[] = {
        {"square with a straight first row", {QRect(10, 10, 20, 20)}},
        {"one pixel", {QRect(20, 20, 1, 1)}},
        {"a row and a column", {QRect(8, 8, 25, 1), QRect(20, 9, 1, 20)}},
        {"L with a corner step", {QRect(10, 10, 20, 5), QRect(10, 10, 5, 20)}},
        {"two pixels touching at a corner", {QRect(15, 15, 1, 1), QRect(16, 16, 1, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 40 x 40 free square inside a set frame, holes in it.
        GuardedRows mask(42, 42);
        for (int y = 0; y < 42; ++y)
            for (int x = 0; x < 42; ++x)
                mask.at(x, y) = x == 0 || y == 0 || x == 41 || y == 41 ? kSet : kFree;
        for (const QRect& r : c.holes)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    mask.at(x, y) = kSet;
        vxImageConturIterator tracer(&mask);
        const Walks walks = traceOutlinesAndHoles(tracer, 100);
        EXPECT_EQ(walks.outlines, 1);
        EXPECT_EQ(walks.holes, 1);
        EXPECT_EQ(walks.open, 0);
    }
}

// On random masks in a set frame, every shape of set pixels that stands in a
// free area is walked round once, closed: as many hole walks as a flood fill
// counts such shapes. Outline walks never outnumber the free areas.
TEST(vxImageConturIterator, RandomMasksGiveAWalkForEveryHole)
{
    std::mt19937 rng(3217);
    int holes = 0;
    for (int trial = 0; trial < 80; ++trial) {
        const int w = 8 + int(rng() % 40), h = 8 + int(rng() % 40);
        std::bernoulli_distribution set(0.15 + 0.6 * (trial % 7) / 6.0);
        GuardedRows mask(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask.at(x, y) = x == 0 || y == 0 || x == w - 1 || y == h - 1 || set(rng) ? kSet : kFree;
        const Components expected = countComponents(mask);
        vxImageConturIterator it(&mask);
        const Walks walks = traceOutlinesAndHoles(it, w * h);
        EXPECT_EQ(walks.holes, expected.enclosedSet) << "trial " << trial;
        EXPECT_EQ(walks.open, 0) << "trial " << trial;
        EXPECT_LE(walks.outlines, expected.free) << "trial " << trial;
        EXPECT_EQ(mask.badRequests, 0);
        holes += walks.holes;
    }
    EXPECT_GT(holes, 100);
}
