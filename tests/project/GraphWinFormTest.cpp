// The graph preview form as a person uses it: Start, then Alt and the wheel.

#include "DialogTestSupport.h"
#include "ExampleProject.h"
#include "ProjectTestSupport.h"

#include "project/GraphWinForm.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

using namespace projecttest;
using namespace dialogtest;

namespace {

// Counts the key releases that reach the widget it watches.
class ReleaseCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease)
            ++releases;
        // False passes the event on, so the watched widget still handles the release after it is
        // counted.
        return false;
    }
    int releases = 0;
};

class GraphPreview : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        view->installDocument(example::exampleDocument());
        controller->processor().run(true);
        // The form takes no arguments, so the document is installed and processed before it is
        // built.
        form = std::make_unique<GraphWinForm>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    void TearDown() override
    {
        // Goes first, in reverse of SetUp, while the fixture's view and controller still exist.
        form.reset();
        ControllerFixture::TearDown();
    }

    double scale() const { return form->graphicsView->transform().m11(); }

    void wheel(int delta)
    {
        QWidget* viewport = form->graphicsView->viewport();
        const QPoint at = viewport->rect().center();
        // The event carries the Alt modifier even before holdAlt, so a wheel that zooms nothing
        // then shows that the modifier alone is not enough. sendEvent delivers at once, so the
        // scale can be read as soon as this returns.
        QWheelEvent event(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(0, 0), QPoint(0, delta), Qt::NoButton,
                          Qt::AltModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    void holdAlt() { QTest::keyPress(form->graphicsView, Qt::Key_Alt); }

    std::unique_ptr<GraphWinForm> form;
};

TEST_F(GraphPreview, StartShowsThePaintedShapesFittedIntoTheView)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("QGraphicsView"));
    EXPECT_TRUE(form->scene()->items().isEmpty());
    QTest::mouseClick(form->startButton, Qt::LeftButton);
    const QList<QGraphicsItem*> items = form->scene()->items();
    ASSERT_GT(items.size(), 10) << "the engraving's strokes are collected";

    // Painted at the document's resolution: on the page in its pixels, the
    // strokes' ends reaching out by their width at most.
    const vDocument document = view->document();
    const double resolution = document.resolution();
    const QRectF page(0, 0, document->boundingRect().width() * resolution,
                      document->boundingRect().height() * resolution);
    QRectF bounds;
    for (QGraphicsItem* item : items)
        bounds |= item->sceneBoundingRect();
    const double reach = 4 * resolution;
    EXPECT_TRUE(page.adjusted(-reach, -reach, reach, reach).contains(bounds)) << "shapes off the page";
    EXPECT_GT(bounds.width(), page.width() * 0.5);

    // Fitted: the shapes lie inside the viewport and fill it along one side.
    QGraphicsView* graphics = form->graphicsView;
    const QRect shown = graphics->mapFromScene(bounds).boundingRect();
    const QRect viewport = graphics->viewport()->rect();
    EXPECT_TRUE(viewport.adjusted(-2, -2, 2, 2).contains(shown));
    // One side is enough, as a fit that keeps proportions leaves the other short: shapes twice as
    // wide as high fill a 400 by 300 viewport with 400 by 200, ratios 1.0 and 0.67.
    EXPECT_GT(std::max(double(shown.width()) / viewport.width(), double(shown.height()) / viewport.height()), 0.9);

    // On screen: black strokes on white where the shapes are.
    const QRect area(graphics->viewport()->mapTo(form.get(), shown.topLeft()), shown.size());
    auto screen = [&] { return form->screen()->grabWindow(form->winId()).toImage().copy(area); };
    EXPECT_TRUE(waitFor([&] { return inkCoverage(screen()) > 0.05; }, 10000)) << inkCoverage(screen());
}

TEST_F(GraphPreview, AltAndTheWheelZoomByATenthOnTheSecondStepOfADirection)
{
    const double s0 = scale();
    wheel(120);
    EXPECT_DOUBLE_EQ(scale(), s0) << "without Alt the wheel does not zoom";
    holdAlt();
    wheel(120);
    EXPECT_DOUBLE_EQ(scale(), s0) << "the first step only records the direction";
    wheel(120);
    EXPECT_NEAR(scale(), s0 * 1.1, 1e-12);
    wheel(-120);
    EXPECT_NEAR(scale(), s0 * 1.1, 1e-12) << "a turn of direction zooms nothing";
    wheel(-120);
    // The factors multiply to 0.99, so a step in and a step out do not return to s0.
    EXPECT_NEAR(scale(), s0 * 1.1 * 0.9, 1e-12);

    // The signs alternate so that in each row the first step is a turn and only the second zooms:
    // 9500 would reach 10450 but stops at 10000, 0.000105 would fall to 0.0000945 but stops at
    // 0.0001, and 5000 reaches 5500. Two neighbouring rows of one sign would zoom twice, taking
    // 5000 to 6050.
    const struct {
        double start;
        int delta;
        double expected;
    } limits[] = {{9500.0, 120, 10000.0}, {0.000105, -120, 0.0001}, {5000.0, 120, 5500.0}};
    for (const auto& c : limits) {
        form->graphicsView->setTransform(QTransform::fromScale(c.start, c.start));
        wheel(c.delta);
        wheel(c.delta);
        EXPECT_NEAR(scale(), c.expected, c.expected * 1e-12) << c.start;
        EXPECT_DOUBLE_EQ(form->graphicsView->transform().m22(), scale());
    }
    // Letting Alt go ends the zoom.
    QTest::keyRelease(form->graphicsView, Qt::Key_Alt);
    const double before = scale();
    // Two steps, because the last zoom went up: a single step down would only record the turn and
    // prove nothing.
    wheel(-120);
    wheel(-120);
    EXPECT_DOUBLE_EQ(scale(), before);
}

TEST_F(GraphPreview, KeyReleasesMeantForOtherWindowsStillArrive)
{
    QLineEdit other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ReleaseCounter counter;
    other.installEventFilter(&counter);
    QTest::keyPress(&other, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyRelease(&other, Qt::Key_Shift);
    QTest::keyClick(&other, Qt::Key_A);
    EXPECT_EQ(counter.releases, 2);
    EXPECT_EQ(other.text(), QStringLiteral("a"));

    ReleaseCounter own;
    // Qt runs the filter installed last before the others on an object, so a count of zero means
    // the release was taken before it reached the view's own filters.
    form->graphicsView->installEventFilter(&own);
    QTest::keyRelease(form->graphicsView, Qt::Key_Shift);
    EXPECT_EQ(own.releases, 0) << "the form's own releases it takes";
}

} // namespace
