// Preloaded into a program (LD_PRELOAD) to make one file impossible to replace, as a file bind-mounted in
// place or held by another system is: with REFUSED_RENAME_NAME set, every rename onto a file of that name
// fails with EBUSY, or with the error REFUSED_RENAME_ERRNO gives by number. Everything else is renamed as
// usual.
//
// Only the C library's own calls are wrapped; nothing here uses Qt.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Whether the last part of the path is the refused name; sets errno to the refusal when it is.
bool refused(const char* to)
{
    const char* name = std::getenv("REFUSED_RENAME_NAME");
    if (name == nullptr || *name == '\0' || to == nullptr)
        return false;
    const char* slash = std::strrchr(to, '/');
    if (std::strcmp(slash ? slash + 1 : to, name) != 0)
        return false;
    const char* number = std::getenv("REFUSED_RENAME_ERRNO");
    errno = number ? std::atoi(number) : EBUSY;
    return true;
}

template<typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return refused(to) ? -1 : real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return refused(to) ? -1 : real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return refused(to) ? -1 : real(fromDir, from, toDir, to, flags);
}

} // extern "C"
