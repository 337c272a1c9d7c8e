/*
 * Loads libsecret at run time and fills a table of function pointers for callers to use in place
 * of linked symbols. load() does the work once and publishes the table's address through an atomic
 * pointer; loaded() only reads that pointer.
 */
#include "LibSecret.h"

#include <atomic>
#include <optional>

#include <dlfcn.h>

namespace {

std::atomic<const LibSecret*> loadedLibrary{nullptr};

template<typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

std::optional<LibSecret> open()
{
    // Never closed: GLib types it registers live as long as the process.
    void* library = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    LibSecret functions{};
    // The chain stops at the first missing symbol and a partly filled table is discarded, so
    // callers need not test single pointers.
    const bool complete =
        resolve(library, "secret_password_lookup_binary_sync", functions.passwordLookupBinarySync) &&
        resolve(library, "secret_password_store_binary_sync", functions.passwordStoreBinarySync) &&
        resolve(library, "secret_password_clear_sync", functions.passwordClearSync) &&
        resolve(library, "secret_service_search_sync", functions.serviceSearchSync) &&
        resolve(library, "secret_attributes_build", functions.attributesBuild) &&
        resolve(library, "secret_value_new", functions.valueNew) &&
        resolve(library, "secret_value_get", functions.valueGet) &&
        resolve(library, "secret_value_unref", functions.valueUnref) &&
        resolve(library, "secret_error_get_quark", functions.errorGetQuark);
    if (!complete)
        return std::nullopt;
    return functions;
}

} // namespace

const LibSecret* LibSecret::load()
{
    // Initialised once, even when several threads call; a failed attempt is kept as well and not
    // repeated in this process.
    static const std::optional<LibSecret> library = open();
    if (!library)
        return nullptr;
    // Pairs with the acquire load in loaded(): a thread that sees the pointer also sees the filled
    // table.
    loadedLibrary.store(&*library, std::memory_order_release);
    return &*library;
}

const LibSecret* LibSecret::loaded()
{
    return loadedLibrary.load(std::memory_order_acquire);
}
