#pragma once

#include "OpenBatch.h"

#include <QString>

class InstanceElection;

// Loads the shell module and runs it: the graphical application, the delegate and the event loop.
namespace ShellModule {

// The module's file: beside the program in the build tree, else in the installed library folder.
QString file();

// Runs the shell with the batch left to forward (none: an interactive start) and the socket won at the
// election; its exit status, or 1 when the module cannot be loaded.
int run(const char* program, const OpenBatch& batch, bool hidesSetupWarnings, InstanceElection& election);

} // namespace ShellModule
