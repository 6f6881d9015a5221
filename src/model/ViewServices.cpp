#include "model/ViewServices.h"

namespace {

ViewServices& services()
{
    static ViewServices instance;
    return instance;
}

} // namespace

void setViewServices(const ViewServices& s)
{
    services() = s;
}

const ViewServices& viewServices()
{
    return services();
}
