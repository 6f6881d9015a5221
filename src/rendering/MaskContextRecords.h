#pragma once

#include "model/TGraphicsBase.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>

// What the masks above each strokes group took from it at the renderer's
// last walk: the group's own mask image before and after the masks above
// were taken out of it, and a key of the vector masks above it. A group
// whose share of the masks above changes keeps strokes cut by masks that are
// gone, or uncut by new ones, whichever edit, paste or undo moved them: the
// renderer builds it again. Taking the masks above out of the group's own
// mask each time, rather than out of what the last walk left, also keeps
// soft mask edges from wearing thinner with every render.
class MaskContextRecords
{
public:
    // Forgets everything when the walk is over another tree than the last.
    void beginRun(const void* root);
    void clear();

    // Before the masks above are taken out of `mask`: when it is still what
    // the last composition left, it becomes the group's own mask again;
    // otherwise it was drawn anew and is kept as the group's own.
    void restoreOwnMask(quint32 group, QImage& mask);
    // The group's mask once the masks above were taken out of it.
    void noteComposed(quint32 group, const QImage& mask);
    // Drops the images of groups the composition just ended did not meet.
    void endComposition();

    // The vector masks above the group where the walk reaches it.
    void noteAboveMask(quint32 group, const QList<TGraphicsBase>& curves);
    // Whether what the masks above take from the group changed since the
    // last walk; the mark is cleared.
    bool takeChanged(quint32 group);

private:
    struct Record
    {
        QImage own;
        QImage composed;
        bool composedKnown = false;
        bool aboveKnown = false;
        uint aboveKey = 0;
    };

    QHash<quint32, Record> _records;
    QSet<quint32> _changed;
    QSet<quint32> _met;
    const void* _root = nullptr;
};
