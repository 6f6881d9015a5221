// Detect Hair as a user meets it: a picture of dark lines becomes one undo
// step that adds a form whose template curves follow the lines; the raster
// routines beside it against distances and amounts worked out here.

#include "MainWindowTestSupport.h"

#include "geometry/ScanlinesQImage.h"
#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <random>

using namespace windowtest;

namespace {

const unsigned int Unreached = 0xFFFFFFFFu;
const unsigned int FreeMeshType = 0x1004101u;

// A 32-bit pixel as stored, whatever the format makes of its top byte.
quint32 raw(const QImage& image, int x, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y))[x];
}

void setRaw(QImage& image, int x, int y, quint32 value)
{
    reinterpret_cast<quint32*>(image.scanLine(y))[x] = value;
}

double distanceToSegment(const QPointF& p, const QLineF& line)
{
    const QPointF d = line.p2() - line.p1();
    const double length2 = d.x() * d.x() + d.y() * d.y();
    double t = ((p.x() - line.x1()) * d.x() + (p.y() - line.y1()) * d.y()) / length2;
    t = std::max(0.0, std::min(1.0, t));
    const QPointF q = line.p1() + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

QImage linesPicture(const QSize& size, const QList<QLineF>& lines)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    for (const QLineF& line : lines)
        painter.drawLine(line);
    return image;
}

// A page of 240 x 180 pixels at the resolution whose section holds the
// picture (a null image stands for a picture that could not be loaded).
vDocument documentWith(const QImage& image, double dpi)
{
    const double pictureDpi = dpi > 0 ? dpi : 72;
    const double mm = 25.4 / pictureDpi;
    vDocument document(QSizeF(240 * mm, 180 * mm), dpi);
    TLrSection(document.model()).setSourcePict(TPict(image, pictureDpi / 72, pictureDpi / 72));
    return document;
}

int countOfKind(const TGraphicsBase& object, unsigned int type)
{
    if (object.isNull())
        return 0;
    int count = object->objectType() == type ? 1 : 0;
    for (int i = 0; i < object->getChildsCount(); ++i)
        count += countOfKind(object->childAt(i), type);
    return count;
}

class HairDetection : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        vEnvironment::setCurrentGLWidget(window->view());
    }

    void detect()
    {
        QAction* command = action("actionDetect_Hair");
        ASSERT_TRUE(command);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
    }
};

} // namespace

TEST_F(HairDetection, ThreeDarkLinesBecomeOneUndoStepOfCurvesAlongThem)
{
    const QList<QLineF> lines = {QLineF(20, 30, 220, 30), QLineF(40, 70, 40, 170), QLineF(90, 70, 210, 160)};
    const QImage image = linesPicture(QSize(240, 180), lines);
    const vDocument document = documentWith(image, 144);
    vGLWidget* view = window->view();
    view->installDocument(document);
    const TLrSection model(view->model());
    const TPict picture = model.sourcePict(true);
    ASSERT_FALSE(picture.isNull());

    // The action sits in the Actions menu.
    EXPECT_TRUE(menu("menuActions")->actions().contains(action("actionDetect_Hair")));

    QUndoStack* undo = view->undoStack();
    const int steps = undo->count();
    const int children = model->getChildsCount();
    const int meshes = countOfKind(model, FreeMeshType);
    int shown = 0;
    int hidden = 0;
    const QMetaObject::Connection showing =
        QObject::connect(vEnvironment::instance(), &vEnvironment::showOvershadow, [&](bool) { ++shown; });
    const QMetaObject::Connection hiding =
        QObject::connect(vEnvironment::instance(), &vEnvironment::hideOvershadow, [&] { ++hidden; });
    detect();
    QObject::disconnect(showing);
    QObject::disconnect(hiding);
    // The busy overlay is up while it works.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("detect hair"));
    ASSERT_EQ(model->getChildsCount(), children + 1);
    const TGraphicsBase added = model->childAt(model->getChildsCount() - 1);
    ASSERT_EQ(added->objectType(), unsigned(FreeMeshType));
    const TFreeMesh mesh(added);
    // The form spans the picture at the document's resolution.
    EXPECT_NEAR(mesh->boundingRect().width(), 240 * 72.0 / 144, 1e-6);
    EXPECT_NEAR(mesh->boundingRect().height(), 180 * 72.0 / 144, 1e-6);
    ASSERT_EQ(mesh->getChildsCount(), 1);
    const TFreeStrokesTemplate drawing(mesh->childAt(0));
    ASSERT_TRUE(TFreeStrokesTemplate::isFreeStrokesTemplate(drawing));
    EXPECT_EQ(drawing->caption(), QStringLiteral("Import"));
    EXPECT_EQ(drawing->base_width, 0.0);
    EXPECT_EQ(drawing->multiplier, 0.1);
    const TGraphicsGroup curves = drawing.templateCurves();
    ASSERT_FALSE(curves.isNull());
    ASSERT_GT(curves->getChildsCount(), 0);

    // Through the form to the page and the picture's pixels: each line is
    // followed over most of its length by one curve that keeps within 2
    // pixels of it (running on past its ends by up to the filters' reach),
    // and nothing is traced away from the lines.
    const QTransform toPixels = picture.toImageTx();
    const double Reach = 10;
    auto extended = [Reach](const QLineF& line) {
        const QPointF u = (line.p2() - line.p1()) / line.length();
        return QLineF(line.p1() - Reach * u, line.p2() + Reach * u);
    };
    QVector<double> followed(lines.size(), 0.0);
    for (int i = 0; i < curves->getChildsCount(); ++i) {
        const vCurve curve(curves->childAt(i));
        QVector<QPointF> pixels;
        for (int n = 0; n < curve->nodesCount(); ++n)
            pixels.append(toPixels.map(mesh.getNewXY(curve->nodeAt(n).position)));
        for (const QPointF& pixel : pixels) {
            double nearest = 1e9;
            for (const QLineF& line : lines)
                nearest = std::min(nearest, distanceToSegment(pixel, line));
            EXPECT_LE(nearest, Reach + 2) << "curve " << i << " has a node at " << pixel.x() << ", " << pixel.y();
        }
        for (int l = 0; l < lines.size(); ++l) {
            const QLineF line = lines[l];
            bool along = true;
            double from = 1e9;
            double to = -1e9;
            for (const QPointF& pixel : pixels) {
                along = along && distanceToSegment(pixel, extended(line)) <= 2.0;
                const double t = QPointF::dotProduct(pixel - line.p1(), line.p2() - line.p1()) / line.length();
                from = std::min(from, std::max(0.0, t));
                to = std::max(to, std::min(line.length(), t));
            }
            if (along)
                followed[l] = std::max(followed[l], to - from);
        }
    }
    for (int l = 0; l < lines.size(); ++l)
        EXPECT_GE(followed[l], 0.7 * lines[l].length()) << "line " << l;

    // Undo takes the whole detection back at once.
    undo->undo();
    EXPECT_EQ(model->getChildsCount(), children);
    EXPECT_EQ(countOfKind(model, FreeMeshType), meshes);
}

