// The switches of the transform frame and of the form-outline editor.

#include "project/vProjectHandler.h"

#include "model/vEnvironment.h"

void vProjectHandler::applyTransform()
{
    vEnvironment* hub = vEnvironment::instance();
    emit hub->applyChanges();
    emit hub->transactionFinished();
}
