#include "app/CrashHandler.h"

#include "project/vProjectHandler.h"

#include <csignal>

void handler(int signal)
{
    // Only what is safe in a signal handler runs here: the copy was
    // serialised beforehand and is written with plain system calls.
    vProjectHandler* controller = vProjectHandler::_instance;
    if (controller && controller->hasUnsavedChanges())
        controller->criticalSave();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
