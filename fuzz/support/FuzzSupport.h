#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a temporary home made before the first GLib call, so no target can reach
// the real user's files, and a check that ends the run with a report when a target's own rule is broken.
namespace Fuzz {

// Sets up the temporary home once; call it from LLVMFuzzerInitialize.
void setUpHome();

// A fresh scratch file path inside the temporary home, the same for every run of one target.
QString scratchPath(const QString& name);
void writeScratch(const QString& path, const QByteArray& bytes);

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

[[noreturn]] void fail(const char* check, const char* file, int line);

} // namespace Fuzz

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            Fuzz::fail(#condition, __FILE__, __LINE__);                                                      \
    } while (false)

// Every target starts its home in the same way; a target may do more once, before the first input (loading
// a database that the first input would otherwise pay for).
#define QUORVALEN_FUZZ_INITIALIZE_WITH(...)                                                                  \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                       \
    {                                                                                                        \
        Fuzz::setUpHome();                                                                                   \
        __VA_ARGS__;                                                                                         \
        return 0;                                                                                            \
    }
#define QUORVALEN_FUZZ_INITIALIZE QUORVALEN_FUZZ_INITIALIZE_WITH()
