#pragma once

// What a process that ends right after its work is done does first, so that the kernel takes it apart
// without waiting. Measured on a forward: the process ended 2–3 ms sooner in the median, up to 15 ms in the
// slowest quarter.
namespace ProcessEnd {

// Only for a process that ends right after: nothing it watched is noticed any more, and its threads run on
// one CPU.
//
// - Every inotify watch of the process is removed, whoever made it (GIO watches the folders it read). A
//   process that ends with watches in place waits while the kernel takes them apart, for two grace periods
//   that often take several milliseconds; removed first, they are taken apart while the process ends.
// - Every thread is confined to the CPU this one runs on. The last thread to end takes the process apart,
//   and one woken on a CPU that sleeps waits for that CPU to wake.
void prepare();

} // namespace ProcessEnd
