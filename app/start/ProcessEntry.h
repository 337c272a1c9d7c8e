#pragma once

// The first code of every Quorvalen process: the crash client, the command line, the single-instance election
// (a start that hands its batch over ends there), the forward that needs no question, and, once something
// must be shown, the shell with the graphical application, the delegate and the event loop. Nothing of the
// window system is loaded before then.
namespace ProcessEntry {

int run(int argc, char** argv);

// The crash client's configuration: no endpoint, no personal data, the two filters.
void startCrashReporter();

} // namespace ProcessEntry
