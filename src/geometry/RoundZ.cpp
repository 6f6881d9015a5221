/*
 * Fills the table under call_once; entry 60, for example, is sqrt(1 - 0.36) = 0.8.
 */
#include "geometry/RoundZ.h"

#include <cmath>
#include <mutex>

RoundZ* RoundZ::_instance = nullptr;

RoundZ::RoundZ()
{
    for (int i = 0; i < Size; ++i)
        _values[i] = std::sqrt(1.0 - std::pow(i / 100.0, 2));
}

const RoundZ& RoundZ::instance()
{
    static std::once_flag once;
    std::call_once(once, [] { _instance = new RoundZ(); });
    return *_instance;
}
