#pragma once

#include <QList>
#include <QMap>
#include <QVector>

#include <functional>

// The renderer's vertex store: per object id, the vertex arrays of a
// template or shape, one float array per strip or outline. An entry is kept
// either as its arrays or as the recipe that makes them: a page of strokes
// holds tens of bytes of vertices per sample, which would only wait in the
// store until a painter takes them over, so the renderer leaves a recipe and
// the arrays are made where they are read, one entry at a time.
class VertexStore
{
public:
    using VertexArrays = QVector<QVector<float>>;
    using Recipe = std::function<VertexArrays()>;

    // Stores made arrays, replacing what the entry held.
    void insert(quint32 id, const VertexArrays& arrays);
    // Stores a recipe, replacing what the entry held. It is run on every read
    // of the entry and dropped with it.
    void insertRecipe(quint32 id, Recipe recipe);
    bool contains(quint32 id) const { return _entries.contains(id); }
    // The arrays of the entry, made now when it holds a recipe; none when
    // there is no entry.
    VertexArrays value(quint32 id) const;
    // Drops the entry; 1 when there was one, else 0.
    int remove(quint32 id);
    // Takes the entry out without running or dropping it here: a recipe may
    // hold the last handles of objects that the caller frees later, outside
    // its locks.
    VertexStore take(quint32 id);
    int size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    QList<quint32> keys() const { return _entries.keys(); }
    void clear() { _entries.clear(); }

private:
    struct Entry
    {
        VertexArrays arrays;
        Recipe recipe;
    };
    QMap<quint32, Entry> _entries;
};
