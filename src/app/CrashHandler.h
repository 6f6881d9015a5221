#pragma once

// The handler of fatal signals: writes the crash copy of a project with
// unsaved changes, then lets the signal end the process as it would have.
void handler(int signal);
