#pragma once

// The first code of every Quorvalen process: the crash client, the command line, the single-instance election
// (a start that hands its batch over ends there), the forward that needs no question, and, once something
// must be shown, the shell with the graphical application, the delegate and the event loop. Nothing of the
// window system is loaded before then.
namespace ProcessEntry {

int run(int argc, char** argv);

// The first calls of every Quorvalen process, before anything else of it runs: Qt's main thread taken for
// this one, then the crash client. Qt takes the first thread that asks for its thread data as the main one;
// were a library thread (GLib's, one a forward starts) to ask first, the window's events would wake that
// thread, the window would stay unpainted and deaf to keys, and the thread's data would be freed twice when
// the process ends normally.
void begin();

// The crash client's configuration: no endpoint, no personal data, the two filters.
void startCrashReporter();

// Ends the process now, its output flushed. A start that has handed its batch over, or opened all of it, has
// nothing left to do; taking apart what it loaded and read would cost more than the rest of the start.
[[noreturn]] void endNow(int status = 0);

} // namespace ProcessEntry
