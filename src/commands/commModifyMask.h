#pragma once

#include "rendering/TStrokesGroup.h"

#include <QList>
#include <QUndoCommand>
#include <QVector>

// Changes the shape of the raster masks of forms in one step: inverts them,
// or contracts, expands or borders them by an amount in mask pixels (the
// pixels of each form's source picture). The new mask is traced from the
// changed picture as whole-pixel areas; undo puts the mask objects the forms
// had back, so the mask returns exactly.
class commModifyMask : public QUndoCommand
{
public:
    enum Operation : int { Invert = 1, Contract = 2, Expand = 3, Border = 4 };

    // Forms without a source picture or with their mask switched off are
    // left out, and so is a form the operation would not change.
    commModifyMask(const QList<TStrokesGroup>& forms, int operation, int amount);
    ~commModifyMask() override;

    void redo() override;
    void undo() override;

    // Whether the step changes any mask; an empty step is not worth a row
    // of the history.
    bool changesAnything() const { return !_entries.isEmpty(); }
    static QString textFor(int operation);

private:
    struct Entry
    {
        TStrokesGroup form;
        QList<TGraphicsBase> before;
        QList<TGraphicsBase> after;
    };
    void apply(const TStrokesGroup& form, const QList<TGraphicsBase>& objects);

    QVector<Entry> _entries;
};
