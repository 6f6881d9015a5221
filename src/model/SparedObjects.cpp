/*
 * Links the scopes of a thread from the innermost outwards, and clear() empties an object unless a
 * scope in that chain names it. Scopes must end in reverse order of their start, since each
 * destructor restores its outer one.
 */
#include "model/SparedObjects.h"

#include "model/vxGraphics.h"

#include <utility>

namespace {

thread_local const SparedObjects* innermost = nullptr;

} // namespace

SparedObjects::SparedObjects(QSet<const GraphicsData*> spared)
    : _spared(std::move(spared))
    , _outer(innermost)
{
    innermost = this;
}

SparedObjects::~SparedObjects()
{
    innermost = _outer;
}

bool SparedObjects::spares(const GraphicsData* object)
{
    for (const SparedObjects* scope = innermost; scope; scope = scope->_outer) {
        if (scope->_spared.contains(object))
            return true;
    }
    return false;
}

void SparedObjects::clear(const vxGraphics& held)
{
    GraphicsData* data = held.data();
    if (data && !spares(data))
        data->clearAll();
}
