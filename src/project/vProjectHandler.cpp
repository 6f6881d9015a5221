#include "project/vProjectHandler.h"

#include "model/vEnvironment.h"

vProjectHandler* vProjectHandler::_instance = nullptr;

// Defined beside the controller so that the object model reaches the
// controller through its singleton pointer without including its header.
vProjectHandler* vEnvironment::projectHandler()
{
    return vProjectHandler::_instance;
}

QObject* vEnvironment::projectHandlerObject()
{
    return vProjectHandler::_instance;
}
