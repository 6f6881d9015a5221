/*
 * Keeps one process-wide set of curve function pointers, null until the setter replaces them.
 */
#include "model/CurveServices.h"

namespace {

CurveServices& services()
{
    static CurveServices instance;
    return instance;
}

} // namespace

void setCurveServices(const CurveServices& s)
{
    services() = s;
}

const CurveServices& curveServices()
{
    return services();
}
