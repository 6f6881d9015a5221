/*
 * Counts the live guards per thread.
 */
#include "templates/StoredPropertyWrite.h"

namespace {
thread_local int depth = 0;
}

StoredPropertyWrite::StoredPropertyWrite()
{
    ++depth;
}

StoredPropertyWrite::~StoredPropertyWrite()
{
    // Ending a nested guard leaves 1, still active.
    --depth;
}

bool StoredPropertyWrite::active()
{
    return depth > 0;
}
