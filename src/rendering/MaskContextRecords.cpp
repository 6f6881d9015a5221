/*
 * Remembers for each strokes group its own mask, the mask left after composition and a key of the
 * vector masks above it, and marks the group when a later walk differs. Within a composition
 * restoreOwnMask comes before the masks above are taken out and noteComposed after, then
 * endComposition closes it. takeChanged collects the marks of both comparisons.
 */
#include "rendering/MaskContextRecords.h"

#include "geometry/vCurve.h"

#include <QtGlobal>

#include <cmath>

namespace {

const unsigned int CurveType = 0x1002400u;

// Positions kept to a thousandth of a point: the same outline drawn twice
// gives the same key.
uint keyOf(const QList<TGraphicsBase>& curves)
{
    uint key = qHash(curves.size());
    for (const TGraphicsBase& item : curves) {
        if (item.isNull() || item->objectType() != CurveType)
            continue;
        const vCurve curve(item);
        key = key * 31u + (curve->isClosed() ? 1u : 2u);
        for (const vNode& node : curve->nodes()) {
            // A coordinate of 12.3456 enters the key as 12346.
            key = key * 31u + qHash(qint64(std::llround(node.position.x() * 1000.0)));
            key = key * 31u + qHash(qint64(std::llround(node.position.y() * 1000.0)));
        }
    }
    return key;
}

} // namespace

void MaskContextRecords::beginRun(const void* root)
{
    // Records are found by group number alone, so another tree's groups could otherwise match
    // them.
    if (root != _root)
        clear();
    _root = root;
}

void MaskContextRecords::clear()
{
    _records.clear();
    _changed.clear();
    _met.clear();
    _root = nullptr;
}

void MaskContextRecords::restoreOwnMask(quint32 group, QImage& mask)
{
    _met.insert(group);
    Record& record = _records[group];
    // Drawing into an image changes its cacheKey, so an equal key means these are still the
    // already cut pixels.
    if (record.composedKnown && !mask.isNull() && mask.cacheKey() == record.composed.cacheKey())
        mask = record.own;
    else
        record.own = mask;
}

void MaskContextRecords::noteComposed(quint32 group, const QImage& mask)
{
    Record& record = _records[group];
    // Compares pixels, so a mask redrawn to the same picture sets no mark, nor does a first
    // composition.
    if (record.composedKnown && record.composed != mask)
        _changed.insert(group);
    record.composed = mask;
    record.composedKnown = true;
}

void MaskContextRecords::endComposition()
{
    for (auto it = _records.begin(); it != _records.end(); ++it) {
        if (_met.contains(it.key()))
            continue;
        it->own = QImage();
        it->composed = QImage();
        // The group's next composition then counts as a first one.
        it->composedKnown = false;
    }
    _met.clear();
}

void MaskContextRecords::noteAboveMask(quint32 group, const QList<TGraphicsBase>& curves)
{
    Record& record = _records[group];
    const uint key = keyOf(curves);
    if (record.aboveKnown && record.aboveKey != key)
        _changed.insert(group);
    record.aboveKey = key;
    record.aboveKnown = true;
}

bool MaskContextRecords::takeChanged(quint32 group)
{
    return _changed.remove(group);
}
