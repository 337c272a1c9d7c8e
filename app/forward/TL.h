/*
 * Appends a label and the wall-clock time in nanoseconds to the file QV_TLFILE names, read once at
 * the first call.
 */
#pragma once
#include <cstdio>
#include <cstdlib>
#include <ctime>
inline void tl(const char* what)
{
    static const char* path = std::getenv("QV_TLFILE");
    if (!path)
        return;
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "TL %s %lld\n", what, static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
        std::fclose(f);
    }
}
