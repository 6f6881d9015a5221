/*
 * Works out the new raster mask of each suitable form once, in the constructor, and afterwards
 * only swaps lists of mask objects. The constructor draws the mask into an image, changes it and
 * traces the result back into objects, keeping old and new lists in an entry; redo and undo pass
 * one or the other to apply.
 */
#include "commands/commModifyMask.h"

#include "commands/MaskMorphology.h"
#include "commands/MaskPicture.h"
#include "geometry/vCurve.h"
#include "rendering/RasterMask.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"

namespace {

QImage changed(const QImage& mask, int operation, int amount)
{
    switch (operation) {
    case commModifyMask::Invert: return MaskMorphology::invert(mask);
    case commModifyMask::Contract: return MaskMorphology::contract(mask, amount);
    case commModifyMask::Expand: return MaskMorphology::expand(mask, amount);
    case commModifyMask::Border: return MaskMorphology::border(mask, amount);
    // An unknown operation gives a null image, which the constructor takes as nothing to do.
    default: return QImage();
    }
}

} // namespace

QString commModifyMask::textFor(int operation)
{
    switch (operation) {
    case Invert: return QStringLiteral("Invert mask");
    case Contract: return QStringLiteral("Contract mask");
    case Expand: return QStringLiteral("Expand mask");
    case Border: return QStringLiteral("Border mask");
    default: return QStringLiteral("Modify mask");
    }
}

commModifyMask::commModifyMask(const QList<TStrokesGroup>& forms, int operation, int amount)
    : QUndoCommand(textFor(operation))
{
    // Inverting ignores the amount; the other operations need at least 1, or the command stays
    // without entries.
    if (operation != Invert && amount < 1)
        return;
    for (const TStrokesGroup& form : forms) {
        if (form.isNull() || !form->isMaskEnabled() || form->maskObjects().isNull())
            continue;
        const TPict picture = form->sourcePict();
        if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
            continue;
        const QSize size(picture.width(), picture.height());
        // A list of its own, so that apply can clear the group without emptying what undo needs.
        const QList<TGraphicsBase> before = form->maskObjects()->children();
        // The mask as it limits the strokes, whatever the ground its edits lie on.
        QImage mask(size, QImage::Format_ARGB32);
        RasterMask::draw(before, false, mask, QTransform());
        const QImage result = changed(mask, operation, amount);
        // Compared with the thresholded mask and not the raw drawing, so a difference that
        // thresholding alone makes does not count as a change.
        if (result.isNull() || result == MaskMorphology::threshold(mask))
            continue;
        // Only the black areas are traced; value(0) gives an empty list when nothing was found.
        QList<TGraphicsBase> after = MaskPicture::traceColours(result, {qRgb(0, 0, 0)}).value(0);
        // A mask without objects hides nothing: one that should hide
        // everything keeps a white sheet over the picture.
        if (after.isEmpty()) {
            // The sheet covers the whole picture: one of 200 by 100 gets the corners (0, 0), (200,
            // 0), (200, 100) and (0, 100).
            const QRectF r(QPointF(0, 0), QSizeF(size));
            after.append(vCurve(QVector<QPointF>{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, true,
                                QColor(0, 0, 0, 0), QColor(Qt::white)));
        }
        _entries.append(Entry{form, before, after});
    }
}

commModifyMask::~commModifyMask() = default;

void commModifyMask::apply(const TStrokesGroup& form, const QList<TGraphicsBase>& objects)
{
    // A reference to the form's own group, which is emptied and refilled in place before it is
    // handed back below.
    const TGraphicsGroup& mask = form->maskObjects();
    mask->clear();
    mask->append(objects);
    // Drawn again from the objects it now holds.
    form->setMaskObjects(mask);
    form->setNeedRender(RenderContinuity);
}

void commModifyMask::redo()
{
    for (const Entry& entry : qAsConst(_entries))
        apply(entry.form, entry.after);
    if (_entries.isEmpty())
        return;
    // Set ahead of the signal, so that a directly connected slot already finds the flag raised.
    vEnvironment::instance()->_need_render = true;
    emit vEnvironment::instance()->startRender();
}

void commModifyMask::undo()
{
    for (const Entry& entry : qAsConst(_entries))
        apply(entry.form, entry.before);
    if (_entries.isEmpty())
        return;
    vEnvironment::instance()->_need_render = true;
    emit vEnvironment::instance()->startRender();
}
