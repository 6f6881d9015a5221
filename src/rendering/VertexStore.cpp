/*
 * Keeps an entry in one form at a time: each insert resets the other form, and a read runs the
 * recipe if one is set.
 */
#include "rendering/VertexStore.h"

#include <utility>

void VertexStore::insert(quint32 id, const VertexArrays& arrays)
{
    Entry& entry = _entries[id];
    entry.recipe = Recipe();
    entry.arrays = arrays;
}

void VertexStore::insertRecipe(quint32 id, Recipe recipe)
{
    Entry& entry = _entries[id];
    entry.arrays = VertexArrays();
    entry.recipe = std::move(recipe);
}

VertexStore::VertexArrays VertexStore::value(quint32 id) const
{
    const auto it = _entries.constFind(id);
    if (it == _entries.constEnd())
        return VertexArrays();
    return it->recipe ? it->recipe() : it->arrays;
}

int VertexStore::remove(quint32 id)
{
    return _entries.remove(id);
}

VertexStore VertexStore::take(quint32 id)
{
    VertexStore taken;
    const auto it = _entries.find(id);
    if (it != _entries.end()) {
        // The recipe's captures move into the returned store, so erasing the entry here leaves
        // their release to the caller.
        taken._entries.insert(id, std::move(it.value()));
        _entries.erase(it);
    }
    return taken;
}
