#include "panels/vDataServer.h"

#include "model/vEnvironment.h"

vDataServer::vDataServer(QObject* parent) : QObject(parent) {}

vDataServer::~vDataServer() = default;

void vDataServer::doAction(int action)
{
    switch (action) {
    case EditingStarted:
        vEnvironment::instance()->_panel_editing = true;
        break;
    case EditingFinished:
        vEnvironment::instance()->_panel_editing = false;
        break;
    default:
        break;
    }
}
