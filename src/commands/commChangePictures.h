#pragma once

#include "templates/TPict.h"

#include <QUndoCommand>
#include <QVector>

// Gives pictures to objects as one step of the history: the source picture of
// a layer section, the own picture of a strokes group (or free mesh), and the
// four pictures of a stroke template. Undo gives every object back what it
// held before, an inherited section picture included.
class commChangePictures : public QUndoCommand
{
public:
    // Where a picture goes. A stroke template's pictures go by their property
    // ids (0x11000101 to 0x11000104), which never meet these two.
    enum Slot : unsigned int { SectionSource = 1, GroupOwnSource = 2 };

    explicit commChangePictures(const QString& text);
    ~commChangePictures() override;

    // Records the change of one picture, reading what the object holds now;
    // a change to what is already there is left out.
    void add(const TGraphicsBase& object, unsigned int slot, const TPict& picture);
    bool isEmpty() const { return _changes.isEmpty(); }

    void redo() override;
    void undo() override;
    int id() const override;

private:
    struct Change
    {
        TGraphicsBase object;
        unsigned int slot = 0;
        TPict before;
        TPict after;
    };
    static TPict _read(const TGraphicsBase& object, unsigned int slot);
    static void _write(const TGraphicsBase& object, unsigned int slot, const TPict& picture);
    void _apply(bool forward);

    QVector<Change> _changes;
};
