/*
 * Runs a loop from edit to picture. A change starts a one-shot timer; its timeout measures the
 * visible part of the picture and hands a clone of the mesh to a worker thread, whose finished
 * image returns by a queued signal and is painted into the pixmap item. visibleArea ties the steps
 * together: it says where the result is painted and what checkUpdate compares the view with.
 * Nothing is rendered until both a picture and a mesh have been set.
 */
#include "library/WizardRenderedPreviewForm.h"

#include "library/PreviewGenerator.h"
#include "library/PreviewUpdaterItem.h"
#include "model/vEnvironment.h"

#include <QDoubleSpinBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Qt's relative comparison: a and b differ when |a - b| * 10^12 exceeds the
// smaller of their magnitudes.
bool differs(double a, double b)
{
    // When either value is 0, any difference at all counts, however small.
    return std::abs(a - b) * 1e12 > std::min(std::abs(a), std::abs(b));
}

} // namespace

WizardRenderedPreviewForm::WizardRenderedPreviewForm(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    renderTimer = new QTimer(this);
    renderTimer->setObjectName(QStringLiteral("renderTimer"));
    renderTimer->setSingleShot(true);
    renderTimer->setInterval(300);
    connect(renderTimer, &QTimer::timeout, this, &WizardRenderedPreviewForm::_render_preview);
}

WizardRenderedPreviewForm::~WizardRenderedPreviewForm()
{
    // The worker builds a mesh the form handed it: it must be done before
    // the form and its children go.
    stopRender();
    delete generator;
}

QPixmap WizardRenderedPreviewForm::shownPixmap() const
{
    return pictureItem ? pictureItem->pixmap() : QPixmap();
}

void WizardRenderedPreviewForm::setSourcePict(const TPict& picture)
{
    previewPicture = picture;
    if (picture.isNull())
        return;
    const QRectF placed = picture->transform().mapRect(picture->boundingRect());
    // The size is cut to whole pixels, so a side of 0.4 becomes 0; expandedTo below raises it to
    // 1, since scaling to an empty size gives a null image.
    const QSize size(int(placed.width()), int(placed.height()));
    const QPixmap pixmap = QPixmap::fromImage(
        picture.image().scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::FastTransformation));

    QGraphicsScene* former = previewScene;
    previewScene = new QGraphicsScene(this);
    graphicsView->setScene(previewScene);
    // Deleted only once the view shows the new scene. The old pixmap item and its updater go with
    // it, so pictureItem must be set anew right after.
    delete former;
    pictureItem = previewScene->addPixmap(pixmap);
    auto* updater = new PreviewUpdaterItem(this, pictureItem->boundingRect());
    previewScene->addItem(updater);
    // Qt lets an item filter events only for items of its own scene, so the updater has to be
    // added to the scene first.
    pictureItem->installSceneEventFilter(updater);

    if (!generator) {
        generator = new PreviewGenerator(this);
        connect(generator, &PreviewGenerator::previewGenerated, this, &WizardRenderedPreviewForm::_preview_generated,
                Qt::QueuedConnection);
    }
    // fitInView works from the viewport's size at the moment of the call, so the fit is put off
    // until the event loop has run.
    QTimer::singleShot(100, this, &WizardRenderedPreviewForm::_center_on);
}

void WizardRenderedPreviewForm::_center_on()
{
    if (!pictureItem)
        return;
    pictureItem->update();
    graphicsView->fitInView(pictureItem, Qt::KeepAspectRatio);
}

void WizardRenderedPreviewForm::setFreeMesh(const TFreeMesh& mesh)
{
    previewMesh = mesh;
    if (mesh.isNull())
        return;
    intervalEdit->setValue(mesh->intervalMul());
    thicknessEdit->setValue(mesh->thicknessMul());
    // The field holds the rotation with its sign turned: a rotationMul of 30 is set as -30, and
    // on_angleEdit_valueChanged negates the field again for the mesh.
    angleEdit->setValue(-mesh->rotationMul());
    renderTimer->start();
}

