// The mask composition of a render: the vector masks of the free meshes are
// rasterised where they are missing, and every mesh's raster mask loses what
// the opaque masks above it cover.

#include "rendering/vStrokesProcessor.h"

#include "model/DebugLog.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "rendering/TaskPaintMask.h"
#include "templates/TPict.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

namespace {


LrSectionData* sectionOf(const TGraphicsBase& object)
{
    if (object.isNull() || !TObjects::isSection(object->objectType()))
        return nullptr;
    return dynamic_cast<LrSectionData*>(object.data());
}

bool rectEmpty(const QRectF& r)
{
    return !(r.width() > 0.0) || !(r.height() > 0.0);
}

// Draws a group's mask image into `target` over the group's mask rectangle;
// a null target is a transparent page of `page` pixels until then.
void drawMaskInto(QImage& target, const QSize& page, const QImage& mask, const QRectF& maskRect, double opacity,
                  const QTransform& toImage)
{
    if (mask.isNull())
        return;
    if (target.isNull()) {
        target = QImage(page, QImage::Format_ARGB32_Premultiplied);
        if (target.isNull())
            return;
        target.fill(Qt::transparent);
    }
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(opacity / 100.0);
    painter.setTransform(toImage);
    painter.drawImage(maskRect, mask, QRectF(0, 0, mask.width(), mask.height()));
}

} // namespace

void vStrokesProcessor::buildMaskTree(const TGraphicsBase& section, TaskPaintMask& parent,
                                      QList<QSharedPointer<TaskPaintMask>>& groups, double resolution)
{
    LrSectionData* data = sectionOf(section);
    QSharedPointer<TaskPaintMask> task(new TaskPaintMask);
    task->name = data ? data->caption() : QStringLiteral("null");
    task->resolution = resolution;
    task->transparent = data ? data->isMaskTransparent() : true;
    parent.children.append(task);
    if (!data)
        return;
    addMaskTasks(data->children(), *task, groups, resolution);
}

void vStrokesProcessor::addMaskTasks(const QList<TGraphicsBase>& children, TaskPaintMask& task,
                                     QList<QSharedPointer<TaskPaintMask>>& groups, double resolution)
{
    for (int i = children.size() - 1; i >= 0; --i) {
        const TGraphicsBase& child = children.at(i);
        if (child.isNull())
            continue;
        const unsigned int type = child->objectType();
        if (TObjects::isFreeMesh(type)) {
            auto* group = dynamic_cast<StrokesGroupData*>(child.data());
            if (!group)
                continue;
            QSharedPointer<TaskPaintMask> groupTask(new TaskPaintMask);
            groupTask->name = group->caption();
            groupTask->resolution = resolution;
            groupTask->transparent = group->isTransparentMask();
            groupTask->blur = group->tolerance();
            groupTask->opacity = 100.0 - group->transparency();
            groupTask->group = TStrokesGroup(group);
            groupTask->hidden = !group->isVisibleInOwners();
            task.children.append(groupTask);
            groups.append(groupTask);
        } else if (TObjects::isSection(type)) {
            buildMaskTree(child, task, groups, resolution);
        } else if (const GraphicsGroupData* container = plainContainer(child)) {
            // Its meshes take their places among the section's own.
            addMaskTasks(container->children(), task, groups, resolution);
        }
    }
}