// Without what it needs the command says so and changes nothing.
TEST_F(HairDetection, RefusesWithoutAPictureOrAResolution)
{
    struct Case
    {
        const char* name;
        QImage image;
        double dpi;
    };
    const QImage image = linesPicture(QSize(60, 40), {QLineF(5, 20, 55, 20)});
    const Case cases[] = {
        {"no source picture", QImage(), 72},
        {"0 dpi", image, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->view()->installDocument(documentWith(c.image, c.dpi));
        QUndoStack* undo = window->view()->undoStack();
        const int steps = undo->count();
        const int children = window->view()->model()->getChildsCount();
        const auto answered = answerNextBox(QMessageBox::Ok);
        detect();
        ASSERT_TRUE(waitFor([&] { return answered->seen; }));
        EXPECT_EQ(answered->title, QStringLiteral("Detect Hair"));
        EXPECT_FALSE(answered->text.isEmpty());
        EXPECT_EQ(undo->count(), steps);
        EXPECT_EQ(window->view()->model()->getChildsCount(), children);
    }
}

// A long ridge is cut at 254 points a pass: one trace holds at most 508.
TEST_F(HairDetection, OneTraceHoldsAtMost508Points)
{
    const QImage image = linesPicture(QSize(900, 40), {QLineF(5, 20, 895, 20)});
    int longest = 0;
    const QList<vCurve> curves = window->_detect_hair(image, &longest);
    EXPECT_GE(longest, 254) << "no pass reached its limit on an 890-pixel line";
    EXPECT_LE(longest, 508);
    ASSERT_FALSE(curves.isEmpty());
    // The kept curves are in the unit square of the picture, near the line.
    for (const vCurve& curve : curves) {
        const QRectF box = curve->boundingRect();
        EXPECT_GE(box.left(), -0.01);
        EXPECT_LE(box.right(), 1.01);
        EXPECT_GE(box.top(), 0.0);
        EXPECT_LE(box.bottom(), 1.0);
    }
}

// The chessboard distance on small pictures with seeds inside the rows and
// columns the passes walk, against the distance to the nearest seed.
TEST(HairRaster, ChessboardDistanceEqualsTheNearestSeedsDistance)
{
    std::mt19937 rng(133);
    const unsigned int colour = 0x00336699u;
    for (int trial = 0; trial < 60; ++trial) {
        const int w = 3 + int(rng() % 12);
        const int h = 3 + int(rng() % 12);
        QImage image(w, h, QImage::Format_ARGB32);
        QVector<QPoint> seeds;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= 1 && x <= w - 2 && y >= 1 && y <= h - 2;
                const bool seed = inside && rng() % 9 == 0;
                // A seed differs from the colour only in its alpha byte at times.
                const unsigned int other = 0xff000000u | (colour + 1 + rng() % 5);
                setRaw(image, x, y, seed ? ((rng() % 2 ? 0xff000000u : 0x12000000u) | colour) : other);
                if (seed)
                    seeds.append(QPoint(x, y));
            }
        }
        ScanlinesQImage lines(&image);
        MainWindow::quadraticConvolution(&lines, colour, nullptr);
        for (int y = 1; y <= h - 2; ++y) {
            for (int x = 1; x <= w - 2; ++x) {
                unsigned int expected = Unreached;
                for (const QPoint& s : seeds)
                    expected = std::min(expected, unsigned(std::max(std::abs(s.x() - x), std::abs(s.y() - y))));
                EXPECT_EQ(raw(image, x, y), expected) << w << " x " << h << " at " << x << ", " << y;
            }
        }
    }
}

