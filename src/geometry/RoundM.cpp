/*
 * Fills the table under call_once, so threads racing for the first use all get one finished
 * instance.
 */
#include "geometry/RoundM.h"

#include <cmath>
#include <mutex>

RoundM* RoundM::_instance = nullptr;

RoundM::RoundM()
{
    for (int i = 0; i < Size; ++i)
        _values[i] = std::sqrt(1.0 - std::pow(i * (16.0 - i) / 64.0, 2));
}

const RoundM& RoundM::instance()
{
    static std::once_flag once;
    std::call_once(once, [] { _instance = new RoundM(); });
    return *_instance;
}
