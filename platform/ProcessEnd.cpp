#include "ProcessEnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sched.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Calls the function with each number listed in the folder: descriptors in /proc/self/fd, threads in
// /proc/self/task.
template<typename Function>
void forEachNumberIn(const char* folder, Function function)
{
    DIR* listing = ::opendir(folder);
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0')
            function(number);
    }
    ::closedir(listing);
}

void confineThreadsToThisCpu()
{
    const int cpu = ::sched_getcpu();
    if (cpu < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    forEachNumberIn("/proc/self/task",
                    [&set](long thread) { ::sched_setaffinity(pid_t(thread), sizeof set, &set); });
}

bool isInotifyInstance(long descriptor)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%ld", descriptor);
    char target[64] = {};
    const ssize_t length = ::readlink(path, target, sizeof target - 1);
    return length > 0 && std::strcmp(target, "anon_inode:inotify") == 0;
}

// The kernel lists each watch of an instance as a line "inotify wd:<hex> ino:… sdev:… mask:…".
void removeWatchesOf(long instance)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fdinfo/%ld", instance);
    FILE* info = std::fopen(path, "re");
    if (!info)
        return;
    char line[512];
    while (std::fgets(line, sizeof line, info)) {
        unsigned watch = 0;
        if (std::sscanf(line, "inotify wd:%x", &watch) == 1)
            ::inotify_rm_watch(int(instance), int(watch));
    }
    std::fclose(info);
}

} // namespace

namespace ProcessEnd {

void prepare()
{
    // The removals wake the thread that reads the instance (GIO's) on the CPU it last ran on, where it reads
    // what the kernel says of them beside this one; confined only then, it does not hold this one up.
    forEachNumberIn("/proc/self/fd", [](long descriptor) {
        if (isInotifyInstance(descriptor))
            removeWatchesOf(descriptor);
    });
    confineThreadsToThisCpu();
}

} // namespace ProcessEnd
