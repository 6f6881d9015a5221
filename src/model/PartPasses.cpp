/*
 * Steps a part through the change states: a check settles whether it goes to 4, the update pass
 * does its work only on a part left at 4, and a reset brings it back to 0 for the next round. The
 * steps rely on that order, while painting reads no state.
 */
#include "model/PartPasses.h"

#include "model/TGraphicsBase.h"

#include <QPainter>

void checkPart(GraphicsData* part)
{
    const quint8 state = part->changeState();
    if (state == 2) {
        // The answer is ignored here: the part is already marked changed, so it goes to 4 either
        // way.
        part->checkChanges_s();
        part->setChangeState(4);
    } else if (state == 0) {
        part->setChangeState(part->checkChanges_s() ? 4 : 3);
    }
}

void updatePart(GraphicsData* part)
{
    const quint8 state = part->changeState();
    if (state == 0) {
        part->setChangeState(3);
    } else if (state == 4) {
        part->update_s();
        part->setChangeState(5);
    }
}

void resetPart(GraphicsData* part)
{
    if (part->changeState() == 1)
        return;
    part->reset_s();
    part->setChangeState(0);
}

void paintPartGl(const TGraphicsBase& part, PaintParams* params, QPainter* painter)
{
    if (painter && !part->transform().isIdentity()) {
        const QTransform previous = painter->transform();
        painter->setTransform(part->transform(), true);
        part->paintGl(params);
        painter->setTransform(previous);
    } else {
        part->paintGl(params);
    }
}
