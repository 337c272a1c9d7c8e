// The program of the forwarding benchmark's app: writes the moment it started, in nanoseconds of the
// real-time clock, into the file named by its first argument. Plain C library calls, so nothing runs before.
#include <cstdio>
#include <ctime>

int main(int argc, char** argv)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (argc < 2)
        return 1;
    const char* target = argv[1];
    char temporary[4096];
    std::snprintf(temporary, sizeof temporary, "%s.part", target);
    std::FILE* file = std::fopen(temporary, "w");
    if (!file)
        return 1;
    std::fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fclose(file);
    return std::rename(temporary, target) == 0 ? 0 : 1;
}