void WizardRenderedPreviewForm::on_intervalEdit_valueChanged(double)
{
    if (previewMesh.isNull())
        return;
    renderTimer->stop();
    previewMesh->setDetalization(intervalEdit->value());
    previewMesh->setIntensity(thicknessEdit->value());
    renderTimer->start();
}

void WizardRenderedPreviewForm::on_thicknessEdit_valueChanged(double)
{
    if (previewMesh.isNull())
        return;
    renderTimer->stop();
    previewMesh->setIntensity(thicknessEdit->value());
    renderTimer->start();
}

void WizardRenderedPreviewForm::on_angleEdit_valueChanged(double)
{
    if (previewMesh.isNull())
        return;
    renderTimer->stop();
    previewMesh->setExtRotation(-angleEdit->value());
    renderTimer->start();
}

QRectF WizardRenderedPreviewForm::_viewport_in_scene() const
{
    return graphicsView->mapToScene(graphicsView->viewport()->rect()).boundingRect();
}

void WizardRenderedPreviewForm::_render_preview()
{
    renderTimer->stop();
    if (!pictureItem || previewMesh.isNull())
        return;
    QRectF area = _viewport_in_scene().intersected(pictureItem->boundingRect());
    if (area.x() < 0.0)
        area.moveLeft(0.0);
    if (area.y() < 0.0)
        area.moveTop(0.0);
    visibleArea = area;
    // Nothing of the picture in sight: nothing to render into.
    if (std::lround(area.width()) <= 0 || std::lround(area.height()) <= 0)
        return;
    previewMesh->setNeedRender(1);
    previewMesh->setOwnSourcePict(previewPicture);
    // The worker's mesh, area and picture are replaced only while its thread is idle; a running
    // render is not disturbed.
    if (generator && !generator->isRunning())
        _start_preview_generator();
}

void WizardRenderedPreviewForm::_start_preview_generator()
{
    if (!generator || previewMesh.isNull())
        return;
    // The worker builds a copy: the form's mesh stays free for the edits
    // while it runs.
    TFreeMesh copy(previewMesh.clone());
    if (copy.isNull())
        return;
    copy->setOwnSourcePict(previewPicture);
    copy.moveToThread(generator);
    generator->generatorMesh = copy;
    generator->generatorArea = visibleArea;
    generator->renderContext.sourcePict = previewPicture;
    generator->start(QThread::InheritPriority);
}

void WizardRenderedPreviewForm::_preview_generated(const QImage& image)
{
    // The signal is queued, so the thread may still be running when it arrives; the worker's copy
    // of the mesh is dropped only if it is not.
    if (generator && !generator->isRunning())
        generator->generatorMesh = TFreeMesh();
    if (!pictureItem)
        return;
    QPixmap pixmap = pictureItem->pixmap();
    {
        // The inner scope ends the painter before the pixmap is handed back to the item.
        QPainter painter(&pixmap);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Blanks the area first, or strokes of the former render would show through the
        // transparent parts of the new image.
        painter.drawRect(visibleArea);
        painter.drawImage(visibleArea, image);
    }
    pictureItem->setPixmap(pixmap);
    pictureItem->update();
    // From here on it holds the whole viewport, not the part clipped to the picture. With a view
    // 1000 wide over a picture 800 wide, the clipped 800 would make checkUpdate see a change each
    // time and render again.
    visibleArea = _viewport_in_scene();
}

void WizardRenderedPreviewForm::checkUpdate()
{
    const QRectF now = _viewport_in_scene();
    if (differs(now.x(), visibleArea.x()) || differs(now.y(), visibleArea.y())
        || differs(now.width(), visibleArea.width()) || differs(now.height(), visibleArea.height()))
        renderTimer->start();
}

void WizardRenderedPreviewForm::stopRender()
{
    // A static flag, shared by the whole program and not by this form alone; it is raised before
    // the wait below.
    vEnvironment::_cancel_render = true;
    renderTimer->stop();
    if (!generator)
        return;
    // Blocks the caller until the thread has ended; wait returns false after each 200 ms that it
    // is still running.
    while (!generator->wait(200)) {
    }
    generator->generatorMesh = TFreeMesh();
    generator->deleteLater();
    // With the pointer null, no render can start until setSourcePict makes a new generator.
    generator = nullptr;
}