void vStrokesProcessor::_render_mask(TaskPaintMask& rootTask, const QList<QSharedPointer<TaskPaintMask>>& groups,
                                     const TGraphicsBase& section, const QRectF& rect, bool compose)
{
    QElapsedTimer time;
    time.start();

    // Masks drawn afresh change what the masks they overlap lose: those are drawn again too.
    QPainterPath fresh;
    for (const QSharedPointer<TaskPaintMask>& task : groups) {
        const TStrokesGroup& g = task->group;
        if (rectEmpty(g->maskRect()))
            fresh.addPath(g->vectorMaskIntf()->getVectorMaskPath(g->vectorMask()));
    }
    const QRectF freshBounds = fresh.boundingRect();
    for (const QSharedPointer<TaskPaintMask>& task : groups) {
        const TStrokesGroup& g = task->group;
        if (!rectEmpty(g->maskRect())
            && g->vectorMaskIntf()->getVectorMaskPath(g->vectorMask()).boundingRect().intersects(freshBounds))
            g->clearMaskRect();
    }
    for (const QSharedPointer<TaskPaintMask>& task : groups) {
        const TStrokesGroup& g = task->group;
        if (!rectEmpty(g->maskRect()))
            continue;
        if (!g->isMaskEnabled() && g->getCombinedVectorMask(TGraphicsBase()).isEmpty()) {
            // Without mask curves the mask is the whole page, and only the
            // group's own templates read it, when its mask is on: a page of
            // pixels for every such group would only cost memory and time.
            // Its rectangle stays empty, so that a later render draws it
            // once the mask is on.
            QMutexLocker locker(&g->imageLock());
            g->maskImage() = QImage();
            continue;
        }
        g->paintMaskImage(task->resolution, rect);
    }

    // Composing only takes from group masks: without any it would only
    // fill and copy pages of pixels.
    bool anyMask = false;
    for (const QSharedPointer<TaskPaintMask>& task : groups) {
        QMutexLocker locker(&task->group->imageLock());
        anyMask = anyMask || !task->group->maskImage().isNull();
    }
    LrSectionData* data = sectionOf(section);
    if (compose && data && anyMask) {
        const TPict picture = data->sourcePict(true);
        if (!picture.isNull() && !picture.image().isNull()) {
            // Nothing is above the first mask: the page is made when a mask
            // is first drawn into it.
            _mask_page_size = picture.image().size();
            QImage above;
            composeMask(rootTask, above, picture.toImageTx(), false);
            _mask_records.endComposition();
        }
    }
    qCDebug(debugLog) << "Render mask time:" << time.elapsed();
}

void vStrokesProcessor::composeMask(const TaskPaintMask& task, QImage& image, const QTransform& toImage,
                                    bool keepImage)
{
    if (task.group.isNull()) {
        // The children paint into a picture of their own, which nothing reads
        // after the last of them; a page of pixels is only copied when the
        // caller reads its own picture afterwards.
        QImage inner = keepImage ? image.copy() : std::move(image);
        for (int i = 0; i < task.children.size(); ++i)
            composeMask(*task.children.at(i), inner, toImage, i + 1 < task.children.size());
        if (!keepImage || task.transparent)
            return;
        for (const QSharedPointer<TaskPaintMask>& child : task.children) {
            const TStrokesGroup& g = child->group;
            if (g.isNull() || child->hidden)
                continue;
            QMutexLocker locker(&g->imageLock());
            if (!g->getCombinedVectorMask(TGraphicsBase()).isEmpty())
                drawMaskInto(image, _mask_page_size, g->maskImage(), g->maskRect(), child->opacity, toImage);
        }
        return;
    }

    const TStrokesGroup& g = task.group;
    QMutexLocker locker(&g->imageLock());
    const quint32 id = g->objectId();
    _mask_records.restoreOwnMask(id, g->maskImage());
    const bool drawsBack = keepImage && !task.transparent && !task.hidden
                           && !g->getCombinedVectorMask(TGraphicsBase()).isEmpty();
    const QImage before = drawsBack ? g->maskImage().copy() : QImage();
    QImage& mask = g->maskImage();
    if (!mask.isNull() && !image.isNull()) {
        QPainter painter(&mask);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.drawImage(-toImage.map(g->maskRect().topLeft()), image);
    }
    _mask_records.noteComposed(id, mask);
    if (drawsBack)
        drawMaskInto(image, _mask_page_size, before, g->maskRect(), task.opacity, toImage);
}
