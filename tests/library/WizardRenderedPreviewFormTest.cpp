// The rendered preview through its interface: a burst of edits ends in one
// render on the worker, drawn into the visible part of the picture; no
// render starts with nothing of the picture in sight; the form waits for
// its worker before it goes.

#include "library/PreviewGenerator.h"
#include "library/WizardRenderedPreviewForm.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

TFreeMesh linesMesh(const QRectF& rect)
{
    TFreeMesh mesh(rect);
    TLinearStrokesTemplate lines;
    lines->interval = 6.0;
    lines->angle = 0.0;
    mesh->addTemplate(lines);
    return mesh;
}

TPict greyPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(128, 128, 128));
    return TPict(image, 1.0, 1.0);
}

// Fires the render timer as its 300 ms would.
void fire(QTimer* timer)
{
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
}

struct Shades
{
    int white = 0, grey = 0, dark = 0;
};

Shades shadesIn(const QImage& image, const QRect& area)
{
    Shades s;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int v = qGray(image.pixel(x, y));
            if (v > 240)
                ++s.white;
            else if (v > 100 && v < 156 && qAbs(v - 128) < 3)
                ++s.grey;
            else if (v < 100)
                ++s.dark;
        }
    return s;
}

class RenderedPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.reset(new WizardRenderedPreviewForm);
        form->resize(520, 377);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->setSourcePict(greyPicture(200, 150));
        timer = form->findChild<QTimer*>(QStringLiteral("renderTimer"));
        generator = form->findChild<PreviewGenerator*>();
        ASSERT_NE(generator, nullptr);
    }

    std::unique_ptr<WizardRenderedPreviewForm> form;
    QTimer* timer = nullptr;
    PreviewGenerator* generator = nullptr;
};

} // namespace

TEST_F(RenderedPreview, ABurstOfEditsEndsInOneRenderOfTheVisiblePicture)
{
    // The whole picture in sight.
    form->graphicsView->fitInView(QRectF(0, 0, 200, 150), Qt::KeepAspectRatio);
    const TFreeMesh mesh = linesMesh(QRectF(0, 0, 200, 150));
    form->setFreeMesh(mesh);
    EXPECT_DOUBLE_EQ(form->intervalEdit->value(), mesh->intervalMul());
    EXPECT_TRUE(timer->isActive());

    QSignalSpy started(generator, &QThread::started);
    QSignalSpy generated(generator, &PreviewGenerator::previewGenerated);
    form->intervalEdit->setValue(2.0);
    form->thicknessEdit->setValue(1.5);
    form->angleEdit->setValue(30.0);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(started.count(), 0);
    EXPECT_DOUBLE_EQ(mesh->intervalMul(), 2.0);
    EXPECT_DOUBLE_EQ(mesh->thicknessMul(), 1.5);
    EXPECT_DOUBLE_EQ(mesh->rotationMul(), -30.0);

    fire(timer);
    EXPECT_FALSE(timer->isActive());
    ASSERT_TRUE(generated.count() == 1 || generated.wait(60000));
    ASSERT_TRUE(generator->wait(60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 1);
    const QImage image = generated.first().first().value<QImage>();
    EXPECT_FALSE(image.isNull());

    // The visible picture was painted white with the strokes over it: of
    // the all-grey picture only the odd smoothed stroke edge is left grey,
    // and there is ink.
    const QImage shown = form->shownPixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(200, 150));
    const QRect inside(2, 2, 196, 146);
    const int area = inside.width() * inside.height();
    const Shades s = shadesIn(shown, inside);
    EXPECT_LT(s.grey, area / 50);
    EXPECT_GT(s.dark, area / 50);
    EXPECT_GT(s.white, area / 4);
}

TEST_F(RenderedPreview, NothingOfThePictureInSightStartsNoRender)
{
    // Scroll far away from the picture.
    form->graphicsView->setSceneRect(QRectF(-5000, -5000, 10000, 10000));
    form->graphicsView->resetTransform();
    form->graphicsView->centerOn(4000, 4000);
    form->setFreeMesh(linesMesh(QRectF(0, 0, 200, 150)));
    QSignalSpy started(generator, &QThread::started);
    fire(timer);
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(generator->isRunning());
}

TEST_F(RenderedPreview, TheFormWaitsForItsWorkerBeforeItGoes)
{
    form->graphicsView->fitInView(QRectF(0, 0, 200, 150), Qt::KeepAspectRatio);
    form->setFreeMesh(linesMesh(QRectF(0, 0, 200, 150)));
    fire(timer);
    EXPECT_TRUE(generator->isRunning() || generator->isFinished());
    QPointer<PreviewGenerator> watched(generator);
    form.reset();
    EXPECT_TRUE(watched.isNull());
}
