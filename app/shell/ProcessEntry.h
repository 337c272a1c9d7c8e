#pragma once

// The first code of every Quorvalen process: the crash client, the command line, the single-instance election
// (a process that hands its batch over ends there, before any application object exists), the application
// object, the delegate and the event loop.
namespace ProcessEntry {

int run(int argc, char** argv);

// The crash client's configuration: no endpoint, no personal data, the two filters.
void startCrashReporter();

} // namespace ProcessEntry