// Amounts move to the lower neighbours in equal shares; an amount below the
// number of lower neighbours gives each of them one.
TEST(HairRaster, AmountsMoveDownhillInEqualShares)
{
    struct Case
    {
        unsigned int amount;
        unsigned int ring; // each of the eight lower neighbours after both sweeps
    };
    // 16: shares of 2. 19: shares of 2 leave 3, which the second sweep
    // hands out as one each. 3: fewer than eight, one each all the same.
    const Case cases[] = {{16, 2}, {19, 3}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // White all round a black pixel: heights 0 round a peak of 255.
        QImage grey(5, 5, QImage::Format_RGB32);
        grey.fill(Qt::white);
        grey.setPixel(2, 2, qRgb(0, 0, 0));
        QImage amounts(5, 5, QImage::Format_ARGB32);
        amounts.fill(0u);
        setRaw(amounts, 2, 2, c.amount);
        ScanlinesQImage lines(&grey);
        MainWindow::colorsConvolution(&lines, &amounts);
        EXPECT_EQ(raw(grey, 2, 2), 255u);
        EXPECT_EQ(raw(grey, 0, 0), 0u);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                const bool ring = std::max(std::abs(x - 2), std::abs(y - 2)) == 1;
                EXPECT_EQ(raw(amounts, x, y), ring ? c.ring : 0u) << x << ", " << y;
            }
        }
    }
    // A mark outside the image is dropped.
    QImage small(2, 2, QImage::Format_ARGB32);
    small.fill(5u);
    MainWindow::_mark_image(2, 0, 7, &small);
    MainWindow::_mark_image(-1, 1, 7, &small);
    MainWindow::_mark_image(1, 1, 7, &small);
    EXPECT_EQ(raw(small, 0, 0), 5u);
    EXPECT_EQ(raw(small, 1, 0), 5u);
    EXPECT_EQ(raw(small, 0, 1), 5u);
    EXPECT_EQ(raw(small, 1, 1), 12u);
}

namespace {

// The window as it starts with no project: the welcome page.
class HairDetectionWithoutAProject : public MainWindowTest
{
};

// Notes every message box that shows while it lives, and closes it.
class BoxWatcher : public QObject
{
public:
    BoxWatcher() { qApp->installEventFilter(this); }
    ~BoxWatcher() override { qApp->removeEventFilter(this); }
    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                seen << box->text();
                QTimer::singleShot(0, box, [box] { box->reject(); });
            }
        }
        return false;
    }
};

} // namespace

// The welcome page's view holds a stand-in page and no project: Detect Hair
// is not offered there, and its entry chosen from the menu leaves the page,
// the title and the closing of the window as they were. With a project
// open it is offered.
TEST_F(HairDetectionWithoutAProject, IsOfferedOnlyWhileAProjectIsOpen)
{
    start();
    ASSERT_EQ(stack()->currentIndex(), 0);
    QWidget* welcome = child<QWidget>("welcomePage");
    ASSERT_TRUE(welcome && welcome->isVisible());
    const QString title = window->windowTitle();
    QAction* detect = action("actionDetect_Hair");
    ASSERT_TRUE(detect);
    EXPECT_FALSE(detect->isEnabled());
    for (QAction* other : {action("actionIndexed_Color"), action("menuApply_to_files")})
        EXPECT_FALSE(other && other->isEnabled());

    // Nothing asks anything, now or when the window closes.
    BoxWatcher asked;
    ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuActions"), detect));
    QCoreApplication::processEvents();
    ViewClock::advance(1000);
    QCoreApplication::processEvents();
    QTest::keyClick(menu("menuActions"), Qt::Key_Escape);
    EXPECT_EQ(stack()->currentIndex(), 0);
    EXPECT_TRUE(welcome->isVisible()) << "the drop area went";
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_FALSE(window->view()->hasChanges());
    EXPECT_EQ(window->view()->undoStack()->count(), 0);

    // There is nothing to save.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(asked.seen.isEmpty()) << asked.seen.join(QLatin1Char(' ')).toStdString();
    window.reset();

    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    EXPECT_TRUE(action("actionDetect_Hair")->isEnabled());
}
