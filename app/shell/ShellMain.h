#pragma once

struct ShellStart;

// The part of a Quorvalen process that shows windows, run once something must be shown: the application
// object, the delegate with the batch the process entry left to forward, the channel on the socket it won
// at the election, and the event loop.
namespace ShellMain {

int run(const ShellStart& start);

} // namespace ShellMain
